// A second running copy of the program, for tests that need another process.
//
//   kutuphane-test-yazici DOSYA ADET [--bekle]
//     Posts loans through the program's own table dataset, one commit each, and prints
//     the number of every loan once it is in the file. ADET loans (0: without end,
//     until killed); with --bekle it then prints "bitti" and keeps the file open until
//     a line arrives on standard input.
//
//   kutuphane-test-yazici --kitap DOSYA KATEGORI ADET [--bekle]
//     Another desk at the book register: the program's own objects, headless, on
//     DOSYA (a file named db.mdb; the program opens the one of its current folder).
//     Saves ADET books of category KATEGORI through the register's add panel, as a
//     user would, and prints the shelf code of each once it is in the file. With
//     --bekle it first prints "hazir" and waits for a line on standard input, so that
//     several desks can start saving at the same moment. Exit status 1 when a save
//     fails (its box on standard error), 2 for wrong arguments.
//
//   kutuphane-test-yazici --odunc DOSYA KITAPLAR SANIYE
//     A circulation desk: the program's own objects, headless, on DOSYA (db.mdb),
//     signed in as staff member 1. For SANIYE seconds (0: until killed) lends books
//     1..KITAPLAR, chosen at random, to member 1 and takes them back, through the
//     circulation window's consoles, as fast as it can. Prints "VER <kitap> <islem no>"
//     or "AL <kitap>" once each is in the file; a refusal (already lent, not lent)
//     prints nothing. Exit status 1 on any other box (on standard error), 2 for wrong
//     arguments. With --eski the desk does the same the old way instead, to show what
//     the tests catch: the same checks and writes as separate statements, each
//     committed on its own, with no transaction around them.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit7.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

int oduncYaz(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const int adet = args.at(2).toInt();
    const bool bekle = args.contains(QStringLiteral("--bekle"));
    try {
        Tbag veri(nullptr, args.at(1));
        db::Table* t = veri.islemtb;
        t->Last();
        for (int i = 0; adet == 0 || i < adet; ++i) {
            t->Insert();
            t->FieldByName(QStringLiteral("islem_tarih")).SetAsString(QStringLiteral("17.12.2026"));
            t->FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
            t->FieldByName(QStringLiteral("uye_no")).SetAsInteger(1 + i % 50);
            t->FieldByName(QStringLiteral("kitap_no")).SetAsInteger(1 + i % 70);
            t->FieldByName(QStringLiteral("personel_no")).SetAsInteger(1);
            t->Post();
            std::printf("%d\n", t->FieldByName(QStringLiteral("no")).AsInteger());
            std::fflush(stdout);
        }
        // Idle, as the program is between two handlers: what it wrote goes back into
        // the file.
        QCoreApplication::processEvents();
        if (bekle) {
            std::printf("bitti\n");
            std::fflush(stdout);
            std::string satir;
            std::getline(std::cin, satir);
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

// Clicks a button as the user does; false when it cannot be clicked or its handler
// ended in a box (an error, here).
bool tikla(QPushButton* dugme) {
    const qsizetype kutular = ui::app().boxes().size();
    if (!dugme->isEnabled())
        return false;
    dugme->click();
    if (ui::app().boxes().size() == kutular)
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(dugme->objectName()),
                 qPrintable(ui::app().boxes().constLast().text));
    return false;
}

// Chooses the category numbered `kategori` in the add panel's list, as a pick with the
// mouse does.
bool kategoriSec(ui::DBLookupComboBox* liste, int kategori) {
    for (int i = 0; i < liste->count(); ++i) {
        liste->setCurrentIndex(i);
        if (liste->keyValue().toString() == QString::number(kategori)) {
            emit liste->activated(i);
            return liste->keyValue().toString() == QString::number(kategori);
        }
    }
    std::fprintf(stderr, "%d numaralı kategori listede yok.\n", kategori);
    return false;
}

int kitaplariKaydet(int kategori, int adet, bool bekle) {
    Form7->Show();
    if (bekle) {
        std::printf("hazir\n");
        std::fflush(stdout);
        std::string satir;
        std::getline(std::cin, satir);
    }
    for (int i = 0; i < adet; ++i) {
        if (!tikla(Form7->Button1))
            return 1;
        Form7->DBEdit1->SetText(QStringLiteral("Kitap %1").arg(i + 1));
        if (!kategoriSec(Form7->DBLookupComboBox1, kategori))
            return 1;
        Form7->DBEdit2->SetText(QStringLiteral("Yazar %1").arg(QCoreApplication::applicationPid()));
        if (!tikla(Form7->Button7))
            return 1;
        if (Form7->Panel1->isVisibleTo(Form7) || bag->kitaptb->state() != db::State::Browse) {
            std::fprintf(stderr, "Kitap kaydedilmedi.\n");
            return 1;
        }
        std::printf("%s\n",
                    qPrintable(bag->kitaptb->FieldByName(QStringLiteral("raf")).AsString()));
        std::fflush(stdout);
    }
    return 0;
}

int kitapYaz(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const QFileInfo dosya(args.at(2));
    bool kategoriSayi = false;
    bool adetSayi = false;
    const int kategori = args.at(3).toInt(&kategoriSayi);
    const int adet = args.at(4).toInt(&adetSayi);
    if (!kategoriSayi || !adetSayi || adet < 0 || dosya.fileName() != QLatin1String("db.mdb"))
        return 2;
    QDir::setCurrent(dosya.absolutePath());
    int sonuc = 0;
    try {
        uygulama::olustur();
        sonuc = kitaplariKaydet(kategori, adet, args.contains(QStringLiteral("--bekle")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        sonuc = 1;
    }
    uygulama::yokEt();
    return sonuc;
}

enum class Sonuc { Tamam, Ret, Hata };

// Clicks a console button; a refusal the desk expects (one of `retler`) is not an
// error, any other box is.
Sonuc dene(QPushButton* dugme, const QStringList& retler) {
    const qsizetype kutular = ui::app().boxes().size();
    dugme->click();
    // Idle between two handlers, as the running program is.
    QCoreApplication::processEvents();
    if (ui::app().boxes().size() == kutular)
        return Sonuc::Tamam;
    const QString metin = ui::app().boxes().constLast().text;
    if (retler.contains(metin))
        return Sonuc::Ret;
    std::fprintf(stderr, "%s: %s\n", qPrintable(dugme->objectName()), qPrintable(metin));
    return Sonuc::Hata;
}

int oduncDongusu(int kitaplar, int saniye) {
    const QStringList verilemez = {QStringLiteral("Bu Kitap Zaten Ödünç Verilmiş!")};
    const QStringList alinamaz = {
        QStringLiteral("Bu Kitabın İadesi Olamaz! Bu Kitap Verilmiş Gözükmüyor.")};
    oturum_personel_no = 1;
    Form10->Show();
    QElapsedTimer sure;
    sure.start();
    while (saniye == 0 || sure.elapsed() < saniye * 1000LL) {
        const int kitap = QRandomGenerator::global()->bounded(kitaplar) + 1;
        if (QRandomGenerator::global()->bounded(2) == 0) {
            // A refused loan stays pending in the console, as for the user, who types
            // another number over it.
            if (bag->islemtb->state() != db::State::Insert && !tikla(Form10->Button1))
                return 1;
            Form10->DBEdit1->SetText(QString::number(kitap));
            Form10->DBEdit2->SetText(QStringLiteral("1"));
            const Sonuc s = dene(Form10->Button2, verilemez);
            if (s == Sonuc::Hata)
                return 1;
            if (s == Sonuc::Tamam) {
                std::printf("VER %d %d\n", kitap,
                            bag->islemtb->FieldByName(QStringLiteral("no")).AsInteger());
                std::fflush(stdout);
            }
        } else {
            if (!tikla(Form10->Button4))
                return 1;
            Form10->Edit2->setText(QString::number(kitap));
            const Sonuc s = dene(Form10->Button3, alinamaz);
            if (s == Sonuc::Hata)
                return 1;
            if (s == Sonuc::Tamam) {
                std::printf("AL %d\n", kitap);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

// The old way: every check and write its own statement, each committed alone.
int eskiDongu(int kitaplar, int saniye) {
    db::Query q(bag->baglanti);
    const auto say = [&q](const QString& sql, int no) {
        q.Close();
        q.ClearParams();
        q.SetCommandText(sql);
        q.SetParam(QStringLiteral("no"), no);
        q.Open();
        return q.RecordCount();
    };
    const auto yaz = [](const QString& sql, const QMap<QString, QVariant>& degerler) {
        db::Query y(bag->baglanti);
        y.SetCommandText(sql);
        for (auto it = degerler.cbegin(); it != degerler.cend(); ++it)
            y.SetParam(it.key(), it.value());
        y.ExecSQL();
    };
    QElapsedTimer sure;
    sure.start();
    while (saniye == 0 || sure.elapsed() < saniye * 1000LL) {
        const int kitap = QRandomGenerator::global()->bounded(kitaplar) + 1;
        if (QRandomGenerator::global()->bounded(2) == 0) {
            if (say(QStringLiteral("select * from kitap where no = :no and durum = 1"), kitap))
                continue;
            db::Table* islem = bag->islemtb;
            islem->Insert();
            islem->FieldByName(QStringLiteral("kitap_no")).SetAsInteger(kitap);
            islem->FieldByName(QStringLiteral("uye_no")).SetAsInteger(1);
            islem->FieldByName(QStringLiteral("personel_no")).SetAsInteger(1);
            islem->FieldByName(QStringLiteral("islem_tarih")).SetAsString(tarih::bugun());
            islem->FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
            islem->Post();
            yaz(QStringLiteral("update kitap set durum = 1 where no = :no"), {{"no", kitap}});
            std::printf("VER %d %d\n", kitap, islem->FieldByName(QStringLiteral("no")).AsInteger());
        } else {
            if (!say(QStringLiteral("select * from islem where kitap_no = :no and iade_tarih = "
                                    "'0'"),
                     kitap))
                continue;
            const int islemNo = q.Fields(0).AsInteger();
            yaz(QStringLiteral("update islem set iade_tarih = :tarih, gunu_dolan = '0' where "
                               "no = :no"),
                {{"tarih", tarih::bugun()}, {"no", islemNo}});
            yaz(QStringLiteral("update kitap set durum = 0 where no = :no"), {{"no", kitap}});
            std::printf("AL %d\n", kitap);
        }
        std::fflush(stdout);
    }
    return 0;
}

int oduncMasasi(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const QFileInfo dosya(args.at(2));
    bool kitapSayi = false;
    bool saniyeSayi = false;
    const int kitaplar = args.at(3).toInt(&kitapSayi);
    const int saniye = args.at(4).toInt(&saniyeSayi);
    if (!kitapSayi || !saniyeSayi || kitaplar < 1 || saniye < 0 ||
        dosya.fileName() != QLatin1String("db.mdb"))
        return 2;
    QDir::setCurrent(dosya.absolutePath());
    int sonuc = 0;
    try {
        uygulama::olustur();
        sonuc = args.contains(QStringLiteral("--eski")) ? eskiDongu(kitaplar, saniye)
                                                        : oduncDongusu(kitaplar, saniye);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        sonuc = 1;
    }
    uygulama::yokEt();
    return sonuc;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--kitap") == 0)
        return kitapYaz(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--odunc") == 0)
        return oduncMasasi(argc, argv);
    return oduncYaz(argc, argv);
}
