// Reading spreadsheets: the committed fixtures (LibreOffice Calc's .xlsx, the .csv forms
// Excel and Calc save), the .csv rules on bytes, the dates of serial numbers, and files
// that are no list at all or too large, which must be refused with a message, quickly
// and without taking the machine's memory.
#include "files/disa_aktar.h"
#include "files/tablo_oku.h"
#include "platform/db/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

#include <sys/resource.h>

namespace {

// Takes a bare fixture name and looks it up under veri/. QFINDTESTDATA gives back an empty string
// with a warning when nothing is found, so a missing fixture shows up as a failure of the case
// that wanted it.
#define veri(ad) QFINDTESTDATA(QStringLiteral("veri/") + (ad))

// The rows of a sheet as "number: cell|cell|...", one per row.
QStringList satirlar(const tablo::Sayfa& s) {
    // The number printed is the one the row carries, not its place in the list, so a skipped empty
    // row shows as a gap, as between 4 and 6 in kKitaplar. Cells are joined as they are: an empty
    // cell at the end would leave a trailing "|", which makes the expected lists also check that
    // such cells are dropped.
    QStringList l;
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
    // The handle is null when the file cannot be created, so acik() has to be checked before the
    // first part is opened.
    explicit Zip(const QString& yol)
        : z_(zipOpen64(QFile::encodeName(yol).constData(), APPEND_STATUS_CREATE)) {}
    ~Zip() { kapat(); }
    bool acik() const { return z_ != nullptr; }
    // Opens one entry, which stays current until parcaBitti(); the order is parca(), any number of
    // yaz(), parcaBitti(), then the next part. The last argument asks for the zip64 form. duzey is
    // the deflate level: 9 packs tightest, and a caller with much to write can pass 1 to spend
    // less time on it.
    bool parca(const QString& ad, int duzey = 9) {
        return zipOpenNewFileInZip64(z_, ad.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, duzey, 1) == ZIP_OK;
    }
    // Appends to the open entry, so a huge part can be written from a small block handed over
    // again and again. The length goes to minizip as an unsigned int, which bounds a single block,
    // not the part.
    bool yaz(const QByteArray& b) {
        return zipWriteInFileInZip(z_, b.constData(), static_cast<unsigned>(b.size())) == ZIP_OK;
    }
    // Ends the entry: what is left in the compressor is flushed and the checksum and sizes are
    // recorded. A failure seen only at that point comes back as false.
    bool parcaBitti() { return zipCloseFileInZip(z_) == ZIP_OK; }
    void kapat() {
        // The zip's directory is written by zipClose, so before this the file cannot be opened as
        // an archive. Clearing the handle makes a second call do nothing, which lets a case close
        // early and still have the destructor run.
        if (z_)
            zipClose(z_, nullptr);
        z_ = nullptr;
    }

private:
    zipFile z_;
};

// A workbook put together part by part, for the files no program would write.
void kitapYap(const QString& yol, const QList<std::pair<QString, QByteArray>>& parcalar) {
    // The local object closes the archive on return, so the file is complete for the caller. A
    // failed QVERIFY here records the failure and leaves only this helper; the calling test goes
    // on to its next statement.
    Zip zip(yol);
    QVERIFY(zip.acik());
    for (const auto& [ad, icerik] : parcalar) {
        QVERIFY(zip.parca(ad));
        QVERIFY(zip.yaz(icerik));
        QVERIFY(zip.parcaBitti());
    }
}

// Ties rId1 to worksheets/sheet1.xml, a path relative to xl/. kKitap names its one sheet by the
// same rId1, so the two constants are used together and the sheet has to be stored as
// xl/worksheets/sheet1.xml.
const QByteArray kIliskiler =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
    "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
    "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "</Relationships>";
const QByteArray kKitap =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
    "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sayfa1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Left open on purpose of use: whoever adds to it must supply the sheetData and the closing
// worksheet tag. The half-written workbook in kotuGirdi() is made by not doing so.
const QByteArray kSayfaBasi =
    "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
    "2006/main\">";

// A figure of /proc/self/status in MB, or -1.
long durumMb(const QByteArray& ad) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "VmHWM:   204800 kB". Dropping the key and the colon and trimming leaves
    // "204800 kB", whose first word divided by 1024 gives 200. The colon in the comparison keeps a
    // longer key with the same beginning from matching.
    for (const QByteArray& satir : f.readAll().split('\n'))
        if (satir.startsWith(ad + ':'))
            return satir.mid(ad.size() + 1).trimmed().split(' ').front().toLong() / 1024;
    return -1;
}

// Starts a measure of memory afresh: the peak so far (the fixtures earlier cases built,
// and under the sanitizers the freed memory they hold back) is forgotten, and what is
// resident now is returned, to be taken off. Where the kernel cannot be asked to forget
// the peak, nothing is taken off and the peak is the process's own.
long bellekOlcumuBaslat() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs makes the kernel lower the recorded peak, VmHWM, to what is resident
    // at that moment.
    if (!f.open(QIODevice::WriteOnly) || f.write("5") != 1)
        return 0;
    // QFile buffers the write, so it is closing that hands the request to the kernel. This has to
    // come before VmRSS is read, or the figure returned would not belong to the new starting
    // point.
    f.close();
    // durumMb() answers -1 when there is no such line; the floor of 0 keeps that from being added
    // to the measure when the caller subtracts it.
    return std::max(0L, durumMb("VmRSS"));
}

long enBuyukBellekMb() {
    // The peak from /proc follows the reset made by bellekOlcumuBaslat(). The getrusage figure
    // below is used only when that line is not to be had; ru_maxrss is in kilobytes on Linux,
    // hence the division.
    const long hwm = durumMb("VmHWM");
    if (hwm >= 0)
        return hwm;
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

// A workbook of sheets given by name, state ("" when visible) and XML, with a part of
// shared strings when one is given.
struct SayfaParcasi {
    // Goes into the workbook's XML without escaping, so it must not hold &, < or a double quote.
    QString ad;
    // Written as the sheet's state attribute. When empty the attribute is left out altogether,
    // which the format reads as visible, so both spellings of a visible sheet can be produced.
    QString durum;
    // The whole part, from the XML declaration to the closing worksheet tag, as tekHucre() returns
    // it.
    QByteArray xml;
};
void kitapYaz(const QString& yol, const QList<SayfaParcasi>& sayfalar,
              const QByteArray& dizeler = {}) {
    // The relationships and the workbook are built side by side in one loop, since each sheet
    // needs an entry in both and the two must agree on its id.
    QByteArray iliskiler = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://"
                           "schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray kitap = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
                       "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                       "officeDocument/2006/relationships\"><sheets>";
    QList<std::pair<QString, QByteArray>> parcalar;
    for (qsizetype i = 0; i < sayfalar.size(); ++i) {
        // One number serves as relationship id, sheetId and file name. The first sheet, at index
        // 0, becomes rId1, sheetId 1 and sheet1.xml. The reader's index is the place in this list,
        // one less than the number.
        const QByteArray n = QByteArray::number(i + 1);
        iliskiler += "<Relationship Id=\"rId" + n +
                     "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/worksheet\" Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
        kitap += "<sheet name=\"" + sayfalar[i].ad.toUtf8() + "\" sheetId=\"" + n + "\"";
        if (!sayfalar[i].durum.isEmpty())
            kitap += " state=\"" + sayfalar[i].durum.toUtf8() + "\"";
        kitap += " r:id=\"rId" + n + "\"/>";
        parcalar.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sayfalar[i].xml});
    }
    if (!dizeler.isEmpty()) {
        // The id ends in a letter, so it cannot collide with the numbered ids of the sheets
        // however many there are.
        iliskiler += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/sharedStrings\" "
                     "Target=\"sharedStrings.xml\"/>";
        parcalar.append({QStringLiteral("xl/sharedStrings.xml"), dizeler});
    }
    iliskiler += "</Relationships>";
    kitap += "</sheets></workbook>";
    // Both are put in front only now because their closing tags were just added. After the two
    // prepends the archive holds the relationships first, then the workbook, the sheets and, if
    // given, the shared strings.
    parcalar.prepend({QStringLiteral("xl/workbook.xml"), kitap});
    parcalar.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), iliskiler});
    kitapYap(yol, parcalar);
}

// A sheet of one cell: its reference, its attributes and what is inside it.
QByteArray tekHucre(const QByteArray& ref, const QByteArray& nitelik, const QByteArray& ic) {
    // The row number is the reference less its first character: "C5" gives row 5. The column must
    // therefore be a single letter; "AA10" would give a row called "A10". The contents go in as
    // raw XML.
    return kSayfaBasi + "<sheetData><row r=\"" + ref.mid(1) + "\"><c r=\"" + ref + "\" " + nitelik +
           ">" + ic + "</c></row></sheetData></worksheet>";
}
// Goes with t="inlineStr", which keeps the text in the cell itself instead of pointing into the
// shared strings. The text is not escaped.
QByteArray satirIci(const QByteArray& metin) {
    return "<is><t>" + metin + "</t></is>";
}

// The workbook the sheet choices are tried on: two hidden sheets first, then sheets whose
// names differ only by the Turkish i's; each holds its own name.
QString sayfaliKitap(const QTemporaryDir& dir) {
    // The order fixes the indexes other cases count on: Gizli 0, Çok Gizli 1, İSTANBUL 2, IRMAK 3,
    // İrmak 4. IRMAK states "visible" outright while its neighbours say nothing, so both forms are
    // covered. The file lives only as long as the caller's temporary folder.
    const QString yol = dir.filePath(QStringLiteral("sayfali.xlsx"));
    QList<SayfaParcasi> sayfalar;
    for (const auto& [ad, durum] :
         {std::pair{QStringLiteral("Gizli"), QStringLiteral("hidden")},
          std::pair{QStringLiteral("Çok Gizli"), QStringLiteral("veryHidden")},
          std::pair{QStringLiteral("İSTANBUL"), QString()},
          std::pair{QStringLiteral("IRMAK"), QStringLiteral("visible")},
          std::pair{QStringLiteral("İrmak"), QString()}})
        sayfalar.append({ad, durum, tekHucre("A1", "t=\"inlineStr\"", satirIci(ad.toUtf8()))});
    kitapYaz(yol, sayfalar);
    return yol;
}

} // namespace

// QTest runs the private slots by name: a slot ending in _data fills a table, and the slot without
// the ending runs once per row, fetching the columns by name and type. Most refusals are tested as
// a call followed by QFAIL inside a try block; QFAIL records the failure and returns, so reaching
// it means the input was read, while the expected exception is examined in the catch.
class TabloTest : public QObject {
    Q_OBJECT

private slots:
    // The second column is the encoding the reader should report. For the workbook it is an empty
    // string, as the test below explains.
    void fikstur_data() {
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<QString>("kodlama");
        QTest::newRow("Calc .xlsx") << QStringLiteral("liste_calc.xlsx") << QString();
        QTest::newRow("Calc .csv (UTF-8, virgül)")
            << QStringLiteral("kitaplar.csv") << QStringLiteral("UTF-8");
        QTest::newRow("Excel .csv UTF-8 (BOM, noktalı virgül)")
            << QStringLiteral("kitaplar_bom.csv") << QStringLiteral("UTF-8");
        QTest::newRow("eski Excel .csv (Windows-1254)")
            << QStringLiteral("kitaplar_1254.csv") << QStringLiteral("Windows-1254");
    }
    // Every form gives the same rows: Turkish letters, quotes and line breaks intact,
    // the empty row left out with the numbering kept, numbers stored as text and as
    // numbers alike, dates from serials as dd.mm.yyyy.
    void fikstur() {
        QFETCH(QString, dosya);
        QFETCH(QString, kodlama);
        const tablo::Sayfa s = tablo::oku(veri(dosya));
        // All forms are held to one list, so a difference between formats shows as a single
        // failing row of the table. The list also holds cases that must survive untouched: a
        // missing number in front (rows 6 to 8), an eleven-digit number (row 9), and 32.13.2020,
        // which is no date and stays as written (row 10).
        QCOMPARE(satirlar(s), kKitaplar);
        // A workbook's texts have no encoding to choose; a .csv says which it was read in.
        QCOMPARE(s.kodlama, kodlama);
    }

    void sayfalar() {
        // The names come in the workbook's own order, which is also the order of the indexes oku()
        // takes.
        QCOMPARE(tablo::sayfalar(veri(QStringLiteral("liste_calc.xlsx"))),
                 (QStringList{QStringLiteral("Kitaplar"), QStringLiteral("Üyeler")}));
        // A .csv has no sheet name of its own, so its one sheet is named after the file without
        // the ending: kitaplar.csv gives "kitaplar".
        QCOMPARE(tablo::sayfalar(veri(QStringLiteral("kitaplar.csv"))),
                 QStringList{QStringLiteral("kitaplar")});
        // The second sheet when picked; a number cell (the phone) without ".0".
        const tablo::Sayfa uyeler = tablo::oku(veri(QStringLiteral("liste_calc.xlsx")), 1);
        QCOMPARE(uyeler.ad, QStringLiteral("Üyeler"));
        // Rows 3 and 4 stop at the telephone because the empty cells after the last filled one are
        // dropped, whereas the missing identity number in row 4 keeps its place as "||".
        QCOMPARE(satirlar(uyeler),
                 (QStringList{
                     QStringLiteral("1: Ad Soyad|TC Kimlik No|Telefon|Adres|Kayıt Tarihi"),
                     QStringLiteral("2: Ayşe Yıldız|12345678901|5321234567|Atatürk Cad. No: "
                                    "5\nKadıköy|01.09.2020"),
                     QStringLiteral("3: Ömer Çelik|10987654321|0 212 555 44 33"),
                     QStringLiteral("4: ayşe yıldız||(532) 123 45 67"),
                 }));
        // The tab-separated copy is compared with the workbook's rows, which were checked just
        // above, so the two forms must agree cell by cell.
        QCOMPARE(satirlar(tablo::oku(veri(QStringLiteral("uyeler_sekme.csv")))), satirlar(uyeler));
        try {
            // Indexes count from 0 while messages count from 1: index 2 is past the two sheets,
            // and the message speaks of the third.
            tablo::oku(veri(QStringLiteral("liste_calc.xlsx")), 2);
            QFAIL("a third sheet was read");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("3. sayfa yok")), qPrintable(e.message()));
        }
    }

    void csv_data() {
        QTest::addColumn<QByteArray>("bayt");
        QTest::addColumn<QStringList>("beklenen");
        // The line break at the end closes row 2 and does not start an empty third one.
        QTest::newRow("virgül") << QByteArray("a,b\n1,2\n") << QStringList{"1: a|b", "2: 1|2"};
        // Splitting on the comma would cut 1,5 in two. The header has only a semicolon, and every
        // line gives two cells with it.
        QTest::newRow("noktalı virgül, virgüllü değer")
            << QByteArray("a;b\r\n1,5;2\r\n") << QStringList{"1: a|b", "2: 1,5|2"};
        // The semicolon occurs only in the header, once, against two tabs there and one in the row
        // below, so it remains part of the cell b;c.
        QTest::newRow("sekme") << QByteArray("a\tb;c\td\n1\t2\n")
                               << QStringList{"1: a|b;c|d", "2: 1|2"};
        // Inside quotes the comma is text, a doubled quote stands for one, and a CR LF pair comes
        // out as a plain line feed. The last line counts though no line break ends it. It is row 3
        // although it stands on the fourth line of the text: row numbers count rows, not lines.
        QTest::newRow("tırnak içinde ayırıcı, tırnak ve satır sonu")
            << QByteArray("a,b\n\"x,y\",\"say \"\"merhaba\"\"\r\nikinci\"\n3,4")
            << QStringList{"1: a|b", "2: x,y|say \"merhaba\"\nikinci", "3: 3|4"};
        // Rows 1, 2 and 4 hold nothing and are left out, but they are still counted, so the others
        // are 3 and 5. A row of a lone separator is as empty as a blank line, and the empty cell
        // after 1 is dropped.
        QTest::newRow("boş satırlar ve boş hücreler")
            << QByteArray("\n\na,b\n,\n1,\n") << QStringList{"3: a|b", "5: 1"};
        // The mark must be taken off before the cells are cut, or the first header would begin
        // with an invisible character and match no name.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFİ,ş\n") << QStringList{"1: İ|ş"};
        // These bytes do not form valid UTF-8, so the older Turkish encoding is chosen without
        // being asked for.
        QTest::newRow("Windows-1254")
            << QByteArray("\xDD\xFE\xF0\xFD;\xC7\xD6\xDC\n") << QStringList{"1: İşğı|ÇÖÜ"};
        // A title line that no separator splits must not decide the matter. The semicolon splits
        // both lines after it, while the comma appears only inside 2,5.
        QTest::newRow("başlığın üstünde ayırıcısız bir satır")
            << QByteArray("Liste\na;b\n1;2,5\n") << QStringList{"1: Liste", "2: a|b", "3: 1|2,5"};
        // The comma splits both lines and the semicolon only the second, so x;y stays one cell
        // even though the rows then differ in length.
        QTest::newRow("çoğunluktaki ayırıcı")
            << QByteArray("a,b,c\nx;y,z\n") << QStringList{"1: a|b|c", "2: x;y|z"};
        // The separator is the one that splits the header and the rows alike, not the
        // character seen most.
        QTest::newRow("noktalı virgül, virgüllü adresler")
            << QByteArray("Ad Soyad;Adres;Telefon\nAyşe Yıldız;Atatürk Cad., No: 5, Kadıköy, "
                          "İstanbul;0532\nÖmer Çelik;Bağdat Cad., Kat 2, Daire 4, Maltepe, "
                          "İstanbul;0212\n")
            << QStringList{"1: Ad Soyad|Adres|Telefon",
                           "2: Ayşe Yıldız|Atatürk Cad., No: 5, Kadıköy, İstanbul|0532",
                           "3: Ömer Çelik|Bağdat Cad., Kat 2, Daire 4, Maltepe, İstanbul|0212"};
        // There are four commas in the notes against three tabs in all. The tab still wins, since
        // it splits each line into two cells and the header has no comma.
        QTest::newRow("sekme, virgüllü notlar")
            << QByteArray("Ad\tNot\nAli\tA, B, C\nVeli\tD, E, F\n")
            << QStringList{"1: Ad|Not", "2: Ali|A, B, C", "3: Veli|D, E, F"};
        // Counted blindly there are five semicolons against three commas; all five stand inside
        // quotes, which leaves one comma per line as the only real separator.
        QTest::newRow("tırnak içindeki noktalı virgüller sayılmaz")
            << QByteArray("a,b\n\"x;y;z;w\",1\n\"p;q;r\",2\n")
            << QStringList{"1: a|b", "2: x;y;z;w|1", "3: p;q;r|2"};
        // A quote opens a quoted cell only as the first character of the cell. Taken as an opening
        // one, the inch mark after 3,5 would swallow everything up to the next mark, a line
        // further down, into one cell.
        QTest::newRow("hücre ortasındaki tırnak bir harftir")
            << QByteArray("Ad;Ölçü;Adet\nDisket;3,5\";10\nKaset;5,25\";4\n")
            << QStringList{"1: Ad|Ölçü|Adet", "2: Disket|3,5\"|10", "3: Kaset|5,25\"|4"};
        // With no candidate in the text at all, each line is a row of one cell.
        QTest::newRow("tek sütun")
            << QByteArray("Ad\nAli\nVeli\n") << QStringList{"1: Ad", "2: Ali", "3: Veli"};
        // After a closing quote the cell goes on as typed up to the separator; a quote
        // there is a letter and opens nothing.
        QTest::newRow("kapanan tırnaktan sonra yazı")
            << QByteArray("\"ab\"c,d\n\"ab\"c\"d\",e\n\"x\" ,y\n")
            << QStringList{"1: abc|d", "2: abc\"d\"|e", "3: x |y"};
    }
    void csv() {
        QFETCH(QByteArray, bayt);
        QFETCH(QStringList, beklenen);
        // The second argument is the name the text goes by; no file is involved, so the rules can
        // be tried on exact bytes. No encoding is passed, which leaves the choice to the reader.
        QCOMPARE(satirlar(tablo::csvCoz(bayt, QStringLiteral("t"))), beklenen);
    }

    // The encoding is decided on the bytes' evidence, or is the user's choice.
    void kodlama_data() {
        QTest::addColumn<QByteArray>("bayt");
        QTest::addColumn<int>("secim");
        QTest::addColumn<QStringList>("beklenen");
        QTest::addColumn<QString>("kodlama");
        // The choices travel through the table as plain ints and are cast back to the enum in
        // kodlama().
        const int oto = int(tablo::Kodlama::Otomatik);
        const int utf8 = int(tablo::Kodlama::Utf8);
        const int eski = int(tablo::Kodlama::Windows1254);
        QTest::newRow("UTF-8") << QByteArray("Çalıkuşu;Reşat\n") << oto
                               << QStringList{"1: Çalıkuşu|Reşat"} << "UTF-8";
        // Pure ASCII reads the same in both encodings; it is reported as UTF-8.
        QTest::newRow("ASCII") << QByteArray("a,b\n") << oto << QStringList{"1: a|b"} << "UTF-8";
        // The literal is broken after the mark because a hex escape takes in every hex digit that
        // follows: with "a" next to it, \xBFa would be read as one character code.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF"
                                           "a,b\n")
                             << oto << QStringList{"1: a|b"} << "UTF-8";
        // The breaks after C7 and the second FE are needed for the same reason, as the letter a
        // follows each.
        QTest::newRow("Windows-1254") << QByteArray("\xC7"
                                                    "al\xFDku\xFEu;Re\xFE"
                                                    "at\n")
                                      << oto << QStringList{"1: Çalıkuşu|Reşat"} << "Windows-1254";
        QTest::newRow("UTF-8 seçili") << QByteArray("Çalıkuşu;Reşat\n") << utf8
                                      << QStringList{"1: Çalıkuşu|Reşat"} << "UTF-8";
        // The user's choice is taken even where the bytes say otherwise.
        QTest::newRow("Windows-1254 seçili, UTF-8 baytlarla")
            << QByteArray("Çalıkuşu\x92\n") << eski << QStringList{"1: Ã‡alÄ±kuÅŸu’"}
            << "Windows-1254";
    }
    void kodlama() {
        QFETCH(QByteArray, bayt);
        QFETCH(int, secim);
        QFETCH(QStringList, beklenen);
        QFETCH(QString, kodlama);
        const tablo::Sayfa s =
            tablo::csvCoz(bayt, QStringLiteral("t"), static_cast<tablo::Kodlama>(secim));
        QCOMPARE(satirlar(s), beklenen);
        QCOMPARE(s.kodlama, kodlama);
    }

    // A file that is UTF-8 but for a few bytes is refused, naming the lines of the file
    // (as a text editor counts them) that hold the stray bytes.
    void kodlamaHatasi_data() {
        QTest::addColumn<QByteArray>("bayt");
        QTest::addColumn<int>("secim");
        QTest::addColumn<QList<int>>("satirNumaralari");
        // A piece the message must contain, not the whole of it.
        QTest::addColumn<QString>("parca");
        const int oto = int(tablo::Kodlama::Otomatik);
        // The well-formed Turkish letters around it speak for UTF-8, so one stray byte leads to a
        // refusal; falling back to Windows-1254 would garble every one of those letters.
        QTest::newRow("UTF-8 içinde tek bayt")
            << QByteArray("Ad;Yazar\nÇalıkuşu;Reşat\x92\nİnce Memed;Yaşar\n") << oto
            << QList<int>{2} << QStringLiteral("satırda UTF-8 olmayan bayt var: 2.");
        // Apart from the mark and the stray byte all is ASCII, so it is the mark that settles the
        // file as UTF-8.
        QTest::newRow("BOM'lu, tek bayt")
            << QByteArray("\xEF\xBB\xBF"
                          "Ad\nx\x92\n")
            << oto << QList<int>{2} << QStringLiteral("satırda UTF-8 olmayan bayt var: 2.");
        QTest::newRow("iki satırda") << QByteArray("Ad\n\x92Ş\nb\n\xFE\xFE\n") << oto
                                     << QList<int>{2, 4} << QStringLiteral("2 ve 4.");
        // The Ş in the first line is the only well-formed multi-byte letter here, the evidence
        // that the rest is meant as UTF-8.
        QByteArray cok = "Şiir\n";
        QList<int> cokSatir;
        for (int i = 2; i <= 14; ++i) {
            cok += "x\x92\n";
            cokSatir << i;
        }
        QTest::newRow("on üç satırda")
            << cok << oto << cokSatir
            << QStringLiteral("2, 3, 4, 5, 6, 7, 8, 9, 10, 11 ve 3 satır daha");
        QTest::newRow("tırnak içinde satır sonundan sonra")
            << QByteArray("a;\"Ç\nb\x92\"\n") << oto << QList<int>{2} << QStringLiteral("2.");
        // A chosen UTF-8 is not quietly exchanged for another encoding: the file is refused, and
        // the message points to Windows-1254.
        QTest::newRow("UTF-8 seçili, Windows-1254 dosya")
            << QByteArray("Ad\n\xC7"
                          "al\xFDku\xFEu\n")
            << int(tablo::Kodlama::Utf8) << QList<int>{2} << QStringLiteral("Windows-1254");
        // Bytes no Turkish Windows writes: neither encoding would read them right.
        QTest::newRow("ne UTF-8 ne Windows-1254")
            << QByteArray("a;b\n\x81x;\x8D\n") << oto << QList<int>{2}
            << QStringLiteral("ne UTF-8 ne de Windows-1254");
    }
    void kodlamaHatasi() {
        QFETCH(QByteArray, bayt);
        QFETCH(int, secim);
        QFETCH(QList<int>, satirNumaralari);
        QFETCH(QString, parca);
        try {
            // The catch below names the encoding exception itself rather than db::Error, because
            // only its list of lines can be compared with the table. An error of any other type is
            // not caught here and fails the case.
            tablo::csvCoz(bayt, QStringLiteral("liste"), static_cast<tablo::Kodlama>(secim));
            QFAIL("read");
        } catch (const tablo::KodlamaHatasi& e) {
            QCOMPARE(QList<int>(e.satirlar().begin(), e.satirlar().end()), satirNumaralari);
            QVERIFY2(e.message().contains(parca), qPrintable(e.message()));
            // The message opens with the name passed in, so the user can tell which list is meant,
            // and it must mention the encoding, the thing that can be chosen differently.
            QVERIFY2(e.message().startsWith(QStringLiteral("liste ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("kodlama")), qPrintable(e.message()));
        }
    }

    // A quote that opens a cell and never closes would take the rest of the file into
    // that cell: the file is refused, naming the line where the quote opened.
    void tirnakKapanmaz_data() {
        QTest::addColumn<QByteArray>("bayt");
        QTest::addColumn<int>("satir");
        QTest::newRow("üçüncü satırda") << QByteArray("a,b\n1,2\n\"açık,3\n4,5\n") << 3;
        QTest::newRow("satır sonlu bir hücreden sonra")
            << QByteArray("a,b\n\"x\ny\",1\n2,\"açık\n") << 4;
        // The two quotes at the end are one written quote, a letter of the cell, so nothing has
        // closed it when the text runs out.
        QTest::newRow("son tırnak çift yazılmış") << QByteArray("a;\"b\"\"\n") << 1;
        QTest::newRow("ardından çok uzun bir yazı")
            << QByteArray("a\n\"") + QByteArray(40000, 'x') << 2;
    }
    void tirnakKapanmaz() {
        QFETCH(QByteArray, bayt);
        QFETCH(int, satir);
        try {
            tablo::csvCoz(bayt, QStringLiteral("liste"));
            QFAIL("read");
        } catch (const db::Error& e) {
            // The %1 in the pattern becomes the line number, so with 3 the message must contain
            // "3. satırında açılan tırnak".
            QVERIFY2(
                e.message().contains(QStringLiteral("%1. satırında açılan tırnak (\")").arg(satir)),
                qPrintable(e.message()));
        }
    }

    // A number cell's whole number comes out with all its digits; past what a double
    // holds exactly, as the file writes it.
    void uzunSayi_data() {
        QTest::addColumn<QByteArray>("v");
        QTest::addColumn<QString>("metin");
        // Thirteen digits are enough for a short number format to turn to powers of ten; the text
        // must show each digit.
        QTest::newRow("ISBN") << QByteArray("9789750719387") << "9789750719387";
        QTest::newRow("16 hane") << QByteArray("1234567890123456") << "1234567890123456";
        QTest::newRow("eksi 16 hane") << QByteArray("-1234567890123456") << "-1234567890123456";
        // Up to this value every whole number has a double of its own, so converting and printing
        // it loses nothing.
        QTest::newRow("2^53 - 1") << QByteArray("9007199254740991") << "9007199254740991";
        // Written with a power but still below 2^53, so it is printed out in full: 1.2345678901234
        // times 10^15 is 1234567890123400.
        QTest::newRow("üslü yazılmış") << QByteArray("1.2345678901234E+15") << "1234567890123400";
        // No double holds this value; it would round to 9007199254740992 and change the last
        // digit. The characters of the file are therefore kept, as they are for the twenty digits
        // below.
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("20 hane") << QByteArray("12345678901234567890") << "12345678901234567890";
        // Too large to be exact, so it too is kept as written and not spelled out with twenty
        // zeros.
        QTest::newRow("1E+20") << QByteArray("1E+20") << "1E+20";
        QTest::newRow("kesirli") << QByteArray("12.5") << "12.5";
        QTest::newRow("uzun kesirli") << QByteArray("1234567.125") << "1234567.125";
        // The nearest double is not quite 0.1; the extra digits of its full expansion must not
        // appear.
        QTest::newRow("0.1") << QByteArray("0.1") << "0.1";
    }
    void uzunSayi() {
        QFETCH(QByteArray, v);
        QFETCH(QString, metin);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("sayi.xlsx"));
        // A cell without a type attribute is a number. Being in B2, it gives row number 2 and an
        // empty cell for column A, hence the "2: |" expected in front.
        kitapYaz(yol, {{QStringLiteral("Sayfa1"), {}, tekHucre("B2", "", "<v>" + v + "</v>")}});
        QCOMPARE(satirlar(tablo::oku(yol)), QStringList{QStringLiteral("2: |") + metin});
    }

    // Hidden sheets are told apart; the first visible one is read when none is named.
    void gizliSayfalar() {
        QTemporaryDir dir;
        const QString yol = sayfaliKitap(dir);
        QStringList bilgiler;
        // The flag is turned into a suffix so that names, order and hidden state are compared in
        // one go. Both "hidden" and "veryHidden" count as hidden.
        for (const tablo::SayfaBilgisi& b : tablo::sayfaBilgileri(yol))
            bilgiler << b.ad + (b.gizli ? QStringLiteral(" (gizli)") : QString());
        QCOMPARE(bilgiler,
                 (QStringList{"Gizli (gizli)", "Çok Gizli (gizli)", "İSTANBUL", "IRMAK", "İrmak"}));
        // With no index given, the two hidden sheets in front are passed over and index 2 is read.
        QCOMPARE(tablo::oku(yol).ad, QStringLiteral("İSTANBUL"));
        QCOMPARE(satirlar(tablo::oku(yol)), QStringList{QStringLiteral("1: İSTANBUL")});
        // An index given outright is obeyed even when it points to a hidden sheet.
        QCOMPARE(tablo::oku(yol, 0).ad, QStringLiteral("Gizli"));

        // Every sheet hidden: the first is the one there is.
        const QString hepsi = dir.filePath(QStringLiteral("hepsi.xlsx"));
        kitapYaz(hepsi, {{QStringLiteral("Bir"), QStringLiteral("hidden"),
                          tekHucre("A1", "t=\"inlineStr\"", satirIci("bir"))},
                         {QStringLiteral("İki"), QStringLiteral("veryHidden"),
                          tekHucre("A1", "t=\"inlineStr\"", satirIci("iki"))}});
        // With no visible sheet to prefer, the choice falls back to index 0 instead of failing;
        // sayfaBul() with an empty name must agree with what oku() reads.
        QCOMPARE(tablo::oku(hepsi).ad, QStringLiteral("Bir"));
        QCOMPARE(tablo::sayfaBul(hepsi, QString()), std::optional<int>(0));

        // A .csv has its one sheet, visible.
        const QString csv = veri(QStringLiteral("kitaplar.csv"));
        QCOMPARE(tablo::sayfaBilgileri(csv).size(), std::size_t(1));
        QVERIFY(!tablo::sayfaBilgileri(csv).front().gizli);
        QCOMPARE(tablo::sayfaBul(csv, QString()), std::optional<int>(0));
    }

    void sayfaBul_data() {
        QTest::addColumn<QString>("secilen");
        // The index is counted from 0, in the order sayfaliKitap() writes the sheets.
        QTest::addColumn<int>("sayfa"); // -1: none
        QTest::newRow("boş: ilk görünen") << QString() << 2;
        // A hidden sheet can still be picked by its name, in whatever case it is typed.
        QTest::newRow("gizli") << QStringLiteral("gizli") << 0;
        QTest::newRow("GİZLİ") << QStringLiteral("GİZLİ") << 0;
        QTest::newRow("çok gizli") << QStringLiteral("çok gizli") << 1;
        // Under Turkish rules the capital of i is İ, so this matches İSTANBUL; plain case folding
        // would not pair the two.
        QTest::newRow("istanbul") << QStringLiteral("istanbul") << 2;
        QTest::newRow("İstanbul") << QStringLiteral("İstanbul") << 2;
        QTest::newRow("IRMAK, tam") << QStringLiteral("IRMAK") << 3;
        QTest::newRow("ırmak") << QStringLiteral("ırmak") << 3;
        QTest::newRow("irmak") << QStringLiteral("irmak") << 4;
        // A number that is no sheet's name is taken as a position counted from 1, so 4 means index
        // 3. The workbook has five sheets, so 9 and 0 in the next rows find nothing.
        QTest::newRow("numara") << QStringLiteral("4") << 3;
        QTest::newRow("olmayan numara") << QStringLiteral("9") << -1;
        QTest::newRow("sıfır") << QStringLiteral("0") << -1;
        QTest::newRow("olmayan ad") << QStringLiteral("Ankara") << -1;
    }
    void sayfaBul() {
        QFETCH(QString, secilen);
        QFETCH(int, sayfa);
        QTemporaryDir dir;
        const std::optional<int> bulunan = tablo::sayfaBul(sayfaliKitap(dir), secilen);
        // The -1 of the table stands for an empty optional: not finding a sheet is an answer here,
        // not an exception.
        QCOMPARE(bulunan, sayfa < 0 ? std::nullopt : std::optional<int>(sayfa));
    }

    // A cell longer than a spreadsheet's cell can be refuses the file, naming the cell.
    void uzunHucre_data() {
        QTest::addColumn<QString>("tur");
        QTest::addColumn<int>("uzunluk");
        QTest::addColumn<QString>("hucre"); // empty: read
        // The longest length still accepted. The "sınırda" rows use it exactly and must be read;
        // one character more must be refused.
        const int sinir = tablo::kEnUzunHucre;
        QTest::newRow("csv") << QStringLiteral("csv") << sinir + 1 << QStringLiteral("B2");
        QTest::newRow("csv, tırnaklı")
            << QStringLiteral("csvTirnak") << sinir + 1 << QStringLiteral("B2");
        QTest::newRow("csv, sınırda") << QStringLiteral("csv") << sinir << QString();
        QTest::newRow("satır içi") << QStringLiteral("satirIci") << 40000 << QStringLiteral("C5");
        QTest::newRow("satır içi, sınırda") << QStringLiteral("satirIci") << sinir << QString();
        QTest::newRow("paylaşılan")
            << QStringLiteral("paylasilan") << sinir + 1 << QStringLiteral("D7");
        QTest::newRow("paylaşılan, sınırda") << QStringLiteral("paylasilan") << sinir << QString();
        QTest::newRow("formül sonucu") << QStringLiteral("formul") << 40000 << QStringLiteral("E9");
    }
    void uzunHucre() {
        QFETCH(QString, tur);
        QFETCH(int, uzunluk);
        QFETCH(QString, hucre);
        QTemporaryDir dir;
        // One byte per character, so the length in bytes equals the length in characters the limit
        // is about.
        const QByteArray uzun(uzunluk, 'y');
        QString yol = dir.filePath(QStringLiteral("uzun.xlsx"));
        if (tur.startsWith(QLatin1String("csv"))) {
            yol = dir.filePath(QStringLiteral("uzun.csv"));
            QFile f(yol);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The long cell is the second of the second line, hence B2. The file object ends with
            // this block, which flushes and closes the file before it is read.
            f.write("a,b\nx," + (tur == QLatin1String("csv") ? uzun : '"' + uzun + '"') + "\n");
        } else if (tur == QLatin1String("satirIci")) {
            kitapYaz(
                yol,
                {{QStringLiteral("S"), {}, tekHucre("C5", "t=\"inlineStr\"", satirIci(uzun))}});
        } else if (tur == QLatin1String("paylasilan")) {
            // A longer text no cell uses is no matter.
            const QByteArray dizeler =
                "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                "spreadsheetml/2006/main\"><si><t>kısa</t></si><si><t>" +
                uzun + "</t></si><si><t>" + QByteArray(40000, 'z') + "</t></si></sst>";
            // A6 uses text 0 and D7 text 1, so the refusal can name D7 although the long text
            // stands in another part. D7 is also the last cell of the last row, the one measured
            // below.
            kitapYaz(yol,
                     {{QStringLiteral("S"),
                       {},
                       kSayfaBasi + "<sheetData><row r=\"6\"><c r=\"A6\" t=\"s\"><v>0</v></c>"
                                    "</row><row r=\"7\"><c r=\"D7\" t=\"s\"><v>1</v></c></row>"
                                    "</sheetData></worksheet>"}},
                     dizeler);
        } else {
            // For a formula the stored result in v is what is read, so the limit has to hold for
            // it too.
            kitapYaz(yol, {{QStringLiteral("S"),
                            {},
                            tekHucre("E9", "t=\"str\"", "<f>A1</f><v>" + uzun + "</v>")}});
        }
        try {
            const tablo::Sayfa s = tablo::oku(yol);
            // An empty hucre means the file should have been accepted; getting this far with a
            // name in it is the failure.
            QVERIFY2(hucre.isEmpty(), "read");
            QVERIFY(!s.satirlar.empty() && !s.satirlar.back().hucreler.isEmpty());
            // The full length must arrive: a long text is either read whole or refused, not cut
            // short.
            QCOMPARE(s.satirlar.back().hucreler.back().size(), uzunluk);
        } catch (const db::Error& e) {
            QVERIFY2(!hucre.isEmpty(), qPrintable(e.message()));
            // The user needs both the place and the limit to mend the list, so both are looked for
            // in the message.
            QVERIFY2(e.message().contains(QStringLiteral("%1 hücresi").arg(hucre)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("32.767 karakter")),
                     qPrintable(e.message()));
        }
    }

    void seriTarih_data() {
        QTest::addColumn<double>("seri");
        QTest::addColumn<bool>("sistem1904");
        QTest::addColumn<QString>("gun");
        QTest::newRow("1") << 1.0 << false << QStringLiteral("01.01.1900");
        // The 1900 system counts a 29 February 1900, serial 60, that did not exist. Serials up to
        // 59 and from 61 on therefore need offsets one day apart: 59 is 28 February and 61 is 1
        // March.
        QTest::newRow("59") << 59.0 << false << QStringLiteral("28.02.1900");
        QTest::newRow("61") << 61.0 << false << QStringLiteral("01.03.1900");
        QTest::newRow("40303") << 40303.0 << false << QStringLiteral("05.05.2010");
        // The fraction is the time of day, 18:00 here, and is dropped rather than rounded up to
        // the next day.
        QTest::newRow("saatli") << 40303.75 << false << QStringLiteral("05.05.2010");
        // Workbooks of the 1904 system start 1462 days later: 40303 less 1462 is 38841, the same
        // day as above.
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
        // A cell's s attribute indexes the entries of cellXfs only: 0 general, 1 the custom date
        // 170, 2 the built-in date 14, 3 a number format. The entry in cellStyleXfs is there to be
        // passed over. Were it counted, each index would shift by one, so that s="1" would turn
        // general and s="3" would make a date of 12.5.
        const QByteArray bicimler =
            "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/"
            "spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt numFmtId=\"170\" "
            "formatCode=\"[$-41F]d\\ mmmm\\ yyyy\"/></numFmts><cellStyleXfs><xf numFmtId=\"14\"/>"
            "</cellStyleXfs><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/><xf "
            "numFmtId=\"14\"/>"
            "<xf numFmtId=\"4\"/></cellXfs></styleSheet>";
        // In B2 the two runs join to "Kitap Adı" and the phonetic text in rPh is ignored. The cell
        // after it has no reference and takes the next column, C. The serials 40303 and 40304.5
        // become 05.05.2010 and 06.05.2010, the number keeps its plain 12.5 whatever its format,
        // and the boolean comes out as DOĞRU.
        const QByteArray sayfa =
            kSayfaBasi +
            "<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><r><t>Kitap "
            "</t></r><r><t>Adı</t>"
            "</r><rPh><t>yok</t></rPh></is></c><c t=\"inlineStr\"><is><t>Tarih</t></is></c></row>"
            "<row r=\"3\"><c r=\"B3\" t=\"str\"><f>A1</f><v>Sözcük</v></c><c r=\"C3\" s=\"1\"><v>"
            "40303</v></c><c r=\"D3\" s=\"2\"><v>40304.5</v></c><c r=\"E3\" s=\"3\"><v>12.5</v></c>"
            "<c r=\"F3\" t=\"b\"><v>1</v></c></row></sheetData></worksheet>";
        kitapYap(yol, {{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                       {QStringLiteral("xl/workbook.xml"), kKitap},
                       {QStringLiteral("xl/styles.xml"), bicimler},
                       {QStringLiteral("xl/worksheets/sheet1.xml"), sayfa}});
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
        // Each value can be spoilt by a careless round trip: separators, quotes and a line break
        // within one cell, 31.02.2010, which is no real day and must stay text, the leading zeros
        // of 00123, the blanks around a word, and the largest 32-bit number. The empty last value
        // of the first row must vanish from the row read back.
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
        // The export asks for its cells one at a time through this function. It holds veriler by
        // reference, so the list has to outlive the call to disa::yaz().
        t.deger = [&](int r, int c) { return veriler[r][c]; };
        disa::yaz(yol, t);
        // The forms differ only in the fraction: the .csv holds it as text with a decimal comma,
        // which is read back as written.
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
        // Headers alone are enough, since the writing must fail at the missing folder. Both
        // endings are tried, and each must end in an exception with a message.
        disa::Tablo t;
        t.basliklar = {QStringLiteral("A")};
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
        // tur selects the branch of kotuGirdi() that builds the file; mesaj is a piece of the
        // refusal that shows which check stopped it.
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
        QTest::newRow("zip bombası, tek hücre")
            << QStringLiteral("bomba") << QStringLiteral("8 MB'tan uzun");
        QTest::newRow("zip bombası, boş satırlar")
            << QStringLiteral("bombaSatir") << QStringLiteral("256 MB'tan büyük");
        QTest::newRow("1 000 000 satır, boyutu yazılı")
            << QStringLiteral("milyonBoyut") << QStringLiteral("200.000 satır");
        QTest::newRow("1 000 000 satır, boyutsuz")
            << QStringLiteral("milyon") << QStringLiteral("200.000 satır");
        QTest::newRow("1 000 000 satır .csv")
            << QStringLiteral("milyonCsv") << QStringLiteral("200.000 satır");
        QTest::newRow("milyonlarca paylaşılan metin, sayısı yazılı")
            << QStringLiteral("dizeSayili") << QStringLiteral("en çok 1.000.000 ayrı metin");
        QTest::newRow("milyonlarca paylaşılan metin, sayısız")
            << QStringLiteral("dizeSayisiz") << QStringLiteral("en çok 1.000.000 ayrı metin");
        QTest::newRow("paylaşılan metinler toplam 64 MB'tan çok")
            << QStringLiteral("dizeToplam") << QStringLiteral("64 MB");
        QTest::newRow("olmayan dosya") << QStringLiteral("yok") << QStringLiteral("bulunamadı");
    }
    // Each is refused with its Turkish message, within a bounded memory.
    void kotuGirdi() {
        QFETCH(QString, tur);
        QFETCH(QString, mesaj);
        QTemporaryDir dir;
        QString yol = dir.filePath(QStringLiteral("liste.xlsx"));
        // Bound to the .xlsx path; branches that need a .csv change both yol and this name. The
        // zip branches leave it unopened and let minizip create the file at the same path.
        QFile f(yol);
        if (tur == QLatin1String("bos")) {
            // Opening for writing is enough to create a file of no bytes.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (tur == QLatin1String("resim")) {
            yol = dir.filePath(QStringLiteral("liste.csv"));
            f.setFileName(yol);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the data holds zero bytes; without it the array would
            // end at the first one.
            f.write(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
        } else if (tur == QLatin1String("xls")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file keeps its .xlsx name, so the old format has to be recognised from the
            // content.
            f.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 eski Excel");
        } else if (tur == QLatin1String("zip")) {
            // A well-formed zip with none of a workbook's parts in it.
            kitapYap(yol, {{QStringLiteral("beni_oku.txt"), "merhaba"}});
        } else if (tur == QLatin1String("yarim")) {
            // Here the archive is whole but the sheet's XML breaks off inside a cell. It must be
            // refused as a whole, not read up to the break.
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
            // Written through Zip directly rather than kitapYap(), which would need each part
            // whole in memory.
            QVERIFY(zip.acik());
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
                // One megabyte of blanks written 1024 times makes a gigabyte inside a single cell,
                // so reading has to stop at the 8 MB bound long before the end tag.
                const QByteArray bosluk(1 << 20, ' ');
                for (int i = 0; i < 1024; ++i)
                    QVERIFY(zip.yaz(bosluk));
                zip.yaz("</t></is></c></row></sheetData></worksheet>");
            } else {
                zip.yaz(kSayfaBasi + "<sheetData>");
                QByteArray satirlar;
                // Each row is 4048 bytes, so the 256 make about 1 MB, and 300 blocks come to some
                // 296 MB, past the bound of 256 MB. The cells stay within the length limit and the
                // 76,800 rows within the 200,000, so only the unpacked size can be what refuses
                // the file.
                for (int i = 0; i < 256; ++i)
                    satirlar += "<row><c t=\"inlineStr\"><is><t>" + QByteArray(4000, ' ') +
                                "</t></is></c></row>";
                // About 300 MB in all.
                for (int i = 0; i < 300; ++i)
                    QVERIFY(zip.yaz(satirlar));
                zip.yaz("</sheetData></worksheet>");
            }
            QVERIFY(zip.parcaBitti());
            // Closed by hand because the size is looked at next, and the archive is not complete
            // on disk until then.
            zip.kapat();
            // Shows that the file is far below the 50 MB limit on files, so the refusal has to
            // come from what it unpacks to.
            QVERIFY(QFileInfo(yol).size() < 10 * 1024 * 1024);
        } else if (tur == QLatin1String("milyonBoyut") || tur == QLatin1String("milyon")) {
            QByteArray sayfa = kSayfaBasi;
            // With the dimension given, the excess is known before the first row; without it the
            // rows have to be counted as they come. Both ways must end in the same message.
            if (tur == QLatin1String("milyonBoyut"))
                sayfa += "<dimension ref=\"A1:B1000000\"/>";
            sayfa += "<sheetData>";
            const QByteArray satir = "<row><c t=\"inlineStr\"><is><t>Kitap</t></is></c></row>";
            // The rows take about 53 MB. Reserving at once avoids the repeated growing and copying
            // of a buffer that size.
            sayfa.reserve(sayfa.size() + satir.size() * 1000000 + 100);
            for (int i = 0; i < 1000000; ++i)
                sayfa += satir;
            sayfa += "</sheetData></worksheet>";
            kitapYap(yol, {{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                           {QStringLiteral("xl/workbook.xml"), kKitap},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), sayfa}});
        } else if (tur.startsWith(QLatin1String("dize"))) {
            // Shared texts past the bounds: a count stated up front (with few texts behind
            // it), a million and one tiny texts, or long texts adding up past the bound.
            Zip zip(yol);
            QVERIFY(zip.acik());
            // Left without its closing bracket so that the counts can be added as attributes, or
            // just the bracket.
            const QByteArray ust = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas."
                                   "openxmlformats.org/spreadsheetml/2006/main\"";
            for (const auto& [ad, icerik] :
                 {std::pair{QStringLiteral("xl/_rels/workbook.xml.rels"), kIliskiler},
                  std::pair{QStringLiteral("xl/workbook.xml"), kKitap},
                  std::pair{QStringLiteral("xl/worksheets/sheet1.xml"),
                            tekHucre("A1", "t=\"s\"", "<v>0</v>")}}) {
                QVERIFY(zip.parca(ad));
                QVERIFY(zip.yaz(icerik));
                QVERIFY(zip.parcaBitti());
            }
            // Level 1 keeps the writing quick; the contents are so repetitive that they still pack
            // well.
            QVERIFY(zip.parca(QStringLiteral("xl/sharedStrings.xml"), 1));
            if (tur == QLatin1String("dizeSayili")) {
                // Only two texts follow, so nothing but the stated count can cause the refusal.
                QVERIFY(zip.yaz(ust + " count=\"5000000\" uniqueCount=\"5000000\">"
                                      "<si><t>a</t></si><si><t>b</t></si></sst>"));
            } else {
                QVERIFY(zip.yaz(ust + ">"));
                // The uncounted case makes 1000 times 1001, or 1,001,000 tiny texts, just past a
                // million. The other makes 110 times 20, or 2200 texts of the greatest allowed
                // length, about 72 million bytes against a bound of 64 MB (67,108,864), with
                // neither the number of texts nor any single one too large.
                const int adet = tur == QLatin1String("dizeSayisiz") ? 1000 : 110;
                const int tekrar = tur == QLatin1String("dizeSayisiz") ? 1001 : 20;
                const QByteArray dize =
                    tur == QLatin1String("dizeSayisiz")
                        ? QByteArray("<si><t>a</t></si>")
                        : "<si><t>" + QByteArray(tablo::kEnUzunHucre, 'y') + "</t></si>";
                QByteArray parca;
                for (int i = 0; i < adet; ++i)
                    parca += dize;
                for (int i = 0; i < tekrar; ++i)
                    QVERIFY(zip.yaz(parca));
                QVERIFY(zip.yaz("</sst>"));
            }
            QVERIFY(zip.parcaBitti());
        } else if (tur == QLatin1String("milyonCsv")) {
            yol = dir.filePath(QStringLiteral("liste.csv"));
            f.setFileName(yol);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray metin;
            // Twelve bytes a line make 12 MB, well under the file limit, so it is the number of
            // rows that must be refused.
            for (int i = 0; i < 1000000; ++i)
                metin += "Kitap;Yazar\n";
            f.write(metin);
        } else {
            // Nothing is created at this path.
            yol = dir.filePath(QStringLiteral("yok.xlsx"));
        }
        // Flushes what the branches above wrote through f, so that the reader sees the whole file.
        // Where f was not opened this does nothing.
        f.close();

        // Taken only after the file is built, because building it may have needed more memory than
        // reading it should.
        const long oncesi = bellekOlcumuBaslat();
        QElapsedTimer sure;
        sure.start();
        try {
            tablo::oku(yol);
            QFAIL("read");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(mesaj), qPrintable(e.message()));
        }
        // In milliseconds, so 20 seconds: a refusal that comes only after working through all the
        // data would be no help to a waiting user.
        QVERIFY2(sure.elapsed() < 20000, qPrintable(QString::number(sure.elapsed())));
        // The bombs unpack to hundreds of megabytes; reading them takes far less. (The
        // sanitizers' own bookkeeping roughly doubles what a build under them takes.)
#if defined(__SANITIZE_ADDRESS__)
        const long sinir = 800;
#else
        // In megabytes, like the figures it is compared with.
        const long sinir = 400;
#endif
        // The peak since the measure began, less what was resident at its start, is what reading
        // added.
        const long okurken = enBuyukBellekMb() - oncesi;
        QVERIFY2(okurken < sinir, qPrintable(QString::number(okurken)));
    }
};

// Supplies main() with an application object and runs the slots. As the class is declared in this
// source and not in a header, its moc output has to be included after it.
QTEST_MAIN(TabloTest)
#include "tst_tablo.moc"
