// Makes a new db.mdb in the current directory: the tables, the three roles and the
// first administrator; with --ornek also a sample library.
#include "data/ornek.h"
#include "data/parola.h"
#include "data/sema.h"
#include "data/tarih.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "tools/secenekler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kHata = 1;
constexpr int kVarOlan = 2;
const QString kDosya = QStringLiteral("db.mdb");
const QString kVarOlanMesaj =
    QStringLiteral("Bu klasörde zaten bir db.mdb var; var olan veritabanına dokunulmadı.\n");

using secenekler::yaz;

bool satirOku(std::string& satir) {
    if (!std::getline(std::cin, satir))
        return false;
    if (!satir.empty() && satir.back() == '\r')
        satir.pop_back();
    return true;
}

// Reads a line from the terminal without showing it.
bool gizliOku(const QString& soru, std::string& satir) {
    yaz(soru);
    termios eski{};
    const bool terminal = tcgetattr(STDIN_FILENO, &eski) == 0;
    if (terminal) {
        termios yeni = eski;
        yeni.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &yeni);
    }
    const bool ok = satirOku(satir);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &eski);
        yaz(QStringLiteral("\n"));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    secenekler::Ayristirici secenek(
        QStringLiteral("kutuphane-kur"),
        QStringLiteral("Bulunulan klasörde yeni bir db.mdb kurar ve ilk yöneticiyi ekler.\n"));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("kullanici"),
        QStringLiteral("yöneticinin kullanıcı adı (verilmezse sorulur)"), QStringLiteral("AD")));
    secenek.secenekEkle(
        QCommandLineOption(QStringLiteral("parola-stdin"),
                           QStringLiteral("parolayı standart girdiden tek satır olarak okur")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("ornek"),
        QStringLiteral("örnek bir kütüphane (kitaplar, üyeler, personel, ödünçler) ekler")));
    if (const auto cikis = secenek.ayristir(app.arguments()))
        return *cikis;
    const bool nickVerildi = secenek.verildi(QStringLiteral("kullanici"));
    QString nick = secenek.deger(QStringLiteral("kullanici"));
    const bool parolaStdin = secenek.verildi(QStringLiteral("parola-stdin"));
    const bool ornekVeri = secenek.verildi(QStringLiteral("ornek"));

    if (QFileInfo::exists(kDosya)) {
        yaz(kVarOlanMesaj);
        return kVarOlan;
    }

    std::string satir;
    if (!nickVerildi) {
        yaz(QStringLiteral("Yöneticinin kullanıcı adı: "));
        if (!satirOku(satir)) {
            yaz(QStringLiteral("\nKullanıcı adı okunamadı.\n"));
            return kHata;
        }
        nick = QString::fromStdString(satir);
    }
    if (nick.isEmpty()) {
        yaz(QStringLiteral("Kullanıcı adı boş olamaz.\n"));
        return kHata;
    }

    QString parolaMetni;
    if (parolaStdin) {
        if (!satirOku(satir)) {
            yaz(QStringLiteral("Parola standart girdiden okunamadı.\n"));
            return kHata;
        }
        parolaMetni = QString::fromStdString(satir);
    } else {
        std::string ikinci;
        if (!gizliOku(QStringLiteral("Parola: "), satir) ||
            !gizliOku(QStringLiteral("Parola (yeniden): "), ikinci)) {
            yaz(QStringLiteral("Parola okunamadı.\n"));
            return kHata;
        }
        if (satir != ikinci) {
            yaz(QStringLiteral("Girilen iki parola aynı değil; veritabanı kurulmadı.\n"));
            return kHata;
        }
        parolaMetni = QString::fromStdString(satir);
    }
    if (parolaMetni.isEmpty()) {
        yaz(QStringLiteral("Parola boş olamaz.\n"));
        return kHata;
    }

    // Built under a temporary name, so a failure never leaves a half-made db.mdb.
    const QString gecici =
        QStringLiteral(".db.mdb.kurulum-%1").arg(QCoreApplication::applicationPid());
    auto temizle = [&] {
        for (const char* ek : {"", "-wal", "-shm", "-journal"})
            QFile::remove(gecici + QLatin1String(ek));
    };
    try {
        sema::olustur(gecici);
        QList<ornek::Personel> personel;
        {
            db::Connection baglanti;
            baglanti.Open(gecici);
            db::runStatement(
                &baglanti,
                QStringLiteral("INSERT INTO personel (ad_soyad, gorev, nick, sifre, "
                               "giris_tarih) VALUES (?, ?, ?, ?, ?)"),
                {},
                {QStringLiteral("Yönetici"), 1, nick, parola::ozetle(parolaMetni), tarih::bugun()});
            if (ornekVeri)
                personel =
                    ornek::ekle(baglanti, ornek::Boyut{}, parolaMetni, tarih::simdi().date());
        }
        // rename refuses to replace a file, so one made meanwhile is left alone.
        if (!QFile::rename(gecici, kDosya)) {
            const bool var = QFileInfo::exists(kDosya);
            temizle();
            yaz(var ? kVarOlanMesaj : QStringLiteral("db.mdb yazılamadı.\n"));
            return var ? kVarOlan : kHata;
        }
        temizle();
        yaz(QStringLiteral("db.mdb kuruldu. Yönetici: %1\n").arg(nick));
        if (!personel.isEmpty()) {
            yaz(QStringLiteral("Örnek personel (parolaları yöneticinin parolasıyla aynıdır):\n"));
            for (const auto& p : personel)
                yaz(QStringLiteral("  %1 (görev %2)\n").arg(p.nick).arg(p.gorev));
        }
    } catch (const db::Error& e) {
        temizle();
        yaz(QStringLiteral("Veritabanı kurulamadı: %1\n").arg(e.message()));
        return kHata;
    } catch (const std::exception& e) {
        temizle();
        yaz(QStringLiteral("Veritabanı kurulamadı: %1\n").arg(QString::fromLocal8Bit(e.what())));
        return kHata;
    }
    return 0;
}
