/*
 * Lets the user edit the category table in a grid, a navigator and one panel, and guards the
 * category number. The constructor binds these controls to the shared bag and hands buttons and
 * panel to the base window, which runs the commands. It also hangs a function on the table itself
 * that checks each save, and the destructor takes it off again.
 */
#include "forms/Unit6.h"
#include "data/Unit2.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QPushButton>

TForm6* Form6 = nullptr;

// The base gets the table before the body runs, so bag must be set up before this form is made.
// The controls below bind to bag->kategori, while the base and the save check work on
// bag->kategoritb.
TForm6::TForm6(QWidget* parent)
    : kayit::Pencere(bag->kategoritb, QStringLiteral("Kategoriler"), parent) {
    setup({.name = QStringLiteral("Form6"),
           .caption = QStringLiteral("Form6"),
           .clientWidth = 826,
           .clientHeight = 621,
           .left = 250,
           .top = 113,
           .frame = false,
           .color = ui::color::black});

    DBGrid1 = ui::dbGrid(this, QStringLiteral("DBGrid1"), {0, 136, 193, 457}, bag->kategori,
                         {.font = {.bold = true}, .background = ui::rgb(0xDAE3BB)});
    DBGrid1->setTitleColor(ui::rgb(0xC2DC92));
    DBGrid1->setTitleFont(ui::qfont({.points = 10, .bold = true}));

    GroupBox1 =
        ui::groupBox(this, QStringLiteral("GroupBox1"), {0, 0, 193, 121}, {}, kayit::kCubuk);
    Button2 =
        ui::button(GroupBox1, QStringLiteral("Button2"), {8, 16, 81, 25}, QStringLiteral("EKLE"));
    Button3 = ui::button(GroupBox1, QStringLiteral("Button3"), {104, 16, 81, 25},
                         QStringLiteral("DÜZENLE"));
    Button4 =
        ui::button(GroupBox1, QStringLiteral("Button4"), {8, 48, 81, 25}, QStringLiteral("SİL"));
    Button5 = ui::button(GroupBox1, QStringLiteral("Button5"), {104, 48, 81, 25},
                         QStringLiteral("TÜMÜNÜ SİL"));
    Button6 =
        ui::button(GroupBox1, QStringLiteral("Button6"), {8, 80, 81, 25}, QStringLiteral("KAYDET"));
    Button7 = ui::button(GroupBox1, QStringLiteral("Button7"), {104, 80, 83, 25},
                         QStringLiteral("FORMU KAPAT"));
    ui::setTabOrder({Button2, Button3, Button4, Button5, Button6, Button7});

    DBNavigator1 =
        ui::dbNavigator(this, QStringLiteral("DBNavigator1"), {0, 600, 190, 18}, bag->kategori);

    // The same rectangle as GroupBox1: the panel lies exactly over the command bar, so the two
    // sizes have to change together.
    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {0, 0, 193, 121}, {}, kayit::kPanel);
    Label3 = ui::label(Panel1, QStringLiteral("Label3"), {56, 8, 86, 13},
                       QStringLiteral("KATEGORİNİN"), kayit::kEtiket);
    Label1 = ui::label(Panel1, QStringLiteral("Label1"), {16, 24, 22, 13}, QStringLiteral("ADI"),
                       kayit::kEtiket);
    DBEdit1 = ui::dbEdit(Panel1, QStringLiteral("DBEdit1"), {8, 40, 177, 21}, bag->kategori,
                         QStringLiteral("ad"), kayit::kAlan);
    Label2 = ui::label(Panel1, QStringLiteral("Label2"), {16, 64, 66, 13},
                       QStringLiteral("NUMARASI"), kayit::kEtiket);
    DBEdit2 = ui::dbEdit(Panel1, QStringLiteral("DBEdit2"), {8, 80, 81, 21}, bag->kategori,
                         QStringLiteral("no"), kayit::kAlan);
    Button1 =
        ui::button(Panel1, QStringLiteral("Button1"), {104, 80, 81, 25}, QStringLiteral("EKLE"));
    ui::setTabOrder({DBEdit1, DBEdit2, Button1});
    // Takes the pointers as they are now, so the bar, panel, grid and navigator must all have been
    // created above.
    panelleriBagla(GroupBox1, {Panel1}, DBGrid1, DBNavigator1);
    panelTuslari(Panel1, {DBEdit1, DBEdit2}, Button1);
    disaAktarKomutu({200, 596, 97, 22}, QStringLiteral("kategoriler"));

    // Every save of a category passes here, in one write with the count: nobody can file
    // a book under the old number between the count and the change.
    bag->kategoritb->PostInTransaction = [](db::DataSet& tablo, const std::function<void()>& yaz) {
        const int no = tablo.FieldIndex(QStringLiteral("no"));
        // Only a change to an existing category's number is checked. A new category has no old
        // number that books could hold, and a change of name alone goes straight to yaz().
        if (tablo.state() == db::State::Edit && tablo.FieldModified(no)) {
            const QVariant eski = tablo.OldValue(no);
            bool sayi = false;
            const qlonglong yeni = tablo.Fields(no).AsString().trimmed().toLongLong(&sayi);
            // Compares numbers, not text: with old number 5, typing " 5 " or "05" still gives 5
            // and needs no count. Text that is no number counts as a change.
            if (!sayi || yeni != eski.toLongLong()) {
                if (const int n = silme::kategoriyiKullananKitap(bag->baglanti, eski); n > 0) {
                    // The old number comes back at once; the rest typed stays to be saved.
                    tablo.RevertField(no);
                    // Thrown before yaz(), so the refused change is never written. The old number
                    // was read into eski earlier and serves both the count and this message.
                    throw db::Error(QStringLiteral("Bu kategoriyi %1 kitap kullanıyor; numarası "
                                                   "değiştirilemez. Eski numarası (%2) geri "
                                                   "yazıldı; adını değiştirebilirsiniz.")
                                        .arg(n)
                                        .arg(eski.toLongLong()));
                }
            }
        }
        // The write itself happens only through this call; a path that returned without it would
        // drop the save silently.
        yaz();
    };

    // Panel1 stands for both adding and changing, so the single pair in panelKaydet covers both
    // saves. The address of silme::kategori() is handed over, so that object must live as long as
    // the commands can run.
    komutlariBagla({.ekle = Button2,
                    .ekPaneli = Panel1,
                    .degistir = Button3,
                    .degistirPaneli = Panel1,
                    .sil = Button4,
                    .tumunuSil = Button5,
                    .engel = &silme::kategori(),
                    .kaydet = Button6,
                    .kapat = Button7,
                    .panelKaydet = {{Button1, Panel1}}});
}

// The function sits on bag's table, not on the form, so it does not go away with the window by
// itself. The test covers a bag or table that is already null at this point.
TForm6::~TForm6() {
    if (bag && bag->kategoritb)
        bag->kategoritb->PostInTransaction = nullptr;
}
