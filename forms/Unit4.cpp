/*
 * Puts up a menu window whose buttons lead on to other windows. The constructor builds the column
 * and connects the clicks, and each click shows a form through its global pointer, so those forms
 * must exist by then. Leaving by the button or by the frame takes one path.
 */
#include "forms/Unit4.h"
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

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : ui::Form(parent) {
    // An ordinary framed window of 870 x 500 outside.
    setup({.name = QStringLiteral("Form4"),
           .caption = QStringLiteral("Form4"),
           .clientWidth = 862,
           .clientHeight = 466,
           .left = 192,
           .top = 112,
           .color = ui::color::black});
    // The numbers hang together: rows are 24 apart (16, 40, 64, 88) and the label's 137 is the
    // column's 129 plus 8. One more row moves all of them by 24.
    GroupBox1 = menu::sutun(this, 129, QStringLiteral("YETKİLİ PERSONEL"));
    Button5 = menu::dugme(GroupBox1, "Button5", 16, QStringLiteral("İŞLEM"));
    Button4 = menu::dugme(GroupBox1, "Button4", 40, QStringLiteral("ÜYE"));
    Button2 = menu::dugme(GroupBox1, "Button2", 64, QStringLiteral("KİTAP"));
    Button6 = menu::dugme(GroupBox1, "Button6", 88, QStringLiteral("OTOMASYONU KAPAT"));
    // Tab starts at KİTAP and goes up the column to İŞLEM before it reaches OTOMASYONU KAPAT.
    ui::setTabOrder({Button2, Button4, Button5, Button6});
    LabelVeritabani = menu::veritabani(this, 137, bag ? bag->veritabani() : QString());
    ui::onClick(Button5, this, [this] { Button5Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button6, this, [this] { Button6Click(); });
    GroupBoxAraclar = menu::araclar(this, 49);
    ButtonMasa = menu::dugme(GroupBoxAraclar, "ButtonMasa", 16, QStringLiteral("ÖDÜNÇ MASASI"));
    ui::onClick(ButtonMasa, this, [this] { oduncMasasiPenceresi(this); });
}

void TForm4::Button5Click() {
    Form10->Show();
}
void TForm4::Button4Click() {
    Form8->Show();
}
void TForm4::Button2Click() {
    Form7->Show();
}

void TForm4::Button6Click() {
    menu::otomasyonuKapat(this);
}

void TForm4::onFrameClose() {
    Button6Click();
}
