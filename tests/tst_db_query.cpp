// Statement datasets: bound values, block-wise reading, the row limit.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "testsupport.h"

#include <QtTest>

class QueryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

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
    void cleanup() {
        conn.reset();
        tdb.reset();
    }

    // Typed text is a value, never statement text: quotes and percent signs included.
    void typedTextIsBound_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("matches");
        QTest::newRow("apostrophe") << "o'brien" << 1;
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
        QTest::newRow("percent is a wildcard") << "a%u" << QStringList{"Dağa Çıkan Kurt"};
        QTest::newRow("percent as typed") << "%1" << QStringList{"%100 Hikâye"};
    }
    void likePattern() {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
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
        if (rows > 0)
            books(rows);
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
        QVERIFY(!q.valueAt(expected, 0).isValid());
    }

    // The result is a snapshot: changes to the table or to the statement after opening
    // do not shift the rows held.
    void resultIsASnapshot() {
        books(500);
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from kitap order by no"));
        q.Open();
        tdb->exec(QStringLiteral("DELETE FROM kitap WHERE no <= 10"));
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'yeni' WHERE no = 300"));
        q.SetCommandText(QStringLiteral("select * from kitap where no = 1"));
        QCOMPARE(q.RecordCount(), 500);
        QCOMPARE(q.valueAt(0, 0).toInt(), 1);
        QCOMPARE(q.valueAt(299, 1).toString(), QStringLiteral("Kitap 300"));
        QCOMPARE(q.valueAt(499, 0).toInt(), 500);
    }

    void aggregateWithOwnLimit() {
        books(30);
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select kategori, count(no) as toplam from kitap group by "
                                        "kategori order by count(*) desc limit 3"));
        q.Open();
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.FieldNames(), (QStringList{"kategori", "toplam"}));
        QCOMPARE(q.FieldByName(QStringLiteral("toplam")).AsInteger(), 5);
    }

    void updateOverTwoLines() {
        books(3);
        db::Query q(conn.get());
        q.SQL().clear();
        q.SQL() << QStringLiteral("update kitap set durum=1") << QStringLiteral("where no=:no");
        q.SetParam(QStringLiteral("no"), 2);
        QCOMPARE(q.ExecSQL(), 1);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = 2")).toInt(), 1);
        QVERIFY(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = 1")).isNull());
    }

    void emptyResult() {
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from personel where nick = :n"));
        q.SetParam(QStringLiteral("n"), QStringLiteral("kimse"));
        q.Open();
        QVERIFY(q.IsEmpty());
        QCOMPARE(q.RecordCount(), 0);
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
        QVERIFY_THROWS_EXCEPTION(db::Error, q.Insert());
        QVERIFY_THROWS_EXCEPTION(db::Error, q.Edit());
        q.Close();
        QVERIFY_THROWS_EXCEPTION(db::Error, q.RecordCount());
    }

    void reopenSeesNewRows() {
        books(2);
        db::Query q(conn.get());
        q.SetCommandText(QStringLiteral("select * from kitap"));
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        books(1);
        QCOMPARE(q.RecordCount(), 2);
        q.Close();
        q.Open();
        QCOMPARE(q.RecordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(QueryTest)
#include "tst_db_query.moc"
