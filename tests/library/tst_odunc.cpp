// Lending and return, the one way the circulation window and the lending desk both use:
// what each does to the loans and the lend status, every refusal with nothing written,
// the library's rules, a write the database refuses or another desk holds up, and what
// the desk reads (a member's open loans, members found by name). On both engines.
#include "library/ayarlar.h"
#include "library/odunc.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <optional>
#include <thread>

namespace {

const QDateTime kSimdi(QDate(2026, 3, 5), QTime(10, 0));
const QString kLent = QStringLiteral("Bu Kitap Zaten Ödünç Verilmiş!");
const QString kNotLent = QStringLiteral("Bu Kitabın İadesi Olamaz! Bu Kitap Verilmiş Gözükmüyor.");

enum class Engel { Kilit, Commit };

} // namespace

Q_DECLARE_METATYPE(odunc::Neden)
Q_DECLARE_METATYPE(Engel)

class OduncTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> c;

    // Books 1..5 and members 1..3. Book 3 is out to member 2, book 4 to member 1 (lent
    // on `dort`), book 5 has two open loans (to members 2 then 3) from older data.
    void doldur(const QString& dort = QStringLiteral("01.03.2026")) const {
        const QStringList adlar{QStringLiteral("Çalıkuşu"), QStringLiteral("Kitap 2"),
                                QStringLiteral("Sinekli Bakkal"), QStringLiteral("Kitap 4"),
                                QStringLiteral("Kitap 5")};
        for (int no = 1; no <= 5; ++no)
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, durum) VALUES (?, ?, ?)"),
                      {no, adlar.at(no - 1), no >= 3 ? QVariant(1) : QVariant()});
        const QStringList uyeler{QStringLiteral("Şule Işık"), QStringLiteral("Ömer Gök"),
                                 QStringLiteral("Ali Er")};
        for (int no = 1; no <= 3; ++no)
            tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, telefon_no) VALUES (?, ?, ?)"),
                      {no, uyeler.at(no - 1), QStringLiteral("0555 000 00 0%1").arg(no)});
        const auto odunc = [this](int kitap, int uye, const QString& tarih) {
            tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, "
                                     "kitap_no, personel_no) VALUES (?, '0', ?, ?, 4)"),
                      {tarih, uye, kitap});
        };
        odunc(3, 2, QStringLiteral("02.03.2026"));
        odunc(4, 1, dort);
        odunc(5, 2, QStringLiteral("01.01.2026"));
        odunc(5, 3, QStringLiteral("02.01.2026"));
    }
    QString dosya() const {
        return tdb->rows(QStringLiteral("SELECT no, islem_tarih, iade_tarih, uye_no, kitap_no, "
                                        "personel_no, gunu_dolan FROM islem ORDER BY no")) +
               QStringLiteral(" | ") +
               tdb->rows(QStringLiteral("SELECT no, durum FROM kitap ORDER BY no"));
    }
    void baglan() {
        c = std::make_unique<db::Connection>();
        if (tdb->server())
            c->OpenServer(tdb->server()->uri());
        else
            c->Open(tdb->path());
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        doldur();
        baglan();
    }
    void cleanup() {
        c.reset();
        tdb.reset();
    }

    // Every lending and return, done and refused: the result names the book and the
    // member the desk shows; a refusal writes nothing.
    void verAl_data() {
        QTest::addColumn<bool>("vermek");
        QTest::addColumn<int>("kitap");
        QTest::addColumn<int>("uye");
        QTest::addColumn<odunc::Neden>("neden");
        QTest::addColumn<QString>("red");
        QTest::addColumn<QString>("ayrinti"); // a part of it
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<int>("sonucUye");
        QTest::addColumn<QString>("uyeAdi");
        using N = odunc::Neden;
        QTest::newRow("lend") << true << 1 << 1 << N::Tamam << ""
                              << ""
                              << "Çalıkuşu" << 1 << "Şule Işık";
        QTest::newRow("lend: no such book")
            << true << 99 << 1 << N::KitapYok << "Bu Numarada Bir Kitap Yok!"
            << ""
            << "" << 1 << "";
        QTest::newRow("lend: no such member")
            << true << 1 << 9 << N::UyeYok << "Bu Numarada Bir Üye Yok!"
            << ""
            << "Çalıkuşu" << 9 << "";
        QTest::newRow("lend: out to another member")
            << true << 3 << 1 << N::BaskaUyede << kLent << "2 numaralı üyede: Ömer Gök (U000002)"
            << "Sinekli Bakkal" << 1 << "Şule Işık";
        QTest::newRow("lend: out to this member")
            << true << 4 << 1 << N::BuUyede << kLent << "masayı Esc ile boşaltıp"
            << "Kitap 4" << 1 << "Şule Işık";
        QTest::newRow("return") << false << 3 << 0 << N::Tamam << ""
                                << ""
                                << "Sinekli Bakkal" << 2 << "Ömer Gök";
        QTest::newRow("return: not lent") << false << 1 << 0 << N::Verilmemis << kNotLent << ""
                                          << "Çalıkuşu" << 0 << "";
        QTest::newRow("return: no such book")
            << false << 99 << 0 << N::KitapYok << kNotLent << "kitap da yok"
            << "" << 0 << "";
    }
    void verAl() {
        QFETCH(bool, vermek);
        QFETCH(int, kitap);
        QFETCH(int, uye);
        QFETCH(odunc::Neden, neden);
        QFETCH(QString, red);
        QFETCH(QString, ayrinti);
        QFETCH(QString, baslik);
        QFETCH(int, sonucUye);
        QFETCH(QString, uyeAdi);
        const QString once = dosya();
        const odunc::Sonuc s =
            vermek ? odunc::ver(c.get(), kitap, uye, 7, kSimdi) : odunc::al(c.get(), kitap, kSimdi);
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        QCOMPARE(s.neden, neden);
        QCOMPARE(s.red, red);
        QVERIFY2(s.ayrinti.contains(ayrinti), qPrintable(s.ayrinti));
        QCOMPARE(s.kitap, kitap);
        QCOMPARE(s.baslik, baslik);
        QCOMPARE(s.uye, sonucUye);
        QCOMPARE(s.uyeAdi, uyeAdi);
        if (!s.tamam()) {
            QCOMPARE(dosya(), once);
            return;
        }
        if (vermek) {
            QCOMPARE(tdb->rows(QStringLiteral("SELECT islem_tarih, iade_tarih, uye_no, "
                                              "personel_no FROM islem WHERE no = ?"),
                               {s.islem}),
                     QStringLiteral("05.03.2026/0/%1/7").arg(uye));
            QCOMPARE(
                tdb->scalar(QStringLiteral("SELECT kitap_no FROM islem WHERE no = ?"), {s.islem})
                    .toInt(),
                kitap);
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = ?"), {kitap})
                         .toInt(),
                     1);
        } else {
            QCOMPARE(tdb->rows(QStringLiteral("SELECT iade_tarih, gunu_dolan FROM islem WHERE "
                                              "kitap_no = ?"),
                               {kitap}),
                     QStringLiteral("05.03.2026/0"));
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = ?"), {kitap})
                         .toInt(),
                     0);
        }
    }

    // A book with two open loans (older data): a return closes the oldest, and the book
    // stays lent until the last is back.
    void enEskiKapanir() {
        odunc::Sonuc s = odunc::al(c.get(), 5, kSimdi);
        QVERIFY(s.tamam());
        QCOMPARE(s.uyeAdi, QStringLiteral("Ömer Gök"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT uye_no, iade_tarih FROM islem WHERE kitap_no = "
                                          "5 ORDER BY no")),
                 QStringLiteral("2/05.03.2026;3/0"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = 5")).toInt(), 1);
        s = odunc::al(c.get(), 5, kSimdi);
        QCOMPARE(s.uyeAdi, QStringLiteral("Ali Er"));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = 5")).toInt(), 0);
        QCOMPARE(odunc::al(c.get(), 5, kSimdi).neden, odunc::Neden::Verilmemis);
    }

    // The library's rules, on member 1 with book 4 out since the given day: a refusal
    // names the rule and writes nothing; off (the default), lending is as it always was.
    void kurallar_data() {
        QTest::addColumn<int>("enCok");
        QTest::addColumn<bool>("gecikmede");
        QTest::addColumn<QString>("verildi");
        QTest::addColumn<odunc::Neden>("neden");
        QTest::addColumn<QString>("metin");
        using N = odunc::Neden;
        const QString yeni = QStringLiteral("01.03.2026");
        QTest::newRow("rules off") << 0 << false << "01.01.2026" << N::Tamam << "";
        QTest::newRow("most loans reached")
            << 1 << false << yeni << N::EnCok << "en çok 1 kitap olabilir; bu üyede 1 kitap var";
        QTest::newRow("most loans not reached") << 2 << false << yeni << N::Tamam << "";
        QTest::newRow("overdue") << 0 << true << "01.02.2026" << N::Gecikmede
                                 << "gecikmiş kitabı olan üyeye kitap verilmez";
        // 14 whole days is not late yet, 15 is.
        QTest::newRow("14 days") << 0 << true << "19.02.2026" << N::Tamam << "";
        QTest::newRow("15 days") << 0 << true << "18.02.2026" << N::Gecikmede << "Kütüphane kuralı";
        QTest::newRow("overdue, rule off") << 5 << false << "01.02.2026" << N::Tamam << "";
        QTest::newRow("both, limit first")
            << 1 << true << "01.02.2026" << N::EnCok << "en çok 1 kitap";
        QTest::newRow("unreadable date") << 0 << true << "geçen hafta" << N::Tamam << "";
    }
    void kurallar() {
        QFETCH(int, enCok);
        QFETCH(bool, gecikmede);
        QFETCH(QString, verildi);
        QFETCH(odunc::Neden, neden);
        QFETCH(QString, metin);
        tdb->exec(QStringLiteral("UPDATE islem SET islem_tarih = ? WHERE kitap_no = 4"), {verildi});
        if (enCok)
            ayarlar::yazSayi(c.get(), ayarlar::kEnCokOdunc, enCok);
        if (gecikmede)
            ayarlar::yazSayi(c.get(), ayarlar::kGecikmedeVerme, 1);
        const QString once = dosya();
        const odunc::Sonuc s = odunc::ver(c.get(), 1, 1, 7, kSimdi);
        QCOMPARE(s.neden, neden);
        QVERIFY2(s.red.contains(metin), qPrintable(s.red));
        if (s.tamam()) {
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE kitap_no = 1 "
                                                "AND uye_no = 1 AND iade_tarih = '0'"))
                         .toInt(),
                     1);
        } else {
            QCOMPARE(s.baslik, QStringLiteral("Çalıkuşu"));
            QCOMPARE(s.uyeAdi, QStringLiteral("Şule Işık"));
            QCOMPARE(dosya(), once);
        }
        // A member with no loans is not held to another's.
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (4, 'Yeni Üye')"));
        QVERIFY(odunc::ver(c.get(), 2, 4, 7, kSimdi).tamam());
    }

    // Two desks lending two books to one member at the same moment, with at most one
    // loan a member: the second desk, which comes while the first is inside its lending,
    // waits for it to end and then refuses; the member has one loan.
    void enCokIkiMasa() {
        ayarlar::yazSayi(c.get(), ayarlar::kEnCokOdunc, 1);
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (4, 'Yeni Üye')"));
        const bool sunucu = tdb->server() != nullptr;
        const QString adres = sunucu ? tdb->server()->uri() : tdb->path();
        std::atomic<bool> bitti{false};
        std::optional<odunc::Sonuc> ikinci;
        QString hata;
        bool icerideBitti = false; // the second desk was done while the first was inside
        bool bekledi = false;      // the second desk was seen waiting for the first
        struct Masa {
            std::thread t;
            ~Masa() {
                if (t.joinable())
                    t.join();
            }
        } masa;
        const odunc::Sonuc ilk =
            odunc::ver(c.get(), 1, 4, 7, kSimdi, [&](const odunc::YeniOdunc& yeni) {
                const QList<QVariantList> satir = db::runWrite(
                    c.get(),
                    QStringLiteral("insert into islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                   "personel_no) values (?, '0', ?, ?, ?) returning no"),
                    {}, {yeni.tarih, yeni.uye, yeni.kitap, yeni.personel});
                masa.t = std::thread([&] {
                    try {
                        db::Connection b;
                        if (sunucu)
                            b.OpenServer(adres);
                        else
                            b.Open(adres);
                        ikinci = odunc::ver(&b, 2, 4, 7, kSimdi);
                    } catch (const std::exception& e) {
                        hata = QString::fromUtf8(e.what());
                    }
                    bitti = true;
                });
                // The second desk comes while this one holds the member: on the server
                // it is seen waiting for a lock; on the file its write cannot begin
                // before this one ends, whenever it gets there.
                QElapsedTimer saat;
                saat.start();
                while (!bitti && saat.elapsed() < 10000) {
                    if (!sunucu) {
                        bekledi = saat.elapsed() >= 200;
                        if (bekledi)
                            break;
                    } else if (tdb->scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE "
                                                          "NOT granted"))
                                   .toInt() > 0) {
                        bekledi = true;
                        break;
                    }
                    QThread::msleep(5);
                }
                icerideBitti = bitti;
                return satir.first().value(0).toInt();
            });
        masa.t.join();
        QVERIFY(ilk.tamam());
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
        QVERIFY2(!icerideBitti, "ikinci masa birincinin işlemi sürerken ödünç verdi");
        QVERIFY(bekledi);
        QVERIFY(ikinci);
        QCOMPARE(ikinci->neden, odunc::Neden::EnCok);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no FROM islem WHERE uye_no = 4 AND "
                                          "iade_tarih = '0'")),
                 QStringLiteral("1"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, durum FROM kitap WHERE no <= 2 ORDER BY no")),
                 QStringLiteral("1/1;2/-"));
    }

    // A write another desk holds up, or a commit the database refuses: an error, with
    // neither the loan nor the status written and no transaction left open.
    void engel_data() {
        QTest::addColumn<Engel>("engel");
        QTest::addColumn<bool>("vermek");
        QTest::newRow("lend, locked") << Engel::Kilit << true;
        QTest::newRow("lend, commit refused") << Engel::Commit << true;
        QTest::newRow("return, locked") << Engel::Kilit << false;
        QTest::newRow("return, commit refused") << Engel::Commit << false;
    }
    void engel() {
        QFETCH(Engel, engel);
        QFETCH(bool, vermek);
        const QString once = dosya();
        {
            std::unique_ptr<LockHeldElsewhere> kilit;
            std::unique_ptr<RefusedCommits> ret;
            if (engel == Engel::Kilit)
                kilit = std::make_unique<LockHeldElsewhere>(*tdb, *c);
            else
                ret = std::make_unique<RefusedCommits>(*tdb, *c);
            QVERIFY_THROWS_EXCEPTION(db::Error, vermek ? odunc::ver(c.get(), 1, 1, 7, kSimdi)
                                                       : odunc::al(c.get(), 3, kSimdi));
            QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        }
        QCOMPARE(dosya(), once);
        // And once it is free again, the same works.
        QVERIFY(vermek ? odunc::ver(c.get(), 1, 1, 7, kSimdi).tamam()
                       : odunc::al(c.get(), 3, kSimdi).tamam());
    }

    // The member's open loans as the desk lists them: oldest first, with the title, the
    // days since and the overdue ones marked.
    void acikOdunclar() {
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no) VALUES ('01.01.2026', '10.01.2026', 2, 1, 4)"));
        const QList<odunc::AcikOdunc> l = odunc::acikOdunclar(c.get(), 2, kSimdi);
        QCOMPARE(l.size(), 2);
        QCOMPARE(l[0].kitap, 3);
        QCOMPARE(l[0].baslik, QStringLiteral("Sinekli Bakkal"));
        QCOMPARE(l[0].verildi, QStringLiteral("02.03.2026"));
        QCOMPARE(l[0].gun, 3);
        QVERIFY(!l[0].gecikmis);
        QCOMPARE(l[1].kitap, 5);
        QCOMPARE(l[1].gun, 63);
        QVERIFY(l[1].gecikmis);
        QVERIFY(odunc::acikOdunclar(c.get(), 9, kSimdi).isEmpty());
        const std::optional<odunc::Uye> u = odunc::uye(c.get(), 2);
        QVERIFY(u);
        QCOMPARE(u->ad, QStringLiteral("Ömer Gök"));
        QCOMPARE(u->telefon, QStringLiteral("0555 000 00 02"));
        QVERIFY(!odunc::uye(c.get(), 9));
    }

    // Members by part of the name, Turkish letters folded as the book search folds them.
    void uyeAra_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QList<int>>("nolar");
        QTest::newRow("lower case") << "şule" << QList<int>{1};
        QTest::newRow("upper case, dotless I") << "IŞIK" << QList<int>{1};
        QTest::newRow("dotted i is another letter") << "isik" << QList<int>{};
        QTest::newRow("inside the name") << "r g" << QList<int>{2};
        QTest::newRow("several") << "e" << QList<int>{1, 2, 3};
        QTest::newRow("blanks around") << "  ali " << QList<int>{3};
        QTest::newRow("empty") << "" << QList<int>{};
    }
    void uyeAra() {
        QFETCH(QString, metin);
        QFETCH(QList<int>, nolar);
        QList<int> bulunan;
        for (const odunc::Uye& u : odunc::uyeAra(c.get(), metin, 10))
            bulunan << u.no;
        QCOMPARE(bulunan, nolar);
        QCOMPARE(odunc::uyeAra(c.get(), QStringLiteral("e"), 2).size(), 2);
    }
};

QTEST_GUILESS_MAIN(OduncTest)
#include "tst_odunc.moc"
