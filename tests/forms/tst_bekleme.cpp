// No box of a write path holds the database: while each refusal or error box of lending
// and return is up, another desk writes the same book's row with a short wait of its own
// and gets through, on a file and on a server database.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "pencere_testi.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "testsupport.h"
#include "uitest.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Each data row drives Form10 into one refused or failed lend or return. The second desk's write
// hangs on the boxShown signal, so it runs at the moment the box is up, not after the form's
// handler has finished.
class BeklemeTest : public PencereTesti {
    Q_OBJECT

    // Another desk's whole write (it waits for every lending and return in progress):
    // the book's row touched and a category added, with a short wait. "" when it went
    // through, else what stopped it.
    QString otherDeskWrites(int book) const {
        // A database error becomes the returned text, because this runs inside a slot and Qt does
        // not support exceptions thrown out of one. The text then shows up in the comparison at
        // the end of the test.
        try {
            db::Connection other;
            // The short wait matters because the slot runs while the form's own code is stopped at
            // the box: a lock held there could not be released during the wait. PostgreSQL by
            // default waits for a lock without limit, so the test would hang instead of failing.
            // SET applies to this session only.
            if (tdb->server()) {
                other.OpenServer(tdb->server()->uri());
                QSqlQuery wait(other.database());
                if (!wait.exec(QStringLiteral("SET lock_timeout = 300")))
                    return wait.lastError().text();
            } else {
                other.setBusyTimeout(300);
                other.Open(tdb->path());
            }
            db::WriteTransaction tx(&other);
            // Setting ad to itself changes no value but still needs the write lock. It leaves
            // durum alone, so the durum_red trigger does not fire here. For book 9 it matches no
            // row, and the insert below is then the only real write.
            db::runWrite(&other, QStringLiteral("UPDATE kitap SET ad = ad WHERE no = ?"), {},
                         {book});
            db::runWrite(
                &other,
                QStringLiteral("INSERT INTO kategori (no, ad) VALUES (50, 'Başka masadan')"), {},
                {});
            tx.Commit();
            return {};
        } catch (const db::Error& e) {
            return e.message();
        }
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        // The clock is fixed at 5 March 2026, four days after the date of the loan inserted below.
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        for (int no = 1; no <= 3; ++no)
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (?, ?)"),
                      {no, QStringLiteral("Kitap %1").arg(no)});
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (1, 'Üye 1')"));
        // Book 2 is out.
        tdb->exec(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = 2"));
        // The loan stands in two places that must agree: durum = 1 on the book, and this islem row
        // with iade_tarih '0'.
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no) VALUES ('01.03.2026', '0', 1, 2, 1)"));
        uygulama::olustur();
        oturum_personel_no = 1;
    }
    void cleanup() { kaldir(); }

    void boxLeavesDatabaseFree_data() {
        QTest::addColumn<bool>("lending");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("statusRefused");
        QTest::addColumn<QString>("box");
        // init() creates books 1 to 3 and member 1 only, so number 9 is missing in either table.
        QTest::newRow("lend, no such book")
            << true << "9"
            << "1" << false << QStringLiteral("Bu Numarada Bir Kitap Yok!");
        QTest::newRow("lend, book out")
            << true << "2"
            << "1" << false << QStringLiteral("Bu Kitap Zaten Ödünç Verilmiş!");
        QTest::newRow("lend, no such member")
            << true << "1"
            << "9" << false << QStringLiteral("Bu Numarada Bir Üye Yok!");
        QTest::newRow("lend, lend status refused (error box)")
            << true << "1"
            << "1" << true << QStringLiteral("durum reddedildi");
        // The member stays empty in the return rows because the return branch never reads it.
        QTest::newRow("return, book not out")
            << false << "3"
            << "" << false
            << QStringLiteral("Bu Kitabın İadesi Olamaz! Bu Kitap Verilmiş Gözükmüyor.");
        QTest::newRow("return, lend status refused (error box)")
            << false << "2"
            << "" << true << QStringLiteral("durum reddedildi");
    }
    void boxLeavesDatabaseFree() {
        QFETCH(bool, lending);
        QFETCH(QString, book);
        QFETCH(QString, member);
        QFETCH(bool, statusRefused);
        QFETCH(QString, box);
        // The trigger makes an update of durum fail with the text the box must show. It has to be
        // created here, after init(), whose own update of book 2 it would refuse.
        if (statusRefused && tdb->server())
            tdb->exec(QStringLiteral(
                "CREATE FUNCTION durum_red() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "RAISE EXCEPTION 'durum reddedildi'; END; $$; CREATE TRIGGER durum_red "
                "BEFORE UPDATE OF durum ON kitap FOR EACH ROW EXECUTE FUNCTION durum_red()"));
        else if (statusRefused)
            tdb->exec(QStringLiteral("CREATE TRIGGER durum_red BEFORE UPDATE OF durum ON kitap "
                                     "BEGIN SELECT RAISE(ABORT, 'durum reddedildi'); END"));
        const QString before =
            tdb->rows(QStringLiteral("SELECT no, iade_tarih, kitap_no FROM islem ORDER BY no"));
        Form10->Show();
        QStringList whileUp;
        // The lambda holds whileUp and book by reference, while its context object outlives this
        // function. The guard below therefore disconnects it, also when a failed check returns
        // early.
        const auto link = connect(&ui::app(), &ui::App::boxShown, this,
                                  [&] { whileUp << otherDeskWrites(book.toInt()); });
        auto unlink = qScopeGuard([link] { disconnect(link); });
        if (lending) {
            QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
            uitest::type(Form10->DBEdit1, book);
            uitest::type(Form10->DBEdit2, member);
            QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        } else {
            QVERIFY(uitest::click(Form10, QStringLiteral("Button4")));
            uitest::type(Form10->Edit2, book);
            QVERIFY(uitest::click(Form10, QStringLiteral("Button3")));
        }
        QCOMPARE(boxes->count(), 1);
        QVERIFY2(boxes->last().text.contains(box), qPrintable(boxes->last().text));
        // One empty entry means the slot ran once and its write committed. An empty list would
        // mean it never ran, and a lock timeout would appear as its error text.
        QCOMPARE(whileUp, QStringList{QString()});
        // Once the box is closed, the refused operation must not have left a write transaction
        // open on this thread either.
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        // Nothing of the refused operation was written; the other desk's category was.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, iade_tarih, kitap_no FROM islem ORDER BY "
                                          "no")),
                 before);
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 1);
    }
};

QTEST_MAIN(BeklemeTest)
#include "tst_bekleme.moc"
