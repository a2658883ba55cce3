#pragma once

// Reading a spreadsheet the staff bring in: an .xlsx workbook (as Excel and LibreOffice
// Calc write it) or a .csv file, as rows of texts. Every value comes out as the text a
// person would type: numbers without a trailing ".0", dates as dd.mm.yyyy.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tablo {

// Bounds that keep a wrong or hostile file from taking the machine: the file itself, the
// bytes unpacked from a workbook (a small archive may unpack to gigabytes), and the
// rows of a sheet.
inline constexpr std::int64_t kEnBuyukDosya = 50LL * 1024 * 1024;
inline constexpr std::int64_t kEnBuyukAcilan = 256LL * 1024 * 1024;
inline constexpr int kEnCokSatir = 200000;

struct Satir {
    int numara = 0; // the row's number in the sheet or file, from 1
    QStringList hucreler;
};

struct Sayfa {
    QString ad;
    std::vector<Satir> satirlar; // rows with at least one non-blank cell, in order
};

// The names of a workbook's sheets in order; a .csv has one, named after the file.
// Any failure is a db::Error with a Turkish message.
QStringList sayfalar(const QString& yol);

// The rows of the sheet at `sayfa` (0 = the first). Rows past kEnCokSatir are refused
// up front, by the sheet's own size where it states it, else as soon as one is read.
// Any failure (not a spreadsheet, empty, too large, damaged) is a db::Error.
Sayfa oku(const QString& yol, int sayfa = 0);

// For the reading of .csv alone (tests use them on bytes).
Sayfa csvCoz(const QByteArray& veri, const QString& ad);
// The day an .xlsx serial number stands for (1900 system, or 1904 when `sistem1904`).
QString seriTarih(double seri, bool sistem1904 = false);

} // namespace tablo
