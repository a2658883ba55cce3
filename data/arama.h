#pragma once

// The book search: titles folded by the Turkish rules of case (arama_katlama.h) and held
// in memory (arama_dizin.h), kept in step with the database through its log of changed
// books (arama_gunluk.h).

#include "data/arama_dizin.h"
#include "data/arama_gunluk.h"
#include "data/arama_katlama.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace arama {

// The index of one database's books, kept in step with it: built at the first search,
// then brought up to date at each search from the log of changed books that the
// database's triggers keep, whoever wrote.
class KitapAramasi {
public:
    // Reads what changed since the last call (the whole table the first time, or when
    // too much changed to catch up with); any failure is a db::Error.
    void guncelle(db::Connection* baglanti);
    std::vector<std::int64_t> ara(const QString& metin) const { return dizin_.ara(metin); }
    const BaslikDizini& dizin() const { return dizin_; }
    // The next guncelle reads the whole table again.
    void unut() { son_.reset(); }

private:
    void bastanKur(db::Connection* baglanti);

    BaslikDizini dizin_;
    std::optional<GunlukNoktasi> son_; // where the last read of the log stood; none: nothing read
};

} // namespace arama
