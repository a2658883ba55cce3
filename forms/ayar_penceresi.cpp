/*
 * Shows the library's settings in one window and writes them back together. Each opening goes
 * through ayarlarPenceresi, which reuses the existing window, loads the stored values and only
 * then shows it. Saving gathers the controls into key and text pairs, writes them in one call and
 * loads them again. The Enter key ends in the same save, by pressing the save button.
 */
#include "forms/ayar_penceresi.h"
#include "data/Unit2.h"
#include "library/ayarlar.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

// Set by ayarlarPenceresi at each call; null until the first one.
TAyarPenceresi* AyarPenceresi = nullptr;

namespace {
// Both limits are inclusive, and the box also forces values set from code into them: with a
// minimum of 1, a stored 0 would appear as 1 and be written as 1 by the next save.
QSpinBox* sayiKutusu(QWidget* parent, const char* ad, const QRect& yer, int enAz, int enCok) {
    auto* kutu = new QSpinBox(parent);
    kutu->setObjectName(QString::fromLatin1(ad));
    kutu->setGeometry(yer);
    kutu->setRange(enAz, enCok);
    return kutu;
}

// The caption is a QString because it holds letters such as ş and ğ that Latin-1 lacks; the object
// name is read as Latin-1 and should stay plain ASCII.
QCheckBox* secim(QWidget* parent, const char* ad, const QRect& yer, const QString& yazi) {
    auto* kutu = new QCheckBox(yazi, parent);
    kutu->setObjectName(QString::fromLatin1(ad));
    kutu->setGeometry(yer);
    return kutu;
}
} // namespace

// Only builds the controls and reads no setting. yukle() has to run before the window is used, or
// a save would store the controls' starting values.
TAyarPenceresi::TAyarPenceresi(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("AyarPenceresi"),
           .caption = QStringLiteral("Ayarlar"),
           .clientWidth = 460,
           .clientHeight = 270,
           .centered = true,
           .color = ui::color::buttonFace});
    ui::label(this, QStringLiteral("Label1"), {8, 12, 440, 16},
              QStringLiteral("Kütüphanenin adı (etiketlerde, üye kartlarında ve mektuplarda):"));
    EditKutuphaneAdi = ui::edit(this, QStringLiteral("EditKutuphaneAdi"), {8, 34, 444, 21});
    EditKutuphaneAdi->setMaxLength(ayarlar::kKutuphaneAdiEnUzun);
    // The default name is only a grey hint in an empty box. text() still returns an empty string
    // then, and that is what the save passes on for checking.
    EditKutuphaneAdi->setPlaceholderText(ayarlar::varsayilanKutuphaneAdi());

    ui::label(this, QStringLiteral("Label2"), {8, 68, 340, 16},
              QStringLiteral("Bir üyenin en çok açık ödünç sayısı (0: sınırsız):"));
    SpinEnCokOdunc =
        sayiKutusu(this, "SpinEnCokOdunc", {372, 66, 80, 21}, 0, ayarlar::kEnCokOduncSiniri);
    CheckGecikmedeVerme = secim(this, "CheckGecikmedeVerme", {8, 92, 444, 20},
                                QStringLiteral("Gecikmiş ödüncü olan üyeye yeni kitap verilmesin"));
    CheckMasaSesi = secim(this, "CheckMasaSesi", {8, 116, 444, 20},
                          QStringLiteral("Ödünç masası her okutmada ses versin"));

    ui::label(this, QStringLiteral("Label3"), {8, 148, 340, 16},
              QStringLiteral("Gecikme mektubunda iade için verilen gün:"));
    SpinMektupIadeGunu =
        sayiKutusu(this, "SpinMektupIadeGunu", {372, 146, 80, 21}, 1, ayarlar::kMektupGunuSiniri);
    ui::label(this, QStringLiteral("Label4"), {8, 176, 340, 16},
              QStringLiteral("Bir üyeye iki mektup arasında geçecek en az gün:"));
    SpinMektupAraGunu =
        sayiKutusu(this, "SpinMektupAraGunu", {372, 174, 80, 21}, 0, ayarlar::kMektupGunuSiniri);

    ButtonKaydet = ui::button(this, QStringLiteral("ButtonKaydet"), {8, 232, 120, 25},
                              QStringLiteral("Kaydet"));
    ButtonKapat = ui::button(this, QStringLiteral("ButtonKapat"), {136, 232, 120, 25},
                             QStringLiteral("Kapat"));
    ui::onClick(ButtonKaydet, this, [this] { ButtonKaydetClick(); });
    ui::onClick(ButtonKapat, this, [this] { Close(); });
}

// Replaces whatever the controls hold, unsaved changes included. A new setting needs a line here
// as well as a pair in ButtonKaydetClick.
void TAyarPenceresi::yukle() {
    db::Connection* b = bag->baglanti;
    EditKutuphaneAdi->setText(ayarlar::kutuphaneAdi(b));
    const ayarlar::OduncKurallari k = ayarlar::oduncKurallari(b);
    SpinEnCokOdunc->setValue(k.enCokAcik);
    CheckGecikmedeVerme->setChecked(k.gecikmedeVerme);
    CheckMasaSesi->setChecked(ayarlar::masaSesi(b));
    SpinMektupIadeGunu->setValue(ayarlar::mektupIadeGunu(b));
    SpinMektupAraGunu->setValue(ayarlar::mektupAraGunu(b));
}

void TAyarPenceresi::ButtonKaydetClick() {
    const auto sayi = [](int n) { return QString::number(n); };
    const auto evet = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The settings are stored as text: a limit of 5 becomes "5", a ticked box "1" and an unticked
    // one "0". The name is checked while this list is being built, so before yazHepsi starts to
    // write.
    ayarlar::yazHepsi(
        bag->baglanti,
        {{ayarlar::kKutuphaneAdi, ayarlar::kutuphaneAdiDenetle(EditKutuphaneAdi->text())},
         {ayarlar::kEnCokOdunc, sayi(SpinEnCokOdunc->value())},
         {ayarlar::kGecikmedeVerme, evet(CheckGecikmedeVerme->isChecked())},
         {ayarlar::kMasaSesi, evet(CheckMasaSesi->isChecked())},
         {ayarlar::kMektupIadeGunu, sayi(SpinMektupIadeGunu->value())},
         {ayarlar::kMektupAraGunu, sayi(SpinMektupAraGunu->value())}});
    // Reached only when the write returns normally. Loading again shows what was stored, for
    // instance the name as the check returned it.
    yukle();
    ui::Info(QStringLiteral("Ayarlar kaydedildi."), QStringLiteral("Bilgi"));
}

void TAyarPenceresi::keyPressEvent(QKeyEvent* event) {
    // The boxes pass Enter and Esc on to the window.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the focus on Kapat, Enter closes without saving; in the name box or on a check box,
        // which is no QPushButton, it saves. The ancestor test ignores a focused button that
        // belongs to another window.
        if (auto* dugme = qobject_cast<QPushButton*>(QApplication::focusWidget());
            dugme && dugme != ButtonKaydet && isAncestorOf(dugme))
            dugme->click();
        else
            ButtonKaydet->click();
        return;
    case Qt::Key_Escape:
        Close();
        return;
    default:
        ui::Form::keyPressEvent(event);
    }
}

void ayarlarPenceresi(QWidget* parent) {
    // The guarded pointer turns null when the window is destroyed, for example together with its
    // parent, and the next call then builds a new one. While the window lives, the parent passed
    // in is not used.
    static QPointer<TAyarPenceresi> pencere;
    if (!pencere)
        pencere = new TAyarPenceresi(parent);
    AyarPenceresi = pencere;
    // Loading before showing drops edits left unsaved from an earlier opening.
    AyarPenceresi->yukle();
    AyarPenceresi->Show();
}
