#include "files/tablo_oku.h"
#include "library/arama_katlama.h"
#include "platform/db/error.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <unzip.h>

#include <cmath>
#include <optional>
#include <tuple>

namespace tablo {

namespace {

// Cells further right than this are no part of a list of books or members; they are
// left out rather than kept as thousands of empty texts per row.
constexpr int kEnCokSutun = 1000;
constexpr std::int64_t kEnUzunParca = 8LL * 1024 * 1024;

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
    return butun ? dosya.readAll() : dosya.read(8);
}

[[noreturn]] void xlsxDegil(const QString& ad) {
    throw db::Error(QStringLiteral("%1 bir Excel çalışma kitabı (.xlsx) değil ya da bozuk. "
                                   "Dosyayı Excel'de ya da LibreOffice Calc'ta açıp .xlsx "
                                   "olarak yeniden kaydedin.")
                        .arg(ad));
}

void sinirliEkle(QString& s, QStringView parca) {
    if (s.size() <= kEnUzunHucre)
        s += parca.left(kEnUzunHucre + 1 - s.size());
}

// The workbook's archive, through Debian's minizip (the library the spreadsheet writer
// links too: a second copy of the same functions in the program would clash).
class Arsiv {
public:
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
    Parca(Arsiv& zip, const QString& ad, const QString& dosya, std::int64_t& acilan)
        : dosya_(dosya), acilan_(acilan), zip_(zip.zip()) {
        if (!zip.bul(ad) || unzOpenCurrentFile(zip_) != UNZ_OK)
            xlsxDegil(dosya);
    }
    ~Parca() { unzCloseCurrentFile(zip_); }
    Parca(const Parca&) = delete;
    Parca& operator=(const Parca&) = delete;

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
    // No more is kept than one character past what a cell may hold: the caller refuses
    // a text that long, and a run of many pieces cannot fill the memory on the way.
    QString metin() {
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
                sinirliEkle(s, x_.text());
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
// phonetic runs; kept to one character past what a cell holds, as metin() does.
QString dizeOgesi(Parca& p) {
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
                    sinirliEkle(s, t);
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

struct Kitap {
    QStringList sayfaAdlari;
    QStringList sayfaYollari;
    std::vector<bool> gizli; // hidden or very hidden
    bool sistem1904 = false;
    QString dizelerYolu = QStringLiteral("xl/sharedStrings.xml");
    QString bicimlerYolu = QStringLiteral("xl/styles.xml");
};

QString parcaYolu(const QString& hedef) {
    if (hedef.startsWith(QLatin1Char('/')))
        return hedef.mid(1);
    return QStringLiteral("xl/") + hedef;
}

Kitap kitapOku(Arsiv& zip, const QString& ad, std::int64_t& acilan) {
    Kitap k;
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
            QString kimlik;
            for (const QXmlStreamAttribute& o : a)
                if (o.name() == QLatin1String("id") && !o.namespaceUri().isEmpty())
                    kimlik = o.value().toString();
            const QString yol = iliskiler.value(kimlik);
            if (yol.isEmpty())
                xlsxDegil(ad);
            k.sayfaAdlari << a.value(QLatin1String("name")).toString();
            k.sayfaYollari << yol;
            const QStringView durum = a.value(QLatin1String("state"));
            k.gizli.push_back(durum == QLatin1String("hidden") ||
                              durum == QLatin1String("veryHidden"));
        }
    }
    if (k.sayfaAdlari.isEmpty())
        xlsxDegil(ad);
    return k;
}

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
    std::vector<bool> stiller;
    if (!zip.bul(k.bicimlerYolu))
        return stiller;
    QHash<int, QString> kodlar;
    Parca p(zip, k.bicimlerYolu, ad, acilan);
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

[[noreturn]] void dizeSiniri(const QString& ad) {
    throw db::Error(QStringLiteral("%1 okunamıyor: çalışma kitabındaki ayrı metinlerin sayısı "
                                   "sınırı aşıyor (en çok %2 ayrı metin okunur). Dosya bozuk "
                                   "ya da zararlı olabilir; listeyi birkaç dosyaya bölün.")
                        .arg(ad, QLocale(QLocale::Turkish).toString(kEnCokDize)));
}

// The workbook's shared texts, all held while its sheet is read: their number (by the
// count the part states, before any is read, and as they are read) and their total size
// are bounded. A text longer than a cell is kept one character too long, so the cell
// that uses it is refused by name.
QStringList paylasilanDizeler(Arsiv& zip, const Kitap& k, const QString& ad, std::int64_t& acilan) {
    QStringList dizeler;
    if (!zip.bul(k.dizelerYolu))
        return dizeler;
    Parca p(zip, k.dizelerYolu, ad, acilan);
    std::int64_t tutulan = 0;
    for (auto t = p.sonraki(); t != QXmlStreamReader::EndDocument; t = p.sonraki()) {
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (p.x().name() == QLatin1String("sst")) {
            bool sayi = false;
            const qint64 ayri =
                p.x().attributes().value(QLatin1String("uniqueCount")).toLongLong(&sayi);
            if (sayi && ayri > kEnCokDize)
                dizeSiniri(ad);
            if (sayi && ayri > 0)
                dizeler.reserve(ayri);
        } else if (p.x().name() == QLatin1String("si")) {
            if (dizeler.size() >= kEnCokDize)
                dizeSiniri(ad);
            dizeler << dizeOgesi(p);
            tutulan += dizeler.constLast().size() * std::int64_t(sizeof(QChar));
            if (tutulan > kEnCokDizeMetni)
                throw db::Error(QStringLiteral("%1 okunamıyor: çalışma kitabındaki metinler "
                                               "toplam %2 MB'ı aşıyor. Dosya bozuk ya da "
                                               "zararlı olabilir; listeyi birkaç dosyaya "
                                               "bölün.")
                                    .arg(ad, mb(kEnCokDizeMetni)));
        }
    }
    return dizeler;
}

// "BC12" -> 54 (from 0), with the row part ignored; -1 when there are no letters.
int sutunNo(QStringView ref) {
    int n = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        n = n * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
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

// Below 2^53 a double holds every whole number exactly.
constexpr double kTamSinir = 9007199254740992.0;

QString sayiMetni(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < kTamSinir)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// A number cell as a person would type it: a whole number with all its digits (an ISBN,
// an identity number), past what a double holds exactly the cell's own text as the file
// writes it, any other number as before.
QString hucreSayisi(double v, const QString& ham) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) >= kTamSinir)
        return ham.trimmed();
    return sayiMetni(v);
}

int ilkGorunur(const std::vector<bool>& gizli) {
    for (std::size_t i = 0; i < gizli.size(); ++i)
        if (!gizli[i])
            return static_cast<int>(i);
    return 0; // every sheet hidden: the first is the one there is
}

bool bosSatir(const QStringList& hucreler) {
    for (const QString& h : hucreler)
        if (!h.trimmed().isEmpty())
            return false;
    return true;
}

// ---- .csv ----

// Windows-1254 for the bytes from 0x80: the Latin-1 letters but for the six Turkish ones,
// and the punctuation Windows puts in 0x80-0x9F. Zero: a byte Windows-1254 leaves unused.
constexpr char16_t k1254[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF};

QString windows1254(QByteArrayView baytlar) {
    QString s(baytlar.size(), Qt::Uninitialized);
    QChar* yaz = s.data();
    for (const char b : baytlar) {
        const auto u = static_cast<unsigned char>(b);
        const char16_t c = u < 0x80 ? char16_t(u) : k1254[u - 0x80];
        *yaz++ = QChar(c ? c : char16_t(QChar::ReplacementCharacter));
    }
    return s;
}

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the byte there starts
// none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
qsizetype utf8Boyu(QByteArrayView b, qsizetype i) {
    const auto c = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char ilk = c(i);
    qsizetype n = 0;
    unsigned char alt = 0x80, ust = 0xBF; // the second byte's range
    if (ilk >= 0xC2 && ilk <= 0xDF)
        n = 2;
    else if (ilk >= 0xE0 && ilk <= 0xEF) {
        n = 3;
        if (ilk == 0xE0)
            alt = 0xA0;
        else if (ilk == 0xED)
            ust = 0x9F;
    } else if (ilk >= 0xF0 && ilk <= 0xF4) {
        n = 4;
        if (ilk == 0xF0)
            alt = 0x90;
        else if (ilk == 0xF4)
            ust = 0x8F;
    } else
        return 0;
    if (i + n > b.size() || c(i + 1) < alt || c(i + 1) > ust)
        return 0;
    for (qsizetype k = 2; k < n; ++k)
        if (c(i + k) < 0x80 || c(i + k) > 0xBF)
            return 0;
    return n;
}

// The lines (of the file, from 1, as a text editor counts them) that hold a byte the
// check refuses; only the first lines are kept, all are counted.
struct SatirListesi {
    std::vector<int> satirlar;
    int toplam = 0;
    void ekle(int satir) {
        if (!satirlar.empty() && satirlar.back() == satir)
            return;
        ++toplam;
        if (static_cast<int>(satirlar.size()) < kEnCokSatir)
            satirlar.push_back(satir);
    }
};

struct BaytIncelemesi {
    int cokBaytli = 0;      // well-formed UTF-8 sequences of more than one byte
    SatirListesi utf8Degil; // lines with bytes that are no UTF-8
    SatirListesi tanimsiz;  // lines with stray bytes Windows-1254 leaves unused
};

BaytIncelemesi incele(QByteArrayView b) {
    BaytIncelemesi s;
    int satir = 1;
    for (qsizetype i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            if (c == '\n' || (c == '\r' && (i + 1 == b.size() || b[i + 1] != '\n')))
                ++satir;
            ++i;
            continue;
        }
        if (const qsizetype n = utf8Boyu(b, i)) {
            ++s.cokBaytli;
            i += n;
            continue;
        }
        s.utf8Degil.ekle(satir);
        if (!k1254[c - 0x80])
            s.tanimsiz.ekle(satir);
        ++i;
    }
    return s;
}

// "3", "3 ve 7", "3, 7 ve 12", or the first ten and "ve 5 satır daha".
QString satirSayimi(const SatirListesi& l) {
    QStringList s;
    const int goster = std::min<int>(10, static_cast<int>(l.satirlar.size()));
    for (int i = 0; i < goster; ++i)
        s << QString::number(l.satirlar[i]);
    if (l.toplam > goster)
        return s.join(QStringLiteral(", ")) +
               QStringLiteral(" ve %1 satır daha").arg(l.toplam - goster);
    const QString son = s.takeLast();
    return s.isEmpty() ? son : s.join(QStringLiteral(", ")) + QStringLiteral(" ve ") + son;
}

QString satirlarda(const SatirListesi& l) {
    return l.toplam == 1 ? QStringLiteral("şu satırda") : QStringLiteral("şu satırlarda");
}

// The text of a .csv's bytes, and the encoding it was read in.
QString csvMetni(QByteArrayView baytlar, const QString& ad, Kodlama& kodlama) {
    if (baytlar.contains('\0'))
        throw db::Error(QStringLiteral("%1 bir metin (.csv) dosyası değil. Listeyi Excel'de ya "
                                       "da LibreOffice Calc'ta açıp .xlsx ya da .csv olarak "
                                       "kaydedin.")
                            .arg(ad));
    // A byte-order mark says UTF-8 but is no part of the text; read as Windows-1254 it
    // would be three letters before the first cell.
    const bool bom = baytlar.startsWith("\xEF\xBB\xBF");
    if (bom)
        baytlar = baytlar.sliced(3);
    if (kodlama == Kodlama::Windows1254)
        return windows1254(baytlar);
    const BaytIncelemesi b = incele(baytlar);
    if (b.utf8Degil.toplam == 0) {
        kodlama = Kodlama::Utf8;
        return QString::fromUtf8(baytlar);
    }
    if (kodlama == Kodlama::Utf8)
        throw KodlamaHatasi(QStringLiteral("%1 dosyası UTF-8 kodlamasıyla okunamıyor; %2 UTF-8 "
                                           "olmayan bayt var: %3. Dosyayı düzeltin ya da "
                                           "kodlama olarak Windows-1254'ü seçin.")
                                .arg(ad, satirlarda(b.utf8Degil), satirSayimi(b.utf8Degil)),
                            b.utf8Degil.satirlar);
    // UTF-8 that holds stray bytes is neither one thing nor the other: read as
    // Windows-1254 every Turkish letter in it would come out as two wrong ones.
    if (b.cokBaytli > 0 || bom)
        throw KodlamaHatasi(
            QStringLiteral("%1 dosyası UTF-8 kodlamasıyla yazılmış, ama %2 UTF-8 olmayan bayt "
                           "var: %3. Dosyayı düzeltip UTF-8 olarak yeniden kaydedin ya da "
                           "kodlamasını kendiniz seçin (UTF-8 ya da Windows-1254).")
                .arg(ad, satirlarda(b.utf8Degil), satirSayimi(b.utf8Degil)),
            b.utf8Degil.satirlar);
    if (b.tanimsiz.toplam > 0)
        throw KodlamaHatasi(
            QStringLiteral("%1 dosyasının kodlaması ne UTF-8 ne de Windows-1254; %2 ikisine de "
                           "uymayan bayt var: %3. Dosyayı Excel'de ya da LibreOffice Calc'ta "
                           "açıp \"CSV UTF-8\" olarak yeniden kaydedin ya da kodlamasını "
                           "kendiniz seçin.")
                .arg(ad, satirlarda(b.tanimsiz), satirSayimi(b.tanimsiz)),
            b.tanimsiz.satirlar);
    kodlama = Kodlama::Windows1254;
    return windows1254(baytlar);
}

// "A" for the first column, "Z", "AA", ... as a spreadsheet names them.
QString sutunAdi(int sutun) {
    QString ad;
    for (int n = sutun + 1; n > 0; n = (n - 1) / 26)
        ad.prepend(QChar(u'A' + (n - 1) % 26));
    return ad;
}

[[noreturn]] void hucreSiniri(const QString& dosya, int satir, int sutun) {
    const QLocale tr(QLocale::Turkish);
    throw db::Error(QStringLiteral("%1 dosyasında %2 hücresi (%3. satır, %4 sütunu) %5 "
                                   "karakterden uzun; bir hücrede en çok %5 karakter olur. "
                                   "Dosya bozuk ya da yanlış kaydedilmiş olabilir: hücreyi "
                                   "kısaltın ya da dosyayı yeniden kaydedin.")
                        .arg(dosya, sutunAdi(sutun) + QString::number(satir))
                        .arg(satir)
                        .arg(sutunAdi(sutun), tr.toString(kEnUzunHucre)));
}

// Reads a .csv text record by record, as a spreadsheet does: a cell that starts with a
// quote runs to its closing quote (a doubled quote is one quote, separators and line
// breaks are kept); what follows the closing quote up to the separator is taken as
// typed, and a quote anywhere but at a cell's start is a letter that opens nothing.
class CsvOkuyucu {
public:
    CsvOkuyucu(const QString& metin, QChar ayirici, const QString& ad)
        : m_(metin), ayirici_(ayirici), ad_(ad) {}

    // The next record's cells (at most kEnCokSutun are kept; `alanlar` counts them all);
    // false at the end. `kesin`: a quote left open or a cell too long refuses the file;
    // otherwise (sizing the file up) they are taken as they come.
    bool sonraki(QStringList& hucreler, int& alanlar, bool kesin) {
        hucreler.clear();
        alanlar = 0;
        if (i_ >= m_.size())
            return false;
        ++kayit_;
        QString hucre;
        bool tirnak = false;
        bool hucreBasi = true;
        bool uzun = false;
        int tirnakSatiri = 0;
        const auto hucreBitti = [&] {
            if (uzun && kesin)
                hucreSiniri(ad_, kayit_, alanlar);
            if (alanlar++ < kEnCokSutun)
                hucreler << hucre;
            hucre.clear();
            hucreBasi = true;
            uzun = false;
        };
        // The cell is not taken past the bound, so an endless one costs no memory; it is
        // refused at its end, once it is known whether a quote left open is the cause.
        const auto ekle = [&](QChar c) {
            if (hucre.size() < kEnUzunHucre)
                hucre += c;
            else
                uzun = true;
        };
        const qsizetype n = m_.size();
        for (; i_ < n; ++i_) {
            const QChar c = m_[i_];
            if (c == QLatin1Char('\r') ||
                (c == QLatin1Char('\n') && (i_ == 0 || m_[i_ - 1] != QLatin1Char('\r'))))
                ++satir_;
            if (tirnak) {
                if (c == QLatin1Char('"')) {
                    if (i_ + 1 < n && m_[i_ + 1] == QLatin1Char('"')) {
                        ekle(c);
                        ++i_;
                    } else {
                        tirnak = false;
                    }
                } else if (c != QLatin1Char('\r')) {
                    ekle(c);
                }
            } else if (c == QLatin1Char('"') && hucreBasi) {
                tirnak = true;
                hucreBasi = false;
                tirnakSatiri = satir_;
            } else if (c == ayirici_) {
                hucreBitti();
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                if (c == QLatin1Char('\r') && i_ + 1 < n && m_[i_ + 1] == QLatin1Char('\n'))
                    ++i_;
                ++i_;
                hucreBitti();
                return true;
            } else {
                ekle(c);
                hucreBasi = false;
            }
        }
        if (tirnak && kesin)
            throw db::Error(QStringLiteral("%1 dosyasının %2. satırında açılan tırnak (\") "
                                           "hiç kapanmıyor; dosyanın geri kalanı tek bir "
                                           "hücreye girerdi. Tırnağı kapatıp ya da silip "
                                           "dosyayı yeniden kaydedin.")
                                .arg(ad_)
                                .arg(tirnakSatiri));
        hucreBitti();
        return true;
    }
    // The record just read: its row as a spreadsheet shows it (a line break inside
    // quotes starts no new row), from 1.
    int kayit() const { return kayit_; }

private:
    const QString& m_;
    QChar ayirici_;
    QString ad_;
    qsizetype i_ = 0;
    int kayit_ = 0;
    int satir_ = 1; // the line of the file, as a text editor counts them
};

// The separator is the one of comma, semicolon and tab that splits the most of the first
// records into the same number of cells (a title above the header may have none; the
// numbers of a semicolon file may hold commas, its addresses many).
QChar ayiriciBul(const QString& metin, const QString& ad) {
    constexpr int kBakilan = 100;
    struct Aday {
        QChar ayirici;
        int uyan = 0;       // records of the most common count of cells above one
        bool basta = false; // whether the first record is split
        int alan = 0;       // that count
    };
    std::vector<Aday> adaylar{{QLatin1Char(',')}, {QLatin1Char(';')}, {QLatin1Char('\t')}};
    for (Aday& a : adaylar) {
        CsvOkuyucu o(metin, a.ayirici, ad);
        QStringList hucreler;
        int alanlar = 0;
        QHash<int, int> sayilar;
        bool ilk = true;
        for (int k = 0; k < kBakilan && o.sonraki(hucreler, alanlar, false);) {
            if (bosSatir(hucreler))
                continue;
            if (ilk)
                a.basta = alanlar > 1;
            ilk = false;
            ++k;
            if (alanlar > 1)
                ++sayilar[alanlar];
        }
        for (auto it = sayilar.cbegin(); it != sayilar.cend(); ++it)
            if (it.value() > a.uyan || (it.value() == a.uyan && it.key() > a.alan)) {
                a.uyan = it.value();
                a.alan = it.key();
            }
    }
    const Aday* en = &adaylar[0];
    for (const Aday& a : adaylar)
        if (std::tuple(a.uyan, a.basta, a.alan) > std::tuple(en->uyan, en->basta, en->alan))
            en = &a;
    return en->ayirici;
}

// ---- .xlsx ----

Sayfa xlsxOku(const QString& yol, int sayfaNo) {
    const QString ad = QFileInfo(yol).fileName();
    dosyaBaytlari(yol, false);
    Arsiv zip(yol, ad);
    std::int64_t acilan = 0;
    const Kitap k = kitapOku(zip, ad, acilan);
    if (sayfaNo == kIlkGorunur)
        sayfaNo = ilkGorunur(k.gizli);
    if (sayfaNo < 0 || sayfaNo >= k.sayfaAdlari.size())
        throw db::Error(QStringLiteral("%1 dosyasında %2. sayfa yok; %3 sayfası var.")
                            .arg(ad)
                            .arg(sayfaNo + 1)
                            .arg(k.sayfaAdlari.size()));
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
            if (iki > 0 && satirNo(ref.mid(iki + 1)) > kEnCokSatir + 100)
                satirSiniri(ad);
        } else if (etiket == QLatin1String("row")) {
            satirda = true;
            const int r = a.value(QLatin1String("r")).toInt();
            satir.numara = r > 0 ? r : oncekiSatir + 1;
            oncekiSatir = satir.numara;
            sutun = -1;
        } else if (satirda && etiket == QLatin1String("c")) {
            const QStringView ref = a.value(QLatin1String("r"));
            const int verilen = ref.isEmpty() ? -1 : sutunNo(ref);
            sutun = verilen >= 0 ? verilen : sutun + 1;
            const QString tur = a.value(QLatin1String("t")).toString();
            const int stil = a.value(QLatin1String("s")).toInt();
            QString deger;
            bool var = false;
            // The cell's children: <v>, <is>, <f>; read to the cell's end.
            int derinlik = 1;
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
            if (!var || sutun >= kEnCokSutun)
                continue;
            QString metin;
            if (tur == QLatin1String("s")) {
                bool sayi = false;
                const int i = deger.toInt(&sayi);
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
                    metin = hucreSayisi(v, deger);
            }
            if (metin.size() > kEnUzunHucre)
                hucreSiniri(ad, satir.numara, sutun);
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
    double gun = std::floor(seri);
    if (!sistem1904 && gun < 61)
        gun += 1;
    if (!std::isfinite(gun) || gun < -1e6 || gun > 3e6)
        return sayiMetni(seri);
    return taban.addDays(static_cast<qint64>(gun)).toString(QStringLiteral("dd.MM.yyyy"));
}

Sayfa csvCoz(const QByteArray& veri, const QString& ad, Kodlama kodlama) {
    const QString metin = csvMetni(veri, ad, kodlama);
    Sayfa sonuc;
    sonuc.ad = ad;
    sonuc.kodlama = kodlamaAdi(kodlama);
    CsvOkuyucu okuyucu(metin, ayiriciBul(metin, ad), ad);
    QStringList hucreler;
    int alanlar = 0;
    while (okuyucu.sonraki(hucreler, alanlar, true)) {
        while (!hucreler.isEmpty() && hucreler.constLast().isEmpty())
            hucreler.removeLast();
        if (bosSatir(hucreler))
            continue;
        if (static_cast<int>(sonuc.satirlar.size()) > kEnCokSatir)
            satirSiniri(ad);
        sonuc.satirlar.push_back({okuyucu.kayit(), std::move(hucreler)});
        hucreler = {};
    }
    return sonuc;
}

QStringList sayfalar(const QString& yol) {
    const QByteArray bas = dosyaBaytlari(yol, false);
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
    const QByteArray bas = dosyaBaytlari(yol, false);
    if (!bas.startsWith("PK"))
        return {{csvAdi(yol), false}};
    const QString ad = QFileInfo(yol).fileName();
    Arsiv zip(yol, ad);
    std::int64_t acilan = 0;
    const Kitap k = kitapOku(zip, ad, acilan);
    std::vector<SayfaBilgisi> b;
    for (qsizetype i = 0; i < k.sayfaAdlari.size(); ++i)
        b.push_back({k.sayfaAdlari[i], k.gizli[static_cast<std::size_t>(i)]});
    return b;
}

std::optional<int> sayfaBul(const QString& yol, const QString& secilen) {
    const std::vector<SayfaBilgisi> b = sayfaBilgileri(yol);
    const int n = static_cast<int>(b.size());
    if (secilen.isEmpty()) {
        std::vector<bool> gizli;
        for (const SayfaBilgisi& s : b)
            gizli.push_back(s.gizli);
        return ilkGorunur(gizli);
    }
    for (int i = 0; i < n; ++i)
        if (b[static_cast<std::size_t>(i)].ad == secilen)
            return i;
    // Then by the Turkish case rules: I and ı are one letter, İ and i another.
    const std::string aranan = arama::katla(secilen);
    for (int i = 0; i < n; ++i)
        if (arama::katla(b[static_cast<std::size_t>(i)].ad) == aranan)
            return i;
    bool rakam = false;
    const int numara = secilen.toInt(&rakam);
    if (rakam && numara >= 1 && numara <= n)
        return numara - 1;
    return std::nullopt;
}

Sayfa oku(const QString& yol, int sayfa, Kodlama kodlama) {
    const QByteArray bas = dosyaBaytlari(yol, false);
    const QString ad = QFileInfo(yol).fileName();
    // A workbook is a zip archive, whatever the file is called.
    if (bas.startsWith("PK"))
        return xlsxOku(yol, sayfa);
    if (ad.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ||
        ad.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ||
        bas.startsWith("\xD0\xCF\x11\xE0"))
        throw db::Error(QStringLiteral("%1 bir Excel çalışma kitabı (.xlsx) değil (eski .xls "
                                       "biçimi okunmaz). Dosyayı Excel'de ya da LibreOffice "
                                       "Calc'ta açıp .xlsx olarak yeniden kaydedin.")
                            .arg(ad));
    if (sayfa != 0 && sayfa != kIlkGorunur)
        throw db::Error(QStringLiteral("%1 bir .csv dosyası; tek sayfası var.").arg(ad));
    Sayfa s = csvCoz(dosyaBaytlari(yol, true), csvAdi(yol), kodlama);
    if (s.satirlar.empty())
        throw db::Error(QStringLiteral("%1 dosyasında alınacak satır yok.").arg(ad));
    return s;
}

} // namespace tablo
