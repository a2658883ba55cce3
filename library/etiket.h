#pragma once

// What book labels and member cards are printed on and for whom: the label sheets in
// millimetres (those shipped and the library's own, kept in the settings), and the
// books and members a print takes. The drawing is forms/etiket_baski.

#include "platform/db/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace etiket {

enum class Kip { Kitap, Uye };

// A sheet of labels: `sutun` x `satir` labels of `en` x `boy`, the first one `sol` and
// `ust` from the page's left and top edges, `araYatay` / `araDikey` apart. Millimetres.
struct Sayfa {
    QString ad; // short, without blanks: what --sayfa takes
    double sayfaEn = 210;
    double sayfaBoy = 297;
    double sol = 0;
    double ust = 0;
    int sutun = 1;
    int satir = 1;
    double en = 0;
    double boy = 0;
    double araYatay = 0;
    double araDikey = 0;
    bool kesimIzi = false;  // short lines in the margins where the sheet is cut
    bool kullanici = false; // the library's own, kept in the settings

    int etiketSayisi() const { return sutun * satir; }
    // Top-left corner of the label at `yer` (0 is the first, counted across the rows).
    double solu(int yer) const { return sol + (yer % sutun) * (en + araYatay); }
    double ustu(int yer) const { return ust + (yer / sutun) * (boy + araDikey); }
    // "A4, 3 × 8, 70 × 37 mm" as the lists show it.
    QString aciklama() const;
    bool operator==(const Sayfa&) const = default;
};

// The sheets the program ships: the common A4 label sheets and a 2 x 5 card sheet.
QList<Sayfa> hazirSayfalar();
// The shipped sheets, then the library's own by name; the last ones read from the
// settings are skipped when they no longer make sense.
QList<Sayfa> sayfalar(db::Connection* baglanti);
// The sheet named `ad` (shipped or the library's own); nothing when there is none.
std::optional<Sayfa> sayfaBul(db::Connection* baglanti, const QString& ad);

// Whether the sheet can be printed: a name, positive sizes, and every label on the
// page. A Turkish db::Error saying what to change otherwise.
void denetle(const Sayfa& sayfa);
// Keeps a sheet of the library's own in the settings (checked first; a shipped sheet's
// name is refused, the library's own sheet of that name is replaced).
void sayfaEkle(db::Connection* baglanti, Sayfa sayfa);
void sayfaSil(db::Connection* baglanti, const QString& ad);

// Which rows a print takes: every condition given must hold; none given is all rows.
struct Secim {
    std::optional<int> bas = {}; // numbers from `bas` to `son`, both included
    std::optional<int> son = {};
    std::optional<int> kategori = {};   // books only
    std::optional<QDate> tarihten = {}; // entered (books) or registered (members) on or after
    // "1–50 numaralı", "3 numaralı kategorideki", ... for messages.
    QString aciklama(Kip kip) const;
};

struct Kitap {
    int no = 0;
    QString ad;
    QString yazar;
    QString raf;
};
struct Uye {
    int no = 0;
    QString adSoyad;
    QString kayitTarih;
};

// The selected rows by number. Dates that are not read as dates do not pass a date
// condition. Read failures are db::Error.
std::vector<Kitap> kitaplar(db::Connection* baglanti, const Secim& secim);
std::vector<Uye> uyeler(db::Connection* baglanti, const Secim& secim);

} // namespace etiket
