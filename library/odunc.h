#pragma once

// Lending a book and taking it back: the one way both the circulation window and the
// lending desk do it. Each is one write transaction holding the book's row, with the
// checks and the library's lending rules inside it; it has ended (committed, or rolled
// back for a refusal) when the call returns, so the caller may show its box then.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace db {
class Connection;
class DataSet;
} // namespace db

namespace odunc {

enum class Neden {
    Tamam,
    KitapYok,   // no book with that number
    UyeYok,     // no member with that number
    BaskaUyede, // lent to another member
    BuUyede,    // already lent to this member
    Verilmemis, // a return of a book with no open loan
    EnCok,      // the member has the most open loans the library allows
    Gecikmede,  // the member has an overdue loan and the library lends nothing then
};

// What happened, with what a desk shows beside it: the book's title and the member
// concerned (the borrower, the one returning it, or the one who has it when refused).
struct Sonuc {
    Neden neden = Neden::Tamam;
    // The refusal as the circulation window's box says it; empty when done.
    QString red;
    // What the desk adds to it: who has the book, what to do instead.
    QString ayrinti;
    int kitap = 0;
    QString baslik; // empty: no such book
    int uye = 0;    // 0: none
    QString uyeAdi;
    int islem = 0; // the loan made or closed
    bool tamam() const { return neden == Neden::Tamam; }
    // The refusal with its details, for one line.
    QString tamMetin() const;
};

// The new loan's row as it is to be stored.
struct YeniOdunc {
    int kitap;
    int uye;
    int personel;
    QString tarih; // dd.mm.yyyy
};
// Stores the new loan's row inside the transaction and gives its number. By default a
// plain insert, which every desk and window uses; another writer lets a test act inside
// the lending's transaction.
using Yazici = std::function<int(const YeniOdunc&)>;

// Lends `kitap` to `uye` on the day of `simdi`, recorded as given by staff member
// `personel`. Refusals come back in the result; any other failure (a lock held too
// long, a refused commit) is a db::Error, with nothing written.
Sonuc ver(db::Connection* baglanti, int kitap, int uye, int personel, const QDateTime& simdi,
          const Yazici& yaz = {});

// Takes `kitap` back: its oldest open loan is closed on the day of `simdi`, and the book
// counts as back (durum 0) when none is left open. Failures as for ver.
Sonuc al(db::Connection* baglanti, int kitap, const QDateTime& simdi);

// A loan's book and member as typed by hand (in the circulation window's grid): the
// refusal, as lending gives it, when no book or no member has the number; nothing when
// both are there. An empty value, or one that is no whole number, is not looked up
// here. Inside the caller's write, before the loan is stored.
std::optional<QString> bilinmeyen(db::Connection* baglanti, const QVariant& kitap,
                                  const QVariant& uye);

// A book is lent (durum 1) exactly when it has an open loan: each of `kitaplar` that has
// none and shows as lent shows as back (0); one never lent keeps its empty status. A
// value that is no whole number is passed over. Inside the caller's write.
void durumlariEsitle(db::Connection* baglanti, const QVariantList& kitaplar);

// The rules for loans written by hand into the data module's table of loans `islem` (the
// circulation window's grid): a new row is stored only whole, a typed book or member
// must exist, and every change keeps the lend status of the books it concerns in step,
// in the same write. Installed once with the data module, for its lifetime.
void elIleYazilanlar(db::DataSet& islem, db::Connection* baglanti);

// ---- what the desk reads ----
struct Uye {
    int no = 0;
    QString ad;
    QString telefon;
};
std::optional<Uye> uye(db::Connection* baglanti, int no);

struct AcikOdunc {
    int islem = 0;
    int kitap = 0;
    QString baslik;
    QString verildi; // as stored
    int gun = 0;     // whole days since, -1 when the date cannot be read
    bool gecikmis = false;
};
// The member's open loans, oldest first, measured at `simdi`.
QList<AcikOdunc> acikOdunclar(db::Connection* baglanti, int uye, const QDateTime& simdi);

// Members whose name contains `metin`, folded as the book search folds titles, by
// number; at most `enCok` of them.
QList<Uye> uyeAra(db::Connection* baglanti, const QString& metin, int enCok);

} // namespace odunc
