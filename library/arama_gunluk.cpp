/*
 * Reads the change log that lets a search index catch up without reading the whole table. A reader
 * passes its last point to gunlukDurumu, hands that point and the new one to degisenler, and lets
 * gunluguKis shorten the log after a whole read. Each step takes one of two ways: a file database
 * compares entry ids, a server compares snapshots through statements that db::engine supplies.
 */
#include "library/arama_gunluk.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlQuery>
#include <tuple>

namespace arama {

namespace {

bool sunucuda(db::Connection* baglanti) {
    return baglanti->database().driverName() == db::engine::serverDriverName();
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const Gunluk& kitapGunlugu() {
    static const Gunluk gunluk{QStringLiteral("kitap_gunluk"), QStringLiteral("kitap_no"),
                               QStringLiteral("kitap"), QStringLiteral("ad")};
    return gunluk;
}

std::optional<GunlukDurumu> gunlukDurumu(db::Connection* baglanti, const Gunluk& gunluk,
                                         const std::optional<GunlukNoktasi>& onceki) {
    try {
        GunlukDurumu durum;
        if (!sunucuda(baglanti)) {
            // A file takes one writer at a time: entries become visible in id order.
            QSqlQuery q = db::runStatement(
                baglanti,
                QStringLiteral("SELECT max(id) FROM %1").arg(db::engine::quoteName(gunluk.tablo)));
            // max(id) over an empty table still returns a row, holding null, which toLongLong
            // turns into 0.
            durum.simdi.son = db::nextRow(q) ? q.value(0).toLongLong() : 0;
            // A first read has no earlier point, so yeni stays false and only simdi is of use to
            // the caller.
            durum.yeni = onceki && durum.simdi.son != onceki->son;
            return durum;
        }
        const bool oncekiyle = onceki && !onceki->goruntu.isEmpty();
        QSqlQuery q =
            db::runStatement(baglanti, db::engine::serverLogPoint(gunluk.tablo, oncekiyle), {},
                             oncekiyle ? QVariantList{onceki->goruntu} : QVariantList{});
        if (!db::nextRow(q))
            return std::nullopt;
        durum.simdi.son = q.value(0).toLongLong();
        durum.simdi.goruntu = q.value(1).toString();
        // Columns 2 and 3 are read only when the query was given the earlier snapshot to compare
        // with.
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

Degisenler degisenler(db::Connection* baglanti, const Gunluk& gunluk, const GunlukNoktasi& onceki,
                      const GunlukNoktasi& simdi) {
    QString kosul;
    QVariantList degerler;
    if (sunucuda(baglanti)) {
        std::tie(kosul, degerler) = db::engine::serverLogBetween(onceki.goruntu, simdi.goruntu);
    } else {
        // With points 120 and 125 this takes entries 121 to 125; later ones wait for the next
        // call.
        kosul = QStringLiteral("id > ? AND id <= ?");
        degerler = {QVariant::fromValue<qlonglong>(onceki.son),
                    QVariant::fromValue<qlonglong>(simdi.son)};
    }
    Degisenler degisen;
    {
        // A row's values now, whatever the entries say happened to it on the way.
        const QString no = db::engine::quoteName(gunluk.noSutun);
        // DISTINCT folds repeated entries for a row into one, and the left join keeps deleted
        // rows, with nulls from k. All five texts go into one arg call, so a percent sign inside
        // one is not taken for a placeholder.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT g.%1, k.no, k.%2 FROM (SELECT DISTINCT %1 FROM %3 WHERE %4) "
                           "AS g LEFT JOIN %5 AS k ON k.no = g.%1")
                .arg(no, db::engine::quoteName(gunluk.metin), db::engine::quoteName(gunluk.tablo),
                     kosul, db::engine::quoteName(gunluk.kaynak)),
            {}, degerler);
        while (db::nextRow(q)) {
            // Null in k.no means the row is gone, null in the text column that it has none; an
            // empty text still counts as a text.
            const bool var = !q.value(1).isNull() && !q.value(2).isNull();
            degisen.emplace_back(q.value(0).toLongLong(),
                                 var ? std::optional<QString>(q.value(2).toString())
                                     : std::nullopt);
        }
    }
    // The block above has ended, so its query is destroyed before copyLogBack runs on the same
    // connection.
    QSqlDatabase veritabani = baglanti->database();
    db::engine::of(veritabani).copyLogBack(veritabani);
    return degisen;
}

void gunluguKis(db::Connection* baglanti, const Gunluk& gunluk, const GunlukNoktasi& simdi) {
    const QString tablo = db::engine::quoteName(gunluk.tablo);
    try {
        // Length is judged by the span of ids, not by a count. With the oldest id 1 and simdi.son
        // 200001 the span reaches 200000, and ids up to 100001 are deleted on a file.
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("SELECT min(id) FROM %1").arg(tablo));
        if (!db::nextRow(q) || q.value(0).isNull() ||
            simdi.son - q.value(0).toLongLong() < kGunlukSiniri)
            return;
        // Ends the read before the delete starts on the same connection, as q itself lives until
        // the end of the block.
        q.finish();
        db::runWrite(baglanti,
                     sunucuda(baglanti) ? db::engine::serverLogTrim(gunluk.tablo)
                                        : QStringLiteral("DELETE FROM %1 WHERE id <= ?").arg(tablo),
                     {}, {QVariant::fromValue<qlonglong>(simdi.son - 2 * kYetisme)});
    } catch (const db::Error&) {
    }
}

} // namespace arama
