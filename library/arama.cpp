#include "library/arama.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"

#include <QSqlQuery>

namespace arama {

void IzlenenDizin::bastanKur(db::Connection* baglanti) {
    son_.reset();
    dizin_.temizle();
    // The log's point is read first: whatever is written meanwhile comes again later.
    const std::optional<GunlukDurumu> durum = gunlukDurumu(baglanti, gunluk_, std::nullopt);
    {
        // The names are our own constants, not outside input.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT no, %1 FROM %2 WHERE %1 IS NOT NULL%3 ORDER BY no")
                .arg(gunluk_.metin, gunluk_.kaynak,
                     bosYok_ ? QStringLiteral(" AND %1 <> ''").arg(gunluk_.metin) : QString()));
        while (db::nextRow(q))
            dizin_.sonaEkle(q.value(0).toLongLong(), q.value(1).toString());
    }
    QSqlDatabase veritabani = baglanti->database();
    db::engine::of(veritabani).copyLogBack(veritabani);
    if (durum) {
        son_ = durum->simdi;
        gunluguKis(baglanti, gunluk_, durum->simdi);
    }
}

void IzlenenDizin::guncelle(db::Connection* baglanti) {
    const std::optional<GunlukDurumu> durum = gunlukDurumu(baglanti, gunluk_, son_);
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
    Degisenler degisen = degisenler(baglanti, gunluk_, *son_, durum->simdi);
    if (bosYok_)
        for (auto& [no, metin] : degisen)
            if (metin && metin->isEmpty())
                metin.reset();
    son_.reset(); // a failure below leaves the index to be built anew
    dizin_.degistir(std::move(degisen));
    son_ = durum->simdi;
}

} // namespace arama
