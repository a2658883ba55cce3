#pragma once

#include "platform/db/error.h"

#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace sema {

// The statements that make the six tables and their indexes: for a file, and for a
// PostgreSQL server.
QString metin();
QString sunucuMetni();

// A database that already holds the library's tables, refused by sunucudaOlustur.
class VarOlanVeritabani : public db::Error {
public:
    using db::Error::Error;
};

// Makes a new, empty library database: tables and the three roles. Refuses a path
// that exists already.
void olustur(const QString& dosya);

// Makes the tables and the three roles (without `gorevler`, none: a copied library brings
// its own) in the empty server database `baglanti` is open on, then runs `ekle` (the first
// administrator, sample data, a copy), all in one transaction: any failure leaves the
// database as it was. A database holding any of our tables is refused with
// VarOlanVeritabani, untouched.
void sunucudaOlustur(db::Connection& baglanti,
                     const std::function<void(db::Connection&)>& ekle = {}, bool gorevler = true);

// Whether the database `baglanti` is open on holds any of the library's tables.
bool tablolarVar(db::Connection& baglanti);

// Gives a file (or server database) made before the latest schema the objects added since (the
// search's log of changed books and its triggers), all in one transaction, touching nothing else;
// a file that has them all is only read. Any failure is a db::Error, and the file then
// stays as it was.
void yukselt(db::Connection& baglanti);

} // namespace sema
