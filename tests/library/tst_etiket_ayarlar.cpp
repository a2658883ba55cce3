// The library's settings on both engines: read and written by every desk, a failed write
// leaving the old value; older files get the table at start.
#include "data/Unit2.h"
#include "data/sema.h"
#include "library/ayarlar.h"
#include "library/etiket.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

// Runs the settings functions, and the label pages beside them, against a real database that each
// test makes for itself, so no test depends on what another left. A test opens a Tbag on the
// database's path, works through its connection, and then checks the outcome by plain SQL through
// tdb or from a second Tbag, not only through the connection that wrote. Refused, blocked and
// refused-at-commit writes are followed by a look at what the table still holds.
class EtiketAyarlarTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test treats rows added here as global data: each test runs once per row, and a test with
    // its own _data rows runs once for every pairing.
    void initTestCase_data() { addEngineRows(); }

    void okuYaz() {
        QString skip;
        const auto tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        // Declared after tdb, so it is destroyed first and its connection is gone before the
        // database is.
        Tbag veri(nullptr, tdb->path());
        db::Connection* b = veri.baglanti;
        // A missing name reads as nullopt, which callers can tell from a stored empty text; metin
        // puts the caller's default in its place.
        QCOMPARE(ayarlar::oku(b, QStringLiteral("yok")), std::nullopt);
        QCOMPARE(ayarlar::metin(b, QStringLiteral("yok"), QStringLiteral("v")),
                 QStringLiteral("v"));
        QCOMPARE(ayarlar::kutuphaneAdi(b), ayarlar::varsayilanKutuphaneAdi());

        ayarlar::yaz(b, QStringLiteral("ödünç.gün"), QStringLiteral("15"));
        QCOMPARE(ayarlar::sayi(b, QStringLiteral("ödünç.gün"), 0), 15);
        ayarlar::yazSayi(b, QStringLiteral("ödünç.gün"), 21); // replaces
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT deger FROM ayarlar WHERE anahtar = ?"),
                             {QStringLiteral("ödünç.gün")})
                     .toString(),
                 QStringLiteral("21"));
        ayarlar::yaz(b, QStringLiteral("ödünç.not"), QStringLiteral("on beş"));
        // The name exists but its text does not parse, so the caller's 7 comes back instead of an
        // error or 0.
        QCOMPARE(ayarlar::sayi(b, QStringLiteral("ödünç.not"), 7), 7); // not a number
        // A prefix is plain text: _ and % match only themselves.
        ayarlar::yaz(b, QStringLiteral("a_b"), QStringLiteral("1"));
        ayarlar::yaz(b, QStringLiteral("axb"), QStringLiteral("2"));
        // As an SQL LIKE pattern, "a_%" would also match "axb"; only "a_b" may come back.
        QCOMPARE(ayarlar::hepsi(b, QStringLiteral("a_")).keys(),
                 QStringList{QStringLiteral("a_b")});
        // "ödünç.gün" was written twice but counts once, as the second write replaced the first;
        // "ödünç.not" is the other.
        QCOMPARE(ayarlar::hepsi(b, QStringLiteral("ödünç.")).size(), 2);
        ayarlar::sil(b, QStringLiteral("axb"));
        ayarlar::sil(b, QStringLiteral("axb")); // not there: no error
        QCOMPARE(ayarlar::oku(b, QStringLiteral("axb")), std::nullopt);

        // What one desk writes, another reads; blanks around the name are dropped.
        ayarlar::kutuphaneAdiniYaz(b, QStringLiteral("  Işıklı Köy Kütüphanesi "));
        // Reading the row itself shows that the blanks are dropped before storing, not on reading.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT deger FROM ayarlar WHERE anahtar = "
                                            "'kutuphane.ad'"))
                     .toString(),
                 QStringLiteral("Işıklı Köy Kütüphanesi"));
        etiket::Sayfa s{.ad = QStringLiteral("benim"),
                        .sutun = 2,
                        .satir = 4,
                        .en = 90,
                        .boy = 60,
                        .kullanici = true};
        etiket::sayfaEkle(b, s);
        Tbag diger(nullptr, tdb->path());
        QCOMPARE(ayarlar::kutuphaneAdi(diger.baglanti), QStringLiteral("Işıklı Köy Kütüphanesi"));
        QCOMPARE(etiket::sayfaBul(diger.baglanti, QStringLiteral("BENIM")), s);
        QCOMPARE(etiket::sayfalar(diger.baglanti).size(), etiket::hazirSayfalar().size() + 1);
        etiket::sayfaSil(diger.baglanti, QStringLiteral("benim"));
        // Deleted through the other connection, so b must not answer from an earlier read.
        QCOMPARE(etiket::sayfaBul(b, QStringLiteral("benim")), std::nullopt);
    }

    // Refused before anything is written, with the reason.
    void reddedilen_data() {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("empty") << "   "
                               << "boş olamaz";
        QTest::newRow("two lines") << "Bir\nİki"
                                   << "tek satır";
        QTest::newRow("1 MB") << QString(1024 * 1024, QLatin1Char('K')) << "çok uzun";
        // One character past the limit catches an off-by-one that the 1 MB row would let through.
        QTest::newRow("one too many")
            << QString(ayarlar::kKutuphaneAdiEnUzun + 1, QLatin1Char('K')) << "çok uzun";
    }
    void reddedilen() {
        QFETCH(QString, ad);
        QFETCH(QString, mesaj);
        QString skip;
        const auto tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        Tbag veri(nullptr, tdb->path());
        try {
            ayarlar::kutuphaneAdiniYaz(veri.baglanti, ad);
            // Reached only when the name was accepted; without it a missing refusal would pass
            // unnoticed.
            QFAIL("written");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(mesaj), qPrintable(e.message()));
        }
        QCOMPARE(tdb->count(QStringLiteral("ayarlar")), 0);
        // The general yaz has a length limit of its own, apart from the one on the library's name.
        QVERIFY_THROWS_EXCEPTION(db::Error, ayarlar::yaz(veri.baglanti, QStringLiteral("x"),
                                                         QString(2 * ayarlar::kDegerEnUzun, 'x')));
        QCOMPARE(tdb->count(QStringLiteral("ayarlar")), 0);
    }

    // A write that cannot finish (another desk holds the lock, or the commit fails)
    // is an error and leaves the old value; the next one goes through.
    void basarisizYazma_data() {
        QTest::addColumn<bool>("kilitli");
        QTest::newRow("lock held elsewhere") << true;
        QTest::newRow("commit refused") << false;
    }
    void basarisizYazma() {
        QFETCH(bool, kilitli);
        QString skip;
        const auto tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        Tbag veri(nullptr, tdb->path());
        ayarlar::kutuphaneAdiniYaz(veri.baglanti, QStringLiteral("Eski Ad"));
        {
            // Declared outside the if so that the chosen obstacle lasts until the closing brace;
            // the checks and the retry after it run with the obstacle gone.
            std::unique_ptr<LockHeldElsewhere> kilit;
            std::unique_ptr<RefusedCommits> ret;
            if (kilitli)
                kilit = std::make_unique<LockHeldElsewhere>(*tdb, *veri.baglanti);
            else
                ret = std::make_unique<RefusedCommits>(*tdb, *veri.baglanti);
            QVERIFY_THROWS_EXCEPTION(
                db::Error, ayarlar::kutuphaneAdiniYaz(veri.baglanti, QStringLiteral("Yeni Ad")));
            QVERIFY_THROWS_EXCEPTION(
                db::Error,
                etiket::sayfaEkle(
                    veri.baglanti,
                    {.ad = QStringLiteral("s"), .sutun = 1, .satir = 1, .en = 50, .boy = 30}));
            // Neither exception may leave a write transaction open on this thread.
            QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        }
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT deger FROM ayarlar WHERE anahtar = "
                                            "'kutuphane.ad'"))
                     .toString(),
                 QStringLiteral("Eski Ad"));
        // The one row is the old name: the failed writes added none.
        QCOMPARE(tdb->count(QStringLiteral("ayarlar")), 1);
        ayarlar::kutuphaneAdiniYaz(veri.baglanti, QStringLiteral("Yeni Ad"));
        QCOMPARE(ayarlar::kutuphaneAdi(veri.baglanti), QStringLiteral("Yeni Ad"));
    }

    // A database made before the settings gets the table at the program's start.
    void eskiVeritabani() {
        QString skip;
        const auto tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        tdb->exec(QStringLiteral("DROP TABLE ayarlar"));
        {
            Tbag veri(nullptr, tdb->path());
            // Reading comes before any write, so the table must already be usable; the default
            // name is not stored, which is why the count below is 1.
            QCOMPARE(ayarlar::kutuphaneAdi(veri.baglanti), ayarlar::varsayilanKutuphaneAdi());
            ayarlar::kutuphaneAdiniYaz(veri.baglanti, QStringLiteral("Sonradan"));
        }
        QCOMPARE(tdb->count(QStringLiteral("ayarlar")), 1);
    }
};

// The class has Q_OBJECT inside a .cpp, so the moc output has to be included after it.
QTEST_MAIN(EtiketAyarlarTest)
#include "tst_etiket_ayarlar.moc"
