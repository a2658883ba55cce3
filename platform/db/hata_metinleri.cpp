/*
 * Turns the kind of a database error into the sentence the user reads: the switch picks the
 * wording, puts the name in where the kind has one, and the last line adds the engine's own words.
 */
#include "platform/db/hata_metinleri.h"

namespace db::engine::hata {

QString metin(Tur tur, const QString& ad, const QString& motorunSozu) {
    QString cumle;
    // Without a default case, a compiler that warns about switches can point out a Tur added
    // without a sentence.
    switch (tur) {
    case Tur::TabloYok:
        cumle = QStringLiteral("Tablo bulunamadı: %1.").arg(ad);
        break;
    case Tur::AlanYok:
        cumle = QStringLiteral("Alan bulunamadı: %1.").arg(ad);
        break;
    case Tur::TamSayiAlani:
        cumle = QStringLiteral("%1 alanına yalnızca tam sayı girilebilir.").arg(ad);
        break;
    case Tur::TamSayi:
        cumle = QStringLiteral("Bu alana yalnızca tam sayı girilebilir.");
        break;
    case Tur::Tekrar:
        cumle = QStringLiteral("%1 alanında bu değer başka bir kayıtta zaten var; aynı değer iki "
                               "kez kullanılamaz.")
                    .arg(ad);
        break;
    case Tur::Bos:
        cumle = QStringLiteral("%1 alanı boş bırakılamaz.").arg(ad);
        break;
    case Tur::Mesgul:
        cumle = QStringLiteral("Veritabanı şu anda başka bir kullanıcı tarafından kullanılıyor; "
                               "lütfen biraz sonra yeniden deneyin.");
        break;
    case Tur::Genel:
        cumle = QStringLiteral("Veritabanı hatası.");
        break;
    }
    // AlanYok with the name yas ends as: Alan bulunamadı: yas. (no such column: yas)
    return cumle + QStringLiteral(" (%1)").arg(motorunSozu);
}

} // namespace db::engine::hata
