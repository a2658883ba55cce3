#pragma once

// The library's settings: one text per key in the `ayarlar` table, shared by every desk
// and the command-line tools. Later features add their own keys; the typed helpers read
// a missing or unreadable value as the caller's default.

#include "platform/db/error.h"

#include <QMap>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace ayarlar {

// The longest key and value taken: far more than any setting needs, small enough that
// a mistaken paste cannot fill the database.
constexpr int kAnahtarEnUzun = 200;
constexpr int kDegerEnUzun = 64 * 1024;

// The value of `anahtar`; nothing when it is not set. Read failures are db::Error.
std::optional<QString> oku(db::Connection* baglanti, const QString& anahtar);
QString metin(db::Connection* baglanti, const QString& anahtar, const QString& varsayilan);
// A whole number; the default when not set or not a number.
int sayi(db::Connection* baglanti, const QString& anahtar, int varsayilan);
// The settings whose keys begin with `onek`, by key.
QMap<QString, QString> hepsi(db::Connection* baglanti, const QString& onek = {});

// Sets `anahtar` to `deger` in one write transaction; an empty or too long key or value
// is refused with a db::Error before anything is written.
void yaz(db::Connection* baglanti, const QString& anahtar, const QString& deger);
void yazSayi(db::Connection* baglanti, const QString& anahtar, int deger);
// Several settings in one write transaction: all of them or, on any failure, none.
void yazHepsi(db::Connection* baglanti, const QMap<QString, QString>& degerler);
// Removes the setting; a key that is not set is no error.
void sil(db::Connection* baglanti, const QString& anahtar);

// ---- the library's name, printed on labels and member cards ----
// What a library that never set its name prints: the institution the home screen names.
QString varsayilanKutuphaneAdi();
constexpr int kKutuphaneAdiEnUzun = 120;
QString kutuphaneAdi(db::Connection* baglanti);
// Without the blanks around it; an empty name, a line break or one longer than
// kKutuphaneAdiEnUzun is refused with a Turkish db::Error.
void kutuphaneAdiniYaz(db::Connection* baglanti, const QString& ad);
// The name as kutuphaneAdiniYaz would store it; its refusals as there.
QString kutuphaneAdiDenetle(const QString& ad);
inline const QString kKutuphaneAdi = QStringLiteral("kutuphane.ad");

// ---- the lending rules, kept by both the circulation window and the lending desk ----
// Both are off unless the library sets them, so lending is as it always was.
inline const QString kEnCokOdunc = QStringLiteral("odunc.en_cok_acik");         // 0: no limit
inline const QString kGecikmedeVerme = QStringLiteral("odunc.gecikmede_verme"); // 1: on
constexpr int kEnCokOduncSiniri = 1000;
struct OduncKurallari {
    int enCokAcik = 0;           // the most open loans a member may have; 0: no limit
    bool gecikmedeVerme = false; // no new loan while the member has an overdue one
};
OduncKurallari oduncKurallari(db::Connection* baglanti);

// ---- the lending desk ----
inline const QString kMasaSesi = QStringLiteral("masa.ses"); // 0: silent
bool masaSesi(db::Connection* baglanti);

// ---- overdue letters ----
// The days a letter gives to bring the books back, and the days that must pass before a
// member gets the next letter; both 7 unless set.
inline const QString kMektupIadeGunu = QStringLiteral("mektup.iade_gunu");
inline const QString kMektupAraGunu = QStringLiteral("mektup.ara_gunu");
constexpr int kMektupGunuVarsayilan = 7;
constexpr int kMektupGunuSiniri = 365;
int mektupIadeGunu(db::Connection* baglanti);
int mektupAraGunu(db::Connection* baglanti);

} // namespace ayarlar
