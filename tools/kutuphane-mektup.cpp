// Writes the overdue letters of the library in the current folder to a new PDF and
// records them as sent, for a monthly scheduled job: no display needed.
#include "data/Unit2.h"
#include "data/sema.h"
#include "data/tarih.h"
#include "library/gecikme.h"
#include "library/mektup.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/dosya/hedef.h"
#include "print/mektup_baski.h"
#include "tools/kutuphane_ac.h"
#include "tools/secenekler.h"

#include <QGuiApplication>
#include <memory>
#include <optional>

namespace {

using secenekler::kHata;
using secenekler::kVarOlan;
using secenekler::var;

} // namespace

int main(int argc, char** argv) {
    // A scheduled job has no display; nothing here opens a window.
    araclar::ekransizHazirla();
    QGuiApplication app(argc, argv);
    secenekler::Ayristirici secenek(
        QStringLiteral("kutuphane-mektup"),
        QStringLiteral(
            "Bulunulan klasördeki kütüphanenin (db.mdb ya da db.baglanti) gecikme mektuplarını\n"
            "yeni bir PDF dosyasına yazar ve gönderildi olarak kaydeder: geciken ödüncü\n"
            "(\"Raporu Hazırla\" ile işaretlenmiş) olan her üyeye bir mektup. Adresi olmayan\n"
            "üyeler son sayfada telefonlarıyla listelenir.\n"
            "Örnek: kutuphane-mektup --isaretle mektup.pdf\n"));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("isaretle"),
        QStringLiteral("önce geciken ödünçleri işaretler (\"Raporu Hazırla\" gibi)")));
    secenek.konumsalEkle(
        QStringLiteral("HEDEF"),
        QStringLiteral("yazılacak yeni PDF dosyası (var olan bir dosyanın üzerine yazılmaz)"));
    if (const auto cikis = secenek.ayristir(app.arguments()))
        return *cikis;

    const QString hedef = secenek.konumsallar().constFirst();
    if (var(hedef)) {
        secenekler::yaz(
            QStringLiteral("%1 zaten var; mektup yazılmadı, var olan dosyaya dokunulmadı.\n")
                .arg(hedef));
        return kVarOlan;
    }

    // The PDF goes in place first, then the letters are recorded: a run stopped between
    // leaves a PDF and no record, and the next run writes those letters again at the same
    // level (a letter twice rather than a level skipped).
    std::optional<dosya::Hedef> yer;
    try {
        const auto baglanti = araclar::kutuphaneyiAc();
        const QDateTime simdi = tarih::simdi();
        if (secenek.verildi(QStringLiteral("isaretle"))) {
            if (const auto hata = gecikme::isaretle(baglanti.get(), simdi))
                throw db::Error(*hata);
        }
        const mektup::Hazirlik h = mektup::hazirla(baglanti.get(), simdi, QString());
        if (h.bos()) {
            secenekler::yaz(
                QStringLiteral("Mektup yazılacak üye yok: işaretli geciken ödünç bulunamadı%1; "
                               "%2 yazılmadı.\n")
                    .arg(h.bekleyen ? QStringLiteral(" (%1 üyenin son mektubunun üzerinden "
                                                     "ayarlardaki gün sayısı geçmedi)")
                                          .arg(h.bekleyen)
                                    : QString(),
                         hedef));
            return 0;
        }
        const mektup::Baski baski(h);
        yer.emplace(hedef);
        secenekler::pdfYaz(*yer, [&](const QString& yol) { baski.pdfYaz(yol); });
        secenekler::durak(QStringLiteral("yerlestirmeden-once"));
        if (yer->yerlestir() == dosya::Hedef::Sonuc::VarOlan) {
            secenekler::yaz(QStringLiteral("%1 bu arada başka bir çalışmayla yazıldı; mektuplar "
                                           "kaydedilmedi, o dosyaya dokunulmadı.\n")
                                .arg(hedef));
            return kVarOlan;
        }
        secenekler::durak(QStringLiteral("kayittan-once"));
        mektup::kaydet(baglanti.get(), h);
        QString rapor = QStringLiteral("%1 mektup yazıldı ve kaydedildi: %2 (%3 sayfa).\n")
                            .arg(h.mektuplar.size())
                            .arg(hedef)
                            .arg(baski.sayfaSayisi());
        for (int s = mektup::Hatirlatma; s <= mektup::SonUyari; ++s)
            rapor += QStringLiteral("  %1: %2\n").arg(mektup::baslik(s)).arg(h.sayi(s));
        if (!h.adressiz.empty())
            rapor += QStringLiteral("Adresi olmayan %1 üye son sayfada telefonlarıyla "
                                    "listelendi.\n")
                         .arg(h.adressiz.size());
        if (h.bekleyen)
            rapor += QStringLiteral("%1 üyenin son mektubunun üzerinden ayarlardaki gün sayısı "
                                    "geçmediği için yeni mektup yazılmadı.\n")
                         .arg(h.bekleyen);
        secenekler::yaz(rapor);
    } catch (const db::Error& e) {
        // Letters not recorded are not sent: the PDF this run placed goes too, but only
        // while it is still that one.
        QString not_;
        if (yer && yer->yerlesti() && !yer->geriAl())
            not_ = QStringLiteral(" (%1 artık bu çalışmanın yazdığı dosya değil; ona dokunulmadı)")
                       .arg(hedef);
        secenekler::yaz(QStringLiteral("Mektup yazılmadı, hiçbir şey kaydedilmedi%1: %2\n")
                            .arg(not_, e.message()));
        return kHata;
    }
    return 0;
}
