/*
 * Runs the administrator's home screen: a menu column that opens the work windows, a tools column
 * for settings, imports and exports, and two report panels. The reports' queries and pages belong
 * to Form12 and Form13, and the handlers here drive them through those global pointers. For
 * overdue loans, Button9Click flags the rows in the database, and the preview, the letters and the
 * export then work from those flags. For top readers, Button12Click fills Form13's query and
 * remembers the period, and the export later reuses both. Form12 and Form13 must therefore exist
 * before a report button is pressed.
 */
#include "forms/Unit3.h"
#include "data/Unit2.h"
#include "data/acik_odunc.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit12.h"
#include "forms/Unit13.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "forms/ayar_penceresi.h"
#include "forms/disa_aktar_komutu.h"
#include "forms/ice_aktar_penceresi.h"
#include "forms/mektup_komutu.h"
#include "forms/menu.h"
#include "forms/odunc_masasi.h"
#include "library/gecikme.h"
#include "library/okurlar.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QLineEdit>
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

    // Buttons stand 24 apart and the column's number is the last offset plus 33: 160 + 33 = 193
    // here, 136 + 33 = 169 for the tools column. One more button adds 24 to both.
    GroupBox1 = menu::sutun(this, 193, QStringLiteral("ADMİN PANELİ"));
    Button5 = menu::dugme(GroupBox1, "Button5", 16, QStringLiteral("İŞLEM"));
    Button4 = menu::dugme(GroupBox1, "Button4", 40, QStringLiteral("ÜYE"));
    Button2 = menu::dugme(GroupBox1, "Button2", 64, QStringLiteral("KİTAP"));
    Button3 = menu::dugme(GroupBox1, "Button3", 88, QStringLiteral("PERSONEL"));
    Button1 = menu::dugme(GroupBox1, "Button1", 112, QStringLiteral("KATEGORİ"));
    Button7 = menu::dugme(GroupBox1, "Button7", 136, QStringLiteral("RAPOR AL"));
    Button6 = menu::dugme(GroupBox1, "Button6", 160, QStringLiteral("OTOMASYONU KAPAT"));
    // The Tab order is not the order on the screen: PERSONEL comes first here, though İŞLEM stands
    // at the top.
    ui::setTabOrder({Button3, Button2, Button1, Button4, Button5, Button6, Button7});
    // With no bag the label just gets an empty text. The report handlers dereference bag without
    // such a test, so it must be set before they can run.
    LabelVeritabani = menu::veritabani(this, 464, bag ? bag->veritabani() : QString());

    // Panel1 and Panel2 share this look and so start hidden, until Button7Click shows them. Panel3
    // has a look of its own and is visible from the start.
    const ui::Look zeytin{.background = ui::color::olive, .visible = false};
    // Wider than the report's own buttons: the letters' command stands beside them.
    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {136, 8, 193, 129}, {}, zeytin);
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

    // The overdue report panel.
    Button9 = ui::button(Panel1, QStringLiteral("Button9"), {14, 8, 83, 25},
                         QStringLiteral("Raporu Hazırla"));
    Button8 = ui::button(Panel1, QStringLiteral("Button8"), {14, 32, 83, 25},
                         QStringLiteral("Raporu Al"));
    Button10 = ui::button(Panel1, QStringLiteral("Button10"), {14, 56, 83, 25},
                          QStringLiteral("Paneli Kapat"));
    Label1 = ui::label(Panel1, QStringLiteral("Label1"), {8, 88, 94, 13},
                       QStringLiteral("15 gün iade süresini"));
    Label2 = ui::label(Panel1, QStringLiteral("Label2"), {3, 104, 107, 13},
                       QStringLiteral("geçiren üyelerin raporu"));
    // The report's buttons end at 14 + 83 = 97, so this one starts at 102 and ends at 185, inside
    // the panel's width of 193.
    ButtonMektup = ui::button(Panel1, QStringLiteral("ButtonMektup"), {102, 32, 83, 25},
                              QStringLiteral("Mektuplar"));
    ui::setTabOrder({Button8, Button9, Button10});

    // The top readers report panel.
    Label3 = ui::label(Panel2, QStringLiteral("Label3"), {14, 10, 85, 13},
                       QStringLiteral("Alınacak Raporun"));
    Label4 =
        ui::label(Panel2, QStringLiteral("Label4"), {5, 24, 38, 13}, QStringLiteral("Ayı(ör:5)"));
    // Edit2 takes the month and Edit1 the year, against the order of their numbers. Button12Click
    // relies on this when it passes the month first.
    Edit2 = ui::edit(Panel2, QStringLiteral("Edit2"), {64, 24, 33, 21});
    Label5 = ui::label(Panel2, QStringLiteral("Label5"), {5, 48, 55, 13},
                       QStringLiteral("Yılı(ör:2010)"));
    Edit1 = ui::edit(Panel2, QStringLiteral("Edit1"), {64, 48, 33, 21});
    Button12 = ui::button(Panel2, QStringLiteral("Button12"), {16, 72, 81, 25},
                          QStringLiteral("Raporu Al"));
    Button13 = ui::button(Panel2, QStringLiteral("Button13"), {16, 96, 81, 25},
                          QStringLiteral("Paneli Kapat"));
    Label16 = ui::label(Panel2, QStringLiteral("Label16"), {8, 128, 98, 13},
                        QStringLiteral("En çok kitap okuyan"));
    Label17 = ui::label(Panel2, QStringLiteral("Label17"), {20, 144, 69, 13},
                        QStringLiteral("üyelerin raporu"));
    ui::setTabOrder({Button12, Button13, Edit1, Edit2});

    ui::onClick(Button5, this, [this] { Button5Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button3, this, [this] { Button3Click(); });
    ui::onClick(Button1, this, [this] { Button1Click(); });
    ui::onClick(Button7, this, [this] { Button7Click(); });
    ui::onClick(Button6, this, [this] { Button6Click(); });
    ui::onClick(Button9, this, [this] { Button9Click(); });
    ui::onClick(Button8, this, [this] { Button8Click(); });
    ui::onClick(Button10, this, [this] { Button10Click(); });
    ui::onClick(ButtonMektup, this, [this] { ButtonMektupClick(); });
    ui::onClick(Button12, this, [this] { Button12Click(); });
    ui::onClick(Button13, this, [this] { Button13Click(); });

    GroupBoxAraclar = menu::sutun(this, 169, QStringLiteral("ARAÇLAR"));
    // sutun is given neither a name nor a place, so this second column gets both after the call;
    // otherwise it could not be told from the first by position.
    GroupBoxAraclar->setObjectName(QStringLiteral("GroupBoxAraclar"));
    GroupBoxAraclar->move(720, 0);
    ButtonAyarlar = menu::dugme(GroupBoxAraclar, "ButtonAyarlar", 16, QStringLiteral("AYARLAR"));
    ButtonKitapAl =
        menu::dugme(GroupBoxAraclar, "ButtonKitapAl", 40, QStringLiteral("KİTAPLARI AL"));
    ButtonUyeAl = menu::dugme(GroupBoxAraclar, "ButtonUyeAl", 64, QStringLiteral("ÜYELERİ AL"));
    ButtonGecikenler =
        menu::dugme(GroupBoxAraclar, "ButtonGecikenler", 88, QStringLiteral("GECİKENLERİ AKTAR"));
    ButtonOkurlar =
        menu::dugme(GroupBoxAraclar, "ButtonOkurlar", 112, QStringLiteral("OKURLARI AKTAR"));
    ButtonMasa = menu::dugme(GroupBoxAraclar, "ButtonMasa", 136, QStringLiteral("ÖDÜNÇ MASASI"));
    ui::onClick(ButtonAyarlar, this, [this] { ayarlarPenceresi(this); });
    ui::onClick(ButtonKitapAl, this, [this] { iceAktarPenceresi(this, iceaktar::Tur::Kitap); });
    ui::onClick(ButtonUyeAl, this, [this] { iceAktarPenceresi(this, iceaktar::Tur::Uye); });
    ui::onClick(ButtonGecikenler, this, [this] { ButtonGecikenlerClick(); });
    ui::onClick(ButtonOkurlar, this, [this] { ButtonOkurlarClick(); });
    ui::onClick(ButtonMasa, this, [this] { oduncMasasiPenceresi(this); });
    // Comes last because it writes into Label6, Label7 and Label8, which must have been created by
    // then.
    FormCreate();
}

// The home screen shows the day the program started; it is not renewed later.
void TForm3::FormCreate() {
    // The clock is read once, so year, month and day belong to the same date even if midnight
    // passes between the captions.
    const QDate bugun = tarih::simdi().date();
    Label6->SetCaption(QString::number(bugun.year()));
    Label7->SetCaption(QString::number(bugun.month()));
    Label8->SetCaption(QString::number(bugun.day()));
}

// This handler and the four after it create nothing: they show windows held in global pointers,
// which must be set before the panel is used. The settings window differs, as ayarlarPenceresi
// builds it on demand.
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

// Both report panels open together, and the close button of either one hides both.
void TForm3::Button7Click() {
    Panel1->setVisible(true);
    Panel2->setVisible(true);
}

// Closes the work windows, then the sign-in window (which ends the program once this
// handler returns), then the panel itself.
void TForm3::Button6Click() {
    menu::otomasyonuKapat(this, {Form12});
}

// Closing the window by its frame takes the same path as the OTOMASYONU KAPAT button, so the
// program is shut down in one way only.
void TForm3::onFrameClose() {
    Button6Click();
}

// The overdue marking pass (its rules live with the data), then the report's loans
// query on the open loans as before. The error of a date that cannot be read is shown
// after the pass has committed the flags before it.
void TForm3::Button9Click() {
    // An unreadable date comes back as text instead of an exception, which lets the query below be
    // refreshed before the error is raised.
    const std::optional<QString> hata = gecikme::isaretle(bag->baglanti, tarih::simdi());
    db::Query* rapor = Form12->rapor;
    rapor->Close();
    // ACIK_ODUNC_SQL is joined to the text while compiling, so it has to remain a macro for a
    // string literal; a variable would not build here.
    rapor->SetCommandText(QStringLiteral("select * from islem where iade_tarih=" ACIK_ODUNC_SQL));
    // As at opening: the open loans are read as the report or a grid walks them.
    rapor->SetRestWhenNeeded(true);
    rapor->Open();
    rapor->SetRestWhenNeeded(false);
    // Thrown last, when rapor is already open on the current loans, so a bad date does not leave
    // it closed.
    if (hata)
        throw db::Error(*hata);
}

// The print step: the report's query runs anew and the preview opens on its rows.
void TForm3::Button8Click() {
    // The query has stood open since Form12 was built, so without closing and reopening it the
    // preview could show rows read before the marking pass. No marking is done here: the flags
    // count as the last pass left them.
    Form12->sorgusonuc->Close();
    Form12->sorgusonuc->Open();
    // The page's date item has no text in the layout, so the date is set before Preview draws the
    // page.
    Form12->QuickRep1->setDateText(tarih::bugun());
    Form12->QuickRep1->Preview();
}

// The letters to the members with the loans "Raporu Hazırla" flagged.
void TForm3::ButtonMektupClick() {
    mektupKomutu(bag->baglanti, oturum_personel_no);
}

void TForm3::Button10Click() {
    Panel1->setVisible(false);
    Panel2->setVisible(false);
}

// The ten members who borrowed most in the typed month and year (library/okurlar.h).
void TForm3::Button12Click() {
    db::Query* cokcul = Form13->cokcul;
    // Closed before anything else, so that if building the statement fails, the old rows are not
    // left open beside the new period stored below. ButtonOkurlarClick then finds a closed dataset
    // and refuses the export.
    cokcul->Close();
    // The period is kept apart from the edit boxes because these may change after the report is
    // taken. With 5 and 2010 typed for the report and 6 typed afterwards, the export is still
    // headed and named for month 5.
    okurAyi_ = Edit2->text();
    okurYili_ = Edit1->text();
    const okurlar::Sorgu sorgu =
        okurlar::enCokOkuyanlar(bag->baglanti, Edit2->text(), Edit1->text());
    // Only the statement is exchanged; the limit of ten rows set in TForm13's constructor stays on
    // the dataset.
    cokcul->SetCommandText(sorgu.sql);
    // Values left from the previous report are dropped first, so only those belonging to this
    // statement are bound.
    cokcul->ClearParams();
    for (auto it = sorgu.degerler.begin(); it != sorgu.degerler.end(); ++it)
        cokcul->SetParam(it.key(), it.value());
    cokcul->Open();
    cokcul->Close();
    cokcul->Open();
    Form13->QuickRep1->setDateText(tarih::bugun());
    // The dataset is left open after the preview on purpose of the export: ButtonOkurlarClick
    // tests Active() and reads these same rows. Closing it here would make that button ask for the
    // report again.
    Form13->QuickRep1->Preview();
}

// The overdue report's rows as "Raporu Al" shows them: the loans "Raporu Hazırla" flagged.
void TForm3::ButtonGecikenlerClick() {
    // The dataset is the one the printed report uses, and it is reopened for the same reason as in
    // Button8Click: flags changed since the last reading must show. The marking pass is not run,
    // so "Raporu Hazırla" comes first here too.
    db::Query* sonuc = Form12->sorgusonuc;
    sonuc->Close();
    sonuc->Open();
    disaAktar(this, disa::veriKumesinden(*sonuc), QStringLiteral("gecikenler"));
}

// The top readers as the last "Raporu Al" of that report found them.
void TForm3::ButtonOkurlarClick() {
    db::Query* sonuc = Form13->cokcul;
    // cokcul starts closed and is opened by Button12Click, so a closed dataset means there are no
    // rows to export, and the user is sent to take the report first.
    if (!sonuc->Active()) {
        ui::MessageBox(QStringLiteral("Önce en çok okuyanlar raporunu alın: ay ve yılı yazıp "
                                      "\"Raporu Al\" düğmesine basın."),
                       QStringLiteral("DİKKAT"));
        return;
    }
    // Headed as the report is, with the month the report was taken for.
    disa::Tablo tablo = disa::veriKumesinden(*sonuc);
    // These headings replace those taken from the dataset and are matched by position: the
    // member's name first, the count second. A change in the statement's column order or number
    // has to be followed here.
    tablo.basliklar = {
        QStringLiteral("Üyenin Adı Soyadı"),
        QStringLiteral("Okuduğu Kitap Sayısı (%1)").arg(okurlar::donem(okurAyi_, okurYili_))};
    disaAktar(this, tablo,
              QStringLiteral("en-cok-okuyanlar-") + okurlar::dosyaDonemi(okurAyi_, okurYili_));
}

// Does the same as Button10Click, since Button7Click shows the two panels as a pair.
void TForm3::Button13Click() {
    Panel2->setVisible(false);
    Panel1->setVisible(false);
}
