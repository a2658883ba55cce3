#include "forms/Unit4.h"
#include "forms/Unit1.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QPushButton>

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
    const ui::Look komut{.font = {.bold = true}};
    GroupBox1 = ui::groupBox(this, QStringLiteral("GroupBox1"), {0, 0, 137, 129},
                             QStringLiteral("YETKİLİ PERSONEL"),
                             {.font = {.bold = true}, .background = ui::color::olive});
    Button5 = ui::button(GroupBox1, QStringLiteral("Button5"), {8, 16, 121, 25},
                         QStringLiteral("İŞLEM"), komut);
    Button4 = ui::button(GroupBox1, QStringLiteral("Button4"), {8, 40, 121, 25},
                         QStringLiteral("ÜYE"), komut);
    Button2 = ui::button(GroupBox1, QStringLiteral("Button2"), {8, 64, 121, 25},
                         QStringLiteral("KİTAP"), komut);
    Button6 = ui::button(GroupBox1, QStringLiteral("Button6"), {8, 88, 121, 25},
                         QStringLiteral("OTOMASYONU KAPAT"), komut);
    ui::setTabOrder({Button2, Button4, Button5, Button6});
    ui::onClick(Button5, this, [this] { Button5Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button6, this, [this] { Button6Click(); });
}

// The circulation window and the registers arrive with their own changes.
void TForm4::Button5Click() {}
void TForm4::Button4Click() {}
void TForm4::Button2Click() {}

void TForm4::Button6Click() {
    Form1->Close();
    Close();
}

void TForm4::onFrameClose() {
    Button6Click();
}
