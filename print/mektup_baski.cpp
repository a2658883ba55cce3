/*
 * Turns a set of overdue-book letters into printable pages, followed by a call list of the members
 * without an address. The constructor does the pagination: each page gets a record of its letter,
 * its rows and whether the closing goes on it. ciz later picks one record and hands it to
 * mektupCiz or listeCiz, which draw through Kalem in millimetres. sayfalar wraps ciz for the
 * report layer, and pdfYaz saves the result. Pagination and drawing share the table constants
 * below, so changing a position or the row height affects both.
 */
#include "print/mektup_baski.h"
#include "data/tarih.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <map>

namespace mektup {

namespace {

// The page, millimetres from the sheet's top-left corner.
constexpr double kSol = 20;
constexpr double kSag = 190;
constexpr double kEn = kSag - kSol;
constexpr double kAlt = 278;     // no table row or closing line below this
constexpr double kAltYazi = 285; // the footer line
constexpr double kSatir = 5;     // a table row
// The first table starts low because the address, the title and the body text stand above it;
// later pages carry only a short heading.
constexpr double kIlkTabloUst = 152;
constexpr double kDevamTabloUst = 50;
constexpr double kKapanis = 32; // the closing, the signature and the library's name
constexpr double kListeTabloUst = 40;
constexpr double kPuntoYazi = 10;
constexpr double kPuntoTablo = 9;
// The smallest size an address is shrunk to before it is cut: still read at arm's
// length through the envelope's window.
constexpr double kEnKucukAdres = 6.5;
// A title, name or address longer than this is cut before it is measured: a letter shows
// far less, and measuring a megabyte of text would only take time.
constexpr int kEnUzunMetin = 2000;

// The fraction is dropped so that no part of a row passes kAlt. Callers pass the top of the first
// row, below the header: 152 + 5 leaves 121 / 5 = 24 rows, 50 + 5 leaves 223 / 5 = 44.
int sigan(double ust) {
    return static_cast<int>((kAlt - ust) / kSatir);
}

struct Sutun {
    QString baslik;
    double sol, en;
    bool saga = false;
};
// The order must match the values mektupCiz lists for a row, since satirYaz pairs the two by
// position. The last width is taken from kSag so that the table ends where the rule under its
// header does.
const std::vector<Sutun> kKitapSutunlari = {
    {QStringLiteral("Kitap No"), kSol, 18, true},
    {QStringLiteral("Kitap Adı"), 40, 70},
    {QStringLiteral("Yazar"), 112, 44},
    {QStringLiteral("Veriliş"), 158, 20},
    {QStringLiteral("Gün"), 178, kSag - 178, true},
};
const std::vector<Sutun> kListeSutunlari = {
    {QStringLiteral("Üye No"), kSol, 16, true},
    {QStringLiteral("Ad Soyad"), 40, 70},
    {QStringLiteral("Telefon"), 112, 46},
    {QStringLiteral("Geciken kitap"), 160, kSag - 160, true},
};

// The cut comes first to bound the work that follows. Line breaks and tabs become blanks and runs
// of them collapse, because Kalem::yaz draws on a single baseline: "A\n  B" becomes "A B".
QString tekSatir(const QString& metin) {
    QString s = metin.left(kEnUzunMetin);
    for (QChar& c : s)
        if (c.isSpace())
            c = QLatin1Char(' ');
    return s.simplified();
}

// One family for the whole print: Kalem::olcusu tells fonts apart by size and weight alone, so a
// second family would be given the wrong cached measures.
QFont yazi(double punto, bool kalin = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(punto);
    f.setBold(kalin);
    return f;
}

// Drawing in millimetres on a device of any resolution.
class Kalem {
public:
    // Dots per inch over 25.4 gives device units per millimetre: at 300 dpi about 11.8, so 10 mm
    // become 118. The painter must have a device by now; ciz checks that first.
    explicit Kalem(QPainter& p)
        : p_(p), sx_(p.device()->logicalDpiX() / 25.4), sy_(p.device()->logicalDpiY() / 25.4) {}

    QRectF aygitta(const QRectF& r) const {
        return QRectF(r.x() * sx_, r.y() * sy_, r.width() * sx_, r.height() * sy_);
    }
    // One line in `r`, cut with "…" at its right edge. Drawn at its baseline: the
    // rectangle form lays every text out as a paragraph, which cost a thousand letters
    // a good part of their time.
    void yaz(const QString& metin, const QRectF& r, const QFont& f,
             Qt::Alignment hiza = Qt::AlignLeft) {
        if (metin.isEmpty())
            return;
        p_.setFont(f);
        const QRectF d = aygitta(r);
        const QFontMetricsF& olcu = olcusu(f);
        double en = olcu.horizontalAdvance(metin);
        QString yazi = metin;
        if (en > d.width()) {
            yazi = olcu.elidedText(metin, Qt::ElideRight, d.width());
            // Measured again after the cut, since right and centre alignment start from the width
            // of the text really drawn.
            en = olcu.horizontalAdvance(yazi);
        }
        double x = d.left();
        if (hiza & Qt::AlignRight)
            x = d.right() - en;
        else if (hiza & Qt::AlignHCenter)
            x = d.left() + (d.width() - en) / 2;
        // Centres the font's height in the rectangle, then goes down by the ascent to the
        // baseline: in 20 units, a height of 12 and an ascent of 9 put it 4 + 9 = 13 below the
        // top.
        p_.drawText(QPointF(x, d.top() + (d.height() - olcu.height()) / 2 + olcu.ascent()), yazi);
    }
    // A paragraph wrapped inside `r`, from its top; returns the height used (mm).
    double paragraf(const QString& metin, const QRectF& r, const QFont& f) {
        p_.setFont(f);
        const QRectF d = aygitta(r);
        QRectF kullanilan;
        // Qt sets `kullanilan` to the box the whole wrapped text needs, which can be taller than
        // `r`.
        p_.drawText(d, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, metin, &kullanilan);
        return kullanilan.height() / sy_;
    }
    void cizgi(double sol, double sag, double y) {
        QPen kalem(Qt::black);
        kalem.setWidthF(0.25 * sx_);
        p_.save();
        p_.setPen(kalem);
        p_.drawLine(QPointF(sol * sx_, y * sy_), QPointF(sag * sx_, y * sy_));
        p_.restore();
    }

private:
    // The measures of a font on this device, made once per page and size.
    const QFontMetricsF& olcusu(const QFont& f) {
        // Tenths of a point as a whole number make a key that needs no comparison of doubles: 6.5
        // pt bold is (65, true).
        const auto anahtar = std::make_pair(qRound(f.pointSizeF() * 10), f.bold());
        auto it = olculer_.find(anahtar);
        if (it == olculer_.end())
            it = olculer_.emplace(anahtar, QFontMetricsF(f, p_.device())).first;
        // A std::map entry stays in place when others are added, so the reference remains valid
        // while yaz uses it.
        return it->second;
    }

    QPainter& p_;
    double sx_, sy_;
    std::map<std::pair<int, bool>, QFontMetricsF> olculer_;
};

void tabloBasligi(Kalem& k, const std::vector<Sutun>& sutunlar, double ust) {
    const QFont kalin = yazi(kPuntoTablo, true);
    for (const Sutun& s : sutunlar)
        k.yaz(s.baslik, QRectF(s.sol, ust, s.en - 1, kSatir), kalin,
              s.saga ? Qt::AlignRight : Qt::AlignLeft);
    k.cizgi(kSol, kSag, ust + kSatir);
}

void satirYaz(Kalem& k, const std::vector<Sutun>& sutunlar, const QStringList& degerler,
              double ust) {
    const QFont duz = yazi(kPuntoTablo);
    for (std::size_t i = 0; i < sutunlar.size(); ++i) {
        const Sutun& s = sutunlar[i];
        // A value missing from the list comes back empty and yaz draws nothing for it, so a short
        // list leaves blank cells. The width less 1 mm keeps neighbouring columns apart.
        k.yaz(degerler.value(static_cast<qsizetype>(i)), QRectF(s.sol, ust, s.en - 1, kSatir), duz,
              s.saga ? Qt::AlignRight : Qt::AlignLeft);
    }
}

// `metin` broken into lines no wider than `en` device units: at blanks, inside a word
// only when the word alone is wider; line breaks in the text are kept.
QStringList sar(const QString& metin, const QFontMetricsF& olcu, double en) {
    QStringList satirlar;
    for (const QString& paragraf : metin.left(kEnUzunMetin).split(QLatin1Char('\n'))) {
        QString satir;
        for (const QString& kelime :
             paragraf.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString aday = satir.isEmpty() ? kelime : satir + QLatin1Char(' ') + kelime;
            if (olcu.horizontalAdvance(aday) <= en) {
                satir = aday;
                continue;
            }
            if (!satir.isEmpty())
                satirlar << satir;
            satir.clear();
            // A word that fits a line of its own passes through whole; a wider one is cut where it
            // overflows, and its rest stays in `satir` for the next word to join. With room for 6
            // equal characters, "abcdefgh" stores "abcdef" and keeps "gh". The isEmpty test puts
            // at least one character on a line, however small `en` is.
            for (const QChar c : kelime) {
                if (!satir.isEmpty() && olcu.horizontalAdvance(satir + c) > en) {
                    satirlar << satir;
                    satir.clear();
                }
                satir += c;
            }
        }
        // A blank line in the text has no words, so it leaves no line behind.
        if (!satir.isEmpty())
            satirlar << satir;
    }
    return satirlar;
}

QString govde(const Hazirlik& h, int seviye) {
    const QString gun = tarih::metin(h.iadeTarihi);
    switch (seviye) {
    case IkinciUyari:
        return QStringLiteral("Daha önce gönderdiğimiz hatırlatmaya karşın kütüphanemizden ödünç "
                              "aldığınız aşağıdaki kitaplar henüz iade edilmemiştir. Kitapları en "
                              "geç %1 tarihine kadar kütüphanemize getirmenizi önemle rica "
                              "ederiz.")
            .arg(gun);
    case SonUyari:
        return QStringLiteral("Gönderdiğimiz uyarılara karşın kütüphanemizden ödünç aldığınız "
                              "aşağıdaki kitaplar henüz iade edilmemiştir. Bu son uyarımızdır: "
                              "kitapları en geç %1 tarihine kadar kütüphanemize getirmeniz "
                              "gerekmektedir.")
            .arg(gun);
    // Any level other than the two above gets this mildest wording.
    default:
        return QStringLiteral("Kütüphanemizden ödünç aldığınız aşağıdaki kitapların iade süresi "
                              "geçmiştir. Kitapları en geç %1 tarihine kadar kütüphanemize "
                              "getirmenizi rica ederiz.")
            .arg(gun);
    }
}

const QString kKural = QStringLiteral("Kütüphanemizin kuralı gereği, gecikmiş kitabı olan "
                                      "üyelerimize bu kitaplar iade edilene kadar yeni kitap "
                                      "verilmemektedir.");

} // namespace

// The page records hold indexes into the lists of hazirlik_, so it must not change once the pages
// are made.
Baski::Baski(Hazirlik hazirlik) : hazirlik_(std::move(hazirlik)) {
    if (hazirlik_.bos())
        throw db::Error(QStringLiteral("Mektup yazılacak üye yok."));
    const int ilkSigan = sigan(kIlkTabloUst + kSatir);
    const int devamSigan = sigan(kDevamTabloUst + kSatir);
    for (std::size_t i = 0; i < hazirlik_.mektuplar.size(); ++i) {
        const int n = static_cast<int>(hazirlik_.mektuplar[i].kitaplar.size());
        // Taken before the letter's own pages are added, so it is the number, from 1, of its first
        // page.
        ilkSayfa_.push_back(sayfaSayisi() + 1);
        int ilk = 0, sira = 1;
        // One page per pass, until the rows are placed and the closing fits as well. 17 books end
        // at 157 + 85 = 242, and 32 more make 274, within 278: one page. With 18 the sum is 279,
        // so the closing moves to a second page without rows. Such a page needs only 55 + 32 = 87,
        // so the loop ends for any number of books.
        for (;;) {
            const double ust = (sira == 1 ? kIlkTabloUst : kDevamTabloUst) + kSatir;
            const int adet = std::min(n - ilk, sira == 1 ? ilkSigan : devamSigan);
            const bool son = ilk + adet == n;
            const bool kapanis = son && ust + adet * kSatir + kKapanis <= kAlt;
            sayfalar_.push_back({static_cast<int>(i), ilk, adet, sira, kapanis});
            ilk += adet;
            ++sira;
            if (kapanis)
                break;
        }
        // `sira` already stands one past the last page. The footer needs this total while the
        // first page is drawn.
        mektupSayfaSayisi_.push_back(sira - 1);
    }
    const int listeSigan = sigan(kListeTabloUst + kSatir);
    const int m = static_cast<int>(hazirlik_.adressiz.size());
    // The call list takes 46 rows a page, so 100 members make pages of 46, 46 and 8, and none
    // makes no page. The -1 in place of a letter sends these pages to listeCiz.
    for (int ilk = 0, sira = 1; ilk < m; ilk += listeSigan, ++sira)
        sayfalar_.push_back({-1, ilk, std::min(listeSigan, m - ilk), sira, false});
}

int Baski::ilkSayfasi(int mektup) const {
    return ilkSayfa_.at(static_cast<std::size_t>(mektup));
}

// Tries 10, 9.5 and so on down to 6.5 points and returns the first size at which name and address
// together fit the window. Lines are broken with the measures of the painter's own device, as the
// drawing will use them.
Baski::Adres Baski::adresSatirlari(const QPainter& painter, const Mektup& m) {
    const QPaintDevice* aygit = painter.device();
    const double sx = aygit->logicalDpiX() / 25.4;
    const double sy = aygit->logicalDpiY() / 25.4;
    const double en = kAdresAlani.width() * sx;
    const double boy = kAdresAlani.height() * sy;
    Adres a;
    for (double punto = kPuntoYazi; punto >= kEnKucukAdres - 1e-9; punto -= 0.5) {
        const QFontMetricsF kalin(yazi(punto, true), aygit);
        const QFontMetricsF duz(yazi(punto), aygit);
        a.punto = punto;
        a.satirlar = sar(tekSatir(m.adSoyad), kalin, en);
        const int adSatiri = static_cast<int>(a.satirlar.size());
        a.satirlar << sar(m.adres, duz, en);
        const int sigar = static_cast<int>(boy / duz.lineSpacing());
        if (a.satirlar.size() <= sigar)
            return a;
        // True only in the last pass, at 6.5 points. The cut below keeps at least one address line
        // under the name, even if the window has room for fewer.
        if (punto - 0.5 < kEnKucukAdres - 1e-9) {
            // Even the smallest size does not take it all: as much as fits, then "…".
            a.satirlar = a.satirlar.mid(0, std::max(sigar, adSatiri + 1));
            QString& son = a.satirlar.last();
            // The mark is added even where the line itself would fit, to show that more followed.
            // If the shortened text does not end in "…", room is made for that character and it is
            // appended.
            son = duz.elidedText(son + QStringLiteral(" …"), Qt::ElideRight, en);
            if (!son.endsWith(QChar(0x2026)))
                son =
                    duz.elidedText(son, Qt::ElideRight, en - duz.horizontalAdvance(QChar(0x2026))) +
                    QChar(0x2026);
            return a;
        }
    }
    return a;
}

void Baski::mektupCiz(QPainter& p, const Sayfa& s) const {
    const Hazirlik& h = hazirlik_;
    const Mektup& m = h.mektuplar[static_cast<std::size_t>(s.mektup)];
    Kalem k(p);
    const QFont duz = yazi(kPuntoYazi);
    const QFont kalin = yazi(kPuntoYazi, true);
    const QString kutuphane = tekSatir(h.kutuphane);
    const QString ad = tekSatir(m.adSoyad);

    // The letterhead: the library and the day, on every page of the letter.
    k.yaz(kutuphane, QRectF(kSol, 12, kEn - 30, 7), yazi(12, true));
    k.yaz(tarih::metin(h.tarih), QRectF(kSag - 30, 12, 30, 7), duz, Qt::AlignRight);
    k.cizgi(kSol, kSag, 20);

    double tabloUst = kDevamTabloUst;
    if (s.sira == 1) {
        // Name and address inside the envelope's window.
        const Adres a = adresSatirlari(p, m);
        const QFontMetricsF olcu(yazi(a.punto), p.device());
        const double satir = olcu.lineSpacing() / (p.device()->logicalDpiY() / 25.4);
        // Breaks the name again with the same font and width as adresSatirlari, to learn how many
        // of the leading lines are bold. If the two differed, the bold type would end on the wrong
        // line.
        const int adSatiri =
            static_cast<int>(sar(ad, QFontMetricsF(yazi(a.punto, true), p.device()),
                                 kAdresAlani.width() * p.device()->logicalDpiX() / 25.4)
                                 .size());
        for (qsizetype i = 0; i < a.satirlar.size(); ++i)
            k.yaz(a.satirlar[i],
                  QRectF(kAdresAlani.left(), kAdresAlani.top() + static_cast<double>(i) * satir,
                         kAdresAlani.width(), satir),
                  yazi(a.punto, i < adSatiri));
        k.yaz(QStringLiteral("Üye no: %1").arg(m.uyeNo), QRectF(120, 48, kSag - 120, 6), duz,
              Qt::AlignRight);

        k.yaz(baslik(m.seviye), QRectF(kSol, 96, kEn, 9), yazi(16, true), Qt::AlignHCenter);
        k.yaz(QStringLiteral("Sayın %1,").arg(ad), QRectF(kSol, 108, kEn, 6), duz);
        QString metin = govde(h, m.seviye);
        if (h.gecikmedeVerme)
            metin += QLatin1Char(' ') + kKural;
        // The box ends at 116 + 34 = 150, 2 mm above the table.
        k.paragraf(metin, QRectF(kSol, 116, kEn, kIlkTabloUst - 118), duz);
        tabloUst = kIlkTabloUst;
    } else {
        k.yaz(QStringLiteral("%1 (devamı)").arg(baslik(m.seviye)), QRectF(kSol, 26, kEn, 8),
              yazi(14, true), Qt::AlignHCenter);
        k.yaz(QStringLiteral("Sayın %1 (üye no: %2)").arg(ad).arg(m.uyeNo),
              QRectF(kSol, 37, kEn, 6), duz);
    }

    tabloBasligi(k, kKitapSutunlari, tabloUst);
    // Half a millimetre keeps the first row off the header's rule; 24 rows then end at 157.5 + 120
    // = 277.5, still above kAlt.
    double ust = tabloUst + kSatir + 0.5;
    for (int i = s.ilk; i < s.ilk + s.adet; ++i, ust += kSatir) {
        const Kitap& b = m.kitaplar[static_cast<std::size_t>(i)];
        // A negative day count is printed as "?" instead of a number.
        satirYaz(k, kKitapSutunlari,
                 {QString::number(b.kitapNo), tekSatir(b.ad), tekSatir(b.yazar), b.verildi,
                  b.gun < 0 ? QStringLiteral("?") : QString::number(b.gun)},
                 ust);
    }

    // These lines follow the last row and move down by the paragraph's real height. The
    // constructor reserves kKapanis for them, so check it when changing a step here.
    if (s.kapanis) {
        ust += 4;
        ust += k.paragraf(QStringLiteral("Kitapları bu arada getirdiyseniz bu mektubu dikkate "
                                         "almayınız. Anlayışınız için teşekkür ederiz."),
                          QRectF(kSol, ust, kEn, 10), duz) +
               3;
        k.yaz(QStringLiteral("Saygılarımızla,"), QRectF(kSol, ust, kEn, 6), duz);
        ust += 10;
        if (!h.imza.isEmpty()) {
            k.yaz(tekSatir(h.imza), QRectF(kSol, ust, kEn, 6), kalin);
            ust += 5;
        }
        // Without a signature the library's name takes its place, in bold.
        k.yaz(kutuphane, QRectF(kSol, ust, kEn, 6), h.imza.isEmpty() ? kalin : duz);
    }

    const int toplam = mektupSayfaSayisi_[static_cast<std::size_t>(s.mektup)];
    k.yaz(QStringLiteral("Üye no: %1 · Sayfa %2/%3").arg(m.uyeNo).arg(s.sira).arg(toplam),
          QRectF(kSol, kAltYazi, kEn, 5), yazi(8), Qt::AlignHCenter);
}

void Baski::listeCiz(QPainter& p, const Sayfa& s) const {
    Kalem k(p);
    k.yaz(tekSatir(hazirlik_.kutuphane), QRectF(kSol, 12, kEn - 30, 7), yazi(12, true));
    k.yaz(tarih::metin(hazirlik_.tarih), QRectF(kSag - 30, 12, 30, 7), yazi(kPuntoYazi),
          Qt::AlignRight);
    k.cizgi(kSol, kSag, 20);
    k.yaz(QStringLiteral("ADRESİ OLMAYAN ÜYELER"), QRectF(kSol, 23, kEn, 8), yazi(14, true));
    k.yaz(QStringLiteral("Bu üyelerin adresi kayıtlı olmadığından mektup yazılmadı; lütfen "
                         "telefonla arayın."),
          QRectF(kSol, 32, kEn, 6), yazi(kPuntoYazi));
    tabloBasligi(k, kListeSutunlari, kListeTabloUst);
    double ust = kListeTabloUst + kSatir + 0.5;
    // Here the record's range counts members in `adressiz`, not the books of a letter.
    for (int i = s.ilk; i < s.ilk + s.adet; ++i, ust += kSatir) {
        const Aranacak& a = hazirlik_.adressiz[static_cast<std::size_t>(i)];
        satirYaz(k, kListeSutunlari,
                 {QString::number(a.uyeNo), tekSatir(a.adSoyad),
                  a.telefon.isEmpty() ? QStringLiteral("(telefon yok)") : tekSatir(a.telefon),
                  QString::number(a.kitapSayisi)},
                 ust);
    }
}

// A page number outside the print, or a painter without a device, draws nothing. The test must
// come first: Kalem reads the device's resolution, and the number indexes the records. Saving and
// restoring gives the caller back its own pen and font.
void Baski::ciz(QPainter& p, int sayfa) const {
    if (!p.device() || sayfa < 1 || sayfa > sayfaSayisi())
        return;
    p.save();
    p.setPen(Qt::black);
    const Sayfa& s = sayfalar_[static_cast<std::size_t>(sayfa - 1)];
    if (s.mektup >= 0)
        mektupCiz(p, s);
    else
        listeCiz(p, s);
    p.restore();
}

// The paint function keeps a pointer to this object, so the Baski must stay alive and in place as
// long as the Pages are used. The size is the A4 sheet the constants above are measured on.
report::Pages Baski::sayfalar() const {
    return {.name = QStringLiteral("Gecikme mektupları"),
            .sizeMm = QSizeF(210, 297),
            .count = sayfaSayisi(),
            .paint = [this](QPainter& p, int sayfa) { ciz(p, sayfa); }};
}

void Baski::pdfYaz(const QString& yol) const {
    report::savePdf(sayfalar(), yol);
}

} // namespace mektup
