#pragma once

// The member search at the lending desk: the members' names folded as the titles are
// (arama_katlama.h) and held in memory (arama_dizin.h), kept in step with the database
// through its log of changed members (uye_gunluk), whoever wrote.

#include "data/arama_dizin.h"
#include "data/arama_gunluk.h"
#include "data/odunc.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace arama {

// The members' log, read as the books' log is.
const Gunluk& uyeGunlugu();

// The index of one database's member names: built at the first search, then brought up
// to date at each search from the log of changed members.
class UyeAramasi {
public:
    // Reads what changed since the last call (every name the first time, or when too
    // much changed to catch up with); any failure is a db::Error.
    void guncelle(db::Connection* baglanti);
    // Numbers of the members whose name contains `metin`, ascending; none for an empty
    // text. Members without a name are never found.
    std::vector<std::int64_t> ara(const QString& metin) const;
    std::size_t uyeSayisi() const { return dizin_.kitapSayisi(); }
    // The next guncelle reads every name again.
    void unut() { son_.reset(); }

private:
    void bastanKur(db::Connection* baglanti);

    BaslikDizini dizin_;
    std::optional<GunlukNoktasi> son_; // where the last read of the log stood; none: nothing read
};

// Members whose name contains `metin` (blanks around it left out), folded as the book
// search folds titles, by number; at most `enCok` of them. Each open connection keeps
// its own index between calls. Any failure is a db::Error.
QList<odunc::Uye> uyeleriAra(db::Connection* baglanti, const QString& metin, int enCok);

} // namespace arama
