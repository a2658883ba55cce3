#pragma once

#include <QString>

namespace db {
class Connection;
}

namespace sema {

// The statements that make the six tables and their indexes.
QString metin();

// Makes a new, empty library database: tables and the three roles. Refuses a path
// that exists already.
void olustur(const QString& dosya);

// Gives a file made before the latest schema the objects added since (the search's log
// of changed books and its triggers), all in one transaction, touching nothing else;
// a file that has them all is only read. Any failure is a db::Error, and the file then
// stays as it was.
void yukselt(db::Connection& baglanti);

} // namespace sema
