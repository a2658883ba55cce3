#pragma once

// Taking a list out to a spreadsheet: any rows with their headers, to .xlsx or .csv.
// Numbers go out as numbers and date texts (dd.mm.yyyy) as dates, so that the
// spreadsheet sorts and sums them; every other value as its text.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class DataSet;
}

namespace disa {

struct Tablo {
    QStringList basliklar;
    int satirSayisi = 0;
    std::function<QVariant(int satir, int sutun)> deger;
};

// The heading a column of the library's tables goes out under ("giris_tarih" ->
// "Giriş Tarihi"); `tablo` tells the tables' "ad" columns apart. Unknown names go out
// as they are.
QString baslik(const QString& alan, const QString& tablo = {});

// The rows of a dataset as they stand, with the columns `alanlar` (all when empty). A
// column named "sifre" never goes out, asked for or not.
Tablo veriKumesinden(db::DataSet& veri, const QStringList& alanlar = {}, const QString& tablo = {});

// The most characters a cell of a workbook holds; a longer text is cut to it.
constexpr int kHucreSiniri = 32767;

// Every writer below writes the file whole under a private name beside it (with the
// user's usual file mode), then gives it its name: a file already there is replaced
// only with `ustuneYaz` (the user said yes), otherwise it is left as it was and that is
// a db::Error. Any failure is a db::Error with a Turkish message, and no file is left.
//
// Returns how many cells were cut to kHucreSiniri (say so to the user).
int xlsxYaz(const QString& yol, const Tablo& tablo,
            const QString& sayfaAdi = QStringLiteral("Liste"), bool ustuneYaz = false);
// UTF-8 with a byte-order mark and semicolons between values, as Excel set to Turkish
// reads a .csv (the comma is its decimal sign), with CRLF line ends. With `turler`
// false every value goes out as its text, unquoted numbers and dates included. A text
// that a spreadsheet would take for a formula (starting with = + - @, a tab or a
// carriage return) goes out behind an apostrophe, unless it is a plain number in a
// column of numbers. Nothing is cut: returns 0.
int csvYaz(const QString& yol, const Tablo& tablo, bool turler = true, bool ustuneYaz = false);
// By the name's ending: .csv, otherwise .xlsx.
int yaz(const QString& yol, const Tablo& tablo, bool ustuneYaz = false);

// What to tell the user about `kisaltilan` cut cells, "" for none.
QString kisaltmaNotu(int kisaltilan);

} // namespace disa
