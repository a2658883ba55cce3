/*
 * Finds what still needs a book, a member or a category, and puts the refusal into words. Each
 * Engel pairs a count for one record with a single read of the keys in use, and both ask with the
 * same condition, so a key whose count is above 0 is also in the set. The three count functions
 * serve as `say` and can be called alone. Nothing here deletes or opens a transaction: the caller
 * has to run the check and the delete inside one write transaction.
 */
#include "library/silme.h"
#include "data/acik_odunc.h"
#include "platform/db/statement.h"

#include <QSqlQuery>

namespace silme {

int kategoriyiKullananKitap(db::Connection* baglanti, const QVariant& no) {
    // The empty braces stand where named values would go; `no` is bound to the question mark by
    // position.
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("SELECT count(*) FROM kitap WHERE kategori = ?"), {}, {no});
    return db::nextRow(q) ? q.value(0).toInt() : 0;
}

int kitabinAcikOduncu(db::Connection* baglanti, const QVariant& no) {
    QSqlQuery q = db::runStatement(
        baglanti,
        QStringLiteral(
            "SELECT count(*) FROM islem WHERE kitap_no = ? AND iade_tarih = " ACIK_ODUNC_SQL),
        {}, {no});
    return db::nextRow(q) ? q.value(0).toInt() : 0;
}

// The open-loan mark is written out so that the index of open loans serves the count:
// there is no index by member.
int uyeninAcikOduncu(db::Connection* baglanti, const QVariant& no) {
    QSqlQuery q = db::runStatement(
        baglanti,
        QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih = " ACIK_ODUNC_SQL
                       " AND uye_no = ?"),
        {}, {no});
    return db::nextRow(q) ? q.value(0).toInt() : 0;
}

namespace {
// The first column of each row is taken as the key, so a statement passed here must select the key
// first.
QSet<qint64> anahtarlar(db::Connection* baglanti, const QString& sql) {
    QSet<qint64> sonuc;
    QSqlQuery q = db::runStatement(baglanti, sql);
    while (db::nextRow(q))
        sonuc.insert(q.value(0).toLongLong());
    return sonuc;
}
} // namespace

const Engel& kitap() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const Engel engel{
        .say = kitabinAcikOduncu,
        .kullanilanlar =
            [](db::Connection* baglanti) {
                return anahtarlar(baglanti, QStringLiteral("SELECT DISTINCT kitap_no FROM islem "
                                                           "WHERE iade_tarih = " ACIK_ODUNC_SQL));
            },
        .red =
            [](int n) {
                return QStringLiteral("Bu kitap ödünçte (%1 açık ödünç kaydı); iade alınmadan "
                                      "silinemez.")
                    .arg(n);
            },
        .ozet =
            [](int kayit) {
                return QStringLiteral("%1 kitap ödünçte; iadeleri alınmadan silinemez").arg(kayit);
            },
    };
    return engel;
}

const Engel& uye() {
    static const Engel engel{
        .say = uyeninAcikOduncu,
        .kullanilanlar =
            [](db::Connection* baglanti) {
                return anahtarlar(baglanti, QStringLiteral("SELECT DISTINCT uye_no FROM islem "
                                                           "WHERE iade_tarih = " ACIK_ODUNC_SQL));
            },
        .red =
            [](int n) {
                // The number here is of loans, the one in ozet of members: a member with 3 open
                // loans gives 3 here and adds 1 there.
                return QStringLiteral("Bu üyenin %1 açık ödüncü var; kitaplar iade alınmadan "
                                      "silinemez.")
                    .arg(n);
            },
        .ozet =
            [](int kayit) {
                return QStringLiteral("%1 üyenin açık ödüncü var; kitapları iade alınmadan "
                                      "silinemez")
                    .arg(kayit);
            },
    };
    return engel;
}

const Engel& kategori() {
    static const Engel engel{
        .say = kategoriyiKullananKitap,
        .kullanilanlar =
            [](db::Connection* baglanti) {
                // Loans play no part here: a book holds its category whether it is lent or on the
                // shelf.
                return anahtarlar(baglanti, QStringLiteral("SELECT DISTINCT kategori FROM kitap"));
            },
        .red =
            [](int n) {
                return QStringLiteral("Bu kategoriyi %1 kitap kullanıyor; silinemez.").arg(n);
            },
        .ozet =
            [](int kayit) {
                return QStringLiteral("%1 kategoriyi kitaplar kullanıyor; önce kitapların "
                                      "kategorisini değiştirin")
                    .arg(kayit);
            },
    };
    return engel;
}

} // namespace silme
