// Makes a new db.mdb in the current directory: the tables, the three roles and the
// first administrator; with --ornek also a sample library. With --postgresql it makes
// the same in an empty database on a PostgreSQL server instead. With --yonetici-ekle it adds
// an administrator to the db.mdb (or server database) already there instead, for when the
// staff register has lost every one of them and nobody can sign in to make another. With
// --aktar and --postgresql it copies the db.mdb here into an empty server database.
#include "data/Unit2.h"
#include "data/kurulum.h"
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
#include <QSqlQuery>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

using secenekler::kHata;
using secenekler::kVarOlan;
// The name is relative, so every check and open here acts on the directory the tool was started
// in.
const QString kDosya = QStringLiteral("db.mdb");
// Shown only when the file passed checkFile, because the --yonetici-ekle it suggests needs a
// database that opens.
const QString kVarOlanMesaj =
    QStringLiteral("Bu klasörde zaten bir db.mdb var; var olan veritabanına dokunulmadı.\n"
                   "Var olan veritabanına yönetici eklemek için: kutuphane-kur --yonetici-ekle\n");

using secenekler::yaz;

// Something is already called db.mdb here: it is left as it is (exit status 2), and
// what it is decides what the user is told. Reads it only.
int varOlaniAnlat() {
    try {
        // A normal return means the file was accepted as the library's own; control then falls to
        // the plain message at the end. A refusal picks its wording by kind.
        db::Connection::checkFile(kDosya, bagTablolari(), false);
    } catch (const db::FileRefused& e) {
        using Kind = db::FileRefused::Kind;
        if (e.kind() == Kind::Damaged || e.kind() == Kind::MissingTable) {
            // The library's own file, damaged: a new one would not bring its data back.
            yaz(QStringLiteral("Bu klasörde zaten bir db.mdb var ve bozuk: %1\n%2\n")
                    .arg(e.message(), dosyaIcinYapilacak(e.kind())));
        } else if (e.kind() != Kind::Unreadable) {
            // Every remaining kind except Unreadable is treated as something foreign. The user is
            // told to move it away first, since main stops here again for as long as the name is
            // taken.
            yaz(QStringLiteral("Bu klasörde db.mdb adında bir şey var ama kütüphanenin "
                               "veritabanı değil: %1\nOna dokunulmadı. Yeni bir veritabanı "
                               "kurmak için önce onu silin ya da başka bir ada taşıyın (mv "
                               "db.mdb db.mdb.eski), sonra kutuphane-kur'u yeniden "
                               "çalıştırın.\n")
                    .arg(e.message()));
        } else {
            // Nothing is known about the contents of an unreadable file, so this message does not
            // suggest deleting or moving it.
            yaz(QStringLiteral("Bu klasörde zaten bir db.mdb var; ona dokunulmadı. %1\n")
                    .arg(e.message()));
        }
        return kVarOlan;
    } catch (const db::Error& e) {
        yaz(QStringLiteral("Bu klasörde zaten bir db.mdb var; ona dokunulmadı. %1\n")
                .arg(e.message()));
        return kVarOlan;
    }
    yaz(kVarOlanMesaj);
    return kVarOlan;
}

// Returns false only when nothing could be read. A last line without a newline still counts, and
// an empty line succeeds with an empty string, so callers must test for emptiness themselves.
bool satirOku(std::string& satir) {
    if (!std::getline(std::cin, satir))
        return false;
    // Input with CRLF line ends leaves the carriage return behind: "abc\r\n" arrives as "abc\r"
    // and becomes "abc". Otherwise the invisible character would become part of the name or
    // password.
    if (!satir.empty() && satir.back() == '\r')
        satir.pop_back();
    return true;
}

// Reads a line from the terminal without showing it.
bool gizliOku(const QString& soru, std::string& satir) {
    yaz(soru);
    termios eski{};
    // Fails when standard input is a pipe or a file; the line is then read as it comes and no
    // terminal settings are touched.
    const bool terminal = tcgetattr(STDIN_FILENO, &eski) == 0;
    if (terminal) {
        termios yeni = eski;
        // Only echoing is switched off, so line editing and Ctrl+C keep working while the password
        // is typed.
        yeni.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &yeni);
    }
    const bool ok = satirOku(satir);
    // Done before the result is returned, so a failed read gets its echo back too. The user's
    // Enter was not shown, hence the newline written here.
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &eski);
        yaz(QStringLiteral("\n"));
    }
    return ok;
}

// The user name from --kullanici or asked for; nothing when it cannot be had.
std::optional<QString> kullaniciAdiOku(bool verildi, const QString& verilen) {
    QString nick = verilen;
    // Whether the option was given decides this, not whether its value is empty: an empty
    // --kullanici value is not asked for again but refused by the check below.
    if (!verildi) {
        std::string satir;
        yaz(QStringLiteral("Yöneticinin kullanıcı adı: "));
        if (!satirOku(satir)) {
            yaz(QStringLiteral("\nKullanıcı adı okunamadı.\n"));
            return std::nullopt;
        }
        // The bytes are taken as UTF-8, so Turkish letters survive when the terminal uses that
        // encoding.
        nick = QString::fromStdString(satir);
    }
    if (nick.isEmpty()) {
        yaz(QStringLiteral("Kullanıcı adı boş olamaz.\n"));
        return std::nullopt;
    }
    return nick;
}

// The password as one line of standard input, or typed twice without being shown.
// `sonuc` says what was not done when the two do not match.
std::optional<QString> parolaOku(bool stdinden, const QString& sonuc) {
    std::string satir;
    // No prompt and no repetition in this mode. If the name is read from standard input as well,
    // its line comes first, because every caller asks for the name before the password:
    // "yonetici\nparola\n" gives the name yonetici and the password parola.
    if (stdinden) {
        if (!satirOku(satir)) {
            yaz(QStringLiteral("Parola standart girdiden okunamadı.\n"));
            return std::nullopt;
        }
    } else {
        std::string ikinci;
        // The second prompt appears only if the first read succeeded, because || stops at the
        // first failure.
        if (!gizliOku(QStringLiteral("Parola: "), satir) ||
            !gizliOku(QStringLiteral("Parola (yeniden): "), ikinci)) {
            yaz(QStringLiteral("Parola okunamadı.\n"));
            return std::nullopt;
        }
        // Compared before the emptiness check, so two empty lines match here and are refused below
        // as an empty password.
        if (satir != ikinci) {
            yaz(QStringLiteral("Girilen iki parola aynı değil; %1.\n").arg(sonuc));
            return std::nullopt;
        }
    }
    const QString metin = QString::fromStdString(satir);
    if (metin.isEmpty()) {
        yaz(QStringLiteral("Parola boş olamaz.\n"));
        return std::nullopt;
    }
    return metin;
}

// Shared by the early check and the insert in yoneticiEkle, so a taken name is reported the same
// way at whichever point it is noticed.
QString alinmisMesaj(const QString& nick) {
    return QStringLiteral("\"%1\" kullanıcı adı zaten bir personelde kayıtlı; yönetici "
                          "eklenmedi. Başka bir kullanıcı adı seçin.\n")
        .arg(nick);
}

// Adds an administrator to the existing db.mdb, or with `sunucu` to that server database;
// every refusal leaves the database as it was.
int yoneticiEkle(bool nickVerildi, const QString& verilenNick, bool parolaStdin,
                 const QString& sunucu = {}) {
    // An empty `sunucu` stands for the local file. main refuses an empty --postgresql value, so a
    // server request cannot end up here by mistake.
    if (sunucu.isEmpty() && !secenekler::var(kDosya)) {
        yaz(QStringLiteral("Bu klasörde db.mdb yok; yönetici eklenecek veritabanı bulunamadı. "
                           "Yeni bir veritabanı için kutuphane-kur'u --yonetici-ekle olmadan "
                           "çalıştırın.\n"));
        return kHata;
    }
    QString ad = kDosya;
    // Filled at one of two points: before the file is opened, or, for a server, only once the
    // connection works and the tables are there. Past both branches it holds a value.
    std::optional<QString> nick;
    if (sunucu.isEmpty()) {
        nick = kullaniciAdiOku(nickVerildi, verilenNick);
        if (!nick)
            return kHata;
    }
    try {
        db::Connection baglanti;
        if (sunucu.isEmpty()) {
            try {
                // The inner handler exists to append the advice for the kind of refusal; other
                // database errors go on to the handler at the end of the function.
                baglanti.Open(kDosya, bagTablolari());
            } catch (const db::FileRefused& e) {
                const QString ne = dosyaIcinYapilacak(e.kind());
                yaz(QStringLiteral("Yönetici eklenemedi: %1%2\n")
                        .arg(e.message(), ne.isEmpty() ? QString() : QLatin1Char(' ') + ne));
                return kHata;
            }
        } else {
            baglanti.OpenServer(sunucu);
            // From here on messages name the database by the connection's path() instead of the
            // connection string the user typed.
            ad = baglanti.path();
            // Adding an administrator never creates tables, so an empty server database is refused
            // before anything is asked.
            if (!sema::tablolarVar(baglanti)) {
                yaz(QStringLiteral("%1 veritabanında kütüphanenin tabloları yok; yönetici "
                                   "eklenmedi. Önce kutuphane-kur --postgresql ile kurun.\n")
                        .arg(ad));
                return kHata;
            }
            nick = kullaniciAdiOku(nickVerildi, verilenNick);
            if (!nick)
                return kHata;
        }
        // Said before the password is asked for; the insert below checks again, in
        // case the name was taken meanwhile. The equality is the sign-in's own.
        {
            // The braces end the query's life before the password prompt, so no open statement
            // waits on the database while the user types.
            QSqlQuery sorgu = db::runStatement(
                &baglanti, QStringLiteral("SELECT count(*) FROM personel WHERE nick = ?"), {},
                {*nick});
            if (db::nextRow(sorgu) && sorgu.value(0).toInt() > 0) {
                yaz(alinmisMesaj(*nick));
                return kHata;
            }
        }
        const auto parolaMetni = parolaOku(parolaStdin, QStringLiteral("yönetici eklenmedi"));
        if (!parolaMetni)
            return kHata;
        // Receives the number of rows inserted, which is the only sign of whether the name was
        // still free.
        int eklenen = 0;
        // Check and insert are one statement: the SELECT yields its row only if no staff member
        // has this nick. The values are bound by position, so their order must follow the column
        // list, and the nick appears twice, third for the column and sixth for the condition. What
        // is stored is the result of parola::ozetle, not the typed text.
        db::runWrite(&baglanti,
                     QStringLiteral("INSERT INTO personel (ad_soyad, gorev, nick, sifre, "
                                    "giris_tarih) SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS "
                                    "(SELECT 1 FROM personel WHERE nick = ?)"),
                     {},
                     {QStringLiteral("Yönetici"), 1, *nick, parola::ozetle(*parolaMetni),
                      tarih::bugun(), *nick},
                     &eklenen);
        // Zero rows means the name was taken after the count above; nothing was written, so the
        // refusal is the same.
        if (eklenen != 1) {
            yaz(alinmisMesaj(*nick));
            return kHata;
        }
        if (sunucu.isEmpty())
            yaz(QStringLiteral("db.mdb dosyasına yönetici eklendi: %1\n").arg(*nick));
        else
            yaz(QStringLiteral("%1 veritabanına yönetici eklendi: %2\n").arg(ad, *nick));
    } catch (const db::Error& e) {
        yaz(QStringLiteral("Yönetici eklenemedi: %1\n").arg(e.message()));
        return kHata;
    } catch (const std::exception& e) {
        // Other exceptions carry their text as plain bytes, read here in the local encoding,
        // unlike the ready QString of db::Error.
        yaz(QStringLiteral("Yönetici eklenemedi: %1\n").arg(QString::fromLocal8Bit(e.what())));
        return kHata;
    }
    return 0;
}

// An empty list prints nothing, not even the heading, so sunucudaKur can call this whether or not
// --ornek was given.
void ornekPersoneliYaz(const QList<ornek::Personel>& personel) {
    if (personel.isEmpty())
        return;
    yaz(QStringLiteral("Örnek personel (parolaları yöneticinin parolasıyla aynıdır):\n"));
    for (const auto& p : personel)
        yaz(QStringLiteral("  %1 (görev %2)\n").arg(p.nick).arg(p.gorev));
}

// Makes the tables, the roles, the administrator and the sample library in the empty
// server database `bilgi` names, all in one transaction.
int sunucudaKur(const QString& bilgi, bool nickVerildi, const QString& verilenNick,
                bool parolaStdin, bool ornekVeri) {
    // Used both for the early check and for the exception from the set-up, so each gives the same
    // message and exit status.
    auto varOlan = [](const QString& ad) {
        yaz(QStringLiteral("%1 veritabanında kütüphanenin tabloları zaten var; var olan "
                           "veritabanına dokunulmadı.\n")
                .arg(ad));
        return kVarOlan;
    };
    try {
        db::Connection baglanti;
        baglanti.OpenServer(bilgi);
        // Said before the password is asked for; the set-up checks again under its lock.
        if (sema::tablolarVar(baglanti))
            return varOlan(baglanti.path());
        const auto okunanNick = kullaniciAdiOku(nickVerildi, verilenNick);
        if (!okunanNick)
            return kHata;
        const auto parolaMetni = parolaOku(parolaStdin, QStringLiteral("veritabanı kurulmadı"));
        if (!parolaMetni)
            return kHata;
        // Filled inside the callback but printed only after the set-up has returned, so a failed
        // run never lists staff that do not exist.
        QList<ornek::Personel> personel;
        try {
            // The administrator and the sample rows are written through the connection handed to
            // the callback, as part of the same set-up as the tables. Writing them after the call
            // could leave tables in place with nobody able to sign in.
            sema::sunucudaOlustur(baglanti, [&](db::Connection& b) {
                kurulum::yoneticiYaz(b, *okunanNick, *parolaMetni);
                if (ornekVeri)
                    personel = ornek::ekle(b, ornek::Boyut{}, *parolaMetni, tarih::simdi().date());
            });
        } catch (const sema::VarOlanVeritabani&) {
            // Another run made the tables between the first check and the lock, while the name and
            // password were being typed.
            return varOlan(baglanti.path());
        }
        yaz(QStringLiteral("%1 veritabanı kuruldu. Yönetici: %2\n")
                .arg(baglanti.path(), *okunanNick));
        ornekPersoneliYaz(personel);
    } catch (const db::Error& e) {
        yaz(QStringLiteral("Veritabanı kurulamadı: %1\n").arg(e.message()));
        return kHata;
    } catch (const std::exception& e) {
        yaz(QStringLiteral("Veritabanı kurulamadı: %1\n").arg(QString::fromLocal8Bit(e.what())));
        return kHata;
    }
    return 0;
}

// Copies the db.mdb of this folder into the empty server database `bilgi` names.
int sunucuyaAktar(const QString& bilgi) {
    // isFile follows symbolic links and is false for a directory or a broken link, so those are
    // turned away too, before the server is contacted.
    if (!QFileInfo(kDosya).isFile()) {
        yaz(QStringLiteral("Bu klasörde db.mdb yok; sunucuya aktarılacak veritabanı "
                           "bulunamadı.\n"));
        return kHata;
    }
    try {
        db::Connection baglanti;
        baglanti.OpenServer(bilgi);
        QList<std::pair<QString, qint64>> sayilar;
        try {
            // The qualified name matters: the copying is done by the function in kurulum, while
            // this one of the same name only reports. It returns a row count for each table it
            // lists.
            sayilar = kurulum::sunucuyaAktar(kDosya, baglanti);
        } catch (const sema::VarOlanVeritabani&) {
            // Caught here, inside the outer try, so that an occupied database ends with kVarOlan
            // and not with kHata as other failures do.
            yaz(QStringLiteral("%1 veritabanında kütüphanenin tabloları zaten var; var olan "
                               "veritabanına dokunulmadı, hiçbir şey aktarılmadı.\n")
                    .arg(baglanti.path()));
            return kVarOlan;
        }
        yaz(QStringLiteral("db.mdb, %1 veritabanına aktarıldı:\n").arg(baglanti.path()));
        for (const auto& [tablo, sayi] : sayilar)
            yaz(QStringLiteral("  %1: %2 satır\n").arg(tablo).arg(sayi));
    } catch (const db::Error& e) {
        yaz(QStringLiteral("Aktarılamadı; sunucu veritabanı olduğu gibi kaldı: %1\n")
                .arg(e.message()));
        return kHata;
    } catch (const std::exception& e) {
        yaz(QStringLiteral("Aktarılamadı; sunucu veritabanı olduğu gibi kaldı: %1\n")
                .arg(QString::fromLocal8Bit(e.what())));
        return kHata;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    secenekler::Ayristirici secenek(
        QStringLiteral("kutuphane-kur"),
        QStringLiteral("Bulunulan klasörde yeni bir db.mdb kurar ve ilk yöneticiyi ekler;\n"
                       "--postgresql ile aynısını bir PostgreSQL sunucusundaki boş bir\n"
                       "veritabanına kurar; --yonetici-ekle ile var olan veritabanına bir\n"
                       "yönetici ekler; --aktar ile db.mdb dosyasını sunucuya taşır.\n"));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("kullanici"),
        QStringLiteral("yöneticinin kullanıcı adı (verilmezse sorulur)"), QStringLiteral("AD")));
    // Has no value name, so it is a plain switch. No option carries the password itself, which
    // keeps it out of the process's argument list.
    secenek.secenekEkle(
        QCommandLineOption(QStringLiteral("parola-stdin"),
                           QStringLiteral("parolayı standart girdiden tek satır olarak okur")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("ornek"),
        QStringLiteral("örnek bir kütüphane (kitaplar, üyeler, personel, ödünçler) ekler")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("yonetici-ekle"),
        QStringLiteral("yeni veritabanı kurmaz, var olan db.mdb dosyasına (--postgresql ile o "
                       "sunucu veritabanına) bir yönetici ekler")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("postgresql"),
        QStringLiteral("db.mdb yerine bu sunucu veritabanına kurar (postgresql://kullanici@"
                       "sunucu/veritabani ya da service=AD; parola ~/.pgpass dosyasında)"),
        QStringLiteral("BAGLANTI")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("aktar"),
        QStringLiteral("--postgresql ile: yönetici eklemez, bu klasördeki db.mdb dosyasını "
                       "boş sunucu veritabanına aktarır")));
    // A returned value is the exit status of a run that ends at parsing; without one the run goes
    // on.
    if (const auto cikis = secenek.ayristir(app.arguments()))
        return *cikis;
    // Kept apart from the value, so that an option given with an empty value can be told from one
    // left out.
    const bool nickVerildi = secenek.verildi(QStringLiteral("kullanici"));
    QString nick = secenek.deger(QStringLiteral("kullanici"));
    const bool parolaStdin = secenek.verildi(QStringLiteral("parola-stdin"));
    const bool ornekVeri = secenek.verildi(QStringLiteral("ornek"));

    const bool yoneticiEkleVerildi = secenek.verildi(QStringLiteral("yonetici-ekle"));
    // The combinations are settled first, so the later call to sunucuyaAktar needs no further
    // checks: --postgresql is present, and the options that --aktar would have to ignore are not.
    if (secenek.verildi(QStringLiteral("aktar"))) {
        if (!secenek.verildi(QStringLiteral("postgresql")))
            return secenek.hata(QStringLiteral(
                "--aktar yalnızca --postgresql ile kullanılır: bu klasördeki db.mdb dosyasını "
                "o sunucu veritabanına aktarır."));
        if (yoneticiEkleVerildi || nickVerildi || parolaStdin || ornekVeri)
            return secenek.hata(QStringLiteral(
                "--aktar ile --yonetici-ekle, --kullanici, --parola-stdin ya da --ornek "
                "birlikte kullanılamaz: aktarım yönetici eklemez, db.mdb dosyasındaki personeli "
                "parolalarıyla birlikte taşır."));
    }
    // Every path in this block returns, so the code after it deals only with db.mdb in the current
    // directory.
    if (secenek.verildi(QStringLiteral("postgresql"))) {
        if (yoneticiEkleVerildi && ornekVeri)
            return secenek.hata(QStringLiteral(
                "--ornek ile --yonetici-ekle birlikte kullanılamaz: örnek kütüphane yalnızca "
                "yeni kurulan bir veritabanına eklenir."));
        // Trimmed before the test, so a value of spaces alone is refused too. An empty string
        // passed on would make yoneticiEkle work on the local file instead of the server.
        const QString bilgi = secenek.deger(QStringLiteral("postgresql")).trimmed();
        if (bilgi.isEmpty())
            return secenek.hata(QStringLiteral("--postgresql seçeneğinin değeri boş olamaz."));
        if (secenek.verildi(QStringLiteral("aktar")))
            return sunucuyaAktar(bilgi);
        if (yoneticiEkleVerildi)
            return yoneticiEkle(nickVerildi, nick, parolaStdin, bilgi);
        return sunucudaKur(bilgi, nickVerildi, nick, parolaStdin, ornekVeri);
    }

    // Must come before the existence check below: this mode needs a db.mdb, while a new set-up
    // must not find one.
    if (yoneticiEkleVerildi) {
        if (ornekVeri)
            return secenek.hata(QStringLiteral(
                "--ornek ile --yonetici-ekle birlikte kullanılamaz: örnek kütüphane yalnızca "
                "yeni kurulan bir veritabanına eklenir."));
        return yoneticiEkle(nickVerildi, nick, parolaStdin);
    }

    // Tested before any question, so the user does not type a name and password for a set-up that
    // cannot happen.
    if (secenekler::var(kDosya))
        return varOlaniAnlat();

    const auto okunanNick = kullaniciAdiOku(nickVerildi, nick);
    if (!okunanNick)
        return kHata;
    nick = *okunanNick;
    const auto parolaMetni = parolaOku(parolaStdin, QStringLiteral("veritabanı kurulmadı"));
    if (!parolaMetni)
        return kHata;

    // A db.mdb may have appeared while the user was typing. yeniDosya then throws
    // VarOlanVeritabani, and the user gets the same explanation as from the check above.
    try {
        kurulum::yeniDosya(kDosya, nick, *parolaMetni, ornekVeri);
    } catch (const sema::VarOlanVeritabani&) {
        return varOlaniAnlat();
    } catch (const kurulum::YerlestirilemediHatasi& e) {
        // This message is printed as it stands, without the "could not be set up" prefix that
        // other database errors get.
        yaz(e.message() + QLatin1Char('\n'));
        return kHata;
    } catch (const db::Error& e) {
        yaz(QStringLiteral("Veritabanı kurulamadı: %1\n").arg(e.message()));
        return kHata;
    }
    yaz(QStringLiteral("db.mdb kuruldu. Yönetici: %1\n").arg(nick));
    // The sample staff are asked for from the finished file, whereas sunucudaKur collects them
    // while the rows are being added.
    if (ornekVeri)
        ornekPersoneliYaz(ornek::personeli(kDosya, nick));
    return 0;
}
