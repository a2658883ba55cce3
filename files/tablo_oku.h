#pragma once

// Reading a spreadsheet the staff bring in: an .xlsx workbook (as Excel and LibreOffice
// Calc write it) or a .csv file, as rows of texts. Every value comes out as the text a
// person would type: numbers without a trailing ".0", dates as dd.mm.yyyy.

#include "platform/db/error.h"
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tablo {

// Bounds that keep a wrong or hostile file from taking the machine: the file itself, the
// bytes unpacked from a workbook (a small archive may unpack to gigabytes), and the
// rows of a sheet.
inline constexpr std::int64_t kEnBuyukDosya = 50LL * 1024 * 1024;
inline constexpr std::int64_t kEnBuyukAcilan = 256LL * 1024 * 1024;
inline constexpr int kEnCokSatir = 200000;
// A cell holds at most what a spreadsheet cell can (32 767 characters); a workbook's shared
// texts are held whole while its sheet is read, so their number and their total size (as
// held, two bytes a character) are bounded too.
inline constexpr int kEnUzunHucre = 32767;
inline constexpr int kEnCokDize = 1000000;
inline constexpr std::int64_t kEnCokDizeMetni = 64LL * 1024 * 1024;

struct Satir {
    int numara = 0; // the row's number in the sheet or file, from 1
    QStringList hucreler;
};

struct Sayfa {
    QString ad;
    std::vector<Satir> satirlar; // rows with at least one non-blank cell, in order
    QString kodlama;             // a .csv: the encoding its bytes were read in ("UTF-8", ...)
};

// How a .csv's bytes become text. Otomatik decides on the bytes' evidence and refuses a
// file it cannot decide (KodlamaHatasi); the others are the user's choice.
enum class Kodlama { Otomatik, Utf8, Windows1254 };
QString kodlamaAdi(Kodlama kodlama); // "UTF-8", "Windows-1254"; Otomatik: "otomatik"

// A .csv that is UTF-8 but for a few bytes: refused, naming the lines that hold them,
// until the user mends the file or picks an encoding.
// The same for a file whose bytes fit neither encoding (bytes no Turkish Windows writes),
// and for UTF-8 chosen on bytes that are no UTF-8.
class KodlamaHatasi : public db::Error {
public:
    KodlamaHatasi(const QString& mesaj, std::vector<int> satirlar)
        : db::Error(mesaj), satirlar_(std::move(satirlar)) {}
    const std::vector<int>& satirlar() const { return satirlar_; }

private:
    std::vector<int> satirlar_;
};

struct SayfaBilgisi {
    QString ad;
    bool gizli = false; // hidden or very hidden in the workbook
};

// The names of a workbook's sheets in order; a .csv has one, named after the file.
// Any failure is a db::Error with a Turkish message.
QStringList sayfalar(const QString& yol);
// The same with whether each is hidden.
std::vector<SayfaBilgisi> sayfaBilgileri(const QString& yol);
// The sheet a user means by `secilen`: its name, compared without regard to Turkish
// case ("gizli" finds "Gizli"), or its number from 1; empty `secilen`: the first visible
// sheet. Nothing when there is no such sheet.
std::optional<int> sayfaBul(const QString& yol, const QString& secilen);

// The rows of the sheet at `sayfa` (0 = the first; kIlkGorunur = the first sheet not
// hidden). Rows past kEnCokSatir are refused up front, by the sheet's own size where it
// states it, else as soon as one is read. Any failure (not a spreadsheet, empty, too
// large, damaged, an encoding it cannot decide) is a db::Error.
inline constexpr int kIlkGorunur = -1;
Sayfa oku(const QString& yol, int sayfa = kIlkGorunur, Kodlama kodlama = Kodlama::Otomatik);

// For the reading of .csv alone (tests use them on bytes).
Sayfa csvCoz(const QByteArray& veri, const QString& ad, Kodlama kodlama = Kodlama::Otomatik);
// The day an .xlsx serial number stands for (1900 system, or 1904 when `sistem1904`).
QString seriTarih(double seri, bool sistem1904 = false);

} // namespace tablo
