#pragma once

// The shelf code of a book: "<category>-<n>", n the count of the category's books plus
// one, moved on past any code the category's books already hold (after a deletion the
// count plus one may be one still in use). A book moved to another category counts
// there, not in its first one. Read inside the write transaction that adds the books:
// another desk adding a book of the same category then waits until these are in the
// file, and never counts the same books.

#include <QString>
#include <unordered_map>
#include <unordered_set>

namespace db {
class Connection;
}

namespace raf {

using Dolu = std::unordered_set<qint64>; // ordinals in use

// The ordinals the codes of `kategori`'s books hold.
Dolu tutulanlar(db::Connection* baglanti, int kategori);
// The code of the book that comes after `adet` books of `kategori`.
QString kod(int kategori, qint64 adet, const Dolu& dolu);

// Every category's counts and codes, read once and fed as books are added, so that a
// whole list counts as the register would one by one.
class Sayac {
public:
    void oku(db::Connection* baglanti);
    // The code of the next book of `kategori`, counted in as added.
    QString sonraki(int kategori);

private:
    struct Kategori {
        qint64 adet = 0;
        Dolu dolu;
    };
    std::unordered_map<int, Kategori> kategoriler_;
};

} // namespace raf
