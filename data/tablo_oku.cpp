/*
 * Reads the rows of an .xlsx workbook or a .csv text into a Sayfa, keeping for each row the number
 * a spreadsheet shows. oku checks the file and looks at its first bytes: a zip goes to xlsxOku,
 * other accepted files to csvCoz. For a workbook, Arsiv opens the zip and Parca streams one part
 * of it at a time: first the relationships and the sheet list, then date styles and shared texts,
 * and last the sheet, whose cells refer to both by index. One count of unpacked bytes runs through
 * all these parts. Refusals are thrown as db::Error.
 */
#include "data/tablo_oku.h"
#include "platform/db/error.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <unzip.h>

#include <cmath>
#include <optional>

namespace tablo {

namespace {

// Cells further right than this are no part of a list of books or members; they are
// left out rather than kept as thousands of empty texts per row.
constexpr int kEnCokSutun = 1000;
constexpr std::int64_t kEnUzunParca = 8LL * 1024 * 1024;

// Rounds up, so one byte over 8 MB shows as 9 and a file just past a limit is not reported as
// being at it.
QString mb(std::int64_t bayt) {
    return QString::number((bayt + 1024 * 1024 - 1) / (1024 * 1024));
}

[[noreturn]] void satirSiniri(const QString& dosya) {
    throw db::Error(QStringLiteral("%1 dosyasında %2 satırdan çok satır var; bir seferde en "
                                   "çok %2 satır alınır. Listeyi birkaç dosyaya bölün.")
                        .arg(dosya, QLocale(QLocale::Turkish).toString(kEnCokSatir)));
}

// Reads the whole file, after checking that it is a file of a size worth reading.
QByteArray dosyaBaytlari(const QString& yol, bool butun) {
    const QFileInfo bilgi(yol);
    const QString ad = bilgi.fileName();
    if (!bilgi.exists())
        throw db::Error(QStringLiteral("%1 bulunamadı.").arg(yol));
    if (bilgi.isDir())
        throw db::Error(
            QStringLiteral("%1 bir klasör; bir .xlsx ya da .csv dosyası seçin.").arg(yol));
    if (bilgi.size() == 0)
        throw db::Error(QStringLiteral("%1 boş bir dosya; içinde alınacak satır yok.").arg(ad));
    if (bilgi.size() > kEnBuyukDosya)
        throw db::Error(QStringLiteral("%1 çok büyük (%2 MB); en çok %3 MB'lık bir dosya okunur. "
                                       "Listeyi birkaç dosyaya bölün.")
                            .arg(ad, mb(bilgi.size()), mb(kEnBuyukDosya)));
    QFile dosya(yol);
    if (!dosya.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("%1 okunamadı: %2").arg(ad, dosya.errorString()));
    // Eight bytes are enough for the signature tests, which compare at most 4; xlsxOku calls this
    // for the checks above alone and ignores the bytes.
    return butun ? dosya.readAll() : dosya.read(8);
}

[[noreturn]] void xlsxDegil(const QString& ad) {
    throw db::Error(QStringLiteral("%1 bir Excel çalışma kitabı (.xlsx) değil ya da bozuk. "
                                   "Dosyayı Excel'de ya da LibreOffice Calc'ta açıp .xlsx "
                                   "olarak yeniden kaydedin.")
                        .arg(ad));
}

// The workbook's archive, through Debian's minizip (the library the spreadsheet writer
// links too: a second copy of the same functions in the program would clash).
class Arsiv {
public:
    // minizip takes the path as bytes, so it is encoded as Qt encodes file names. When the open
    // fails the constructor throws and the destructor does not run; there is no handle to close
    // then.
    Arsiv(const QString& yol, const QString& ad) {
        const QByteArray yerel = QFile::encodeName(yol);
        zip_ = unzOpen64(yerel.constData());
        if (!zip_)
            xlsxDegil(ad);
    }
    ~Arsiv() { unzClose(zip_); }
    Arsiv(const Arsiv&) = delete;
    Arsiv& operator=(const Arsiv&) = delete;
    // Whether the part is there; it becomes the one read next.
    bool bul(const QString& parca) {
        // The 2 makes minizip compare names without regard to case, so xl/SharedStrings.xml is
        // found as well.
        return unzLocateFile(zip_, parca.toUtf8().constData(), 2) == UNZ_OK;
    }
    unzFile zip() const { return zip_; }

private:
    unzFile zip_ = nullptr;
};

// One part of the workbook read as XML a piece at a time, counting what is unpacked
// against the bound shared by the whole workbook.
class Parca {
public:
    // The archive has a single current part, and the destructor closes whichever that is, so two
    // Parca objects must not live at once on one Arsiv. acilan is held by reference and must
    // outlive the object.
    Parca(Arsiv& zip, const QString& ad, const QString& dosya, std::int64_t& acilan)
        : dosya_(dosya), acilan_(acilan), zip_(zip.zip()) {
        if (!zip.bul(ad) || unzOpenCurrentFile(zip_) != UNZ_OK)
            xlsxDegil(dosya);
    }
    ~Parca() { unzCloseCurrentFile(zip_); }
    Parca(const Parca&) = delete;
    Parca& operator=(const Parca&) = delete;

    // Returns the next whole token, feeding the reader when it runs dry. A new reader holds no
    // data, so the first call also meets PrematureEndOfDocumentError and loads the first 64 KB;
    // the error means only that more bytes are needed.
    QXmlStreamReader::TokenType sonraki() {
        for (;;) {
            const QXmlStreamReader::TokenType tur = x_.readNext();
            if (x_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                // The reader keeps a token whole until it ends: a token longer than any
                // cell can be (Excel's own cap is 32 767 characters) is a damaged or
                // hostile file, refused before it fills the memory.
                if (tokenIcin_ > kEnUzunParca)
                    throw db::Error(QStringLiteral("%1 içinde bir hücre ya da öğe %2 MB'tan "
                                                   "uzun; dosya bozuk ya da zararlı olabilir.")
                                        .arg(dosya_, mb(kEnUzunParca)));
                QByteArray parca(1 << 16, Qt::Uninitialized);
                const int okunan =
                    unzReadCurrentFile(zip_, parca.data(), static_cast<unsigned>(parca.size()));
                // The XML is still unfinished here, so the end of the part (0) is damage just as a
                // failed unpacking (below 0) is.
                if (okunan <= 0)
                    xlsxDegil(dosya_);
                parca.truncate(okunan);
                acilan_ += parca.size();
                if (acilan_ > kEnBuyukAcilan)
                    throw db::Error(
                        QStringLiteral("%1 açıldığında %2 MB'tan büyük oluyor; bu kadar büyük "
                                       "bir çalışma kitabı okunmaz (bozuk ya da zararlı bir "
                                       "dosya olabilir). Listeyi birkaç dosyaya bölün.")
                            .arg(dosya_, mb(kEnBuyukAcilan)));
                tokenIcin_ += parca.size();
                x_.addData(parca);
                continue;
            }
            if (x_.hasError())
                xlsxDegil(dosya_);
            tokenIcin_ = 0;
            return tur;
        }
    }
    QXmlStreamReader& x() { return x_; }
    // The text inside the element just started, to its end (children's texts joined).
    QString metin() {
        // Depth 1 is the element whose start was just read; its end tag is consumed too. Callers
        // that count depth themselves must leave that element out of their count.
        QString s;
        int derinlik = 1;
        while (derinlik > 0) {
            switch (sonraki()) {
            case QXmlStreamReader::StartElement:
                ++derinlik;
                break;
            case QXmlStreamReader::EndElement:
                --derinlik;
                break;
            case QXmlStreamReader::Characters:
                s += x_.text();
                break;
            case QXmlStreamReader::EndDocument:
                xlsxDegil(dosya_);
            default:
                break;
            }
        }
        return s;
    }

private:
    QString dosya_;
    std::int64_t& acilan_;
    unzFile zip_;
    std::int64_t tokenIcin_ = 0; // bytes fed since the last whole token
    QXmlStreamReader x_;
};

// The text of a string item (<si> or <is>): its <t>, or its runs' <t>, without the
// phonetic runs.
QString dizeOgesi(Parca& p) {
    // A t element is consumed whole by metin and changes neither counter, while a phonetic element
    // raises both. Runs with the texts Ka and lem and an rPh with the text x give Kalem: the x is
    // read to keep in step, but not added.
    QString s;
    int derinlik = 1;
    int fonetik = 0;
    while (derinlik > 0) {
        switch (p.sonraki()) {
        case QXmlStreamReader::StartElement:
            if (p.x().name() == QLatin1String("rPh") ||
                p.x().name() == QLatin1String("phoneticPr")) {
                ++fonetik;
                ++derinlik;
            } else if (p.x().name() == QLatin1String("t")) {
                const QString t = p.metin();
                if (!fonetik)
                    s += t;
            } else {
                ++derinlik;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (p.x().name() == QLatin1String("rPh") || p.x().name() == QLatin1String("phoneticPr"))
                --fonetik;
            --derinlik;
            break;
        case QXmlStreamReader::EndDocument:
            return s;
        default:
            break;
        }
    }
    return s;
}

// sayfaAdlari and sayfaYollari run in parallel: entry i of both is the same sheet. The two part
// paths keep these values when the relationships name no such part.
struct Kitap {
    QStringList sayfaAdlari;
    QStringList sayfaYollari;
    bool sistem1904 = false;
    QString dizelerYolu = QStringLiteral("xl/sharedStrings.xml");
    QString bicimlerYolu = QStringLiteral("xl/styles.xml");
};

// A target is relative to xl/ unless it starts with a slash: worksheets/sheet1.xml gives
// xl/worksheets/sheet1.xml, and /xl/styles.xml gives xl/styles.xml, as names in the zip have no
// leading slash.
QString parcaYolu(const QString& hedef) {
    if (hedef.startsWith(QLatin1Char('/')))
        return hedef.mid(1);
    return QStringLiteral("xl/") + hedef;
}

Kitap kitapOku(Arsiv& zip, const QString& ad, std::int64_t& acilan) {
    Kitap k;
    // A sheet in workbook.xml names only a relationship id, so the table from id to path is read
    // first. The block ends the first Parca before the second opens; otherwise its destructor
    // would close the second's part.
    QHash<QString, QString> iliskiler;
    {
        Parca p(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), ad, acilan);
        for (auto t = p.sonraki(); t != QXmlStreamReader::EndDocument; t = p.sonraki()) {
            if (t != QXmlStreamReader::StartElement ||
                p.x().name() != QLatin1String("Relationship"))
                continue;
            const auto a = p.x().attributes();
            const QString hedef = parcaYolu(a.value(QLatin1String("Target")).toString());
            const QStringView tur = a.value(QLatin1String("Type"));
            if (tur.endsWith(QLatin1String("/sharedStrings")))
                k.dizelerYolu = hedef;
            else if (tur.endsWith(QLatin1String("/styles")))
                k.bicimlerYolu = hedef;
            iliskiler.insert(a.value(QLatin1String("Id")).toString(), hedef);
        }
    }
    Parca p(zip, QStringLiteral("xl/workbook.xml"), ad, acilan);
    for (auto t = p.sonraki(); t != QXmlStreamReader::EndDocument; t = p.sonraki()) {
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto a = p.x().attributes();
        if (p.x().name() == QLatin1String("workbookPr")) {
            const QStringView d = a.value(QLatin1String("date1904"));
            k.sistem1904 = d == QLatin1String("1") || d == QLatin1String("true");
        } else if (p.x().name() == QLatin1String("sheet")) {
            // The id is matched by its local name and by having a namespace, since the usual r:
            // prefix is the writer's choice. An id without a path refuses the workbook, which
            // keeps the two lists equally long.
            QString kimlik;
            for (const QXmlStreamAttribute& o : a)
                if (o.name() == QLatin1String("id") && !o.namespaceUri().isEmpty())
                    kimlik = o.value().toString();
            const QString yol = iliskiler.value(kimlik);
            if (yol.isEmpty())
                xlsxDegil(ad);
            k.sayfaAdlari << a.value(QLatin1String("name")).toString();
            k.sayfaYollari << yol;
        }
    }
    if (k.sayfaAdlari.isEmpty())
        xlsxDegil(ad);
    return k;
}

// Built-in formats are known by number, as the file need not give their code; 18 to 21 show only a
// time and are left out. For other formats a d or y decides: dd.mm.yyyy is a date, [Red]0.00 is
// not, its d being in brackets. An m decides nothing, because hh:mm uses it for minutes.
bool tarihBicimi(int numara, const QString& kod) {
    if ((numara >= 14 && numara <= 17) || numara == 22 || (numara >= 27 && numara <= 36) ||
        (numara >= 50 && numara <= 58))
        return true;
    if (kod.isEmpty())
        return false;
    // Quoted texts, [colour]/[locale] parts and escaped letters say nothing of the kind.
    bool tirnak = false;
    int koseli = 0;
    for (qsizetype i = 0; i < kod.size(); ++i) {
        const QChar c = kod[i];
        if (c == QLatin1Char('"'))
            tirnak = !tirnak;
        else if (tirnak)
            continue;
        else if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('['))
            ++koseli;
        else if (c == QLatin1Char(']'))
            koseli = std::max(0, koseli - 1);
        else if (!koseli && (c.toLower() == QLatin1Char('d') || c.toLower() == QLatin1Char('y')))
            return true;
    }
    return false;
}

// Which cell styles show a number as a date.
std::vector<bool> tarihStilleri(Arsiv& zip, const Kitap& k, const QString& ad,
                                std::int64_t& acilan) {
    // Entry i answers for cells whose s attribute is i. Without a styles part the list stays empty
    // and numbers are shown as numbers.
    std::vector<bool> stiller;
    if (!zip.bul(k.bicimlerYolu))
        return stiller;
    QHash<int, QString> kodlar;
    Parca p(zip, k.bicimlerYolu, ad, acilan);
    // cellStyleXfs holds xf elements too; counting them would shift the indexes the cells use. The
    // numFmt codes come before cellXfs in the part, so they are known by then.
    bool hucreBicimleri = false;
    for (auto t = p.sonraki(); t != QXmlStreamReader::EndDocument; t = p.sonraki()) {
        if (t == QXmlStreamReader::StartElement) {
            const auto a = p.x().attributes();
            if (p.x().name() == QLatin1String("numFmt"))
                kodlar.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              a.value(QLatin1String("formatCode")).toString());
            else if (p.x().name() == QLatin1String("cellXfs"))
                hucreBicimleri = true;
            else if (hucreBicimleri && p.x().name() == QLatin1String("xf")) {
                const int n = a.value(QLatin1String("numFmtId")).toInt();
                stiller.push_back(tarihBicimi(n, kodlar.value(n)));
            }
        } else if (t == QXmlStreamReader::EndElement && p.x().name() == QLatin1String("cellXfs")) {
            hucreBicimleri = false;
        }
    }
    return stiller;
}

QStringList paylasilanDizeler(Arsiv& zip, const Kitap& k, const QString& ad, std::int64_t& acilan) {
    // Cells refer to these texts by position, so an empty item must keep its place. A workbook
    // without the part is accepted, as its cells may hold only numbers or inline texts.
    QStringList dizeler;
    if (!zip.bul(k.dizelerYolu))
        return dizeler;
    Parca p(zip, k.dizelerYolu, ad, acilan);
    for (auto t = p.sonraki(); t != QXmlStreamReader::EndDocument; t = p.sonraki())
        if (t == QXmlStreamReader::StartElement && p.x().name() == QLatin1String("si"))
            dizeler << dizeOgesi(p);
    return dizeler;
}

// "BC12" -> 54 (from 0), with the row part ignored; -1 when there are no letters.
int sutunNo(QStringView ref) {
    int n = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        n = n * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Stops a long reference before n can overflow. Excel's last column, XFD, gives 16384 and
        // passes; xlsxOku treats -1 as no reference and takes the next column.
        if (n > 20000)
            return -1;
    }
    return i == 0 ? -1 : n - 1;
}

int satirNo(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return ref.mid(i).toInt();
}

// Whole numbers below 1e15 go out as integers, so 12.0 gives 12; the bound also keeps the cast
// within qint64. Others get 15 significant digits, which turns 0.30000000000000004 into 0.3.
QString sayiMetni(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

bool bosSatir(const QStringList& hucreler) {
    for (const QString& h : hucreler)
        if (!h.trimmed().isEmpty())
            return false;
    return true;
}

Sayfa xlsxOku(const QString& yol, int sayfaNo) {
    const QString ad = QFileInfo(yol).fileName();
    dosyaBaytlari(yol, false);
    Arsiv zip(yol, ad);
    std::int64_t acilan = 0;
    const Kitap k = kitapOku(zip, ad, acilan);
    if (sayfaNo < 0 || sayfaNo >= k.sayfaAdlari.size())
        throw db::Error(QStringLiteral("%1 dosyasında %2. sayfa yok; %3 sayfası var.")
                            .arg(ad)
                            .arg(sayfaNo + 1)
                            .arg(k.sayfaAdlari.size()));
    // Loaded before the sheet is opened: its cells need both lists, and another Parca opened amid
    // the sheet would take over the archive's current part.
    const std::vector<bool> tarihler = tarihStilleri(zip, k, ad, acilan);
    const QStringList dizeler = paylasilanDizeler(zip, k, ad, acilan);

    Sayfa sonuc;
    sonuc.ad = k.sayfaAdlari[sayfaNo];
    Parca p(zip, k.sayfaYollari[sayfaNo], ad, acilan);
    Satir satir;
    bool satirda = false;
    int oncekiSatir = 0;
    int sutun = -1;
    for (auto t = p.sonraki(); t != QXmlStreamReader::EndDocument; t = p.sonraki()) {
        if (t == QXmlStreamReader::EndElement && p.x().name() == QLatin1String("row")) {
            satirda = false;
            while (!satir.hucreler.isEmpty() && satir.hucreler.constLast().isEmpty())
                satir.hucreler.removeLast();
            if (!bosSatir(satir.hucreler)) {
                if (static_cast<int>(sonuc.satirlar.size()) > kEnCokSatir)
                    satirSiniri(ad);
                sonuc.satirlar.push_back(std::move(satir));
            }
            satir = {};
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView etiket = p.x().name();
        const auto a = p.x().attributes();
        if (etiket == QLatin1String("dimension")) {
            // The sheet's stated size refuses a sheet too long before its rows are read.
            const QStringView ref = a.value(QLatin1String("ref"));
            const qsizetype iki = ref.indexOf(QLatin1Char(':'));
            // For A1:F250 the row tested is 250. Blank rows count in this figure, unlike in the
            // count kept at each row's end, which still applies when the stated size is missing or
            // too low.
            if (iki > 0 && satirNo(ref.mid(iki + 1)) > kEnCokSatir + 100)
                satirSiniri(ad);
        } else if (etiket == QLatin1String("row")) {
            satirda = true;
            const int r = a.value(QLatin1String("r")).toInt();
            // A row without a number follows the one before it: after 7 comes 8. oncekiSatir moves
            // on for blank rows too, though they are dropped, so numbers stay those of the sheet.
            satir.numara = r > 0 ? r : oncekiSatir + 1;
            oncekiSatir = satir.numara;
            sutun = -1;
        } else if (satirda && etiket == QLatin1String("c")) {
            const QStringView ref = a.value(QLatin1String("r"));
            const int verilen = ref.isEmpty() ? -1 : sutunNo(ref);
            // A cell without a usable reference stands right of the last one: after C5 it is in D.
            // This runs before cells without a value are skipped, so they move sutun too.
            sutun = verilen >= 0 ? verilen : sutun + 1;
            const QString tur = a.value(QLatin1String("t")).toString();
            const int stil = a.value(QLatin1String("s")).toInt();
            QString deger;
            bool var = false;
            // The cell's children: <v>, <is>, <f>; read to the cell's end.
            int derinlik = 1;
            // The readers of v, is and f consume those elements to their ends, so derinlik counts
            // only other children. A formula's text is read and dropped; what is kept is the
            // result stored beside it.
            while (derinlik > 0) {
                const auto ct = p.sonraki();
                if (ct == QXmlStreamReader::StartElement) {
                    if (p.x().name() == QLatin1String("v")) {
                        deger = p.metin();
                        var = true;
                    } else if (p.x().name() == QLatin1String("is")) {
                        deger = dizeOgesi(p);
                        var = true;
                    } else if (p.x().name() == QLatin1String("f")) {
                        p.metin();
                    } else {
                        ++derinlik;
                    }
                } else if (ct == QXmlStreamReader::EndElement) {
                    --derinlik;
                } else if (ct == QXmlStreamReader::EndDocument) {
                    xlsxDegil(ad);
                }
            }
            // A cell with a style but no value ends here. The column bound must come before the
            // padding below, or one cell far to the right would fill its row with empty texts; the
            // last index kept is 999, column ALL.
            if (!var || sutun >= kEnCokSutun)
                continue;
            QString metin;
            if (tur == QLatin1String("s")) {
                bool sayi = false;
                const int i = deger.toInt(&sayi);
                // An index outside the shared texts refuses the workbook; reading on would put a
                // wrong or missing text in the list.
                if (!sayi || i < 0 || i >= dizeler.size())
                    xlsxDegil(ad);
                metin = dizeler[i];
            } else if (tur == QLatin1String("inlineStr") || tur == QLatin1String("str") ||
                       tur == QLatin1String("e")) {
                metin = deger;
            } else if (tur == QLatin1String("b")) {
                metin = deger == QLatin1String("1") ? QStringLiteral("DOĞRU")
                                                    : QStringLiteral("YANLIŞ");
            } else if (tur == QLatin1String("d")) {
                // Ten characters leave out the time: 2024-03-05T00:00:00 becomes 05.03.2024.
                const QDate gun = QDate::fromString(deger.left(10), Qt::ISODate);
                metin = gun.isValid() ? gun.toString(QStringLiteral("dd.MM.yyyy")) : deger;
            } else {
                bool sayi = false;
                const double v = deger.toDouble(&sayi);
                if (!sayi)
                    metin = deger;
                else if (stil >= 0 && stil < static_cast<int>(tarihler.size()) && tarihler[stil])
                    metin = seriTarih(v, k.sistem1904);
                else
                    metin = sayiMetni(v);
            }
            // Fills the gap left by cells the file omits: A and C alone give three entries, the
            // middle one empty.
            while (satir.hucreler.size() <= sutun)
                satir.hucreler << QString();
            satir.hucreler[sutun] = metin;
        }
    }
    return sonuc;
}

QString csvAdi(const QString& yol) {
    return QFileInfo(yol).completeBaseName();
}

} // namespace

QString seriTarih(double seri, bool sistem1904) {
    // Day 60 of the 1900 system is 29 February 1900, a day that never was; the days
    // after it are counted one too many, so they are reckoned from 30 December 1899.
    const QDate taban = sistem1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The floor drops the time of day. In the 1900 system 1 is raised to 2 and gives 01.01.1900,
    // 59 gives 28.02.1900, and both 60 and 61 give 01.03.1900.
    double gun = std::floor(seri);
    if (!sistem1904 && gun < 61)
        gun += 1;
    // Must come before the cast, which is undefined for NaN, infinity and numbers beyond qint64;
    // such a value comes back as number text.
    if (!std::isfinite(gun) || gun < -1e6 || gun > 3e6)
        return sayiMetni(seri);
    return taban.addDays(static_cast<qint64>(gun)).toString(QStringLiteral("dd.MM.yyyy"));
}

Sayfa csvCoz(const QByteArray& veri, const QString& ad, Kodlama) {
    QByteArray baytlar = veri;
    QString metin;
    if (baytlar.startsWith("\xEF\xBB\xBF")) {
        metin = QString::fromUtf8(baytlar.mid(3));
    } else {
        // What is not UTF-8 is taken for Windows-1254, as older Turkish Excel saves it.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work when the result is turned into a QString, so hasError means
        // something only after this assignment. A Ş saved as the byte DE before a plain letter is
        // not valid UTF-8 and leads to the second decoding.
        metin = utf8(baytlar);
        if (utf8.hasError()) {
            QStringDecoder eski("windows-1254");
            metin = eski(baytlar);
        }
    }
    // UTF-16 text is refused here as well, since its plain letters carry zero bytes.
    if (metin.contains(QChar(0)))
        throw db::Error(QStringLiteral("%1 bir metin (.csv) dosyası değil. Listeyi Excel'de ya "
                                       "da LibreOffice Calc'ta açıp .xlsx ya da .csv olarak "
                                       "kaydedin.")
                            .arg(ad));

    // The separator is the one of comma, semicolon and tab seen most outside quotes in
    // the first lines (a title above the header may have none).
    QChar ayirici = QLatin1Char(',');
    {
        int virgul = 0, noktaliVirgul = 0, sekme = 0, satir = 0;
        bool tirnak = false;
        for (const QChar c : metin) {
            if (c == QLatin1Char('"'))
                tirnak = !tirnak;
            else if (tirnak)
                continue;
            else if (c == QLatin1Char('\n') && ++satir == 20)
                break;
            else if (c == QLatin1Char(','))
                ++virgul;
            else if (c == QLatin1Char(';'))
                ++noktaliVirgul;
            else if (c == QLatin1Char('\t'))
                ++sekme;
        }
        // The lines Ad;Fiyat and Su;12,50 hold 2 semicolons and 1 comma, so the decimal comma does
        // not win. A comma wins ties and also stands when no separator is found; a semicolon wins
        // a tie with a tab.
        if (noktaliVirgul > virgul && noktaliVirgul >= sekme)
            ayirici = QLatin1Char(';');
        else if (sekme > virgul && sekme > noktaliVirgul)
            ayirici = QLatin1Char('\t');
    }

    Sayfa sonuc;
    sonuc.ad = ad;
    Satir satir;
    QString hucre;
    // Rows are counted as a spreadsheet shows them: a line break inside quotes starts no
    // new row.
    int satirNumarasi = 1;
    satir.numara = 1;
    bool tirnak = false;
    bool hucreBasi = true;
    // Cells past kEnCokSutun are dropped, but the buffer is cleared all the same, so the next cell
    // starts clean.
    const auto hucreBitti = [&] {
        if (satir.hucreler.size() < kEnCokSutun)
            satir.hucreler << hucre;
        hucre.clear();
        hucreBasi = true;
    };
    // The last cell of a row has no separator after it, so it is closed here first. The loop
    // raises satirNumarasi before this call, because the emptied satir takes the next row's number
    // from it.
    const auto satirBitti = [&] {
        hucreBitti();
        while (!satir.hucreler.isEmpty() && satir.hucreler.constLast().isEmpty())
            satir.hucreler.removeLast();
        if (!bosSatir(satir.hucreler)) {
            if (static_cast<int>(sonuc.satirlar.size()) > kEnCokSatir)
                satirSiniri(ad);
            sonuc.satirlar.push_back(std::move(satir));
        }
        satir = {};
        satir.numara = satirNumarasi;
    };
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = metin[i];
        if (tirnak) {
            if (c == QLatin1Char('"')) {
                // Two quotes inside a quoted cell stand for one, so "5"" boru" is read as 5" boru;
                // the second is skipped lest it close the cell.
                if (i + 1 < n && metin[i + 1] == QLatin1Char('"')) {
                    hucre += c;
                    ++i;
                } else {
                    tirnak = false;
                }
            } else if (c != QLatin1Char('\r')) {
                hucre += c;
            }
        } else if (c == QLatin1Char('"') && hucreBasi) {
            // Only a quote at the very start of a cell opens quoting; in an unquoted 5" boru it is
            // an ordinary character.
            tirnak = true;
            hucreBasi = false;
        } else if (c == ayirici) {
            hucreBitti();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A carriage return with its line feed is one break; counted as two, it would put
            // later row numbers off. A lone carriage return ends a row too.
            if (c == QLatin1Char('\r') && i + 1 < n && metin[i + 1] == QLatin1Char('\n'))
                ++i;
            ++satirNumarasi;
            satirBitti();
        } else {
            hucre += c;
            hucreBasi = false;
        }
    }
    // Closes a last row that has no line break after it; a text ending in a break leaves nothing
    // to close.
    if (!hucre.isEmpty() || !satir.hucreler.isEmpty())
        satirBitti();
    return sonuc;
}

QStringList sayfalar(const QString& yol) {
    const QByteArray bas = dosyaBaytlari(yol, false);
    // oku makes the same test, so a position in this list is the index it expects.
    if (!bas.startsWith("PK"))
        return {csvAdi(yol)};
    Arsiv zip(yol, QFileInfo(yol).fileName());
    std::int64_t acilan = 0;
    return kitapOku(zip, QFileInfo(yol).fileName(), acilan).sayfaAdlari;
}

QString kodlamaAdi(Kodlama kodlama) {
    switch (kodlama) {
    case Kodlama::Utf8:
        return QStringLiteral("UTF-8");
    case Kodlama::Windows1254:
        return QStringLiteral("Windows-1254");
    case Kodlama::Otomatik:
        break;
    }
    return QStringLiteral("otomatik");
}

std::vector<SayfaBilgisi> sayfaBilgileri(const QString& yol) {
    std::vector<SayfaBilgisi> b;
    for (const QString& ad : sayfalar(yol))
        b.push_back({ad, false});
    return b;
}

std::optional<int> sayfaBul(const QString& yol, const QString& secilen) {
    const QStringList adlar = sayfalar(yol);
    if (secilen.isEmpty())
        return 0;
    // The exact name goes first: a sheet named 2 is found by name even when it stands fourth. Only
    // then is the text tried as a number counted from 1, so 3 gives index 2.
    const qsizetype i = adlar.indexOf(secilen);
    if (i >= 0)
        return static_cast<int>(i);
    bool rakam = false;
    const int n = secilen.toInt(&rakam);
    if (rakam && n >= 1 && n <= adlar.size())
        return n - 1;
    return std::nullopt;
}

Sayfa oku(const QString& yol, int sayfa, Kodlama kodlama) {
    if (sayfa == kIlkGorunur)
        sayfa = 0;
    const QByteArray bas = dosyaBaytlari(yol, false);
    const QString ad = QFileInfo(yol).fileName();
    // A workbook is a zip archive, whatever the file is called.
    if (bas.startsWith("PK"))
        return xlsxOku(yol, sayfa);
    // Zip files have already left, so a name ending in .xlsx cannot be a workbook here. The four
    // bytes mark the older Office container, whatever the file is called.
    if (ad.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
        ad.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
        bas.startsWith("\xD0\xCF\x11\xE0"))
        throw db::Error(QStringLiteral("%1 bir Excel çalışma kitabı (.xlsx) değil (eski .xls "
                                       "biçimi okunmaz). Dosyayı Excel'de ya da LibreOffice "
                                       "Calc'ta açıp .xlsx olarak yeniden kaydedin.")
                            .arg(ad));
    if (sayfa != 0)
        throw db::Error(QStringLiteral("%1 bir .csv dosyası; tek sayfası var.").arg(ad));
    // The whole file is loaded only now, once its kind and the sheet index are settled. The check
    // that follows covers text files; a workbook's sheet without filled rows is returned with an
    // empty list.
    Sayfa s = csvCoz(dosyaBaytlari(yol, true), csvAdi(yol), kodlama);
    if (s.satirlar.empty())
        throw db::Error(QStringLiteral("%1 dosyasında alınacak satır yok.").arg(ad));
    return s;
}

} // namespace tablo
