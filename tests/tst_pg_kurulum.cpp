// The library on a PostgreSQL server: the schema made on an empty database (and only
// there), the set-up tool run against it, the change log's triggers, the data module
// opened through a db.baglanti file, and that file's mistakes.
#include "data/Unit2.h"
#include "data/sema.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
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
    int kur(const QStringList& arguments, const QByteArray& input, QString* errors = nullptr) {
        QProcess p;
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
        QCOMPARE(db::engine::schemaObjectCount(vt, kTables), kTables.size());
        QCOMPARE(db::engine::schemaObjectCount(vt, kIndexes), kIndexes.size());
        QCOMPARE(db::engine::schemaObjectCount(vt, kTriggers), kTriggers.size());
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
            while (db::nextRow(s))
                serverColumns << s.value(0).toString() + QLatin1Char(' ') + s.value(1).toString();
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
        QCOMPARE(db::engine::schemaObjectCount(vt, kTriggers + QStringList{"kitap_gunluk"}), 4);
        server->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (7, 'Yedi')"));
        QCOMPARE(count(QStringLiteral("SELECT kitap_no FROM kitap_gunluk")), 7);
        // Again, now complete: nothing is made twice, nothing is noted.
        sema::yukselt(*c);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kitap_gunluk")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal")),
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
