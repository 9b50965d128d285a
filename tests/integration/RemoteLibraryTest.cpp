// SPDX-License-Identifier: MIT
#include "FakeEndpoint.h"
#include "LogRecorder.h"
#include "TestGroup.h"
#include "TrackerTestCase.h"
#include "index/StoreWriter.h"
#include "query/QueryCatalog.h"
#include "query/QueryRun.h"
#include "remote/RemoteIds.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QByteArray csvHead("artist,name,songs,albums\n");

QByteArray csvRow(int number)
{
    const QByteArray text = QByteArray::number(number);
    return "urn:artist:" + text + ",\"Remote " + text + "\"," + text + ",1\n";
}

QByteArray csv(int rows, int from = 0)
{
    QByteArray body = csvHead;
    for (int i = from; i < from + rows; ++i)
        body += csvRow(i);
    return FakeEndpoint::good("text/csv", body);
}

QByteArray json(int from, int rows)
{
    QByteArray body;
    for (int i = from; i < from + rows; ++i) {
        const QByteArray text = QByteArray::number(i);
        body += QByteArray(i > from ? "," : "") + R"({"artist":{"type":"uri","value":"urn:artist:)" + text
            + R"("},"name":{"type":"literal","value":"Remote )" + text + "\"}}";
    }
    return FakeEndpoint::good("application/sparql-results+json",
        R"({"head":{"vars":["artist","name","songs","albums"]},"results":{"bindings":[)" + body + "]}}");
}

// Of 127.0.0.1, by its own word alone.
const QByteArray certificate("-----BEGIN CERTIFICATE-----\n"
                             "MIIBkDCCATagAwIBAgIUKjzlw/+UHfO9jw+kfeYLd4SDCGgwCgYIKoZIzj0EAwIw\n"
                             "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTEyMjIyMTYwM1oYDzIxMjYxMDI5\n"
                             "MjIxNjAzWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                             "PQMBBwNCAATYPpPx44JQOe4fNA9NadqVwtblaxHGu7adsjL7XAu1mvueT6Qq23T2\n"
                             "MLyhrVpGH58InPQlVCauz80LCEkwRqdjo2QwYjAdBgNVHQ4EFgQUyuyYY/4saIlE\n"
                             "qXnMfEb/f8C6WkEwHwYDVR0jBBgwFoAUyuyYY/4saIlEqXnMfEb/f8C6WkEwDwYD\n"
                             "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
                             "IH3TKkebCIUjJM1AU4ysVzen5UiJCH4o7sE/tVUQmVedAiEAvMQs65l9TbN8kRlk\n"
                             "boL6vT2yVlKZbSJ0meJtBILFEqM=\n"
                             "-----END CERTIFICATE-----\n");
const QByteArray key("-----BEGIN PRIVATE KEY-----\n"
                     "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgsADnVkJQeJ65mbV3\n"
                     "Yn+PUUTSFBML3HG1XhAX7oje9BGhRANCAATYPpPx44JQOe4fNA9NadqVwtblaxHG\n"
                     "u7adsjL7XAu1mvueT6Qq23T2MLyhrVpGH58InPQlVCauz80LCEkwRqdj\n"
                     "-----END PRIVATE KEY-----\n");

// What follows a word of the query; -1: it is not there.
int numberBehind(const QByteArray &query, const QByteArray &word)
{
    const qsizetype at = query.indexOf(word);
    return at < 0 ? -1 : query.mid(at + word.size()).simplified().split(' ').constFirst().toInt();
}
} // namespace

/// Libraries on other machines: their rows beside the own ones, and what becomes of bad ones.
class RemoteLibraryTest : public TrackerTestCase
{
    Q_OBJECT

    /// A query and what it gave.
    struct Asked
    {
        explicit Asked(QList<QUrl> libraries)
        {
            plan.libraries.endpoints = std::move(libraries);
            const CatalogQuery entry = CatalogQuery::find(KelvoTrackerModel::AllArtists);
            plan.text = entry.text;
            plan.columns = entry.types();
            plan.limits.row = 1s;
            plan.limits.connecting = 2s;
        }
        ~Asked()
        {
            if (run)
                run->cancel();
        }
        Q_DISABLE_COPY_MOVE(Asked)

        void start()
        {
            const QueryRun::Client client{
                [this](std::shared_ptr<const RowBlock> block) { rows.append(std::move(block)); },
                [this] { completed = true; },
                [this](const QString &message) { failure = message; },
            };
            run = QueryRun::start(KelvoTrackerStore::instance()->session(), plan, &receiver, client);
        }
        bool finish()
        {
            start();
            return QTest::qWaitFor([this] { return completed; }, Patience);
        }
        QStringList names() const
        {
            QStringList list;
            for (int row = 0; row < rows.rowCount(); ++row)
                list.append(rows.value(row, 1).toString());
            return list;
        }

        QueryPlan plan;
        QObject receiver;
        RowTable rows;
        bool completed = false;
        QString failure;
        std::shared_ptr<QueryRun> run;
    };

    static QStringList remoteNames(int count, int from = 0)
    {
        QStringList names;
        for (int i = from; i < from + count; ++i)
            names.append(QStringLiteral("Remote %1").arg(i));
        return names;
    }

    // A song of each artist in the own store.
    static bool writeOwn(const QStringList &artists)
    {
        StoreError error;
        const StoreSession::Entry entry = KelvoTrackerStore::instance()->session()->enter([] {}, &error);
        if (!entry)
            return false;
        StoreWriter writer(entry.connection());
        std::vector<MediaItem> items;
        for (const QString &artist : artists) {
            MediaItem item;
            item.kind = MediaKind::Song;
            item.number = items.size() + 1;
            item.uri = "file:///own/" + QByteArray::number(item.number);
            item.title = "Song of " + artist;
            item.tags.artists = QStringList{artist};
            items.push_back(item);
        }
        std::vector<bool> written;
        return writer.write(items, &written, &error) && !error;
    }

    // Fails as said in the label, with these rows, and leaves the others alone.
    void checkFailure(const QByteArray &bytes, int rows, const QString &message, bool staysOpen = false)
    {
        FakeEndpoint bad([&](const QByteArray &) { return FakeEndpoint::Answer{bytes, {}, staysOpen}; });
        FakeEndpoint good([](const QByteArray &) { return FakeEndpoint::Answer{csv(2, 100)}; });
        Asked asked({bad.url(), good.url()});
        QVERIFY(asked.finish());
        QCOMPARE(
            asked.failure, QStringLiteral("The library %1 failed: %2").arg(bad.url().toString(), message));
        QCOMPARE(asked.rows.rowCount(), rows + 2);
        QCOMPARE(asked.names().filter("Remote 10"), remoteNames(2, 100));
    }

private Q_SLOTS:
    void init()
    {
        TrackerTestCase::init();
        QVERIFY(openStore());
    }

    void rowsFollowTheOwn()
    {
        QVERIFY(writeOwn({"Zoe", "Own"}));
        FakeEndpoint first([](const QByteArray &) { return FakeEndpoint::Answer{csv(3)}; });
        FakeEndpoint second([](const QByteArray &) { return FakeEndpoint::Answer{json(10, 3)}; });
        Asked asked({first.url(), second.url()});
        QVERIFY(asked.finish());
        QCOMPARE(asked.failure, QString());
        const QStringList names = asked.names();
        QCOMPARE(names.mid(0, 2), QStringList({"Own", "Zoe"}));
        // Of the others, the one that answers first.
        const bool inTurn = names.mid(2) == remoteNames(3) + remoteNames(3, 10);
        QVERIFY2(inTurn || names.mid(2) == remoteNames(3, 10) + remoteNames(3), qPrintable(names.join(' ')));
        QCOMPARE(asked.rows.value(inTurn ? 4 : 7, 2).toInt(), 2);
    }

    void oneRequestGivesTheFirstBlock()
    {
        FakeEndpoint endpoint([](const QByteArray &query) {
            const int limit = numberBehind(query, "LIMIT");
            return FakeEndpoint::Answer{csv(limit < 0 ? 500 : limit)};
        });
        Asked asked({endpoint.url()});
        asked.plan.firstBlock = 200;
        asked.start();
        QTRY_COMPARE(asked.rows.rowCount(), 200);
        QCOMPARE(endpoint.queries().size(), 1);
        QCOMPARE(endpoint.connections(), 1);
        QCOMPARE(numberBehind(endpoint.queries().constFirst(), "LIMIT"), 201);
        QVERIFY(!asked.completed);
        asked.run->fetchRest();
        QTRY_VERIFY(asked.completed);
        QCOMPARE(asked.failure, QString());
        QCOMPARE(asked.names(), remoteNames(500));
        QCOMPARE(endpoint.queries().size(), 2);
        QVERIFY(!endpoint.queries().constLast().contains("LIMIT"));
    }

    void ownRowsFillTheFirstBlockFirst()
    {
        QVERIFY(writeOwn({"A", "B", "C"}));
        FakeEndpoint endpoint([](const QByteArray &) { return FakeEndpoint::Answer{csv(4)}; });
        Asked asked({endpoint.url()});
        asked.plan.firstBlock = 4;
        asked.start();
        QTRY_COMPARE(asked.rows.rowCount(), 4);
        QTest::qWait(100);
        QCOMPARE(asked.names(), QStringList({"A", "B", "C", "Remote 0"}));
        asked.run->fetchRest();
        QTRY_VERIFY(asked.completed);
        QCOMPARE(asked.names().mid(3), remoteNames(4));
    }

    void theRestWaitsWithoutAThread()
    {
        FakeEndpoint endpoint([](const QByteArray &query) {
            const int limit = numberBehind(query, "LIMIT");
            return FakeEndpoint::Answer{csv(limit < 0 ? 9 : limit)};
        });
        Asked asked({endpoint.url()});
        asked.plan.firstBlock = 2;
        asked.plan.idleTime = 0ms;
        asked.start();
        QTRY_COMPARE(asked.rows.rowCount(), 2);
        QTest::qWait(100);
        QCOMPARE(endpoint.queries().size(), 1);
        asked.run->fetchRest();
        QTRY_VERIFY(asked.completed);
        QCOMPARE(asked.names(), remoteNames(9));
    }

    void rowsFollowTheOwnThatWaitedInMemory()
    {
        QVERIFY(writeOwn({"A", "B", "C"}));
        FakeEndpoint endpoint([](const QByteArray &query) {
            const int limit = numberBehind(query, "LIMIT");
            return FakeEndpoint::Answer{csv(limit < 0 ? 9 : limit)};
        });
        Asked asked({endpoint.url()});
        asked.plan.firstBlock = 2;
        asked.plan.idleTime = 0ms;
        asked.start();
        QTRY_COMPARE(asked.rows.rowCount(), 2);
        QTest::qWait(100);
        QCOMPARE(asked.names(), QStringList({"A", "B"}));
        QVERIFY(!asked.completed);
        asked.run->fetchRest();
        QTRY_VERIFY(asked.completed);
        QCOMPARE(asked.names(), QStringList({"A", "B", "C"}) + remoteNames(9));
        QCOMPARE(asked.failure, QString());
    }

    void rowsThatSortAlikeMayChangePlaces()
    {
        // The first page has rows 3, 1 and 1; the whole answer has them elsewhere.
        FakeEndpoint endpoint([](const QByteArray &query) {
            const QByteArray body = numberBehind(query, "LIMIT") < 0
                ? csvRow(0) + csvRow(1) + csvRow(1) + csvRow(1) + csvRow(2) + csvRow(3)
                : csvRow(3) + csvRow(1) + csvRow(1);
            return FakeEndpoint::Answer{FakeEndpoint::good("text/csv", csvHead + body)};
        });
        Asked asked({endpoint.url()});
        asked.plan.firstBlock = 2;
        asked.start();
        asked.run->fetchRest();
        QTRY_VERIFY(asked.completed);
        QCOMPARE(asked.names().join(' '), QString("Remote 3 Remote 1 Remote 1 Remote 0 Remote 1 Remote 2"));
    }

    void pagesOfWhatIsBuiltBeforeItIsSent()
    {
        constexpr int all = 60;
        FakeEndpoint endpoint([](const QByteArray &query) {
            const int offset = std::max(0, numberBehind(query, "OFFSET"));
            return FakeEndpoint::Answer{json(offset, std::min(numberBehind(query, "LIMIT"), all - offset))};
        });
        Asked asked({endpoint.url()});
        asked.plan.limits.firstPage = 10;
        asked.plan.limits.page = 20;
        QVERIFY(asked.finish());
        QCOMPARE(asked.failure, QString());
        QCOMPARE(asked.names(), remoteNames(all));
        QCOMPARE(endpoint.queries().size(), 4);
        QCOMPARE(endpoint.connections(), 1);
        QTRY_COMPARE(endpoint.openConnections(), 0); // though the result is still there
    }

    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        const auto good = &FakeEndpoint::good;
        const auto head = &FakeEndpoint::head;
        QTest::newRow("HTML") << good("text/html; charset=utf-8", "<html>Welcome</html>") << 0
                              << "it answers with text/html; charset=utf-8, not with the rows of a query";
        QTest::newRow("no type") << head("200 OK", "Content-Length: 0\r\n") << 0
                                 << "it answers with something without a type, not with the rows of a query";
        QTest::newRow("half a JSON") << good("application/sparql-results+json", "{\"head\":{") << 0
                                     << "its answer ends before its end";
        QTest::newRow("a page in the wrong clothes") << good("text/csv",
            "<html>\n<body>\n") << 0 << "it answers with other columns than those that were asked for";
        QTest::newRow("500") << head("500 Unknown property 'x'", "Content-Length: 0\r\n") << 0
                             << "it answered 500 Unknown property 'x'";
        QTest::newRow("404 with a page") << head("404 Not Found", "Content-Length: 9\r\n") + "not there" << 0
                                         << "it answered 404 Not Found";
        QTest::newRow("a million columns") << good("text/csv", QByteArray("a,").repeated(1'000'000)) << 0
                                           << "it gives more than 100 columns";
        QTest::newRow("cut") << head("200 OK",
                                    "Content-Type: text/csv\r\nContent-Length: 9999\r\nConnection: close\r\n")
                + csvHead + csvRow(0)
                             << 1 << "transfer closed with 9946 bytes remaining to read";
        QTest::newRow("cut in a row") << head("200 OK", "Content-Type: text/csv\r\n") + csvHead + csvRow(0)
                + "urn:1,\"x" << 1 << "its answer ends within a row";
        QTest::newRow("an endless head") << head("200 OK", QByteArray("X-Y: z\r\n").repeated(20'000)) << 0
                                         << "the head of its answer is longer than 64 KiB";
        QTest::newRow("a redirection to a file")
            << head("302 Found", "Location: file:///etc/passwd\r\nContent-Length: 0\r\n") << 0
            << "it redirects to what is no web server, or from https to http";
        QTest::newRow("circles") << head("302 Found", "Location: /sparql?again\r\nContent-Length: 0\r\n") << 0
                                 << "it redirects more than 5 times";
    }

    void badAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(QString, message);
        LogRecorder log;
        checkFailure(bytes, rows, message);
    }

    void hangs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        const QByteArray head = FakeEndpoint::head("200 OK", "Content-Type: text/csv\r\n");
        QTest::newRow("at once") << QByteArray() << 0;
        QTest::newRow("behind the head") << head << 0;
        QTest::newRow("behind the first row") << head + csvHead + csvRow(0) << 1;
    }

    void hangs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        LogRecorder log;
        checkFailure(bytes, rows, "it gave no row for 1 s", true);
    }

    void rowsBeforeAHangAreShown()
    {
        LogRecorder log;
        FakeEndpoint endpoint([](const QByteArray &) {
            return FakeEndpoint::Answer{
                FakeEndpoint::head("200 OK", "Content-Type: text/csv\r\n") + csvHead + csvRow(0), {}, true};
        });
        Asked asked({endpoint.url()});
        asked.plan.limits.row = 20s;
        asked.start();
        QTRY_COMPARE(asked.rows.rowCount(), 1);
        QVERIFY(!asked.completed);
    }

    void endlessRowsEnd()
    {
        LogRecorder log;
        FakeEndpoint endpoint([](const QByteArray &query) {
            const int limit = numberBehind(query, "LIMIT");
            return limit > 0
                ? FakeEndpoint::Answer{csv(limit)}
                : FakeEndpoint::Answer{
                    FakeEndpoint::head("200 OK", "Content-Type: text/csv\r\n") + csvHead, csvRow(9'999'999)};
        });
        Asked asked({endpoint.url()});
        asked.plan.limits.rows = 5000;
        QVERIFY(asked.finish());
        QCOMPARE(asked.rows.rowCount(), 5000);
        QVERIFY(asked.failure.endsWith("it gives more than 5000 rows, of which the others are left out"));
        QTRY_COMPARE(endpoint.openConnections(), 0);
    }

    void nobodyReadsAhead()
    {
        FakeEndpoint endpoint([](const QByteArray &) {
            return FakeEndpoint::Answer{FakeEndpoint::head("200 OK", "Content-Type: text/csv\r\n") + csvHead,
                csvRow(1).repeated(100)};
        });
        Asked asked({endpoint.url()});
        asked.plan.firstBlock = 10;
        asked.plan.limits.row = 20s;
        asked.start();
        QTRY_COMPARE(asked.rows.rowCount(), 10);
        qint64 sent = -1;
        QTRY_VERIFY(sent == std::exchange(sent, endpoint.bytesSent()));
        QTest::qWait(300);
        // What the sockets hold, and a little.
        QVERIFY2(endpoint.bytesSent() < 16 * 1024 * 1024, qPrintable(QString::number(endpoint.bytesSent())));
        QCOMPARE(asked.rows.rowCount(), 10);
    }

    void cancelEndsTheRequest()
    {
        LogRecorder log;
        FakeEndpoint endpoint([](const QByteArray &) { return FakeEndpoint::Answer{{}, {}, true}; });
        Asked asked({endpoint.url()});
        asked.plan.limits.row = 60s;
        asked.start();
        QTRY_COMPARE(endpoint.queries().size(), 1);
        QCOMPARE(endpoint.openConnections(), 1);
        QElapsedTimer clock;
        clock.start();
        asked.run->cancel();
        QVERIFY2(clock.elapsed() < 100, "the caller waited");
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.openConnections(), 0, 2000);
        QTest::qWait(100);
        QCOMPARE(log.warnings(), QStringList());
        QVERIFY(!asked.completed);
        QCOMPARE(asked.failure, QString());
    }

    void cancelWithinAnAnswerIsNoFailureOfTheLibrary()
    {
        LogRecorder log;
        FakeEndpoint endpoint([](const QByteArray &) {
            return FakeEndpoint::Answer{"HTTP/1.1 200 OK\r\nContent-Type: application/sparql-results+json\r\n"
                                        "Content-Length: 1000\r\n\r\n{\"head\":",
                {}, true};
        });
        Asked asked({endpoint.url()});
        asked.plan.limits.row = 60s;
        asked.start();
        QTRY_COMPARE(endpoint.queries().size(), 1);
        QTest::qWait(100); // what came is read
        asked.run->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.openConnections(), 0, 2000);
        QTest::qWait(100);
        QCOMPARE(log.warnings(), QStringList());
    }

    void theEndOfTheProgramEndsTheRequest()
    {
        LogRecorder log;
        FakeEndpoint endpoint([](const QByteArray &) { return FakeEndpoint::Answer{{}, {}, true}; });
        Asked asked({endpoint.url()});
        asked.plan.limits.row = 60s;
        asked.start();
        QTRY_COMPARE(endpoint.openConnections(), 1);
        RemoteAnswers::cancelAll();
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.openConnections(), 0, 2000);
        QTRY_VERIFY(!asked.failure.isEmpty());
        QCOMPARE(log.warnings(), QStringList());
        QVERIFY(!asked.completed);
    }

    void comesBack()
    {
        LogRecorder log;
        FakeEndpoint endpoint([](const QByteArray &) { return FakeEndpoint::Answer{csv(2)}; });
        endpoint.goAway();
        Asked refused({endpoint.url()});
        QVERIFY(refused.finish());
        QVERIFY2(refused.failure.contains("Failed to connect"), qPrintable(refused.failure));
        QVERIFY(endpoint.comeBack());
        Asked asked({endpoint.url()});
        QVERIFY(asked.finish());
        QCOMPARE(asked.failure, QString());
        QCOMPARE(asked.names(), remoteNames(2));
    }

    void anEmptyLibraryAndNone()
    {
        LogRecorder log;
        bool isLibrary = true;
        FakeEndpoint endpoint([&](const QByteArray &query) {
            const bool isTest = query.startsWith("SELECT ?x WHERE");
            return FakeEndpoint::Answer{
                isTest ? FakeEndpoint::good("text/csv", isLibrary ? "x\nurn:a\n" : "x\n") : csv(0)};
        });
        Asked empty({endpoint.url()});
        QVERIFY(empty.finish());
        QCOMPARE(empty.failure, QString());
        isLibrary = false;
        Asked none({endpoint.url()});
        QVERIFY(none.finish());
        QVERIFY2(none.failure.endsWith("it holds no Kelvo library"), qPrintable(none.failure));
    }

    void aResourceIsAskedForWhereItIsFrom()
    {
        FakeEndpoint endpoint([](const QByteArray &) { return FakeEndpoint::Answer{csv(3)}; });
        FakeEndpoint other([](const QByteArray &) { return FakeEndpoint::Answer{csv(3, 50)}; });
        Asked artists({endpoint.url(), other.url()});
        QVERIFY(artists.finish());
        const int row = int(artists.names().indexOf("Remote 1"));
        const int id = artists.rows.value(row, 0).toInt();
        QVERIFY(RemoteIds::isRemote(id));

        const CatalogQuery albums = CatalogQuery::find(KelvoTrackerModel::AlbumsOfArtist);
        Asked asked({endpoint.url(), other.url()});
        asked.plan.text = albums.text;
        asked.plan.columns = albums.types();
        asked.plan.hasSubject = true;
        asked.plan.id = id;
        const qsizetype before = other.queries().size();
        asked.start();
        QTRY_VERIFY(endpoint.queries().constLast().contains("<urn:artist:1>"));
        QTRY_VERIFY(asked.completed);
        QCOMPARE(other.queries().size(), before);
    }

    void passwordsComeFromNetrcAndGoNowhereElse()
    {
        LogRecorder log;
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folder()));
        QFile netrc(folder() + "/.netrc");
        QVERIFY(netrc.open(QIODevice::WriteOnly));
        netrc.write("machine 127.0.0.1 login me password secret\n");
        netrc.close();
        FakeEndpoint endpoint([&](const QByteArray &) {
            return endpoint.lastHead().contains("Authorization: Basic bWU6c2VjcmV0")
                ? FakeEndpoint::Answer{csv(2)}
                : FakeEndpoint::Answer{FakeEndpoint::head("401 Unauthorized",
                    "WWW-Authenticate: Basic realm=\"library\"\r\nContent-Length: 0\r\n")};
        });
        Asked asked({endpoint.url()});
        const bool finished = asked.finish();
        qputenv("HOME", home);
        QVERIFY(finished);
        QCOMPARE(asked.failure, QString());
        QCOMPARE(asked.names(), remoteNames(2));
        QVERIFY(!log.contains("secret"));
    }

    void certificatesOfNobodyAreRefused()
    {
        LogRecorder log;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate));
        configuration.setPrivateKey(QSslKey(key, QSsl::Ec));
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(configuration);
        FakeEndpoint endpoint(std::move(server), QStringLiteral("https"),
            [](const QByteArray &) { return FakeEndpoint::Answer{csv(2)}; });
        Asked asked({endpoint.url()});
        asked.plan.limits.row = 20s;
        QVERIFY(asked.finish());
        QVERIFY2(asked.failure.contains("its certificate is not to be trusted"), qPrintable(asked.failure));
        QCOMPARE(asked.rows.rowCount(), 0);
        QCOMPARE(endpoint.queries().size(), 0);
    }

    void addressesWithPasswordsAreRefused()
    {
        qputenv("KELVO_TRACKER", "http://me:secret@127.0.0.1/sparql");
        LogRecorder log;
        KelvoTrackerModelFactory factory("No album", "No artist", 50);
        const std::unique_ptr<KelvoTrackerModel> model(factory.getModel(KelvoTrackerModel::AllArtists, 0, 0));
        QString failure;
        connect(model.get(), &KelvoTrackerModel::error, this, [&](const QString &text) { failure = text; });
        QTRY_VERIFY(failure.contains("belong into ~/.netrc"));
        QVERIFY(!failure.contains("secret"));
        QVERIFY(!log.contains("secret"));
    }
};

KELVO_TEST(RemoteLibraryTest)
#include "RemoteLibraryTest.moc"
