/*
 * Decides what a save does with the password column and whether a sign-in passes: kaydetmeden runs
 * before a write, sonra after it and bitti when the row leaves entry, sharing the last hash and
 * its typed text.
 */
#include "library/parola_kurali.h"
#include "data/parola.h"
#include "platform/db/error.h"

namespace parola {

KayitKurali::Karar KayitKurali::kaydetmeden(bool degisti, const QString& kutudaki) {
    if (!degisti)
        return {};
    if (kutudaki.isEmpty())
        return {Islem::Geri, {}};
    if (!ozet_.isEmpty() && kutudaki == ozet_)
        return {};
    ozet_ = ozetle(kutudaki);
    yazilan_ = kutudaki;
    return {Islem::Yaz, ozet_};
}

std::optional<QString> KayitKurali::sonra(bool degisti, const QString& kutudaki) const {
    // Without the first test an emptied box would equal an empty ozet_ and count as this rule's
    // own hash.
    if (ozet_.isEmpty() || !degisti || kutudaki != ozet_)
        return std::nullopt;
    return yazilan_;
}

void KayitKurali::bitti() {
    ozet_.clear();
    yazilan_.clear();
}

GirisKarari giris(const QVariant& saklanan, const QString& yazilan) {
    if (saklanan.isNull())
        return {};
    const QString metin = saklanan.toString();
    if (!dogrula(metin, yazilan))
        return {};
    if (ozetMi(metin))
        return {true, std::nullopt};
    // A hash that cannot be made now (no memory) waits for the next sign-in; this one
    // goes on.
    try {
        return {true, ozetle(yazilan)};
    } catch (const db::Error&) {
        return {true, std::nullopt};
    }
}

} // namespace parola
