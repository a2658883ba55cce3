#pragma once

// The search's case rules and its pattern match, on texts alone: a title and a typed
// text are folded the same way, then the folded pattern is looked for in the folded
// title.

#include <QStringView>
#include <string>
#include <string_view>

namespace arama {

// A text as the search compares it, in UTF-8: I and ı are one letter, İ and i another,
// every other letter is lower-cased, and â, î, û become a, i, u. Every character of the
// text stays one character (the underscore wildcard counts characters), and no zero byte
// comes out (the index separates titles with it).
std::string katla(QStringView metin);

// Whether the folded title contains the folded pattern: a percent sign in the pattern
// stands for any run of characters, an underscore for exactly one.
bool icerir(std::string_view baslik, std::string_view desen);

// A text with every Turkish letter made its plain Latin one and every letter lower-cased,
// in UTF-8: ç c, ğ g, ı İ I i, ö o, ş s, ü u, â a, î i, û u, whatever their case. For
// names people type now with and now without the Turkish letters ("KITAP ADI", "Kitap
// Adı"), where the search's own folding keeps I and İ apart.
std::string sadelestir(QStringView metin);

} // namespace arama
