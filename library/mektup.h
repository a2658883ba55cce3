#pragma once

// Overdue letters: which members get one, at which level, with which books, and the
// record of the letters sent. A letter goes to each member with open loans that the
// overdue marking pass flagged (the overdue report's loans). The drawing is
// forms/mektup_baski, shared by the admin panel and kutuphane-mektup.

#include "platform/db/error.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

namespace db {
class Connection;
}

namespace mektup {

// The tone rises one level per letter about the same loans, and stays at the last.
enum Seviye { Hatirlatma = 1, IkinciUyari = 2, SonUyari = 3 };
// "HATIRLATMA", "İKİNCİ UYARI", "SON UYARI".
QString baslik(int seviye);

struct Kitap {
    int islemNo = 0;
    int kitapNo = 0;
    QString ad;
    QString yazar;
    QString verildi; // the lending date as the loan holds it
    int gun = 0;     // whole days since the lending
};

struct Mektup {
    int uyeNo = 0;
    QString adSoyad;
    QString adres;
    int seviye = Hatirlatma;
    std::vector<Kitap> kitaplar; // in lending order
};

// A member with late books but no address: telephoned instead.
struct Aranacak {
    int uyeNo = 0;
    QString adSoyad;
    QString telefon;
    int kitapSayisi = 0;
};

// The letters of one moment, as chosen; what is printed and, once printed, recorded.
struct Hazirlik {
    QDate tarih;
    QString kutuphane;
    QString imza;     // the staff member signing; empty: the library's name alone
    int iadeGunu = 7; // days given to bring the books back
    QDate iadeTarihi; // tarih + iadeGunu
    bool gecikmedeVerme = false;
    std::vector<Mektup> mektuplar;  // name order (Turkish), then number
    std::vector<Aranacak> adressiz; // the same order
    int bekleyen = 0;    // members whose last letter is more recent than the waiting days
    qint64 sonKayit = 0; // the newest letter recorded when chosen (0: none)

    // How many letters of the level there are.
    int sayi(int seviye) const;
    bool bos() const { return mektuplar.empty() && adressiz.empty(); }
};

// Chooses the letters for the flags as they are at `simdi`: every member with open loans
// flagged by the marking pass. A member of whose loans a letter named one before gets the
// level above the highest such letter (SON UYARI stays), but only once the settings'
// waiting days have passed since that member's last letter; until then none. Otherwise
// the letter is a reminder. Loans returned meanwhile are not named. Read failures are
// db::Error; nothing is written.
Hazirlik hazirla(db::Connection* baglanti, const QDateTime& simdi, const QString& imza);

// The name of the staff member numbered `personelNo`; empty when there is none.
QString personelAdi(db::Connection* baglanti, int personelNo);

// Records the letters as sent, in one write transaction: all of them or, on any failure,
// none (a Turkish db::Error). Refused when another desk recorded letters after these were
// chosen: they would then be sent twice.
void kaydet(db::Connection* baglanti, const Hazirlik& hazirlik);

} // namespace mektup
