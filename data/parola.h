#pragma once

// Password hashing (Argon2id). Stored passwords are hashes, never the typed text.

#include <QString>

namespace parola {

QString ozetle(const QString& parola);
bool ozetMi(const QString& saklanan);
// A stored hash is verified; a stored plain text (a database filled by other means)
// is compared exactly.
bool dogrula(const QString& saklanan, const QString& yazilan);

} // namespace parola
