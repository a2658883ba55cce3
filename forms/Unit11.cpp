#include "forms/Unit11.h"
#include "data/Unit2.h"
#include "forms/disa_aktar_komutu.h"
#include "platform/ui/application.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TForm11* Form11 = nullptr;

TForm11::TForm11(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form11"),
           .caption = QStringLiteral("Form11"),
           .clientWidth = 955,
           .clientHeight = 620,
           .left = 198,
           .top = 112,
           .frame = false,
           .maximized = true,
           .color = ui::color::black});

    arama = new db::KeyedRows(bag->baglanti, QStringLiteral("kitap"), QStringLiteral("no"), this);
    arama->setObjectName(QStringLiteral("arama"));
    DataSource1 = new db::DataSource(arama, this);

    Label1 = ui::label(this, QStringLiteral("Label1"), {168, 8, 273, 13},
                       QStringLiteral("ARAMAK İSTEDİĞİNİZ KİTABIN ADINI GİRİNİZ"),
                       {.font = {.bold = true, .color = ui::color::olive}, .autoSize = true});
    Image1 = ui::picture(this, QStringLiteral("Image1"), {0, 0, 137, 121},
                         QStringLiteral(":/resimler/arama.jpg"));
    DBGrid1 = ui::dbGrid(this, QStringLiteral("DBGrid1"), {175, 100, 929, 545}, DataSource1,
                         {.font = {.bold = true}, .background = ui::color::silver});
    DBGrid1->setReadOnly(true);
    DBGrid1->setTitleColor(ui::color::olive);
    DBGrid1->setIndicatorColor(ui::color::olive);
    DBGrid1->setTitleFont(ui::qfont({.bold = true}));
    Edit1 = ui::edit(
        this, QStringLiteral("Edit1"), {447, 8, 386, 21}, {},
        {.font = {.bold = true, .color = ui::color::olive}, .background = ui::color::silver});
    Button1 = ui::button(this, QStringLiteral("Button1"), {1184, 8, 89, 25},
                         QStringLiteral("FORMU KAPAT"));
    ui::setTabOrder({DBGrid1, Edit1, Button1});
    ButtonDisaAktar = ui::button(this, QStringLiteral("ButtonDisaAktar"), {1184, 40, 89, 25},
                                 QStringLiteral("DIŞA AKTAR"));
    ui::onClick(ButtonDisaAktar, this,
                [this] { disaAktar(this, DBGrid1, QStringLiteral("arama-sonucu")); });

    // Every change of the text searches again: typing, deleting, pasting, cutting.
    ui::connectGuarded(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    ui::onClick(Button1, this, [this] { Button1Click(); });
}

// The titles that contain the text anywhere, compared by the Turkish rules of case, in
// book-number order. The text is never statement text: a quote is an ordinary
// character, a percent sign stays a wildcard for any run of characters and an
// underscore for one character, as the pattern match over the table had them.
void TForm11::Edit1Change() {
    arama->Close();
    // Whatever was written since the last keystroke, by anyone, is read first.
    dizin.guncelle(bag->baglanti);
    arama->SetKeys(dizin.ara(Edit1->text()));
    arama->Open();
}

void TForm11::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    // The window is there to type a title into.
    Edit1->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, [this] { ui::guard([this] { dizin.guncelle(bag->baglanti); }); });
}

void TForm11::Button1Click() {
    Close();
}
