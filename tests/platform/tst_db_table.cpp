// The table dataset: states, writes reaching the file at once, rows read when shown,
// value rules and the engine's refusals.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QTest>
#include <sqlite3.h>

// Runs db::Table against a database file that is made anew for each test and data row. Two paths
// lead to that file: conn carries the tables under test, while tdb writes rows behind their back
// and reads back what really got stored. The typical test fills the file through tdb, opens a
// table, walks or edits it, then compares the table's view with the file's content. The gap
// between the two views is what many tests measure: typed values stay in the table until Post, and
// rows already read stay as they were until Refresh.
class TableTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    // Declared after tdb, so it is also destroyed before it: the connection works on the file
    // whose path tdb supplies.
    std::unique_ptr<db::Connection> conn;

private slots:
    // Qt Test calls this before each test function and again for each data row, so no case sees
    // rows left by another.
    void init() {
        tdb = std::make_unique<TestDb>();
        conn = std::make_unique<db::Connection>();
        conn->Open(tdb->path());
    }
    // The connection goes first, while the object that supplied its file still exists.
    void cleanup() {
        conn.reset();
        tdb.reset();
    }

    // The third column lists the subset of names that must report as integer columns; a name left
    // out of it is expected to report false.
    void columnsInTableOrder_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("integers");
        QTest::newRow("kategori") << "kategori" << QStringList{"no", "ad"} << QStringList{"no"};
        QTest::newRow("kitap") << "kitap"
                               << QStringList{"no",        "ad",          "kategori", "yazar",
                                              "yayin_evi", "giris_tarih", "raf",      "durum"}
                               << QStringList{"no", "kategori", "durum"};
        QTest::newRow("uye") << "uye" << QStringList{"no",         "ad_soyad", "tc_no",
                                                     "telefon_no", "adres",    "kayit_tarih"}
                             << QStringList{"no"};
        QTest::newRow("personel") << "personel" << QStringList{"no",    "ad_soyad",   "gorev",
                                                               "tc_no", "telefon_no", "adres",
                                                               "nick",  "sifre",      "giris_tarih"}
                                  << QStringList{"no", "gorev"};
        QTest::newRow("gorev") << "gorev" << QStringList{"no", "ad"} << QStringList{"no"};
        QTest::newRow("islem") << "islem"
                               << QStringList{"no",       "islem_tarih", "iade_tarih", "uye_no",
                                              "kitap_no", "personel_no", "gunu_dolan"}
                               << QStringList{"no", "uye_no", "kitap_no", "personel_no"};
    }
    void columnsInTableOrder() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, integers);
        db::Table t(conn.get(), table);
        t.Open();
        QCOMPARE(t.FieldNames(), columns);
        // Checks both directions: for kitap, index 2 (kategori) must be an integer column and
        // index 3 (yazar) must not be.
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(t.isIntegerColumn(i), integers.contains(columns.at(i)));
    }

    // No row is added here, so the three roles must come with the new database itself.
    void rolesAreThere() {
        db::Table t(conn.get(), QStringLiteral("gorev"));
        t.Open();
        QCOMPARE(t.RecordCount(), 3);
        QList<int> numbers;
        // Eof turns true only when Next is asked to go beyond the last row, so the body still runs
        // for row 3.
        for (t.First(); !t.Eof(); t.Next())
            numbers << t.FieldByName(QStringLiteral("no")).AsInteger();
        QCOMPARE(numbers, (QList<int>{1, 2, 3}));
    }

    void insertPostReachesFileAndGetsNumber() {
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        QVERIFY(t.IsEmpty());
        t.Insert();
        QCOMPARE(t.state(), db::State::Insert);
        QCOMPARE(t.RecordCount(), 1); // the new row is shown while in entry
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Çalıkuşu"));
        t.FieldByName(QStringLiteral("kategori")).SetAsString(QStringLiteral("3"));
        // Read from the file, not from the table: the values set above must stay out of it until
        // Post.
        QCOMPARE(tdb->count("kitap"), 0);
        t.Post();
        QCOMPARE(t.state(), db::State::Browse);
        QCOMPARE(tdb->count("kitap"), 1);
        // Read without a Refresh. Post itself has to bring the number the engine gave into the row
        // shown.
        const int no = t.FieldByName(QStringLiteral("no")).AsInteger();
        QVERIFY(no > 0);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kitap WHERE no = ?"), {no}).toString(),
                 QStringLiteral("Çalıkuşu"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT kategori FROM kitap")).toInt(), 3);
        // Unset columns keep the column default: a new book has no lend status.
        QVERIFY(t.FieldByName(QStringLiteral("durum")).IsNull());

        t.Insert();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("İnce Memed"));
        t.Post();
        // The second row must get its own number too, higher than the first, though no was again
        // left unset.
        QVERIFY(t.FieldByName(QStringLiteral("no")).AsInteger() > no);
    }

    void editAndDeleteReachFileAtOnce() {
        tdb->addCategories({1, 2, 3});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        // Open stands on the first row, so a single step leads to category 2 at position 1.
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 2);
        t.Edit();
        QCOMPARE(t.state(), db::State::Edit);
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Şiir"));
        t.Post();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = 2")).toString(),
                 QStringLiteral("Şiir"));
        // Deleting 2 at position 1 leaves 1 and 3, and position 1 now holds 3. Deleting 3 next
        // leaves nothing at that position, so the cursor falls back to 1.
        t.Delete();
        QCOMPARE(tdb->count("kategori"), 2);
        QCOMPARE(t.RecordCount(), 2);
        // The cursor stands on a remaining row.
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 3);
        t.Delete();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 1);
    }

    // Delete the current row, then Next, N times: every row goes, wherever the cursor
    // started.
    void deleteLoopEmptiesTable_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("start");
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("2 from last") << 2 << 1;
        QTest::newRow("3 from middle") << 3 << 1;
        QTest::newRow("10") << 10 << 4;
        QTest::newRow("300 across blocks") << 300 << 150;
    }
    // With three rows: deleting 1 puts the cursor on 2, and Next moves to 3. Deleting 3, the last
    // row, falls back to 2, and Next stays there. The third Delete takes 2, and the final Next
    // runs on an empty table, which must be harmless.
    void deleteLoopEmptiesTable() {
        QFETCH(int, rows);
        QFETCH(int, start);
        QList<int> numbers;
        for (int i = 1; i <= rows; ++i)
            numbers << i;
        tdb->addCategories(numbers);
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        // Moving to start first means rows away from the beginning may already have been read when
        // First jumps back.
        t.MoveTo(start);
        t.First();
        // Taken before the loop because RecordCount shrinks with each Delete; testing it live
        // would end the loop early.
        const int n = t.RecordCount();
        for (int i = 0; i < n; ++i) {
            t.Delete();
            t.Next();
        }
        QVERIFY(t.IsEmpty());
        QCOMPARE(tdb->count("kategori"), 0);
    }

    void navigationFlags() {
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        QVERIFY(t.Bof());
        // With two rows, Eof stays false on the first row and also on the last one. Only the
        // second Next, which has nowhere to go, sets it.
        QVERIFY(!t.Eof());
        t.Next();
        QVERIFY(!t.Eof());
        t.Next(); // past the last row: stays on it
        QVERIFY(t.Eof());
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 2);
        // The same rule backwards: the first Prior goes from 2 to 1, the second finds no earlier
        // row and sets Bof.
        t.Prior();
        t.Prior();
        QVERIFY(t.Bof());
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 1);
        t.Last();
        // Positions count from 0, so the last of two rows is 1.
        QCOMPARE(t.RecNo(), 1);
    }

    // In Browse there is nothing to post, and setting a field does not silently start an edit:
    // both are refused.
    void postWithoutEntryIsAnError() {
        tdb->addCategories({1});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        QVERIFY_THROWS_EXCEPTION(db::Error, t.Post());
        QVERIFY_THROWS_EXCEPTION(
            db::Error, t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("x")));
    }

    void deleteOnEmptyIsAnError() {
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        QVERIFY_THROWS_EXCEPTION(db::Error, t.Delete());
    }

    void leavingRowInEntry() {
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        // An untouched new row is dropped.
        t.Insert();
        // Next first drops the new row, which puts category 1 back under the cursor, and then
        // steps on to 2. Landing on 1, the row directly below the new one, would be wrong.
        t.Next();
        QCOMPARE(t.state(), db::State::Browse);
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(tdb->count("kategori"), 2);
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 2);
        // A changed row is stored.
        t.Edit();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Roman"));
        // No Post is called: moving away has to store the change by itself.
        t.First();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = 2")).toString(),
                 QStringLiteral("Roman"));
        // A typed new row is stored when the grid moves to another row.
        t.Insert();
        t.FieldByName(QStringLiteral("no")).SetAsString(QStringLiteral("7"));
        // Typing the number is enough to make the new row count as changed, so it is posted before
        // the move and the file goes from two rows to three.
        t.MoveTo(2);
        QCOMPARE(tdb->count("kategori"), 3);
    }

    void movingToLaterRowPastUntouchedNewRow() {
        tdb->addCategories({1, 2, 3});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        t.Insert();  // shown at position 0, the others move down one
        // In entry the positions are new, 1, 2, 3. Dropping the new row leaves only positions 0 to
        // 2, so the target has to move down with it, from 3 to 2; used unchanged it would lie
        // beyond the end.
        t.MoveTo(3); // the grid's row 3 is category 3
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 3);
    }

    // no of kitap is the engine's own row key: changing it must keep the row usable.
    void changingTheNumberKeepsTheRow() {
        // Written with fixed numbers so that the re-keyed row, 5, has a neighbour, 6, which must
        // survive to the end.
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (5, 'Beş'), (6, 'Altı')"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        t.Edit();
        t.FieldByName(QStringLiteral("no")).SetAsString(QStringLiteral("50"));
        // The stored row has to be looked up under its old number 5, and from then on be known as
        // 50.
        t.Post();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 50);
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Beş"));
        // The second edit proves that the table took over the new key: a lookup under 5 would find
        // nothing to change.
        t.Edit();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Elli"));
        t.Post();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kitap WHERE no = 50")).toString(),
                 QStringLiteral("Elli"));
        // Deletion depends on the new key as well; only row 6 is left.
        t.Delete();
        QCOMPARE(tdb->count("kitap"), 1);
    }

    void changingRowDeletedElsewhereIsRefused() {
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        tdb->exec(QStringLiteral("DELETE FROM kategori WHERE no = 1"));
        // Edit does not notice that the row is gone. The refusal comes from Post, whose message
        // must say the row was deleted.
        t.Edit();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("kaybolmasın"));
        try {
            t.Post();
            QFAIL("a change to a deleted row was reported as saved");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("silinmiş")), qPrintable(e.message()));
        }
        // Still in entry, so nothing typed is lost.
        QCOMPARE(t.state(), db::State::Edit);
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("kaybolmasın"));
    }

    void cancelRestores() {
        tdb->addCategories({1});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        t.Edit();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("değişti"));
        // Cancel must undo the typed text in the row shown; the file was never touched, as the
        // query below confirms.
        t.Cancel();
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Kategori 1"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kategori")).toString(),
                 QStringLiteral("Kategori 1"));
    }

    void editOnEmptyTableStartsNewRow() {
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        // There is no row to edit, so the table goes into Insert instead of raising an error.
        t.Edit();
        QCOMPARE(t.state(), db::State::Insert);
    }

    void staleUntilRefresh() {
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Kategori 2"));
        // Another running copy changes the row, adds one and deletes one.
        tdb->exec(QStringLiteral("UPDATE kategori SET ad = 'Tarih' WHERE no = 2"));
        tdb->exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (9, 'Bilim')"));
        tdb->exec(QStringLiteral("DELETE FROM kategori WHERE no = 1"));
        // Row 2 had already been read, so the table keeps showing the old name and still counts
        // the rows it listed when it opened.
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Kategori 2"));
        QCOMPARE(t.RecordCount(), 2);
        t.Refresh();
        // The count is 2 again only because one row came and one went: the list was 1 and 2 and is
        // now 2 and 9. The checks that follow tell the two apart.
        QCOMPARE(t.RecordCount(), 2);
        // The current row is kept across the refresh.
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 2);
        // Row 2 moved from position 1 to position 0, so the cursor must follow the row's key and
        // not its old position.
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Tarih"));
        t.Next();
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Bilim"));
    }

    // Refresh skips reading the keys again when no row can have come, gone or been
    // re-keyed; whatever wrote meanwhile, it must show what a fresh read shows.
    void refreshShowsWhatAFreshReadShows_data() {
        QTest::addColumn<QString>("writer"); // own | other | ownTable | undone
        QTest::addColumn<QStringList>("statements");
        // The re-key cases change neither the number of rows nor add or delete any, yet they move
        // a row in the key order: 2 becomes 99999, or 5 becomes 0. One of them goes through rowid,
        // so the statement never sets no by name. Deleting and re-adding 3 leaves the same keys
        // but a new value. The case that updates no 5001 counts on the added row getting the
        // number after the 5000 filled in.
        const auto cases = std::initializer_list<std::tuple<const char*, const char*, QStringList>>{
            {"value", "own", {"UPDATE kitap SET ad = 'Yeni' WHERE no = 3"}},
            {"re-keyed past the end", "own", {"UPDATE kitap SET no = 99999 WHERE no = 2"}},
            {"re-keyed before the start", "own", {"UPDATE kitap SET no = 0 WHERE no = 5"}},
            {"re-keyed through the row number", "own", {"UPDATE kitap SET rowid = 0 WHERE no = 7"}},
            {"added", "own", {"INSERT INTO kitap (no, ad) VALUES (6000, 'Yeni')"}},
            {"deleted", "own", {"DELETE FROM kitap WHERE no = 4"}},
            {"replaced", "own", {"INSERT OR REPLACE INTO kitap (no, ad) VALUES (3, 'Yeni')"}},
            {"deleted and added again",
             "own",
             {"DELETE FROM kitap WHERE no = 3", "INSERT INTO kitap (no, ad) VALUES (3, 'Yeni')"}},
            {"many values, then a re-key",
             "own",
             {"UPDATE kitap SET ad = ad || '.'", "UPDATE kitap SET no = 0 WHERE no = 1"}},
            {"value elsewhere", "other", {"UPDATE kitap SET ad = 'Yeni' WHERE no = 3"}},
            {"added elsewhere", "other", {"INSERT INTO kitap (no, ad) VALUES (6000, 'Yeni')"}},
            {"deleted elsewhere", "other", {"DELETE FROM kitap WHERE no = 4"}},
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
        // More rows than a change log remembers one by one.
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO kitap (no, ad) SELECT i, 'Kitap ' || i FROM n"));
        // The counter adds one while i is below 5000, so it stops exactly at 5000. The cases name
        // rows by number and rely on this fill being complete.
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 5000);
        checkRefreshShowsFreshRead(conn.get(), *tdb, writer, statements);
    }

    void updateStatementShowsOnlyAfterRefresh() {
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad, durum) VALUES ('Kuyucaklı Yusuf', 0)"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        // The query runs on the table's own connection, and even so the row already shown must not
        // change until Refresh.
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = :no"));
        q.SetParam(QStringLiteral("no"), t.FieldByName(QStringLiteral("no")).AsInteger());
        // ExecSQL returns the number of rows changed; 1 shows that the parameter, named here
        // without its colon, matched the row.
        QCOMPARE(q.ExecSQL(), 1);
        QCOMPARE(t.FieldByName(QStringLiteral("durum")).AsInteger(), 0);
        t.Refresh();
        QCOMPARE(t.FieldByName(QStringLiteral("durum")).AsInteger(), 1);
    }

    // Rows shown keep their values until Refresh; rows not read yet are read with
    // their values when first shown, and a row deleted meanwhile shows empty, never
    // as another row. This table's own writes show at once.
    void shownRowsStayUnreadRowsAreCurrent() {
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO kitap (ad) SELECT 'Kitap ' || i FROM n"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        // Position 10 holds number 11, and reading it brings in the first block of 128 rows.
        // Positions 279, 284 and 289, used below, lie beyond 256 and are still unread.
        QCOMPARE(t.valueAt(10, 1).toString(), QStringLiteral("Kitap 11"));
        db::Query q(conn.get()); // an update statement of this program
        // One row on each side: 11 has been read already, 280 has not.
        q.SetCommandText(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no IN (11, 280)"));
        q.ExecSQL();
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Başka' WHERE no = 290")); // another copy
        tdb->exec(QStringLiteral("DELETE FROM kitap WHERE no = 285"));
        // This row gets a number after 300. It is not in the key list taken at Open, so the count
        // stays 300 until Refresh.
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad) VALUES ('Yeni')"));
        const int durum = t.FieldIndex(QStringLiteral("durum"));
        QCOMPARE(t.RecordCount(), 300);
        // Row 11 was read before the update and keeps its empty durum, while row 280 below is read
        // now and shows 1.
        QVERIFY(t.valueAt(10, durum).isNull());
        QCOMPARE(t.valueAt(279, durum).toInt(), 1);
        QCOMPARE(t.valueAt(289, 1).toString(), QStringLiteral("Başka"));
        // Number 285 is gone, and its position shows empty in each column tried, the key included.
        // The rows after it do not move up: position 285 still holds 286.
        QVERIFY(t.valueAt(284, 0).isNull());
        QVERIFY(t.valueAt(284, 1).isNull());
        QCOMPARE(t.valueAt(285, 0).toInt(), 286);
        // The deleted row cannot be saved over another.
        t.MoveTo(284);
        t.Edit();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Hayalet"));
        // The table still knows this position by key 285, which matches no stored row, so Post has
        // nothing to change and must refuse.
        QVERIFY_THROWS_EXCEPTION(db::Error, t.Post());
        // The refused Post left the row in entry; without Cancel, the next MoveTo would try to
        // store it again.
        t.Cancel();
        QCOMPARE(
            tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE ad = 'Hayalet'")).toInt(),
            0);
        t.MoveTo(200);
        t.Edit();
        t.FieldByName(QStringLiteral("yazar")).SetAsString(QStringLiteral("Yazar"));
        t.Post();
        // Seen without Refresh, because the change went through this table and not through a
        // statement beside it.
        QCOMPARE(t.FieldByName(QStringLiteral("yazar")).AsString(), QStringLiteral("Yazar"));
        t.Refresh();
        // Again 300: one row deleted, one added. Now the gap closes, so position 284 holds 286 and
        // the added row takes the last position, 299.
        QCOMPARE(t.RecordCount(), 300);
        QCOMPARE(t.valueAt(10, durum).toInt(), 1);
        QCOMPARE(t.valueAt(284, 0).toInt(), 286);
        QCOMPARE(t.valueAt(299, 1).toString(), QStringLiteral("Yeni"));
    }

    // Rows are found by their key, not by where the engine keeps them: another copy
    // deleting category 3 and adding 40 (which may take 3's place in the file) must not
    // turn a change or deletion of 3 into one of 40.
    void rowsAreFoundByKey_data() {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("change") << false;
        QTest::newRow("deletion") << true;
    }
    void rowsAreFoundByKey() {
        QFETCH(bool, deleting);
        tdb->addCategories({1, 2, 3});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        // Puts the cursor on category 3 while it still exists, so the table holds its key before
        // the row is replaced.
        t.Last();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 3);
        tdb->exec(QStringLiteral("DELETE FROM kategori WHERE no = 3"));
        tdb->addCategories({40});
        // The two ways differ: deleting a row that is already gone passes quietly, since the
        // wanted result is there, while saving a change to it must be an error.
        if (deleting) {
            t.Delete();
        } else {
            t.Edit();
            t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Üç"));
            QVERIFY_THROWS_EXCEPTION(db::Error, t.Post());
        }
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = 40")).toString(),
                 QStringLiteral("Kategori 40"));
        // Categories 1, 2 and 40 remain in both cases.
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 3);
    }

    // A block of rows that fails to read is an error, not empty rows: the next look
    // reads it again.
    void blockThatFailsToReadIsAnError() {
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO islem (uye_no) SELECT i FROM n"));
        db::Table t(conn.get(), QStringLiteral("islem"));
        t.Open();
        // Position 700 lies in the block of positions 640 to 767, which has not been read; Open
        // brings in at most the first 128 rows.
        t.MoveTo(700);
        // The driver hands out its sqlite3 pointer inside a QVariant, so constData points to that
        // pointer and is read through once. The handle stays the driver's and must not be closed
        // here.
        const QVariant handle = conn->database().driver()->handle();
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
        // The engine interrupts the read after a few rows.
        int steps = 0;
        // SQLite calls this about every 50 steps of its virtual machine, and a non-zero result
        // interrupts the statement. The first 20 calls return 0 and the 21st returns 1, so the
        // read breaks off part of the way through.
        sqlite3_progress_handler(
            raw, 50, [](void* n) { return ++*static_cast<int*>(n) > 20 ? 1 : 0; }, &steps);
        QVERIFY_THROWS_EXCEPTION(db::Error, t.FieldByName(QStringLiteral("uye_no")).AsInteger());
        // Must be removed before the next read: the counter stays above 20, so each later call
        // would interrupt again. The handler also points to a local variable.
        sqlite3_progress_handler(raw, 0, nullptr, nullptr);
        // The failed block must not have been kept as empty rows, so the same field now reads
        // correctly.
        QCOMPARE(t.FieldByName(QStringLiteral("uye_no")).AsInteger(), 701);
        // Position 767 is the last row of the same block, which shows that the second read was
        // complete. Column 3 is uye_no.
        QCOMPARE(t.valueAt(767, 3).toInt(), 768);
    }

    void valueRules() {
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad, raf) VALUES (NULL, '3-5')"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        QCOMPARE(t.FieldByName(QStringLiteral("durum")).AsInteger(), 0); // empty cell
        // A stored NULL reads as empty text, and as 0 when a number is asked for.
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QString());
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsInteger(), 0);
        // '3-5' is not a number. It must raise an error and not pass as 0 or as its leading 3.
        QVERIFY_THROWS_EXCEPTION(db::Error, t.FieldByName(QStringLiteral("raf")).AsInteger());
        QCOMPARE(t.Fields(0).AsString(), t.Fields(0).Value().toString());
        QVERIFY_THROWS_EXCEPTION(db::Error, t.FieldByName(QStringLiteral("yok")));
        // kitap has eight columns, numbered 0 to 7, so 8 is the first index out of range.
        QVERIFY_THROWS_EXCEPTION(db::Error, t.Fields(8));
    }

    void storedValueBeyond32BitsIsAnError() {
        tdb->exec(QStringLiteral("INSERT INTO kitap (kategori) VALUES (5000000000)"));
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        // Cutting 5000000000 down to 32 bits would give 705032704, a believable but wrong number,
        // so reading it must fail.
        QVERIFY_THROWS_EXCEPTION(db::Error, t.FieldByName(QStringLiteral("kategori")).AsInteger());
    }

    void emptyTableReadsZero() {
        db::Table t(conn.get(), QStringLiteral("personel"));
        t.Open();
        // With no current row, integer fields read 0 instead of failing, both for gorev (2) and
        // for the key (0).
        QCOMPARE(t.Fields(2).AsInteger(), 0);
        QCOMPARE(t.Fields(0).AsInteger(), 0);
    }

    void integerColumnRefusesText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("number") << "12" << true << QVariant(12);
        // Emptying the field has to store NULL, not 0 and not an empty text.
        QTest::newRow("empty is no value") << "" << true << QVariant();
        QTest::newRow("word") << "on iki" << false << QVariant();
        QTest::newRow("decimal") << "1.5" << false << QVariant();
        // The limit is tested from both sides: 2147483647 is the largest signed 32-bit number, and
        // one more is refused.
        QTest::newRow("largest") << "2147483647" << true << QVariant(2147483647);
        QTest::newRow("beyond 32 bits") << "2147483648" << false << QVariant();
    }
    void integerColumnRefusesText() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        t.Insert();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yaban"));
        t.FieldByName(QStringLiteral("kategori")).SetAsString(typed);
        if (accepted) {
            t.Post();
            const QVariant v = tdb->scalar(QStringLiteral("SELECT kategori FROM kitap"));
            // Nullness is compared first because toInt gives 0 for NULL, which would hide the
            // difference between no value and a stored 0.
            QCOMPARE(v.isNull(), stored.isNull());
            if (!stored.isNull())
                QCOMPARE(v.toInt(), stored.toInt());
            // Accepted values end here; the rest of the test covers refusals only.
            return;
        }
        // Setting the text is not refused, only posting it is. The message must name the column as
        // table.column and say that a whole number is expected.
        try {
            t.Post();
            QFAIL("the engine accepted a text in an integer column");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("kitap.kategori")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("tam sayı")), qPrintable(e.message()));
        }
        // The row stays in entry with what was typed, and nothing reached the file.
        QCOMPARE(t.state(), db::State::Insert);
        QCOMPARE(t.FieldByName(QStringLiteral("kategori")).AsString(), typed);
        QCOMPARE(tdb->count("kitap"), 0);
    }

    void duplicateCategoryNumberRefused() {
        tdb->addCategories({7});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        t.Insert();
        t.FieldByName(QStringLiteral("no")).SetAsString(QStringLiteral("7"));
        try {
            t.Post();
            QFAIL("duplicate category number accepted");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("kategori.no")), qPrintable(e.message()));
        }
        // The row stays in entry after the refusal, so changing 7 to 8 is enough for the same row
        // to be stored.
        QCOMPARE(t.state(), db::State::Insert);
        t.FieldByName(QStringLiteral("no")).SetAsString(QStringLiteral("8"));
        t.Post();
        QCOMPARE(tdb->count("kategori"), 2);
    }

    void missingTableNamed() {
        db::Table t(conn.get(), QStringLiteral("olmayan"));
        try {
            t.Open();
            QFAIL("opened a missing table");
        } catch (const db::Error& e) {
            // Only the start is compared, so the message may carry further detail after the
            // table's name.
            QVERIFY2(e.message().startsWith(QStringLiteral("Tablo bulunamadı: olmayan")),
                     qPrintable(e.message()));
        }
        // A failed Open must not leave the table half open.
        QVERIFY(!t.Active());
    }

    void largeTableReadsOnlyWhatIsLookedAt() {
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, personel_no) "
            "SELECT '01.03.2026', '0', i, i, 1 FROM n"));
        db::Table t(conn.get(), QStringLiteral("islem"));
        t.Open();
        // The full count is known although at most 128 rows have been read: counting does not
        // depend on having the values.
        QCOMPARE(t.RecordCount(), 5000);
        QVERIFY(t.cachedRows() <= 128);
        t.Last();
        QCOMPARE(t.FieldByName(QStringLiteral("uye_no")).AsInteger(), 5000);
        // Jumping to the end adds one block at most, not the thousands of rows between.
        QVERIFY(t.cachedRows() <= 256);
        // A jump into the middle must find the right row without the rows before it having been
        // read: position 2500 holds number 2501.
        QCOMPARE(t.valueAt(2500, 3).toInt(), 2501);
    }

    // A walk through the rows reads ahead in growing blocks, so a pass over many rows
    // costs few statements; a jump reads only the block it lands in.
    void walkReadsAheadJumpDoesNot() {
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, personel_no) "
            "SELECT '01.03.2026', '0', i, i, 1 FROM n"));
        db::Table t(conn.get(), QStringLiteral("islem"));
        t.Open();
        for (int row = 0; row < 600; ++row)
            QCOMPARE(t.valueAt(row, 3).toInt(), row + 1);
        // Blocks of 128, 256 and 512 rows: read ahead past the rows looked at, where
        // blocks of 128 alone would have stopped at 640.
        QCOMPARE(t.cachedRows(), std::size_t{896});
        const std::size_t walked = t.cachedRows();
        // Position 4000 lies in block 31, positions 3968 to 4095. The jump reads those 128 rows
        // and does not go on with the larger size the walk had reached.
        QCOMPARE(t.valueAt(4000, 3).toInt(), 4001);
        QCOMPARE(t.cachedRows(), walked + 128);
        // A walk on from there to the end: every row from the jump's block on is read,
        // and nothing else.
        for (int row = 4001; row < 5000; ++row)
            QCOMPARE(t.valueAt(row, 3).toInt(), row + 1);
        // Integer division gives the start of the jump's block: 4000 / 128 is 31, times 128 is
        // 3968. From there to 5000 are 1032 rows, which with the 896 of the first walk makes 1928.
        QCOMPARE(t.cachedRows(), walked + (5000 - 4000 / 128 * 128));
    }

    // The step before posting runs for every Post of a row in entry: it may change
    // fields, put one back as stored, or stop the Post with the row still in entry.
    void stepBeforePost() {
        tdb->exec(QStringLiteral("INSERT INTO personel (nick, sifre, adres) VALUES "
                                 "('ali', 'eski', 'Ankara')"));
        db::Table t(conn.get(), QStringLiteral("personel"));
        t.Open();
        const int sifre = t.FieldIndex(QStringLiteral("sifre"));
        int calls = 0;
        // The step works on the data set it is handed and captures locals by reference, so they
        // must live as long as the table can still post.
        t.BeforePost = [&](db::DataSet& ds) {
            ++calls;
            db::Field f = ds.FieldByName(QStringLiteral("sifre"));
            // Throwing is how the step stops a Post; the error reaches the caller of Post.
            if (f.AsString() == QLatin1String("dur"))
                throw db::Error(QStringLiteral("durduruldu"));
            // An untouched field falls through both branches. Without the FieldModified test,
            // saving only the address would prefix the stored value once more, giving
            // özet:özet:yeni.
            if (ds.FieldModified(sifre) && f.AsString().isEmpty())
                ds.RevertField(sifre);
            else if (ds.FieldModified(sifre))
                f.SetAsString(QStringLiteral("özet:") + f.AsString());
        };
        auto stored = [&] {
            return tdb->scalar(QStringLiteral("SELECT sifre || '|' || adres FROM personel"))
                .toString();
        };
        // Typed empty: stays as stored, the rest saves.
        t.Edit();
        t.FieldByName(QStringLiteral("sifre")).SetAsString(QString());
        t.FieldByName(QStringLiteral("adres")).SetAsString(QStringLiteral("İzmir"));
        // Typing an empty text counts as a change, which is what lets the step tell it from a
        // field nobody touched.
        QVERIFY(t.FieldModified(sifre));
        t.Post();
        // sifre keeps the stored text although empty was typed, while adres from the same Post is
        // saved.
        QCOMPARE(stored(), QStringLiteral("eski|İzmir"));
        // Typed: replaced by what the step makes of it.
        t.Edit();
        t.FieldByName(QStringLiteral("sifre")).SetAsString(QStringLiteral("yeni"));
        t.Post();
        QCOMPARE(stored(), QStringLiteral("özet:yeni|İzmir"));
        // Stopped: nothing stored, still in entry.
        t.Edit();
        t.FieldByName(QStringLiteral("sifre")).SetAsString(QStringLiteral("dur"));
        QVERIFY_THROWS_EXCEPTION(db::Error, t.Post());
        QCOMPARE(t.state(), db::State::Edit);
        QCOMPARE(stored(), QStringLiteral("özet:yeni|İzmir"));
        t.Cancel();
        // Cancel clears the mark as well, so a later edit does not start with sifre counted as
        // changed.
        QVERIFY(!t.FieldModified(sifre));
        // One call for each of the three Posts, the stopped one included; Cancel does not run the
        // step.
        QCOMPARE(calls, 3);
    }

    void signalsForBoundControls() {
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        // Attached before Open, so the signal that Open causes is counted too.
        db::DataSource source(&t);
        QSignalSpy data(&source, &db::DataSource::dataChanged);
        QSignalSpy current(&source, &db::DataSource::currentChanged);
        QSignalSpy state(&source, &db::DataSource::stateChanged);
        QSignalSpy field(&source, &db::DataSource::fieldChanged);
        t.Open();
        // Opening must announce the data exactly once, or bound controls would load it repeatedly.
        QCOMPARE(data.count(), 1);
        t.Next();
        // The signal carries the new position, counted from 0.
        QCOMPARE(current.last().at(0).toInt(), 1);
        t.Edit();
        QCOMPARE(state.last().at(0).value<db::State>(), db::State::Edit);
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("x"));
        // The signal carries the column's index: in kategori, no is 0 and ad is 1.
        QCOMPARE(field.last().at(0).toInt(), 1);
        t.Post();
        QCOMPARE(state.last().at(0).value<db::State>(), db::State::Browse);
    }
};

// No window system is needed, so the tests run on a QCoreApplication. The include that follows is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TableTest)
#include "tst_db_table.moc"
