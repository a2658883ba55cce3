/*
 * Puts up a smaller menu window, with no way to the book register. Its clicks show forms held in
 * global pointers, which must be set before the first click, and both ways of closing meet in
 * Button6Click.
 */
#include "forms/Unit5.h"
#include "data/Unit2.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "forms/menu.h"
#include "forms/odunc_masasi.h"
#include "platform/ui/application.h"

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : ui::Form(parent) {
    // An ordinary framed window of 870 x 500 outside.
    setup({.name = QStringLiteral("Form5"),
           .caption = QStringLiteral("Form5"),
           .clientWidth = 862,
           .clientHeight = 466,
           .left = 192,
           .top = 112,
           .color = ui::color::black});
    // Three rows, so 105 where four rows take 129, and the label follows at 105 + 8 = 113.
    GroupBox1 = menu::sutun(this, 105, QStringLiteral("PERSONEL"));
    Button5 = menu::dugme(GroupBox1, "Button5", 16, QStringLiteral("İŞLEM"));
    Button4 = menu::dugme(GroupBox1, "Button4", 40, QStringLiteral("ÜYE"));
    Button6 = menu::dugme(GroupBox1, "Button6", 64, QStringLiteral("OTOMASYONU KAPAT"));
    ui::setTabOrder({Button4, Button5, Button6});
    // A null bag only leaves the label's text empty; the menu itself still opens.
    LabelVeritabani = menu::veritabani(this, 113, bag ? bag->veritabani() : QString());
    ui::onClick(Button5, this, [this] { Button5Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button6, this, [this] { Button6Click(); });
    GroupBoxAraclar = menu::araclar(this, 49);
    ButtonMasa = menu::dugme(GroupBoxAraclar, "ButtonMasa", 16, QStringLiteral("ÖDÜNÇ MASASI"));
    ui::onClick(ButtonMasa, this, [this] { oduncMasasiPenceresi(this); });
}

void TForm5::Button5Click() {
    Form10->Show();
}
void TForm5::Button4Click() {
    Form8->Show();
}

void TForm5::Button6Click() {
    menu::otomasyonuKapat(this);
}

// Goes through the button's method, so a change to the closing there holds for both ways out.
void TForm5::onFrameClose() {
    Button6Click();
}
