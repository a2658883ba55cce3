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

// Writes the file whole under a temporary name beside it, then gives it its name; any
// failure is a db::Error with a Turkish message, and no file is left.
void xlsxYaz(const QString& yol, const Tablo& tablo,
             const QString& sayfaAdi = QStringLiteral("Liste"));
// UTF-8 with a byte-order mark and semicolons between values, as Excel set to Turkish
// reads a .csv (the comma is its decimal sign), with CRLF line ends. With `turler`
// false every value goes out as its text, unquoted numbers and dates included.
void csvYaz(const QString& yol, const Tablo& tablo, bool turler = true);
// By the name's ending: .csv, otherwise .xlsx.
void yaz(const QString& yol, const Tablo& tablo);

} // namespace disa
