#pragma once

// The log of changed books that the database's triggers keep (kitap_gunluk): every
// change of a book's number or title, by this program, another copy or desk, or any
// other tool, notes the book there. A reader keeps where it stands in the log and asks
// for the books noted since; what they say now is read with them.

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Connection;
}

namespace arama {

// Where a reader stands: what its last read of the log could see.
struct GunlukNoktasi {
    std::int64_t son = 0; // the largest entry id (0: the log was empty)
    // On a server, the snapshot of the read: entries commit out of id order there, so
    // the ids alone do not say what was seen.
    QString goruntu;
};

// A log of changed rows kept by triggers the same way for another table: the log's
// table (an `id`, the row's number, on a server `yazan` and a `<log>_budama` table
// beside it), the column of the row's number in it, the table it follows and the text
// column the reader keeps.
struct Gunluk {
    QString tablo;   // kitap_gunluk
    QString noSutun; // kitap_no
    QString kaynak;  // kitap
    QString metin;   // ad
};
// The books' log.
const Gunluk& kitapGunlugu();

// What the log says since a reader's last read.
struct GunlukDurumu {
    GunlukNoktasi simdi;
    // Entries the last read could not see are there now.
    bool yeni = false;
    // Entries the last read could not see may have been cut away: only a whole read is
    // sure to catch up.
    bool kesildi = false;
};

// Rows noted in the log: the text of a row that has one now, none for a row without
// one or deleted.
using Degisenler = std::vector<std::pair<std::int64_t, std::optional<QString>>>;

// Where the log stands now, and what changed since `onceki` (the last read's point;
// none for a first read). None when the database has no log that can be read (it is
// then read whole each time). Never throws.
std::optional<GunlukDurumu> gunlukDurumu(db::Connection* baglanti, const Gunluk& gunluk,
                                         const std::optional<GunlukNoktasi>& onceki);

// The rows noted by entries that `onceki` could not see and `simdi` could, each once,
// with their text as it is now. Any failure is a db::Error.
Degisenler degisenler(db::Connection* baglanti, const Gunluk& gunluk, const GunlukNoktasi& onceki,
                      const GunlukNoktasi& simdi);

// Changes beyond this many log entries are read faster as the whole table.
inline constexpr std::int64_t kYetisme = 50000;
// The log is cut back when it holds four times that, keeping twice that: a reader that
// is still behind by no more than kYetisme finds every entry it needs (on a server an
// entry it could not see that is cut all the same is noted, and the reader reads
// everything again).
inline constexpr std::int64_t kGunlukSiniri = 4 * kYetisme;

// Cuts the log back once it is long (after a whole read at `simdi`). Housekeeping only:
// a database that cannot be written now (busy, read-only) is cut another time, and
// nothing is thrown.
void gunluguKis(db::Connection* baglanti, const Gunluk& gunluk, const GunlukNoktasi& simdi);

} // namespace arama
