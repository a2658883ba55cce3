/*
 * Makes shelf codes from a category's book count and the ordinals already in use: tutulanlar with
 * kod serves one category, while Sayac loads the categories of all books in oku and then counts in
 * each code that sonraki gives out.
 */
#include "library/raf.h"
#include "platform/db/statement.h"

#include <QSqlQuery>
#include <optional>

namespace raf {

namespace {
// The ordinal of `raf` when it is a code of `kategori`.
std::optional<qint64> sirasi(int kategori, const QString& raf) {
    const QString onek = QStringLiteral("%1-").arg(kategori);
    bool sayi = false;
    const qint64 sira = raf.mid(onek.size()).toLongLong(&sayi);
    // Writing the number back refuses other spellings and other categories: for category 3, "3-7"
    // gives 7, while "3-07" and "4-7" give none.
    if (sayi && raf == onek + QString::number(sira))
        return sira;
    return std::nullopt;
}

qint64 siradaki(qint64 adet, const Dolu& dolu) {
    // With 3 books holding 1, 2 and 4 the search starts at 4, finds it taken and gives 5.
    qint64 sira = adet + 1;
    while (dolu.contains(sira))
        ++sira;
    return sira;
}
} // namespace

Dolu tutulanlar(db::Connection* baglanti, int kategori) {
    Dolu dolu;
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("select raf from kitap where kategori = :kategori"),
        {{QStringLiteral("kategori"), kategori}});
    while (db::nextRow(q))
        if (const auto sira = sirasi(kategori, q.value(0).toString()))
            dolu.insert(*sira);
    return dolu;
}

QString kod(int kategori, qint64 adet, const Dolu& dolu) {
    return QStringLiteral("%1-%2").arg(kategori).arg(siradaki(adet, dolu));
}

void Sayac::oku(db::Connection* baglanti) {
    kategoriler_.clear();
    QSqlQuery q = db::runStatement(baglanti, QStringLiteral("select kategori, raf from kitap"));
    while (db::nextRow(q)) {
        // A null category would read as 0 and be counted there.
        if (q.value(0).isNull())
            continue;
        const int kategori = q.value(0).toInt();
        Kategori& k = kategoriler_[kategori];
        ++k.adet;
        if (const auto sira = sirasi(kategori, q.value(1).toString()))
            k.dolu.insert(*sira);
    }
}

QString Sayac::sonraki(int kategori) {
    Kategori& k = kategoriler_[kategori];
    const qint64 sira = siradaki(k.adet, k.dolu);
    ++k.adet;
    k.dolu.insert(sira);
    return QStringLiteral("%1-%2").arg(kategori).arg(sira);
}

} // namespace raf
