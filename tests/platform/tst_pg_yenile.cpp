// A table's Refresh on a server shared by several desks: it reads the row numbers again
// only when the server's notes say rows may have come, gone or been renumbered since
// they were read, and whatever wrote meanwhile (this desk, another one, a transaction
// open across the read, or one taken back) it shows what a fresh read shows.
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

constexpr int kBooks = 5000;

// A desk of its own holding a transaction open.
class OtherDesk {
public:
    explicit OtherDesk(const PgSunucu& server) : database_(server.open(QStringLiteral("masa"))) {}
    ~OtherDesk() {
        database_.close();
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("masa"));
    }
    void run(const QString& sql) {
        QSqlQuery q(database_);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }

private:
    QSqlDatabase database_;
};

} // namespace

class PgYenileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgSunucu> server;
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    std::unique_ptr<db::Table> fresh() {
        auto t = std::make_unique<db::Table>(conn.get(), QStringLiteral("kitap"));
        t->Open();
        return t;
    }

private slots:
    void initTestCase() {
        server = std::make_unique<PgSunucu>();
        if (!server->isInstalled())
            QSKIP(qPrintable(server->error()));
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
    }
    void init() {
        tdb = std::make_unique<TestDb>(false, *server);
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) SELECT g, 'Kitap ' || g FROM "
                                 "generate_series(1, ?) g"),
                  {kBooks});
        conn = std::make_unique<db::Connection>();
        conn->OpenServer(server->uri());
    }
    void cleanup() {
        conn.reset();
        tdb.reset();
    }

    void refreshShowsWhatAFreshReadShows_data() {
        QTest::addColumn<QString>("writer"); // own | other | thisTable | ownTable | undone
        QTest::addColumn<QStringList>("statements");
        const auto cases = std::initializer_list<std::tuple<const char*, const char*, QStringList>>{
            {"value", "own", {"UPDATE kitap SET ad = 'Yeni' WHERE no = 3"}},
            {"re-keyed past the end", "own", {"UPDATE kitap SET no = 99999 WHERE no = 2"}},
            {"re-keyed before the start", "own", {"UPDATE kitap SET no = 0 WHERE no = 5"}},
            {"added", "own", {"INSERT INTO kitap (no, ad) VALUES (6000, 'Yeni')"}},
            {"added several",
             "own",
             {"INSERT INTO kitap (no, ad) VALUES (6000, 'Yeni'), (6001, 'Yeni 2')"}},
            {"deleted", "own", {"DELETE FROM kitap WHERE no = 4"}},
            {"existing row written over",
             "own",
             {"INSERT INTO kitap (no, ad) VALUES (3, 'Yeni') ON CONFLICT (no) DO UPDATE SET ad = "
              "excluded.ad"}},
            {"deleted and added again",
             "own",
             {"DELETE FROM kitap WHERE no = 3", "INSERT INTO kitap (no, ad) VALUES (3, 'Yeni')"}},
            {"many values, then a re-key",
             "own",
             {"UPDATE kitap SET ad = ad || '.'", "UPDATE kitap SET no = 0 WHERE no = 1"}},
            {"value elsewhere", "other", {"UPDATE kitap SET ad = 'Yeni' WHERE no = 3"}},
            {"added elsewhere", "other", {"INSERT INTO kitap (no, ad) VALUES (6000, 'Yeni')"}},
            {"deleted elsewhere", "other", {"DELETE FROM kitap WHERE no = 4"}},
            {"re-keyed elsewhere", "other", {"UPDATE kitap SET no = 99999 WHERE no = 2"}},
            {"emptied elsewhere", "other", {"TRUNCATE kitap"}},
            {"added through another table", "ownTable", {}},
            {"added through this table", "thisTable", {}},
            {"added through this table twice, at one place", "thisTableTwice", {}},
            {"added through this table, then changed",
             "thisTable",
             {"UPDATE kitap SET ad = 'Değişti' WHERE no = 5001"}},
            {"added through this table, then another added",
             "thisTable",
             {"INSERT INTO kitap (ad) VALUES ('Bir daha')"}},
            {"added, then undone", "undone", {"INSERT INTO kitap (no, ad) VALUES (6000, 'x')"}},
        };
        for (const auto& [name, writer, statements] : cases)
            QTest::newRow(name) << QString::fromLatin1(writer) << statements;
    }
    void refreshShowsWhatAFreshReadShows() {
        QFETCH(QString, writer);
        QFETCH(QStringList, statements);
        checkRefreshShowsFreshRead(conn.get(), *tdb, writer, statements);
    }

    // Another desk's transaction that began before the read and commits after it: its
    // note is older than the read's start but was not visible to it.
    void transactionOpenAcrossTheRead_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("added") << "INSERT INTO kitap (no, ad) VALUES (6000, 'Yeni')" << kBooks + 1;
        QTest::newRow("deleted") << "DELETE FROM kitap WHERE no = 10" << kBooks - 1;
    }
    void transactionOpenAcrossTheRead() {
        QFETCH(QString, change);
        QFETCH(int, rowsAfter);
        OtherDesk other(*server);
        other.run(QStringLiteral("BEGIN"));
        other.run(change);
        // A later desk commits first, so the open one's note is not the newest either.
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Değer' WHERE no = 20"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        t.Refresh();
        QCOMPARE(t.RecordCount(), kBooks);
        other.run(QStringLiteral("COMMIT"));
        t.Refresh();
        QCOMPARE(t.RecordCount(), rowsAfter);
        QCOMPARE(bookRows(t), bookRows(*fresh()));
    }

    // A write that leaves no note (the notes switched off for its transaction) is not
    // seen: Refresh did not read the numbers again. Once notes a desk's read may have
    // missed have been cut away, it reads them again and sees it.
    void readsAgainOnlyOnANoteOrAfterPruning() {
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        tdb->exec(QStringLiteral("BEGIN; SET LOCAL session_replication_role = replica; INSERT "
                                 "INTO kitap (no, ad) VALUES (6000, 'Notsuz'); COMMIT"));
        t.Refresh();
        QCOMPARE(t.RecordCount(), kBooks);
        // A value changed meanwhile shows all the same: values are read again.
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Değişti' WHERE no = 1"));
        t.Refresh();
        t.First();
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Değişti"));
        QCOMPARE(t.RecordCount(), kBooks);

        // Notes of a transaction newer than the table's last look are pruned.
        tdb->exec(QStringLiteral("INSERT INTO satir_gunluk_budama (yazan) VALUES "
                                 "(pg_current_xact_id())"));
        t.Refresh();
        QCOMPARE(t.RecordCount(), kBooks + 1);
        QCOMPARE(bookRows(t), bookRows(*fresh()));
    }

    // Rows other desks added or removed one by one are taken in from their notes, without
    // reading all numbers again; what the notes cannot tell in order is read again. A row
    // added without a note tells which of the two happened.
    void othersRowsTakenInFromTheNotes_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("one added")
            << QStringList{"INSERT INTO kitap (no, ad) VALUES (6000, 'Y')"} << false;
        QTest::newRow("one deleted") << QStringList{"DELETE FROM kitap WHERE no = 3"} << false;
        QTest::newRow("several, one by one")
            << QStringList{"INSERT INTO kitap (no, ad) VALUES (6000, 'Y')",
                           "INSERT INTO kitap (no, ad) VALUES (5500, 'Z')",
                           "DELETE FROM kitap WHERE no = 3", "DELETE FROM kitap WHERE no = 4999"}
            << false;
        QTest::newRow("values and one added")
            << QStringList{"UPDATE kitap SET ad = 'Değişti' WHERE no < 100",
                           "INSERT INTO kitap (ad) VALUES ('Numarasız')"}
            << false;
        QTest::newRow("many in one statement")
            << QStringList{"INSERT INTO kitap (no, ad) VALUES (6000, 'Y'), (6001, 'Z')"} << true;
        QTest::newRow("deleted and added again")
            << QStringList{"DELETE FROM kitap WHERE no = 3",
                           "INSERT INTO kitap (no, ad) VALUES (3, 'Yeni')"}
            << true;
        QTest::newRow("added and deleted again")
            << QStringList{"INSERT INTO kitap (no, ad) VALUES (6000, 'Y')",
                           "DELETE FROM kitap WHERE no = 6000"}
            << true;
        QTest::newRow("renumbered")
            << QStringList{"UPDATE kitap SET no = 6000 WHERE no = 3"} << true;
    }
    void othersRowsTakenInFromTheNotes() {
        QFETCH(QStringList, statements);
        QFETCH(bool, readAgain);
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        t.Last(); // the current row is kept by its number
        tdb->exec(QStringLiteral("BEGIN; SET LOCAL session_replication_role = replica; INSERT "
                                 "INTO kitap (no, ad) VALUES (6500, 'Notsuz'); COMMIT"));
        for (const QString& sql : statements)
            tdb->exec(sql);
        t.Refresh();
        QStringList expected = bookRows(*fresh());
        if (!readAgain)
            expected.removeAll(QStringLiteral("6500=Notsuz"));
        QCOMPARE(bookRows(t), expected);
        // Taken in, the numbers go on being followed from there.
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (7000, 'Sonra')"));
        t.Refresh();
        expected = bookRows(*fresh());
        if (!readAgain)
            expected.removeAll(QStringLiteral("6500=Notsuz"));
        QCOMPARE(bookRows(t), expected);
    }

    // Notes older than a day go when a desk connects; the newest of them is kept, so a
    // desk whose read came before it reads again.
    void oldNotesArePrunedOnConnect() {
        tdb->exec(QStringLiteral("DELETE FROM satir_gunluk"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (6000, 'Eski')"));
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (6001, 'Yeni')"));
        tdb->exec(QStringLiteral("UPDATE satir_gunluk SET zaman = now() - interval '2 days' "
                                 "WHERE anahtar = 6000"));
        QCOMPARE(tdb->count(QStringLiteral("satir_gunluk")), 2);
        db::Connection later;
        later.OpenServer(server->uri());
        QCOMPARE(tdb->rows(QStringLiteral("SELECT anahtar FROM satir_gunluk")),
                 QStringLiteral("6001"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM satir_gunluk_budama")).toInt(),
                 1);
        t.Refresh();
        QCOMPARE(t.RecordCount(), kBooks + 2);
        QCOMPARE(bookRows(t), bookRows(*fresh()));
    }

    // What the notes cost: one short row per statement, none for a changed value.
    void notesPerStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("notes");
        QTest::newRow("one added") << "INSERT INTO kitap (no, ad) VALUES (6000, 'x')"
                                   << "kitap/e/1/6000";
        QTest::newRow("many added")
            << "INSERT INTO kitap (ad) SELECT 'x' FROM generate_series(1, 300)"
            << "kitap/e/300/-";
        QTest::newRow("one deleted") << "DELETE FROM kitap WHERE no = 7"
                                     << "kitap/s/1/7";
        QTest::newRow("many deleted") << "DELETE FROM kitap WHERE no <= 100"
                                      << "kitap/s/100/-";
        QTest::newRow("values") << "UPDATE kitap SET ad = 'x', durum = 1"
                                << "";
        QTest::newRow("key written, same value") << "UPDATE kitap SET no = no WHERE no = 9"
                                                 << "";
        QTest::newRow("renumbered") << "UPDATE kitap SET no = -no WHERE no IN (8, 9)"
                                    << "kitap/n/1/-9;kitap/n/1/-8";
        QTest::newRow("loan added") << "INSERT INTO islem (kitap_no, uye_no) VALUES (1, 1)"
                                    << "islem/e/1/1";
        QTest::newRow("nothing deleted") << "DELETE FROM uye WHERE no = 12345"
                                         << "";
    }
    void notesPerStatement() {
        QFETCH(QString, sql);
        QFETCH(QString, notes);
        tdb->exec(QStringLiteral("DELETE FROM satir_gunluk"));
        tdb->exec(sql);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT tablo, tur, adet, anahtar FROM satir_gunluk "
                                          "ORDER BY anahtar")),
                 notes);
    }
};

QTEST_MAIN(PgYenileTest)
#include "tst_pg_yenile.moc"
