#pragma once

#include <QString>

namespace sema {

// The statements that make the six tables and their indexes.
QString metin();

// Makes a new, empty library database: tables and the three roles. Refuses a path
// that exists already.
void olustur(const QString& dosya);

} // namespace sema
