#pragma once

// Bringing books or members in from a spreadsheet: the rows are matched to the
// register's fields by their headers, each row is given its fate before anything is
// written (the preview), and the rows taken are then written in one transaction, all
// or none. The window and the command-line tool both use this.

#include "files/tablo_oku.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db {
class Connection;
}

namespace iceaktar {

enum class Tur { Kitap, Uye };

// What becomes of a row.
enum class Akibet {
    Yeni,           // added
    DosyadaTekrar,  // the same book or member on an earlier row of the file
    KutuphanedeVar, // already in the library
    Reddedildi      // cannot be taken, with the reason
};
inline constexpr int kAkibetSayisi = 4;
QString akibetAdi(Akibet akibet);

// The register's fields a sheet may fill, in this order. For books: no, ad, yazar,
// yayin_evi, kategori, giris_tarih; for members: no, ad_soyad, tc_no, telefon_no,
// adres, kayit_tarih.
QStringList alanlar(Tur tur);
// The same as the window shows them ("Numara", "Kitap Adı", ...).
QStringList alanAdlari(Tur tur);
inline constexpr int kNumara = 0, kAd = 1, kTarih = 5;

// What a row may hold. A text field takes at most kEnUzunMetin characters, as many as the
// windows' edit boxes let a person type (the window checks the two agree), so that a book
// brought in can be opened and saved again unchanged. A number is at most kEnBuyukNumara:
// labels and cards print eight digits whole. A spreadsheet keeps only kEnCokBasamak
// significant digits of a number; a longer one has been rounded already and is refused.
inline constexpr int kEnUzunMetin = 1000;
inline constexpr qint64 kEnBuyukNumara = 99'999'999;
inline constexpr int kEnCokBasamak = 15;

// The fields `eslesme` leaves without a column, each with what it gets instead
// ("Giriş Tarihi: bugünün tarihi yazılır"), for the preview to say.
QStringList eksikAlanlar(Tur tur, const std::vector<int>& eslesme);

// The sheet split into its header and the rows under it. The header is the first row,
// among the first ten, in which some cell names a field; without one, the first row.
struct Tablo {
    QString sayfa;
    QString kodlama;      // a .csv: the encoding its bytes were read in; empty for a workbook
    int baslikSatiri = 0; // the header's row number in the sheet
    QStringList basliklar;
    std::vector<tablo::Satir> satirlar;
};
Tablo ayir(tablo::Sayfa sayfa, Tur tur);

// For each column of the header, the field it fills (an index into alanlar()), or -1
// for a column left out. Headers are compared as the search compares titles, so
// "KİTAP ADI", "kitap adı" and "Kitap Adi" are one; a field is taken by its first
// column only.
std::vector<int> eslestir(const QStringList& basliklar, Tur tur);

struct Secenekler {
    bool kopyaEkle = false;       // a duplicate of either kind is added as another copy
    bool yeniKategoriler = false; // an unknown category name is created
};

struct SatirSonucu {
    Akibet akibet = Akibet::Yeni;
    QString neden;                // for a refused row
    std::array<QString, 6> deger; // the fields, trimmed; the date as dd.mm.yyyy
    qint64 numara = 0;            // 0: none given
    int kategori = 0;             // books: the category's number (a new one's too)
};

struct Onizleme {
    std::vector<SatirSonucu> satirlar; // one per row of the table
    std::array<int, kAkibetSayisi> sayilar{};
    QStringList yeniKategoriler; // names to be created, in order of first use
    int sayi(Akibet a) const { return sayilar[static_cast<int>(a)]; }
};

// Gives every row its fate against the library as it is now. Reads only. A mapping
// without the title's (or name's) field is a db::Error.
Onizleme onizle(db::Connection* baglanti, Tur tur, const Tablo& tablo,
                const std::vector<int>& eslesme, const Secenekler& secenekler);

// Called now and then while rows are written; returning false stops the import, and
// nothing is written.
using Ilerleme = std::function<bool(int yapilan, int toplam)>;

struct Sonuc {
    Onizleme onizleme; // the fates as they were inside the transaction
    int eklenen = 0;   // rows written (copies included)
    int kopya = 0;     // duplicates written as another copy
    int atlanan = 0;   // duplicates skipped
    int reddedilen = 0;
    int yeniKategori = 0;
    bool iptal = false; // stopped through the progress callback: nothing written
};

// Writes the rows taken in one write transaction: new categories first, then the rows
// with their numbers, then the others; books get their shelf codes as the book register
// makes them. The library is read and the fates worked out before the transaction, so
// that the other desks wait only for the rows to be written; inside it they are worked
// out again when another desk may have written since. On a server the desks' loans and
// returns go on meanwhile. Any failure is a db::Error, with nothing written.
Sonuc yaz(db::Connection* baglanti, Tur tur, const Tablo& tablo, const std::vector<int>& eslesme,
          const Secenekler& secenekler, const Ilerleme& ilerleme = {});

// The refused rows as a .csv a spreadsheet opens: the sheet's row number, the reason,
// then the row's own cells under its own headers. Written whole beside `yol` and given
// its name only then, never over a file already there (an earlier import's list, or
// the user's own): that name then gets "-2", "-3", ... before its extension. Returns
// the name the list got. Any failure is a db::Error.
QString reddedilenleriYaz(const QString& yol, const Tablo& tablo, const Onizleme& onizleme);
// Beside the source: "liste.xlsx" -> "liste-reddedilenler.csv".
QString reddedilenDosyasi(const QString& kaynak);

} // namespace iceaktar
