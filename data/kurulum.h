#pragma once

// Making a new library database, for the set-up tool and for the program's first start.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <utility>

namespace db {
class Connection;
}

namespace kurulum {

// Makes a new SQLite database at `dosya` (must not exist): the schema, the three roles,
// the first administrator (password hashed as the sign-in expects) and, when `ornek`,
// the sample library. All or nothing: on any failure no file is left behind and a
// db::Error with a Turkish message is thrown. A file already at `dosya` (found before,
// or appearing meanwhile) is refused with sema::VarOlanVeritabani and left untouched;
// a new file that cannot be put in place at the end is a YerlestirilemediHatasi.
void yeniDosya(const QString& dosya, const QString& kullanici, const QString& parola, bool ornek);

// Adds the administrator's row (role 1, password hashed) to a database made a moment ago.
void yoneticiYaz(db::Connection& baglanti, const QString& kullanici, const QString& parola);

// Copies the library in the file `dosya` into the empty server database `sunucu` is open
// on: the tables are made, then every row of kategori, kitap, uye, personel, gorev (the
// file's roles, not the three defaults) and islem, with the same numbers and values, and
// each numbering is moved past the largest number copied. All in one transaction: any
// failure leaves the server database as it was. The change log of the book search is not
// copied (no desk has read the new database yet). A server database holding our tables is
// refused with sema::VarOlanVeritabani; anything else is a db::Error. Returns each table
// with the rows copied into it.
QList<std::pair<QString, qint64>> sunucuyaAktar(const QString& dosya, db::Connection& sunucu);

// The finished database could not be moved to `dosya` (for another reason than a file
// appearing there).
class YerlestirilemediHatasi : public db::Error {
public:
    using db::Error::Error;
};

} // namespace kurulum
