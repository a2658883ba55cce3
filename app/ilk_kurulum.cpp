/*
 * Builds the setup dialog, checks what was typed, has kurulum::yeniDosya make the database, and
 * moves the process to another folder on request. The current directory is the shared state: the
 * database name is relative, so the folder label, the existence test and the new file all follow
 * the last QDir::setCurrent. Control enters through gerekirseKur, which shows the dialog only
 * where no database exists. The dialog is accepted either once a database was made or when the
 * folder chosen already has one.
 */
#include "app/ilk_kurulum.h"
#include "data/kurulum.h"
#include "data/ornek.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Relative, so it is resolved against the current directory at each use: after klasoreGec the same
// name means the file in the new folder.
const QString kDosya = QStringLiteral("db.mdb");

QLineEdit* kutu(QWidget* parent, const QString& ad, bool gizli) {
    auto* k = new QLineEdit(parent);
    k->setObjectName(ad);
    if (gizli)
        k->setEchoMode(QLineEdit::Password);
    return k;
}

QPushButton* dugme(QWidget* parent, const QString& ad, const QString& yazi) {
    auto* d = new QPushButton(yazi, parent);
    d->setObjectName(ad);
    // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus.
    // Switched off, Enter goes to the one button made default, kur.
    d->setAutoDefault(false);
    return d;
}

// The wait cursor while the database is made: hashing and the sample take a moment.
struct BeklemeImleci {
    // Override cursors stack, so each one set needs its restore. The destructor gives it also when
    // yeniDosya throws.
    BeklemeImleci() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BeklemeImleci() { QApplication::restoreOverrideCursor(); }
};

} // namespace

IlkKurulum::IlkKurulum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IlkKurulum"));
    setWindowTitle(QStringLiteral("Kütüphane Kurulumu"));
    // The asker used unless setKlasorSorucu replaces it; klasorSecClick calls whatever is set at
    // the time of the click. A cancelled dialog returns an empty string, the answer for "none
    // chosen".
    sorucu_ = [](QWidget* ust, const QString& baslangic) {
        ui::app().beforeWait(QStringLiteral("klasör seçme penceresi"));
        return QFileDialog::getExistingDirectory(ust, QStringLiteral("Kütüphane klasörünü seçin"),
                                                 baslangic);
    };

    auto* aciklama = new QLabel(
        QStringLiteral("Bu klasörde henüz bir kütüphane yok. Yeni bir kütüphane şu klasörde "
                       "kurulacak:"),
        this);
    aciklama->setWordWrap(true);
    klasorYazisi = new QLabel(this);
    klasorYazisi->setObjectName(QStringLiteral("klasor"));
    klasorYazisi->setTextInteractionFlags(Qt::TextSelectableByMouse);
    klasorYazisi->setWordWrap(true);
    QFont kalin = klasorYazisi->font();
    kalin.setBold(true);
    klasorYazisi->setFont(kalin);
    klasorSec = dugme(this, QStringLiteral("klasorSec"), QStringLiteral("Başka bir klasör seç…"));

    kullaniciKutusu = kutu(this, QStringLiteral("kullanici"), false);
    parolaKutusu = kutu(this, QStringLiteral("parola"), true);
    parolaTekrarKutusu = kutu(this, QStringLiteral("parolaTekrar"), true);
    auto* alanlar = new QFormLayout;
    alanlar->addRow(QStringLiteral("Yöneticinin kullanıcı adı"), kullaniciKutusu);
    alanlar->addRow(QStringLiteral("Parola"), parolaKutusu);
    alanlar->addRow(QStringLiteral("Parola (yeniden)"), parolaTekrarKutusu);

    ornekKutusu = new QCheckBox(QStringLiteral("Örnek kütüphane ile başla"), this);
    ornekKutusu->setObjectName(QStringLiteral("ornek"));
    ornekKutusu->setToolTip(
        QStringLiteral("Kitaplar, üyeler, personel ve ödünçlerle dolu bir deneme kütüphanesi. "
                       "Örnek personelin parolaları yöneticinin parolasıyla aynıdır."));

    uyari = new QLabel(this);
    uyari->setObjectName(QStringLiteral("uyari"));
    uyari->setWordWrap(true);
    uyari->setStyleSheet(QStringLiteral("color: #b00000"));
    uyari->hide();

    kur = dugme(this, QStringLiteral("kur"), QStringLiteral("Kur"));
    kur->setDefault(true);
    vazgec = dugme(this, QStringLiteral("vazgec"), QStringLiteral("Vazgeç"));
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(kur);
    dugmeler->addWidget(vazgec);

    auto* klasorSatiri = new QHBoxLayout;
    klasorSatiri->addWidget(klasorYazisi, 1);
    klasorSatiri->addWidget(klasorSec);

    auto* duzen = new QVBoxLayout(this);
    duzen->addWidget(aciklama);
    duzen->addLayout(klasorSatiri);
    duzen->addSpacing(8);
    duzen->addLayout(alanlar);
    duzen->addWidget(ornekKutusu);
    duzen->addWidget(uyari);
    duzen->addLayout(dugmeler);
    setMinimumWidth(420);
    // Each call puts its second widget after its first, so the pairs must be given in this order.
    // By creation order klasorSec would come before the input boxes.
    setTabOrder(kullaniciKutusu, parolaKutusu);
    setTabOrder(parolaKutusu, parolaTekrarKutusu);
    setTabOrder(parolaTekrarKutusu, ornekKutusu);
    setTabOrder(ornekKutusu, kur);
    setTabOrder(kur, vazgec);
    setTabOrder(vazgec, klasorSec);
    kullaniciKutusu->setFocus();
    klasoruGoster();

    ui::onClick(kur, this, [this] { kurClick(); });
    ui::onClick(vazgec, this, [this] { reject(); });
    ui::onClick(klasorSec, this, [this] { klasorSecClick(); });
}

// Both names are relative, so the answer holds for the current directory at the moment of the
// call; klasorSecClick asks again after moving. Only existence is tested, not whether the database
// opens.
bool IlkKurulum::veritabaniVar() {
    return QFileInfo::exists(kDosya) || QFileInfo::exists(QStringLiteral("db.baglanti"));
}

bool IlkKurulum::gerekirseKur() {
    if (veritabaniVar())
        return true;
    IlkKurulum pencere;
    ui::app().beforeWait(QStringLiteral("ilk kurulum penceresi"));
    if (pencere.exec() == QDialog::Accepted)
        return true;
    // The desktop launcher names the folder it made for this start: given up, it is
    // removed again while still empty, and a folder the user had is never touched.
    const QString yeni = qEnvironmentVariable("KUTUPHANE_YENI_KLASOR");
    if (!yeni.isEmpty() && QFileInfo(yeni).isDir()) {
        // The process may be standing in the folder about to go; without this step its current
        // directory could be one that no longer exists.
        QDir::setCurrent(QDir::homePath());
        QDir().rmdir(yeni); // fails, and keeps it, when anything is in it
    }
    return false;
}

QString IlkKurulum::ayarDosyasi() {
    // Read the way the launcher's ${XDG_CONFIG_HOME:-$HOME/.config} reads it, so that the
    // two always meet at the same file.
    QString kok = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Unset and set but empty both arrive here as an empty string, just as the shell's :- treats
    // them alike. With the home folder /home/a the result is then
    // /home/a/.config/kutuphane/klasor.
    if (kok.isEmpty())
        kok = QDir::homePath() + QStringLiteral("/.config");
    return kok + QStringLiteral("/kutuphane/klasor");
}

void IlkKurulum::klasoruGoster() {
    klasorYazisi->setText(QDir::toNativeSeparators(QDir::currentPath()));
}

// The checks stop at the first that fails, so one message shows at a time. The name is trimmed
// only for the test and passed on as typed; passwords are not trimmed, so one made of blanks
// passes. An exception from yeniDosya skips accept.
void IlkKurulum::kurClick() {
    uyari->hide();
    QString eksik;
    if (kullaniciKutusu->text().trimmed().isEmpty())
        eksik = QStringLiteral("Yöneticinin kullanıcı adını yazın.");
    else if (parolaKutusu->text().isEmpty())
        eksik = QStringLiteral("Parola boş olamaz.");
    else if (parolaKutusu->text() != parolaTekrarKutusu->text())
        eksik = QStringLiteral("Girilen iki parola aynı değil; parolayı iki kutuya da aynı "
                               "yazın.");
    if (!eksik.isEmpty()) {
        uyari->setText(eksik);
        uyari->show();
        return;
    }
    {
        // Lives only in this inner block, so the normal cursor is back before the box with the
        // staff names opens.
        BeklemeImleci imlec;
        // A failure leaves no file; the error box says why and the window stays for
        // another try.
        kurulum::yeniDosya(kDosya, kullaniciKutusu->text(), parolaKutusu->text(),
                           ornekKutusu->isChecked());
    }
    if (ornekKutusu->isChecked())
        ornekPersoneliSoyle(kullaniciKutusu->text());
    accept();
}

// Without their user names nobody could sign in as the sample staff. Said once the
// database is made and closed.
void IlkKurulum::ornekPersoneliSoyle(const QString& yonetici) {
    QStringList satirlar;
    for (const ornek::Personel& p : ornek::personeli(kDosya, yonetici))
        satirlar << QStringLiteral("  %1 (görev %2)").arg(p.nick).arg(p.gorev);
    if (satirlar.isEmpty())
        return;
    ui::app().MessageBox(
        QStringLiteral("Örnek kütüphane kuruldu. Örnek personelin kullanıcı adları:\n%1\n"
                       "Parolaları yöneticinin parolasıyla aynıdır.")
            .arg(satirlar.join(QLatin1Char('\n'))),
        QStringLiteral("Kütüphane Kurulumu"));
}

// A cancelled choice or a failed move leaves the dialog as it was. After a move into a folder that
// has a database, the dialog closes as accepted and whatever was typed in the boxes is dropped.
void IlkKurulum::klasorSecClick() {
    const QString secilen = sorucu_(this, QDir::currentPath());
    if (secilen.isEmpty())
        return;
    if (!klasoreGec(secilen))
        return;
    klasoruGoster();
    // A library already there is simply opened.
    if (veritabaniVar())
        accept();
}

// The directory is changed first, which proves that the folder can be entered, and only then
// recorded. If recording fails, the process goes back to eski, so the two do not drift apart.
bool IlkKurulum::klasoreGec(const QString& klasor) {
    const QString eski = QDir::currentPath();
    // Made absolute before it is stored, because a relative path would mean another folder to a
    // reader started elsewhere. From /home/a, "kitap/../okul" becomes /home/a/okul.
    const QString hedef = QDir::cleanPath(QDir(eski).absoluteFilePath(klasor));
    if (!QFileInfo(hedef).isDir() || !QDir::setCurrent(hedef)) {
        ui::app().ShowException(
            db::Error(QStringLiteral("%1 klasörüne girilemedi. Var olan ve izin verilen bir "
                                     "klasör seçin.")
                          .arg(QDir::toNativeSeparators(hedef))));
        return false;
    }
    const QString ayar = ayarDosyasi();
    QString neden;
    const QString ayarKlasoru = QFileInfo(ayar).absolutePath();
    if (!QDir().mkpath(ayarKlasoru)) {
        neden =
            QStringLiteral("%1 klasörü oluşturulamadı").arg(QDir::toNativeSeparators(ayarKlasoru));
    } else {
        // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed
        // open, write or commit leaves the earlier setting whole.
        QSaveFile dosya(ayar);
        if (!dosya.open(QIODevice::WriteOnly) || dosya.write(hedef.toUtf8() + '\n') < 0 ||
            !dosya.commit())
            neden = dosya.errorString();
    }
    if (!neden.isEmpty()) {
        QDir::setCurrent(eski);
        ui::app().ShowException(db::Error(
            QStringLiteral("Seçilen klasör %1 dosyasına kaydedilemedi: %2. Kütüphane klasörü "
                           "değişmedi.")
                .arg(QDir::toNativeSeparators(ayar), neden)));
        return false;
    }
    return true;
}
