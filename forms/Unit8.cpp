/*
 * Builds the member register window over the members table and hands its controls to the base
 * window, which runs the commands. The command strip and the two entry panels share one rectangle
 * at the top, and the grid and navigator below work on the same data source as the panels, so they
 * all follow one current row. The constructor creates the controls first and wires them
 * afterwards. The only step of a save handled here is the date stamp, written through a hidden
 * edit on the add panel.
 */
#include "forms/Unit8.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/etiket_penceresi.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QPushButton>

// The constructor does not set this pointer, so whoever creates the window has to assign it before
// other code goes through it.
TForm8* Form8 = nullptr;

// The shared data module behind bag must exist before this window is built, since the base is
// already given its table here. The base works on bag->uyetb, while the grid, edits and navigator
// are bound to bag->uye.
TForm8::TForm8(QWidget* parent) : kayit::Pencere(bag->uyetb, QStringLiteral("Üyeler"), parent) {
    setup({.name = QStringLiteral("Form8"),
           .caption = QStringLiteral("Form8"),
           .clientWidth = 826,
           .clientHeight = 620,
           .left = 250,
           .top = 114,
           .frame = false,
           .color = ui::color::black});

    // Every column of the table, titled with its name.
    DBGrid1 = ui::dbGrid(this, QStringLiteral("DBGrid1"), {0, 88, 729, 497}, bag->uye,
                         {.font = {.bold = true}, .background = ui::rgb(0xEBEBEB)});
    DBGrid1->setTitleColor(ui::rgb(0xCBEC8C));
    DBGrid1->setTitleFont(ui::qfont({.bold = true}));
    // The member's loans hang on the number.
    bag->uyetb->setFieldReadOnly(QStringLiteral("no"),
                                 QStringLiteral("Üye numarasını sistem verir; değiştirilemez."));
    kayit::tarihAlani(bag->uyetb, QStringLiteral("kayit_tarih"));

    // The strip and both panels use the same rectangle, 0,0 to 729,81, so a panel covers the
    // command buttons while it is shown. The grid starts at 88, just below them; a taller strip
    // means moving the panels and the grid with it.
    GroupBox1 = ui::groupBox(this, QStringLiteral("GroupBox1"), {0, 0, 729, 81}, {}, kayit::kCubuk);
    Button1 =
        ui::button(GroupBox1, QStringLiteral("Button1"), {8, 32, 113, 25}, QStringLiteral("EKLE"));
    Button2 = ui::button(GroupBox1, QStringLiteral("Button2"), {128, 32, 113, 25},
                         QStringLiteral("DÜZENLE"));
    Button3 =
        ui::button(GroupBox1, QStringLiteral("Button3"), {248, 32, 113, 25}, QStringLiteral("SİL"));
    Button4 = ui::button(GroupBox1, QStringLiteral("Button4"), {368, 32, 113, 25},
                         QStringLiteral("TÜMÜNÜ SİL"));
    Button5 = ui::button(GroupBox1, QStringLiteral("Button5"), {488, 32, 115, 25},
                         QStringLiteral("KAYDET"));
    Button6 = ui::button(GroupBox1, QStringLiteral("Button6"), {608, 32, 113, 25},
                         QStringLiteral("FORMU KAPAT"));
    ui::setTabOrder({Button1, Button2, Button3, Button4, Button5, Button6});

    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {0, 0, 729, 81}, {}, kayit::kPanel);
    Label1 = ui::label(Panel1, QStringLiteral("Label1"), {8, 8, 48, 13}, QStringLiteral("ÜYENİN"),
                       kayit::kEtiket);
    Label2 = ui::label(Panel1, QStringLiteral("Label2"), {8, 24, 72, 13},
                       QStringLiteral("ADI SOYADI"), kayit::kEtiket);
    DBEdit1 = ui::dbEdit(Panel1, QStringLiteral("DBEdit1"), {80, 24, 121, 21}, bag->uye,
                         QStringLiteral("ad_soyad"), kayit::kAlan);
    Label3 = ui::label(Panel1, QStringLiteral("Label3"), {208, 24, 86, 13},
                       QStringLiteral("TC NUMARASI"), kayit::kEtiket);
    DBEdit2 = ui::dbEdit(Panel1, QStringLiteral("DBEdit2"), {296, 24, 105, 21}, bag->uye,
                         QStringLiteral("tc_no"), kayit::kAlan);
    Label4 = ui::label(Panel1, QStringLiteral("Label4"), {408, 24, 126, 13},
                       QStringLiteral("TELEFON NUMARASI"), kayit::kEtiket);
    DBEdit3 = ui::dbEdit(Panel1, QStringLiteral("DBEdit3"), {536, 24, 89, 21}, bag->uye,
                         QStringLiteral("telefon_no"), kayit::kAlan);
    Label5 = ui::label(Panel1, QStringLiteral("Label5"), {8, 48, 47, 13}, QStringLiteral("ADRESİ"),
                       kayit::kEtiket);
    DBEdit4 = ui::dbEdit(Panel1, QStringLiteral("DBEdit4"), {56, 48, 569, 21}, bag->uye,
                         QStringLiteral("adres"), kayit::kAlan);
    Button7 =
        ui::button(Panel1, QStringLiteral("Button7"), {632, 24, 89, 49}, QStringLiteral("KAYDET"));
    // Never shown: it only carries the registration date into the new member.
    ui::Look gizli = kayit::kAlan;
    // The look is a copy, so hiding this one edit leaves kayit::kAlan unchanged for the visible
    // ones.
    gizli.visible = false;
    DBEdit9 = ui::dbEdit(Panel1, QStringLiteral("DBEdit9"), {408, 8, 121, 17}, bag->uye,
                         QStringLiteral("kayit_tarih"), gizli);
    // DBEdit9 is left out because it is hidden and takes no typing.
    ui::setTabOrder({DBEdit1, DBEdit2, DBEdit3, DBEdit4, Button7});

    // The edit panel has no date edit, so a change never touches the registration date.
    Panel2 = ui::panel(this, QStringLiteral("Panel2"), {0, 0, 729, 81}, {},
                       {.font = {.bold = true, .color = ui::color::olive},
                        .background = ui::color::olive,
                        .visible = false});
    Label6 = ui::label(Panel2, QStringLiteral("Label6"), {8, 8, 48, 13}, QStringLiteral("ÜYENİN"),
                       kayit::kEtiket);
    Label7 = ui::label(Panel2, QStringLiteral("Label7"), {8, 24, 72, 13},
                       QStringLiteral("ADI SOYADI"), kayit::kEtiket);
    // The edits of this panel are bound to the same four columns and the same source as those of
    // the add panel. Both panels therefore show the one current row, and a column added to one
    // panel usually needs its twin in the other.
    DBEdit5 = ui::dbEdit(Panel2, QStringLiteral("DBEdit5"), {80, 24, 121, 21}, bag->uye,
                         QStringLiteral("ad_soyad"), kayit::kAlan);
    Label9 = ui::label(Panel2, QStringLiteral("Label9"), {208, 24, 86, 13},
                       QStringLiteral("TC NUMARASI"), kayit::kEtiket);
    DBEdit6 = ui::dbEdit(Panel2, QStringLiteral("DBEdit6"), {296, 24, 105, 21}, bag->uye,
                         QStringLiteral("tc_no"), kayit::kAlan);
    Label10 = ui::label(Panel2, QStringLiteral("Label10"), {408, 24, 126, 13},
                        QStringLiteral("TELEFON NUMARASI"), kayit::kEtiket);
    DBEdit7 = ui::dbEdit(Panel2, QStringLiteral("DBEdit7"), {536, 24, 89, 21}, bag->uye,
                         QStringLiteral("telefon_no"), kayit::kAlan);
    Label8 = ui::label(Panel2, QStringLiteral("Label8"), {8, 48, 47, 13}, QStringLiteral("ADRESİ"),
                       kayit::kEtiket);
    DBEdit8 = ui::dbEdit(Panel2, QStringLiteral("DBEdit8"), {56, 48, 569, 21}, bag->uye,
                         QStringLiteral("adres"), kayit::kAlan);
    Button8 =
        ui::button(Panel2, QStringLiteral("Button8"), {632, 24, 89, 49}, QStringLiteral("KAYDET"));
    ui::setTabOrder({DBEdit5, DBEdit6, DBEdit7, DBEdit8, Button8});

    // The bottom row is laid out by hand: the navigator ends at 232 + 225 = 457, the card button
    // runs from 472 to 569 and the export button starts at 576. Widening one of them means
    // shifting those to its right.
    DBNavigator1 =
        ui::dbNavigator(this, QStringLiteral("DBNavigator1"), {232, 592, 225, 25}, bag->uye);
    // The wiring from here on copies the control pointers, which have no initial value in the
    // class, so it has to stay below the lines that create the controls.
    panelleriBagla(GroupBox1, {Panel1, Panel2}, DBGrid1, DBNavigator1);
    // The list gives the order in which the keys walk the panel: name, TC number, phone, address,
    // then the panel's own save button. It matches the tab order set above, and the two should be
    // changed together.
    panelTuslari(Panel1, {DBEdit1, DBEdit2, DBEdit3, DBEdit4}, Button7);
    panelTuslari(Panel2, {DBEdit5, DBEdit6, DBEdit7, DBEdit8}, Button8);
    // gecerliNo() is called inside the lambda, when the button is pressed, so the card is for the
    // member current at that moment and not for the one current when the window was built.
    ekKomut(QStringLiteral("ButtonEtiket"), {472, 592, 97, 25}, QStringLiteral("ÜYE KARTI"),
            [this] { etiketPenceresi(this, etiket::Kip::Uye, gecerliNo()); });
    disaAktarKomutu({576, 592, 97, 25}, QStringLiteral("uyeler"));

    // Binds each button to its command in the base window, so this class needs no click handlers
    // of its own. Button5 on the strip is the general save, while Button7 and Button8 are each
    // paired with the panel they save. The address of silme::uye() is passed, so that function has
    // to return an object that outlives the call, never a temporary.
    komutlariBagla({.ekle = Button1,
                    .ekPaneli = Panel1,
                    .degistir = Button2,
                    .degistirPaneli = Panel2,
                    .sil = Button3,
                    .tumunuSil = Button4,
                    .engel = &silme::uye(),
                    .kaydet = Button5,
                    .kapat = Button6,
                    .panelKaydet = {{Button7, Panel1}, {Button8, Panel2}}});
}

// The date is the save's, not the add's: a failed save stamps it again next time.
void TForm8::damgala() {
    // Writing through the bound edit puts the date into kayit_tarih of the row in entry by the
    // same path as typed text. Without DBEdit9 the stamp would have no way into the row.
    DBEdit9->SetText(tarih::bugun());
}
