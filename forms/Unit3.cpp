#include "forms/Unit3.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "forms/komut.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QPushButton>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form3"),
           .caption = QStringLiteral("Form3"),
           .clientWidth = 862,
           .clientHeight = 485,
           .left = 226,
           .top = 170,
           .frame = false,
           .maximized = true,
           .color = ui::color::black});

    GroupBox1 = komut::sutun(this, 193, QStringLiteral("ADMİN PANELİ"));
    Button5 = komut::dugme(GroupBox1, "Button5", 16, QStringLiteral("İŞLEM"));
    Button4 = komut::dugme(GroupBox1, "Button4", 40, QStringLiteral("ÜYE"));
    Button2 = komut::dugme(GroupBox1, "Button2", 64, QStringLiteral("KİTAP"));
    Button3 = komut::dugme(GroupBox1, "Button3", 88, QStringLiteral("PERSONEL"));
    Button1 = komut::dugme(GroupBox1, "Button1", 112, QStringLiteral("KATEGORİ"));
    Button7 = komut::dugme(GroupBox1, "Button7", 136, QStringLiteral("RAPOR AL"));
    Button6 = komut::dugme(GroupBox1, "Button6", 160, QStringLiteral("OTOMASYONU KAPAT"));
    ui::setTabOrder({Button3, Button2, Button1, Button4, Button5, Button6, Button7});

    const ui::Look zeytin{.background = ui::color::olive, .visible = false};
    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {136, 8, 113, 129}, {}, zeytin);
    Panel2 = ui::panel(this, QStringLiteral("Panel2"), {136, 136, 113, 169}, {}, zeytin);
    Panel3 = ui::panel(this, QStringLiteral("Panel3"), {-3, 192, 140, 265}, {},
                       {.background = ui::color::olive});

    const ui::Look sayi{.autoSize = true};
    const ui::Look kalin{.font = {.bold = true}, .autoSize = true};
    Label6 = ui::label(Panel3, QStringLiteral("Label6"), {40, 8, 32, 13}, {}, sayi);
    Label7 = ui::label(Panel3, QStringLiteral("Label7"), {40, 24, 32, 13}, {}, sayi);
    Label8 = ui::label(Panel3, QStringLiteral("Label8"), {40, 40, 32, 13}, {}, sayi);
    Label9 =
        ui::label(Panel3, QStringLiteral("Label9"), {8, 8, 19, 13}, QStringLiteral("Yıl:"), kalin);
    Label10 =
        ui::label(Panel3, QStringLiteral("Label10"), {8, 24, 19, 13}, QStringLiteral("Ay:"), kalin);
    Label11 = ui::label(Panel3, QStringLiteral("Label11"), {8, 40, 28, 13}, QStringLiteral("Gün:"),
                        kalin);
    Image1 = ui::picture(Panel3, QStringLiteral("Image1"), {16, 72, 105, 105},
                         QStringLiteral(":/resimler/anasayfa.jpg"));
    Label12 = ui::label(
        Panel3, QStringLiteral("Label12"), {13, 184, 112, 24}, QStringLiteral("ZERVANTİ"),
        {.font = {.points = 14, .bold = true, .color = ui::color::maroon}, .autoSize = true});
    const ui::Look unvan{.font = {.points = 10, .bold = true}, .autoSize = true};
    Label13 = ui::label(Panel3, QStringLiteral("Label13"), {21, 208, 94, 16},
                        QStringLiteral("KÜTÜPHANE"), unvan);
    Label14 = ui::label(Panel3, QStringLiteral("Label14"), {12, 224, 108, 16},
                        QStringLiteral("OTOMASYONU"), unvan);
    Label15 = ui::label(Panel3, QStringLiteral("Label15"), {27, 56, 85, 13},
                        QStringLiteral("HOŞGELDİNİZ"),
                        {.font = {.bold = true, .color = ui::color::purple}, .autoSize = true});

    ui::onClick(Button5, this, [this] { Button5Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button3, this, [this] { Button3Click(); });
    ui::onClick(Button1, this, [this] { Button1Click(); });
    ui::onClick(Button7, this, [this] { Button7Click(); });
    ui::onClick(Button6, this, [this] { Button6Click(); });
    FormCreate();
}

// The home screen shows the day the program started; it is not renewed later.
void TForm3::FormCreate() {
    const QDate bugun = tarih::simdi().date();
    Label6->SetCaption(QString::number(bugun.year()));
    Label7->SetCaption(QString::number(bugun.month()));
    Label8->SetCaption(QString::number(bugun.day()));
}

void TForm3::Button5Click() {
    Form10->Show();
}
void TForm3::Button4Click() {
    Form8->Show();
}
void TForm3::Button2Click() {
    Form7->Show();
}
void TForm3::Button3Click() {
    Form9->Show();
}
void TForm3::Button1Click() {
    Form6->Show();
}

void TForm3::Button7Click() {
    Panel1->setVisible(true);
    Panel2->setVisible(true);
}

// Closes the work windows, then the sign-in window (which ends the program once this
// handler returns), then the panel itself.
void TForm3::Button6Click() {
    Form6->Close();
    Form7->Close();
    Form8->Close();
    Form9->Close();
    Form10->Close();
    Form1->Close();
    Close();
}

void TForm3::onFrameClose() {
    Button6Click();
}
