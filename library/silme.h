#pragma once

// The library's rules for deleting a book, a member or a category: what keeps each of
// them, counted inside the delete's own write transaction, with the staff's texts.

#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Connection;
}

namespace silme {

// What keeps a record from being deleted: the rows that still need it (open loans of a
// book or a member, the books of a category). The count is read inside the delete's
// own write transaction, so nobody can add such a row between the check and the delete.
struct Engel {
    // How many rows need the record whose key is `no`; 0 lets it go.
    std::function<int(db::Connection*, const QVariant& no)> say;
    // The keys of every record something needs, for "TÜMÜNÜ SİL": one read for many
    // records rather than a count for each.
    std::function<QSet<qint64>(db::Connection*)> kullanilanlar;
    // "SİL"'s refusal, for `n` such rows.
    std::function<QString(int n)> red;
    // "TÜMÜNÜ SİL"'s account of the `kayit` records it kept: "2 kitap ödünçte".
    std::function<QString(int kayit)> ozet;
};

// How many books are filed under category `no`: the one count behind every refusal to
// take a category in use from its books. Read inside the caller's write transaction
// when one is open, so that nobody files a book there before that write ends.
int kategoriyiKullananKitap(db::Connection* baglanti, const QVariant& no);
// Open loans (no return date yet) of book `no`, and of member `no`.
int kitabinAcikOduncu(db::Connection* baglanti, const QVariant& no);
int uyeninAcikOduncu(db::Connection* baglanti, const QVariant& no);

// What keeps a book, a member and a category, with their texts.
const Engel& kitap();
const Engel& uye();
const Engel& kategori();

} // namespace silme
