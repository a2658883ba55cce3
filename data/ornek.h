#pragma once

// A realistic sample library, for newcomers (set-up tool) and for measurements.

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace ornek {

struct Boyut {
    int kategori = 12;
    int kitap = 300;
    int uye = 120;
    int islem = 600;
};

struct Personel {
    QString nick;
    int gorev;
};

// Fills a database made by sema::olustur (empty but for the roles) with categories,
// books with their shelf codes, members, staff of roles 2 and 3 whose password is
// `personelParolasi` (stored hashed), and loans lent up to `bugun`: returned ones,
// open ones, and open ones older than 14 days. Durum of each book matches its open
// loan. Deterministic for a given `tohum`. Returns the staff it added.
QList<Personel> ekle(db::Connection& baglanti, const Boyut& boyut, const QString& personelParolasi,
                     const QDate& bugun, quint32 tohum = 1);

// The staff of the library file at `dosya` but `yonetici`, by number: the sample staff
// of a library just made, for telling their user names. Empty when it cannot be read
// (only a list to show; the library is made).
QList<Personel> personeli(const QString& dosya, const QString& yonetici);

} // namespace ornek
