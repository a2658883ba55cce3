// Labels on the large library: 1000 book labels to a PDF through the same code as the
// label window and kutuphane-etiket, and the label window's real preview up to its first
// page on the screen. Beside them, as the baseline of the same run, the 1000 rows read
// alone. Every result is a line of name=value pairs that bench/run sums up.
#include "library/etiket.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "forms/etiket_penceresi.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "print/etiket_baski.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

namespace {

constexpr int kEtiket = 1000;
constexpr int kTekrar = 5;

bool olc(const QString& klasor) {
    bag = new Tbag(nullptr, QStringLiteral("db.mdb"));
    const etiket::Sayfa sayfa = *etiket::sayfaBul(bag->baglanti, QStringLiteral("3x8"));
    const etiket::Secim secim{.bas = 1, .son = kEtiket};

    std::vector<double> okuma, pdf;
    qint64 boyut = 0;
    const double once = olcum::bellekMb("VmRSS");
    for (int i = 0; i < kTekrar; ++i) {
        std::int64_t bas = olcum::simdiNs();
        const auto kitaplar = etiket::kitaplar(bag->baglanti, secim);
        okuma.push_back(olcum::msSince(bas));
        if (static_cast<int>(kitaplar.size()) != kEtiket) {
            std::fprintf(stderr, "Beklenen %d kitap, bulunan %zu\n", kEtiket, kitaplar.size());
            return false;
        }
        const QString yol = klasor + QStringLiteral("/etiket-%1.pdf").arg(i);
        bas = olcum::simdiNs();
        etiket::baskiHazirla(bag->baglanti, etiket::Kip::Kitap, sayfa, 5, secim).pdfYaz(yol);
        pdf.push_back(olcum::msSince(bas));
        boyut = QFileInfo(yol).size();
    }
    const double pdfBellek = olcum::bellekMb("VmHWM") - once;
    std::printf("etiket_pdf etiket=%d sayfa=%d pdf_ortanca_ms=%.0f pdf_en_uzun_ms=%.0f "
                "okuma_ortanca_ms=%.1f oran_okumaya=%.1f hedef_orani=%.3f pdf_kb=%.0f "
                "bellek_tepe_artisi_mb=%.1f\n",
                kEtiket, (kEtiket + 4 + 23) / 24, olcum::ortanca(pdf), olcum::enUzun(pdf),
                olcum::ortanca(okuma), olcum::ortanca(pdf) / std::max(0.1, olcum::ortanca(okuma)),
                olcum::ortanca(pdf) / 2000.0, static_cast<double>(boyut) / 1024.0, pdfBellek);

    // The window's own preview, up to its pages on the screen.
    auto* pencere = new TEtiketPenceresi;
    pencere->hazirla(etiket::Kip::Kitap, std::nullopt);
    pencere->RadioAralik->setChecked(true);
    pencere->EditBas->setText(QStringLiteral("1"));
    pencere->EditSon->setText(QString::number(kEtiket));
    const olcum::Onizleme o = olcum::onizlemeyiOlc([&] { pencere->ButtonOnizle->click(); });
    if (o.ms < 0) {
        std::fprintf(stderr, "Önizleme açılmadı.\n");
        return false;
    }
    std::printf("etiket_onizleme etiket=%d sayfa=%d ilk_sayfa_ms=%.0f hedef_orani=%.3f "
                "bellek_artisi_mb=%.1f\n",
                kEtiket, o.sayfa, o.ms, o.ms / 300.0, o.bellekMb);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(argc, argv, "kutuphane-etiket-olcum", olcum::kBuyuk, olc);
}
