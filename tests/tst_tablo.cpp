// Reading spreadsheets: the committed fixtures (LibreOffice Calc's .xlsx, the .csv forms
// Excel and Calc save), the .csv rules on bytes, the dates of serial numbers, and files
// that are no list at all or too large, which must be refused with a message, quickly
// and without taking the machine's memory.
#include "data/disa_aktar.h"
#include "data/tablo_oku.h"
#include "platform/db/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

#include <sys/resource.h>

namespace {

// Runs a set of input files and byte strings through the spreadsheet reader and compares the
// result as text. Good input is flattened by satirlar(), one string per row, so a single QCOMPARE
// checks row numbers, cell order and cell count together. Input for the other cases is made on the
// spot in a temporary folder: workbooks through Zip and kitapYap(), exports through disa::yaz().
// Bad input must end in a db::Error whose text holds the expected words. This macro finds a
// committed fixture by its name under veri/.
#define veri(ad) QFINDTESTDATA(QStringLiteral("veri/") + (ad))

// The rows of a sheet as "number: cell|cell|...", one per row.
QStringList satirlar(const tablo::Sayfa& s) {
    QStringList l;
    // The number is filled in first and the cells last, so a "%1" inside a cell is never taken for
    // a placeholder. Empty cells show as nothing between two bars, which makes a missing cell
    // differ from an empty one: "1: a" against "1: a|".
    for (const tablo::Satir& r : s.satirlar)
        l << QStringLiteral("%1: %2").arg(r.numara).arg(r.hucreler.join(QLatin1Char('|')));
    return l;
}

// What every form of the committed book list holds (tests/veri/yap.py).
const QStringList kKitaplar{
    QStringLiteral("1: Okul Kütüphanesi Kitap Listesi"),
    QStringLiteral("2: Numara|Kitap Adı|Yazar|Yayın Evi|Kategori|Giriş Tarihi"),
    QStringLiteral("3: 101|Çalıkuşu|Reşat Nuri Güntekin|İnkılâp|Roman|05.05.2010"),
    QStringLiteral("4: 102|Şiirler \"Seçme\"|Nâzım Hikmet|YKY|ŞİİR|31.01.2011"),
    QStringLiteral("6: |İnce Memed\n1. cilt|Yaşar Kemal|YKY|roman"),
    QStringLiteral("7: |ÇALIKUŞU|reşat nuri güntekin||Roman"),
    QStringLiteral("8: ||Adı Olmayan||Roman"),
    QStringLiteral("9: 99999999999|Büyük Numara|Yazar||Roman"),
    QStringLiteral("10: |Tarihi Bozuk|Yazar||Roman|32.13.2020"),
    QStringLiteral("11: |Vakıf|Isaac Asimov||Bilim Kurgu"),
    QStringLiteral("12: 205|Ağrı Dağı Efsanesi|Yaşar Kemal||Roman|31.12.1999"),
};

// A zip archive written part by part.
class Zip {
public:
    // zipOpen64 gives null when the file cannot be created, so acik() has to be checked before any
    // part is added.
    explicit Zip(const QString& yol)
        : z_(zipOpen64(QFile::encodeName(yol).constData(), APPEND_STATUS_CREATE)) {}
    // Closing here means an early return from a failed QVERIFY still releases the archive.
    ~Zip() { kapat(); }
    bool acik() const { return z_ != nullptr; }
    // Starts a part; the yaz() calls that follow go into it until parcaBitti(). The closing 1
    // turns on the zip64 fields, which minizip demands for parts of 4 GB or more.
    bool parca(const QString& ad, int duzey = 9) {
        return zipOpenNewFileInZip64(z_, ad.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, duzey, 1) == ZIP_OK;
    }
    // May be called repeatedly for one part, each call appending. That lets a part far larger than
    // any buffer in memory be written.
    bool yaz(const QByteArray& b) {
        return zipWriteInFileInZip(z_, b.constData(), static_cast<unsigned>(b.size())) == ZIP_OK;
    }
    bool parcaBitti() { return zipCloseFileInZip(z_) == ZIP_OK; }
    // Writes the archive's directory, without which a reader cannot find the parts. Clearing z_
    // makes a second call harmless, so the destructor can run after an explicit kapat().
    void kapat() {
        if (z_)
            zipClose(z_, nullptr);
        z_ = nullptr;
    }

private:
    zipFile z_;
};

// A workbook put together part by part, for the files no program would write.
void kitapYap(const QString& yol, const QList<std::pair<QString, QByteArray>>& parcalar) {
    // The archive is complete only when `zip` goes out of scope on return, so callers may read the
    // file right after this call. QVERIFY returns from the function it stands in, which is why the
    // helper returns void.
    Zip zip(yol);
    QVERIFY(zip.acik());
    for (const auto& [ad, icerik] : parcalar) {
        QVERIFY(zip.parca(ad));
        QVERIFY(zip.yaz(icerik));
        QVERIFY(zip.parcaBitti());
    }
}

// Ties the id rId1 to worksheets/sheet1.xml, a path relative to xl/. The sheet in kKitap refers to
// the same id, so the two must change together, along with the part name used in the tests.
const QByteArray kIliskiler =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
    "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
    "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "</Relationships>";
const QByteArray kKitap =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
    "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sayfa1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Leaves the worksheet element open: whoever appends to it supplies the sheet data and the closing
// tag.
const QByteArray kSayfaBasi =
    "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
    "2006/main\">";

// The highest resident memory of the process so far, not the present use, so it never falls
// between tests. Linux reports it in kilobytes, hence the division. The test's own buffers count
// too.
long enBuyukBellekMb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot with a `_data` partner once
// for each row of it.
class TabloTest : public QObject {
    Q_OBJECT

private slots:
    void fikstur_data() {
        QTest::addColumn<QString>("dosya");
        QTest::newRow("Calc .xlsx") << QStringLiteral("liste_calc.xlsx");
        QTest::newRow("Calc .csv (UTF-8, virgül)") << QStringLiteral("kitaplar.csv");
        QTest::newRow("Excel .csv UTF-8 (BOM, noktalı virgül)")
            << QStringLiteral("kitaplar_bom.csv");
        QTest::newRow("eski Excel .csv (Windows-1254)") << QStringLiteral("kitaplar_1254.csv");
    }
    // Every form gives the same rows: Turkish letters, quotes and line breaks intact,
    // the empty row left out with the numbering kept, numbers stored as text and as
    // numbers alike, dates from serials as dd.mm.yyyy.
    void fikstur() {
        QFETCH(QString, dosya);
        const tablo::Sayfa s = tablo::oku(veri(dosya));
        // Rows are not padded to the width of the header: row 6 has no date and ends after its
        // fifth cell, so a trailing empty cell would make "roman|" and fail.
        QCOMPARE(satirlar(s), kKitaplar);
    }

    void sayfalar() {
        // Names come in workbook order, and the place in this list is the index oku() takes. A
        // .csv counts as one sheet named after its file, without the extension.
        QCOMPARE(tablo::sayfalar(veri(QStringLiteral("liste_calc.xlsx"))),
                 (QStringList{QStringLiteral("Kitaplar"), QStringLiteral("Üyeler")}));
        QCOMPARE(tablo::sayfalar(veri(QStringLiteral("kitaplar.csv"))),
                 QStringList{QStringLiteral("kitaplar")});
        // The second sheet when picked; a number cell (the phone) without ".0".
        const tablo::Sayfa uyeler = tablo::oku(veri(QStringLiteral("liste_calc.xlsx")), 1);
        QCOMPARE(uyeler.ad, QStringLiteral("Üyeler"));
        QCOMPARE(satirlar(uyeler),
                 (QStringList{
                     QStringLiteral("1: Ad Soyad|TC Kimlik No|Telefon|Adres|Kayıt Tarihi"),
                     QStringLiteral("2: Ayşe Yıldız|12345678901|5321234567|Atatürk Cad. No: "
                                    "5\nKadıköy|01.09.2020"),
                     QStringLiteral("3: Ömer Çelik|10987654321|0 212 555 44 33"),
                     QStringLiteral("4: ayşe yıldız||(532) 123 45 67"),
                 }));
        // The tab-separated file must give exactly the rows of the workbook's second sheet, so a
        // change to one fixture has to be made in the other.
        QCOMPARE(satirlar(tablo::oku(veri(QStringLiteral("uyeler_sekme.csv")))), satirlar(uyeler));
        try {
            tablo::oku(veri(QStringLiteral("liste_calc.xlsx")), 2);
            QFAIL("a third sheet was read");
        } catch (const db::Error& e) {
            // Indexes start at 0 but the message counts from 1 for the user: index 2 is reported
            // as sheet 3.
            QVERIFY2(e.message().contains(QStringLiteral("3. sayfa yok")), qPrintable(e.message()));
        }
    }

    void csv_data() {
        QTest::addColumn<QByteArray>("bayt");
        QTest::addColumn<QStringList>("beklenen");
        QTest::newRow("virgül") << QByteArray("a,b\n1,2\n") << QStringList{"1: a|b", "2: 1|2"};
        // The comma in "1,5" must stay in its cell once the semicolon is taken as the separator.
        QTest::newRow("noktalı virgül, virgüllü değer")
            << QByteArray("a;b\r\n1,5;2\r\n") << QStringList{"1: a|b", "2: 1,5|2"};
        // The first line has two tabs and one semicolon; the tab has to win and the semicolon
        // remain part of the cell "b;c".
        QTest::newRow("sekme") << QByteArray("a\tb;c\td\n1\t2\n")
                               << QStringList{"1: a|b;c|d", "2: 1|2"};
        QTest::newRow("tırnak içinde ayırıcı, tırnak ve satır sonu")
            << QByteArray("a,b\n\"x,y\",\"say \"\"merhaba\"\"\r\nikinci\"\n3,4")
            << QStringList{"1: a|b", "2: x,y|say \"merhaba\"\nikinci", "3: 3|4"};
        QTest::newRow("boş satırlar ve boş hücreler")
            << QByteArray("\n\na,b\n,\n1,\n") << QStringList{"3: a|b", "5: 1"};
        // The three mark bytes must not end up in the first cell, where they would spoil a header
        // name unseen.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFİ,ş\n") << QStringList{"1: İ|ş"};
        // These bytes cannot be UTF-8: 0xDD opens a two-byte sequence that 0xFE cannot continue.
        // The text therefore has to be read in the Turkish code page.
        QTest::newRow("Windows-1254")
            << QByteArray("\xDD\xFE\xF0\xFD;\xC7\xD6\xDC\n") << QStringList{"1: İşğı|ÇÖÜ"};
        // The title line holds no separator, so the choice has to come from the lines below it,
        // where the semicolon must beat the comma of "2,5".
        QTest::newRow("başlığın üstünde ayırıcısız bir satır")
            << QByteArray("Liste\na;b\n1;2,5\n") << QStringList{"1: Liste", "2: a|b", "3: 1|2,5"};
        // Commas outnumber semicolons, two to none on the first line and three to one overall, so
        // "x;y" stays one cell.
        QTest::newRow("çoğunluktaki ayırıcı")
            << QByteArray("a,b,c\nx;y,z\n") << QStringList{"1: a|b|c", "2: x;y|z"};
    }
    void csv() {
        QFETCH(QByteArray, bayt);
        QFETCH(QStringList, beklenen);
        // Only the rows are compared; the sheet name "t" plays no part in the result.
        QCOMPARE(satirlar(tablo::csvCoz(bayt, QStringLiteral("t"))), beklenen);
    }

    void seriTarih_data() {
        QTest::addColumn<double>("seri");
        QTest::addColumn<bool>("sistem1904");
        QTest::addColumn<QString>("gun");
        QTest::newRow("1") << 1.0 << false << QStringLiteral("01.01.1900");
        // The 1900 system counts a 29 February 1900 that never existed, as serial 60. Serials up
        // to 59 therefore need a different offset from those after it: 59 is 28 February and 61 is
        // 1 March, two serials but one real day apart.
        QTest::newRow("59") << 59.0 << false << QStringLiteral("28.02.1900");
        QTest::newRow("61") << 61.0 << false << QStringLiteral("01.03.1900");
        QTest::newRow("40303") << 40303.0 << false << QStringLiteral("05.05.2010");
        // The fraction is the time of day and is cut off, not rounded; rounding 40303.75 would
        // give the next day.
        QTest::newRow("saatli") << 40303.75 << false << QStringLiteral("05.05.2010");
        // The 1904 system starts 1462 days later, and 38841 + 1462 = 40303, the same day as above.
        QTest::newRow("1904 sistemi") << 38841.0 << true << QStringLiteral("05.05.2010");
    }
    void seriTarih() {
        QFETCH(double, seri);
        QFETCH(bool, sistem1904);
        QFETCH(QString, gun);
        QCOMPARE(tablo::seriTarih(seri, sistem1904), gun);
    }

    // A workbook in the forms other writers use: inline strings, a date by a custom
    // format of its own, a cell without a reference, booleans and formula results.
    void elYapimiKitap() {
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("el.xlsx"));
        // A cell's s attribute is an index into cellXfs alone. If the entry in cellStyleXfs were
        // counted as well, every index would shift by one: C3 would come out as the number 40303
        // and E3 as a date. Format 170 is a date only by its code, whose bracketed prefix must not
        // hide the day, month and year letters.
        const QByteArray bicimler =
            "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/"
            "spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt numFmtId=\"170\" "
            "formatCode=\"[$-41F]d\\ mmmm\\ yyyy\"/></numFmts><cellStyleXfs><xf numFmtId=\"14\"/>"
            "</cellStyleXfs><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/><xf "
            "numFmtId=\"14\"/>"
            "<xf numFmtId=\"4\"/></cellXfs></styleSheet>";
        // Row 1 and column A are absent, so numbering starts at 2 and each row begins with an
        // empty cell. The two text runs of B2 are joined, while the phonetic text "yok" is left
        // out. The cell without a reference belongs right after B2, in column C. For B3 the stored
        // result counts, not the formula.
        const QByteArray sayfa =
            kSayfaBasi +
            "<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><r><t>Kitap "
            "</t></r><r><t>Adı</t>"
            "</r><rPh><t>yok</t></rPh></is></c><c t=\"inlineStr\"><is><t>Tarih</t></is></c></row>"
            "<row r=\"3\"><c r=\"B3\" t=\"str\"><f>A1</f><v>Sözcük</v></c><c r=\"C3\" s=\"1\"><v>"
            "40303</v></c><c r=\"D3\" s=\"2\"><v>40304.5</v></c><c r=\"E3\" s=\"3\"><v>12.5</v></c>"
            "<c r=\"F3\" t=\"b\"><v>1</v></c></row></sheetData></worksheet>";
        // There is no shared strings part and no content types part, so the reader has to manage
        // without both.
        kitapYap(yol, {{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                       {QStringLiteral("xl/workbook.xml"), kKitap},
                       {QStringLiteral("xl/styles.xml"), bicimler},
                       {QStringLiteral("xl/worksheets/sheet1.xml"), sayfa}});
        // The half day in 40304.5 is dropped, giving 06.05.2010, while 12.5 stays a number because
        // its format is not a date.
        QCOMPARE(satirlar(tablo::oku(yol)),
                 (QStringList{QStringLiteral("2: |Kitap Adı|Tarih"),
                              QStringLiteral("3: |Sözcük|05.05.2010|06.05.2010|12.5|DOĞRU")}));
    }

    // Our own export, read back: numbers, dates, letters and line breaks come back as
    // they went out.
    void disaAktarmaGeriOkunur_data() {
        QTest::addColumn<QString>("uzanti");
        QTest::newRow("xlsx") << QStringLiteral(".xlsx");
        QTest::newRow("csv") << QStringLiteral(".csv");
    }
    void disaAktarmaGeriOkunur() {
        QFETCH(QString, uzanti);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("liste") + uzanti);
        // The values are picked to break easily: a text with separator, quotes and line break,
        // leading zeros, blanks at both ends, the largest 32-bit integer, and 31.02.2010, which
        // looks like a date but is none and must survive as text. The null at the end of the first
        // row comes back as no cell.
        const QList<QVariantList> veriler{
            {qlonglong(7), QStringLiteral("Çalıkuşu; \"ilk\"\nbaskı"), QStringLiteral("05.05.2010"),
             QStringLiteral("00123"), QVariant()},
            {2147483647, QStringLiteral(" boşluklu "), QStringLiteral("31.02.2010"),
             QStringLiteral("0"), 1.5},
        };
        disa::Tablo t;
        t.basliklar = {QStringLiteral("Numara"), QStringLiteral("Kitap Adı"),
                       QStringLiteral("Giriş Tarihi"), QStringLiteral("TC Kimlik No"),
                       QStringLiteral("Oran")};
        t.satirSayisi = 2;
        // Row and column count from 0 and do not include the headers. `veriler` is captured by
        // reference and outlives `t`.
        t.deger = [&](int r, int c) { return veriler[r][c]; };
        disa::yaz(yol, t);
        // The only difference allowed between the two forms is the decimal sign: 1.5 from the
        // workbook, "1,5" from the .csv.
        QCOMPARE(satirlar(tablo::oku(yol)),
                 (QStringList{
                     QStringLiteral("1: Numara|Kitap Adı|Giriş Tarihi|TC Kimlik No|Oran"),
                     QStringLiteral("2: 7|Çalıkuşu; \"ilk\"\nbaskı|05.05.2010|00123"),
                     uzanti == QLatin1String(".xlsx")
                         ? QStringLiteral("3: 2147483647| boşluklu |31.02.2010|0|1.5")
                         : QStringLiteral("3: 2147483647| boşluklu |31.02.2010|0|1,5"),
                 }));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("liste") + uzanti});
    }

    void disaAktarmaYazilamaz() {
        disa::Tablo t;
        t.basliklar = {QStringLiteral("A")};
        // Both formats are tried, as each must report the failure with the same wording.
        for (const QString& yol :
             {QStringLiteral("/yok/klasor/liste.xlsx"), QStringLiteral("/yok/klasor/liste.csv")}) {
            try {
                disa::yaz(yol, t);
                QFAIL("written to a missing folder");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(QStringLiteral("yazılamadı")),
                         qPrintable(e.message()));
            }
        }
    }

    void kotuGirdi_data() {
        // `tur` picks the branch in kotuGirdi() that builds the file, and `mesaj` is a piece of
        // the expected message. A new kind needs a branch there, or it falls into the last one and
        // tests a file that does not exist.
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("boş dosya") << QStringLiteral("bos") << QStringLiteral("boş bir dosya");
        QTest::newRow("resim") << QStringLiteral("resim")
                               << QStringLiteral("bir metin (.csv) dosyası değil");
        QTest::newRow("eski .xls") << QStringLiteral("xls") << QStringLiteral("eski .xls");
        QTest::newRow("içi başka zip")
            << QStringLiteral("zip") << QStringLiteral("Excel çalışma kitabı (.xlsx) değil");
        QTest::newRow("yarım xlsx")
            << QStringLiteral("yarim") << QStringLiteral("Excel çalışma kitabı (.xlsx) değil");
        QTest::newRow("100 MB") << QStringLiteral("buyuk") << QStringLiteral("en çok 50 MB");
        // The two bombs aim at different limits: this one at the length of a single cell, the next
        // at the unpacked size of the whole sheet.
        QTest::newRow("zip bombası, tek hücre")
            << QStringLiteral("bomba") << QStringLiteral("8 MB'tan uzun");
        QTest::newRow("zip bombası, boş satırlar")
            << QStringLiteral("bombaSatir") << QStringLiteral("256 MB'tan büyük");
        // Here the sheet states its size ahead of the rows; in the next case the count shows only
        // while the rows are read.
        QTest::newRow("1 000 000 satır, boyutu yazılı")
            << QStringLiteral("milyonBoyut") << QStringLiteral("200.000 satır");
        QTest::newRow("1 000 000 satır, boyutsuz")
            << QStringLiteral("milyon") << QStringLiteral("200.000 satır");
        QTest::newRow("1 000 000 satır .csv")
            << QStringLiteral("milyonCsv") << QStringLiteral("200.000 satır");
        QTest::newRow("olmayan dosya") << QStringLiteral("yok") << QStringLiteral("bulunamadı");
    }
    // Each is refused with its Turkish message, within a bounded memory.
    void kotuGirdi() {
        QFETCH(QString, tur);
        QFETCH(QString, mesaj);
        QTemporaryDir dir;
        QString yol = dir.filePath(QStringLiteral("liste.xlsx"));
        // Nothing is created yet. Branches that need another name change both `yol` and the name
        // in `f` before opening; the zip branches leave `f` closed and write to `yol` themselves.
        QFile f(yol);
        if (tur == QLatin1String("bos")) {
            // Opening for writing creates the file, and nothing is written, so it stays at 0
            // bytes.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (tur == QLatin1String("resim")) {
            yol = dir.filePath(QStringLiteral("liste.csv"));
            f.setFileName(yol);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the data holds zero bytes; taken as a C string it would
            // end after the first 8 of its 16 bytes.
            f.write(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
        } else if (tur == QLatin1String("xls")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is still called liste.xlsx, so the old format has to be recognised from its
            // content. The blank after \xE1 ends the escape; otherwise the "e" of "eski" would be
            // read as another hex digit.
            f.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 eski Excel");
        } else if (tur == QLatin1String("zip")) {
            // A sound archive, but with none of a workbook's parts.
            kitapYap(yol, {{QStringLiteral("beni_oku.txt"), "merhaba"}});
        } else if (tur == QLatin1String("yarim")) {
            // The archive itself is whole; it is the sheet's XML that stops in the middle of a
            // row.
            kitapYap(yol, {{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                           {QStringLiteral("xl/workbook.xml"), kKitap},
                           {QStringLiteral("xl/worksheets/sheet1.xml"),
                            kSayfaBasi + "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v>"}});
        } else if (tur == QLatin1String("buyuk")) {
            // Sparse: takes no disk, but is 100 MB long.
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(100LL * 1024 * 1024));
        } else if (tur == QLatin1String("bomba") || tur == QLatin1String("bombaSatir")) {
            // A few hundred kilobytes that unpack to a gigabyte of blanks: inside one
            // cell, or as rows of blank cells.
            Zip zip(yol);
            QVERIFY(zip.acik());
            // Not done through kitapYap(), which needs each part whole in memory: a gigabyte held
            // here would count in the peak measured at the end.
            for (const auto& [ad, icerik] :
                 {std::pair{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                  std::pair{QStringLiteral("xl/workbook.xml"), kKitap}}) {
                QVERIFY(zip.parca(ad));
                QVERIFY(zip.yaz(icerik));
                QVERIFY(zip.parcaBitti());
            }
            QVERIFY(zip.parca(QStringLiteral("xl/worksheets/sheet1.xml")));
            if (tur == QLatin1String("bomba")) {
                zip.yaz(kSayfaBasi + "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>");
                // One megabyte of blanks, written 1024 times, makes the gigabyte while only this
                // buffer is held.
                const QByteArray bosluk(1 << 20, ' ');
                for (int i = 0; i < 1024; ++i)
                    QVERIFY(zip.yaz(bosluk));
                zip.yaz("</t></is></c></row></sheetData></worksheet>");
            } else {
                zip.yaz(kSayfaBasi + "<sheetData>");
                // One block is 256 rows of about 4 KB, roughly 1 MB. Written 300 times it passes
                // the 256 MB limit, while the 76,800 rows stay under 200,000 and each cell far
                // under 8 MB, so no other limit can answer first.
                QByteArray satirlar;
                for (int i = 0; i < 256; ++i)
                    satirlar += "<row><c t=\"inlineStr\"><is><t>" + QByteArray(4000, ' ') +
                                "</t></is></c></row>";
                // About 300 MB in all.
                for (int i = 0; i < 300; ++i)
                    QVERIFY(zip.yaz(satirlar));
                zip.yaz("</sheetData></worksheet>");
            }
            QVERIFY(zip.parcaBitti());
            // The file has its final size only after closing, and the destructor would run too
            // late for the check below.
            zip.kapat();
            // Proves the file is small on disk, well below the 50 MB limit, so the refusal has to
            // come from unpacking it.
            QVERIFY(QFileInfo(yol).size() < 10 * 1024 * 1024);
        } else if (tur == QLatin1String("milyonBoyut") || tur == QLatin1String("milyon")) {
            QByteArray sayfa = kSayfaBasi;
            if (tur == QLatin1String("milyonBoyut"))
                sayfa += "<dimension ref=\"A1:B1000000\"/>";
            sayfa += "<sheetData>";
            const QByteArray satir = "<row><c t=\"inlineStr\"><is><t>Kitap</t></is></c></row>";
            // Reserving once avoids regrowing, when old and new buffer exist together and raise
            // the peak. A row is 53 bytes, so the sheet is about 53 MB: below the unpacked limit,
            // leaving the row count to be refused.
            sayfa.reserve(sayfa.size() + satir.size() * 1000000 + 100);
            for (int i = 0; i < 1000000; ++i)
                sayfa += satir;
            sayfa += "</sheetData></worksheet>";
            kitapYap(yol, {{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                           {QStringLiteral("xl/workbook.xml"), kKitap},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), sayfa}});
        } else if (tur == QLatin1String("milyonCsv")) {
            yol = dir.filePath(QStringLiteral("liste.csv"));
            f.setFileName(yol);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 12 bytes a row make 12 MB, under the file size limit, so here too it is the row
            // count that is refused.
            QByteArray metin;
            for (int i = 0; i < 1000000; ++i)
                metin += "Kitap;Yazar\n";
            f.write(metin);
        } else {
            yol = dir.filePath(QStringLiteral("yok.xlsx"));
        }
        // Flushes what was written before the reader opens the file; on a file never opened it
        // does nothing.
        f.close();

        // Started after the file is built, so only the reading is timed.
        QElapsedTimer sure;
        sure.start();
        try {
            tablo::oku(yol);
            QFAIL("read");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(mesaj), qPrintable(e.message()));
        }
        QVERIFY2(sure.elapsed() < 20000, qPrintable(QString::number(sure.elapsed())));
        // The bombs unpack to hundreds of megabytes; reading them keeps far less. (The
        // sanitizers' own bookkeeping roughly doubles what a build under them takes.)
#if defined(__SANITIZE_ADDRESS__)
        const long sinir = 800;
#else
        const long sinir = 400;
#endif
        // Since this is the peak of the whole run, one case that goes over makes every later one
        // fail too; look at the first failure.
        QVERIFY2(enBuyukBellekMb() < sinir, qPrintable(QString::number(enBuyukBellekMb())));
    }
};

QTEST_MAIN(TabloTest)
#include "tst_tablo.moc"
