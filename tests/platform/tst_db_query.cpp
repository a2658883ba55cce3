// Statement datasets: bound values, block-wise reading, the row limit, failures.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QTest>

// Checks how a db::Query, and in one test a db::Table, reads a statement's rows: what is read at
// opening, what later, and what happens when a statement fails. Tests fill the tables through tdb
// and read through datasets on conn, so they can also change rows behind an open query and see
// which values it holds. A fresh database for each data row makes kitap's numbers start at 1, and
// many expected values rest on that: in key order, row r is book r + 1.
class QueryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    // Adds n books titled 'Kitap 1' to 'Kitap n' with kategori i % 7, leaving the engine to number
    // them. The recursion emits its first row before testing the bound, so n = 0 would still add
    // one book. A second call starts the titles at 1 again while the numbers go on.
    void books(int n) {
        tdb->exec(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                      "INSERT INTO kitap (ad, kategori) SELECT 'Kitap ' || i, i % 7 FROM n"),
                  {n});
    }

private slots:
    void init() {
        tdb = std::make_unique<TestDb>();
        conn = std::make_unique<db::Connection>();
        conn->Open(tdb->path());
    }
    // The connection goes before the TestDb whose path it was opened on. Datasets hold a raw
    // pointer to it, so they are locals of the tests and are gone by now.
    void cleanup() {
        conn.reset();
        tdb.reset();
    }

    // Rows of a large result come in two ways: with the opening, through the driver,
    // and later a block at a time, read directly. Either way a value is the same value
    // of the same type, also for no value at all.
    void laterBlocksGiveTheSameValues_data() {
        QTest::addColumn<QString>("table"); // read as a query, and as a table
        QTest::newRow("query") << QStringLiteral("query");
        QTest::newRow("table") << QStringLiteral("table");
        QTest::newRow("query closed by a comment") << QStringLiteral("commented");
    }
    // Reads one table of mixed types as a db::Table or as a db::Query, through the common DataSet
    // interface, so the same checks serve both.
    void laterBlocksGiveTheSameValues() {
        QFETCH(QString, table);
        tdb->exec(QStringLiteral("CREATE TABLE karisik (no INTEGER PRIMARY KEY, t TEXT, r REAL, "
                                 "b BLOB, n INTEGER)"));
        // Each column but the key is NULL on a cycle of its own: t when i divides by 3, r when i
        // is odd, b unless i divides by 5, n when i divides by 4.
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 400) "
            "INSERT INTO karisik SELECT i, CASE i % 3 WHEN 0 THEN NULL ELSE 'Çığ ' || (i % 7) "
            "END, CASE i % 2 WHEN 0 THEN 1.5 ELSE NULL END, CASE i % 5 WHEN 0 THEN x'00ff' ELSE "
            "NULL END, CASE i % 4 WHEN 0 THEN NULL ELSE i % 7 END FROM s"));
        std::unique_ptr<db::DataSet> ds;
        if (table == QLatin1String("table")) {
            ds = std::make_unique<db::Table>(conn.get(), QStringLiteral("karisik"));
        } else {
            auto q = std::make_unique<db::Query>(conn.get());
            // The closing line comment would swallow anything put after it on the same line, such
            // as a bracket, should the statement be wrapped in another one.
            q->SetCommandText(table == QLatin1String("commented")
                                  ? QStringLiteral("select * from karisik -- hepsi")
                                  : QStringLiteral("select * from karisik"));
            ds = std::move(q);
        }
        ds->Open();
        QCOMPARE(ds->RecordCount(), 400);
        // Row i and row i + 210 hold the same values (210 is a multiple of 2, 3, 5 and 7,
        // and of 4 for the rows compared): one from the first block, one from a later.
        QSqlDatabase direct = conn->database();
        for (int i = 0; i < 120; ++i) {
            const int first = i;
            const int later = i + 210;
            if ((first + 1) % 4 != (later + 1) % 4)
                continue;
            for (int c = 1; c < ds->FieldCount(); ++c) {
                const QVariant a = ds->valueAt(first, c);
                const QVariant b = ds->valueAt(later, c);
                QCOMPARE(b.metaType(), a.metaType());
                QCOMPARE(b.isNull(), a.isNull());
                QCOMPARE(b, a);
            }
        }
        // And as the driver itself gives them.
        QSqlQuery q(direct);
        QVERIFY(q.exec(QStringLiteral("select * from karisik where no = 212")));
        QVERIFY(q.next());
        // Row 211 is no 212: t is 'Çığ 2' (212 % 7 = 2), r is 1.5, and b and n are NULL. One row
        // thus compares a whole number, a text, a real and two missing values, each with its type.
        for (int c = 0; c < ds->FieldCount(); ++c) {
            QCOMPARE(ds->valueAt(211, c).metaType(), q.value(c).metaType());
            QCOMPARE(ds->valueAt(211, c), q.value(c));
        }
    }

    // Typed text is a value, never statement text: quotes and percent signs included.
    void typedTextIsBound_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("matches");
        QTest::newRow("apostrophe") << "o'brien" << 1;
        // Pasted into the statement, this would read nick = 'x' OR '1'='1' and match all three
        // rows; bound as a value it matches none.
        QTest::newRow("injection attempt") << "x' OR '1'='1" << 0;
        QTest::newRow("percent is literal under =") << "%" << 0;
        QTest::newRow("empty") << "" << 1;
    }
    void typedTextIsBound() {
        QFETCH(QString, nick);
        QFETCH(int, matches);
        tdb->exec(
            QStringLiteral("INSERT INTO personel (nick, gorev) VALUES (?, 2), (?, 3), (?, 1)"),
            {QStringLiteral("o'brien"), QStringLiteral("ayse"), QString("")});
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from personel where nick = :nick"));
        q.SetParam(QStringLiteral("nick"), nick);
        q.Open();
        QCOMPARE(q.RecordCount(), matches);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM personel")).toInt(), 3);
    }

    void likePattern_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("part") << "ğa" << QStringList{"Dağa Çıkan Kurt"};
        QTest::newRow("empty lists every titled book")
            << "" << QStringList{"%100 Hikâye", "Dağa Çıkan Kurt", "Kral'ın Dönüşü", ""};
        QTest::newRow("quote") << "'" << QStringList{"Kral'ın Dönüşü"};
        // The pattern becomes %a%u%. "Kral'ın Dönüşü" has an a too, but only ü after it, which is
        // another letter.
        QTest::newRow("percent is a wildcard") << "a%u" << QStringList{"Dağa Çıkan Kurt"};
        // The pattern becomes %%1%, which asks only for a 1 somewhere. The typed percent still
        // acts as a wildcard here; the title is found for its "100".
        QTest::newRow("percent as typed") << "%1" << QStringList{"%100 Hikâye"};
    }
    void likePattern() {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        // The fifth book has a NULL title. LIKE gives NULL for it whatever the pattern, so it
        // belongs in none of the expected lists.
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad) VALUES (?), (?), (?), (?), (NULL)"),
                  {QStringLiteral("%100 Hikâye"), QStringLiteral("Dağa Çıkan Kurt"),
                   QStringLiteral("Kral'ın Dönüşü"), QString("")});
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from kitap where ad like :desen"));
        q.SetParam(QStringLiteral("desen"), QStringLiteral("%") + text + QStringLiteral("%"));
        q.Open();
        QStringList found;
        for (q.First(); !q.Eof(); q.Next())
            found << q.FieldByName(QStringLiteral("ad")).AsString();
        QCOMPARE(found, titles);
    }

    void rowLimit_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("maxRecords");
        QTest::newRow("no limit") << 450 << 0;
        QTest::newRow("limit 10") << 50 << 10;
        QTest::newRow("limit above rows") << 5 << 10;
        QTest::newRow("empty") << 0 << 10;
    }
    void rowLimit() {
        QFETCH(int, rows);
        QFETCH(int, maxRecords);
        // books(0) would add a book, so the empty case must not call it.
        if (rows > 0)
            books(rows);
        // A limit of 0 means none: 450 rows stay 450, 50 under a limit of 10 give 10, and 5 under
        // the same limit give 5.
        const int expected = maxRecords > 0 ? std::min(rows, maxRecords) : rows;
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from kitap order by no"));
        q.SetMaxRecords(maxRecords);
        q.Open();
        int seen = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++seen;
            QCOMPARE(q.Fields(0).AsInteger(), seen);
        }
        QCOMPARE(seen, expected);
        QCOMPARE(q.RecordCount(), expected);
        // Rows run from 0 to expected - 1, so this is the first one past the end. It gives an
        // invalid value and does not throw; with no rows at all that is already row 0.
        QVERIFY(!q.valueAt(expected, 0).isValid());
    }

    // Rows once shown keep their values until the query is opened again; rows not
    // read yet are read with their values when first shown, and a row deleted
    // meanwhile shows empty, never as another row. Changing the statement while open
    // shifts nothing.
    void shownRowsStayUnreadRowsAreCurrent() {
        books(500);
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from kitap order by no"));
        q.Open();
        QCOMPARE(q.valueAt(10, 1).toString(), QStringLiteral("Kitap 11"));
        // Book 11 was shown just above and must keep its old title. Book 300, at row 299, has not
        // been looked at yet and must come with the new one.
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'yeni' WHERE no IN (11, 300)"));
        tdb->exec(QStringLiteral("DELETE FROM kitap WHERE no BETWEEN 400 AND 410"));
        // Were this text used for the rows still to be read, row 299 would find nothing, since it
        // selects book 1 alone.
        q.SetCommandText(QStringLiteral("select * from kitap where no = 1"));
        // Eleven books are gone by now, but the count stays that of the opening.
        QCOMPARE(q.RecordCount(), 500);
        QCOMPARE(q.valueAt(10, 1).toString(), QStringLiteral("Kitap 11"));
        QCOMPARE(q.valueAt(299, 1).toString(), QStringLiteral("yeni"));
        // Rows 399 to 409 are the deleted books 400 to 410. They keep their places as blanks,
        // which is why book 411 is still found at row 410 below.
        for (int row = 399; row <= 409; ++row) {
            QVERIFY(q.valueAt(row, 0).isNull());
            QVERIFY(q.valueAt(row, 1).isNull());
        }
        QCOMPARE(q.valueAt(410, 0).toInt(), 411);
        QCOMPARE(q.valueAt(499, 0).toInt(), 500);
        q.Close();
        q.SetCommandText(QStringLiteral("select * from kitap order by no"));
        q.Open();
        // Opened again, the query drops the blanks: 500 - 11 = 489.
        QCOMPARE(q.RecordCount(), 489);
    }

    // A large result holds only the rows looked at, in the statement's own order, and
    // within its row limit.
    void largeResultReadsOnlyWhatIsShown_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("no");
        QTest::newRow("table order") << "select * from kitap" << 0 << 5000 << 3999 << 4000;
        // Counting down from 5000, row 3999 is book 5000 - 3999 = 1001.
        QTest::newRow("descending")
            << "select * from kitap order by no desc" << 0 << 5000 << 3999 << 1001;
        // Category 3 holds books 3, 10, 17 and so on up to 4994, which makes 714; row 700 is 3 + 7
        // * 700 = 4903. The key is the second column here, so the test looks columns up by name.
        QTest::newRow("filtered") << "select ad, no from kitap where kategori = 3" << 0 << 714
                                  << 700 << 4903;
        QTest::newRow("row limit") << "select * from kitap" << 300 << 300 << 299 << 300;
        // The offset skips books 1 to 10, so row 0 is book 11 and row 999 is book 1010.
        QTest::newRow("own limit")
            << "select * from kitap limit 1000 offset 10" << 0 << 1000 << 999 << 1010;
    }
    void largeResultReadsOnlyWhatIsShown() {
        QFETCH(QString, sql);
        QFETCH(int, limit);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(int, no);
        books(5000);
        db::Query q(conn.get());
        q.SetCommandText(sql);
        q.SetMaxRecords(limit);
        q.Open();
        QVERIFY(q.cachedRows() <= 128);
        QCOMPARE(q.RecordCount(), rows);
        const int noColumn = q.FieldIndex(QStringLiteral("no"));
        QCOMPARE(q.valueAt(row, noColumn).toInt(), no);
        QCOMPARE(q.valueAt(row, q.FieldIndex(QStringLiteral("ad"))).toString(),
                 QStringLiteral("Kitap %1").arg(no));
        // Jumping to a far row may add its surroundings but not the rows skipped on the way. The
        // check stands before Last(), which moves again.
        QVERIFY(q.cachedRows() <= 256);
        q.Last();
        QCOMPARE(q.RecNo(), rows - 1);
    }

    // A result in which the table's key repeats (a join) or that has none is held
    // whole, row for row.
    void resultWithoutDistinctKeyIsReadWhole_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("key repeats") << "select kitap.no, kitap.ad, islem.no as islem_no from "
                                        "kitap, islem where islem.kitap_no = kitap.no "
                                        "order by islem.no";
        QTest::newRow("no key") << "select kitap.ad, islem.no as islem_no from kitap, islem "
                                   "where islem.kitap_no = kitap.no order by islem.no";
    }
    void resultWithoutDistinctKeyIsReadWhole() {
        QFETCH(QString, sql);
        books(200);
        // Run twice, this lends every book two times: loans 1 to 200 and again 201 to 400. Each
        // kitap.no then appears twice in the join, so it cannot tell rows apart. Row 200 is loan
        // 201, of book 200 % 200 + 1 = 1.
        tdb->exec(QStringLiteral("INSERT INTO islem (kitap_no) SELECT no FROM kitap ORDER BY no"));
        tdb->exec(QStringLiteral("INSERT INTO islem (kitap_no) SELECT no FROM kitap ORDER BY no"));
        db::Query q(conn.get());
        q.SetCommandText(sql);
        q.Open();
        QCOMPARE(q.RecordCount(), 400);
        const int ad = q.FieldIndex(QStringLiteral("ad"));
        const int loan = q.FieldIndex(QStringLiteral("islem_no"));
        for (int row : {0, 199, 200, 399}) {
            QCOMPARE(q.valueAt(row, loan).toInt(), row + 1);
            QCOMPARE(q.valueAt(row, ad).toString(), QStringLiteral("Kitap %1").arg(row % 200 + 1));
        }
        // With the loans deleted, the last row can only come from what the query already holds.
        tdb->exec(QStringLiteral("DELETE FROM islem"));
        QCOMPARE(q.valueAt(399, loan).toInt(), 400);
    }

    // A statement that fails part-way through its result is an error, never a
    // shorter result: in the first rows, past them, with or without a key.
    void failingHalfwayIsAnError_data() {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("failingRow");
        QTest::newRow("first rows") << "no, " << 5;
        QTest::newRow("later rows") << "no, " << 3000;
        QTest::newRow("later rows, no key") << "" << 3000;
    }
    // The CASE works out abs() for the failing row alone, as the smallest 64-bit number has no
    // positive counterpart. SetRestWhenNeeded is not called, so the error must come from Open
    // itself even when the bad row is 3000.
    void failingHalfwayIsAnError() {
        QFETCH(QString, columns);
        QFETCH(int, failingRow);
        books(5000);
        db::Query q(conn.get());
        // abs() of the smallest whole number overflows: an error of that row alone.
        q.SetCommandText(QStringLiteral("select %1 case when no = :bozuk then "
                                        "abs(-9223372036854775807 - 1) else ad end as ad "
                                        "from kitap")
                             .arg(columns));
        q.SetParam(QStringLiteral("bozuk"), failingRow);
        try {
            q.Open();
            QFAIL(qPrintable(QStringLiteral("opened with %1 rows").arg(q.RecordCount())));
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("overflow")), qPrintable(e.message()));
        }
        // A failed Open leaves the query closed, with no partly read result to be taken for a
        // whole one.
        QVERIFY(!q.Active());
    }

    void aggregateWithOwnLimit() {
        books(30);
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select kategori, count(no) as toplam from kitap group by "
                                        "kategori order by count(*) desc limit 3"));
        q.Open();
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.FieldNames(), (QStringList{"kategori", "toplam"}));
        // Of 30 books, categories 1 and 2 have five each (1, 8, 15, 22, 29 and 2, 9, 16, 23, 30)
        // and the others four. The tie leaves open which comes first, so only the count is
        // compared.
        QCOMPARE(q.FieldByName(QStringLiteral("toplam")).AsInteger(), 5);
    }

    void updateOverTwoLines() {
        books(3);
        db::Query q(conn.get());
        q.SQL().clear();
        // The lines must be joined with a break or space between them, or the text would run
        // together as "durum=1where".
        q.SQL() << QStringLiteral("update kitap set durum=1") << QStringLiteral("where no=:no");
        q.SetParam(QStringLiteral("no"), 2);
        QCOMPARE(q.ExecSQL(), 1);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = 2")).toInt(), 1);
        // books() sets no durum, so NULL here shows that the condition on the second line took
        // effect.
        QVERIFY(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = 1")).isNull());
    }

    void emptyResult() {
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from personel where nick = :n"));
        q.SetParam(QStringLiteral("n"), QStringLiteral("kimse"));
        q.Open();
        QVERIFY(q.IsEmpty());
        QCOMPARE(q.RecordCount(), 0);
        // With no row to stand on, a field reads as 0 instead of throwing, and the columns are
        // known all the same.
        QCOMPARE(q.Fields(2).AsInteger(), 0);
        QCOMPARE(q.Fields(0).AsInteger(), 0);
    }

    void errors() {
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select gunu_dolan_yok from islem"));
        try {
            q.Open();
            QFAIL("opened a statement naming a missing column");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("gunu_dolan_yok")),
                     qPrintable(e.message()));
        }
        QVERIFY(!q.Active());
        q.SetCommandText(QStringLiteral("select * from kitap"));
        q.Open();
        // The result of a statement is read-only: even while open it refuses both a new row and an
        // edit.
        QVERIFY_THROWS_EXCEPTION(db::Error, q.Insert());
        QVERIFY_THROWS_EXCEPTION(db::Error, q.Edit());
        q.Close();
        // A closed query has no count to give. It throws, where an open one without rows answers
        // 0.
        QVERIFY_THROWS_EXCEPTION(db::Error, q.RecordCount());
    }

    void reopenSeesNewRows() {
        books(2);
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from kitap"));
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        // The new book gets number 3, but the open query goes on counting 2 until it is closed and
        // opened again.
        books(1);
        QCOMPARE(q.RecordCount(), 2);
        q.Close();
        q.Open();
        QCOMPARE(q.RecordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(QueryTest)
#include "tst_db_query.moc"
