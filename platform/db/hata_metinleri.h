#pragma once

// The Turkish sentences for what the engines refuse, one table for both: each engine
// says which of these its error is and names the table or field, and the sentence ends
// with the engine's own words in brackets.

#include <QString>

namespace db::engine::hata {

enum class Tur {
    TabloYok,     // no such table (the name)
    AlanYok,      // no such field (the name)
    TamSayiAlani, // a field that takes whole numbers only (the field)
    TamSayi,      // the same, the field unnamed
    Tekrar,       // a value another row already has in a field (the field)
    Bos,          // a field that may not be empty (the field)
    Mesgul,       // another desk holds what is written
    Genel,        // anything else
};

QString metin(Tur tur, const QString& ad, const QString& motorunSozu);

} // namespace db::engine::hata
