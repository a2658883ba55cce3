// The private PostgreSQL server the tests of the shared database run against, and what
// Qt's driver does with it: numbers the server gives out, Turkish text, row locks held
// by another desk, constraint errors, a server stopped and started under an open
// connection, and the server gone with the fixture.
#include "pgsunucu.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// A QPSQL connection of its own, closed and forgotten by Qt with the object.
class Connection {
public:
    Connection(const PgSunucu& server, const QString& name) : name_(name) {
        database_ = server.open(name);
    }
    ~Connection() {
        database_.close();
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase& database() { return database_; }
    // Runs `sql` with `values` bound; the query has the result or the error.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(database_);
        if (values.isEmpty())
            q.exec(sql);
        else if (q.prepare(sql)) {
            for (const QVariant& value : values)
                q.addBindValue(value);
            q.exec();
        }
        return q;
    }

private:
    QString name_;
    QSqlDatabase database_;
};

QString describe(const QSqlError& error) {
    return QStringLiteral("[%1] %2").arg(error.nativeErrorCode(), error.text());
}

// Whether a process with this number still runs (one that exited but was not yet
// reaped by its parent counts as gone).
bool processRuns(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z';
}

} // namespace

class PgSunucuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgSunucu> server;

private slots:
    void initTestCase() {
        QElapsedTimer timer;
        timer.start();
        server = std::make_unique<PgSunucu>();
        if (!server->isInstalled())
            QSKIP(qPrintable(server->error()));
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
        qInfo("initdb, start and database: %lld ms", static_cast<long long>(timer.elapsed()));
        server->exec(QStringLiteral("CREATE TABLE kitap (no integer GENERATED ALWAYS AS IDENTITY "
                                    "PRIMARY KEY, ad text NOT NULL, barkod text UNIQUE)"));
    }

    void cleanupTestCase() {
        QElapsedTimer timer;
        timer.start();
        server.reset();
        qInfo("stop and removal: %lld ms", static_cast<long long>(timer.elapsed()));
    }

    // Reached through its own socket only, in UTF-8 both ways, by Qt and by libpq.
    void serverIsPrivate() {
        Connection c(*server, QStringLiteral("ozel"));
        QSqlQuery q =
            c.run(QStringLiteral("SELECT current_setting('listen_addresses'), "
                                 "current_setting('unix_socket_directories'), "
                                 "current_setting('server_encoding'), pg_client_encoding(), "
                                 "inet_server_addr() IS NULL, current_database()"));
        QVERIFY2(q.next(), qPrintable(describe(q.lastError())));
        QCOMPARE(q.value(0).toString(), QString());
        QCOMPARE(q.value(1).toString(), server->socketDir());
        QCOMPARE(q.value(2).toString(), QStringLiteral("UTF8"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("UTF8"));
        QVERIFY(q.value(4).toBool());
        QCOMPARE(q.value(5).toString(), server->databaseName());

        QProcess psql;
        psql.start(QStringLiteral("/usr/lib/postgresql/15/bin/psql"),
                   {server->uri(), QStringLiteral("-XtAc"),
                    QStringLiteral("SELECT current_database() || ' ' || current_user")});
        QVERIFY(psql.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(),
                 server->databaseName() + QLatin1Char(' ') + server->userName());
        QCOMPARE(psql.exitCode(), 0);
    }

    // The server numbers new rows itself and hands the number back with the insert; a
    // number given by hand is refused.
    void identityAndReturning() {
        Connection c(*server, QStringLiteral("numara"));
        QSqlQuery first = c.run(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"),
                                {QStringLiteral("Birinci")});
        QVERIFY2(first.next(), qPrintable(describe(first.lastError())));
        QSqlQuery second = c.run(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"),
                                 {QStringLiteral("İkinci")});
        QVERIFY2(second.next(), qPrintable(describe(second.lastError())));
        const int no = second.value(0).toInt();
        QCOMPARE(no, first.value(0).toInt() + 1);
        QCOMPARE(server->scalar(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no}),
                 QVariant(QStringLiteral("İkinci")));

        QSqlQuery byHand = c.run(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (?, ?)"),
                                 {no + 100, QStringLiteral("Elle")});
        QVERIFY(byHand.lastError().isValid());
        QCOMPARE(byHand.lastError().nativeErrorCode(), QStringLiteral("428C9"));
    }

    void turkishText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("küçük harfler") << QStringLiteral("ç ğ ı i ö ş ü");
        QTest::newRow("büyük harfler") << QStringLiteral("Ç Ğ I İ Ö Ş Ü");
        QTest::newRow("cümle") << QStringLiteral("Işık İçin Ağaç Gölgesinde Şüphe Ütüsü");
        QTest::newRow("tırnak ve ters bölü") << QStringLiteral("O'nun \"kitabı\" \\ ; --");
    }

    // Written by one connection with a bound value, read back intact by another, and
    // counted by the server in letters, not bytes.
    void turkishText() {
        QFETCH(QString, text);
        Connection c(*server, QStringLiteral("metin"));
        QSqlQuery q =
            c.run(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"), {text});
        QVERIFY2(q.next(), qPrintable(describe(q.lastError())));
        const int no = q.value(0).toInt();
        QCOMPARE(
            server->scalar(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no}).toString(),
            text);
        QCOMPARE(server->scalar(QStringLiteral("SELECT length(ad) FROM kitap WHERE no = ?"), {no})
                     .toInt(),
                 text.size());
        QCOMPARE(server->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE ad = ?"), {text})
                     .toInt(),
                 1);
    }

    // A row taken with FOR UPDATE keeps another desk's change of it waiting until the
    // commit, which then builds on the committed value; other rows stay free.
    void rowLockWaitsForCommit() {
        const int no =
            server
                ->scalar(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"),
                         {QStringLiteral("Kilit")})
                .toInt();
        const int free =
            server
                ->scalar(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"),
                         {QStringLiteral("Serbest")})
                .toInt();
        Connection holder(*server, QStringLiteral("tutan"));
        QVERIFY(holder.database().transaction());
        QSqlQuery taken =
            holder.run(QStringLiteral("SELECT ad FROM kitap WHERE no = ? FOR UPDATE"), {no});
        QVERIFY2(taken.next(), qPrintable(describe(taken.lastError())));
        QVERIFY(!holder
                     .run(QStringLiteral("UPDATE kitap SET ad = ? WHERE no = ?"),
                          {QStringLiteral("Kilit-1"), no})
                     .lastError()
                     .isValid());

        server->exec(QStringLiteral("UPDATE kitap SET ad = ? WHERE no = ?"),
                     {QStringLiteral("Serbest-2"), free});

        std::atomic<bool> done = false;
        QString failure;
        std::thread other([&] {
            try {
                server->exec(QStringLiteral("UPDATE kitap SET ad = ad || ? WHERE no = ?"),
                             {QStringLiteral("-2"), no});
            } catch (const std::exception& e) {
                failure = QString::fromStdString(e.what());
            }
            done = true;
        });
        QTest::qWait(400);
        const bool waited = !done;
        QVERIFY(holder.database().commit());
        other.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(waited);
        QCOMPARE(server->scalar(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no}),
                 QVariant(QStringLiteral("Kilit-1-2")));
    }

    // With lock_timeout the waiting desk gets an error after that time, not a hang.
    void lockTimeout() {
        const int no =
            server
                ->scalar(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"),
                         {QStringLiteral("Bekleyen")})
                .toInt();
        Connection holder(*server, QStringLiteral("tutan"));
        QVERIFY(holder.database().transaction());
        QVERIFY(holder.run(QStringLiteral("SELECT ad FROM kitap WHERE no = ? FOR UPDATE"), {no})
                    .next());

        Connection waiting(*server, QStringLiteral("bekleyen"));
        QVERIFY(!waiting.run(QStringLiteral("SET lock_timeout = '300ms'")).lastError().isValid());
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q = waiting.run(QStringLiteral("UPDATE kitap SET ad = ? WHERE no = ?"),
                                  {QStringLiteral("Olmaz"), no});
        const qint64 waited = timer.elapsed();
        QVERIFY(q.lastError().isValid());
        qInfo("lock timeout after %lld ms: %s", static_cast<long long>(waited),
              qPrintable(describe(q.lastError())));
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("55P03"));
        QVERIFY2(waited >= 250 && waited < 5000, qPrintable(QString::number(waited)));
        QVERIFY(holder.database().commit());
        QCOMPARE(server->scalar(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no}),
                 QVariant(QStringLiteral("Bekleyen")));
    }

    void constraintErrors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("names");
        QTest::newRow("aynı barkod")
            << QStringLiteral("INSERT INTO kitap (ad, barkod) VALUES (?, ?)")
            << QVariantList{QStringLiteral("İkiz"), QStringLiteral("B-1")}
            << QStringLiteral("23505") << QStringLiteral("kitap_barkod_key");
        QTest::newRow("boş ad") << QStringLiteral("INSERT INTO kitap (ad, barkod) VALUES (?, ?)")
                                << QVariantList{QVariant(), QStringLiteral("B-2")}
                                << QStringLiteral("23502") << QStringLiteral("\"ad\"");
        QTest::newRow("boş ada güncelleme")
            << QStringLiteral("UPDATE kitap SET ad = ? WHERE barkod = ?")
            << QVariantList{QVariant(QMetaType(QMetaType::QString)), QStringLiteral("B-1")}
            << QStringLiteral("23502") << QStringLiteral("\"ad\"");
    }

    // The driver hands over the server's error code and the names involved, which the
    // engine turns into its own messages; the row in the way is untouched.
    void constraintErrors() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, code);
        QFETCH(QString, names);
        server->exec(QStringLiteral("DELETE FROM kitap WHERE barkod LIKE 'B-%'"));
        server->exec(QStringLiteral("INSERT INTO kitap (ad, barkod) VALUES (?, ?)"),
                     {QStringLiteral("Asıl"), QStringLiteral("B-1")});
        Connection c(*server, QStringLiteral("kisit"));
        QSqlQuery q = c.run(sql, values);
        const QSqlError error = q.lastError();
        QVERIFY(error.isValid());
        qInfo("%s", qPrintable(describe(error)));
        QCOMPARE(error.type(), QSqlError::StatementError);
        QCOMPARE(error.nativeErrorCode(), code);
        QVERIFY2(error.databaseText().contains(names), qPrintable(error.databaseText()));
        QCOMPARE(server->scalar(QStringLiteral("SELECT string_agg(ad, ',') FROM kitap WHERE barkod "
                                               "LIKE 'B-%'")),
                 QVariant(QStringLiteral("Asıl")));
        // Outside a transaction the connection goes on as before.
        QVERIFY(c.run(QStringLiteral("SELECT 1")).next());
    }

    // Unlike the file engine, a failed statement spoils the whole transaction: every
    // later statement fails until it is rolled back, and nothing of it is kept.
    void failedStatementAbortsTransaction() {
        Connection c(*server, QStringLiteral("yarim"));
        QVERIFY(c.database().transaction());
        QVERIFY(
            !c.run(QStringLiteral("INSERT INTO kitap (ad) VALUES (?)"), {QStringLiteral("Yarım")})
                 .lastError()
                 .isValid());
        QVERIFY(c.run(QStringLiteral("INSERT INTO kitap (ad) VALUES (?)"), {QVariant()})
                    .lastError()
                    .isValid());
        QSqlQuery after = c.run(QStringLiteral("SELECT 1"));
        QCOMPARE(after.lastError().nativeErrorCode(), QStringLiteral("25P02"));
        qInfo("after a failed statement: %s", qPrintable(describe(after.lastError())));
        QVERIFY(c.database().rollback());
        QVERIFY(c.run(QStringLiteral("SELECT 1")).next());
        QCOMPARE(server
                     ->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE ad = ?"),
                              {QStringLiteral("Yarım")})
                     .toInt(),
                 0);
    }

    // A server stopped under an open connection: its next statement fails, a new
    // connection is refused, and once the server is back the old one stays broken
    // until it is opened again, with every committed row still there.
    void restartAndReconnect() {
        const int no =
            server
                ->scalar(QStringLiteral("INSERT INTO kitap (ad) VALUES (?) RETURNING no"),
                         {QStringLiteral("Öncesi")})
                .toInt();
        Connection c(*server, QStringLiteral("kopan"));
        QVERIFY(c.run(QStringLiteral("SELECT 1")).next());

        QElapsedTimer timer;
        timer.start();
        QVERIFY2(server->stop(), qPrintable(server->error()));
        const qint64 stopping = timer.restart();
        QVERIFY(!server->isRunning());

        QSqlQuery broken = c.run(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no});
        QVERIFY(!broken.next());
        QVERIFY(broken.lastError().isValid());
        qInfo("open connection, server stopped: %s", qPrintable(describe(broken.lastError())));

        QSqlDatabase refused = server->configure(QStringLiteral("reddedilen"));
        QVERIFY(!refused.open());
        qInfo("new connection, server not running: %s [type %d]",
              qPrintable(describe(refused.lastError())), int(refused.lastError().type()));
        QCOMPARE(refused.lastError().type(), QSqlError::ConnectionError);
        QVERIFY2(refused.lastError().text().contains(server->socketDir()),
                 qPrintable(refused.lastError().text()));
        refused = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reddedilen"));

        timer.restart();
        QVERIFY2(server->start(), qPrintable(server->error()));
        qInfo("immediate stop %lld ms, start with recovery %lld ms",
              static_cast<long long>(stopping), static_cast<long long>(timer.elapsed()));
        QVERIFY(server->isRunning());

        QSqlQuery stillBroken = c.run(QStringLiteral("SELECT 1"));
        QVERIFY(!stillBroken.next());
        qInfo("old connection, server back: %s", qPrintable(describe(stillBroken.lastError())));

        c.database().close();
        QVERIFY2(c.database().open(), qPrintable(describe(c.database().lastError())));
        QSqlQuery again = c.run(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no});
        QVERIFY2(again.next(), qPrintable(describe(again.lastError())));
        QCOMPARE(again.value(0).toString(), QStringLiteral("Öncesi"));
    }

    // Without the server programs the fixture says which and where, so a test can skip
    // with the reason.
    void missingProgramsAreReported() {
        PgSunucu missing(QStringLiteral("/yok/postgresql/bin"));
        QVERIFY(!missing.isInstalled());
        QVERIFY(!missing.isRunning());
        QVERIFY2(missing.error().contains(QStringLiteral("/yok/postgresql/bin/initdb")) &&
                     missing.error().contains(QStringLiteral("postgresql-15")),
                 qPrintable(missing.error()));
    }

    // A second server runs beside the first with a database of its own; with the fixture
    // its server and folder are gone.
    void serverGoesWithFixture() {
        QString dir;
        qint64 pid = 0;
        {
            PgSunucu second;
            QVERIFY2(second.isRunning(), qPrintable(second.error()));
            QVERIFY(second.socketDir() != server->socketDir());
            QCOMPARE(second
                         .scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE "
                                                "tablename = 'kitap'"))
                         .toInt(),
                     0);
            dir = second.socketDir();
            QFile pidFile(dir + QStringLiteral("/data/postmaster.pid"));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            pid = pidFile.readLine().trimmed().toLongLong();
            QVERIFY(processRuns(pid));
        }
        QVERIFY(!QFileInfo::exists(dir));
        QVERIFY(!processRuns(pid));
        QVERIFY(server->scalar(QStringLiteral("SELECT count(*) FROM kitap")).toInt() > 0);
    }
};

QTEST_GUILESS_MAIN(PgSunucuTest)
#include "tst_pg_sunucu.moc"
