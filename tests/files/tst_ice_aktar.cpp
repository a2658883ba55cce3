// The import of books and members, on a file and on a server: every fate a row can
// have, the columns matched by their headers, the writing of a list whole (shelf codes,
// numbers, today's date, new categories), a second import of the same list, the file of
// refused rows, a failure or a cancel halfway that leaves nothing behind, the search
// finding what came in, and the registers' exports brought back into an empty library.
#include "data/Unit2.h"
#include "data/tarih.h"
#include "files/disa_aktar.h"
#include "files/ice_aktar.h"
#include "files/tablo_oku.h"
#include "library/arama.h"
#include "library/odunc.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "testsupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using iceaktar::Akibet;
using iceaktar::Tur;

// The data tables below hold Tur as a column, and addColumn and QFETCH need the type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(iceaktar::Tur)

namespace {

// Takes a bare file name and looks it up in the veri folder. QFINDTESTDATA gives an empty string
// when it finds nothing, so a missing fixture shows up as a failure to read rather than here.
#define veri(ad) QFINDTESTDATA(QStringLiteral("veri/") + (ad))

// A sheet of a header and rows whose cells are split at '|'.
iceaktar::Tablo tabloYap(Tur tur, const QString& baslik, const QStringList& satirlar) {
    // A cell built this way cannot itself hold a '|'. Empty parts are kept by split, so "|X|Y||"
    // makes five cells: an empty number, X, Y, an empty category and an empty date.
    tablo::Sayfa s;
    // The header takes row number 1, so the counter below, raised before use, numbers the first
    // data row 2, as a spreadsheet would.
    s.satirlar.push_back({1, baslik.split(QLatin1Char('|'))});
    int n = 1;
    for (const QString& satir : satirlar)
        s.satirlar.push_back({++n, satir.split(QLatin1Char('|'))});
    // The sheet goes through the same step as one read from a file, so the search for the header
    // row is exercised here too.
    return iceaktar::ayir(std::move(s), tur);
}

// Each row's fate, with the start of its reason when refused.
QStringList akibetler(const iceaktar::Onizleme& o) {
    // One text for each row, in the order of the list, so that a failing comparison names the
    // first row that differs and shows its reason.
    QStringList l;
    for (const iceaktar::SatirSonucu& s : o.satirlar)
        l << (s.akibet == Akibet::Reddedildi
                  ? iceaktar::akibetAdi(s.akibet) + QStringLiteral(": ") + s.neden
                  : iceaktar::akibetAdi(s.akibet));
    return l;
}

} // namespace

// Each test gets a new database from init, fills it through tdb, and runs the import on baglanti,
// a connection opened on that same database. Results are then read back through tdb rather than
// taken from the import's own counts alone. The order of the data rows and of the slots does not
// matter, since cleanup drops both.
class IceAktarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    // The connection the import works on. It refers to the database tdb made, so it must be closed
    // before tdb goes: it is declared after it and reset before it in cleanup.
    std::unique_ptr<db::Connection> baglanti;

    // The path alone decides the engine: if baglantiBilgisi reads server details out of it, the
    // connection goes to the server, otherwise the path is opened as a file with the table
    // definitions of bagTablolari.
    void baglan() {
        baglanti = std::make_unique<db::Connection>();
        if (const auto sunucu = baglantiBilgisi(tdb->path()))
            baglanti->OpenServer(*sunucu);
        else
            baglanti->Open(tdb->path(), bagTablolari());
    }
    int say(const QString& tablo) const { return tdb->count(tablo); }
    // Everything the import may write, counted.
    QString durum() const {
        // Taken before and after a run, this shows that a preview or a failed import left nothing.
        // A new table the import writes to must be added here, or a leftover in it would pass
        // unnoticed. As text, a mismatch shows at once which count moved.
        return QStringLiteral("kitap %1, kategori %2, uye %3, gunluk %4")
            .arg(say(QStringLiteral("kitap")))
            .arg(say(QStringLiteral("kategori")))
            .arg(say(QStringLiteral("uye")))
            .arg(say(QStringLiteral("kitap_gunluk")));
    }
    // The sheet index counts from zero: uyeler asks for 1 to get the second sheet.
    iceaktar::Tablo dosyadan(const QString& yol, Tur tur, int sayfa = 0) const {
        return iceaktar::ayir(tablo::oku(yol, sayfa), tur);
    }
    // Columns are matched from the headers alone, as if the user accepted the proposed matching.
    // The default options add neither copies nor new categories, and with no progress function
    // given nothing can cancel the run.
    iceaktar::Sonuc aktar(const iceaktar::Tablo& t, Tur tur, iceaktar::Secenekler s = {},
                          const iceaktar::Ilerleme& ilerleme = {}) {
        return iceaktar::yaz(baglanti.get(), tur, t, iceaktar::eslestir(t.basliklar, tur), s,
                             ilerleme);
    }
    // The numbers are fixed because the expected shelf codes start with them: a first book in
    // Roman is 1-1, a first one in Şiir 2-1.
    void kategoriler() const {
        tdb->exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (1, 'Roman'), (2, 'Şiir')"));
    }

private slots:
    // Data added here is global to the class: Qt Test runs the whole set of tests once for each
    // engine row.
    void initTestCase_data() { addEngineRows(); }
    // Runs before every data row, not just once per test function, so no row sees what an earlier
    // one wrote.
    void init() {
        QString skip;
        tdb = engineDb(false, &skip);
        // Without a database for this engine the row is skipped with the reason given, instead of
        // failing on machines that have no server.
        if (!tdb)
            QSKIP(qPrintable(skip));
        baglan();
        // Freezes today at 5 March 2026. The 05.03.2026 in the expected rows below comes from
        // here, so the two must change together.
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
    }
    void cleanup() {
        // The clock is kept outside this object, so it is handed back after each row or the frozen
        // date would outlive the test.
        tarih::saatiAyarla(nullptr);
        baglanti.reset();
        tdb.reset();
    }

    // The expected list has one entry for each header, giving the field it was matched to, or -1
    // for none. For books 0 is the number, 1 the title, 2 the author, 3 the publisher, 4 the
    // category and 5 the entry date; for members 0 is the number, 1 the name, 2 the identity
    // number, 3 the telephone, 4 the address and 5 the registration date.
    void eslesme_data() {
        QTest::addColumn<Tur>("tur");
        QTest::addColumn<QString>("basliklar");
        QTest::addColumn<QList<int>>("beklenen");
        QTest::newRow("kitap, Türkçe ve büyük harfle")
            << Tur::Kitap << "KİTAP ADI|yazar|Yayın Evi|Kategori|GİRİŞ TARİHİ|Numara|Not"
            << QList<int>{1, 2, 3, 4, 5, 0, -1};
        // "Ad" and "Kitap Adi" both mean the title. The first column takes the field and the later
        // one gets -1, so a field is not filled from two columns.
        QTest::newRow("kitap, düz adlar")
            << Tur::Kitap << "No|Ad|Yayinevi|Kitap Adi" << QList<int>{0, 1, 3, -1};
        QTest::newRow("kitap, sütun adları")
            << Tur::Kitap << "ad|yayin_evi|giris_tarih" << QList<int>{1, 3, 5};
        // The header text ends in '|', which makes a third, empty header; that one must match
        // nothing.
        QTest::newRow("alan ilk sütununa")
            << Tur::Kitap << "Ad|Kitap Adı|" << QList<int>{1, -1, -1};
        QTest::newRow("üye") << Tur::Uye
                             << "T.C. Kimlik No|Telefon No|Adı Soyadı|ADRES|Kayıt Tarihi"
                             << QList<int>{2, 3, 1, 4, 5};
        // The names are looked up for the kind being imported: "Yazar" is a field of a book but
        // gives -1 in a list of members.
        QTest::newRow("üye, kitap başlıkları tutmaz")
            << Tur::Uye << "Kitap Adı|Yazar|Ad Soyad" << QList<int>{-1, -1, 1};
        // Typed on a keyboard without the Turkish letters, in capitals or not.
        QTest::newRow("kitap, Türkçe harfsiz büyük harfle")
            << Tur::Kitap << "NUMARA|KITAP ADI|YAZAR|YAYINEVI|KATEGORI|GIRIS TARIHI"
            << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("kitap, Türkçe harfsiz küçük harfle")
            << Tur::Kitap << "Kitap Adi|Kategori|Giris Tarihi|yayın evi" << QList<int>{1, 4, 5, 3};
        // "kİtap adi" mixes a dotted capital with a dotless spelling. Plain lowercasing would not
        // bring the four forms of i together, so the matching has to treat them as one letter.
        QTest::newRow("kitap, şapkalı ve noktalı harfler")
            << Tur::Kitap << "kİtap adi|KATEGORİ|GİRİŞ TARİHİ|KİTAP NUMARASI"
            << QList<int>{1, 4, 5, 0};
        QTest::newRow("üye, Türkçe harfsiz büyük harfle")
            << Tur::Uye << "TC KIMLIK NO|AD SOYAD|KAYIT TARIHI|TELEFON NUMARASI|UYE NO|ADRESI"
            << QList<int>{2, 1, 5, 3, 0, 4};
        // "Isim" stays unmatched: folding the letters does not make every word for a name an
        // accepted header.
        QTest::newRow("üye, Türkçe harfsiz küçük harfle")
            << Tur::Uye << "Adi Soyadi|Tc Kimlik No|Kayit Tarihi|Isim" << QList<int>{1, 2, 5, -1};
    }

    // Every field the file lacks is named with what it gets instead; none for a full list.
    void eksikAlanlar_data() {
        // The expected texts come in the order of the fields, not of the columns, and each joins
        // the field's name to what happens without it.
        QTest::addColumn<Tur>("tur");
        QTest::addColumn<QString>("basliklar");
        QTest::addColumn<QStringList>("beklenen");
        QTest::newRow("kitap, hepsi var")
            << Tur::Kitap << "Numara|Kitap Adı|Yazar|Yayınevi|Kategori|Giriş Tarihi"
            << QStringList{};
        QTest::newRow("kitap, yalnız ad ve kategori")
            << Tur::Kitap << "KITAP ADI|KATEGORI"
            << QStringList{"Numara: numaraları kütüphane verir", "Yazar: boş kalır",
                           "Yayınevi: boş kalır", "Giriş Tarihi: bugünün tarihi yazılır"};
        // Category is the one field here whose absence is not filled in: with no column for it no
        // row can be accepted, and the text has to say so before the import is run.
        QTest::newRow("kitap, kategorisiz")
            << Tur::Kitap << "Numara|Kitap Adı|Yazar|Yayınevi|Giris Tarihi"
            << QStringList{"Kategori: her satır reddedilir"};
        QTest::newRow("üye, tarihsiz") << Tur::Uye << "No|Ad Soyad|TC KIMLIK NO|Telefon|Adres"
                                       << QStringList{"Kayıt Tarihi: bugünün tarihi yazılır"};
    }
    // Runs on the matching alone, without a table or the database, so the texts depend only on
    // which fields some column was given.
    void eksikAlanlar() {
        QFETCH(Tur, tur);
        QFETCH(QString, basliklar);
        QFETCH(QStringList, beklenen);
        QCOMPARE(
            iceaktar::eksikAlanlar(tur, iceaktar::eslestir(basliklar.split(QLatin1Char('|')), tur)),
            beklenen);
    }

    // A cell our .csv export wrote with an apostrophe before it (so that no spreadsheet
    // runs it) comes back as it was; any other apostrophe is the text's own.
    void kesme_data() {
        // Each row gives a cell as it stands in the file and the text the library should hold
        // after the import.
        QTest::addColumn<QString>("hucre");
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("eşittir") << "'=HYPERLINK(\"x\")"
                                 << "=HYPERLINK(\"x\")";
        QTest::newRow("artı") << "'+90 532"
                              << "+90 532";
        QTest::newRow("eksi") << "'-Yazar-"
                              << "-Yazar-";
        QTest::newRow("et") << "'@ev"
                            << "@ev";
        // The tab goes as well as the apostrophe: once the apostrophe is off, the tab is leading
        // white space, and the stored title has none. The carriage return in the next row fares
        // the same.
        QTest::newRow("sekme") << "'\tSekmeli"
                               << "Sekmeli";
        QTest::newRow("satır başı") << "'\rBaşlık"
                                    << "Başlık";
        // Only an apostrophe before such a character is the export's: a text of its own
        // starting "'=" went out as "''=".
        QTest::newRow("kesmeden sonra kesme") << "''=1"
                                              << "'=1";
        // The letter after the first apostrophe is not one that starts a formula, so both quotes
        // belong to the name and stay.
        QTest::newRow("kesmeyle başlayan ad") << "'Sabahattin'"
                                              << "'Sabahattin'";
        QTest::newRow("içinde kesme") << "O'Neil ="
                                      << "O'Neil =";
        QTest::newRow("yalnız kesme") << "'"
                                      << "'";
        // The character right after the apostrophe is a space, not the '=' further on, so nothing
        // is taken off.
        QTest::newRow("kesme sonra boşluk") << "' =1"
                                            << "' =1";
    }
    // The same cell is used as title and as author, so that both fields are seen to undo the
    // export's apostrophe. The cell must not hold a '|', on which the row is split.
    void kesme() {
        QFETCH(QString, hucre);
        QFETCH(QString, beklenen);
        kategoriler();
        const iceaktar::Tablo t =
            tabloYap(Tur::Kitap, QStringLiteral("Kitap Adı|Yazar|Kategori"),
                     {hucre + QStringLiteral("|") + hucre + QStringLiteral("|Roman")});
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap);
        QCOMPARE(s.eklenen, 1);
        // The query's cells come back joined by '/', which gives title/author for the single row.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT ad, yazar FROM kitap")),
                 beklenen + QLatin1Char('/') + beklenen);
    }
    void eslesme() {
        QFETCH(Tur, tur);
        QFETCH(QString, basliklar);
        QFETCH(QList<int>, beklenen);
        const std::vector<int> e = iceaktar::eslestir(basliklar.split(QLatin1Char('|')), tur);
        // The vector is copied into a QList only because that is the type of the data column, and
        // QCOMPARE wants both sides alike.
        QCOMPARE(QList<int>(e.begin(), e.end()), beklenen);
    }

    // The header is found below a title row; without one, the first row is it.
    void baslikSatiri() {
        // The fixture has a title in row 1 and its headers in row 2, leaving nine rows of data.
        // Row numbers stay those of the sheet, so the first data row is 3; the list of refused
        // rows relies on this to point back into the file.
        const iceaktar::Tablo t = dosyadan(veri(QStringLiteral("liste_calc.xlsx")), Tur::Kitap);
        QCOMPARE(t.baslikSatiri, 2);
        QCOMPARE(t.satirlar.size(), std::size_t(9));
        QCOMPARE(t.satirlar.front().numara, 3);
        // Neither "x" nor "y" is a known header, so no row looks like one. The first is then taken
        // as the header and only the second remains as data.
        const iceaktar::Tablo u =
            tabloYap(Tur::Uye, QStringLiteral("x|y"), {QStringLiteral("1|2")});
        QCOMPARE(u.baslikSatiri, 1);
        QCOMPARE(u.satirlar.size(), std::size_t(1));
    }

    // Each row lists the cells of a small file and the fate expected for each of its rows, against
    // the library that akibet sets up: book 10 by its title and author, member 5 by identity
    // number and telephone, and the categories Roman and Şiir.
    void akibet_data() {
        QTest::addColumn<Tur>("tur");
        QTest::addColumn<QStringList>("satirlar");
        QTest::addColumn<bool>("yeniKategoriler");
        QTest::addColumn<QStringList>("beklenen");
        // New categories are refused unless a row asks for them with the last argument.
        const auto kitap = [](const char* ad, QStringList satirlar, QStringList beklenen,
                              bool yeni = false) {
            QTest::newRow(ad) << Tur::Kitap << satirlar << yeni << beklenen;
        };
        // The option for new categories means nothing for members, so it is fixed to false.
        const auto uye = [](const char* ad, QStringList satirlar, QStringList beklenen) {
            QTest::newRow(ad) << Tur::Uye << satirlar << false << beklenen;
        };
        // These must be the exact words of akibetAdi, since the tests compare texts. Refusals are
        // written out in full in the rows, because their reason is part of what is checked.
        const QString yeni = QStringLiteral("Yeni");
        const QString tekrar = QStringLiteral("Dosyada tekrar");
        const QString var = QStringLiteral("Kütüphanede var");
        // Books: Numara|Kitap Adı|Yazar|Kategori|Giriş Tarihi.
        kitap("yeni", {"|Yeni Kitap|Yazar|Roman|"}, {yeni});
        kitap("kategori numarasıyla", {"|Yeni|Y|2|"}, {yeni});
        // The name is compared without regard to Turkish case or outer spaces, so neither spelling
        // needs a new category.
        kitap("kategori başka harflerle", {"|Yeni|Y|ŞİİR|", "|Yeni 2|Y| şiir |"}, {yeni, yeni});
        kitap("kütüphanede var, harfler başka", {"|ÇALIKUŞU|REŞAT NURİ GÜNTEKİN|Roman|"}, {var});
        // Spaces at the ends and doubled ones inside are ignored when a book is looked up: "Reşat
        // Nuri" equals "Reşat Nuri".
        kitap("kütüphanede var, boşluklar başka", {"| Çalıkuşu |Reşat  Nuri Güntekin|Roman|"},
              {var});
        kitap("dosyada tekrar, I ile ı", {"|Iğdır|Ali|Roman|", "|IĞDIR|ali|Roman|"},
              {yeni, tekrar});
        // Title and author together identify a book; an equal title alone does not.
        kitap("aynı ad başka yazar", {"|Çalıkuşu|Başka Yazar|Roman|"}, {yeni});
        kitap("boş ad", {"|  |Y|Roman|"}, {"Reddedildi: Kitap adı boş."});
        kitap("boş yerde numara", {"11|X|Y|Roman|"}, {yeni});
        // Number 10 is taken, but by this very book, so the row counts as already present and not
        // as a clash of numbers. The next case has the same number with another title, and is
        // refused.
        kitap("numara aynı kitapta", {"10|Çalıkuşu|Reşat Nuri Güntekin|Roman|"}, {var});
        kitap("numara başka kitapta", {"10|Başka|Y|Roman|"},
              {"Reddedildi: Numara 10 kütüphanede başka bir kitabın numarası."});
        // Labels and cards print eight digits.
        kitap("numara 8 basamağı aşıyor",
              {"100000000|X|Y|Roman|", "2147483647|X|Y|Roman|", "2147483648|X|Y|Roman|",
               "1e12|X|Y|Roman|"},
              {"Reddedildi: Numara 100000000 çok büyük; en büyük numara 99.999.999.",
               "Reddedildi: Numara 2147483647 çok büyük; en büyük numara 99.999.999.",
               "Reddedildi: Numara 2147483648 çok büyük; en büyük numara 99.999.999.",
               "Reddedildi: Numara 1e12 çok büyük; en büyük numara 99.999.999."});
        // The upper bound itself is accepted, and leading zeros do not count towards the eight
        // digits: 00000001 is simply 1.
        kitap("en büyük numara", {"99999999|X|Y|Roman|", "00000001|Z|Y|Roman|"}, {yeni, yeni});
        // A number below 1 gets this message however large it is: -1e20 is not reported as too
        // big.
        kitap("numara sıfır ya da eksi", {"-3|X|Y|Roman|", "-1e20|Z|Y|Roman|"},
              {"Reddedildi: Numara -3 olamaz; numaralar 1'den başlar.",
               "Reddedildi: Numara -1e20 olamaz; numaralar 1'den başlar."});
        // A spreadsheet has rounded anything past 15 significant digits already.
        kitap("numara 15 basamaktan uzun",
              {"1234567890123456|X|Y|Roman|", "0001234567890123456789|Z|Y|Roman|",
               "000000000000000000001|W|Y|Roman|"},
              {"Reddedildi: Numara 1234567890123456 15 basamaktan uzun; hesap tablosu bu sayıyı "
               "yuvarlamış olabilir. En büyük numara 99.999.999.",
               "Reddedildi: Numara 0001234567890123456789 15 basamaktan uzun; hesap tablosu bu "
               "sayıyı yuvarlamış olabilir. En büyük numara 99.999.999.",
               yeni});
        // New categories are allowed in this row on purpose: the long number must still be refused
        // and not become the name of a new category.
        kitap("kategori numarası 15 basamaktan uzun", {"|X|Y|12345678901234567890|"},
              {"Reddedildi: Kategori 12345678901234567890 15 basamaktan uzun bir sayı; "
               "kategorinin adını ya da numarasını yazın."},
              true);
        // As many characters as the registers' edit boxes take, and no more.
        kitap(
            "en uzun ad ve yazar",
            {"|" + QString(1000, QChar(u'ş')) + "|" + QString(1000, QLatin1Char('y')) + "|Roman|"},
            {yeni});
        // The limit counts characters, not bytes: ş takes two bytes in UTF-8, yet 1,000 of them
        // pass in the case before and 1,001 are refused here.
        kitap("ad çok uzun", {"|" + QString(1001, QChar(u'ş')) + "|Y|Roman|"},
              {"Reddedildi: Kitap Adı 1.001 karakter; bir alana en çok 1.000 karakter yazılır."});
        // The first author is 1,004 characters as typed but 1,000 without the spaces around it,
        // and is accepted; the length is measured after trimming.
        kitap("yazar çok uzun, boşluklar sayılmaz",
              {"|X|  " + QString(1000, QLatin1Char('y')) + "  |Roman|",
               "|Z|" + QString(2500, QLatin1Char('y')) + "|Roman|"},
              {yeni, "Reddedildi: Yazar 2.500 karakter; bir alana en çok 1.000 karakter yazılır."});
        // Allowing new categories does not lift the limit on a name's length.
        kitap("kategori adı çok uzun", {"|X|Y|" + QString(1001, QLatin1Char('k')) + "|"},
              {"Reddedildi: Kategori 1.001 karakter; bir alana en çok 1.000 karakter yazılır."},
              true);
        kitap("numara sayı değil", {"12a|X|Y|Roman|", "0|Z|Y|Roman|"},
              {"Reddedildi: Numara \"12a\" bir tam sayı değil.",
               "Reddedildi: Numara 0 olamaz; numaralar 1'den başlar."});
        // The number goes to the first row that claims it. Row A is accepted and row B, a
        // different book, is refused.
        kitap("dosyada bir numara iki kitapta", {"20|A|Y|Roman|", "20|B|Y|Roman|"},
              {yeni, "Reddedildi: Numara 20 dosyada daha önce başka bir kitaba verilmiş."});
        // The two rows differ only in case, so they are the same book, and the second is a repeat.
        // That it carries the same number is then no clash.
        kitap("dosyada bir numara aynı kitapta", {"20|A|Y|Roman|", "20|a|y|Roman|"},
              {yeni, tekrar});
        // A date that does not exist, such as 31 February, is refused just like a word; it is not
        // rolled on into March.
        kitap("tarih olmayan tarih", {"|X|Y|Roman|31.02.2010", "|Z|Y|Roman|yarın"},
              {"Reddedildi: \"31.02.2010\" bir tarih değil; tarihi gg.aa.yyyy olarak yazın "
               "(örneğin 05.05.2010).",
               "Reddedildi: \"yarın\" bir tarih değil; tarihi gg.aa.yyyy olarak yazın (örneğin "
               "05.05.2010)."});
        // Day and month may lack the leading zero, and year-first or slashed dates are read too.
        // With slashes the day and month are both 5 here, so this row does not show which comes
        // first.
        kitap("tarih biçimleri",
              {"|X|Y|Roman|5.5.2010", "|Z|Y|Roman|2010-05-05", "|W|Y|Roman|5/5/2010"},
              {yeni, yeni, yeni});
        kitap("bilinmeyen kategori", {"|X|Y|Bilim Kurgu|"},
              {"Reddedildi: \"Bilim Kurgu\" diye bir kategori yok; önce kategoriyi ekleyin ya da "
               "yeni kategorilerin eklenmesini seçin."});
        // A number is read as the number of an existing category. Even with new categories
        // allowed, an unknown 9 does not create one.
        kitap("bilinmeyen kategori numarası", {"|X|Y|9|"},
              {"Reddedildi: 9 numaralı bir kategori yok; önce kategoriyi ekleyin ya da "
               "kategorinin adını yazın."},
              true);
        kitap("boş kategori", {"|X|Y||"},
              {"Reddedildi: Kategori boş; kitabın kategorisinin adını ya da numarasını yazın."});
        // Two spellings of one unknown category: both rows are accepted, and akibet checks that a
        // single category is announced, in the spelling met first.
        kitap("yeni kategori seçilince", {"|X|Y|Bilim Kurgu|", "|Z|Y|BİLİM KURGU|"}, {yeni, yeni},
              true);
        // Members: Numara|Ad Soyad|TC Kimlik No|Telefon.
        uye("üye yeni", {"|Ali Veli|111|"}, {yeni});
        // An equal identity number settles it, though the name is different.
        uye("aynı TC", {"|Başka Ad|12345678901|"}, {var});
        // Telephones are compared by their digits without the leading zero: "(532) 123 45 67" and
        // the stored "0532 123 45 67" both come to 5321234567.
        uye("aynı ad ve telefon", {"|AYŞE YILDIZ||(532) 123 45 67"}, {var});
        uye("aynı ad başka telefon", {"|Ayşe Yıldız||0533 000 00 00"}, {yeni});
        // A name alone is not enough to call two members the same: with neither identity number
        // nor telephone the row is new.
        uye("aynı ad telefonsuz", {"|Ayşe Yıldız||"}, {yeni});
        // Two pairs: rows one and two share an identity number, rows three and four a name and a
        // telephone, since "555 1" and "0555-1" both reduce to 5551.
        uye("üye dosyada tekrar", {"|A B|222|", "|C D|222|", "|E F||555 1", "|e f||0555-1"},
            {yeni, tekrar, yeni, tekrar});
        uye("üye numarası başka üyede", {"5|Ali|999|"},
            {"Reddedildi: Numara 5 kütüphanede başka bir üyenin numarası."});
        uye("üye numarası aynı üyede", {"5|Ayşe Yıldız|12345678901|"}, {var});
        uye("ad soyad boş", {"||333|"}, {"Reddedildi: Ad soyad boş."});
        uye("üye numarası 8 basamağı aşıyor", {"123456789|Ali|444|"},
            {"Reddedildi: Numara 123456789 çok büyük; en büyük numara 99.999.999."});
        uye("telefon çok uzun", {"|Ali||" + QString(1001, QLatin1Char('5'))},
            {"Reddedildi: Telefon 1.001 karakter; bir alana en çok 1.000 karakter yazılır."});
    }
    // The fates against a library of one book and one member; nothing is written.
    void akibet() {
        QFETCH(Tur, tur);
        QFETCH(QStringList, satirlar);
        QFETCH(bool, yeniKategoriler);
        QFETCH(QStringList, beklenen);
        kategoriler();
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, kategori, yazar, raf) VALUES (10, "
                                 "'Çalıkuşu', 1, 'Reşat Nuri Güntekin', '1-1')"));
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, tc_no, telefon_no) VALUES (5, "
                                 "'Ayşe Yıldız', '12345678901', '0532 123 45 67')"));
        // Taken after the library is filled, so the comparison at the end covers only what the
        // preview might have written.
        const QString once = durum();
        const iceaktar::Tablo t = tabloYap(
            tur,
            tur == Tur::Kitap ? QStringLiteral("Numara|Kitap Adı|Yazar|Kategori|Giriş Tarihi")
                              : QStringLiteral("Numara|Ad Soyad|TC Kimlik No|Telefon"),
            satirlar);
        // Preview only: this calls onizle and not yaz, with the same matching a real import would
        // use.
        const iceaktar::Onizleme o =
            iceaktar::onizle(baglanti.get(), tur, t, iceaktar::eslestir(t.basliklar, tur),
                             {.yeniKategoriler = yeniKategoriler});
        QCOMPARE(akibetler(o), beklenen);
        int toplam = 0;
        for (const Akibet a :
             {Akibet::Yeni, Akibet::DosyadaTekrar, Akibet::KutuphanedeVar, Akibet::Reddedildi}) {
            // filter looks for the name anywhere in the text, with case respected. A refusal that
            // mentions "yeni" in small letters is therefore not counted as Yeni, but a reason with
            // the capitalised word would be, and would upset this count.
            QCOMPARE(o.sayi(a), static_cast<int>(beklenen.filter(iceaktar::akibetAdi(a)).size()));
            toplam += o.sayi(a);
        }
        // The four fates share out the rows: none is left without one, and none is counted twice.
        QCOMPARE(toplam, static_cast<int>(satirlar.size()));
        // The expectation hangs on the name of the data row, so renaming that row means changing
        // it here too. In the other rows, including refused ones with the option on, no category
        // may be announced.
        QCOMPARE(o.yeniKategoriler, QString::fromUtf8(QTest::currentDataTag()) ==
                                            QStringLiteral("yeni kategori seçilince")
                                        ? QStringList{QStringLiteral("Bilim Kurgu")}
                                        : QStringList{});
        QCOMPARE(durum(), once);
    }

    // A missing title column is an error for the whole list, raised before any row is judged,
    // rather than a refusal for each row.
    void eslesmesizAd() {
        const iceaktar::Tablo t =
            tabloYap(Tur::Kitap, QStringLiteral("Yazar|Kategori"), {QStringLiteral("Y|Roman")});
        // Reaching the line after the call means that no error came, so that path must fail by
        // itself. The catch then checks that the message names the field the user has to match.
        try {
            iceaktar::onizle(baglanti.get(), Tur::Kitap, t,
                             iceaktar::eslestir(t.basliklar, Tur::Kitap), {});
            QFAIL("previewed without a title column");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("\"Kitap Adı\" alanına eşlenmedi")),
                     qPrintable(e.message()));
        }
    }

    void yazim_data() {
        QTest::addColumn<bool>("kopyaEkle");
        QTest::newRow("tekrarlar atlanır") << false;
        QTest::newRow("tekrarlar kopya olur") << true;
    }
    // The Calc fixture written whole: numbers kept, the others given by the library,
    // shelf codes as the register makes them, today's date where none was given; then
    // the same file again adds nothing.
    void yazim() {
        QFETCH(bool, kopyaEkle);
        kategoriler();
        // A book already on the shelf of category 2 under its second code.
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, kategori, yazar, raf) VALUES (50, "
                                 "'Eski', 2, 'Y', '2-2')"));
        const iceaktar::Tablo t = dosyadan(veri(QStringLiteral("liste_calc.xlsx")), Tur::Kitap);
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap, {.kopyaEkle = kopyaEkle});
        QVERIFY(!s.iptal);
        // The nine data rows of the fixture are shared out as 4 new, 1 repeat, none present and 4
        // refused. The option for copies does not change a row's fate, only what is done with it.
        QCOMPARE(s.onizleme.sayi(Akibet::Yeni), 4);
        QCOMPARE(s.onizleme.sayi(Akibet::DosyadaTekrar), 1);
        QCOMPARE(s.onizleme.sayi(Akibet::KutuphanedeVar), 0);
        QCOMPARE(s.onizleme.sayi(Akibet::Reddedildi), 4);
        // With copies wanted the repeat is written too, so it is part of the 5 added and is also
        // counted as the 1 copy, and nothing is skipped.
        QCOMPARE(s.eklenen, kopyaEkle ? 5 : 4);
        QCOMPARE(s.kopya, kopyaEkle ? 1 : 0);
        QCOMPARE(s.atlanan, kopyaEkle ? 0 : 1);
        QCOMPARE(s.reddedilen, 4);
        // Cells are joined by '/' and rows by ';', with '-' for a null. Numbers given by the
        // library go on after the highest in use, so 206 follows the list's own 205. Shelf codes
        // run within a category: Roman gets 1-1, 1-2 and 1-3, while Şiir, with one book at 2-2,
        // goes on to 2-3.
        QString beklenen =
            QStringLiteral("50/Eski/2/Y/-/-/2-2;"
                           "101/Çalıkuşu/1/Reşat Nuri Güntekin/İnkılâp/05.05.2010/1-1;"
                           "102/Şiirler \"Seçme\"/2/Nâzım Hikmet/YKY/31.01.2011/2-3;"
                           "205/Ağrı Dağı Efsanesi/1/Yaşar Kemal/-/31.12.1999/1-2;"
                           "206/İnce Memed\n1. cilt/1/Yaşar Kemal/YKY/05.03.2026/1-3");
        // The copy keeps the spelling of its own row and gets the next number and the next shelf
        // code like any other book.
        if (kopyaEkle)
            beklenen += QStringLiteral(";207/ÇALIKUŞU/1/reşat nuri güntekin/-/05.03.2026/1-4");
        const QString sorgu = QStringLiteral(
            "SELECT no, ad, kategori, yazar, yayin_evi, giris_tarih, raf FROM kitap ORDER BY no");
        QCOMPARE(tdb->rows(sorgu), beklenen);

        // Again: every row is in the library now, and nothing more is written.
        const iceaktar::Sonuc ikinci = aktar(t, Tur::Kitap);
        // The second run uses the default options, so no copies are made whatever the first run
        // did.
        QCOMPARE(ikinci.eklenen, 0);
        QCOMPARE(ikinci.onizleme.sayi(Akibet::Yeni), 0);
        // The four books and their repeat now all match a book in the library. The repeat counts
        // as present and no longer as repeated in the file, which makes 5.
        QCOMPARE(ikinci.onizleme.sayi(Akibet::KutuphanedeVar), 5);
        QCOMPARE(ikinci.atlanan, 5);
        QCOMPARE(ikinci.reddedilen, 4);
        QCOMPARE(tdb->rows(sorgu), beklenen);
    }

    // Members from the second sheet, with today's date where none is given.
    void uyeler() {
        const iceaktar::Tablo t = dosyadan(veri(QStringLiteral("liste_calc.xlsx")), Tur::Uye, 1);
        const iceaktar::Sonuc s = aktar(t, Tur::Uye);
        // Three rows can be told from the counts: two written, and one skipped as a repeat.
        QCOMPARE(s.eklenen, 2);
        QCOMPARE(s.atlanan, 1);
        // Telephones are stored as they stand in the sheet; the digits-only form serves just for
        // comparing. The line break inside the address has to survive as well.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT ad_soyad, tc_no, telefon_no, adres, kayit_tarih "
                                          "FROM uye ORDER BY no")),
                 QStringLiteral("Ayşe Yıldız/12345678901/5321234567/Atatürk Cad. No: 5\nKadıköy/"
                                "01.09.2020;Ömer Çelik/10987654321/0 212 555 44 33/-/05.03.2026"));
    }

    void yeniKategoriler() {
        kategoriler();
        // Two spellings of one new category, a row refused for its empty title that names another,
        // and a row in an existing category.
        const iceaktar::Tablo t =
            tabloYap(Tur::Kitap, QStringLiteral("Kitap Adı|Kategori"),
                     {QStringLiteral("Vakıf|Bilim Kurgu"), QStringLiteral("Dune|bilim kurgu"),
                      QStringLiteral("|Reddedilen Kategori"), QStringLiteral("Körlük|Roman")});
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap, {.yeniKategoriler = true});
        // Only categories of accepted rows are made, so "Reddedilen Kategori" does not appear, and
        // the two spellings share one.
        QCOMPARE(s.yeniKategori, 1);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, ad FROM kategori ORDER BY no")),
                 QStringLiteral("1/Roman;2/Şiir;3/Bilim Kurgu"));
        // The new category takes number 3, the next free one, and its books start a shelf of their
        // own at 3-1 in the order of the file.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT ad, kategori, raf FROM kitap ORDER BY no")),
                 QStringLiteral("Vakıf/3/3-1;Dune/3/3-2;Körlük/1/1-1"));
    }

    // The refused rows go to a .csv a spreadsheet opens: where, why, and the row as it was.
    void reddedilenDosyasi() {
        kategoriler();
        const QString kaynak = veri(QStringLiteral("liste_calc.xlsx"));
        // Only the proposed name is worked out here, from a path that need not exist.
        QCOMPARE(iceaktar::reddedilenDosyasi(QStringLiteral("/a/b/liste.xlsx")),
                 QStringLiteral("/a/b/liste-reddedilenler.csv"));
        const iceaktar::Tablo t = dosyadan(kaynak, Tur::Kitap);
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("red.csv"));
        iceaktar::reddedilenleriYaz(yol, t, s.onizleme);
        QFile f(yol);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The byte order mark of UTF-8 comes first; without it a spreadsheet may read the Turkish
        // letters in another encoding.
        QVERIFY(f.read(3) == "\xEF\xBB\xBF");
        QStringList l;
        for (const tablo::Satir& r : tablo::oku(yol).satirlar)
            l << r.hucreler.join(QLatin1Char('|'));
        // After the row number and the reason come the source's columns with the headers as they
        // were spelled there, not the library's names. The numbers 8 to 11 are rows of the
        // original sheet. Cells keep their original text, such as the impossible date, so that the
        // user can correct and import them again.
        QCOMPARE(l,
                 (QStringList{
                     QStringLiteral("Satır|Neden|Numara|Kitap Adı|Yazar|Yayın Evi|Kategori|Giriş "
                                    "Tarihi"),
                     QStringLiteral("8|Kitap adı boş.|||Adı Olmayan||Roman"),
                     QStringLiteral("9|Numara 99999999999 çok büyük; en büyük numara "
                                    "99.999.999.|99999999999|Büyük Numara|Yazar||Roman"),
                     QStringLiteral("10|\"32.13.2020\" bir tarih değil; tarihi gg.aa.yyyy "
                                    "olarak yazın (örneğin 05.05.2010).||Tarihi Bozuk|Yazar||"
                                    "Roman|32.13.2020"),
                     QStringLiteral("11|\"Bilim Kurgu\" diye bir kategori yok; önce kategoriyi "
                                    "ekleyin ya da yeni kategorilerin eklenmesini seçin.||Vakıf|"
                                    "Isaac Asimov||Bilim Kurgu"),
                 }));
    }

    // The list of refused rows never goes over a file already there: it takes the next
    // free name, and what was there stays as it was.
    void reddedilenDosyasiVarOlan_data() {
        QTest::addColumn<QStringList>("varOlanlar"); // "d:" a folder, "l:" a broken link
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("yer boş") << QStringList{} << "liste-reddedilenler.csv";
        QTest::newRow("önceki liste var")
            << QStringList{"liste-reddedilenler.csv"} << "liste-reddedilenler-2.csv";
        QTest::newRow("iki önceki liste var")
            << QStringList{"liste-reddedilenler.csv", "liste-reddedilenler-2.csv"}
            << "liste-reddedilenler-3.csv";
        // A folder takes up the name just as a file does.
        QTest::newRow("aynı adda klasör")
            << QStringList{"d:liste-reddedilenler.csv"} << "liste-reddedilenler-2.csv";
        // A link to nothing is the awkward case: QFile::exists follows links and would call the
        // name free, while writing to it could create the file the link points to.
        QTest::newRow("kırık bağlantı")
            << QStringList{"l:liste-reddedilenler.csv"} << "liste-reddedilenler-2.csv";
    }
    // Sets up what is already in the folder, writes the refused rows under the usual name, and
    // checks where they went and that the old files are unchanged. The last count takes in plain
    // files and broken links, which QDir::System lists, but not folders, and adds one for the new
    // list.
    void reddedilenDosyasiVarOlan() {
        QFETCH(QStringList, varOlanlar);
        QFETCH(QString, beklenen);
        kategoriler();
        QTemporaryDir dir;
        for (const QString& v : varOlanlar) {
            if (v.startsWith(QLatin1String("d:"))) {
                QVERIFY(QDir(dir.path()).mkdir(v.mid(2)));
            } else if (v.startsWith(QLatin1String("l:"))) {
                // The target is never created, which is what breaks the link.
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("yok")), dir.filePath(v.mid(2))));
            } else {
                QFile f(dir.filePath(v));
                QVERIFY(f.open(QIODevice::WriteOnly));
                // Each file carries its own name, so that a swap or an overwrite would show when
                // it is read again. The file is closed at the end of this block, before the import
                // code looks at the folder.
                f.write("eski: " + v.toUtf8());
            }
        }
        // Both rows are refused, one for its empty title and one for an unknown category, so the
        // file must have three rows with its header.
        const iceaktar::Tablo t = tabloYap(Tur::Kitap, QStringLiteral("Kitap Adı|Kategori"),
                                           {QStringLiteral("|Roman"), QStringLiteral("X|Yok")});
        const iceaktar::Onizleme o = iceaktar::onizle(
            baglanti.get(), Tur::Kitap, t, iceaktar::eslestir(t.basliklar, Tur::Kitap), {});
        // The path passed in is only a wish; the one returned is where the list went, and callers
        // must use that.
        const QString yol = iceaktar::reddedilenleriYaz(
            iceaktar::reddedilenDosyasi(dir.filePath(QStringLiteral("liste.xlsx"))), t, o);
        QCOMPARE(yol, dir.filePath(beklenen));
        QCOMPARE(tablo::oku(yol).satirlar.size(), std::size_t(3));
        for (const QString& v : varOlanlar) {
            if (v.contains(QLatin1Char(':')))
                continue;
            QFile f(dir.filePath(v));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), "eski: " + v.toUtf8());
        }
        // Nothing else is left in the folder: no private file.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
            static_cast<qsizetype>(varOlanlar.filter(QRegularExpression("^(l:)?[^:]*$")).size()) +
                1);
    }

    // While a list is written, another desk lends and takes back: on a server it goes
    // on beside the import; on a file, which has one writer, it waits and is refused
    // after its short wait here, and the import is whole either way.
    void masalarBeklemez() {
        kategoriler();
        // Book 7 and member 3 are there for the second desk to lend with, and are not in the
        // imported list.
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, kategori, raf) VALUES (7, "
                                 "'Ödünç', 1, '1-1')"));
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (3, 'Ayşe')"));
        // Long enough for the import to report progress at 500 with more than half of the rows
        // still to come.
        QStringList satirlar;
        for (int i = 0; i < 1200; ++i)
            satirlar << QStringLiteral("Kitap %1|Roman").arg(i);
        const iceaktar::Tablo t =
            tabloYap(Tur::Kitap, QStringLiteral("Kitap Adı|Kategori"), satirlar);

        db::Connection masa;
        // The desk's calls are made from inside the import's progress function, so the import
        // cannot move on until they return. On a file the desk waits for a lock that will not be
        // released meanwhile; the short limit turns that into an error after 300 ms.
        masa.setBusyTimeout(300);
        if (const auto sunucu = baglantiBilgisi(tdb->path()))
            masa.OpenServer(*sunucu);
        else
            masa.Open(tdb->path(), bagTablolari());
        const QDateTime simdi(QDate(2026, 3, 5), QTime(10, 0));
        QString verildi, alindi;
        const auto ilerleme = [&](int yapilan, int) {
            // The import must report exactly 500 once for this to run. If its step changes, both
            // texts stay empty and the comparisons below fail.
            if (yapilan != 500)
                return true;
            // Inside the import's transaction, half of it written.
            const auto dene = [&](auto&& f) {
                // Tells three ends apart: done, declined by the lending rules with their text, and
                // an error of the database, which is what a wait that ran out gives.
                try {
                    const odunc::Sonuc s = f();
                    return s.tamam() ? QStringLiteral("tamam") : s.tamMetin();
                } catch (const db::Error& e) {
                    return QStringLiteral("hata");
                }
            };
            verildi = dene([&] { return odunc::ver(&masa, 7, 3, 1, simdi); });
            // Taking back follows the lending in the same pause, so on a server it can succeed
            // only if the loan has already been stored.
            alindi = dene([&] { return odunc::al(&masa, 7, simdi); });
            return true;
        };
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap, {}, ilerleme);
        QCOMPARE(s.eklenen, 1200);
        // The 1,200 imported books and book 7.
        QCOMPARE(say(QStringLiteral("kitap")), 1201);
        // On a server the loan made meanwhile has to be in the library with its return date; on a
        // file no trace of the refused loan may remain.
        if (tdb->server()) {
            QCOMPARE(verildi, QStringLiteral("tamam"));
            QCOMPARE(alindi, QStringLiteral("tamam"));
            QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no, uye_no, iade_tarih FROM islem")),
                     QStringLiteral("7/3/05.03.2026"));
        } else {
            QCOMPARE(verildi, QStringLiteral("hata"));
            QCOMPARE(alindi, QStringLiteral("hata"));
            QCOMPARE(say(QStringLiteral("islem")), 0);
        }
    }

    // The library is read before the write transaction begins; another desk that adds
    // a book of the list or takes a number meanwhile is seen all the same.
    void arayaGirenYazim_data() {
        QTest::addColumn<QString>("yazim");
        QTest::addColumn<QString>("beklenen");
        QTest::addColumn<int>("reddedilen");
        // The desk adds the second book of the list as number 40. The import then skips it as
        // present, and only the third is refused, for its unknown category. The new shelf code is
        // not one past the highest: with one book in Roman, at 1-9, the next is 1-2.
        QTest::newRow("aynı kitap eklenir")
            << QStringLiteral("INSERT INTO kitap (no, ad, yazar, kategori, raf) VALUES (40, "
                              "'İkinci', 'Yazar', 1, '1-9')")
            << QStringLiteral("1/Birinci/1-2;40/İkinci/1-9") << 1;
        // The desk takes number 5, which the list wants for another book. That row is refused
        // along with the third, which makes 2.
        QTest::newRow("numara alınır")
            << QStringLiteral("INSERT INTO kitap (no, ad, yazar, kategori, raf) VALUES (5, "
                              "'Başka', 'Yazar', 1, '1-9')")
            << QStringLiteral("1/Birinci/1-2;5/Başka/1-9") << 2;
        // With the category there in time nothing is refused, and Roman, still empty, starts at
        // 1-1.
        QTest::newRow("kategori eklenir")
            << QStringLiteral("INSERT INTO kategori (no, ad) VALUES (3, 'Yeni Tür')")
            << QStringLiteral("1/Birinci/1-1;5/İkinci/1-2") << 0;
    }
    void arayaGirenYazim() {
        QFETCH(QString, yazim);
        QFETCH(QString, beklenen);
        QFETCH(int, reddedilen);
        kategoriler();
        const iceaktar::Tablo t = tabloYap(
            Tur::Kitap, QStringLiteral("Numara|Kitap Adı|Yazar|Kategori"),
            {QStringLiteral("1|Birinci|Yazar|Roman"), QStringLiteral("5|İkinci|Yazar|Roman"),
             QStringLiteral("|Üçüncü|Yazar|Yeni Tür")});
        bool yazildi = false;
        // The import reports 0 before it starts its write transaction, and that is the moment the
        // other desk writes. The flag keeps a second report of 0 from inserting the same row
        // twice.
        const auto ilerleme = [&](int yapilan, int) {
            if (yapilan == 0 && !yazildi) {
                tdb->exec(yazim);
                yazildi = true;
            }
            return true;
        };
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap, {}, ilerleme);
        // Without this the test could pass with the other desk never having written.
        QVERIFY(yazildi);
        // The third book is left out here because it exists in only one of the three cases; it is
        // counted by itself below.
        QCOMPARE(tdb->rows(QStringLiteral(
                     "SELECT no, ad, raf FROM kitap WHERE ad <> 'Üçüncü' ORDER BY no")),
                 beklenen);
        // The category made meanwhile is the one the third book takes, not a second.
        const bool kategoriVar =
            QString::fromUtf8(QTest::currentDataTag()) == QStringLiteral("kategori eklenir");
        QCOMPARE(tdb->rows(QStringLiteral("SELECT count(*) FROM kitap WHERE ad = 'Üçüncü'")),
                 kategoriVar ? QStringLiteral("1") : QStringLiteral("0"));
        // The fates in the result are those of the second look, taken with the other desk's row in
        // place, and they must agree with the number reported.
        QCOMPARE(s.onizleme.sayi(Akibet::Reddedildi), reddedilen);
        QCOMPARE(s.reddedilen, reddedilen);
    }

    // The four ways to stop: an error at a row, an error at the commit, no write lock to begin
    // with, and a cancel through the progress function.
    void bolunmez_data() {
        QTest::addColumn<QString>("hata");
        QTest::newRow("ortadaki satırı veritabanı reddeder") << QStringLiteral("satir");
        QTest::newRow("kayıt reddedilir") << QStringLiteral("commit");
        QTest::newRow("yazma kilidi başka masada") << QStringLiteral("kilit");
        QTest::newRow("ilerlemeden vazgeçilir") << QStringLiteral("iptal");
    }
    // A failure or a cancel halfway: no book, no new category, nothing in the search's
    // log; and the library takes the same list afterwards.
    void bolunmez() {
        QFETCH(QString, hata);
        kategoriler();
        QStringList satirlar;
        // Even rows want a new category, so that a failed run has a category to undo as well as
        // books.
        for (int i = 0; i < 1200; ++i)
            satirlar << QStringLiteral("Kitap %1|%2")
                            .arg(i)
                            .arg(i % 2 ? QStringLiteral("Roman") : QStringLiteral("Yeni Tür"));
        // Row 700 lies beyond the first progress report at 500, so rows have been written by the
        // time it fails. It also moves from the new category to Roman, which counts in the shelf
        // codes at the end.
        satirlar[700] = QStringLiteral("Patlayan|Roman");
        const iceaktar::Tablo t =
            tabloYap(Tur::Kitap, QStringLiteral("Kitap Adı|Kategori"), satirlar);
        const QString once = durum();
        const iceaktar::Secenekler ayar{.yeniKategoriler = true};
        {
            // Both obstacles are held only within this block and are gone before the import is
            // tried again below.
            std::unique_ptr<RefusedCommits> red;
            std::unique_ptr<LockHeldElsewhere> kilit;
            if (hata == QLatin1String("satir")) {
                // The same refusal for both engines: PostgreSQL needs a function for the trigger
                // to run, while SQLite takes the body in the trigger itself.
                if (tdb->server()) {
                    tdb->exec(QStringLiteral(
                        "CREATE FUNCTION patla() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
                        "NEW.ad = 'Patlayan' THEN RAISE EXCEPTION 'kitap reddedildi'; END IF; "
                        "RETURN NEW; END; $$"));
                    tdb->exec(QStringLiteral("CREATE TRIGGER patla BEFORE INSERT ON kitap FOR EACH "
                                             "ROW EXECUTE FUNCTION patla()"));
                } else {
                    tdb->exec(QStringLiteral("CREATE TRIGGER patla BEFORE INSERT ON kitap WHEN "
                                             "new.ad = 'Patlayan' BEGIN SELECT RAISE(ABORT, "
                                             "'kitap reddedildi'); END"));
                }
            } else if (hata == QLatin1String("commit")) {
                red = std::make_unique<RefusedCommits>(*tdb, *baglanti);
            } else if (hata == QLatin1String("kilit")) {
                kilit = std::make_unique<LockHeldElsewhere>(*tdb, *baglanti);
            }
            int cagri = 0;
            int enCok = 0;
            const auto ilerleme = [&](int yapilan, int toplam) {
                ++cagri;
                enCok = std::max(enCok, yapilan);
                // Returning false asks the import to stop. Using "at least" 1,000 means that a
                // further call after that would be refused too, and would show in enCok.
                return !(hata == QLatin1String("iptal") && yapilan >= 1000 && toplam == 1200);
            };
            try {
                const iceaktar::Sonuc s = aktar(t, Tur::Kitap, ayar, ilerleme);
                // The call may return normally only for a cancel; the three failures have to
                // throw.
                QVERIFY2(hata == QLatin1String("iptal"), "no failure");
                QVERIFY(s.iptal);
                QCOMPARE(s.eklenen, 0);
                // The import stops at the first false: had it gone on, a higher figure than 1,000
                // would have been reported.
                QCOMPARE(enCok, 1000);
            } catch (const db::Error& e) {
                QVERIFY2(hata != QLatin1String("iptal"), qPrintable(e.message()));
                if (hata == QLatin1String("satir")) {
                    QVERIFY2(e.message().contains(QStringLiteral("kitap reddedildi")),
                             qPrintable(e.message()));
                    // Shows that the error came after rows were written, so the unchanged counts
                    // below prove an undo and not merely an early stop.
                    QVERIFY(enCok >= 500);
                }
            }
            // Books, categories, members and the search's log are all as they were, whichever way
            // the run ended.
            QCOMPARE(durum(), once);
            if (hata == QLatin1String("satir")) {
                if (tdb->server()) {
                    // The trigger goes first, because PostgreSQL will not drop a function that a
                    // trigger still depends on.
                    tdb->exec(QStringLiteral("DROP TRIGGER patla ON kitap"));
                    tdb->exec(QStringLiteral("DROP FUNCTION patla()"));
                } else {
                    tdb->exec(QStringLiteral("DROP TRIGGER patla"));
                }
            }
        }
        // The same connection and the same table are used again, so a transaction left open by the
        // failure would show here.
        const iceaktar::Sonuc s = aktar(t, Tur::Kitap, ayar);
        QCOMPARE(s.eklenen, 1200);
        QCOMPARE(say(QStringLiteral("kitap")), 1200);
        // The shelf codes begin at 1 in both categories, so nothing of the failed run was counted.
        // Roman holds the 600 odd rows and row 700, which makes the last one, Kitap 1199, 1-601.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT ad, raf FROM kitap WHERE ad IN ('Kitap 0', "
                                          "'Kitap 1', 'Kitap 1199') ORDER BY no")),
                 QStringLiteral("Kitap 0/3-1;Kitap 1/1-1;Kitap 1199/1-601"));
    }

    // What came in is found by the book search, whose index follows the log the
    // database's triggers keep.
    void aramaBulur() {
        kategoriler();
        arama::KitapAramasi dizin;
        // The index is brought up to date on the empty library first, so that the next update has
        // to pick up the imported books as changes.
        dizin.guncelle(baglanti.get());
        QVERIFY(dizin.ara(QStringLiteral("çalıkuşu")).empty());
        aktar(dosyadan(veri(QStringLiteral("liste_calc.xlsx")), Tur::Kitap), Tur::Kitap);
        dizin.guncelle(baglanti.get());
        // Only 101 is found: the row repeating this book was skipped, since copies were not asked
        // for.
        QCOMPARE(dizin.ara(QStringLiteral("ÇALIKUŞU")), std::vector<std::int64_t>{101});
        QCOMPARE(dizin.ara(QStringLiteral("ince memed")), std::vector<std::int64_t>{206});
        // An index made after the import must find the books too, with no earlier update to build
        // on.
        arama::KitapAramasi yeni;
        yeni.guncelle(baglanti.get());
        QCOMPARE(yeni.ara(QStringLiteral("dağı")), std::vector<std::int64_t>{205});
    }

    // Texts a spreadsheet would run go out of the .csv behind an apostrophe and come
    // back in exactly as they were, apostrophes of their own included.
    void formulGidisDonus() {
        kategoriler();
        // Some titles begin with a character that starts a formula, some with an apostrophe of
        // their own, and some with both, since the export and the import must agree on which
        // apostrophe is whose.
        const QStringList adlar{QStringLiteral("=HYPERLINK(\"http://x\";\"tıkla\")"),
                                QStringLiteral("'=1+1"),
                                QStringLiteral("''@ev"),
                                QStringLiteral("-Yazar-"),
                                QStringLiteral("+90 532"),
                                QStringLiteral("'Sabahattin'"),
                                QStringLiteral("@Şiir")};
        // The first arg fills both places of %1, the number and the author's name; quotes in the
        // title are doubled for SQL.
        for (int i = 0; i < adlar.size(); ++i)
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, kategori, yazar) VALUES "
                                     "(%1, '%2', 1, 'Yazar %1')")
                          .arg(i + 1)
                          .arg(QString(adlar[i]).replace(QLatin1Char('\''), QStringLiteral("''"))));
        const QString sorgu = QStringLiteral("SELECT no, ad FROM kitap ORDER BY no");
        const QString once = tdb->rows(sorgu);
        QTemporaryDir dir;
        const QString dosya = dir.filePath(QStringLiteral("kitaplar.csv"));
        {
            // The table is open only in this block, so it is closed before the rows are deleted.
            db::Table kitap(baglanti.get(), QStringLiteral("kitap"));
            kitap.Open();
            disa::yaz(dosya,
                      disa::veriKumesinden(kitap,
                                           {QStringLiteral("no"), QStringLiteral("ad"),
                                            QStringLiteral("kategori"), QStringLiteral("yazar")},
                                           QStringLiteral("kitap")));
        }
        QFile f(dosya);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString metin = QString::fromUtf8(f.readAll());
        // The title '=1+1 leaves with a second apostrophe, so that taking one off gives it back.
        // -Yazar- gets one, and 'Sabahattin' none, as a letter follows its quote.
        QVERIFY2(metin.contains(QStringLiteral("\r\n2;''=1+1;1;Yazar 2\r\n")), qPrintable(metin));
        QVERIFY2(metin.contains(QStringLiteral("\r\n4;'-Yazar-;1;Yazar 4\r\n")), qPrintable(metin));
        QVERIFY2(metin.contains(QStringLiteral("\r\n6;'Sabahattin';1;Yazar 6\r\n")),
                 qPrintable(metin));
        // With the books still there, every row would be skipped as present and the comparison
        // would prove nothing.
        tdb->exec(QStringLiteral("DELETE FROM kitap"));
        const iceaktar::Sonuc k = aktar(dosyadan(dosya, Tur::Kitap), Tur::Kitap);
        QCOMPARE(k.eklenen, adlar.size());
        QCOMPARE(tdb->rows(sorgu), once);
    }

    void gidisDonus_data() {
        QTest::addColumn<QString>("uzanti");
        QTest::newRow("xlsx") << QStringLiteral(".xlsx");
        QTest::newRow("csv") << QStringLiteral(".csv");
    }
    // The book and member registers' rows out to a file and into an empty library:
    // the same numbers, titles, names, categories and dates; shelf codes made anew.
    void gidisDonus() {
        QFETCH(QString, uzanti);
        kategoriler();
        // The rows hold what a file format can spoil: a separator and quotes in a title, a line
        // break, letters outside Latin-1, and empty fields that must come back as null.
        tdb->exec(QStringLiteral(
            "INSERT INTO kitap (no, ad, kategori, yazar, yayin_evi, giris_tarih, raf, durum) "
            "VALUES "
            "(3, 'Çalıkuşu', 1, 'Reşat Nuri Güntekin', 'İnkılâp', '05.05.2010', '1-7', 1), "
            "(8, 'Şiirler; \"Seçme\"', 2, 'Nâzım Hikmet', NULL, '31.12.1999', '2-1', 0), "
            "(9, 'İnce Memed\n1. cilt', 1, 'Yaşar Kemal', 'YKY', '01.01.2026', NULL, NULL)"));
        // The identity number and the telephones begin with 0, which is lost if either format lets
        // them turn into numbers.
        tdb->exec(QStringLiteral(
            "INSERT INTO uye (no, ad_soyad, tc_no, telefon_no, adres, kayit_tarih) VALUES "
            "(4, 'Ayşe Yıldız', '01234567890', '0532 123 45 67', 'Atatürk Cad.\nNo: 5', "
            "'01.09.2020'), "
            "(12, 'Ömer Çelik', NULL, '05551112233', NULL, '05.03.2026')"));
        // Shelf code and durum are left out of the comparison, as the import does not bring them
        // back.
        const QString kitapSorgu = QStringLiteral(
            "SELECT no, ad, kategori, yazar, yayin_evi, giris_tarih FROM kitap ORDER BY no");
        const QString uyeSorgu = QStringLiteral(
            "SELECT no, ad_soyad, tc_no, telefon_no, adres, kayit_tarih FROM uye ORDER BY no");
        const QString kitaplar = tdb->rows(kitapSorgu);
        const QString uyeler = tdb->rows(uyeSorgu);

        QTemporaryDir dir;
        const QString kitapDosyasi = dir.filePath(QStringLiteral("kitaplar") + uzanti);
        const QString uyeDosyasi = dir.filePath(QStringLiteral("uyeler") + uzanti);
        {
            // No field list is given, so the shelf code and durum go out as well, as the header in
            // the Calc check shows. The import then has to pass over columns it does not take.
            db::Table kitap(baglanti.get(), QStringLiteral("kitap"));
            kitap.Open();
            disa::yaz(kitapDosyasi, disa::veriKumesinden(kitap, {}, QStringLiteral("kitap")));
            db::Table uye(baglanti.get(), QStringLiteral("uye"));
            uye.Open();
            disa::yaz(uyeDosyasi, disa::veriKumesinden(uye, {}, QStringLiteral("uye")));
        }
        tdb->exec(QStringLiteral("DELETE FROM kitap"));
        tdb->exec(QStringLiteral("DELETE FROM uye"));

        const iceaktar::Sonuc k = aktar(dosyadan(kitapDosyasi, Tur::Kitap), Tur::Kitap);
        QCOMPARE(k.eklenen, 3);
        const iceaktar::Sonuc u = aktar(dosyadan(uyeDosyasi, Tur::Uye), Tur::Uye);
        QCOMPARE(u.eklenen, 2);
        QCOMPARE(tdb->rows(kitapSorgu), kitaplar);
        QCOMPARE(tdb->rows(uyeSorgu), uyeler);
        // The codes are given anew in the order of the file: the first book had 1-7 and now has
        // 1-1, and the third, which had none, gets 1-2.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT raf FROM kitap ORDER BY no")),
                 QStringLiteral("1-1;2-1;1-2"));

        // Calc opens the workbook with its letters, numbers and dates intact.
        if (uzanti != QLatin1String(".xlsx"))
            return;
        // The round trip has been checked by this point; only the look through Calc depends on the
        // program being installed.
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice Calc is not installed");
        QProcess calc;
        calc.setWorkingDirectory(dir.path());
        // A profile of its own in the temporary folder keeps the run apart from the user's
        // settings and from an office already open. In the filter options 59 and 34 are the codes
        // of ';' and '"', the separator and quote expected below.
        calc.start(QStringLiteral("soffice"),
                   {QStringLiteral("-env:UserInstallation=file://") +
                        dir.filePath(QStringLiteral("profil")),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"),
                    QStringLiteral("--outdir"), dir.filePath(QStringLiteral("calc")),
                    kitapDosyasi});
        // The generous limit allows for a first start, which has to create the profile. The call
        // also gives false if the program could not be started.
        QVERIFY(calc.waitForFinished(120000));
        QFile csv(dir.filePath(QStringLiteral("calc/kitaplar.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString metin = QString::fromUtf8(csv.readAll());
        QVERIFY2(metin.startsWith(QStringLiteral("Numara;Kitap Adı;Kategori;Yazar;Yayınevi;Giriş "
                                                 "Tarihi;Raf;Durum")),
                 qPrintable(metin));
        // Here the old shelf code 1-7 is right: the workbook was written before the books were
        // deleted and numbered afresh.
        QVERIFY2(metin.contains(
                     QStringLiteral("3;Çalıkuşu;1;Reşat Nuri Güntekin;İnkılâp;05.05.2010;1-7;1")),
                 qPrintable(metin));
        // The title holds a ';' and quotes, so CSV wraps it in quotes and doubles its own. The
        // null publisher leaves nothing between two separators.
        QVERIFY2(metin.contains(
                     QStringLiteral("8;\"Şiirler; \"\"Seçme\"\"\";2;Nâzım Hikmet;;31.12.1999")),
                 qPrintable(metin));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the code moc makes for it has to be included
// at the end, after the class is complete.
QTEST_MAIN(IceAktarTest)
#include "tst_ice_aktar.moc"
