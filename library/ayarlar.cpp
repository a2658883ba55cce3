/*
 * Keeps settings as key and text rows and turns them into typed, bounded values. Each read queries
 * the table again through oku or hepsi, so nothing is cached here and a change by another desk is
 * seen at the next call. Numbers pass from oku through sayi, and some through aralikta, which
 * limits their range. Writes of settings pass denetle before a transaction opens.
 */
#include "library/ayarlar.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace ayarlar {

namespace {

// Lengths are in QString's UTF-16 units. The key is trimmed only for the blank test and stored as
// given, so keys differing in outer blanks are different settings. An empty value passes.
void denetle(const QString& anahtar, const QString& deger) {
    if (anahtar.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Ayarın adı boş olamaz."));
    if (anahtar.size() > kAnahtarEnUzun)
        throw db::Error(
            QStringLiteral("Ayarın adı çok uzun (en çok %1 karakter).").arg(kAnahtarEnUzun));
    if (deger.size() > kDegerEnUzun)
        throw db::Error(QStringLiteral("\"%1\" ayarının değeri çok uzun (%2 karakter; en çok %3 "
                                       "karakter). Değeri kısaltıp yeniden deneyin.")
                            .arg(anahtar.left(40))
                            .arg(deger.size())
                            .arg(kDegerEnUzun));
}

} // namespace

// No value means there is no row; a row whose value is empty or null gives an empty text instead,
// so metin returns its default only for a missing key.
std::optional<QString> oku(db::Connection* baglanti, const QString& anahtar) {
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("SELECT deger FROM ayarlar WHERE anahtar = ?"), {}, {anahtar});
    if (!db::nextRow(q))
        return std::nullopt;
    return q.value(0).toString();
}

QString metin(db::Connection* baglanti, const QString& anahtar, const QString& varsayilan) {
    return oku(baglanti, anahtar).value_or(varsayilan);
}

int sayi(db::Connection* baglanti, const QString& anahtar, int varsayilan) {
    const auto deger = oku(baglanti, anahtar);
    if (!deger)
        return varsayilan;
    bool tamam = false;
    // Blanks around the number are allowed: " 12 " gives 12. Other text after the digits, or a
    // number too large for int, gives the default.
    const int n = deger->trimmed().toInt(&tamam);
    return tamam ? n : varsayilan;
}

QMap<QString, QString> hepsi(db::Connection* baglanti, const QString& onek) {
    // Filtered here: a pattern would treat _ and % in the prefix as wildcards.
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("SELECT anahtar, deger FROM ayarlar ORDER BY anahtar"));
    QMap<QString, QString> sonuc;
    while (db::nextRow(q)) {
        const QString anahtar = q.value(0).toString();
        // An empty prefix, the default, matches every key. The comparison is case-sensitive.
        if (anahtar.startsWith(onek))
            sonuc.insert(anahtar, q.value(1).toString());
    }
    return sonuc;
}

void yaz(db::Connection* baglanti, const QString& anahtar, const QString& deger) {
    denetle(anahtar, deger);
    db::WriteTransaction islem(baglanti);
    // Inserts or overwrites in one statement, so there is no need to look first whether the key
    // exists.
    db::runWrite(baglanti,
                 QStringLiteral("INSERT INTO ayarlar (anahtar, deger) VALUES (?, ?) "
                                "ON CONFLICT (anahtar) DO UPDATE SET deger = excluded.deger"),
                 {}, {anahtar, deger});
    islem.Commit();
}

void yazHepsi(db::Connection* baglanti, const QMap<QString, QString>& degerler) {
    // Every pair is checked before the transaction opens, so a bad last pair is refused before the
    // first is written. The loop below repeats yaz's statement rather than calling yaz, which
    // would open and commit a transaction for each setting.
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        denetle(it.key(), it.value());
    db::WriteTransaction islem(baglanti);
    for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
        db::runWrite(baglanti,
                     QStringLiteral("INSERT INTO ayarlar (anahtar, deger) VALUES (?, ?) "
                                    "ON CONFLICT (anahtar) DO UPDATE SET deger = excluded.deger"),
                     {}, {it.key(), it.value()});
    islem.Commit();
}

void yazSayi(db::Connection* baglanti, const QString& anahtar, int deger) {
    yaz(baglanti, anahtar, QString::number(deger));
}

// The key is not checked by denetle here: one that breaks its rules simply matches no row or
// removes the one it matches.
void sil(db::Connection* baglanti, const QString& anahtar) {
    db::WriteTransaction islem(baglanti);
    db::runWrite(baglanti, QStringLiteral("DELETE FROM ayarlar WHERE anahtar = ?"), {}, {anahtar});
    islem.Commit();
}

QString varsayilanKutuphaneAdi() {
    return QStringLiteral("ZERVANTİ KÜTÜPHANESİ");
}

QString kutuphaneAdi(db::Connection* baglanti) {
    // A name that is missing, empty or only blanks falls back to the default. It is trimmed here
    // too, since yaz can store this key without kutuphaneAdiDenetle.
    const QString ad = metin(baglanti, kKutuphaneAdi, QString()).trimmed();
    return ad.isEmpty() ? varsayilanKutuphaneAdi() : ad;
}

// Trimming comes first, so a line break at either end is dropped and only one inside the name is
// refused, and the length limit applies to what will be stored.
QString kutuphaneAdiDenetle(const QString& ad) {
    const QString duz = ad.trimmed();
    if (duz.isEmpty())
        throw db::Error(QStringLiteral("Kütüphanenin adı boş olamaz. Etiketlerde ve üye "
                                       "kartlarında görünecek adı yazın."));
    if (duz.contains(QLatin1Char('\n')) || duz.contains(QLatin1Char('\r')))
        throw db::Error(QStringLiteral("Kütüphanenin adı tek satır olmalı."));
    if (duz.size() > kKutuphaneAdiEnUzun)
        throw db::Error(QStringLiteral("Kütüphanenin adı çok uzun (%1 karakter). Etikete sığması "
                                       "için en çok %2 karakter yazın.")
                            .arg(duz.size())
                            .arg(kKutuphaneAdiEnUzun));
    return duz;
}

void kutuphaneAdiniYaz(db::Connection* baglanti, const QString& ad) {
    yaz(baglanti, kKutuphaneAdi, kutuphaneAdiDenetle(ad));
}

namespace {
// A stored number outside its range reads as the nearest end of it, never as something
// the windows could not show.
int aralikta(int n, int enAz, int enCok) {
    // std::clamp needs enAz to be no greater than enCok. With the range 0 to 1000, a stored 5000
    // reads as 1000 and -3 as 0.
    return std::clamp(n, enAz, enCok);
}
} // namespace

OduncKurallari oduncKurallari(db::Connection* baglanti) {
    OduncKurallari k;
    k.enCokAcik = aralikta(sayi(baglanti, kEnCokOdunc, 0), 0, kEnCokOduncSiniri);
    // Only the number 1 turns the rule on; 2, or a text that is no number, leaves it off.
    k.gecikmedeVerme = sayi(baglanti, kGecikmedeVerme, 0) == 1;
    return k;
}

bool masaSesi(db::Connection* baglanti) {
    // The opposite leaning to gecikmedeVerme: a missing or unreadable value means sound, and only
    // 0 silences it.
    return sayi(baglanti, kMasaSesi, 1) != 0;
}

int mektupIadeGunu(db::Connection* baglanti) {
    // The lower end is 1, so a stored 0 still gives one day to bring the books back.
    return aralikta(sayi(baglanti, kMektupIadeGunu, kMektupGunuVarsayilan), 1, kMektupGunuSiniri);
}

int mektupAraGunu(db::Connection* baglanti) {
    // Here 0 is kept, which asks for no days between two letters.
    return aralikta(sayi(baglanti, kMektupAraGunu, kMektupGunuVarsayilan), 0, kMektupGunuSiniri);
}

} // namespace ayarlar
