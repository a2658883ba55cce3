// The library on a PostgreSQL server: the schema made on an empty database (and only
// there), the set-up tool run against it, the change log's triggers, the data module
// opened through a db.baglanti file, and that file's mistakes.
#include "data/Unit2.h"
#include "data/kurulum.h"
#include "data/ornek.h"
#include "data/parola.h"
#include "data/sema.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/sqlite/dosya.h"
#include "platform/db/statement.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The message of the db::Error `action` throws; empty when it throws none.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const db::Error& e) {
        return e.message();
    }
    return {};
}

const QStringList kTables = {"kategori", "kitap", "uye",         "personel",
                             "gorev",    "islem", "kitap_gunluk"};
const QStringList kIndexes = {"islem_kitap_iade", "islem_acik", "islem_geciken", "kitap_kategori",
                              "personel_nick"};
const QStringList kTriggers = {"kitap_gunluk_ekle", "kitap_gunluk_degistir", "kitap_gunluk_sil"};

// The current folder moved for the span of a test, as the program runs in its own.
class Folder {
public:
    explicit Folder(const QString& path) : old_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~Folder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

} // namespace

class PgKurulumTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgSunucu> server;

    int count(const QString& sql, const QVariantList& values = {}) const {
        return server->scalar(sql, values).toInt();
    }
    std::unique_ptr<db::Connection> connect() const {
        auto c = std::make_unique<db::Connection>();
        c->OpenServer(server->uri());
        return c;
    }
    static QString kurPath() { return QStringLiteral(KUTUPHANE_KUR); }
    // Runs the set-up tool as a user would, the password on standard input.
    int kur(const QStringList& arguments, const QByteArray& input, QString* errors = nullptr,
            const QString& folder = QString()) {
        QProcess p;
        if (!folder.isEmpty())
            p.setWorkingDirectory(folder);
        p.start(kurPath(), arguments);
        if (!p.waitForStarted())
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return -2;
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (errors)
            *errors = err;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }

    // The public schema's tables, none when nothing was left behind.
    int tableCount() const {
        return count(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON "
                                    "n.oid = c.relnamespace WHERE n.nspname = 'public' AND "
                                    "c.relkind = 'r'"));
    }
    // Every row of a table as text, by number: values joined by '/', no value as '-'.
    static QString dump(db::Connection& c, const QString& table) {
        QSqlQuery q =
            db::runStatement(&c, QStringLiteral("SELECT * FROM %1 ORDER BY no").arg(table));
        QStringList lines;
        while (db::nextRow(q)) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            lines << values.join(QLatin1Char('/'));
        }
        return lines.join(QLatin1Char('\n'));
    }
    // A db.mdb in `dir`: the administrator "yönetici" (password "çok gizli") and a sample
    // library of the given size.
    static void makeFile(const QTemporaryDir& dir, const ornek::Boyut& size) {
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        kurulum::yeniDosya(file, QStringLiteral("yönetici"), QStringLiteral("çok gizli"), false);
        db::Connection c;
        c.Open(file);
        ornek::ekle(c, size, QStringLiteral("çok gizli"), QDate(2026, 3, 1));
    }
    static void execFile(const QTemporaryDir& dir, const QString& sql,
                         const QVariantList& values = {}) {
        db::Connection c;
        c.Open(dir.filePath(QStringLiteral("db.mdb")));
        db::runWrite(&c, sql, {}, values);
    }

private slots:
    void initTestCase() {
        server = std::make_unique<PgSunucu>();
        if (!server->isInstalled())
            QSKIP(qPrintable(server->error()));
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
        QVERIFY2(QFile::exists(kurPath()), qPrintable(kurPath()));
    }
    // Every test starts from an empty database.
    void init() {
        server->exec(QStringLiteral("SET client_min_messages = warning; "
                                    "DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    }

    void schemaMadeOnEmptyDatabase() {
        auto c = connect();
        sema::sunucudaOlustur(*c);
        QSqlDatabase vt = c->database();
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, kTables), kTables.size());
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, kIndexes), kIndexes.size());
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, kTriggers), kTriggers.size());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM gorev")), 3);
        QCOMPARE(server->scalar(QStringLiteral("SELECT ad FROM gorev WHERE no = 1")).toString(),
                 QStringLiteral("Yönetici"));
        // The partial indexes keep their conditions.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname IN "
                                      "('islem_acik', 'islem_geciken') AND indexdef LIKE "
                                      "'%WHERE%'")),
                 2);
    }

    // The server's columns are the file's, one for one, in the same order, with the
    // type that holds what the file's strict column holds.
    void columnsMatchTheFile() {
        auto c = connect();
        sema::sunucudaOlustur(*c);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        sema::olustur(file);
        db::Connection f;
        f.Open(file);
        for (const QString& table : kTables) {
            QStringList fileColumns;
            QSqlQuery q = db::runStatement(&f,
                                           QStringLiteral("SELECT name, upper(type) FROM "
                                                          "pragma_table_info(?) ORDER BY cid"),
                                           {}, {table});
            while (db::nextRow(q)) {
                const QString type = q.value(1).toString();
                fileColumns << q.value(0).toString() + QLatin1Char(' ') +
                                   (type.startsWith(QLatin1String("INT")) ? "integer" : "text");
            }
            QStringList serverColumns;
            QSqlQuery s = db::runStatement(
                c.get(),
                QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                               "WHERE table_schema = current_schema() AND table_name = ? "
                               "ORDER BY ordinal_position"),
                {}, {table});
            while (db::nextRow(s)) {
                // The search log's writer is the server's alone: only there do its entries
                // commit out of id order.
                if (table == QLatin1String("kitap_gunluk") && s.value(0) == QLatin1String("yazan"))
                    continue;
                serverColumns << s.value(0).toString() + QLatin1Char(' ') + s.value(1).toString();
            }
            QVERIFY(!fileColumns.isEmpty());
            QCOMPARE(serverColumns, fileColumns);
        }
    }

    // Numbers the program does not give are made by the server; whole-number columns
    // refuse text as the file's strict ones do.
    void keysAndValueRules() {
        auto c = connect();
        sema::sunucudaOlustur(*c);
        server->exec(QStringLiteral("INSERT INTO kitap (ad, durum) VALUES ('A', 0), ('B', 1)"));
        QCOMPARE(count(QStringLiteral("SELECT max(no) FROM kitap")), 2);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 server->exec(QStringLiteral("INSERT INTO kitap (ad, durum) "
                                                             "VALUES ('C', 'evet')")));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            server->exec(QStringLiteral("INSERT INTO kategori (ad) VALUES ('numarasız')")));
    }

    // A database holding any one of our tables is refused and left as it was; so is the
    // one just made, the second time.
    void refusedWhenTablesExist_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("made before") << QString();
        QTest::newRow("one table only") << QStringLiteral("CREATE TABLE personel (no integer)");
        QTest::newRow("only the log") << QStringLiteral("CREATE TABLE kitap_gunluk (id integer)");
    }
    void refusedWhenTablesExist() {
        QFETCH(QString, setup);
        if (setup.isEmpty()) {
            auto first = connect();
            sema::sunucudaOlustur(*first);
            server->exec(QStringLiteral("INSERT INTO kitap (ad) VALUES ('Kalır')"));
        } else {
            server->exec(setup);
        }
        const int before = count(QStringLiteral("SELECT count(*) FROM pg_class c JOIN "
                                                "pg_namespace n ON n.oid = c.relnamespace "
                                                "WHERE n.nspname = 'public'"));
        auto c = connect();
        bool refused = false;
        try {
            sema::sunucudaOlustur(*c);
        } catch (const sema::VarOlanVeritabani& e) {
            refused = e.message().contains(QStringLiteral("zaten var"));
        }
        QVERIFY(refused);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON "
                                      "n.oid = c.relnamespace WHERE n.nspname = 'public'")),
                 before);
        if (setup.isEmpty())
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kitap")), 1);
    }

    // What is added in the same transaction fails with it: nothing is left behind, and
    // the set-up can be run again.
    void failureLeavesDatabaseEmpty() {
        auto c = connect();
        const QString message = errorOf([&] {
            sema::sunucudaOlustur(*c, [](db::Connection& b) {
                db::runStatement(&b, QStringLiteral("INSERT INTO personel (no, nick) VALUES "
                                                    "(1, 'a'), (1, 'b')"));
            });
        });
        QVERIFY2(message.contains(QStringLiteral("no alanında")), qPrintable(message));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON "
                                      "n.oid = c.relnamespace WHERE n.nspname = 'public'")),
                 0);
        auto again = connect();
        sema::sunucudaOlustur(*again);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM gorev")), 3);
    }

    // Each change of a book's number or title, made by any client, is noted once per
    // book number it touched; other changes are not.
    void changeLogTriggers_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("noted");
        QTest::newRow("insert") << "INSERT INTO kitap (no, ad) VALUES (9, 'Yeni')" << QList<int>{9};
        QTest::newRow("title") << "UPDATE kitap SET ad = 'Başka' WHERE no = 1" << QList<int>{1};
        QTest::newRow("number") << "UPDATE kitap SET no = 50 WHERE no = 2" << QList<int>{2, 50};
        QTest::newRow("author only") << "UPDATE kitap SET yazar = 'X' WHERE no = 1" << QList<int>{};
        QTest::newRow("delete") << "DELETE FROM kitap WHERE no = 2" << QList<int>{2};
    }
    void changeLogTriggers() {
        QFETCH(QString, change);
        QFETCH(QList<int>, noted);
        auto c = connect();
        sema::sunucudaOlustur(*c);
        server->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (1, 'Bir'), (2, 'İki')"));
        server->exec(QStringLiteral("DELETE FROM kitap_gunluk"));
        server->exec(change);
        QSqlQuery q = db::runStatement(
            c.get(), QStringLiteral("SELECT kitap_no FROM kitap_gunluk ORDER BY kitap_no"));
        QList<int> got;
        while (db::nextRow(q))
            got << q.value(0).toInt();
        QCOMPARE(got, noted);
    }

    // A database made before the log gets it, its functions and triggers when the data
    // module opens it; one that has them is only read.
    void upgradeAddsTheLog() {
        {
            auto c = connect();
            sema::sunucudaOlustur(*c);
        }
        server->exec(QStringLiteral("DROP TABLE kitap_gunluk"));
        server->exec(QStringLiteral("DROP TRIGGER kitap_gunluk_ekle ON kitap"));
        server->exec(QStringLiteral("DROP TRIGGER kitap_gunluk_degistir ON kitap"));
        server->exec(QStringLiteral("DROP TRIGGER kitap_gunluk_sil ON kitap"));
        server->exec(QStringLiteral("DROP FUNCTION kitap_gunluk_ekle, kitap_gunluk_degistir, "
                                    "kitap_gunluk_sil"));
        auto c = connect();
        sema::yukselt(*c);
        QSqlDatabase vt = c->database();
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, kTriggers + QStringList{"kitap_gunluk"}),
                 4);
        server->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (7, 'Yedi')"));
        QCOMPARE(count(QStringLiteral("SELECT kitap_no FROM kitap_gunluk")), 7);
        // Again, now complete: nothing is made twice, nothing is noted.
        sema::yukselt(*c);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kitap_gunluk")), 1);
        // The log's three triggers once each (the tables have other triggers of their own).
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal "
                                      "AND tgname LIKE 'kitap_gunluk%'")),
                 3);
    }

    // The set-up tool as a user runs it: the administrator can sign in (role 1, the
    // password hashed), and --ornek fills a consistent sample library.
    void setUpTool_data() {
        QTest::addColumn<bool>("sample");
        QTest::newRow("administrator") << false;
        QTest::newRow("with sample") << true;
    }
    void setUpTool() {
        QFETCH(bool, sample);
        QStringList args = {"--postgresql", server->uri(), "--kullanici", "yönetici",
                            "--parola-stdin"};
        if (sample)
            args << QStringLiteral("--ornek");
        QString errors;
        QCOMPARE(kur(args, QByteArray("çok gizli\n"), &errors), 0);
        QVERIFY2(errors.contains(QStringLiteral("kuruldu")), qPrintable(errors));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM gorev")), 3);
        QCOMPARE(count(QStringLiteral("SELECT gorev FROM personel WHERE nick = ?"),
                       {QStringLiteral("yönetici")}),
                 1);
        const QString hash = server
                                 ->scalar(QStringLiteral("SELECT sifre FROM personel WHERE "
                                                         "nick = ?"),
                                          {QStringLiteral("yönetici")})
                                 .toString();
        QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
        QVERIFY(!hash.contains(QStringLiteral("gizli")));
        if (!sample) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM personel")), 1);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kitap")), 0);
            return;
        }
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM kitap")) > 100);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM islem")) > 100);
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT gorev) FROM personel")), 3);
        // Every loan names a book, member and staff member that exist.
        QCOMPARE(count(QStringLiteral(
                     "SELECT count(*) FROM islem i WHERE NOT EXISTS (SELECT 1 FROM kitap k "
                     "WHERE k.no = i.kitap_no) OR NOT EXISTS (SELECT 1 FROM uye u WHERE u.no = "
                     "i.uye_no) OR NOT EXISTS (SELECT 1 FROM personel p WHERE p.no = "
                     "i.personel_no)")),
                 0);
        // The books came through the log's trigger too.
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT kitap_no) FROM kitap_gunluk")),
                 count(QStringLiteral("SELECT count(*) FROM kitap")));
    }

    // Refusals: a database already set up (exit 2, untouched), a password in the
    // connection text (exit 1, nothing made).
    void setUpToolRefuses_data() {
        QTest::addColumn<bool>("madeBefore");
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("tables there") << true << false << 2 << QStringLiteral("zaten var");
        QTest::newRow("password given") << false << true << 1 << QStringLiteral("parola");
    }
    void setUpToolRefuses() {
        QFETCH(bool, madeBefore);
        QFETCH(bool, withPassword);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (madeBefore) {
            auto c = connect();
            sema::sunucudaOlustur(*c);
        }
        QString uri = server->uri();
        if (withPassword)
            uri += QStringLiteral("&password=gizli");
        QString errors;
        QCOMPARE(
            kur({"--postgresql", uri, "--kullanici", "baska", "--parola-stdin"}, "x\n", &errors),
            status);
        QVERIFY2(errors.contains(message, Qt::CaseInsensitive), qPrintable(errors));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON "
                                      "n.oid = c.relnamespace WHERE n.nspname = 'public' AND "
                                      "c.relname = 'personel'")),
                 madeBefore ? 1 : 0);
        if (madeBefore)
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM personel")), 0);
    }

    // --aktar: every row of the six tables arrives with its number and values, the roles
    // are the file's own, the numbering goes on past the largest number the file gave
    // (deleted ones too), the change log stays empty while its triggers work again, and
    // the administrator signs in with the copied hash.
    void copyFromFile() {
        QTemporaryDir dir;
        makeFile(dir, ornek::Boyut{5, 40, 30, 200});
        execFile(dir, QStringLiteral("UPDATE gorev SET ad = ? WHERE no = 3"),
                 {QStringLiteral("Gönüllü")});
        execFile(dir, QStringLiteral("INSERT INTO gorev (no, ad) VALUES (7, 'Stajyer')"));
        // Values that a copy by text could spoil: quotes, a backslash, braces, no value.
        execFile(dir,
                 QStringLiteral("INSERT INTO kitap (ad, kategori, yazar, raf, durum) VALUES "
                                "(?, NULL, ?, '', -5)"),
                 {QStringLiteral("O'nun \"kitabı\" \\ {1,2}"), QStringLiteral("Çağ, Ö.")});
        // Numbers the file gave and then lost: the server must not give them again.
        for (const QString& table :
             {QStringLiteral("kitap"), QStringLiteral("uye"), QStringLiteral("islem")})
            execFile(
                dir,
                QStringLiteral("DELETE FROM %1 WHERE no = (SELECT max(no) FROM %1)").arg(table));
        const QStringList tables = {"gorev", "kategori", "kitap", "uye", "personel", "islem"};
        QMap<QString, QString> before;
        QMap<QString, qint64> given;
        {
            db::Connection c;
            c.Open(dir.filePath(QStringLiteral("db.mdb")));
            for (const QString& t : tables)
                before[t] = dump(c, t);
            QSqlQuery q =
                db::runStatement(&c, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (db::nextRow(q))
                given[q.value(0).toString()] = q.value(1).toLongLong();
        }

        QString errors;
        QCOMPARE(kur({"--postgresql", server->uri(), "--aktar"}, QByteArray(), &errors, dir.path()),
                 0);
        QVERIFY2(errors.contains(QStringLiteral("aktarıldı")), qPrintable(errors));
        auto c = connect();
        for (const QString& t : tables)
            QCOMPARE(dump(*c, t), before[t]);
        QVERIFY(before[QStringLiteral("gorev")].contains(QStringLiteral("7/Stajyer")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kitap_gunluk")), 0);

        const QString hash = server
                                 ->scalar(QStringLiteral("SELECT sifre FROM personel WHERE "
                                                         "nick = ? AND gorev = 1"),
                                          {QStringLiteral("yönetici")})
                                 .toString();
        QVERIFY(parola::dogrula(hash, QStringLiteral("çok gizli")));

        // A new row of each numbered table gets a number never given before, and a new
        // book is noted in the change log again.
        for (const QString& t : {QStringLiteral("kitap"), QStringLiteral("uye"),
                                 QStringLiteral("personel"), QStringLiteral("islem")}) {
            const qint64 largest =
                server->scalar(QStringLiteral("SELECT max(no) FROM %1").arg(t)).toLongLong();
            const QList<QVariantList> added = db::runWrite(
                c.get(), QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING no").arg(t));
            QCOMPARE(added.size(), 1);
            const qint64 fresh = added.first().first().toLongLong();
            QVERIFY2(fresh > largest && fresh > given.value(t),
                     qPrintable(QStringLiteral("%1: %2").arg(t).arg(fresh)));
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kitap_gunluk")), 1);
    }

    // Refusals and failures of --aktar: the server database is left as it was (empty, or
    // with its own tables untouched) and the file is not changed.
    void copyRefused_data() {
        QTest::addColumn<QString>("file");   // "sample", "none", "garbage", "no tables"
        QTest::addColumn<QString>("change"); // run on the sample file before the copy
        QTest::addColumn<bool>("tablesThere");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("tables there") << "sample" << QString() << true << 2 << "zaten var";
        QTest::newRow("no db.mdb") << "none" << QString() << false << 1 << "db.mdb yok";
        QTest::newRow("not a database") << "garbage" << QString() << false << 1 << "okunamadı";
        QTest::newRow("no tables in the file")
            << "no tables" << QString() << false << 1 << "okunamadı";
        // The server's numbers are 32-bit; the file's are not. The last table copied, so
        // everything before it was written and has to go.
        QTest::newRow("number too large")
            << "sample"
            << "UPDATE islem SET personel_no = 3000000000 WHERE no = (SELECT max(no) FROM islem)"
            << false << 1 << "Aktarılamadı";
        QTest::newRow("key the server refuses")
            << "sample"
            << "UPDATE kategori SET no = 2147483648 WHERE no = 1" << false << 1 << "Aktarılamadı";
    }
    void copyRefused() {
        QFETCH(QString, file);
        QFETCH(QString, change);
        QFETCH(bool, tablesThere);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        if (file == QLatin1String("sample")) {
            makeFile(dir, ornek::Boyut{3, 20, 10, 50});
        } else if (file == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        } else if (file == QLatin1String("no tables")) {
            db::engine::createDatabase(path, QStringLiteral("CREATE TABLE baska (a INTEGER);"));
        }
        if (!change.isEmpty())
            execFile(dir, change);
        QByteArray fileBefore;
        if (QFile f(path); f.open(QIODevice::ReadOnly))
            fileBefore = f.readAll();
        if (tablesThere) {
            auto c = connect();
            sema::sunucudaOlustur(*c);
        }

        QString errors;
        QCOMPARE(kur({"--postgresql", server->uri(), "--aktar"}, QByteArray(), &errors, dir.path()),
                 status);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        if (tablesThere) {
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM personel")), 0);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM gorev")), 3);
        } else {
            QCOMPARE(tableCount(), 0);
        }
        QFile f(path);
        if (file != QLatin1String("none")) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == fileBefore);
        }
    }

    // The server goes away in the middle of the copy: nothing of it is left once it is
    // back, and the copy can then be run again.
    void copyWhenServerStops() {
        QTemporaryDir dir;
        makeFile(dir, ornek::Boyut{5, 500, 200, 60000});
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(kurPath(), {"--postgresql", server->uri(), "--aktar"});
        QVERIFY(p.waitForStarted());
        // Stopped a moment after the first rows were sent.
        QElapsedTimer waited;
        waited.start();
        bool copying = false;
        while (!copying && p.state() == QProcess::Running && waited.elapsed() < 60000) {
            copying =
                count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                     "pid <> pg_backend_pid() AND query LIKE 'EXECUTE %'")) > 0;
            if (!copying)
                QTest::qWait(2);
        }
        QVERIFY2(copying, "the copy was never seen writing");
        QTest::qWait(300);
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY2(server->stop(), qPrintable(server->error()));
        QVERIFY2(server->start(), qPrintable(server->error()));
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Aktarılamadı")), qPrintable(errors));
        QCOMPARE(tableCount(), 0);

        QCOMPARE(kur({"--postgresql", server->uri(), "--aktar"}, QByteArray(), nullptr, dir.path()),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM islem")), 60000);
    }

    // --yonetici-ekle --postgresql: the same prompts and refusals as on a file.
    void addAdministrator_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("name and password given")
            << QStringList{"--kullanici", "kurtarıcı", "--parola-stdin"}
            << QByteArray("yeni gizli\n") << true << 0 << "yönetici eklendi: kurtarıcı";
        QTest::newRow("asked for")
            << QStringList{} << QByteArray("kurtarıcı\nyeni gizli\nyeni gizli\n") << true << 0
            << "yönetici eklendi: kurtarıcı";
        QTest::newRow("name taken") << QStringList{"--kullanici", "yönetici", "--parola-stdin"}
                                    << QByteArray("x\n") << true << 1 << "zaten bir personelde";
        QTest::newRow("passwords differ") << QStringList{} << QByteArray("kurtarıcı\nbir\niki\n")
                                          << true << 1 << "aynı değil; yönetici eklenmedi";
        QTest::newRow("not set up") << QStringList{"--kullanici", "kurtarıcı", "--parola-stdin"}
                                    << QByteArray("x\n") << false << 1 << "tabloları yok";
    }
    void addAdministrator() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(bool, setUp);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (setUp)
            QCOMPARE(
                kur({"--postgresql", server->uri(), "--kullanici", "yönetici", "--parola-stdin"},
                    "çok gizli\n"),
                0);
        QString errors;
        QCOMPARE(kur(QStringList{"--postgresql", server->uri(), "--yonetici-ekle"} + arguments,
                     input, &errors),
                 status);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        if (!setUp) {
            QCOMPARE(tableCount(), 0);
            return;
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM personel")), status == 0 ? 2 : 1);
        if (status != 0)
            return;
        const QString hash = server
                                 ->scalar(QStringLiteral("SELECT sifre FROM personel WHERE "
                                                         "nick = ? AND gorev = 1"),
                                          {QStringLiteral("kurtarıcı")})
                                 .toString();
        QVERIFY(parola::dogrula(hash, QStringLiteral("yeni gizli")));
    }

    // db.baglanti in the program's folder opens the server, even with a db.mdb beside
    // it; the line may be surrounded by blank lines and spaces.
    void dataModuleThroughConnectionFile() {
        {
            auto c = connect();
            sema::sunucudaOlustur(*c);
        }
        server->exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (4, 'Sunucuda')"));
        QTemporaryDir dir;
        sema::olustur(dir.filePath(QStringLiteral("db.mdb")));
        QFile file(dir.filePath(QStringLiteral("db.baglanti")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("\n  " + server->uri() + "  \n\n").toUtf8());
        file.close();
        Folder folder(dir.path());
        Tbag veri;
        QCOMPARE(veri.baglanti->database().driverName(), db::engine::serverDriverName());
        QCOMPARE(veri.kategoritb->RecordCount(), 1);
        QCOMPARE(veri.kategoritb->FieldByName(QStringLiteral("ad")).AsString(),
                 QStringLiteral("Sunucuda"));
        QCOMPARE(veri.gorevtb->RecordCount(), 3);
        // Written through the module, read by another desk.
        veri.kategoritb->Insert();
        veri.kategoritb->FieldByName(QStringLiteral("no")).SetAsInteger(5);
        veri.kategoritb->FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yeni"));
        veri.kategoritb->Post();
        QCOMPARE(server->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = 5")).toString(),
                 QStringLiteral("Yeni"));
    }

    // A connection file that says nothing usable is a clear Turkish error, and no
    // db.mdb beside it is opened in its place.
    void badConnectionFile_data() {
        QTest::addColumn<QByteArray>("content"); // empty with `folder`: a folder by that name
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << false << QStringLiteral("boş");
        QTest::newRow("blank lines") << QByteArray(" \n\t\n\n") << false << QStringLiteral("boş");
        QTest::newRow("two lines")
            << QByteArray("service=a\nservice=b\n") << false << QStringLiteral("birden çok satır");
        QTest::newRow("unreadable") << QByteArray() << true << QStringLiteral("okunamadı");
        QTest::newRow("password") << QByteArray("postgresql://k:gizli@sunucu/kutuphane\n") << false
                                  << QStringLiteral("~/.pgpass");
    }
    void badConnectionFile() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(QString, message);
        QTemporaryDir dir;
        sema::olustur(dir.filePath(QStringLiteral("db.mdb")));
        const QString path = dir.filePath(QStringLiteral("db.baglanti"));
        if (folder) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Folder here(dir.path());
        const QString got = errorOf([] { Tbag veri; });
        QVERIFY2(got.contains(message), qPrintable(got));
        if (message != QLatin1String("~/.pgpass"))
            QVERIFY2(got.contains(QStringLiteral("db.baglanti")), qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(PgKurulumTest)
#include "tst_pg_kurulum.moc"
