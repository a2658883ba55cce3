// Overdue letters on the large library: 1000 members with 5000 flagged loans, their
// letters chosen and written to a PDF through the same code as the admin panel and
// kutuphane-mektup, the recording of them, and the panel's real preview up to its first
// page on the screen. Beside them, as the baseline of the same run, the same loans read
// alone. Every result is a line of name=value pairs that bench/run sums up.
#include "library/mektup.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/mektup_komutu.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "print/mektup_baski.h"

#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int kUye = 1000;
constexpr int kOdunc = 5000;
constexpr int kTekrar = 5;

// The flags as a marking pass would leave them on a library where 1000 members have 5
// late loans each: the first 5000 open loans, given to members 1-1000 in turn.
void bayraklar() {
    const std::vector<int> nolar = olcum::numaralar(
        QStringLiteral("SELECT no FROM islem WHERE iade_tarih = '0' ORDER BY no LIMIT ?"), kOdunc);
    db::WriteTransaction tx(bag->baglanti);
    db::runWrite(bag->baglanti,
                 QStringLiteral("UPDATE islem SET gunu_dolan = '0' WHERE gunu_dolan = '1'"));
    for (std::size_t i = 0; i < nolar.size(); ++i)
        db::runWrite(bag->baglanti,
                     QStringLiteral("UPDATE islem SET gunu_dolan = '1', uye_no = ? WHERE no = ?"),
                     {}, {static_cast<int>(1 + i % kUye), nolar[i]});
    tx.Commit();
}

// The loans the letters name, read alone: what any listing of them costs.
int oku() {
    QSqlQuery q = db::runStatement(
        bag->baglanti,
        QStringLiteral("SELECT islem.no, islem.uye_no, islem.kitap_no, islem.islem_tarih, "
                       "kitap.ad, kitap.yazar, uye.ad_soyad, uye.adres, uye.telefon_no FROM "
                       "islem JOIN uye ON uye.no = islem.uye_no LEFT JOIN kitap ON kitap.no = "
                       "islem.kitap_no WHERE islem.gunu_dolan = ? AND islem.iade_tarih = ?"),
        {}, {QStringLiteral("1"), QStringLiteral("0")});
    int n = 0;
    while (db::nextRow(q))
        n += q.value(0).toInt() > 0;
    return n;
}

bool olc(const QString& klasor) {
    bag = new Tbag(nullptr, QStringLiteral("db.mdb"));
    bayraklar();

    std::vector<double> okuma, secim, pdf, kayit;
    int mektupSayisi = 0, sayfa = 0;
    qint64 boyut = 0;
    const double once = olcum::bellekMb("VmRSS");
    for (int i = 0; i < kTekrar; ++i) {
        std::int64_t bas = olcum::simdiNs();
        const int okunan = oku();
        okuma.push_back(olcum::msSince(bas));
        if (okunan != kOdunc) {
            std::fprintf(stderr, "Beklenen %d ödünç, okunan %d\n", kOdunc, okunan);
            return false;
        }
        const QString yol = klasor + QStringLiteral("/mektup-%1.pdf").arg(i);
        bas = olcum::simdiNs();
        const mektup::Hazirlik h = mektup::hazirla(bag->baglanti, tarih::simdi(), QString());
        secim.push_back(olcum::msSince(bas));
        const mektup::Baski baski(h);
        baski.pdfYaz(yol);
        pdf.push_back(olcum::msSince(bas));
        mektupSayisi = static_cast<int>(h.mektuplar.size());
        sayfa = baski.sayfaSayisi();
        boyut = QFileInfo(yol).size();
        if (mektupSayisi != kUye) {
            std::fprintf(stderr, "Beklenen %d mektup, yazılan %d\n", kUye, mektupSayisi);
            return false;
        }
        // Recorded, then taken back so that the next round writes the same letters.
        bas = olcum::simdiNs();
        mektup::kaydet(bag->baglanti, h);
        kayit.push_back(olcum::msSince(bas));
        db::WriteTransaction tx(bag->baglanti);
        db::runWrite(bag->baglanti, QStringLiteral("DELETE FROM mektup_islem"));
        db::runWrite(bag->baglanti, QStringLiteral("DELETE FROM mektup"));
        tx.Commit();
    }
    const double bellek = olcum::bellekMb("VmHWM") - once;
    std::printf("mektup_pdf mektup=%d odunc=%d sayfa=%d pdf_ortanca_ms=%.0f pdf_en_uzun_ms=%.0f "
                "secim_ortanca_ms=%.0f okuma_ortanca_ms=%.1f oran_okumaya=%.1f "
                "kayit_ortanca_ms=%.0f hedef_orani=%.3f pdf_kb=%.0f bellek_tepe_artisi_mb=%.1f\n",
                mektupSayisi, kOdunc, sayfa, olcum::ortanca(pdf), olcum::enUzun(pdf),
                olcum::ortanca(secim), olcum::ortanca(okuma),
                olcum::ortanca(pdf) / std::max(0.1, olcum::ortanca(okuma)), olcum::ortanca(kayit),
                olcum::ortanca(pdf) / 3000.0, static_cast<double>(boyut) / 1024.0, bellek);

    // The panel's own command, up to the preview's pages on the screen; closed unsaved.
    const olcum::Onizleme o = olcum::onizlemeyiOlc([] { mektupKomutu(bag->baglanti, 0); });
    if (o.ms < 0) {
        std::fprintf(stderr, "Önizleme açılmadı.\n");
        return false;
    }
    std::printf("mektup_onizleme mektup=%d sayfa=%d ilk_sayfa_ms=%.0f hedef_orani=%.3f\n",
                mektupSayisi, o.sayfa, o.ms, o.ms / 300.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(argc, argv, "kutuphane-mektup-olcum", olcum::kBuyuk, olc);
}
