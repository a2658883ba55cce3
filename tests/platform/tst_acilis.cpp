// Opening a table, and the program, reads the keys of the first rows and how many rows
// there are, never every key: it costs the same however long the loans' history. The
// keys further on are read in ranges as rows there are needed, and the table then shows
// what a table that had read them all would show, on both engines.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "files/disa_aktar.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit12.h"
#include "pencere_testi.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/dbcontrols.h"
#include "testsupport.h"
#include "uitest.h"

#include <QTest>
#include <memory>

namespace {

// More than a table reads at opening, and what it reads then whatever its length.
constexpr std::size_t kFirstKeys = 8193;

// The loans of a table as "no=uye_no", in its order, read through it.
QStringList loanRows(db::DataSet& t) {
    QStringList out;
    const int no = t.FieldIndex(QStringLiteral("no"));
    const int member = t.FieldIndex(QStringLiteral("uye_no"));
    for (int row = 0; row < t.RecordCount(); ++row)
        out << t.valueAt(row, no).toString() + QLatin1Char('=') + t.valueAt(row, member).toString();
    return out;
}

} // namespace

class AcilisTest : public PencereTesti {
    Q_OBJECT

    // Loans numbered `from`..`to` (the engine gives the numbers), loan i to member i, of
    // book i % 50 + 1, flagged overdue every `flagEvery`-th.
    void loans(int from, int to, int flagEvery = 0) const {
        tdb->exec(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                      "%2) INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                      "personel_no, gunu_dolan) SELECT '01.03.2010', '0', i, i %% 50 + 1, 1, "
                      "CASE WHEN %3 > 0 AND i %% %3 = 0 THEN '1' ELSE '0' END FROM n")
                      .arg(from)
                      .arg(to)
                      .arg(flagEvery)
                      .replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    QStringList freshRows(db::Connection* connection) const {
        db::Table fresh(connection, QStringLiteral("islem"));
        fresh.Open();
        return loanRows(fresh);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
    }
    void cleanup() { kaldir(); }

    // The same keys are read at opening for a table four times as long; the count, the
    // last row and a grid's rows are the table's all the same.
    void openingReadsTheFirstKeysOnly_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("10 000 loans") << 10000;
        QTest::newRow("40 000 loans") << 40000;
    }
    void openingReadsTheFirstKeysOnly() {
        QFETCH(int, rows);
        loans(1, rows);
        Tbag veri(nullptr, tdb->path());
        db::Table& t = *veri.islemtb;
        QVERIFY(t.keysRead() <= kFirstKeys);
        QCOMPARE(t.RecordCount(), rows);
        QVERIFY(t.keysRead() <= kFirstKeys);
        ui::DataSetModel grid;
        grid.setDataSource(veri.islem);
        QCOMPARE(grid.rowCount(), rows);
        QCOMPARE(grid.index(rows - 1, t.FieldIndex(QStringLiteral("uye_no"))).data().toInt(), rows);
        t.First();
        t.Last();
        QCOMPARE(t.RecNo(), rows - 1);
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), rows);
        QCOMPARE(t.keysRead(), static_cast<std::size_t>(rows));
        QVERIFY(t.cachedRows() <= 256);
    }

    // Opening does not count the rows: on the server, what the opening reads of the
    // loans is the first keys and the largest one, not every loan.
    void openingCountsNoRows() {
        if (!tdb->server())
            QSKIP("Okunan satırları sunucu sayar.");
        const int rows = 40000;
        loans(1, rows);
        tdb->exec(QStringLiteral("ANALYZE islem"));
        Tbag veri(nullptr, tdb->path());
        // In one transaction, whose statistics are this connection's own reads alone.
        db::WriteTransaction tx(veri.baglanti);
        db::Table t(veri.baglanti, QStringLiteral("islem"));
        t.Open();
        QSqlQuery q = db::runStatement(
            veri.baglanti,
            QStringLiteral("SELECT coalesce(seq_tup_read, 0) + coalesce(idx_tup_fetch, 0), "
                           "(SELECT sum(pg_stat_get_xact_tuples_returned(indexrelid)) FROM "
                           "pg_index WHERE indrelid = relid) FROM pg_stat_xact_user_tables "
                           "WHERE relname = 'islem'"));
        QVERIFY(db::nextRow(q));
        const qlonglong heap = q.value(0).toLongLong();
        const qlonglong index = q.value(1).toLongLong();
        qInfo("tablo %lld, dizin %lld satır okudu", heap, index);
        QVERIFY2(heap <= 2 * static_cast<qlonglong>(kFirstKeys) + 16,
                 qPrintable(QString::number(heap)));
        QVERIFY2(index <= 2 * static_cast<qlonglong>(kFirstKeys) + 16,
                 qPrintable(QString::number(index)));
        QCOMPARE(t.rowCountForView(), rows);
    }

    // Numbers left unused past the first keys (loans deleted long ago): the grid takes
    // the largest number for its length until it reads the keys there, then shows the
    // rows there are; RecordCount counts them when asked. The rows are the table's all
    // the same.
    void unusedNumbersPastTheFirstKeys_data() {
        QTest::addColumn<bool>("counted");
        QTest::newRow("walked") << false;
        QTest::newRow("counted") << true;
    }
    void unusedNumbersPastTheFirstKeys() {
        QFETCH(bool, counted);
        loans(1, 30100);
        tdb->exec(QStringLiteral("DELETE FROM islem WHERE no > 10000 AND no <= 30000"));
        Tbag veri(nullptr, tdb->path());
        db::Table& t = *veri.islemtb;
        ui::DataSetModel grid;
        grid.setDataSource(veri.islem);
        QVERIFY(t.keysRead() <= kFirstKeys);
        if (counted) {
            QCOMPARE(t.RecordCount(), 10100);
            QVERIFY(t.keysRead() <= kFirstKeys);
        } else {
            QVERIFY(grid.rowCount() >= 10100);
            t.Last();
            t.FieldByName(QStringLiteral("no")).AsInteger(); // reads the keys to the end
        }
        QTRY_COMPARE(grid.rowCount(), 10100);
        t.Last();
        QCOMPARE(t.RecNo(), 10099);
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 30100);
        QCOMPARE(loanRows(t), freshRows(veri.baglanti));
    }

    // A list taken out of the table holds every row there is and no blank one, though
    // the grid's length past the first keys was only estimated.
    void exportHasEveryRowAndNoBlank() {
        loans(1, 30100);
        tdb->exec(QStringLiteral("DELETE FROM islem WHERE no > 10000 AND no <= 30000"));
        Tbag veri(nullptr, tdb->path());
        const disa::Tablo liste =
            disa::veriKumesinden(*veri.islemtb, {QStringLiteral("no")}, QStringLiteral("islem"));
        QCOMPARE(liste.satirSayisi, 10100);
        QCOMPARE(liste.deger(10099, 0).toInt(), 30100);
        QCOMPARE(liste.deger(10000, 0).toInt(), 30001);
    }

    // A walk over the rows, step by step across where the first keys end, meets every
    // row once and in order; the keys further on come in a few ranges, not one by one.
    void walkMeetsEveryRowInOrder() {
        loans(1, 12000);
        Tbag veri(nullptr, tdb->path());
        db::Table& t = *veri.islemtb;
        int seen = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            ++seen;
            QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), seen);
        }
        QCOMPARE(seen, 12000);
        QCOMPARE(t.RecNo(), 11999);
    }

    // Rows other desks add or remove past the first keys before they are read: the
    // table shows what is there when it reads them, and a grid on it follows once the
    // read is over; the current row stays on a row that is there.
    void rowsOthersChangePastTheFirstKeys_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("removed") << "DELETE FROM islem WHERE no > 9000" << 9000;
        QTest::newRow("added") << "INSERT INTO islem (uye_no) VALUES (10001), (10002)" << 10002;
    }
    void rowsOthersChangePastTheFirstKeys() {
        QFETCH(QString, change);
        QFETCH(int, rowsAfter);
        loans(1, 10000);
        Tbag veri(nullptr, tdb->path());
        db::Table& t = *veri.islemtb;
        ui::DataSetModel grid;
        grid.setDataSource(veri.islem);
        QCOMPARE(grid.rowCount(), 10000);
        tdb->exec(change);
        t.Last();
        QCOMPARE(t.RecNo(), 9999);
        t.FieldByName(QStringLiteral("no")).AsInteger(); // reads the keys to the end
        QCOMPARE(t.RecordCount(), rowsAfter);
        QTRY_COMPARE(grid.rowCount(), rowsAfter);
        QCOMPARE(t.RecNo(), std::min(9999, rowsAfter - 1));
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), std::min(10000, rowsAfter));
        QCOMPARE(loanRows(t), freshRows(veri.baglanti));
    }

    // Refresh before the keys past the first ones were read: whoever wrote meanwhile, the
    // table then shows what a fresh read shows, and its current row stays the same loan.
    void refreshBeforeEveryKeyIsRead_data() {
        // own | other | thisTable | thisTableThenOther | thisTableDelete
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("at"); // the row made current first
        QTest::newRow("value") << "own"
                               << "UPDATE islem SET uye_no = 0 WHERE no = 9000" << 5;
        QTest::newRow("added") << "own"
                               << "INSERT INTO islem (uye_no) VALUES (1)" << 5;
        QTest::newRow("deleted past the first keys") << "own"
                                                     << "DELETE FROM islem WHERE no = 9000" << 5;
        QTest::newRow("re-keyed past the end") << "own"
                                               << "UPDATE islem SET no = 20000 WHERE "
                                                  "no = 9500"
                                               << 5;
        QTest::newRow("re-keyed to the start") << "own"
                                               << "UPDATE islem SET no = 0 WHERE no = "
                                                  "9500"
                                               << 5;
        QTest::newRow("added elsewhere") << "other"
                                         << "INSERT INTO islem (uye_no) VALUES (1)" << 5;
        QTest::newRow("deleted elsewhere, among the first keys")
            << "other"
            << "DELETE FROM islem WHERE no = 2" << 5;
        QTest::newRow("deleted elsewhere, past the first keys")
            << "other"
            << "DELETE FROM islem WHERE no = 9000" << 5;
        QTest::newRow("many deleted elsewhere") << "other"
                                                << "DELETE FROM islem WHERE no > 5000" << 5;
        QTest::newRow("added through this table") << "thisTable"
                                                  << "" << 5;
        QTest::newRow("added through this table, then one elsewhere")
            << "thisTable"
            << "INSERT INTO islem (uye_no) VALUES (1)" << 5;
        QTest::newRow("deleted through this table") << "thisTableDelete"
                                                    << "" << 5;
        // The current row past the first keys: the refresh reads every key at once.
        QTest::newRow("added elsewhere, current past the first keys")
            << "other"
            << "INSERT INTO islem (uye_no) VALUES (1)" << 9500;
        QTest::newRow("deleted elsewhere, current past the first keys")
            << "other"
            << "DELETE FROM islem WHERE no = 2" << 9500;
        QTest::newRow("added through this table past the first keys, then one by another program")
            << "thisTableThenOther"
            << "INSERT INTO islem (uye_no) VALUES (1)" << 9000;
    }
    void refreshBeforeEveryKeyIsRead() {
        QFETCH(QString, writer);
        QFETCH(QString, sql);
        QFETCH(int, at);
        loans(1, 10000);
        Tbag veri(nullptr, tdb->path());
        db::Table& t = *veri.islemtb;
        t.MoveTo(at);
        if (writer == QLatin1String("thisTable") || writer == QLatin1String("thisTableThenOther")) {
            t.Insert();
            t.FieldByName(QStringLiteral("uye_no")).SetAsInteger(77);
            t.Post();
            QCOMPARE(t.RecNo(), at);
            QCOMPARE(t.RecordCount(), 10001);
        } else if (writer == QLatin1String("thisTableDelete")) {
            t.Delete();
            QCOMPARE(t.RecordCount(), 9999);
        }
        const int current = t.FieldByName(QStringLiteral("no")).AsInteger();
        if (writer == QLatin1String("other") || writer == QLatin1String("thisTableThenOther")) {
            tdb->exec(sql);
        } else if (!sql.isEmpty()) {
            db::Query q(veri.baglanti);
            q.SetCommandText(sql);
            q.ExecSQL();
        }
        t.Refresh();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), current);
        const QStringList expected = freshRows(veri.baglanti);
        QCOMPARE(t.RecordCount(), expected.size());
        QCOMPARE(loanRows(t), expected);
    }

    // The program opens on a long history reading its first rows only: the loans table,
    // the circulation window's grid on it and the overdue report's two statements, which
    // are run anew when the report is asked for.
    void programOpensOnTheFirstRows() {
        for (int no = 1; no <= 50; ++no) {
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (?, ?)"),
                      {no, QStringLiteral("Kitap %1").arg(no)});
        }
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO uye (ad_soyad) SELECT 'Üye ' || i FROM n"));
        loans(1, 20000, 4);
        uygulama::olustur();
        QVERIFY(bag->islemtb->keysRead() <= kFirstKeys);
        QCOMPARE(Form10->DBGrid1->model()->rowCount(), 20000);
        QVERIFY(Form12->sorgusonuc->Active() && Form12->rapor->Active());
        QVERIFY(Form12->sorgusonuc->cachedRows() <= 128);
        QVERIFY(Form12->rapor->cachedRows() <= 128);
        QVERIFY(bag->islemtb->keysRead() <= kFirstKeys);
        // What the first block did not hold is read when it is needed after all.
        QCOMPARE(Form12->sorgusonuc->RecordCount(), 5000);
        QCOMPARE(Form12->rapor->RecordCount(), 20000);
        // Run anew, as the report is, the overdue loans are read whole at once.
        Form12->sorgusonuc->Close();
        Form12->sorgusonuc->Open();
        QCOMPARE(Form12->sorgusonuc->RecordCount(), 5000);
        QCOMPARE(boxes->count(), 0);
    }

    // Lending and taking back at the circulation window on a long history: each return
    // keeps the loan just lent and taken back current where a fresh read shows it (the
    // last row), with its return date, reading the keys from it to the end rather than
    // every key before it; the first return as well as the later ones. The rows are
    // those of a fresh read all the same.
    void returnsReadTheKeysNearTheLoan() {
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (51, 'Kitap 51'), (52, "
                                 "'Kitap 52')"));
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (1, 'Üye 1')"));
        loans(1, 20000);
        uygulama::olustur();
        oturum_personel_no = 1;
        db::Table& t = *bag->islemtb;
        for (const int kitap : {51, 52, 51}) {
            Form10->Button1Click();
            Form10->DBEdit1->SetText(QString::number(kitap));
            Form10->DBEdit2->SetText(QStringLiteral("1"));
            Form10->Button2Click();
            Form10->Button4Click();
            Form10->Edit2->setText(QString::number(kitap));
            Form10->Button3Click();
            QCOMPARE(boxes->count(), 0);
            const int no = tdb->scalar(QStringLiteral("SELECT max(no) FROM islem")).toInt();
            const int rows = tdb->count(QStringLiteral("islem"));
            QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), no);
            QCOMPARE(t.FieldByName(QStringLiteral("iade_tarih")).AsString(),
                     tdb->scalar(QStringLiteral("SELECT iade_tarih FROM islem WHERE no = ?"), {no})
                         .toString());
            QVERIFY(t.FieldByName(QStringLiteral("iade_tarih")).AsString() != QLatin1String("0"));
            QCOMPARE(t.RecNo(), rows - 1);
            QVERIFY2(t.keysRead() <= 2 * kFirstKeys, qPrintable(QString::number(t.keysRead())));
            QTRY_COMPARE(Form10->DBGrid1->model()->rowCount(), rows);
        }
        QCOMPARE(loanRows(t), freshRows(bag->baglanti));
        QCOMPARE(t.RecordCount(), 20003);
    }

    // A statement whose rows past the first block fail opens, and says so where the rest
    // is read, each time it is tried; the first block stays as it was read.
    void restThatFailsIsAnErrorWhereRead() {
        loans(1, 3000);
        Tbag veri(nullptr, tdb->path());
        db::Query q(veri.baglanti);
        // abs() of the smallest whole number overflows: an error of that row alone, worked
        // out from the row so that no engine finds it before running the statement.
        q.SetCommandText(QStringLiteral("select no, case when no = 2000 then abs(no - no - "
                                        "9223372036854775807 - 1) else uye_no end as uye "
                                        "from islem"));
        q.SetRestWhenNeeded(true);
        q.Open();
        QVERIFY(q.Active());
        QCOMPARE(q.FieldByName(QStringLiteral("uye")).AsInteger(), 1);
        // Where an engine leaves the failing value out of reading the rows' keys, the
        // failure comes with the failing row's block.
        const auto readFailing = [&q] { return q.RecordCount() + q.valueAt(1999, 1).toInt(); };
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY_THROWS_EXCEPTION(db::Error, readFailing());
        QCOMPARE(q.valueAt(5, 1).toInt(), 6);
    }
};

QTEST_MAIN(AcilisTest)
#include "tst_acilis.moc"
