// The first-start window: what it refuses, the library it makes (and that its
// administrator can sign in to), giving up, failures, and choosing another folder.
#include "app/ilk_kurulum.h"
#include "app/olustur.h"
#include "data/parola.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "uitest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

// A file that cannot be opened gives a null string, which compares equal to an empty one; callers
// that must tell the two apart have to check that the file exists.
QString oku(const QString& yol) {
    QFile f(yol);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// QVERIFY returns from this helper alone: a failed open marks the test as failed, but the caller
// runs on. The file is closed when f goes out of scope.
void yaz(const QString& yol, const QByteArray& icerik) {
    QFile f(yol);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(icerik);
}

// Every entry of a folder, hidden ones too (a leftover temporary file would be one).
QStringList girdiler(const QString& klasor) {
    // A folder that does not exist gives an empty list as well, so an empty result does not prove
    // that the folder is there.
    return QDir(klasor).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The personel row of `nick` in the db.mdb at `dosya`: role and stored password.
std::optional<std::pair<int, QString>> personel(const QString& dosya, const QString& nick) {
    // Opens a connection of its own, apart from the window's, so it reads what really reached the
    // file. No such user gives nullopt, which callers must check before using the pair.
    db::Connection baglanti;
    baglanti.Open(dosya);
    QSqlQuery sorgu = db::runStatement(
        &baglanti, QStringLiteral("SELECT gorev, sifre FROM personel WHERE nick = ?"), {}, {nick});
    if (!db::nextRow(sorgu))
        return std::nullopt;
    return std::make_pair(sorgu.value(0).toInt(), sorgu.value(1).toString());
}

// The table name is put into the text because SQL placeholders stand for values, not names; pass
// fixed names alone. If no row comes back the result is -1, which cannot be mistaken for an empty
// table.
int satirSayisi(const QString& dosya, const QString& tablo) {
    db::Connection baglanti;
    baglanti.Open(dosya);
    QSqlQuery sorgu =
        db::runStatement(&baglanti, QStringLiteral("SELECT count(*) FROM %1").arg(tablo));
    return db::nextRow(sorgu) ? sorgu.value(0).toInt() : -1;
}

} // namespace

// The window works on the current folder and on paths taken from the environment, so init() points
// both into a temporary tree and cleanup() puts them back. A test opens the window with ac(),
// fills it with doldur(), presses the button with kurBas(), then looks at the result, the boxes
// and what lies in the folders.
class IlkKurulumTest : public QObject {
    Q_OBJECT

    // A temporary tree: lib/ is the current folder, home/ is HOME and config/ is
    // XDG_CONFIG_HOME, so nothing of the real user's is read or written.
    std::unique_ptr<QTemporaryDir> kok;
    std::unique_ptr<uitest::Boxes> boxes;
    std::unique_ptr<IlkKurulum> pencere;
    QString eskiKlasor;
    QByteArray eskiHome, eskiXdg;

    QString yol(const QString& ad) const { return kok->filePath(ad); }
    // Where the chosen folder is recorded while XDG_CONFIG_HOME is set; klasorSecilir also covers
    // the place used without it.
    QString ayar() const { return yol(QStringLiteral("config/kutuphane/klasor")); }

    // The folder chooser is replaced by one that aborts the run, as a real dialog would hang it. A
    // test that chooses a folder must set its own chooser after this call, or it is overwritten.
    void ac() {
        pencere = std::make_unique<IlkKurulum>();
        pencere->setKlasorSorucu([](QWidget*, const QString&) -> QString {
            qFatal("the real folder dialog was asked for");
            return {};
        });
        QVERIFY(uitest::showActive(pencere.get()));
    }

    // Typing adds to what a box already holds, as duzeltilipKurulur relies on, so call this once
    // for each window.
    void doldur(const QString& nick, const QString& p1, const QString& p2, bool ornek = false) {
        uitest::type(pencere->kullaniciKutusu, nick);
        uitest::type(pencere->parolaKutusu, p1);
        uitest::type(pencere->parolaTekrarKutusu, p2);
        pencere->ornekKutusu->setChecked(ornek);
    }

    void kurBas() { QVERIFY(uitest::click(pencere.get(), QStringLiteral("kur"))); }

    // Both halves count: a window that is hidden, or one that was accepted, has not stayed open
    // for another try.
    bool acikKaldi() const {
        return pencere->isVisible() && pencere->result() != QDialog::Accepted;
    }

private slots:
    void init() {
        kok = std::make_unique<QTemporaryDir>();
        QVERIFY(kok->isValid());
        for (const char* ad : {"lib", "home", "config"})
            QVERIFY(QDir(kok->path()).mkdir(QString::fromLatin1(ad)));
        // The old folder and both variables are saved before anything is changed, since cleanup()
        // has nothing else to restore them from.
        eskiKlasor = QDir::currentPath();
        QVERIFY(QDir::setCurrent(yol(QStringLiteral("lib"))));
        eskiHome = qgetenv("HOME");
        eskiXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", yol(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", yol(QStringLiteral("config")).toUtf8());
        boxes = std::make_unique<uitest::Boxes>();
    }
    void cleanup() {
        // Runs after every test, though kurar alone builds the program; its forms go before the
        // window and the box recorder.
        uygulama::yokEt();
        pencere.reset();
        boxes.reset();
        // The current folder is left before kok is deleted, because some systems refuse to remove
        // a folder that is in use as the current one.
        QDir::setCurrent(eskiKlasor);
        qputenv("HOME", eskiHome);
        // A null value means that the variable was not set, which is not the same as set but
        // empty; it is removed again and not set to "".
        if (eskiXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", eskiXdg);
        kok.reset();
    }

    void pencereninGorunusu() {
        ac();
        QCOMPARE(pencere->windowTitle(), QStringLiteral("Kütüphane Kurulumu"));
        QCOMPARE(pencere->klasorYazisi->text(),
                 QDir::toNativeSeparators(yol(QStringLiteral("lib"))));
        QCOMPARE(pencere->parolaKutusu->echoMode(), QLineEdit::Password);
        QCOMPARE(pencere->parolaTekrarKutusu->echoMode(), QLineEdit::Password);
        QCOMPARE(pencere->kullaniciKutusu->echoMode(), QLineEdit::Normal);
        QVERIFY(!pencere->ornekKutusu->isChecked());
        // The default button of a dialog is the one pressed by Enter, so the form can be finished
        // from the keyboard.
        QVERIFY(pencere->kur->isDefault());
        QVERIFY(!pencere->uyari->isVisible());
    }

    void eksikBilgi_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("p1");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<QString>("uyari");
        const QString kullanici = QStringLiteral("Yöneticinin kullanıcı adını yazın.");
        const QString bos = QStringLiteral("Parola boş olamaz.");
        const QString farkli =
            QStringLiteral("Girilen iki parola aynı değil; parolayı iki kutuya da aynı yazın.");
        QTest::newRow("kullanıcı adı boş") << ""
                                           << "gizli"
                                           << "gizli" << kullanici;
        // Spaces alone count as no user name.
        QTest::newRow("kullanıcı adı yalnız boşluk") << "   "
                                                     << "gizli"
                                                     << "gizli" << kullanici;
        QTest::newRow("parola boş") << "yonetici"
                                    << ""
                                    << "" << bos;
        // The two differ in one letter, "i" against "ı", so a comparison that folds the Turkish
        // letters together would fail here.
        QTest::newRow("parolalar farklı") << "yonetici"
                                          << "gizli"
                                          << "gizlı" << farkli;
        // The boxes are empty and different at once; the message about the empty password must win
        // over the one about the difference.
        QTest::newRow("yalnız tekrar yazılmış") << "yonetici"
                                                << ""
                                                << "gizli" << bos;
        QTest::newRow("tekrar eksik") << "yonetici"
                                      << "gizli"
                                      << "" << farkli;
    }
    void eksikBilgi() {
        QFETCH(QString, nick);
        QFETCH(QString, p1);
        QFETCH(QString, p2);
        QFETCH(QString, uyari);
        ac();
        doldur(nick, p1, p2);
        kurBas();
        QVERIFY(acikKaldi());
        QVERIFY(pencere->uyari->isVisible());
        QCOMPARE(pencere->uyari->text(), uyari);
        // A slip in the form is told inside the window, without a box, and before anything is
        // written: the folder must still be empty.
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(girdiler(QDir::currentPath()), QStringList());
    }

    // Fixed and tried again, the same window makes the library and the warning goes.
    void duzeltilipKurulur() {
        ac();
        doldur(QStringLiteral("yonetici"), QStringLiteral("gizli"), QStringLiteral("gizl"));
        kurBas();
        QVERIFY(pencere->uyari->isVisible());
        // The box still holds "gizl", so typing one letter makes it "gizli". This also shows that
        // the refused attempt did not clear what was typed.
        uitest::type(pencere->parolaTekrarKutusu, QStringLiteral("i"));
        kurBas();
        QCOMPARE(pencere->result(), int(QDialog::Accepted));
        QVERIFY(!pencere->uyari->isVisible());
        QVERIFY(QFileInfo::exists(QStringLiteral("db.mdb")));
    }

    void kurar_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("ornek");
        QTest::newRow("boş kütüphane") << "yonetici"
                                       << "gizli parola" << false;
        // Turkish letters in both name and password, so typing, storing, hashing and signing in
        // are tried beyond plain ASCII.
        QTest::newRow("örnek kütüphane") << "müdür"
                                         << "şifre ğüı" << true;
    }
    void kurar() {
        QFETCH(QString, nick);
        QFETCH(QString, sifre);
        QFETCH(bool, ornek);
        ac();
        doldur(nick, sifre, sifre, ornek);
        kurBas();
        // The sample library's staff are told by user name, the administrator not.
        QCOMPARE(boxes->count(), ornek ? 1 : 0);
        if (ornek) {
            QCOMPARE(boxes->last().kind, ui::BoxRecord::Kind::Message);
            db::Connection baglanti;
            baglanti.Open(QStringLiteral("db.mdb"));
            // The staff are read from the new database and looked up in the box one by one, so the
            // sample data can change without a change here.
            QSqlQuery sorgu = db::runStatement(
                &baglanti, QStringLiteral("SELECT nick FROM personel WHERE nick <> ?"), {}, {nick});
            int sayi = 0;
            while (db::nextRow(sorgu)) {
                ++sayi;
                QVERIFY2(boxes->last().text.contains(
                             QStringLiteral("  %1 (görev ").arg(sorgu.value(0).toString())),
                         qPrintable(boxes->last().text));
            }
            // Without this the loop could pass by finding no staff at all.
            QVERIFY(sayi > 0);
            QVERIFY(!boxes->last().text.contains(QStringLiteral("  %1 (").arg(nick)));
            QVERIFY(boxes->last().text.contains(QStringLiteral("yöneticinin parolasıyla aynı")));
        }
        QCOMPARE(pencere->result(), int(QDialog::Accepted));
        QVERIFY(!pencere->isVisible());
        // Only the database: nothing of its making is left beside it.
        QCOMPARE(girdiler(QDir::currentPath()), QStringList{QStringLiteral("db.mdb")});
        const auto satir = personel(QStringLiteral("db.mdb"), nick);
        QVERIFY(satir);
        // The administrator's role is stored as 1; the sign-in at the end shows that it leads to
        // the admin panel, Form3.
        QCOMPARE(satir->first, 1);
        // What is stored must be a hash and not the password as typed. It must match the right
        // password and, so that a check which accepts everything does not pass, refuse one with a
        // letter more.
        QVERIFY(parola::ozetMi(satir->second));
        QVERIFY(parola::dogrula(satir->second, sifre));
        QVERIFY(!parola::dogrula(satir->second, sifre + QLatin1Char('x')));
        if (ornek) {
            QVERIFY(satirSayisi(QStringLiteral("db.mdb"), QStringLiteral("kitap")) > 0);
            QVERIFY(satirSayisi(QStringLiteral("db.mdb"), QStringLiteral("uye")) > 0);
        } else {
            // Without the sample there are no books, and the one staff row is the administrator.
            QCOMPARE(satirSayisi(QStringLiteral("db.mdb"), QStringLiteral("kitap")), 0);
            QCOMPARE(satirSayisi(QStringLiteral("db.mdb"), QStringLiteral("personel")), 1);
        }
        // The folder was not changed, so no choice is recorded for the launcher.
        QVERIFY(!QFileInfo::exists(ayar()));

        // The normal start follows, and the administrator signs in to the admin panel.
        uygulama::olustur();
        QVERIFY(uitest::showActive(Form1));
        uitest::type(Form1->Edit1, nick);
        uitest::type(Form1->Edit2, sifre);
        QVERIFY(uitest::click(Form1, QStringLiteral("Button1")));
        QVERIFY(Form3->isVisible());
        // Signing in adds no box: the count is the same as after the set-up.
        QCOMPARE(boxes->count(), ornek ? 1 : 0);
    }

    void vazgecilir_data() {
        QTest::addColumn<int>("nasil");
        QTest::newRow("Vazgeç") << 0;
        QTest::newRow("pencereyi kapatmak") << 1;
        QTest::newRow("Esc") << 2;
    }
    void vazgecilir() {
        QFETCH(int, nasil);
        ac();
        // The form is filled in correctly, with the sample ticked, so that giving up is the one
        // thing that keeps the library from being made.
        doldur(QStringLiteral("yonetici"), QStringLiteral("gizli"), QStringLiteral("gizli"), true);
        if (nasil == 0)
            QVERIFY(uitest::click(pencere.get(), QStringLiteral("vazgec")));
        else if (nasil == 1)
            QVERIFY(pencere->close());
        else
            QTest::keyClick(pencere.get(), Qt::Key_Escape);
        QCOMPARE(pencere->result(), int(QDialog::Rejected));
        QVERIFY(!pencere->isVisible());
        // All three folders are looked at, so a stray database, a recorded choice or a hidden
        // leftover would be seen.
        QCOMPARE(girdiler(QDir::currentPath()), QStringList());
        QCOMPARE(girdiler(yol(QStringLiteral("config"))), QStringList());
        QCOMPARE(girdiler(yol(QStringLiteral("home"))), QStringList());
        QCOMPARE(boxes->count(), 0);
    }

    // A failing set-up says why in the error box, leaves no file of its own and keeps
    // the window open.
    void kurulamaz_data() {
        QTest::addColumn<int>("neden");
        QTest::addColumn<QString>("mesaj");
        // An empty mesaj is contained in every text, so for this row the check that counts is that
        // the box is not empty: the wording for a missing folder is left open.
        QTest::newRow("klasör silinmiş") << 0 << "";
        QTest::newRow("db.mdb arada oluşmuş") << 1 << "db.mdb zaten var";
    }
    void kurulamaz() {
        QFETCH(int, neden);
        QFETCH(QString, mesaj);
        ac();
        // Kept before the folder is removed, because the current path cannot be relied on once the
        // folder behind it is gone.
        const QString klasor = QDir::currentPath();
        // Both troubles are made after ac(), so the window opened on a good, empty folder and has
        // to notice the change when the button is pressed.
        if (neden == 0)
            QVERIFY(QDir(klasor).removeRecursively());
        else
            yaz(QStringLiteral("db.mdb"), "başkasının");
        doldur(QStringLiteral("yonetici"), QStringLiteral("gizli"), QStringLiteral("gizli"));
        kurBas();
        QVERIFY(acikKaldi());
        QCOMPARE(boxes->errors(), 1);
        QCOMPARE(boxes->last().caption, QStringLiteral("Hata"));
        QVERIFY(!boxes->last().text.isEmpty());
        QVERIFY2(boxes->last().text.contains(mesaj), qPrintable(boxes->last().text));
        if (neden == 0) {
            // The set-up must not bring the missing folder back.
            QVERIFY(!QFileInfo::exists(klasor));
        } else {
            QCOMPARE(girdiler(klasor), QStringList{QStringLiteral("db.mdb")});
            // A db.mdb that appeared meanwhile belongs to someone else: its content must be
            // unchanged, neither overwritten nor removed in tidying up after the failure.
            QCOMPARE(oku(QStringLiteral("db.mdb")), QStringLiteral("başkasının"));
        }
    }

    void klasorSecilir_data() {
        QTest::addColumn<QString>("icerik");
        QTest::addColumn<bool>("xdg");
        QTest::newRow("boş klasör") << "" << true;
        // Without XDG_CONFIG_HOME the file goes to .config under HOME, the fallback of the XDG
        // convention. The variable is removed before the window is made.
        QTest::newRow("boş klasör, XDG_CONFIG_HOME yok") << "" << false;
        QTest::newRow("db.mdb olan klasör") << "db.mdb" << true;
        QTest::newRow("db.baglanti olan klasör") << "db.baglanti" << true;
    }
    void klasorSecilir() {
        QFETCH(QString, icerik);
        QFETCH(bool, xdg);
        if (!xdg)
            qunsetenv("XDG_CONFIG_HOME");
        // Spaces and Turkish letters in the name try the path on its way through the current
        // folder, the window and the recorded file.
        const QString secilen = yol(QStringLiteral("Benim Ödünç Klasörüm"));
        QVERIFY(QDir().mkdir(secilen));
        if (!icerik.isEmpty())
            yaz(secilen + QLatin1Char('/') + icerik, "x");
        ac();
        QString baslangic;
        // Also keeps the folder the dialog would start in, which must be the one the window is
        // working on.
        pencere->setKlasorSorucu([&](QWidget*, const QString& b) {
            baslangic = b;
            return secilen;
        });
        QVERIFY(uitest::click(pencere.get(), QStringLiteral("klasorSec")));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(baslangic, yol(QStringLiteral("lib")));
        QCOMPARE(QDir::currentPath(), secilen);
        const QString ayarYolu =
            xdg ? ayar() : yol(QStringLiteral("home/.config/kutuphane/klasor"));
        // The record is the path and one newline, in UTF-8, with nothing else in the file.
        QCOMPARE(oku(ayarYolu), secilen + QLatin1Char('\n'));
        QCOMPARE(IlkKurulum::ayarDosyasi(), ayarYolu);
        if (!icerik.isEmpty()) {
            // The library there is opened as it is.
            QCOMPARE(pencere->result(), int(QDialog::Accepted));
            QCOMPARE(girdiler(secilen), QStringList{icerik});
            return;
        }
        QVERIFY(acikKaldi());
        QCOMPARE(pencere->klasorYazisi->text(), QDir::toNativeSeparators(secilen));
        doldur(QStringLiteral("yonetici"), QStringLiteral("gizli"), QStringLiteral("gizli"));
        kurBas();
        QCOMPARE(pencere->result(), int(QDialog::Accepted));
        QCOMPARE(girdiler(secilen), QStringList{QStringLiteral("db.mdb")});
        // The library went to the chosen folder alone; the one the program started in stays empty.
        QCOMPARE(girdiler(yol(QStringLiteral("lib"))), QStringList());
    }

    // Nothing chosen in the folder dialog, or a choice that cannot be taken: the folder
    // and the launcher's file stay as they were.
    void klasorDegismez_data() {
        QTest::addColumn<int>("durum");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("seçilmedi") << 0 << "";
        QTest::newRow("klasör yok") << 1 << "klasörüne girilemedi";
        QTest::newRow("ayar dosyası yazılamıyor") << 2 << "kaydedilemedi";
    }
    void klasorDegismez() {
        QFETCH(int, durum);
        QFETCH(QString, mesaj);
        const QString secilen = yol(QStringLiteral("başka"));
        if (durum != 1)
            QVERIFY(QDir().mkdir(secilen));
        if (durum == 2) {
            // A file where the configuration folder would go stops even root.
            yaz(yol(QStringLiteral("dosya")), "x");
            // The configuration path now runs through an ordinary file, so the folder for the
            // record cannot be created.
            qputenv("XDG_CONFIG_HOME", yol(QStringLiteral("dosya/alt")).toUtf8());
        }
        ac();
        pencere->setKlasorSorucu(
            [&](QWidget*, const QString&) { return durum == 0 ? QString() : secilen; });
        QVERIFY(uitest::click(pencere.get(), QStringLiteral("klasorSec")));
        QVERIFY(acikKaldi());
        // In the last case the chosen folder itself is fine, so this shows that a move which
        // cannot be recorded is not kept: the program and the launcher would otherwise disagree
        // about where the library is.
        QCOMPARE(QDir::currentPath(), yol(QStringLiteral("lib")));
        QCOMPARE(pencere->klasorYazisi->text(),
                 QDir::toNativeSeparators(yol(QStringLiteral("lib"))));
        QCOMPARE(girdiler(yol(QStringLiteral("config"))), QStringList());
        if (durum == 0) {
            QCOMPARE(boxes->count(), 0);
        } else {
            QCOMPARE(boxes->errors(), 1);
            QVERIFY2(boxes->last().text.contains(mesaj), qPrintable(boxes->last().text));
        }
        // The library is still made where the window says.
        doldur(QStringLiteral("yonetici"), QStringLiteral("gizli"), QStringLiteral("gizli"));
        kurBas();
        QCOMPARE(pencere->result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo::exists(yol(QStringLiteral("lib/db.mdb"))));
    }

    // The start from the desktop: the window only where no library is; giving up there
    // means the program does not go on.
    // Given up at the first start from the desktop: the folder the launcher made for it
    // goes again while empty; one with anything in it, or one the user had, stays.
    void vazgecilinceYeniKlasor_data() {
        QTest::addColumn<bool>("yeni");     // named by the launcher as made for this start
        QTest::addColumn<QString>("dosya"); // put in it meanwhile, "" for none
        QTest::addColumn<bool>("kalir");
        QTest::newRow("yeni ve boş") << true << "" << false;
        QTest::newRow("yeni, içine bir şey konmuş") << true << "not.txt" << true;
        QTest::newRow("kullanıcının klasörü") << false << "" << true;
    }
    void vazgecilinceYeniKlasor() {
        QFETCH(bool, yeni);
        QFETCH(QString, dosya);
        QFETCH(bool, kalir);
        const QString klasor = yol(QStringLiteral("home/Kütüphane"));
        QVERIFY(QDir().mkpath(klasor));
        // The program is started inside the folder, as gerekirseKur() looks for a library in the
        // current one.
        QVERIFY(QDir::setCurrent(klasor));
        if (!dosya.isEmpty())
            yaz(dosya, "x");
        // The variable names the folder as made for this start. Without it the folder counts as
        // the user's own and must stay even when empty.
        if (yeni)
            qputenv("KUTUPHANE_YENI_KLASOR", klasor.toUtf8());
        // gerekirseKur() does not return until its window is closed, so the click has to come from
        // a timer running in the window's event loop. It tries again every 20 ms until the window
        // is visible.
        QTimer bekci;
        connect(&bekci, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* acik = qobject_cast<IlkKurulum*>(w); acik && acik->isVisible())
                    QTest::mouseClick(acik->vazgec, Qt::LeftButton);
        });
        bekci.start(20);
        const bool devam = IlkKurulum::gerekirseKur();
        // Removed at once, ahead of the checks: cleanup() does not touch this variable, and a
        // failed check would otherwise leave it set for the tests that follow.
        qunsetenv("KUTUPHANE_YENI_KLASOR");
        QVERIFY(!devam);
        QCOMPARE(QFileInfo(klasor).isDir(), kalir);
        if (kalir)
            QCOMPARE(girdiler(klasor), dosya.isEmpty() ? QStringList() : QStringList{dosya});
        // The parent folder is checked too, so nothing may be left in home beside the folder
        // itself.
        QCOMPARE(girdiler(yol(QStringLiteral("home"))),
                 kalir ? QStringList{QStringLiteral("Kütüphane")} : QStringList());
        QCOMPARE(boxes->count(), 0);
    }

    void gerekirseKur_data() {
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<bool>("pencere");
        QTest::newRow("db.mdb var") << "db.mdb" << false;
        QTest::newRow("db.baglanti var") << "db.baglanti" << false;
        QTest::newRow("ikisi de yok") << "" << true;
    }
    void gerekirseKur() {
        QFETCH(QString, dosya);
        // This local bool hides the member window of the same name; within this test pencere means
        // "a window is expected".
        QFETCH(bool, pencere);
        if (!dosya.isEmpty())
            yaz(dosya, "x");
        // Gives up in the window once it is shown (polled: it is shown inside the call).
        bool goruldu = false;
        QTimer bekci;
        connect(&bekci, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* acik = qobject_cast<IlkKurulum*>(w);
                // Other top-level widgets, and a set-up window not yet on the screen, are passed
                // over; a later tick finds it.
                if (!acik || !acik->isVisible())
                    continue;
                // Noted before the click, because the click closes the window and lets
                // gerekirseKur() return.
                goruldu = acik->windowTitle() == QStringLiteral("Kütüphane Kurulumu");
                QTest::mouseClick(acik->vazgec, Qt::LeftButton);
            }
        });
        bekci.start(20);
        // True means that the program may go on. With either file there no window comes and the
        // answer is true; with neither, the window is given up and the answer is false.
        QCOMPARE(IlkKurulum::gerekirseKur(), !pencere);
        QCOMPARE(goruldu, pencere);
        // Whether the window came or not, the folder holds what it held before.
        QCOMPARE(girdiler(QDir::currentPath()),
                 dosya.isEmpty() ? QStringList() : QStringList{dosya});
    }
};

QTEST_MAIN(IlkKurulumTest)
#include "tst_ilk_kurulum.moc"
