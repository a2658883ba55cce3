#pragma once

// The member search at the lending desk: the members' names folded as the titles are
// (arama_katlama.h) and held in memory (arama_dizin.h), kept in step with the database
// through its log of changed members (uye_gunluk), whoever wrote.

#include "library/arama.h"
#include "library/odunc.h"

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

// The index of one database's member names.
class UyeAramasi : public IzlenenDizin {
public:
    UyeAramasi() : IzlenenDizin(uyeGunlugu(), true) {}
    // Numbers of the members whose name contains `metin`, ascending; none for an empty
    // text. Members without a name are never found.
    std::vector<std::int64_t> ara(const QString& metin) const;
    std::size_t uyeSayisi() const { return dizin_.kitapSayisi(); }
};

// Members whose name contains `metin` (blanks around it left out), folded as the book
// search folds titles, by number; at most `enCok` of them. Each open connection keeps
// its own index between calls. Any failure is a db::Error.
QList<odunc::Uye> uyeleriAra(db::Connection* baglanti, const QString& metin, int enCok);

} // namespace arama
