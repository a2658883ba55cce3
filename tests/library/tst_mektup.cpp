// The overdue letters on both engines: who gets one and with which books, read back from
// the PDF page by page; the address inside the envelope's window; the levels across runs
// with a fixed clock; and when the letters are recorded (a save, a print) or not (a
// preview, a failed save, a refused commit, another desk's letters meanwhile).
#include "data/Unit2.h"
#include "data/kurulum.h"
#include "data/tarih.h"
#include "forms/mektup_komutu.h"
#include "library/ayarlar.h"
#include "library/mektup.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/ui/form.h"
#include "print/mektup_baski.h"
#include "testsupport.h"
#include "uitest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Every loan's age is counted back from this day, and init() sets the clock to it, so days late
// and return dates come out the same on whatever day the tests run.
const QDate kBugun(2026, 3, 20);
// One number for every member that uye() writes, so sayfalar() can check with a single search that
// it is printed on no page.
const QString kTc = QStringLiteral("12345678901");

// Joins the words of a page with single blanks, whatever line they stood on, so a phrase that the
// print wraps, such as the sentence with the return date, can still be looked for as one string.
QString metin(const PdfPage& sayfa) {
    QStringList s;
    for (const Word& w : sayfa)
        s << w.text;
    return s.join(QLatin1Char(' '));
}

// The day as the loans table stores it, as text: gunOnce(30) is 18 February 2026, thirty days
// before kBugun.
QString gunOnce(int gun) {
    return tarih::metin(kBugun.addDays(-gun));
}

} // namespace

// Each data row works on its own database: init() makes it in tdb, opens it as a library in veri
// and stops the clock. The helpers write members, books and loans straight through tdb, while the
// letters are chosen and recorded through veri's connection, so what the code under test wrote is
// read back from the other side.
class MektupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    // Works on tdb's database, so it is opened after tdb and must be closed before it. eskiDosya()
    // and sunucuyaAktarim() also close it before they drop tables.
    std::unique_ptr<Tbag> veri;
    QTemporaryDir pdfDir;

    // Looks the connection up at each call, so it follows a veri that was opened again; it must
    // not be called while veri is empty.
    db::Connection* b() const { return veri->baglanti; }
    // The clock stands at ten in the morning of the given day and does not run on; the day is
    // captured by value, so it holds until the next call or until cleanup() takes the clock away.
    void saat(const QDate& gun) {
        tarih::saatiAyarla([gun] { return QDateTime(gun, QTime(10, 0)); });
    }
    // The address comes before the phone here, though the INSERT has them the other way round; the
    // list of values below swaps them, so keep the two orders apart when adding a column.
    void uye(int no, const QString& ad, const QString& adres, const QString& tel = {}) const {
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, tc_no, telefon_no, adres, "
                                 "kayit_tarih) VALUES (?, ?, ?, ?, ?, '01.01.2020')"),
                  {no, ad, kTc, tel, adres});
    }
    // The book is written as already lent (durum 1), since the loan that odunc() adds goes
    // straight into the table and does not touch the book.
    void kitap(int no, const QString& ad, const QString& yazar = QStringLiteral("Yazar")) const {
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, yazar, durum) VALUES (?, ?, ?, 1)"),
                  {no, ad, yazar});
    }
    // A loan as the marking pass and the desk leave it.
    int odunc(int uyeNo, int kitapNo, int gunOnce, const QString& bayrak = QStringLiteral("1"),
              const QString& iade = QStringLiteral("0")) const {
        // The parameter gunOnce hides the function of that name, hence the :: below. The late flag
        // is stored as given and not worked out from the days, so a caller has to keep the two in
        // step: 3 days goes with "0", 30 days with "1".
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no, gunu_dolan) VALUES (?, ?, ?, ?, 1, ?)"),
                  {::gunOnce(gunOnce), iade, uyeNo, kitapNo, bayrak});
        // The highest number is the row just inserted, as nothing else adds loans between the two
        // statements. Tests use it to say which loans a letter names.
        return tdb->scalar(QStringLiteral("SELECT max(no) FROM islem")).toInt();
    }
    // Closes the loan and clears its late flag together, as a real return does. The date is kBugun
    // even when saat() has moved the clock, and the book's durum stays as it was.
    void iadeEt(int islemNo) const {
        tdb->exec(QStringLiteral("UPDATE islem SET iade_tarih = ?, gunu_dolan = '0' WHERE no = ?"),
                  {tarih::metin(kBugun), islemNo});
    }
    // Prints the prepared letters and reads the file back. The folder is shared by all tests of
    // the run, so the old file goes first: otherwise a print that wrote nothing would pass with
    // the pages of an earlier one.
    QList<PdfPage> pdf(const mektup::Hazirlik& h, const QString& ad = QStringLiteral("m.pdf")) {
        const QString yol = pdfDir.filePath(ad);
        QFile::remove(yol);
        mektup::Baski(h).pdfYaz(yol);
        return readPdf(yol);
    }
    int mektupSayisi() const { return tdb->count(QStringLiteral("mektup")); }

    // Four members with letters (two of one name), one without an address, one whose
    // loans are not flagged, and loans that must not show: returned, or not flagged.
    void ornekUyeler() {
        // The numbers run against the alphabet on purpose: the letters are expected by name,
        // Ahmet, Ahmet, Çağla, Zeynep, which is members 2, 4, 3, 1. The two of one name follow
        // their numbers.
        uye(1, QStringLiteral("Zeynep Çelik"), QStringLiteral("Gül Sok. No: 3\nKadıköy/İstanbul"));
        uye(2, QStringLiteral("Ahmet Şahin"), QStringLiteral("Lale Cad. 12 Çankaya/Ankara"));
        uye(3, QStringLiteral("Çağla Öz"), QStringLiteral("Işık Mah. 7 Ödemiş/İzmir"));
        uye(4, QStringLiteral("Ahmet Şahin"), QStringLiteral("Menekşe Sok. 1 Bornova/İzmir"));
        // An address of blanks counts as none, so this member belongs in the list without
        // addresses and gets no letter.
        uye(5, QStringLiteral("Ömer Yıldız"), QStringLiteral("   "),
            QStringLiteral("0555 111 22 33"));
        // Has an address but no flagged loan, so the name must appear neither on a letter nor on
        // the last page.
        uye(6, QStringLiteral("Deniz Ak"), QStringLiteral("Çınar Sok. 9"));
        // Stopping at nine keeps the titles apart in a plain text search: with a tenth book,
        // "Kitap1" would also be found in "Kitap10".
        for (int i = 1; i <= 9; ++i)
            kitap(i, QStringLiteral("Kitap%1 Ğüşiöç").arg(i), QStringLiteral("Yazar%1").arg(i));
        // The members with an address have five flagged open loans: two of member 1 and one each
        // of members 2, 3 and 4. That is the 5 which kayit() expects to be recorded; member 5's
        // loan does not count, as no letter goes out for it.
        odunc(1, 1, 30);
        odunc(1, 2, 20);
        iadeEt(odunc(1, 3, 25));             // returned: not named
        odunc(1, 4, 3, QStringLiteral("0")); // not late: not named
        odunc(2, 5, 16);
        odunc(3, 6, 40);
        odunc(4, 7, 18);
        odunc(5, 8, 22);
        odunc(6, 9, 2, QStringLiteral("0"));
    }

private slots:
    // Global data rows: Qt Test runs each test below once for every engine, combined with each of
    // the test's own rows.
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        tdb = engineDb(false, &skip);
        // engineDb() gives nothing when the engine cannot be had here, with the reason in skip;
        // the row is then skipped instead of failing.
        if (!tdb)
            QSKIP(qPrintable(skip));
        veri = std::make_unique<Tbag>(nullptr, tdb->path());
        saat(kBugun);
    }
    void cleanup() {
        // The clock, the scripted PDF path and the preview count belong to the whole process and
        // not to this object, so they would leak into the next row if left set.
        tarih::saatiAyarla(nullptr);
        report::Report::setScriptedPdfPath({});
        report::Report::resetPreviews();
        // The library's connection closes before the database under it is taken away.
        veri.reset();
        tdb.reset();
    }

    // Each page of the PDF: whose letter, which books, and nobody else's.
    void sayfalar_data() {
        QTest::addColumn<int>("sayfa");
        QTest::addColumn<QStringList>("var");
        QTest::addColumn<QStringList>("yok");
        // Two members share this name, so the number, the book and the address have to tell them
        // apart: neither the other's Kitap7 nor his street may stand here.
        QTest::newRow("Ahmet Şahin 2") << 0
                                       << QStringList{"Ahmet Şahin", "Üye no: 2", "HATIRLATMA",
                                                      "Kitap5 Ğüşiöç", "Lale Cad. 12"}
                                       << QStringList{"Kitap7", "Kitap1", "Menekşe"};
        QTest::newRow("Ahmet Şahin 4")
            << 1
            << QStringList{"Ahmet Şahin", "Üye no: 4", "Kitap7", "Menekşe Sok. 1 Bornova/İzmir"}
            << QStringList{"Kitap5", "Lale"};
        // 40 is the age in days given to the loan of book 6.
        QTest::newRow("Çağla Öz") << 2 << QStringList{"Çağla Öz", "Kitap6", "Işık Mah. 7", "40"}
                                  << QStringList{"Kitap5", "Kitap1"};
        // Kitap3 was returned and Kitap4 is not flagged, both this member's own; Kitap9 is another
        // member's. The address has a line break, so its two halves are looked for separately.
        QTest::newRow("Zeynep Çelik: only the flagged open loans")
            << 3
            << QStringList{"Zeynep Çelik", "Kitap1", "Kitap2", "Gül Sok. No: 3", "Kadıköy/İstanbul"}
            << QStringList{"Kitap3", "Kitap4", "Kitap9"};
        // Pages count from 0, so 4 is the sheet after the four letters.
        QTest::newRow("no address: on the last page with the phone")
            << 4 << QStringList{"ADRESİ OLMAYAN ÜYELER", "Ömer Yıldız", "0555 111 22 33"}
            << QStringList{"HATIRLATMA", "Deniz Ak", "Zeynep"};
    }
    void sayfalar() {
        QFETCH(int, sayfa);
        QFETCH(QStringList, var);
        QFETCH(QStringList, yok);
        ornekUyeler();
        const mektup::Hazirlik h =
            mektup::hazirla(b(), tarih::simdi(), QStringLiteral("Ayşe Işık"));
        // Four letters of one page each and one sheet for the member without an address make the
        // five pages checked below.
        QCOMPARE(h.mektuplar.size(), std::size_t(4));
        QCOMPARE(h.adressiz.size(), std::size_t(1));
        const QList<PdfPage> sayfalar = pdf(h);
        QCOMPARE(sayfalar.size(), 5);
        // Checked on all pages and in every row, the last sheet included: the identity number must
        // not leave the library on paper.
        for (const PdfPage& s : sayfalar)
            QVERIFY2(!metin(s).contains(kTc), qPrintable(metin(s)));
        const QString t = metin(sayfalar.at(sayfa));
        for (const QString& v : var)
            QVERIFY2(t.contains(v), qPrintable(v + QStringLiteral(" not in: ") + t));
        for (const QString& v : yok)
            QVERIFY2(!t.contains(v), qPrintable(v + QStringLiteral(" in: ") + t));
        // The letters carry the name passed to hazirla() and count their own pages, so each says
        // 1/1 and not its place among the five. The last sheet is no letter and is left out.
        if (sayfa < 4) {
            QVERIFY(t.contains(QStringLiteral("Ayşe Işık")));
            QVERIFY(t.contains(QStringLiteral("Sayfa 1/1")));
        }
    }

    // The name and every word of the address stand inside the window field, on every
    // letter: short, with line breaks, 500 letters long, with Turkish letters.
    void adresPencerede_data() {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("adres");
        QTest::newRow("short") << QStringLiteral("Ali Veli") << QStringLiteral("Çarşı Cad. 5");
        QTest::newRow("lines") << QStringLiteral("Şükrü Öğüt")
                               << QStringLiteral(
                                      "Gül Sok. No: 3/4\nİnönü Mah.\n35000 Ödemiş/İZMİR");
        QString uzun;
        // Ten words of 10 characters and 37 of 11 make 507, so the loop ends after 47 words;
        // cutting at 500 leaves "Soka" of the last one. The address thus also ends in the middle
        // of a word.
        for (int i = 0; uzun.size() < 500; ++i)
            uzun += QStringLiteral("Sokakğüş%1 ").arg(i);
        QTest::newRow("500 letters")
            << QStringLiteral("Ayşegül Işıkçı Karaçöl") << uzun.left(500).trimmed();
        // No blank to break the line at, so the print has to divide the word itself to keep it
        // inside the window; the pieces are put together again in okunan.
        QTest::newRow("one long word")
            << QStringLiteral("Ece Su") << QStringLiteral("Ç").repeated(120);
    }
    void adresPencerede() {
        QFETCH(QString, ad);
        QFETCH(QString, adres);
        uye(1, ad, adres);
        kitap(1, QStringLiteral("Bir Kitap"));
        odunc(1, 1, 30);
        const QList<PdfPage> sayfalar = pdf(mektup::hazirla(b(), tarih::simdi(), {}));
        QCOMPARE(sayfalar.size(), 1);
        const PdfPage& s = sayfalar.first();
        QString okunan;
        for (const Word& w : s) {
            // Passes over the body of the letter, below or to the right of the window. The margin
            // of 5 here, and of 10 above, keeps a word that has slipped just over the edge in the
            // check, so it fails instead of being taken for other text.
            if (w.top > mektup::kPencere.bottom() + 5 || w.left > mektup::kPencere.right())
                continue;
            if (w.top < mektup::kPencere.top() - 10)
                continue; // the letterhead
            // The whole box of the word must fit, not just its starting corner, so a line running
            // out on the right fails too. A word that strayed beyond the margins was passed over
            // above, but is then missing from okunan and fails the last comparison.
            QVERIFY2(mektup::kPencere.contains(
                         QRectF(w.left, w.top, w.right - w.left, w.bottom - w.top)),
                     qPrintable(QStringLiteral("%1 outside the window: %2").arg(w.text, dump(s))));
            okunan += w.text;
        }
        // All of it, in order, with its Turkish letters (the blanks apart).
        QString beklenen = ad + adres;
        // The words read from the PDF carry no blanks or line breaks, so these are taken out of
        // the expected text too. The order and each letter still have to match.
        beklenen.remove(QRegularExpression(QStringLiteral("\\s")));
        QCOMPARE(okunan, beklenen);
    }

    // A member with 60 books: two pages, the heading and the columns again on the second,
    // every book once.
    void altmisKitap() {
        uye(1, QStringLiteral("Çok Okuyan"), QStringLiteral("Uzun Sok. 1"));
        uye(2, QStringLiteral("Sonraki Üye"), QStringLiteral("Kısa Sok. 2"));
        for (int i = 1; i <= 61; ++i) {
            kitap(i, QStringLiteral("Başlık%1").arg(i));
            // Books 1 to 60 go to the first member and 61 to the second. The ages run from 20 to
            // 24 days, twelve of the sixty on each, so many loans share a date and none may be
            // lost or doubled for it.
            odunc(i <= 60 ? 1 : 2, i, 20 + i % 5);
        }
        const mektup::Hazirlik h = mektup::hazirla(b(), tarih::simdi(), {});
        const QList<PdfPage> s = pdf(h);
        QCOMPARE(s.size(), 3);
        // The letter is counted from 0 and the page from 1: the first letter fills pages 1 and 2,
        // so the second begins on page 3.
        QCOMPARE(mektup::Baski(h).ilkSayfasi(1), 3);
        const QString ilk = metin(s[0]), ikinci = metin(s[1]);
        QVERIFY(ilk.contains(QStringLiteral("HATIRLATMA")) &&
                ilk.contains(QStringLiteral("Sayfa 1/2")));
        QVERIFY(ikinci.contains(QStringLiteral("HATIRLATMA (devamı)")));
        QVERIFY(ikinci.contains(QStringLiteral("Kitap Adı")));
        QVERIFY(ikinci.contains(QStringLiteral("Sayfa 2/2")));
        QVERIFY(ikinci.contains(QStringLiteral("Saygılarımızla")));
        // The closing belongs to the end of the letter, so it may not be printed at the foot of a
        // page that is followed by another.
        QVERIFY(!ilk.contains(QStringLiteral("Saygılarımızla")));
        for (int i = 1; i <= 60; ++i) {
            const QString w = QStringLiteral("Başlık%1").arg(i);
            // The sum allows the page break to fall anywhere in the list. The count has to go by
            // whole words, as Başlık1 also begins Başlık10 to Başlık19.
            QCOMPARE(occurrences(s[0], w) + occurrences(s[1], w), 1);
        }
        QCOMPARE(occurrences(s[2], QStringLiteral("Başlık61")), 1);
        QVERIFY(metin(s[2]).contains(QStringLiteral("Sonraki Üye")));
    }

    // The settings in the text: the day to return by, and the no-loan rule when it is on.
    void ayarlarMetinde_data() {
        QTest::addColumn<int>("iadeGunu");
        QTest::addColumn<bool>("kural");
        QTest::newRow("default days, no rule") << 0 << false;
        QTest::newRow("10 days, rule on") << 10 << true;
    }
    void ayarlarMetinde() {
        QFETCH(int, iadeGunu);
        QFETCH(bool, kural);
        // With 0 the setting is not written at all, so that row tests the default of a library
        // that has never set it.
        if (iadeGunu)
            ayarlar::yazSayi(b(), ayarlar::kMektupIadeGunu, iadeGunu);
        if (kural)
            ayarlar::yaz(b(), ayarlar::kGecikmedeVerme, QStringLiteral("1"));
        ayarlar::kutuphaneAdiniYaz(b(), QStringLiteral("Işıklı Köy Kütüphanesi"));
        uye(1, QStringLiteral("Ali"), QStringLiteral("Adres 1"));
        kitap(1, QStringLiteral("K"));
        odunc(1, 1, 30);
        const QString t = metin(pdf(mektup::hazirla(b(), tarih::simdi(), {})).first());
        // Without the setting the letter gives 7 days, to 27 March 2026; with 10 it is 30 March.
        const QString gun = tarih::metin(kBugun.addDays(iadeGunu ? iadeGunu : 7));
        QVERIFY2(t.contains(QStringLiteral("en geç %1 tarihine kadar").arg(gun)), qPrintable(t));
        // Compared with kural, so the sentence must be missing when the rule is off as well as
        // present when it is on.
        QCOMPARE(t.contains(QStringLiteral("yeni kitap verilmemektedir")), kural);
        // From the command line the library's name alone signs.
        QVERIFY(t.contains(QStringLiteral("Saygılarımızla, Işıklı Köy Kütüphanesi")));
    }

    // Levels across runs with a fixed clock: up one per letter about the same loans once
    // the days have passed, none before; SON UYARI stays; a returned loan drops out, a new
    // late loan joins; a member whose earlier loans all came back starts again.
    void seviyeler() {
        // Five days between letters, so the runs on days 0, 5, 10 and 15 each fall exactly when
        // the next letter is due.
        ayarlar::yazSayi(b(), ayarlar::kMektupAraGunu, 5);
        uye(1, QStringLiteral("Ali Can"), QStringLiteral("Adres 1"));
        uye(2, QStringLiteral("Banu Er"), QStringLiteral("Adres 2"));
        for (int i = 1; i <= 6; ++i)
            kitap(i, QStringLiteral("Kitap%1").arg(i));
        const int a1 = odunc(1, 1, 30), a2 = odunc(1, 2, 30);
        const int b1 = odunc(2, 3, 30);

        struct Adim {
            int gun;          // after kBugun
            QString beklenen; // member:level:loans ...; "-" waiting
        };
        // Moves the clock and chooses the letters without recording them, then writes the choice
        // as one line, so a whole run is compared at once. On day 0 that is "1:1:a1,a2 2:1:b1"
        // with the loan numbers filled in.
        const auto durum = [&](int gun) {
            saat(kBugun.addDays(gun));
            const mektup::Hazirlik h = mektup::hazirla(b(), tarih::simdi(), {});
            QStringList s;
            for (const mektup::Mektup& m : h.mektuplar) {
                QStringList k;
                for (const mektup::Kitap& x : m.kitaplar)
                    k << QString::number(x.islemNo);
                s << QStringLiteral("%1:%2:%3")
                         .arg(m.uyeNo)
                         .arg(m.seviye)
                         .arg(k.join(QLatin1Char(',')));
            }
            // Counts members and not loans: three loans are open on day 0, yet the line reads
            // "bekleyen 2".
            if (h.bekleyen)
                s << QStringLiteral("bekleyen %1").arg(h.bekleyen);
            return std::make_pair(h, s.join(QLatin1Char(' ')));
        };
        // The same choice, but recorded, so the next call sees these letters as sent. The order of
        // the calls below therefore matters: each expected level rests on the runs before it.
        const auto kayit = [&](int gun) {
            auto [h, s] = durum(gun);
            mektup::kaydet(b(), h);
            return s;
        };
        const QString L = QStringLiteral("%1:%2:%3");
        QCOMPARE(kayit(0), L.arg(1).arg(1).arg(QStringLiteral("%1,%2").arg(a1).arg(a2)) +
                               QLatin1Char(' ') + L.arg(2).arg(1).arg(b1));
        // Asked again the same day (a preview): still waiting, nothing recorded since.
        QCOMPARE(durum(0).second, QStringLiteral("bekleyen 2"));
        // One day short of the five, so both members still wait; on day 5 they are due.
        QCOMPARE(durum(4).second, QStringLiteral("bekleyen 2"));
        // Ali returns a2 and a new loan becomes late; Banu returns hers and another is late.
        iadeEt(a2);
        // Ali still has a1 from his last letter, so he goes on to level 2 and the new loan joins
        // at that level. Banu has nothing left of hers, so she is back at level 1 with b2,
        // although she had a letter before.
        const int a3 = odunc(1, 4, 20);
        iadeEt(b1);
        const int b2 = odunc(2, 5, 16);
        QCOMPARE(kayit(5), L.arg(1).arg(2).arg(QStringLiteral("%1,%2").arg(a1).arg(a3)) +
                               QLatin1Char(' ') + L.arg(2).arg(1).arg(b2));
        QCOMPARE(kayit(10), L.arg(1).arg(3).arg(QStringLiteral("%1,%2").arg(a1).arg(a3)) +
                                QLatin1Char(' ') + L.arg(2).arg(2).arg(b2));
        // Ali was at 3 already and stays there; Banu, one step behind since she began again,
        // reaches it now.
        QCOMPARE(kayit(15), L.arg(1).arg(3).arg(QStringLiteral("%1,%2").arg(a1).arg(a3)) +
                                QLatin1Char(' ') + L.arg(2).arg(3).arg(b2));
        // The headings as printed.
        saat(kBugun.addDays(20));
        // Day 20 is printed but not recorded, so it adds nothing to the counts below.
        const QList<PdfPage> s = pdf(mektup::hazirla(b(), tarih::simdi(), {}));
        QCOMPARE(s.size(), 2);
        QVERIFY(metin(s[0]).contains(QStringLiteral("SON UYARI")));
        QVERIFY(metin(s[0]).contains(QStringLiteral("Bu son uyarımızdır")));
        // Recorded: the letters and the loans each named.
        QCOMPARE(mektupSayisi(), 8);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT seviye FROM mektup WHERE uye_no = 1 ORDER BY no"),
                           {}, QStringLiteral(" ")),
                 QStringLiteral("1 2 3 3"));
        // Ali's four letters name two loans each and Banu's four name one: 12 rows.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM mektup_islem")).toInt(),
                 4 * 2 + 4);
        // Each letter bears the day on the clock when it was chosen, not one date for all.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT tarih FROM mektup WHERE uye_no = 2 ORDER BY no"),
                           {}, QStringLiteral(" ")),
                 QStringList({tarih::metin(kBugun), tarih::metin(kBugun.addDays(5)),
                              tarih::metin(kBugun.addDays(10)), tarih::metin(kBugun.addDays(15))})
                     .join(QLatin1Char(' ')));
    }

    // The admin panel's command: a preview records nothing; a PDF saved from it records
    // once; a save that fails or a commit that is refused records nothing and says so.
    void kayit_data() {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<bool>("kaydedilir");
        QTest::newRow("preview only") << QStringLiteral("onizleme") << false;
        QTest::newRow("saved as PDF") << QStringLiteral("pdf") << true;
        QTest::newRow("unwritable folder") << QStringLiteral("yazilamaz") << false;
        QTest::newRow("refused commit") << QStringLiteral("red") << false;
    }
    void kayit() {
        QFETCH(QString, durum);
        QFETCH(bool, kaydedilir);
        ornekUyeler();
        uitest::Boxes kutular;
        // The folders in the second path do not exist, so the PDF cannot be created there.
        const QString yol = durum == QLatin1String("yazilamaz")
                                ? pdfDir.filePath(QStringLiteral("yok/olmayan/m.pdf"))
                                : pdfDir.filePath(QStringLiteral("kayit.pdf"));
        // pdfDir outlives the rows, so a file from an earlier row would make the check for a saved
        // PDF pass by itself.
        QFile::remove(yol);
        // With a path set, the preview goes on to save the PDF there; left unset, it is only
        // shown, which is the case that must record nothing.
        if (durum != QLatin1String("onizleme"))
            report::Report::setScriptedPdfPath(yol);
        report::Report::resetPreviews();
        {
            // Lives just for this block: the commits are refused while the command runs and let
            // through again before the tables are read.
            std::optional<RefusedCommits> red;
            if (durum == QLatin1String("red"))
                red.emplace(*tdb, *b());
            mektupKomutu(b(), 0);
        }
        // The preview comes up once in every case, also where the save or the recording then
        // fails.
        QCOMPARE(report::Report::previewCount(), 1);
        QCOMPARE(report::Report::lastPreview()->pageCount, 5);
        QCOMPARE(mektupSayisi(), kaydedilir ? 4 : 0);
        // Five loans in four letters, as Zeynep's names two. Ömer is on the printed last page but
        // is not recorded, having been sent nothing.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM mektup_islem")).toInt(),
                 kaydedilir ? 5 : 0);
        if (durum == QLatin1String("pdf")) {
            QVERIFY(QFile::exists(yol));
            QCOMPARE(kutular.count(), 1);
            QVERIFY2(kutular.last().text.contains(QStringLiteral("4 mektup")),
                     qPrintable(kutular.last().text));
            // All four are first letters, so the box counts them all under the first level.
            QVERIFY(kutular.last().text.contains(QStringLiteral("4 HATIRLATMA")));
            // The same letters again the same day: nothing new to send.
            mektupKomutu(b(), 0);
            // The path is still set, so letters chosen a second time would have been saved and
            // recorded, making 8.
            QCOMPARE(mektupSayisi(), 4);
        } else if (durum == QLatin1String("onizleme")) {
            QCOMPARE(kutular.count(), 0);
        } else {
            // Exactly one error box, so a failure is neither silent nor reported twice.
            QCOMPARE(kutular.errors(), 1);
            if (durum == QLatin1String("red"))
                QVERIFY2(kutular.last().text.contains(QStringLiteral("hiçbiri kaydedilmedi")),
                         qPrintable(kutular.last().text));
            else
                QVERIFY(!QFile::exists(yol));
        }
    }

    // Recording is refused, with nothing written, when another desk recorded letters
    // after these were chosen, or holds the write lock.
    void baskaMasa_data() {
        QTest::addColumn<bool>("kilit");
        QTest::newRow("letters recorded meanwhile") << false;
        QTest::newRow("lock held") << true;
    }
    void baskaMasa() {
        QFETCH(bool, kilit);
        ornekUyeler();
        // Chosen before the other desk acts; kaydet() below gets this choice when it is already
        // out of date, or while the lock is held.
        const mektup::Hazirlik h = mektup::hazirla(b(), tarih::simdi(), {});
        std::unique_ptr<LockHeldElsewhere> kilitli;
        if (kilit)
            kilitli = std::make_unique<LockHeldElsewhere>(*tdb, *b());
        else
            tdb->exec(QStringLiteral("INSERT INTO mektup (uye_no, tarih, seviye) VALUES (2, ?, 1)"),
                      {tarih::metin(kBugun)});
        // What the table holds without any letter of ours: the row the other desk wrote, or none
        // where it merely held the lock.
        const int once = kilit ? 0 : 1;
        try {
            mektup::kaydet(b(), h);
            QFAIL("recorded");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("hiçbiri kaydedilmedi")),
                     qPrintable(e.message()));
            // Only here did another desk record letters, so only here must the message name it as
            // the reason.
            if (!kilit)
                QVERIFY(e.message().contains(QStringLiteral("başka bir masa")));
        }
        // The lock is let go before the tables are read and the letters recorded again; that
        // second recording could not be written while it is held.
        kilitli.reset();
        QCOMPARE(mektupSayisi(), once);
        // The other desk's row was written without loans, so any row here would be left over from
        // the refused recording.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM mektup_islem")).toInt(), 0);
        // Chosen again, they are recorded.
        mektup::kaydet(b(), mektup::hazirla(b(), tarih::simdi(), {}));
        // All four again, also for member 2: the other desk's letter names no loan of his, so it
        // does not make him wait. That gives 5 in the first row and 4 in the second.
        QCOMPARE(mektupSayisi(), once + 4);
    }

    // A library made before the letters gets their tables when it is opened.
    void eskiDosya() {
        if (tdb->server())
            QSKIP("the file's case; the server's runs in the set-up tests");
        // Closed so that the tables are dropped with no library open on the file; opening it anew
        // below is what has to bring them back.
        veri.reset();
        tdb->exec(QStringLiteral("DROP TABLE mektup"));
        tdb->exec(QStringLiteral("DROP TABLE mektup_islem"));
        veri = std::make_unique<Tbag>(nullptr, tdb->path());
        QCOMPARE(mektupSayisi(), 0);
        // SQLite drops a table's indexes along with it, so both names found here were made by the
        // opening and not left from before.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                            "('mektup_uye', 'mektup_islem_mektup')"))
                     .toInt(),
                 2);
    }

    // Moving a file library to a server takes its settings and letters along.
    void sunucuyaAktarim() {
        if (!tdb->server())
            QSKIP("needs the server");
        TestDb dosya;
        {
            // Opened in a block of its own, so the library is closed before rows are added to the
            // file and it is copied.
            Tbag d(nullptr, dosya.path());
            ayarlar::kutuphaneAdiniYaz(d.baglanti, QStringLiteral("Çınar Kütüphanesi"));
            ayarlar::yazSayi(d.baglanti, ayarlar::kMektupAraGunu, 3);
        }
        dosya.exec(QStringLiteral(
            "INSERT INTO mektup (uye_no, tarih, seviye) VALUES (1, '01.02.2026', 2)"));
        dosya.exec(QStringLiteral("INSERT INTO mektup_islem (mektup_no, islem_no) VALUES (1, 7)"));
        // An older file without the letters' tables copies too.
        TestDb eski;
        eski.exec(QStringLiteral("DROP TABLE mektup_islem"));
        for (TestDb* kaynak : {&dosya, &eski}) {
            // Its connection is to the schema dropped next. It stays closed for the rest of the
            // test, so b() cannot be used from here on.
            veri.reset();
            // Both sources are copied into an empty server, so nothing of the first copy can stand
            // in for the second. The message level keeps PostgreSQL's notices about the cascade
            // out of the output.
            tdb->server()->exec(QStringLiteral("SET client_min_messages = warning; DROP SCHEMA "
                                               "public CASCADE; CREATE SCHEMA public"));
            db::Connection sunucu;
            sunucu.OpenServer(tdb->server()->uri());
            const auto sayilar = kurulum::sunucuyaAktar(kaynak->path(), sunucu);
            QStringList adlar;
            for (const auto& [ad, sayi] : sayilar)
                adlar << ad;
            // Expected from both files: the older one lacks just mektup_islem, and that must not
            // keep the other tables from being copied.
            QVERIFY(adlar.contains(QStringLiteral("ayarlar")) &&
                    adlar.contains(QStringLiteral("mektup")));
            if (kaynak == &dosya) {
                QCOMPARE(tdb->rows(
                             QStringLiteral("SELECT anahtar, deger FROM ayarlar ORDER BY anahtar")),
                         QStringLiteral("kutuphane.ad/Çınar Kütüphanesi;mektup.ara_gunu/3"));
                QCOMPARE(tdb->rows(QStringLiteral("SELECT no, uye_no, tarih, seviye FROM mektup")),
                         QStringLiteral("1/1/01.02.2026/2"));
                QCOMPARE(tdb->rows(QStringLiteral("SELECT mektup_no, islem_no FROM mektup_islem")),
                         QStringLiteral("1/7"));
                // The numbering goes on past the copied letters.
                QCOMPARE(db::runWrite(&sunucu,
                                      QStringLiteral("INSERT INTO mektup (uye_no, tarih, seviye) "
                                                     "VALUES (1, '02.02.2026', 3) RETURNING no"))
                             .first()
                             .first()
                             .toInt(),
                         2);
            } else {
                // The table missing from the file still exists on the server, empty; without it
                // this query would fail.
                QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM mektup_islem")).toInt(),
                         0);
            }
        }
    }
};

// Needs the full application object and not the guiless one, as the tests print, show previews and
// open message boxes.
QTEST_MAIN(MektupTest)
#include "tst_mektup.moc"
