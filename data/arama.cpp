#include "data/arama.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"

#include <QSqlQuery>

namespace arama {

void KitapAramasi::bastanKur(db::Connection* baglanti) {
    son_.reset();
    dizin_.temizle();
    // The log's point is read first: whatever is written meanwhile comes again later.
    const std::optional<GunlukDurumu> durum = gunlukDurumu(baglanti, std::nullopt);
    {
        QSqlQuery q = db::runStatement(
            baglanti, QStringLiteral("SELECT no, ad FROM kitap WHERE ad IS NOT NULL ORDER BY no"));
        while (db::nextRow(q))
            dizin_.sonaEkle(q.value(0).toLongLong(), q.value(1).toString());
    }
    QSqlDatabase veritabani = baglanti->database();
    db::engine::copyLogBack(veritabani);
    if (durum) {
        son_ = durum->simdi;
        gunluguKis(baglanti, durum->simdi);
    }
}

void KitapAramasi::guncelle(db::Connection* baglanti) {
    const std::optional<GunlukDurumu> durum = gunlukDurumu(baglanti, son_);
    if (!durum || !son_ || durum->kesildi || durum->simdi.son < son_->son ||
        durum->simdi.son - son_->son > kYetisme) {
        bastanKur(baglanti);
        return;
    }
    if (!durum->yeni) {
        // Nothing to read; on a server the newer snapshot keeps the next look short.
        son_ = durum->simdi;
        return;
    }
    Degisenler degisen = degisenKitaplar(baglanti, *son_, durum->simdi);
    son_.reset(); // a failure below leaves the index to be built anew
    dizin_.degistir(std::move(degisen));
    son_ = durum->simdi;
}

} // namespace arama
