#pragma once

// The codes printed on labels and member cards, and read back from a scanner or the
// keyboard: a book is its number in digits (000042), a member card U and the number
// (U000042). Leading zeros mean nothing: 000042 and 42 are the same book.

#include <QString>
#include <optional>

namespace kod {

enum class Tur { Kitap, Uye };

struct Kod {
    Tur tur;
    int no;
    bool operator==(const Kod&) const = default;
};

// At least this many digits are printed, zero-padded.
constexpr int kBasamak = 6;

QString kitap(int no); // 42 -> "000042"
QString uye(int no);   // 42 -> "U000042"
QString yaz(const Kod& kod);

// Reads a typed or scanned code: digits are a book, U or u then digits a member;
// blanks around it are ignored, leading zeros too. Nothing for anything else (an empty
// text, other letters, signs, blanks inside, a number beyond 32 bits).
std::optional<Kod> coz(const QString& metin);

} // namespace kod
