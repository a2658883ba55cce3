/*
 * Lets the library's name be read, edited and stored through the ayarlar functions. One window is
 * kept and reused: ayarlarPenceresi creates it when needed, reloads the stored name and shows it,
 * so text typed earlier but not saved is replaced at the next opening.
 */
#include "forms/Unit15.h"
#include "data/Unit2.h"
#include "data/ayarlar.h"
#include "platform/ui/application.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TForm15* Form15 = nullptr;

TForm15::TForm15(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form15"),
           .caption = QStringLiteral("Ayarlar"),
           .clientWidth = 420,
           .clientHeight = 110,
           .centered = true,
           .color = ui::color::buttonFace});
    ui::label(this, QStringLiteral("Label1"), {8, 12, 400, 16},
              QStringLiteral("Kütüphanenin adı (etiketlerde ve üye kartlarında):"));
    EditKutuphaneAdi = ui::edit(this, QStringLiteral("EditKutuphaneAdi"), {8, 34, 404, 21});
    EditKutuphaneAdi->setMaxLength(ayarlar::kKutuphaneAdiEnUzun);
    EditKutuphaneAdi->setPlaceholderText(ayarlar::varsayilanKutuphaneAdi());
    ButtonKaydet = ui::button(this, QStringLiteral("ButtonKaydet"), {8, 72, 120, 25},
                              QStringLiteral("Kaydet"));
    ButtonKapat = ui::button(this, QStringLiteral("ButtonKapat"), {136, 72, 120, 25},
                             QStringLiteral("Kapat"));
    ui::onClick(ButtonKaydet, this, [this] { ButtonKaydetClick(); });
    ui::onClick(ButtonKapat, this, [this] { Close(); });
}

void TForm15::yukle() {
    EditKutuphaneAdi->setText(ayarlar::kutuphaneAdi(bag->baglanti));
}

void TForm15::ButtonKaydetClick() {
    ayarlar::kutuphaneAdiniYaz(bag->baglanti, EditKutuphaneAdi->text());
    // The name is read back after writing, so the box shows what the settings now return rather
    // than what was typed.
    EditKutuphaneAdi->setText(ayarlar::kutuphaneAdi(bag->baglanti));
    ui::MessageBox(QStringLiteral("Kütüphanenin adı kaydedildi."), QStringLiteral("Bilgi"));
}

void ayarlarPenceresi(QWidget* parent) {
    // QPointer turns null when the window is destroyed, for instance along with its parent, so the
    // next call builds a new one instead of using a dangling pointer.
    static QPointer<TForm15> pencere;
    if (!pencere)
        pencere = new TForm15(parent);
    Form15 = pencere;
    Form15->yukle();
    Form15->Show();
}
