/*
 * Prepares letters for overdue loans, previews them, and records them as sent only when the
 * preview's output callback runs. One prepared set feeds the pages, the record and the closing
 * message, so the three agree.
 */
#include "forms/mektup_komutu.h"
#include "data/tarih.h"
#include "library/mektup.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "print/mektup_baski.h"

#include <QStringList>

namespace {

// The text carries its own leading space, so callers append it directly after a full stop; a zero
// count adds nothing.
QString bekleyenler(const mektup::Hazirlik& h) {
    return h.bekleyen ? QStringLiteral(" %1 üyeye son mektubundan bu yana ayarlardaki gün sayısı "
                                       "geçmediği için yeni mektup yazılmadı.")
                            .arg(h.bekleyen)
                      : QString();
}

} // namespace

void mektupKomutu(db::Connection* baglanti, int personelNo) {
    const mektup::Hazirlik h =
        mektup::hazirla(baglanti, tarih::simdi(), mektup::personelAdi(baglanti, personelNo));
    if (h.bos()) {
        ui::MessageBox(QStringLiteral("Mektup yazılacak üye yok: işaretli geciken ödünç "
                                      "bulunamadı.%1 Geciken ödünçleri işaretlemek için önce "
                                      "\"Raporu Hazırla\" düğmesine basın.")
                           .arg(bekleyenler(h)),
                       QStringLiteral("BİLGİ"));
        return;
    }
    const mektup::Baski baski(h);
    report::Pages sayfalar = baski.sayfalar();
    // The letters are the same however often they are printed or saved: recorded once.
    bool kaydedildi = false;
    // Captures locals by reference, so it must not run after this function returns.
    sayfalar.output = [&] {
        if (kaydedildi || h.mektuplar.empty())
            return;
        mektup::kaydet(baglanti, h);
        // Set after the write: if kaydet throws, the flag stays false and a later output tries
        // again.
        kaydedildi = true;
    };
    report::preview(sayfalar, QStringLiteral("Gecikme Mektupları"));
    if (!kaydedildi)
        return;
    QStringList seviyeler;
    // Relies on the levels being consecutive integers; a level with 0 letters is left out of the
    // list.
    for (int s = mektup::Hatirlatma; s <= mektup::SonUyari; ++s)
        if (const int n = h.sayi(s))
            seviyeler << QStringLiteral("%1 %2").arg(n).arg(mektup::baslik(s));
    ui::Info(QStringLiteral("%1 mektup gönderildi olarak kaydedildi (%2).%3")
                 .arg(h.mektuplar.size())
                 .arg(seviyeler.join(QStringLiteral(", ")), bekleyenler(h)),
             QStringLiteral("BİLGİ"));
}
