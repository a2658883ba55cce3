/*
 * Keeps the title search in step with the database through kitap_gunluk, the log of changed books.
 * A caller takes a point with gunlukDurumu, reads the books logged between two points with
 * degisenKitaplar, and lets gunluguKis drop old entries after a full read. On a file a point is
 * the highest id; on a server it also carries a snapshot, and the snapshots bound the range
 * instead of the ids.
 */
#include "data/arama_gunluk.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlQuery>
#include <tuple>

namespace arama {

namespace {

// The file engine's statements spell this name out in their own text, so a rename has to touch
// both.
QString gunlukTablosu() {
    return QStringLiteral("kitap_gunluk");
}

bool sunucuda(db::Connection* baglanti) {
    return baglanti->database().driverName() == db::engine::serverDriverName();
}

} // namespace

// A db::Error in here becomes an empty result, which guncelle takes as the sign to read the whole
// table again.
std::optional<GunlukDurumu> gunlukDurumu(db::Connection* baglanti,
                                         const std::optional<GunlukNoktasi>& onceki) {
    try {
        GunlukDurumu durum;
        if (!sunucuda(baglanti)) {
            // A file takes one writer at a time: entries become visible in id order.
            QSqlQuery q =
                db::runStatement(baglanti, QStringLiteral("SELECT max(id) FROM kitap_gunluk"));
            // max(id) over an empty log is one row holding null, which toLongLong turns into 0.
            durum.simdi.son = db::nextRow(q) ? q.value(0).toLongLong() : 0;
            durum.yeni = onceki && durum.simdi.son != onceki->son;
            return durum;
        }
        const bool oncekiyle = onceki && !onceki->goruntu.isEmpty();
        QSqlQuery q =
            db::runStatement(baglanti, db::engine::serverLogPoint(gunlukTablosu(), oncekiyle), {},
                             oncekiyle ? QVariantList{onceki->goruntu} : QVariantList{});
        if (!db::nextRow(q))
            return std::nullopt;
        durum.simdi.son = q.value(0).toLongLong();
        durum.simdi.goruntu = q.value(1).toString();
        if (oncekiyle) {
            durum.yeni = q.value(2).toBool();
            durum.kesildi = q.value(3).toBool();
        } else {
            // A point without its snapshot says nothing of what it saw.
            durum.kesildi = onceki.has_value();
        }
        return durum;
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

// DISTINCT brings a book logged several times back once. A book deleted since, or one with a null
// title, comes back without a title, matching bastanKur, which leaves null titles out.
Degisenler degisenKitaplar(db::Connection* baglanti, const GunlukNoktasi& onceki,
                           const GunlukNoktasi& simdi) {
    QString kosul;
    QVariantList degerler;
    if (sunucuda(baglanti)) {
        std::tie(kosul, degerler) = db::engine::serverLogBetween(onceki.goruntu, simdi.goruntu);
    } else {
        // Open below and closed above: from 120 to 125 it reads 121 to 125. Entry 120 belonged to
        // the last read, and 126 waits for the next.
        kosul = QStringLiteral("id > ? AND id <= ?");
        degerler = {QVariant::fromValue<qlonglong>(onceki.son),
                    QVariant::fromValue<qlonglong>(simdi.son)};
    }
    Degisenler degisen;
    {
        // A book's values now, whatever the entries say happened to it on the way.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT g.kitap_no, k.no, k.ad FROM (SELECT DISTINCT kitap_no FROM "
                           "kitap_gunluk WHERE %1) AS g LEFT JOIN kitap AS k ON k.no = g.kitap_no")
                .arg(kosul),
            {}, degerler);
        while (db::nextRow(q)) {
            const bool var = !q.value(1).isNull() && !q.value(2).isNull();
            degisen.emplace_back(q.value(0).toLongLong(),
                                 var ? std::optional<QString>(q.value(2).toString())
                                     : std::nullopt);
        }
    }
    QSqlDatabase veritabani = baglanti->database();
    db::engine::copyLogBack(veritabani);
    return degisen;
}

void gunluguKis(db::Connection* baglanti, const GunlukNoktasi& simdi) {
    // A failed trim is swallowed: the index is already built by then, and the log merely stays
    // longer.
    try {
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("SELECT min(id) FROM kitap_gunluk"));
        if (!db::nextRow(q) || q.value(0).isNull() ||
            simdi.son - q.value(0).toLongLong() < kGunlukSiniri)
            return;
        q.finish();
        // On a file the newest 2 * kYetisme ids stay, so a program no more than kYetisme behind
        // still finds its entries. Were kYetisme 1000 and son 10000, ids up to 8000 would go.
        db::runWrite(baglanti,
                     sunucuda(baglanti) ? db::engine::serverLogTrim(gunlukTablosu())
                                        : QStringLiteral("DELETE FROM kitap_gunluk WHERE id <= ?"),
                     {}, {QVariant::fromValue<qlonglong>(simdi.son - 2 * kYetisme)});
    } catch (const db::Error&) {
    }
}

} // namespace arama
