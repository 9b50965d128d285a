// SPDX-License-Identifier: MIT
// What is saved for whoever asks a process that goes on.
#include "Evidence.h"
#include "KelvoEvidenceSource.h"
#include "KelvoRegistry.h"
#include "KelvoTestCase.h"
#include "LogRecorder.h"
#include "MinimalObjects.h"
#include "RecordedLines.h"
#include "Recorder.h"
#include "TestGroup.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
class EvidenceTest : public KelvoTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void bySignal();
    void byBus();
    void fewAtATime();
    void eachTimeAnew();
    void whereItCannotBeSaved();
    void insideOfBackEnds();
    void pictureOfTheWindow();
    void environmentWithoutTheUser_data();
    void environmentWithoutTheUser();
    void folders();

private:
    void askBySignal()
    {
        ::raise(SIGUSR1);
        QTRY_VERIFY(!bundles().isEmpty());
        QTRY_VERIFY(!m_log->lines().filter("Evidence is saved in ").isEmpty());
    }
    QStringList bundles() const { return QDir(m_home).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    QByteArray contentsOf(const QString &name) const
    {
        return RecordedLines::contentsOf(m_home + u'/' + bundles().value(0) + u'/' + name);
    }

    QTemporaryDir m_folder;
    QString m_home;
    KelvoRegistry m_registry;
    MinimalRenderer m_renderer{"r", "Renderer"};
    std::unique_ptr<LogRecorder> m_log;
    std::unique_ptr<Recorder> m_recorder;
};

void EvidenceTest::init()
{
    KelvoTestCase::init();
    static int number = 0;
    m_home = m_folder.filePath(QString::number(number++));
    qputenv("KELVO_EVIDENCE_DIR", m_home.toUtf8());
    m_log = std::make_unique<LogRecorder>();
    m_recorder = Recorder::start(&m_registry, {"tester", "1.2.3", "abc"});
    m_registry.addRenderer(&m_renderer);
    Q_EMIT m_renderer.stateChanged(KelvoRenderer::Playing);
}

void EvidenceTest::cleanup()
{
    m_registry.removeRenderer(&m_renderer);
    m_recorder.reset();
    m_log.reset();
}

void EvidenceTest::bySignal()
{
    askBySignal();
    QCOMPARE(bundles().size(), 1);
    QVERIFY2(QRegularExpression("^tester-\\d{8}T\\d{9}Z-\\d+$").match(bundles().first()).hasMatch(),
        qPrintable(bundles().first()));
    QVERIFY(m_log->contains(QStringLiteral("Evidence is saved in %1/%2").arg(m_home, bundles().first())));
    QCOMPARE(RecordedLines::of(contentsOf("recording.jsonl")),
        QStringList({"header tester", R"(r appears renderer ["Renderer"])",
            R"(r report stateChanged ["Playing"])", " note saved []"}));
    const QJsonObject about = QJsonDocument::fromJson(contentsOf("about.json")).object();
    QCOMPARE(about.value("version").toString(), "1.2.3");
    QCOMPARE(about.value("qt").toString(), qVersion());
    QCOMPARE(
        about.value("renderers").toArray(), QJsonArray({QJsonObject{{"uuid", "r"}, {"name", "Renderer"}}}));
    const QJsonArray plugins = about.value("plug-ins").toArray();
    QCOMPARE(plugins.size(), m_registry.availablePlugins().size());
    for (const QJsonValueConstRef plugin : plugins)
        QCOMPARE(plugin.toObject().value("state").toString(), "available");
    QVERIFY(contentsOf("environment.txt").contains("KELVO_EVIDENCE_DIR="));
    // Nobody else looks at what was played.
    QVERIFY(!(QFile::permissions(m_home + u'/' + bundles().first()) & (QFile::ReadGroup | QFile::ReadOther)));
}

void EvidenceTest::byBus()
{
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test");
    const auto name = QStringLiteral("org.kelvo.Evidence.pid%1").arg(QCoreApplication::applicationPid());
    QTRY_VERIFY(bus.interface()->isServiceRegistered(name));
    const auto request
        = QDBusMessage::createMethodCall(name, "/org/kelvo/Evidence", "org.kelvo.Evidence1", "SaveEvidence");
    const QDBusPendingReply<QString> reply = bus.asyncCall(request);
    QTRY_VERIFY(reply.isFinished());
    QVERIFY2(reply.isValid(), qPrintable(reply.error().message()));
    QCOMPARE(QStringList(reply.value()), QStringList(m_home + u'/' + bundles().value(0)));
    QCOMPARE(RecordedLines::of(contentsOf("recording.jsonl")).size(), 4);
    qputenv("KELVO_EVIDENCE_DIR", "/proc/nowhere");
    const QDBusPendingReply<QString> refusal = bus.asyncCall(request);
    QTRY_VERIFY(refusal.isFinished());
    QVERIFY(refusal.isError());
    QVERIFY2(refusal.error().message().contains("the folder cannot be made"),
        qPrintable(refusal.error().message()));
    m_recorder.reset();
    QTRY_VERIFY(!bus.interface()->isServiceRegistered(name));
    QDBusConnection::disconnectFromBus("test");
}

void EvidenceTest::fewAtATime()
{
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "many");
    const auto name = QStringLiteral("org.kelvo.Evidence.pid%1").arg(QCoreApplication::applicationPid());
    QTRY_VERIFY(bus.interface()->isServiceRegistered(name));
    QList<QDBusPendingCall> answers;
    for (int i = 0; i < 200; ++i)
        answers.append(bus.asyncCall(QDBusMessage::createMethodCall(
            name, "/org/kelvo/Evidence", "org.kelvo.Evidence1", "SaveEvidence")));
    int saved = 0;
    int refused = 0;
    for (const QDBusPendingCall &answer : answers) {
        QTRY_VERIFY(answer.isFinished());
        saved += !answer.isError();
        refused += answer.error().type() == QDBusError::LimitsExceeded;
    }
    QCOMPARE(saved + refused, 200);
    QVERIFY2(saved > 0 && refused > 0, qPrintable(QString::number(saved)));
    QCOMPARE(bundles().size(), saved);
    QDBusConnection::disconnectFromBus("many");
}

void EvidenceTest::eachTimeAnew()
{
    askBySignal();
    ::raise(SIGUSR1);
    QTRY_COMPARE(m_log->lines().filter("Evidence is saved in ").size(), 2);
    QCOMPARE(bundles().size(), 2);
}

void EvidenceTest::whereItCannotBeSaved()
{
    qputenv("KELVO_EVIDENCE_DIR", "/proc/nowhere");
    ::raise(SIGUSR1);
    QTRY_COMPARE(m_log->warnings().filter("Evidence cannot be saved: /proc/nowhere/tester-").size(), 1);
}

void EvidenceTest::insideOfBackEnds()
{
    auto gone = std::make_unique<KelvoEvidenceSource>("gone.txt", [] { return QByteArray("x"); });
    const KelvoEvidenceSource inside(
        "inside.txt", [] { return QByteArray("http://a:secret@host/ \xc3\xa4"); });
    const KelvoEvidenceSource silent("silent.txt", [] { return QByteArray(); });
    gone.reset();
    askBySignal();
    QCOMPARE(contentsOf("inside.txt"), QByteArray("http://a@host/ \xc3\xa4"));
    for (const char *name : {"gone.txt", "silent.txt"})
        QVERIFY2(!QFile::exists(m_home + u'/' + bundles().value(0) + u'/' + name), name);
}

void EvidenceTest::pictureOfTheWindow()
{
    QRasterWindow window;
    window.resize(60, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    askBySignal();
    const QImage picture = QImage::fromData(contentsOf("window-1.png"));
    QCOMPARE(picture.size(), QSize(60, 40));
}

void EvidenceTest::environmentWithoutTheUser_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("line"); // empty: none
    const auto row = [](const char *name, const char *value, const char *line) {
        QTest::newRow(name) << QByteArray(name) << QByteArray(value) << QByteArray(line);
    };
    row("KELVO_PLUGINS", "simulator", "KELVO_PLUGINS=simulator");
    row("KELVO_TEST_TOKEN", "abc", "KELVO_TEST_TOKEN=(left out)");
    row("GST_TEST_FILE", "/home/somebody/x", "GST_TEST_FILE=~/x");
    row("GST_TEST_URL", "http://a:b@host/", "GST_TEST_URL=http://a@host/");
    row("QT_TEST", "somebody's and somebodys", "QT_TEST=USER's and somebodys");
    row("TEST_OF_OTHERS", "x", "");
    row("AWS_SECRET_ACCESS_KEY", "x", "");
}

void EvidenceTest::environmentWithoutTheUser()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, line);
    const QByteArray home = qgetenv("HOME");
    const bool hadUser = qEnvironmentVariableIsSet("USER");
    const QByteArray user = qgetenv("USER");
    const QByteArray before = qgetenv(name.constData());
    qputenv("HOME", "/home/somebody");
    qputenv("USER", "somebody");
    qputenv(name.constData(), value);
    const QList<QByteArray> lines = QByteArray::fromStdString(Evidence::describeEnvironment()).split('\n');
    qputenv("HOME", home);
    if (hadUser)
        qputenv("USER", user);
    else
        qunsetenv("USER");
    if (before.isNull())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), before);
    QList<QByteArray> found;
    for (const QByteArray &one : lines) {
        if (one.startsWith(name))
            found.append(one);
    }
    QCOMPARE(found, line.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{line});
}

void EvidenceTest::folders()
{
    qunsetenv("KELVO_EVIDENCE_DIR");
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/state");
    QCOMPARE(Evidence::home(), "/state/kelvo/evidence");
    qputenv("XDG_STATE_HOME", "relative");
    QCOMPARE(Evidence::home(), QDir::homePath() + "/.local/state/kelvo/evidence");
    qputenv("XDG_STATE_HOME", state);
    qputenv("KELVO_EVIDENCE_DIR", "here");
    QCOMPARE(Evidence::home(), QDir::currentPath() + "/here");
}
} // namespace

KELVO_TEST_WITH(QGuiApplication, EvidenceTest)
#include "EvidenceTest.moc"
