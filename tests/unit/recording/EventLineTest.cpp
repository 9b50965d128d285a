// SPDX-License-Identifier: MIT
// The lines of a recording, to the letter, whatever is in the texts.
#include "EventLine.h"
#include "FakePlaylist.h"
#include "JsonText.h"
#include "KelvoContent.h"
#include "KelvoError.h"
#include "KelvoRenderer.h"
#include "KelvoTestCase.h"
#include "RecordingHeader.h"
#include "TestGroup.h"

#include <QDate>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTest>
#include <QUrl>

#include <limits>

using namespace std::chrono_literals;

namespace {
QByteArray argumentText(const QVariant &value)
{
    EventLine line(0ns, {}, "report", "signal");
    line.add(value);
    const std::string_view text = line.finish();
    QByteArray json(text.data(), qsizetype(text.size()));
    const qsizetype begin = json.indexOf("[") + 1;
    return json.mid(begin, json.size() - begin - 3);
}

/// What a reader of the line gets of the one argument.
QJsonValue readBack(const QVariant &value)
{
    QJsonParseError error;
    const QByteArray json = "[" + argumentText(value) + "]";
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not JSON: ") + error.errorString();
    return document.array().at(0);
}

class EventLineTest : public KelvoTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void wholeLines_data();
    void wholeLines();
    void values_data();
    void values();
    void numbersThatJsonDoesNotHave();
    void playlistsByTheirUuid();
    void addressesWithoutPasswords();
    void hostileTexts_data();
    void hostileTexts();
    void everyCharacterComesBack();
    void longTextIsCut();
    void longTextIsNotCutWithinAPair();
    void longListIsNotContinued();
    void deepListIsNotContinued();
    void header();
};

void EventLineTest::wholeLines_data()
{
    QTest::addColumn<qint64>("nanoseconds");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("nothing told")
        << qint64(0) << QString() << QVariantList()
        << QByteArray(
               "{\"time\":0.000000,\"uuid\":\"\",\"kind\":\"report\",\"name\":\"n\",\"arguments\":[]}");
    QTest::newRow("fractions are cut, not rounded")
        << qint64(12345678999) << "a" << QVariantList({1, "b"})
        << QByteArray("{\"time\":12.345678,\"uuid\":\"a\",\"kind\":\"report\",\"name\":\"n\",\"arguments\":["
                      "1,\"b\"]}");
    QTest::newRow("a microsecond")
        << qint64(1000) << "a" << QVariantList({QVariant()})
        << QByteArray(
               "{\"time\":0.000001,\"uuid\":\"a\",\"kind\":\"report\",\"name\":\"n\",\"arguments\":[null]}");
    QTest::newRow("a month") << qint64(2592000500000000) << "\"" << QVariantList()
                             << QByteArray("{\"time\":2592000.500000,\"uuid\":\"\\\"\",\"kind\":\"report\","
                                           "\"name\":\"n\",\"arguments\":[]}");
    QTest::newRow("before the beginning")
        << qint64(-5) << "a" << QVariantList()
        << QByteArray(
               "{\"time\":0.000000,\"uuid\":\"a\",\"kind\":\"report\",\"name\":\"n\",\"arguments\":[]}");
}

void EventLineTest::wholeLines()
{
    QFETCH(qint64, nanoseconds);
    QFETCH(QString, uuid);
    QFETCH(QVariantList, arguments);
    QFETCH(QByteArray, line);
    EventLine event(std::chrono::nanoseconds(nanoseconds), uuid, "report", "n");
    for (const QVariant &argument : arguments)
        event.add(argument);
    const std::string_view text = event.finish();
    QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), line + '\n');
}

void EventLineTest::values_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");
    const auto row = [](const char *name, const QVariant &value, const char *json) {
        QTest::newRow(name) << QVariant::fromValue(value) << QByteArray(json);
    };
    row("true", true, "true");
    row("false", false, "false");
    row("int", std::numeric_limits<int>::min(), "-2147483648");
    row("uint", std::numeric_limits<uint>::max(), "4294967295");
    row("long", QVariant::fromValue(std::numeric_limits<qlonglong>::min()), "-9223372036854775808");
    row("unsigned long", QVariant::fromValue(std::numeric_limits<qulonglong>::max()), "18446744073709551615");
    row("short", QVariant::fromValue(short(-3)), "-3");
    row("double", 0.1, "0.1");
    row("whole double", 5.0, "5");
    row("float", QVariant::fromValue(0.4F), "0.4");
    row("text", QStringLiteral("a text"), "\"a text\"");
    row("empty text", QString(), "\"\"");
    row("address", QUrl(QStringLiteral("http://host/a b?c=ü")), "\"http://host/a%20b?c=%C3%BC\"");
    row("no address", QUrl(), "\"\"");
    row("rectangle", QRect(1, -2, 30, 40), "[1,-2,30,40]");
    row("date", QDate(2026, 11, 22), "\"2026-11-22\"");
    row("stopped", QVariant::fromValue(KelvoRenderer::Stopped), "\"Stopped\"");
    row("playing", QVariant::fromValue(KelvoRenderer::Playing), "\"Playing\"");
    row("paused", QVariant::fromValue(KelvoRenderer::Paused), "\"Paused\"");
    row("transitioning", QVariant::fromValue(KelvoRenderer::Transitioning), "\"Transitioning\"");
    row("no such state", QVariant::fromValue(KelvoRenderer::State(9)), "9");
    row("enumerator of a library", QVariant::fromValue(Qt::Checked), "\"Checked\"");
    row("content", QVariant::fromValue(KelvoContent{"item", QUrl("file:///a.mp3"), "audio/mpeg"}),
        "{\"uuid\":\"item\",\"url\":\"file:///a.mp3\",\"mimeType\":\"audio/mpeg\"}");
    row("error", QVariant::fromValue(KelvoError(KelvoError::AccessDenied, "\"no\"")),
        "{\"code\":101,\"message\":\"\\\"no\\\"\"}");
    row("nothing", QVariant(), "null");
    row("list", QVariantList({1, "a", QVariant()}), "[1,\"a\",null]");
    row("empty list", QVariantList(), "[]");
    row("texts", QStringList({"a", "b"}), "[\"a\",\"b\"]");
    row("map", QVariantMap({{"b", 1}, {"a", QVariantList({2})}}), "{\"a\":[2],\"b\":1}");
    row("hash", QVariantHash({{"a", 1}}), "{\"a\":1}");
    row("bytes", QByteArray("ab"), "{\"type\":\"QByteArray\"}");
    row("picture", QImage(2, 2, QImage::Format_RGB32), "{\"type\":\"QImage\"}");
}

void EventLineTest::values()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);
    QCOMPARE(argumentText(value), json);
}

void EventLineTest::numbersThatJsonDoesNotHave()
{
    QCOMPARE(argumentText(std::numeric_limits<double>::quiet_NaN()), QByteArray("null"));
    QCOMPARE(argumentText(std::numeric_limits<double>::infinity()), QByteArray("null"));
    QCOMPARE(argumentText(QVariant::fromValue(-std::numeric_limits<float>::infinity())), QByteArray("null"));
}

void EventLineTest::playlistsByTheirUuid()
{
    FakePlaylist playlist(QStringLiteral("list-1"), QStringLiteral("name"));
    QCOMPARE(argumentText(QVariant::fromValue<KelvoPlaylist *>(&playlist)), QByteArray("\"list-1\""));
    QCOMPARE(argumentText(QVariant::fromValue<KelvoPlaylist *>(nullptr)), QByteArray("null"));
    QCOMPARE(argumentText(QVariant::fromValue<QObject *>(this)), QByteArray("{\"type\":\"QObject*\"}"));
}

void EventLineTest::addressesWithoutPasswords()
{
    const QUrl url(QStringLiteral("http://me:secret@host/song"));
    QCOMPARE(argumentText(url), QByteArray("\"http://me@host/song\""));
    QCOMPARE(argumentText(QVariant::fromValue(KelvoContent{{}, url, {}})),
        QByteArray("{\"uuid\":\"\",\"url\":\"http://me@host/song\",\"mimeType\":\"\"}"));
}

void EventLineTest::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    const auto row = [](const char *name, const QString &text, const char *json) {
        QTest::newRow(name) << text << QByteArray(json);
    };
    row("quotes", "a\"b\\c", "\"a\\\"b\\\\c\"");
    row("line ends", "a\r\nb\tc", "\"a\\u000d\\nb\\tc\"");
    row("zero", QString(QChar(0)), "\"\\u0000\"");
    row("escape", QStringLiteral("\x1b[31m\x7f"), "\"\\u001b[31m\\u007f\"");
    row("markup", "<script>alert(1)</script>", "\"<script>alert(1)</script>\"");
    row("other direction", QStringLiteral("\u202eabc"),
        "\"\xe2\x80\xae"
        "abc\"");
    row("line separator", QStringLiteral("\u2028"), "\"\xe2\x80\xa8\"");
    row("pair", QStringLiteral("\U0001F3B5"), "\"\xf0\x9f\x8e\xb5\"");
    row("first half alone", QString(QChar(0xd83c)) + "a",
        "\"\xef\xbf\xbd"
        "a\"");
    row("second half alone", QString(QChar(0xdfb5)), "\"\xef\xbf\xbd\"");
    row("halves in the wrong order", QString(QChar(0xdfb5)) + QChar(0xd83c), "\"\xef\xbf\xbd\xef\xbf\xbd\"");
    row("two first halves", QString(QChar(0xd83c)) + QChar(0xd83c) + QChar(0xdfb5),
        "\"\xef\xbf\xbd\xf0\x9f\x8e\xb5\"");
}

void EventLineTest::hostileTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QCOMPARE(argumentText(text), json);
    QVERIFY(readBack(text).isString());
}

void EventLineTest::everyCharacterComesBack()
{
    for (char32_t first = 0; first <= 0x10ffff; first += 1024) {
        if (first >= 0xd800 && first < 0xe000)
            continue;
        QString text;
        for (char32_t character = first; character < first + 1024; ++character)
            text += QString::fromUcs4(&character, 1);
        QCOMPARE(readBack(text).toString(), text);
    }
}

void EventLineTest::longTextIsCut()
{
    const QString longest(JsonText::mostCharacters, u'ä');
    QCOMPARE(readBack(longest).toString(), longest);
    QCOMPARE(readBack(longest + u'b').toString(), longest + u'…');
    const QString megabyte(1024 * 1024, u'ä');
    QCOMPARE(readBack(megabyte).toString(), longest + u'…');
}

void EventLineTest::longTextIsNotCutWithinAPair()
{
    const QString filling(JsonText::mostCharacters - 1, u'x');
    const QString text = filling + QStringLiteral("\U0001F3B5more");
    QCOMPARE(readBack(text).toString(), filling + u'…');
}

void EventLineTest::longListIsNotContinued()
{
    QVariantList list;
    QVariantMap map;
    for (int i = 0; i < 100000; ++i) {
        list.append(i);
        map.insert(QStringLiteral("key %1").arg(i), i);
    }
    const QJsonArray read = readBack(list).toArray();
    QCOMPARE(read.at(0).toInt(), 0);
    QCOMPARE(read.last().toString(), QStringLiteral("…"));
    QVERIFY(argumentText(list).size() < qsizetype(JsonText::mostBytes) + 100);
    QVERIFY(readBack(map).toObject().contains(QStringLiteral("…")));
    QVERIFY(argumentText(map).size() < qsizetype(JsonText::mostBytes) + 100);
}

void EventLineTest::deepListIsNotContinued()
{
    QVariant value = 1;
    for (int i = 0; i < 1000; ++i)
        value = QVariantList{value};
    QCOMPARE(argumentText(value), QByteArray("[[[[[[[[\"…\"]]]]]]]]"));
}

void EventLineTest::header()
{
    const RecordingHeader header{"kelvo-test-gui", "1.0.0", "abc1234",
        QDateTime({2026, 11, 22}, {8, 0, 0, 5}, Qt::UTC), {"gst-renderer.so", "upnp.so"}, 123};
    QCOMPARE(QByteArray::fromStdString(header.line()),
        QByteArray("{\"kelvo-recording\":1,\"program\":\"kelvo-test-gui\",\"version\":\"1.0.0\",\"revision\":"
                   "\"abc1234\","
                   "\"started\":\"2026-11-22T08:00:00.005Z\",\"plug-ins\":[\"gst-renderer.so\",\"upnp.so\"],"
                   "\"pid\":123}"
                   "\n"));
}
} // namespace

KELVO_TEST(EventLineTest)
#include "EventLineTest.moc"
