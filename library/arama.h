#pragma once

// The book search: titles folded by the Turkish rules of case (arama_katlama.h) and held
// in memory (arama_dizin.h), kept in step with the database through its log of changed
// books (arama_gunluk.h).

#include "library/arama_dizin.h"
#include "library/arama_gunluk.h"
#include "library/arama_katlama.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace arama {

// An index of one table's texts kept in step with its database: built at the first
// call, then brought up to date at each call from the log of changed rows that the
// database's triggers keep, whoever wrote (the books' titles, the members' names).
class IzlenenDizin {
public:
    // `bosYok`: rows whose text is empty are left out, as they are never found.
    IzlenenDizin(const Gunluk& gunluk, bool bosYok) : gunluk_(gunluk), bosYok_(bosYok) {}

    // Reads what changed since the last call (the whole table the first time, or when
    // too much changed to catch up with); any failure is a db::Error.
    void guncelle(db::Connection* baglanti);
    const BaslikDizini& dizin() const { return dizin_; }
    // The next guncelle reads the whole table again.
    void unut() { son_.reset(); }

protected:
    BaslikDizini dizin_;

private:
    void bastanKur(db::Connection* baglanti);

    const Gunluk& gunluk_;
    bool bosYok_;
    std::optional<GunlukNoktasi> son_; // where the last read of the log stood; none: nothing read
};

// The index of one database's book titles.
class KitapAramasi : public IzlenenDizin {
public:
    KitapAramasi() : IzlenenDizin(kitapGunlugu(), false) {}
    std::vector<std::int64_t> ara(const QString& metin) const { return dizin_.ara(metin); }
};

} // namespace arama
