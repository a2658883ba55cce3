#include "print/etiket_baski.h"
#include "library/ayarlar.h"
#include "library/kod.h"
#include "platform/report/barkod.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace etiket {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// A name or title longer than this is cut before it is measured: a label shows far less,
// and measuring a megabyte of text would only take time.
constexpr int kEnUzunMetin = 300;

// One band of a label, top to bottom: a line of text, the barcode, or the code's text.
enum class Bant { Metin, Barkod, Kod };
struct Satir {
    Bant bant;
    double pay; // share of the label's height
    bool kalin = false;
};

// Book label: the library's name (small), the shelf code (large), the title, the
// author, the barcode and its code.
const std::vector<Satir> kKitapDuzeni = {
    {Bant::Metin, 0.10}, {Bant::Metin, 0.18, true}, {Bant::Metin, 0.12},
    {Bant::Metin, 0.11}, {Bant::Barkod, 0.37},      {Bant::Kod, 0.12},
};
// Member card: the library's name, "ÜYE KARTI", the member's name, number and date,
// the barcode and its code.
const std::vector<Satir> kKartDuzeni = {
    {Bant::Metin, 0.09, true}, {Bant::Metin, 0.12, true}, {Bant::Metin, 0.11},
    {Bant::Metin, 0.09},       {Bant::Barkod, 0.40},      {Bant::Kod, 0.09},
};

const std::vector<Satir>& duzen(Kip kip) {
    return kip == Kip::Kitap ? kKitapDuzeni : kKartDuzeni;
}

// Inner margin of a label: its content keeps off the edges a sheet is cut at.
double ic(Kip kip, const Sayfa& s) {
    return kip == Kip::Uye ? 3.0 : std::clamp(s.boy * 0.06, 1.0, 2.5);
}

QString tekSatir(const QString& metin) {
    QString s = metin.left(kEnUzunMetin);
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s.simplified();
}

// The module width the label's barcode is drawn with: the usual one, or narrower down
// to what scanners still read when the label is narrow; 0 when even that does not fit.
double modulEni(const report::Barkod& b, double etiketEni) {
    const double m = std::min(kModul, etiketEni / (b.modul() + 2 * report::Barkod::kSessizBolge));
    return m >= kEnDarModul ? m : 0;
}

} // namespace

Baski::Baski(Kip kip, Sayfa sayfa, int baslangic, const QString& kutuphane,
             const std::vector<Kitap>& kitaplar, const std::vector<Uye>& uyeler)
    : kip_(kip), sayfa_(std::move(sayfa)), baslangic_(baslangic), kutuphane_(tekSatir(kutuphane)) {
    denetle(sayfa_);
    if (baslangic_ < 1 || baslangic_ > sayfa_.etiketSayisi())
        throw db::Error(
            QStringLiteral("Başlangıç yeri %1 olamaz: \"%2\" sayfasında %3 × %4 = %5 etiket var; "
                           "1 ile %5 arasında bir yer verin (satır satır sayılır).")
                .arg(baslangic_)
                .arg(sayfa_.ad)
                .arg(sayfa_.sutun)
                .arg(sayfa_.satir)
                .arg(sayfa_.etiketSayisi()));
    if (kip_ == Kip::Kitap) {
        for (const Kitap& k : kitaplar)
            etiketler_.push_back(
                {kod::kitap(k.no),
                 {kutuphane_, tekSatir(k.raf), tekSatir(k.ad), tekSatir(k.yazar)}});
    } else {
        for (const Uye& u : uyeler) {
            QString bilgi = QStringLiteral("No: %1").arg(kod::uye(u.no));
            if (!u.kayitTarih.trimmed().isEmpty())
                bilgi += QStringLiteral("   Kayıt: %1").arg(tekSatir(u.kayitTarih));
            etiketler_.push_back(
                {kod::uye(u.no),
                 {kutuphane_, QStringLiteral("ÜYE KARTI"), tekSatir(u.adSoyad), bilgi}});
        }
    }
    if (etiketler_.empty())
        throw db::Error(kip_ == Kip::Kitap ? QStringLiteral("Yazdırılacak kitap yok.")
                                           : QStringLiteral("Yazdırılacak üye yok."));
    // The widest code decides: every label of the print must carry its barcode whole,
    // quiet zones included, inside the label.
    const auto enUzun = std::max_element(
        etiketler_.begin(), etiketler_.end(),
        [](const Etiket& a, const Etiket& b) { return a.kod.size() < b.kod.size(); });
    const report::Barkod b(enUzun->kod);
    if (modulEni(b, sayfa_.en) == 0)
        throw db::Error(QStringLiteral("\"%1\" sayfasının etiketleri bu barkod için dar: %2 "
                                       "barkodu kenarındaki boşluklarla en az %3 mm ister, etiket "
                                       "%4 mm. Daha geniş etiketli bir sayfa seçin.")
                            .arg(sayfa_.ad, enUzun->kod)
                            .arg(std::ceil(b.genislik(kEnDarModul) * 10) / 10)
                            .arg(sayfa_.en));
    const double yukseklik = (sayfa_.boy - 2 * ic(kip_, sayfa_)) * 0.3;
    if (yukseklik < 5)
        throw db::Error(QStringLiteral("\"%1\" sayfasının etiketleri barkod için çok kısa (%2 mm); "
                                       "en az 20 mm boyunda etiketli bir sayfa seçin.")
                            .arg(sayfa_.ad)
                            .arg(sayfa_.boy));
}

int Baski::sayfasi(int i) const {
    return (baslangic_ - 1 + i) / sayfa_.etiketSayisi() + 1;
}

int Baski::sayfaSayisi() const {
    return sayfasi(etiketSayisi() - 1);
}

QRectF Baski::yeri(int i) const {
    const int yer = (baslangic_ - 1 + i) % sayfa_.etiketSayisi();
    return QRectF(sayfa_.solu(yer), sayfa_.ustu(yer), sayfa_.en, sayfa_.boy);
}

void Baski::etiketCiz(QPainter& p, const Etiket& e, const QRectF& mm) const {
    const QPaintDevice* aygit = p.device();
    const double sx = aygit->logicalDpiX() / 25.4;
    const double sy = aygit->logicalDpiY() / 25.4;
    const auto aygitta = [&](const QRectF& r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    const double pay = ic(kip_, sayfa_);
    const QRectF alan = mm.adjusted(pay, pay, -pay, -pay);
    const auto& satirlar = duzen(kip_);
    double toplam = 0;
    for (const Satir& s : satirlar)
        toplam += s.pay;

    const auto yaz = [&](const QString& metin, const QRectF& r, bool kalin) {
        if (metin.isEmpty())
            return;
        QFont yazi(QStringLiteral("Liberation Sans"));
        yazi.setPointSizeF(std::max(r.height() * 0.72 / kMmPerPoint, 3.0));
        yazi.setBold(kalin);
        p.setFont(yazi);
        const QRectF d = aygitta(r);
        const QFontMetricsF olcu(p.font(), p.device());
        p.drawText(d, Qt::AlignHCenter | Qt::AlignVCenter,
                   olcu.elidedText(metin, Qt::ElideRight, d.width()));
    };

    double ust = alan.top();
    int metinSirasi = 0;
    for (const Satir& s : satirlar) {
        const double h = alan.height() * s.pay / toplam;
        const QRectF bant(alan.left(), ust, alan.width(), h);
        switch (s.bant) {
        case Bant::Metin:
            yaz(e.satirlar.value(metinSirasi++), bant, s.kalin);
            break;
        case Bant::Kod:
            yaz(e.kod, bant, false);
            break;
        case Bant::Barkod: {
            const report::Barkod b(e.kod);
            // The quiet zones may reach the label's edges, never past them.
            const double m = modulEni(b, mm.width());
            const double en = b.genislik(m);
            const QRectF yer(mm.center().x() - en / 2, ust + h * 0.05, en, h * 0.9);
            b.ciz(p, aygitta(yer));
            break;
        }
        }
        ust += h;
    }
}

void Baski::kesimIzleri(QPainter& p) const {
    const Sayfa& s = sayfa_;
    const QPaintDevice* aygit = p.device();
    const double sx = aygit->logicalDpiX() / 25.4;
    const double sy = aygit->logicalDpiY() / 25.4;
    QPen kalem(Qt::black);
    kalem.setWidthF(0.2 * sx);
    p.save();
    p.setPen(kalem);
    const double sag = s.sol + s.sutun * s.en + (s.sutun - 1) * s.araYatay;
    const double alt = s.ust + s.satir * s.boy + (s.satir - 1) * s.araDikey;
    // Short marks in the margins, 1 mm off the cards so no card shows a line.
    const auto dikey = [&](double x) {
        if (s.ust >= 3)
            p.drawLine(QPointF(x * sx, std::max(0.0, s.ust - 6) * sy),
                       QPointF(x * sx, (s.ust - 1) * sy));
        if (s.sayfaBoy - alt >= 3)
            p.drawLine(QPointF(x * sx, (alt + 1) * sy),
                       QPointF(x * sx, std::min(s.sayfaBoy, alt + 6) * sy));
    };
    const auto yatay = [&](double y) {
        if (s.sol >= 3)
            p.drawLine(QPointF(std::max(0.0, s.sol - 6) * sx, y * sy),
                       QPointF((s.sol - 1) * sx, y * sy));
        if (s.sayfaEn - sag >= 3)
            p.drawLine(QPointF((sag + 1) * sx, y * sy),
                       QPointF(std::min(s.sayfaEn, sag + 6) * sx, y * sy));
    };
    for (int c = 0; c < s.sutun; ++c) {
        dikey(s.solu(c));
        dikey(s.solu(c) + s.en);
    }
    for (int r = 0; r < s.satir; ++r) {
        yatay(s.ustu(r * s.sutun));
        yatay(s.ustu(r * s.sutun) + s.boy);
    }
    p.restore();
}

void Baski::ciz(QPainter& p, int sayfa) const {
    if (!p.device())
        return;
    p.save();
    p.setPen(Qt::black);
    if (sayfa_.kesimIzi)
        kesimIzleri(p);
    // The labels of this page only: those before it are on earlier pages.
    const int perSayfa = sayfa_.etiketSayisi();
    const int ilk = std::max(0, (sayfa - 1) * perSayfa - (baslangic_ - 1));
    const int son = std::min(etiketSayisi(), sayfa * perSayfa - (baslangic_ - 1));
    for (int i = ilk; i < son; ++i)
        etiketCiz(p, etiketler_[i], yeri(i));
    p.restore();
}

report::Pages Baski::sayfalar() const {
    return {.name = kip_ == Kip::Kitap ? QStringLiteral("Kitap etiketleri")
                                       : QStringLiteral("Üye kartları"),
            .sizeMm = QSizeF(sayfa_.sayfaEn, sayfa_.sayfaBoy),
            .count = sayfaSayisi(),
            .paint = [this](QPainter& p, int sayfa) { ciz(p, sayfa); }};
}

void Baski::pdfYaz(const QString& yol) const {
    report::savePdf(sayfalar(), yol);
}

Baski baskiHazirla(db::Connection* baglanti, Kip kip, const Sayfa& sayfa, int baslangic,
                   const Secim& secim) {
    std::vector<Kitap> k;
    std::vector<Uye> u;
    if (kip == Kip::Kitap)
        k = kitaplar(baglanti, secim);
    else
        u = uyeler(baglanti, secim);
    if (k.empty() && u.empty())
        throw db::Error(
            QStringLiteral("Seçime uyan %1 yok (%2); yazdırılacak bir şey olmadığı "
                           "için hiçbir şey yazdırılmadı. Seçimi değiştirin.")
                .arg(kip == Kip::Kitap ? QStringLiteral("kitap") : QStringLiteral("üye"),
                     secim.aciklama(kip)));
    return Baski(kip, sayfa, baslangic, ayarlar::kutuphaneAdi(baglanti), k, u);
}

} // namespace etiket
