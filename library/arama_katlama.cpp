#include "library/arama_katlama.h"

#include <QChar>
#include <algorithm>

namespace arama {

namespace {

void utf8Ekle(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Bytes of the character that starts at `i`; a stray byte counts as one.
std::size_t harfBoyu(std::string_view t, std::size_t i) {
    const auto b = static_cast<unsigned char>(t[i]);
    const std::size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, t.size() - i);
}

constexpr char32_t kNoktaliI = 0x130;  // İ
constexpr char32_t kNoktasizI = 0x131; // ı
constexpr char32_t kUstNokta = 0x307;  // combining dot above: I + it is İ written apart
constexpr char32_t kSapka = 0x302;     // combining circumflex: a + it is â written apart

} // namespace

std::string katla(QStringView metin) {
    std::string out;
    out.reserve(static_cast<std::size_t>(metin.size()) +
                static_cast<std::size_t>(metin.size()) / 4);
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = metin[i].unicode();
        if (c < 0x80 && c != 'I' && c != 0) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && metin[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(metin[i], metin[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0) {
            c = QChar::ReplacementCharacter; // the zero byte separates titles in the index
        }
        const char32_t sonraki = i + 1 < n ? metin[i + 1].unicode() : 0;
        if (c == 'I') {
            // The dotted capital may come as I with a combining dot (the dot is dropped)
            // or with a combining circumflex (Î: the circumflex goes below).
            if (sonraki == kUstNokta) {
                c = 'i';
                ++i;
            } else {
                c = sonraki == kSapka ? U'i' : kNoktasizI;
            }
        } else if (c == kNoktaliI) {
            c = 'i';
        } else {
            c = QChar::toLower(c);
        }
        switch (c) {
        case U'â':
            c = 'a';
            break;
        case U'î':
            c = 'i';
            break;
        case U'û':
            c = 'u';
            break;
        case kSapka:
            if (!out.empty() && (out.back() == 'a' || out.back() == 'i' || out.back() == 'u'))
                continue;
            break;
        default:
            break;
        }
        utf8Ekle(out, c);
    }
    return out;
}

bool icerir(std::string_view t, std::string_view p) {
    // A percent sign stands before and after the pattern: the title contains it.
    std::size_t ti = 0, pi = 0, yildizP = 0, yildizT = 0;
    for (;;) {
        if (pi == p.size())
            return true;
        if (p[pi] == '%') {
            yildizP = ++pi;
            yildizT = ti;
            continue;
        }
        if (ti < t.size()) {
            if (p[pi] == '_') {
                ti += harfBoyu(t, ti);
                ++pi;
                continue;
            }
            if (p[pi] == t[ti]) {
                ++ti;
                ++pi;
                continue;
            }
        }
        // Back to the last percent sign, which now takes one more character.
        if (yildizT >= t.size())
            return false;
        yildizT += harfBoyu(t, yildizT);
        ti = yildizT;
        pi = yildizP;
    }
}

std::string sadelestir(QStringView metin) {
    std::string out;
    out.reserve(static_cast<std::size_t>(metin.size()));
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = metin[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && metin[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(metin[i], metin[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0) {
            c = QChar::ReplacementCharacter;
        }
        switch (c) {
        case U'I':
        case U'İ':
        case U'ı':
        case U'Î':
        case U'î':
            c = 'i';
            break;
        case U'Ç':
        case U'ç':
            c = 'c';
            break;
        case U'Ğ':
        case U'ğ':
            c = 'g';
            break;
        case U'Ö':
        case U'ö':
            c = 'o';
            break;
        case U'Ş':
        case U'ş':
            c = 's';
            break;
        case U'Ü':
        case U'ü':
        case U'Û':
        case U'û':
            c = 'u';
            break;
        case U'Â':
        case U'â':
            c = 'a';
            break;
        case kUstNokta: // İ or â written as two characters: the mark goes
        case kSapka:
            continue;
        default:
            c = QChar::toLower(c);
            break;
        }
        utf8Ekle(out, c);
    }
    return out;
}

} // namespace arama
