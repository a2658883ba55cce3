/*
 * Makes a libsodium hash of a password and checks a typed password against a stored value; both
 * paths that reach the library's hash functions call hazirla first.
 */
#include "data/parola.h"
#include "platform/db/error.h"

#include <sodium.h>

namespace parola {

namespace {
void hazirla() {
    // The static runs sodium_init once, on the first call; it returns 1 when already started,
    // hence the test for >= 0.
    static const bool hazir = sodium_init() >= 0;
    if (!hazir)
        throw db::Error(QStringLiteral("Parola kütüphanesi başlatılamadı."));
}
} // namespace

QString ozetle(const QString& parola) {
    hazirla();
    const QByteArray duz = parola.toUtf8();
    char ozet[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(ozet, duz.constData(), static_cast<unsigned long long>(duz.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::Error(QStringLiteral("Parola özetlenemedi: bellek yetersiz."));
    // The result is null-terminated ASCII that carries its own salt and cost limits, so dogrula
    // needs nothing else.
    return QString::fromLatin1(ozet);
}

bool ozetMi(const QString& saklanan) {
    return saklanan.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool dogrula(const QString& saklanan, const QString& yazilan) {
    if (!ozetMi(saklanan))
        return saklanan == yazilan;
    hazirla();
    const QByteArray ozet = saklanan.toLatin1();
    const QByteArray duz = yazilan.toUtf8();
    return crypto_pwhash_str_verify(ozet.constData(), duz.constData(),
                                    static_cast<unsigned long long>(duz.size())) == 0;
}

} // namespace parola
