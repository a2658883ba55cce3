// Book labels and member cards: every printed label scans back to its own code in sheet
// order, falls on the sheet's measures, keeps its letters when cut; bad input prints
// nothing. The codes typed or scanned back are read the same way everywhere.
#include "data/Unit2.h"
#include "forms/etiket_penceresi.h"
#include "library/ayarlar.h"
#include "library/etiket.h"
#include "library/kod.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/report/barkod.h"
#include "platform/report/report.h"
#include "print/etiket_baski.h"
#include "testsupport.h"
#include "uitest.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The pages of a PDF as pictures at 300 dpi.
QList<QImage> resimler(const QString& pdf, const QString& klasor) {
    // The pictures are picked up by the pattern s-*.png, so `klasor` must hold none from an
    // earlier run; callers pass a new temporary directory each time. If the tool fails or takes
    // over two minutes the list is empty, which the callers' check of the page count catches.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
             QStringLiteral("-png"), pdf, klasor + QStringLiteral("/s")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    // pdftoppm pads the page numbers in its file names to equal length, so sorting by name gives
    // the order of the pages, and index 0 is the first page.
    QList<QImage> out;
    QDir d(klasor);
    for (const QString& ad : d.entryList({QStringLiteral("s-*.png")}, QDir::Files, QDir::Name))
        out << QImage(d.filePath(ad));
    return out;
}

// What a barcode reader finds in each picture, one list of codes per picture, in order.
QList<QStringList> oku(const QStringList& dosyalar) {
    QProcess p;
    // All kinds of barcode are switched off first and Code 128 alone is switched on again, in that
    // order, so that bars or letters misread as another kind can't add codes to the result.
    p.start(QStringLiteral("zbarimg"),
            QStringList{QStringLiteral("--xml"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                        QStringLiteral("-Scode128.enable")} +
                dosyalar);
    // The result of the wait isn't looked at: a run that breaks off yields too few codes, and the
    // callers compare the codes with a full expected list.
    p.waitForFinished(120000);
    QList<QStringList> out;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A "source" element opens the list for one picture, and each "data" inside it adds a code
        // to the newest list. The check for an empty list keeps last() from being called before a
        // source has been seen.
        if (xml.name() == QLatin1String("source"))
            out.append(QStringList());
        else if (xml.name() == QLatin1String("data") && !out.isEmpty())
            out.last() << xml.readElementText();
    }
    return out;
}

// The label's place on its sheet, worked out from the sheet's measures.
QRectF olcuden(const etiket::Sayfa& s, int yer) {
    // Places count from 0, along a row and then down. On the user-defined sheet below, place 4 of
    // 3 columns is row 1, column 1, so its corner is at 7.2 + 66 = 73.2 mm from the left and 12.5
    // + 30.6 = 43.1 mm from the top. The gap is counted once per step, not before the first label.
    const int satir = yer / s.sutun, sutun = yer % s.sutun;
    return QRectF(s.sol + sutun * (s.en + s.araYatay), s.ust + satir * (s.boy + s.araDikey), s.en,
                  s.boy);
}

// Measures with fractions and unequal gaps, so that a mix-up of across and down or a rounding to
// whole millimetres shows up. The last label ends at 202.7 mm across and 286.9 mm down.
etiket::Sayfa kullaniciSayfasi() {
    return {.ad = QStringLiteral("benim-3x9"),
            .sol = 7.2,
            .ust = 12.5,
            .sutun = 3,
            .satir = 9,
            .en = 63.5,
            .boy = 29.6,
            .araYatay = 2.5,
            .araDikey = 1,
            .kullanici = true};
}

// The list is static because a reference into it is returned and has to outlive the call. An
// unknown name ends the whole run through qFatal, so no caller needs to check the result.
const etiket::Sayfa& hazir(const QString& ad) {
    static const QList<etiket::Sayfa> hepsi = etiket::hazirSayfalar();
    for (const etiket::Sayfa& s : hepsi)
        if (s.ad == ad)
            return s;
    qFatal("no sheet %s", qPrintable(ad));
}

// Words of the page inside `mm`, left to right within lines, joined by blanks.
QString metinIcinde(const PdfPage& sayfa, const QRectF& mm) {
    // A word belongs to the label that holds its middle. One that sticks out a little is thus
    // still counted, and counted for one label only, as long as the labels don't overlap.
    QStringList kelimeler;
    for (const Word& w : sayfa)
        if (mm.contains(QPointF((w.left + w.right) / 2, (w.top + w.bottom) / 2)))
            kelimeler << w.text;
    return kelimeler.join(QLatin1Char(' '));
}

} // namespace

// Needed before these types can be columns of a test table. It stands outside the unnamed
// namespace because the macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(etiket::Sayfa)
Q_DECLARE_METATYPE(etiket::Kip)

class EtiketTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    // Declared after tdb, so that even without cleanup() the connection would be destroyed before
    // the database it is open on.
    std::unique_ptr<db::Connection> baglanti;
    // One directory serves the whole run, so every PDF written here needs a name of its own; tests
    // with data rows build it from the row's tag, with a different prefix for each test. A name
    // used twice would let an old file pass for a new one.
    QTemporaryDir klasor;

    // `n` books numbered from 1 with their shelf codes, titles and authors, and as many
    // members.
    void doldur(int n) {
        // The tests count on these formulas. Book i gets category 1 + i % 3, so book 1 is in
        // category 2, and its entry date is the first of month 1 + i % 9, so book 7 has 01.08.2026
        // and book 9 is back at 01.01.2026. The series starts with 1 before the limit is tested,
        // so `n` must be at least 1.
        tdb->exec(
            QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                           "WHERE i < ?) INSERT INTO kitap (no, ad, kategori, yazar, raf, "
                           "giris_tarih) SELECT i, 'Kitap ' || i, 1 + i % 3, 'Yazar ' || i, "
                           "(1 + i % 3) || '-' || i, '01.0' || (1 + i % 9) || '.2026' FROM s"),
            {n});
        // Every member's tc_no starts with the same ten digits, which lets the card test search
        // for them on any card. All share one registration date, 05.05.2010, so a later date
        // leaves every one of them out.
        tdb->exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                 "WHERE i < ?) INSERT INTO uye (no, ad_soyad, tc_no, kayit_tarih) "
                                 "SELECT i, 'Üye ' || i, '1234567890' || (i % 10), '05.05.2010' "
                                 "FROM s"),
                  {n});
    }

private slots:
    // Runs before each data row too, so every row starts with a new database and may insert fixed
    // numbers such as 42 without meeting those of the row before.
    void init() {
        tdb = std::make_unique<TestDb>();
        baglanti = std::make_unique<db::Connection>();
        baglanti->Open(tdb->path());
    }
    // The connection goes first, since it is open on the database that tdb removes.
    void cleanup() {
        baglanti.reset();
        tdb.reset();
    }

    // ---- the codes ----
    void kodlar_data() {
        // A row with `tur` -1 expects no result at all, and its `no` is then not looked at.
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("tur"); // 0 book, 1 member, -1 refused
        QTest::addColumn<int>("no");
        QTest::newRow("book padded") << "000042" << 0 << 42;
        QTest::newRow("book bare") << "42" << 0 << 42;
        QTest::newRow("member") << "U000042" << 1 << 42;
        QTest::newRow("member lower case") << "u42" << 1 << 42;
        QTest::newRow("blanks around") << "  000042 \t" << 0 << 42;
        QTest::newRow("many leading zeros") << "00000000000000000007" << 0 << 7;
        // Zero is read as a valid book number: the reader judges the form of a code, not whether
        // such a book exists.
        QTest::newRow("zero") << "000000" << 0 << 0;
        // 2147483647 is the largest 32-bit signed integer. The next row, one higher, must be
        // refused and not wrap round to a negative number.
        QTest::newRow("largest") << "2147483647" << 0 << 2147483647;
        QTest::newRow("beyond 32 bits") << "2147483648" << -1 << 0;
        QTest::newRow("member beyond 32 bits") << "U99999999999" << -1 << 0;
        QTest::newRow("empty") << "" << -1 << 0;
        QTest::newRow("blanks only") << "   " << -1 << 0;
        QTest::newRow("U alone") << "U" << -1 << 0;
        QTest::newRow("blank inside") << "00 0042" << -1 << 0;
        QTest::newRow("other letter") << "K000042" << -1 << 0;
        QTest::newRow("sign") << "-42" << -1 << 0;
        // Unicode counts these as digits too, so a test such as QChar::isDigit would let them in;
        // the reader is expected to take 0 to 9 only.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٤٢") << -1 << 0;
        QTest::newRow("Turkish dotted capital") << QString::fromUtf8("İ42") << -1 << 0;
    }
    void kodlar() {
        QFETCH(QString, metin);
        QFETCH(int, tur);
        QFETCH(int, no);
        // The result is empty for a refused text, so the refused rows return before it is
        // dereferenced. For the others the type and number are checked first and then the way
        // back: "u42" gives member 42, which is written as "U000042" and must be read as member 42
        // again.
        const auto k = kod::coz(metin);
        if (tur < 0) {
            QVERIFY(!k);
            return;
        }
        QVERIFY(k);
        QCOMPARE(k->tur, tur == 0 ? kod::Tur::Kitap : kod::Tur::Uye);
        QCOMPARE(k->no, no);
        // What is printed reads back as the same.
        QCOMPARE(kod::coz(kod::yaz(*k)), k);
    }
    // Six digits are the least width, not a limit: 42 is filled up with zeros, while the seven
    // digits of 1234567 are all kept.
    void kodYazimi() {
        QCOMPARE(kod::kitap(42), QStringLiteral("000042"));
        QCOMPARE(kod::uye(42), QStringLiteral("U000042"));
        QCOMPARE(kod::kitap(1234567), QStringLiteral("1234567"));
    }

    // ---- every label scans back, in sheet order ----
    void herEtiketOkunur_data() {
        // The start for the ready-made sheets is the first place of the second half, 24 / 2 + 1 =
        // 13 on 3x8. Empty places before the start and a page break after it are therefore both
        // part of each run.
        QTest::addColumn<etiket::Sayfa>("sayfa");
        QTest::addColumn<etiket::Kip>("kip");
        QTest::addColumn<int>("baslangic");
        for (const char* ad : {"3x8", "3x7", "2x7", "4x10"})
            QTest::newRow(ad) << hazir(QString::fromLatin1(ad)) << etiket::Kip::Kitap
                              << hazir(QString::fromLatin1(ad)).etiketSayisi() / 2 + 1;
        QTest::newRow("user-defined") << kullaniciSayfasi() << etiket::Kip::Kitap << 11;
        QTest::newRow("member cards") << hazir(QStringLiteral("kart-2x5")) << etiket::Kip::Uye << 4;
        QTest::newRow("member cards on 3x7")
            << hazir(QStringLiteral("3x7")) << etiket::Kip::Uye << 2;
    }
    // On 3x8 with start 13 the count is 24 - 13 + 1 + 3 + 1 = 16: twelve labels fill the first
    // sheet, and four go on the second, one more than a full row, so the step to a new row is
    // tested there as well.
    void herEtiketOkunur() {
        QFETCH(etiket::Sayfa, sayfa);
        QFETCH(etiket::Kip, kip);
        QFETCH(int, baslangic);
        // Over a page break: the rest of the first sheet and part of a second.
        const int adet = sayfa.etiketSayisi() - baslangic + 1 + sayfa.sutun + 1;
        // Three rows more than are printed: number 1 and the two highest lie outside the
        // selection, so a print that ignored its bounds would give the wrong count.
        doldur(adet + 3);
        // Numbers 2.. so that the codes differ in more than the last digit.
        etiket::Secim secim{.bas = 2, .son = adet + 1};
        const QString pdf = klasor.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
        const etiket::Baski baski =
            etiket::baskiHazirla(baglanti.get(), kip, sayfa, baslangic, secim);
        QCOMPARE(baski.etiketSayisi(), adet);
        QCOMPARE(baski.sayfaSayisi(), 2);
        baski.pdfYaz(pdf);

        QTemporaryDir resimKlasoru;
        const QList<QImage> sayfalar = resimler(pdf, resimKlasoru.path());
        QCOMPARE(sayfalar.size(), 2);
        const QList<PdfPage> metin = readPdf(pdf);
        QCOMPARE(metin.size(), 2);
        // Picture dots per millimetre, about 11.81; it has to go with the 300 dpi that resimler()
        // asks for.
        const double px = 300 / 25.4;
        QStringList kirpilmis;
        QStringList beklenen;
        for (int i = 0; i < adet; ++i) {
            // The start counts from 1 and places from 0, hence the - 1. With start 13 on 24
            // places, i = 11 gives 23, the last place of page 0, and i = 12 gives 24, which is
            // place 0 of page 1.
            const int yer = (baslangic - 1 + i) % sayfa.etiketSayisi();
            const int s = (baslangic - 1 + i) / sayfa.etiketSayisi();
            const QRectF mm = olcuden(sayfa, yer);
            const QString kod = kip == etiket::Kip::Kitap ? kod::kitap(2 + i) : kod::uye(2 + i);
            beklenen << kod;
            // The label alone, cut out of the page: its barcode must be whole inside it.
            const QImage parca = sayfalar.at(s).copy(
                QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px).toRect());
            // Each label becomes a picture of its own, and kirpilmis keeps them in printing order;
            // oku() returns its lists in that order, which is what makes the comparison with
            // beklenen a check of the order too.
            const QString dosya =
                resimKlasoru.filePath(QStringLiteral("e%1.png").arg(i, 4, 10, QChar('0')));
            QVERIFY(parca.save(dosya));
            kirpilmis << dosya;
            // The code's plain text stands centred under the barcode on this label,
            // within 0.2 mm of the label's middle.
            const Word* yazi = nullptr;
            // The code must stand as one word for this search to find it. The pointer leads into
            // `metin`, which isn't changed afterwards, so it stays valid for the checks below.
            for (const Word& w : metin.at(s))
                if (w.text == kod)
                    yazi = &w;
            QVERIFY2(yazi, qPrintable(kod + QStringLiteral(" not printed on page ") +
                                      QString::number(s + 1)));
            QVERIFY2(std::abs((yazi->left + yazi->right) / 2 - mm.center().x()) < 0.2,
                     qPrintable(QStringLiteral("%1 at %2, label centre %3")
                                    .arg(kod)
                                    .arg((yazi->left + yazi->right) / 2)
                                    .arg(mm.center().x())));
            // The middle alone could be right for a text wider than the label, so the whole box of
            // the word is checked against the label's edges as well.
            QVERIFY(mm.contains(
                QRectF(yazi->left, yazi->top, yazi->right - yazi->left, yazi->bottom - yazi->top)));
        }
        QList<QStringList> okunan = oku(kirpilmis);
        QStringList tek;
        for (const QStringList& l : okunan) {
            QCOMPARE(l.size(), 1); // one barcode per label, none cut off
            tek << l.first();
        }
        // One comparison covers wrong codes, missing or surplus labels and a wrong order, because
        // both lists are in printing order.
        QCOMPARE(tek, beklenen);
        // Nothing before the start position on the first page.
        for (int yer = 0; yer < baslangic - 1; ++yer)
            QCOMPARE(metinIcinde(metin.at(0), olcuden(sayfa, yer)), QString());
        // The first card belongs to member 2, since the selection starts there. Its tc_no in the
        // table is 12345678902, so the ten digits searched for would be found if the card showed
        // it.
        if (kip == etiket::Kip::Uye) {
            const QString kart = metinIcinde(metin.at(0), olcuden(sayfa, baslangic - 1));
            QVERIFY2(kart.contains(QStringLiteral("ÜYE KARTI")), qPrintable(kart));
            QVERIFY2(kart.contains(QStringLiteral("Üye 2")), qPrintable(kart));
            QVERIFY2(!kart.contains(QStringLiteral("1234567890")), qPrintable(kart)); // no tc_no
        }
    }

    // ---- what a label says, cut where it must be ----
    void etiketMetni_data() {
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("yazar");
        QTest::addColumn<QString>("raf");
        QTest::addColumn<QString>("sayfaAdi");
        QTest::addColumn<bool>("kesilir");
        // The title is one unbroken word, so it can't be shortened at a blank and has to be cut
        // between letters. The capitals in the next text do have blanks, and their marks above and
        // below take more height than plain letters.
        const QString uzun = QStringLiteral("Uzun").repeated(75); // 300 letters
        const QString buyuk = QStringLiteral("İŞĞÜÇÖ IŞIĞIN ĞÜZÜMÜ ŞİİR ").repeated(4).trimmed();
        QTest::newRow("300-letter title, 3x8") << uzun << "Yazar"
                                               << "1-1"
                                               << "3x8" << true;
        QTest::newRow("300-letter title, 4x10") << uzun << "Yazar"
                                                << "1-1"
                                                << "4x10" << true;
        QTest::newRow("Turkish capitals, 3x8") << buyuk << "Ayşe"
                                               << "2-1"
                                               << "3x8" << true;
        QTest::newRow("Turkish capitals, 2x7") << buyuk << "Ayşe"
                                               << "2-1"
                                               << "2x7" << true;
        QTest::newRow("short title") << "Işık"
                                     << "Ğ. Şahin"
                                     << "3-5"
                                     << "4x10" << false;
        QTest::newRow("no shelf code or author") << "Adsız"
                                                 << ""
                                                 << ""
                                                 << "3x8" << false;
        // All three texts are stored as NULL in this row, so only the library's name and the code
        // may be left on the label.
        QTest::newRow("nothing but the number") << ""
                                                << ""
                                                << ""
                                                << "3x8" << false;
    }
    void etiketMetni() {
        QFETCH(QString, ad);
        QFETCH(QString, yazar);
        QFETCH(QString, raf);
        QFETCH(QString, sayfaAdi);
        QFETCH(bool, kesilir);
        // Empty columns go in as NULL and not as an empty text, which is the case the label has to
        // cope with.
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, yazar, raf) VALUES (42, ?, ?, ?)"),
                  {ad.isEmpty() ? QVariant() : ad, yazar.isEmpty() ? QVariant() : yazar,
                   raf.isEmpty() ? QVariant() : raf});
        const etiket::Sayfa& sayfa = hazir(sayfaAdi);
        const QString pdf = klasor.filePath(QStringLiteral("m%1.pdf").arg(QTest::currentDataTag()));
        etiket::baskiHazirla(baglanti.get(), etiket::Kip::Kitap, sayfa, 1, {.bas = 42, .son = 42})
            .pdfYaz(pdf);
        const QList<PdfPage> metin = readPdf(pdf);
        QCOMPARE(metin.size(), 1);
        const QRectF mm = olcuden(sayfa, 0);
        const QString hepsi = metinIcinde(metin.at(0), mm);
        // No name is set in this new database, so the label has to fall back on the default one.
        // The checks below cut the text from both ends and rely on its order: library, shelf code,
        // title, author, number.
        QVERIFY2(hepsi.startsWith(ayarlar::varsayilanKutuphaneAdi()), qPrintable(hepsi));
        QVERIFY2(hepsi.endsWith(QStringLiteral("000042")), qPrintable(hepsi));
        if (!raf.isEmpty())
            QVERIFY2(hepsi.contains(raf), qPrintable(hepsi));
        // The title's line: what stands between the shelf code and the author.
        QString baslik = hepsi.mid(ayarlar::varsayilanKutuphaneAdi().size()).trimmed();
        baslik = baslik.mid(raf.size()).trimmed();
        // Six is the length of "000042". For the short title, "3-5 Işık Ğ. Şahin 000042" loses the
        // shelf code, then the number, then the author, and "Işık" is left to compare.
        baslik.chop(6);
        baslik = baslik.trimmed();
        if (!yazar.isEmpty()) {
            QVERIFY2(baslik.endsWith(yazar), qPrintable(baslik));
            baslik.chop(yazar.size());
            baslik = baslik.trimmed();
        }
        if (kesilir) {
            QVERIFY2(baslik.endsWith(QStringLiteral("…")), qPrintable(baslik));
            // The ellipsis is a single character, so one is taken off. What remains must be the
            // true start of the title; it is trimmed again because the cut may have left a blank
            // before the ellipsis.
            baslik.chop(1);
            // Whole letters, Turkish capitals included, from the start of the title.
            QVERIFY2(baslik.size() >= 10, qPrintable(baslik));
            QVERIFY2(ad.startsWith(baslik.trimmed()), qPrintable(baslik));
        } else {
            QCOMPARE(baslik, ad);
        }
        // The label stays readable by a scanner whatever it says.
        QTemporaryDir r;
        const QList<QImage> sayfalar = resimler(pdf, r.path());
        QCOMPARE(sayfalar.size(), 1);
        const double px = 300 / 25.4;
        const QString dosya = r.filePath(QStringLiteral("e.png"));
        QVERIFY(
            sayfalar.first()
                .copy(QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px).toRect())
                .save(dosya));
        QCOMPARE(oku({dosya}), (QList<QStringList>{{QStringLiteral("000042")}}));
    }

    // The empty selection takes every member, and this one is the only row in the new table. With
    // NULL as name and date the card must still print its heading and end with its number.
    void uyeAdiOlmadanKart() {
        tdb->exec(
            QStringLiteral("INSERT INTO uye (no, ad_soyad, kayit_tarih) VALUES (7, NULL, NULL)"));
        const QString pdf = klasor.filePath(QStringLiteral("adsiz.pdf"));
        etiket::baskiHazirla(baglanti.get(), etiket::Kip::Uye, hazir(QStringLiteral("kart-2x5")), 1,
                             {})
            .pdfYaz(pdf);
        const QList<PdfPage> metin = readPdf(pdf);
        QCOMPARE(metin.size(), 1);
        const QString kart =
            metinIcinde(metin.at(0), olcuden(hazir(QStringLiteral("kart-2x5")), 0));
        QVERIFY2(kart.contains(QStringLiteral("ÜYE KARTI")), qPrintable(kart));
        QVERIFY2(kart.endsWith(QStringLiteral("U000007")), qPrintable(kart));
    }

    // ---- which rows ----
    void secim_data() {
        // 0 stands for books and 1 for members; -1 or an empty date means that the limit is not
        // set at all.
        QTest::addColumn<int>("kip");
        QTest::addColumn<int>("bas");
        QTest::addColumn<int>("son");
        QTest::addColumn<int>("kategori");
        QTest::addColumn<QString>("tarihten");
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("one book") << 0 << 5 << 5 << -1 << ""
                                  << "5";
        QTest::newRow("range") << 0 << 3 << 6 << -1 << ""
                               << "3,4,5,6";
        // Category 2 belongs to the books with i % 3 = 1, hence 1, 4, 7 and 10. Book 11 is added
        // without a category and stays out.
        QTest::newRow("category") << 0 << -1 << -1 << 2 << ""
                                  << "1,4,7,10";
        // Months 8 and 9 belong to books 7 and 8, and 9 and 10 start again at months 1 and 2. Book
        // 7 was entered on the very day asked for, so the limit includes its own day; book 11,
        // whose date can't be read, is left out.
        QTest::newRow("entered since") << 0 << -1 << -1 << -1 << "01.08.2026"
                                       << "7,8";
        QTest::newRow("all") << 0 << -1 << -1 << -1 << ""
                             << "1,2,3,4,5,6,7,8,9,10,11";
        // The upper bound may lie beyond the last member; the range then ends with the rows there
        // are.
        QTest::newRow("members range") << 1 << 10 << 99 << -1 << ""
                                       << "10,11";
        // Only member 11 was registered after 2019. The date is stored as '3.3.2021', so it has to
        // be compared as a date: as text it would sort after most dates of any year.
        QTest::newRow("members since") << 1 << -1 << -1 << -1 << "01.01.2020"
                                       << "11";
    }
    void secim() {
        QFETCH(int, kip);
        QFETCH(int, bas);
        QFETCH(int, son);
        QFETCH(int, kategori);
        QFETCH(QString, tarihten);
        QFETCH(QString, beklenen);
        doldur(10);
        // A date the table holds as typed, and one that is no date at all.
        tdb->exec(
            QStringLiteral("INSERT INTO kitap (no, ad, giris_tarih) VALUES (11, 'x', 'yok')"));
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, kayit_tarih) VALUES (11, 'y', "
                                 "'3.3.2021')"));
        // Limits that a row doesn't give stay unset here; filling in -1 would make them real
        // limits.
        etiket::Secim s;
        if (bas >= 0)
            s.bas = bas, s.son = son;
        if (kategori >= 0)
            s.kategori = kategori;
        if (!tarihten.isEmpty())
            s.tarihten = QDate::fromString(tarihten, QStringLiteral("dd.MM.yyyy"));
        QStringList nolar;
        if (kip == 0)
            for (const etiket::Kitap& k : etiket::kitaplar(baglanti.get(), s))
                nolar << QString::number(k.no);
        else
            for (const etiket::Uye& u : etiket::uyeler(baglanti.get(), s))
                nolar << QString::number(u.no);
        // Joining the numbers checks their order along with the choice, and the labels are printed
        // in that order.
        QCOMPARE(nolar.join(QLatin1Char(',')), beklenen);
    }

    // ---- bad input: a clear message, no file ----
    void hataliGirdi_data() {
        QTest::addColumn<etiket::Sayfa>("sayfa");
        QTest::addColumn<int>("baslangic");
        QTest::addColumn<int>("bas");
        QTest::addColumn<QString>("mesaj");
        // Each faulty sheet is a ready-made one with a single measure changed, so the message can
        // only come from that measure. The new name given here has no part in the fault.
        etiket::Sayfa tasan = hazir(QStringLiteral("3x8"));
        tasan.ad = QStringLiteral("tasan");
        tasan.sol = 5;
        etiket::Sayfa uzun = hazir(QStringLiteral("3x7"));
        uzun.satir = 8;
        etiket::Sayfa dar = hazir(QStringLiteral("3x8"));
        dar.en = 20;
        etiket::Sayfa kisa = hazir(QStringLiteral("3x8"));
        kisa.boy = 12;
        // Only 20 books exist and the range runs from `bas` to `bas` + 10, so 500 to 510 is empty.
        // The other rows start at 1 and do find books, which leaves the start place or the sheet
        // as the only reason to refuse.
        QTest::newRow("range with no books") << hazir(QStringLiteral("3x8")) << 1 << 500
                                             << "Seçime uyan kitap yok (500–510 numaralı kitaplar)";
        QTest::newRow("start past the sheet")
            << hazir(QStringLiteral("3x8")) << 25 << 1 << "Başlangıç yeri 25 olamaz";
        QTest::newRow("start zero") << hazir(QStringLiteral("3x8")) << 0 << 1 << "Başlangıç yeri 0";
        QTest::newRow("too wide for the page") << tasan << 1 << 1 << "sayfaya sığmıyor";
        QTest::newRow("too long for the page") << uzun << 1 << 1 << "sayfaya sığmıyor";
        QTest::newRow("label narrower than the barcode") << dar << 1 << 1 << "bu barkod için dar";
        QTest::newRow("label too low for the barcode") << kisa << 1 << 1 << "çok kısa";
    }
    void hataliGirdi() {
        QFETCH(etiket::Sayfa, sayfa);
        QFETCH(int, baslangic);
        QFETCH(int, bas);
        QFETCH(QString, mesaj);
        doldur(20);
        const QString pdf =
            klasor.filePath(QStringLiteral("h-%1.pdf").arg(QTest::currentDataTag()));
        // Preparing and writing stand in one try, so the test doesn't fix which of the two
        // refuses. QFAIL leaves the function, so the check for a file is reached only after a
        // refusal.
        try {
            etiket::baskiHazirla(baglanti.get(), etiket::Kip::Kitap, sayfa, baslangic,
                                 {.bas = bas, .son = bas + 10})
                .pdfYaz(pdf);
            QFAIL("printed");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(mesaj), qPrintable(e.message()));
        }
        // The name holds the row's tag and isn't used elsewhere, so a file found here could only
        // come from this attempt.
        QVERIFY(!QFile::exists(pdf));
    }

    // The library's name: a megabyte is refused when set; one put into the table by
    // another tool is cut on the label, which still prints and scans.
    void cokUzunKutuphaneAdi() {
        const QString mb(1024 * 1024, QLatin1Char('A'));
        // The call is made twice: the macro checks the type of the exception but doesn't hand it
        // over, and the second call is there to read the message. After both, the setting must
        // still give the default name.
        QVERIFY_THROWS_EXCEPTION(db::Error, ayarlar::kutuphaneAdiniYaz(baglanti.get(), mb));
        try {
            ayarlar::kutuphaneAdiniYaz(baglanti.get(), mb);
        } catch (const db::Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Kütüphanenin adı çok uzun")),
                     qPrintable(e.message()));
        }
        QCOMPARE(ayarlar::kutuphaneAdi(baglanti.get()), ayarlar::varsayilanKutuphaneAdi());
        // Written past the settings code, which would refuse it, so that the label's own cutting
        // is put to the test.
        tdb->exec(QStringLiteral("INSERT INTO ayarlar (anahtar, deger) VALUES ('kutuphane.ad', ?)"),
                  {mb});
        doldur(1);
        const QString pdf = klasor.filePath(QStringLiteral("uzun.pdf"));
        QElapsedTimer sure;
        sure.start();
        etiket::baskiHazirla(baglanti.get(), etiket::Kip::Kitap, hazir(QStringLiteral("3x8")), 1,
                             {})
            .pdfYaz(pdf);
        // Guards against measuring the whole megabyte again for every letter taken off, which
        // would still end in a correct label but far too late.
        QVERIFY(sure.elapsed() < 5000);
        const QList<PdfPage> metin = readPdf(pdf);
        QCOMPARE(metin.size(), 1);
        const QString hepsi = metinIcinde(metin.at(0), olcuden(hazir(QStringLiteral("3x8")), 0));
        QVERIFY2(QRegularExpression(QStringLiteral("^A+…")).match(hepsi).hasMatch(),
                 qPrintable(hepsi.left(200)));
    }

    // A PDF that cannot be written leaves no file behind.
    void yazilamayanPdf() {
        // The directory in the path doesn't exist. Preparing the print doesn't touch the file and
        // must succeed; only the writing may throw, so the two steps are kept apart here.
        doldur(3);
        const QString pdf = klasor.filePath(QStringLiteral("yok/klasor/e.pdf"));
        const etiket::Baski b = etiket::baskiHazirla(baglanti.get(), etiket::Kip::Kitap,
                                                     hazir(QStringLiteral("3x8")), 1, {});
        QVERIFY_THROWS_EXCEPTION(db::Error, b.pdfYaz(pdf));
        QVERIFY(!QFile::exists(pdf));
    }

    // The quiet zones: nothing dark within 10 modules of the outer bars, on the label.
    void sessizBolge() {
        doldur(1);
        const etiket::Sayfa sayfa = hazir(QStringLiteral("4x10")); // the narrowest label
        const QString pdf = klasor.filePath(QStringLiteral("sessiz.pdf"));
        etiket::baskiHazirla(baglanti.get(), etiket::Kip::Kitap, sayfa, 1, {}).pdfYaz(pdf);
        QTemporaryDir r;
        const QList<QImage> s = resimler(pdf, r.path());
        QCOMPARE(s.size(), 1);
        const double px = 300 / 25.4;
        const QRectF mm = olcuden(sayfa, 0);
        const QImage etk = s.first().copy(
            QRectF(mm.x() * px, mm.y() * px, mm.width() * px, mm.height() * px).toRect());
        // The row through the middle of the barcode: its darkest run's ends.
        const report::Barkod b(kod::kitap(1));
        // Counts the dark dots in every row and keeps the fullest, the upper one if two are equal.
        // It should lie in the bars, where the dark share is far higher than in a line of small
        // text.
        int enKoyu = -1, enKoyuSatir = 0;
        for (int y = 0; y < etk.height(); ++y) {
            int koyu = 0;
            for (int x = 0; x < etk.width(); ++x)
                koyu += qGray(etk.pixel(x, y)) < 128;
            if (koyu > enKoyu)
                enKoyu = koyu, enKoyuSatir = y;
        }
        // Code 128 starts and ends with a bar, so the first and last dark dots of this row are the
        // outer edges of the symbol.
        int ilk = -1, son = -1;
        for (int x = 0; x < etk.width(); ++x)
            if (qGray(etk.pixel(x, enKoyuSatir)) < 128) {
                if (ilk < 0)
                    ilk = x;
                son = x;
            }
        // A module of 0.33 mm is about 3.9 dots wide at 300 dpi. To the left of the bars lie `ilk`
        // light dots and to the right width - 1 - `son`; one dot less is allowed on each side,
        // because the cut and the edges are rounded to whole dots.
        const double modulPx = etiket::kModul * px;
        const double bolge = report::Barkod::kSessizBolge * modulPx;
        QVERIFY2(ilk >= bolge - 1 && etk.width() - 1 - son >= bolge - 1,
                 qPrintable(QStringLiteral("bars from %1 to %2 px of %3; zone %4 px")
                                .arg(ilk)
                                .arg(son)
                                .arg(etk.width())
                                .arg(bolge)));
        // True size: the bars span the symbol's modules at 0.33 mm.
        QVERIFY(std::abs((son - ilk + 1) - b.modul() * modulPx) < 2 * modulPx);
    }

    // ---- the window ----
    void pencere() {
        // Thirty of each, so that category 2 has enough books for a row and the member range 40 to
        // 50 further down is sure to be empty.
        doldur(30);
        Tbag veri(nullptr, tdb->path());
        bag = &veri;
        // Collects the message boxes that open from here on. The count runs through the whole test
        // and isn't set back, so each check below expects the total so far.
        uitest::Boxes kutular;
        ui::Form ana; // the program's main window, so that closing ours does not end it
        TEtiketPenceresi f;
        f.hazirla(etiket::Kip::Kitap, 12);
        QVERIFY(f.RadioGecerli->isChecked());
        QCOMPARE(f.ComboSayfa->currentData().toString(), QStringLiteral("3x8"));
        // One category on a 3 x 8 sheet from the fifth label: row 2, column 2.
        f.RadioKategori->setChecked(true);
        // Category 2 starts with books 1 and 4. Row 2, column 2 of three columns is place (2 - 1)
        // * 3 + 1 = 4 counted from 0, so place 3 must be empty and places 4 and 5 hold these two.
        f.EditKategori->setText(QStringLiteral("2"));
        f.SpinSatir->setValue(2);
        f.SpinSutun->setValue(2);
        const QString pdf = klasor.filePath(QStringLiteral("pencere.pdf"));
        // Forgets earlier previews, so that lastPreview() can only be the one of this click. The
        // path for the PDF has to be set before the click and is taken back right after it, or
        // later previews would write to the same file.
        report::Report::resetPreviews();
        report::Report::setScriptedPdfPath(pdf);
        QVERIFY(uitest::click(&f, QStringLiteral("ButtonOnizle")));
        report::Report::setScriptedPdfPath(QString());
        QCOMPARE(kutular.count(), 0);
        QVERIFY(report::Report::lastPreview());
        QCOMPARE(report::Report::lastPreview()->pdfPath, pdf);
        const QList<PdfPage> metin = readPdf(pdf);
        QCOMPARE(metin.size(), 1);
        const etiket::Sayfa& s = hazir(QStringLiteral("3x8"));
        QCOMPARE(metinIcinde(metin.at(0), olcuden(s, 3)), QString());
        QVERIFY(metinIcinde(metin.at(0), olcuden(s, 4)).endsWith(QStringLiteral("000001")));
        QVERIFY(metinIcinde(metin.at(0), olcuden(s, 5)).endsWith(QStringLiteral("000004")));

        // Members: no category choice; a start outside the sheet is refused in a box.
        f.hazirla(etiket::Kip::Uye, std::nullopt);
        QVERIFY(!f.RadioGecerli->isEnabled());
        QVERIFY(!f.RadioKategori->isEnabled());
        QCOMPARE(f.ComboSayfa->currentData().toString(), QStringLiteral("kart-2x5"));
        f.EditBas->setText(QStringLiteral("40"));
        f.EditSon->setText(QStringLiteral("50"));
        QVERIFY(uitest::click(&f, QStringLiteral("ButtonOnizle")));
        QCOMPARE(kutular.count(), 1);
        QVERIFY2(kutular.last().text.contains(QStringLiteral("Seçime uyan üye yok")),
                 qPrintable(kutular.last().text));

        // A sheet of the library's own, by its measures: kept in the settings for every
        // desk, chosen at once.
        f.EditAd->setText(QStringLiteral("benim"));
        // Two columns of 90.5 mm and six rows of 45 mm take up 181 by 270 mm. The width is typed
        // with a decimal comma, as Turkish has it, and has to be stored as 90.5.
        f.EditSutun->setText(QStringLiteral("2"));
        f.EditSatirSayisi->setText(QStringLiteral("6"));
        f.EditEn->setText(QStringLiteral("90,5"));
        f.EditBoy->setText(QStringLiteral("45"));
        QVERIFY(uitest::click(&f, QStringLiteral("ButtonSayfaEkle")));
        // The click opens a box when the sheet is added as well, so the count alone doesn't tell
        // success from refusal; the checks after it do, by the chosen sheet and the stored one.
        QCOMPARE(kutular.count(), 2);
        QCOMPARE(f.ComboSayfa->currentData().toString(), QStringLiteral("benim"));
        const auto kayitli = etiket::sayfaBul(veri.baglanti, QStringLiteral("benim"));
        QVERIFY(kayitli);
        QCOMPARE(kayitli->en, 90.5);
        QCOMPARE(f.SpinSatir->maximum(), 6);
        // One that does not fit is refused with the reason, and not kept.
        f.EditAd->setText(QStringLiteral("tasan"));
        // Three labels of 90.5 mm side by side would need 271.5 mm.
        f.EditSutun->setText(QStringLiteral("3"));
        QVERIFY(uitest::click(&f, QStringLiteral("ButtonSayfaEkle")));
        QCOMPARE(kutular.count(), 3);
        QVERIFY2(kutular.last().text.contains(QStringLiteral("sayfaya sığmıyor")),
                 qPrintable(kutular.last().text));
        QVERIFY(!etiket::sayfaBul(veri.baglanti, QStringLiteral("tasan")));
        // veri is local and ends with this function, while bag lives on, so it must not keep
        // pointing there.
        bag = nullptr;
    }
};

// The full application is needed here, not the one without a GUI, because pencere() opens real
// windows and clicks in them.
QTEST_MAIN(EtiketTest)
#include "tst_etiket.moc"
