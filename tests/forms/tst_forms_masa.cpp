// The lending desk through its real window, typed as a desk scanner types (a key every
// 2 ms, then Enter): codes, returns with the desk cleared, a card then books, every
// refusal, finding by name, Esc, the idle clearing, the sounds; the circulation window
// taking the same codes with Enter; and two desks in two processes scanning the same
// books at once. The database is checked after each step, on both engines.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "forms/odunc_masasi.h"
#include "library/ayarlar.h"
#include "library/kod.h"
#include "pencere_testi.h"
#include "platform/ui/application.h"
#include "testsupport.h"
#include "uitest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {

QDateTime saat;
const QDateTime kBaslangic(QDate(2026, 3, 5), QTime(10, 0));

// Types `metin` into the focused widget a key every 2 ms, as a scanner does.
void tara(const QString& metin, bool enter = true) {
    for (const QChar ch : metin) {
        QWidget* odak = QApplication::focusWidget();
        QVERIFY2(odak, "klavye odağı hiçbir yerde değil");
        QTest::sendKeyEvent(QTest::Click, odak, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::qWait(2);
    }
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void tus(Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k);
}

} // namespace

Q_DECLARE_METATYPE(MasaSesi)

class MasaTest : public PencereTesti {
    Q_OBJECT

    QList<MasaSesi> sesler;

    // Books 1..5; book 3 out to member 2 since 02.03, book 4 to member 1 since 01.03.
    void doldur() const {
        const QStringList adlar{QStringLiteral("Çalıkuşu"), QStringLiteral("Sinekli Bakkal"),
                                QStringLiteral("Yaban"), QStringLiteral("Kuyucaklı Yusuf"),
                                QStringLiteral("Aylak Adam")};
        for (int no = 1; no <= 5; ++no)
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, durum) VALUES (?, ?, ?)"),
                      {no, adlar.at(no - 1), no == 3 || no == 4 ? QVariant(1) : QVariant()});
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, telefon_no) VALUES (1, 'Şule "
                                 "Işık', '0555 111 22 33'), (2, 'Ömer Gök', '0555 444 55 66')"));
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no) VALUES ('02.03.2026', '0', 2, 3, 4), "
                                 "('01.03.2026', '0', 1, 4, 4)"));
    }
    QString dosya() const {
        return tdb->rows(QStringLiteral("SELECT no, islem_tarih, iade_tarih, uye_no, kitap_no, "
                                        "personel_no FROM islem ORDER BY no")) +
               QStringLiteral(" | ") +
               tdb->rows(QStringLiteral("SELECT no, durum FROM kitap ORDER BY no"));
    }
    QString acik(int uye) const {
        return tdb->rows(QStringLiteral("SELECT kitap_no FROM islem WHERE uye_no = ? AND "
                                        "iade_tarih = '0' ORDER BY kitap_no"),
                         {uye});
    }
    int satirSayisi() const { return OduncMasasi->ListeSatirlar->count(); }
    QString ustSatir() const {
        return satirSayisi() ? OduncMasasi->ListeSatirlar->item(0)->text() : QString();
    }
    bool ustSatirYesil() const {
        return satirSayisi() && OduncMasasi->ListeSatirlar->item(0)->data(Qt::UserRole).toBool();
    }
    int masadaki() const { return OduncMasasi->masadakiUye().value_or(0); }
    void acMasa() {
        oduncMasasiPenceresi(Form3);
        QVERIFY(OduncMasasi);
        QVERIFY(uitest::showActive(OduncMasasi));
        QCOMPARE(QApplication::focusWidget(), OduncMasasi->EditKod);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        saat = kBaslangic;
        tarih::saatiAyarla([] { return saat; });
        uygulama::olustur();
        oturum_personel_no = 7;
        doldur();
        sesler.clear();
        masaSesiCal = [this](MasaSesi s) { sesler << s; };
    }
    void cleanup() {
        masaSesiCal = nullptr;
        kaldir();
    }

    // Every role's menu opens the desk, whose input line has the keyboard.
    void menulerdenAcilir_data() {
        QTest::addColumn<QString>("menu");
        QTest::newRow("admin") << "Form3";
        QTest::newRow("authorised staff") << "Form4";
        QTest::newRow("staff") << "Form5";
    }
    void menulerdenAcilir() {
        QFETCH(QString, menu);
        ui::Form* m = menu == QLatin1String("Form3")   ? static_cast<ui::Form*>(Form3)
                      : menu == QLatin1String("Form4") ? static_cast<ui::Form*>(Form4)
                                                       : static_cast<ui::Form*>(Form5);
        m->Show();
        QVERIFY(uitest::click(m, QStringLiteral("ButtonMasa")));
        QVERIFY(OduncMasasi && OduncMasasi->isVisible());
        QCOMPARE(OduncMasasi->windowTitle(), QStringLiteral("ÖDÜNÇ MASASI"));
        QVERIFY(QTest::qWaitForWindowActive(OduncMasasi));
        QCOMPARE(QApplication::focusWidget(), OduncMasasi->EditKod);
    }

    // What a code is, typed as a scanner types it: nothing happens before Enter, and
    // then exactly the one thing the code means.
    void kodlar_data() {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("yesil");
        QTest::addColumn<QString>("satir");  // a part of the line
        QTest::addColumn<int>("uye");        // on the desk afterwards
        QTest::addColumn<QString>("ucAcik"); // book 3's open loans' members
        const QString alindi = QStringLiteral("İADE ALINDI: Yaban (000003) ← Ömer Gök (U000002)");
        const QString tanınmayan = QStringLiteral("Tanınmayan kod");
        QTest::newRow("book label") << "000003" << true << alindi << 0 << "";
        QTest::newRow("book number") << "3" << true << alindi << 0 << "";
        QTest::newRow("blanks around") << "  000003 " << true << alindi << 0 << "";
        QTest::newRow("many zeros") << "0000000000003" << true << alindi << 0 << "";
        QTest::newRow("member card") << "U000002" << true << "ÜYE: Ömer Gök (U000002)" << 2 << "2";
        QTest::newRow("member card, small u") << "u2" << true << "Ömer Gök" << 2 << "2";
        QTest::newRow("empty line") << "" << false << tanınmayan << 0 << "2";
        QTest::newRow("past 32 bits") << "4294967296" << false << tanınmayan << 0 << "2";
        QTest::newRow("past int") << "2147483648" << false << tanınmayan << 0 << "2";
        QTest::newRow("card past int") << "U2147483648" << false << tanınmayan << 0 << "2";
        QTest::newRow("U alone") << "U" << false << tanınmayan << 0 << "2";
        QTest::newRow("sign") << "-3" << false << tanınmayan << 0 << "2";
        QTest::newRow("largest book")
            << "2147483647" << false << "İADE ALINMADI: 2147483647" << 0 << "2";
        QTest::newRow("nothing found") << "12a" << false << "bulunamadı" << 0 << "2";
    }
    void kodlar() {
        QFETCH(QString, yazilan);
        QFETCH(bool, yesil);
        QFETCH(QString, satir);
        QFETCH(int, uye);
        QFETCH(QString, ucAcik);
        acMasa();
        const QString once = dosya();
        tara(yazilan, false);
        QCOMPARE(OduncMasasi->EditKod->text(), yazilan);
        QCOMPARE(satirSayisi(), 0);
        QCOMPARE(dosya(), once);
        tus(Qt::Key_Return);
        QCOMPARE(satirSayisi(), 1);
        QVERIFY2(ustSatir().contains(satir), qPrintable(ustSatir()));
        QCOMPARE(ustSatirYesil(), yesil);
        QCOMPARE(masadaki(), uye);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT uye_no FROM islem WHERE kitap_no = 3 AND "
                                          "iade_tarih = '0'")),
                 ucAcik);
        QCOMPARE(sesler, QList<MasaSesi>{yesil ? MasaSesi::Tamam : MasaSesi::Red});
        QCOMPARE(OduncMasasi->EditKod->text(), QString());
        QCOMPARE(boxes->count(), 0);
    }

    // The newcomer's round: two books back with the desk clear, a card and two books
    // lent, a wrong code, then a member found by part of her name.
    void tamTur() {
        acMasa();
        tara(QStringLiteral("000003"));
        tara(QStringLiteral("000004"));
        QCOMPARE(satirSayisi(), 2);
        QCOMPARE(ustSatir(),
                 QStringLiteral("İADE ALINDI: Kuyucaklı Yusuf (000004) ← Şule Işık (U000001)"));
        QVERIFY(ustSatirYesil());
        QCOMPARE(tdb->rows(QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih = "
                                          "'05.03.2026'")),
                 QStringLiteral("2"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT durum FROM kitap WHERE no IN (3, 4)")),
                 QStringLiteral("0;0"));

        tara(QStringLiteral("U000001"));
        QCOMPARE(masadaki(), 1);
        QVERIFY(OduncMasasi->LabelUye->text().contains(QStringLiteral("Şule Işık")));
        QVERIFY(OduncMasasi->LabelTelefon->text().contains(QStringLiteral("0555 111 22 33")));
        QCOMPARE(OduncMasasi->TabloOdunc->rowCount(), 0);
        tara(QStringLiteral("000001"));
        tara(QStringLiteral("000002"));
        QCOMPARE(ustSatir(),
                 QStringLiteral("VERİLDİ: Sinekli Bakkal (000002) → Şule Işık (U000001)"));
        QVERIFY(ustSatirYesil());
        QCOMPARE(OduncMasasi->ListeSatirlar->item(1)->text(),
                 QStringLiteral("VERİLDİ: Çalıkuşu (000001) → Şule Işık (U000001)"));
        QCOMPARE(acik(1), QStringLiteral("1;2"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT islem_tarih, personel_no FROM islem WHERE "
                                          "kitap_no = 1")),
                 QStringLiteral("05.03.2026/7"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT durum FROM kitap WHERE no IN (1, 2)")),
                 QStringLiteral("1;1"));
        QCOMPARE(OduncMasasi->TabloOdunc->rowCount(), 2);
        QCOMPARE(OduncMasasi->TabloOdunc->item(0, 1)->text(), QStringLiteral("Çalıkuşu (000001)"));
        QVERIFY(OduncMasasi->LabelOduncSayisi->text().contains(QStringLiteral("2")));

        tara(QStringLiteral("X1"));
        QVERIFY(!ustSatirYesil());
        QVERIFY(ustSatir().contains(QStringLiteral("Tanınmayan kod")));
        QCOMPARE(masadaki(), 1);

        // Finding by name: the list shows, the arrows move, Enter picks as a scan would.
        tus(Qt::Key_Escape);
        const int satirlar = satirSayisi();
        tara(QStringLiteral("ışı"));
        QVERIFY(OduncMasasi->ListeBulunan->isVisible());
        QCOMPARE(OduncMasasi->ListeBulunan->item(0)->text(),
                 QStringLiteral("ÜYE: Şule Işık (U000001)"));
        QCOMPARE(satirSayisi(), satirlar);
        tara(QStringLiteral(""));
        QCOMPARE(masadaki(), 1);
        QVERIFY(!OduncMasasi->ListeBulunan->isVisible());
        QCOMPARE(OduncMasasi->TabloOdunc->rowCount(), 2);
        QCOMPARE(boxes->count(), 0);
    }

    // Members first, then titles; the arrows move, Enter picks as a scan would: a
    // member goes on the desk, a book is lent to the member there.
    void adlaBulma() {
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (3, 'Kadir Yaban')"));
        acMasa();
        tara(QStringLiteral("U2"));
        tara(QStringLiteral("aylak"));
        QCOMPARE(OduncMasasi->ListeBulunan->count(), 1);
        QCOMPARE(OduncMasasi->ListeBulunan->item(0)->text(),
                 QStringLiteral("KİTAP: Aylak Adam (000005)"));
        QCOMPARE(satirSayisi(), 1);
        tus(Qt::Key_Return);
        QCOMPARE(ustSatir(), QStringLiteral("VERİLDİ: Aylak Adam (000005) → Ömer Gök (U000002)"));
        QCOMPARE(acik(2), QStringLiteral("3;5"));

        tara(QStringLiteral("YABAN"));
        QCOMPARE(OduncMasasi->ListeBulunan->count(), 2);
        QCOMPARE(OduncMasasi->ListeBulunan->item(0)->text(),
                 QStringLiteral("ÜYE: Kadir Yaban (U000003)"));
        QCOMPARE(OduncMasasi->ListeBulunan->item(1)->text(),
                 QStringLiteral("KİTAP: Yaban (000003)"));
        tus(Qt::Key_Down);
        tus(Qt::Key_Down); // stays on the last
        tus(Qt::Key_Return);
        QVERIFY2(ustSatir().contains(QStringLiteral("Kitap zaten bu üyede")),
                 qPrintable(ustSatir()));
        QCOMPARE(masadaki(), 2);

        // Esc takes the list and the text back, the member stays.
        tara(QStringLiteral("yaban"));
        QVERIFY(OduncMasasi->ListeBulunan->isVisible());
        tus(Qt::Key_Escape);
        QVERIFY(!OduncMasasi->ListeBulunan->isVisible());
        QCOMPARE(OduncMasasi->EditKod->text(), QString());
        QCOMPARE(masadaki(), 2);

        tara(QStringLiteral("yaban"));
        tus(Qt::Key_Down);
        tus(Qt::Key_Up);
        tus(Qt::Key_Return);
        QCOMPARE(masadaki(), 3);
        QVERIFY(!OduncMasasi->ListeBulunan->isVisible());
        QCOMPARE(boxes->count(), 0);
    }

    // A name typed by hand is listed once the typing pauses, before any Enter.
    void yazarkenListelenir() {
        acMasa();
        uitest::type(OduncMasasi->EditKod, QStringLiteral("ömer"));
        QTRY_VERIFY_WITH_TIMEOUT(OduncMasasi->ListeBulunan->isVisible(), 3000);
        QCOMPARE(OduncMasasi->ListeBulunan->item(0)->text(),
                 QStringLiteral("ÜYE: Ömer Gök (U000002)"));
        QCOMPARE(satirSayisi(), 0);
        tus(Qt::Key_Return);
        QCOMPARE(masadaki(), 2);
    }

    // Every refusal: a red line naming the book and the member, the refused sound, and
    // nothing written.
    void retler_data() {
        QTest::addColumn<bool>("uyeli"); // member 1's card scanned first
        QTest::addColumn<QString>("ayar");
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("satir");
        QTest::addColumn<int>("uyeSonra");
        QTest::newRow("unknown code") << true << ""
                                      << "?"
                                      << "Tanınmayan kod" << 1;
        QTest::newRow("unknown book")
            << true << ""
            << "000099"
            << "VERİLMEDİ: 000099 → Şule Işık (U000001). Bu Numarada Bir Kitap Yok!" << 1;
        QTest::newRow("unknown member") << true << ""
                                        << "U000099"
                                        << "U000099: Bu Numarada Bir Üye Yok!" << 0;
        QTest::newRow("out to another member")
            << true << ""
            << "000003"
            << "VERİLMEDİ: Yaban (000003) → Şule Işık (U000001). Bu Kitap Zaten Ödünç "
               "Verilmiş! Kitap 2 numaralı üyede: Ömer Gök (U000002)."
            << 1;
        QTest::newRow("out to this member") << true << ""
                                            << "000004"
                                            << "İade almak için masayı Esc ile boşaltıp" << 1;
        QTest::newRow("most loans") << true << "en_cok"
                                    << "000001"
                                    << "en çok 1 kitap" << 1;
        QTest::newRow("overdue") << true << "gecikme"
                                 << "000001"
                                 << "gecikmiş kitabı olan üyeye kitap verilmez" << 1;
        QTest::newRow("return of a book not lent")
            << false << ""
            << "000001"
            << "İADE ALINMADI: Çalıkuşu (000001). Bu Kitabın İadesi Olamaz!" << 0;
        QTest::newRow("return of no book") << false << ""
                                           << "000099"
                                           << "Bu numarada kitap yok" << 0;
    }
    void retler() {
        QFETCH(bool, uyeli);
        QFETCH(QString, ayar);
        QFETCH(QString, yazilan);
        QFETCH(QString, satir);
        QFETCH(int, uyeSonra);
        if (ayar == QLatin1String("en_cok"))
            ayarlar::yazSayi(bag->baglanti, ayarlar::kEnCokOdunc, 1);
        if (ayar == QLatin1String("gecikme")) {
            ayarlar::yazSayi(bag->baglanti, ayarlar::kGecikmedeVerme, 1);
            tdb->exec(QStringLiteral("UPDATE islem SET islem_tarih = '01.02.2026' WHERE kitap_no "
                                     "= 4"));
        }
        acMasa();
        if (uyeli) {
            tara(QStringLiteral("U000001"));
            QCOMPARE(masadaki(), 1);
        }
        sesler.clear();
        const QString once = dosya();
        tara(yazilan);
        QVERIFY2(ustSatir().contains(satir), qPrintable(ustSatir()));
        QVERIFY(!ustSatirYesil());
        QCOMPARE(sesler, QList<MasaSesi>{MasaSesi::Red});
        QCOMPARE(dosya(), once);
        QCOMPARE(masadaki(), uyeSonra);
        QCOMPARE(boxes->count(), 0);
    }

    // A book number no book has: the line says so once, and nothing of a return.
    void bilinmeyenKitap() {
        acMasa();
        tara(QStringLiteral("000099"));
        QCOMPARE(
            ustSatir(),
            QStringLiteral("İADE ALINMADI: 000099. Bu numarada kitap yok; etiketi denetleyin."));
    }

    // A write another desk holds up: a red line saying nothing changed, no box, and the
    // next scan works.
    void kilitliYazma() {
        acMasa();
        tara(QStringLiteral("U1"));
        const QString once = dosya();
        {
            LockHeldElsewhere kilit(*tdb, *bag->baglanti);
            tara(QStringLiteral("000001"));
        }
        QVERIFY2(ustSatir().contains(QStringLiteral("kaydedilemedi, hiçbir şey değişmedi")),
                 qPrintable(ustSatir()));
        QVERIFY(!ustSatirYesil());
        QCOMPARE(dosya(), once);
        QCOMPARE(boxes->count(), 0);
        tara(QStringLiteral("000001"));
        QVERIFY(ustSatirYesil());
        QCOMPARE(acik(1), QStringLiteral("1;4"));
    }

    // Another card replaces the member; Esc clears the desk: the next book is a return.
    void kartDegisirEscBosaltir() {
        acMasa();
        tara(QStringLiteral("U1"));
        QCOMPARE(OduncMasasi->TabloOdunc->rowCount(), 1);
        tara(QStringLiteral("U2"));
        QCOMPARE(masadaki(), 2);
        QCOMPARE(OduncMasasi->TabloOdunc->item(0, 1)->text(), QStringLiteral("Yaban (000003)"));
        tara(QStringLiteral("00000"), false); // half a code: the first Esc drops it
        tus(Qt::Key_Escape);
        QCOMPARE(OduncMasasi->EditKod->text(), QString());
        QCOMPARE(masadaki(), 2);
        tus(Qt::Key_Escape);
        QCOMPARE(masadaki(), 0);
        QCOMPARE(OduncMasasi->TabloOdunc->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), OduncMasasi->EditKod);
        tara(QStringLiteral("000003"));
        QVERIFY(ustSatir().startsWith(QStringLiteral("İADE ALINDI: Yaban")));
        QCOMPARE(acik(2), QString());
    }

    // Overdue loans are marked in the member's list.
    void gecikenIsaretli() {
        tdb->exec(QStringLiteral("UPDATE islem SET islem_tarih = '01.02.2026' WHERE kitap_no = "
                                 "4"));
        acMasa();
        tara(QStringLiteral("U1"));
        QCOMPARE(OduncMasasi->TabloOdunc->item(0, 3)->text(), QStringLiteral("32 (GECİKMİŞ)"));
        QVERIFY(OduncMasasi->LabelOduncSayisi->text().contains(QStringLiteral("gecikmiş: 1")));
        tara(QStringLiteral("U2"));
        QCOMPARE(OduncMasasi->TabloOdunc->item(0, 3)->text(), QStringLiteral("3"));
    }

    // Two minutes without a scan clear the desk, lines and all; each scan starts the two
    // minutes again.
    void bostaKalinca() {
        acMasa();
        tara(QStringLiteral("U1"));
        saat = kBaslangic.addSecs(100);
        tara(QStringLiteral("000001"));
        saat = kBaslangic.addSecs(219);
        OduncMasasi->bostaysaBosalt();
        QCOMPARE(masadaki(), 1);
        QCOMPARE(satirSayisi(), 2);
        saat = kBaslangic.addSecs(220);
        OduncMasasi->bostaysaBosalt();
        QCOMPARE(masadaki(), 0);
        QCOMPARE(satirSayisi(), 0);
        QCOMPARE(OduncMasasi->TabloOdunc->rowCount(), 0);
        QCOMPARE(acik(1), QStringLiteral("1;4"));
        // The window's own timer does it too.
        tara(QStringLiteral("U2"));
        saat = saat.addSecs(TOduncMasasi::kBostaSaniye);
        QTRY_COMPARE_WITH_TIMEOUT(masadaki(), 0, 3000);
    }

    // The sounds: done and refused, and none when the settings turn them off. The
    // desk's own player never holds the desk up, also with no sound device.
    void sesler_() {
        acMasa();
        tara(QStringLiteral("U1"));
        tara(QStringLiteral("000003"));
        QCOMPARE(sesler, (QList<MasaSesi>{MasaSesi::Tamam, MasaSesi::Red}));
        ayarlar::yazSayi(bag->baglanti, ayarlar::kMasaSesi, 0);
        tara(QStringLiteral("000002"));
        tara(QStringLiteral("000003"));
        QCOMPARE(sesler.size(), 2);
        QCOMPARE(acik(1), QStringLiteral("2;4"));

        ayarlar::yazSayi(bag->baglanti, ayarlar::kMasaSesi, 1);
        masaSesiCal = nullptr;
        QElapsedTimer sure;
        sure.start();
        tara(QStringLiteral("000005"));
        tara(QStringLiteral("000003"));
        QVERIFY(sure.elapsed() < 5000);
        QCOMPARE(acik(1), QStringLiteral("2;4;5"));
        QCOMPARE(boxes->count(), 0);
    }

    // The circulation window takes the codes too: Enter goes book, member, "KİTABI VER";
    // Enter in the return box presses "KİTABI AL". Its lending keeps the library's rules.
    void dolasimPenceresi() {
        QVERIFY(uitest::showActive(Form10));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
        tara(QStringLiteral("000001"));
        QCOMPARE(QApplication::focusWidget(), Form10->DBEdit2);
        tara(QStringLiteral("U000002"));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form10->Panel1->isVisible());
        QCOMPARE(acik(2), QStringLiteral("1;3"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT durum FROM kitap WHERE no = 1")),
                 QStringLiteral("1"));

        QVERIFY(uitest::click(Form10, QStringLiteral("Button4")));
        tara(QStringLiteral("000001"));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(acik(2), QStringLiteral("3"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT durum FROM kitap WHERE no = 1")),
                 QStringLiteral("0"));

        // A member's card in the book box is no book.
        QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
        tara(QStringLiteral("U000002"));
        tara(QStringLiteral("2"));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith(QStringLiteral("Kitap Numarası Geçersiz!")));
        QCOMPARE(acik(2), QStringLiteral("3"));

        // The rule refuses here as at the desk, with nothing written.
        ayarlar::yazSayi(bag->baglanti, ayarlar::kEnCokOdunc, 1);
        const QString once = dosya();
        Form10->DBEdit1->SetText(QStringLiteral("2"));
        Form10->DBEdit2->SetText(QStringLiteral("U2"));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        QCOMPARE(boxes->count(), 2);
        QVERIFY2(boxes->last().text.contains(QStringLiteral("en çok 1 kitap")),
                 qPrintable(boxes->last().text));
        QCOMPARE(dosya(), once);
    }

    // Two desks in two processes, each with its own member, scanning the same five books
    // at once: each book lent once at a time, every loan and lend status in step, and
    // every green line in the file.
    void ikiMasa() {
        tdb->exec(QStringLiteral("DELETE FROM islem"));
        tdb->exec(QStringLiteral("UPDATE kitap SET durum = NULL"));
        QProcess masalar[2];
        for (int i = 0; i < 2; ++i)
            masalar[i].start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--masa"), tdb->dir(), QStringLiteral("3"),
                              QString::number(i + 1)});
        int ver = 0;
        int al = 0;
        for (QProcess& m : masalar) {
            QVERIFY(m.waitForFinished(60000));
            QVERIFY2(m.exitStatus() == QProcess::NormalExit && m.exitCode() == 0,
                     m.readAllStandardError().constData());
            const QStringList satirlar =
                QString::fromUtf8(m.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QVERIFY2(!satirlar.isEmpty(), "bir masa hiç iş yapmadı");
            for (const QString& s : satirlar) {
                ver += s.startsWith(QLatin1String("VER "));
                al += s.startsWith(QLatin1String("AL "));
            }
        }
        qInfo("iki masa: %d verme, %d iade", ver, al);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem")).toInt(), ver);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih <> '0'"))
                     .toInt(),
                 al);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no FROM islem WHERE iade_tarih = '0' "
                                          "GROUP BY kitap_no HAVING count(*) > 1")),
                 QString());
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no FROM kitap WHERE (coalesce(durum, 0) = 1) "
                                          "<> (EXISTS (SELECT 1 FROM islem WHERE islem.kitap_no "
                                          "= kitap.no AND iade_tarih = '0'))")),
                 QString());
    }
};

namespace {

// One desk of ikiMasa: the program's own windows, headless, on the database of DIZIN,
// for SANIYE seconds scanning member UYE's card and a random book of 1..5, or a random
// book with the desk cleared. Prints "VER <kitap>" or "AL <kitap>" for each green line.
int masaSureci(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    QDir::setCurrent(args.at(2));
    const int saniye = args.at(3).toInt();
    const int uye = args.at(4).toInt();
    int sonuc = 0;
    try {
        uygulama::olustur();
        ui::app().setScripted(true);
        oturum_personel_no = 1;
        masaSesiCal = [](MasaSesi) {};
        oduncMasasiPenceresi(Form3);
        QElapsedTimer sure;
        sure.start();
        while (sure.elapsed() < saniye * 1000LL) {
            const int kitap = QRandomGenerator::global()->bounded(5) + 1;
            const bool vermek = QRandomGenerator::global()->bounded(2) == 0;
            if (vermek)
                OduncMasasi->okut(kod::uye(uye));
            else
                OduncMasasi->bosalt();
            OduncMasasi->okut(kod::kitap(kitap));
            QListWidgetItem* s = OduncMasasi->ListeSatirlar->item(0);
            if (s->data(Qt::UserRole).toBool()) {
                std::printf("%s %d\n", vermek ? "VER" : "AL", kitap);
                std::fflush(stdout);
            } else if (s->text().contains(QStringLiteral("kaydedilemedi"))) {
                std::fprintf(stderr, "%s\n", qPrintable(s->text()));
            }
            QCoreApplication::processEvents();
        }
        if (!ui::app().boxes().isEmpty()) {
            std::fprintf(stderr, "kutu: %s\n", qPrintable(ui::app().boxes().constLast().text));
            sonuc = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        sonuc = 1;
    }
    masaSesiCal = nullptr;
    uygulama::yokEt();
    return sonuc;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--masa") == 0)
        return masaSureci(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    MasaTest t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_forms_masa.moc"
