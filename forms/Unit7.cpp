/*
 * Lets the user add, change and delete books in a grid and two panels bound to the shared book
 * table, and stamps each new book with its entry date and shelf code. The constructor builds the
 * controls and hands the commands to the base window. For a new book, damgala reads the chosen
 * category through secilenKategori, counts that category's books with the form's own query and
 * writes the results through two hidden edits, which carry them into the record being saved.
 */
#include "forms/Unit7.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/etiket_penceresi.h"
#include "library/raf.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSet>

#include <limits>

TForm7* Form7 = nullptr;

// The base takes bag->kitaptb before the body runs, so bag must be set up before this form is
// made.
TForm7::TForm7(QWidget* parent) : kayit::Pencere(bag->kitaptb, QStringLiteral("Kitaplar"), parent) {
    setup({.name = QStringLiteral("Form7"),
           .caption = QStringLiteral("Form7"),
           .clientWidth = 826,
           .clientHeight = 623,
           .left = 251,
           .top = 112,
           .frame = false,
           .color = ui::color::black});

    // The category shows as its number here; the panels show it by name.
    DBGrid1 = ui::dbGrid(this, QStringLiteral("DBGrid1"), {0, 56, 817, 529}, bag->kitap,
                         {.font = {.bold = true}, .background = ui::rgb(0xE0DFDA)});
    DBGrid1->setColumns({QStringLiteral("no"), QStringLiteral("ad"), QStringLiteral("kategori"),
                         QStringLiteral("yazar"), QStringLiteral("yayin_evi"),
                         QStringLiteral("giris_tarih"), QStringLiteral("raf"),
                         QStringLiteral("durum")});
    DBGrid1->setTitleColor(ui::rgb(0xD1EDA7));
    DBGrid1->setTitleFont(ui::qfont({.bold = true}));
    // Loans and the search hang on the book's number, and the lend status follows the
    // open loans: lending and return write it, nothing typed does.
    bag->kitaptb->setFieldReadOnly(
        QStringLiteral("no"), QStringLiteral("Kitap numarasını sistem verir; değiştirilemez."));
    // Set on the table and not on one control, so it holds for the grid, which shows this column,
    // as well as for whatever else is bound to the table.
    bag->kitaptb->setFieldReadOnly(
        QStringLiteral("durum"),
        QStringLiteral("Kitabın ödünç durumunu yalnızca kitap verme ve alma değiştirir."));
    kayit::tarihAlani(bag->kitaptb, QStringLiteral("giris_tarih"));

    GroupBox1 = ui::groupBox(this, QStringLiteral("GroupBox1"), {0, 0, 817, 49}, {}, kayit::kCubuk);
    Button1 =
        ui::button(GroupBox1, QStringLiteral("Button1"), {32, 16, 105, 25}, QStringLiteral("EKLE"));
    Button2 = ui::button(GroupBox1, QStringLiteral("Button2"), {160, 16, 107, 25},
                         QStringLiteral("DÜZENLE"));
    Button3 =
        ui::button(GroupBox1, QStringLiteral("Button3"), {288, 16, 107, 25}, QStringLiteral("SİL"));
    Button4 = ui::button(GroupBox1, QStringLiteral("Button4"), {416, 16, 107, 25},
                         QStringLiteral("TÜMÜNÜ SİL"));
    Button5 = ui::button(GroupBox1, QStringLiteral("Button5"), {544, 16, 107, 25},
                         QStringLiteral("KAYDET"));
    Button6 = ui::button(GroupBox1, QStringLiteral("Button6"), {672, 16, 107, 25},
                         QStringLiteral("FORMU KAPAT"));
    ui::setTabOrder({Button1, Button2, Button3, Button4, Button5, Button6});

    // Panel1, Panel2 and GroupBox1 share the rectangle 0, 0, 817, 49, so only one of them can be
    // seen at a time; resize all three together.
    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {0, 0, 817, 49}, {}, kayit::kPanel);
    Label1 = ui::label(Panel1, QStringLiteral("Label1"), {8, 0, 50, 13}, QStringLiteral("KİTABIN"),
                       kayit::kEtiket);
    Label2 = ui::label(Panel1, QStringLiteral("Label2"), {8, 16, 22, 13}, QStringLiteral("ADI"),
                       kayit::kEtiket);
    DBEdit1 = ui::dbEdit(Panel1, QStringLiteral("DBEdit1"), {32, 16, 121, 21}, bag->kitap,
                         QStringLiteral("ad"), kayit::kAlan);
    Label3 = ui::label(Panel1, QStringLiteral("Label3"), {160, 16, 76, 13},
                       QStringLiteral("KATEGORİSİ"), kayit::kEtiket);
    // Shows the category's ad but stores its no in the book's kategori field: picking a category
    // named Roman with number 7 writes 7. secilenKategori reads this key back for the shelf code.
    DBLookupComboBox1 =
        ui::dbLookupComboBox(Panel1, QStringLiteral("DBLookupComboBox1"), {240, 16, 137, 21},
                             bag->kitap, QStringLiteral("kategori"), bag->kategori,
                             QStringLiteral("no"), QStringLiteral("ad"), kayit::kAlan);
    Label4 = ui::label(Panel1, QStringLiteral("Label4"), {384, 16, 46, 13},
                       QStringLiteral("YAZARI"), kayit::kEtiket);
    DBEdit2 = ui::dbEdit(Panel1, QStringLiteral("DBEdit2"), {432, 16, 121, 21}, bag->kitap,
                         QStringLiteral("yazar"), kayit::kAlan);
    Label5 = ui::label(Panel1, QStringLiteral("Label5"), {560, 16, 62, 13},
                       QStringLiteral("YAYIN EVİ"), kayit::kEtiket);
    DBEdit3 = ui::dbEdit(Panel1, QStringLiteral("DBEdit3"), {624, 16, 113, 21}, bag->kitap,
                         QStringLiteral("yayin_evi"), kayit::kAlan);
    Button7 =
        ui::button(Panel1, QStringLiteral("Button7"), {744, 16, 57, 25}, QStringLiteral("KAYDET"));
    // Never shown: they only carry the entry date and the shelf code into the new book.
    ui::Look gizli = kayit::kAlan;
    // Changes a copy only; kAlan itself goes on serving the visible edits.
    gizli.visible = false;
    DBEdit4 = ui::dbEdit(Panel1, QStringLiteral("DBEdit4"), {384, 32, 49, 21}, bag->kitap,
                         QStringLiteral("giris_tarih"), gizli);
    DBEdit5 = ui::dbEdit(Panel1, QStringLiteral("DBEdit5"), {568, 32, 41, 21}, bag->kitap,
                         QStringLiteral("raf"), gizli);
    // The two hidden edits are left out here and in panelTuslari, since the user never types in
    // them.
    ui::setTabOrder({DBEdit1, DBLookupComboBox1, DBEdit2, DBEdit3, Button7});

    DBNavigator1 =
        ui::dbNavigator(this, QStringLiteral("DBNavigator1"), {296, 592, 225, 25}, bag->kitap);

    // No date or shelf-code edit here: a change never touches either.
    Panel2 = ui::panel(this, QStringLiteral("Panel2"), {0, 0, 817, 49}, {}, kayit::kPanel);
    Label6 = ui::label(Panel2, QStringLiteral("Label6"), {8, 0, 50, 13}, QStringLiteral("KİTABIN"),
                       kayit::kEtiket);
    Label7 = ui::label(Panel2, QStringLiteral("Label7"), {8, 16, 22, 13}, QStringLiteral("ADI"),
                       kayit::kEtiket);
    DBEdit6 = ui::dbEdit(Panel2, QStringLiteral("DBEdit6"), {32, 16, 121, 21}, bag->kitap,
                         QStringLiteral("ad"), kayit::kAlan);
    Label8 = ui::label(Panel2, QStringLiteral("Label8"), {160, 16, 76, 13},
                       QStringLiteral("KATEGORİSİ"), kayit::kEtiket);
    // Bound like the add panel's box, but secilenKategori does not read it: a change makes no new
    // shelf code, so it needs no key from here.
    DBLookupComboBox2 =
        ui::dbLookupComboBox(Panel2, QStringLiteral("DBLookupComboBox2"), {240, 16, 137, 21},
                             bag->kitap, QStringLiteral("kategori"), bag->kategori,
                             QStringLiteral("no"), QStringLiteral("ad"), kayit::kAlan);
    Label9 = ui::label(Panel2, QStringLiteral("Label9"), {384, 16, 46, 13},
                       QStringLiteral("YAZARI"), kayit::kEtiket);
    DBEdit7 = ui::dbEdit(Panel2, QStringLiteral("DBEdit7"), {432, 16, 121, 21}, bag->kitap,
                         QStringLiteral("yazar"), kayit::kAlan);
    Label10 = ui::label(Panel2, QStringLiteral("Label10"), {560, 16, 62, 13},
                        QStringLiteral("YAYIN EVİ"), kayit::kEtiket);
    DBEdit8 = ui::dbEdit(Panel2, QStringLiteral("DBEdit8"), {624, 16, 113, 21}, bag->kitap,
                         QStringLiteral("yayin_evi"), kayit::kAlan);
    Button8 =
        ui::button(Panel2, QStringLiteral("Button8"), {744, 8, 65, 25}, QStringLiteral("KAYDET"));
    ui::setTabOrder({DBEdit6, DBLookupComboBox2, DBEdit7, DBEdit8, Button8});
    panelleriBagla(GroupBox1, {Panel1, Panel2}, DBGrid1, DBNavigator1);
    panelTuslari(Panel1, {DBEdit1, DBLookupComboBox1, DBEdit2, DBEdit3}, Button7);
    panelTuslari(Panel2, {DBEdit6, DBLookupComboBox2, DBEdit7, DBEdit8}, Button8);
    // gecerliNo() runs at the click, not now, so the label window gets the number that is current
    // when the button is pressed.
    ekKomut(QStringLiteral("ButtonEtiket"), {536, 592, 97, 25}, QStringLiteral("ETİKET"),
            [this] { etiketPenceresi(this, etiket::Kip::Kitap, gecerliNo()); });
    disaAktarKomutu({640, 592, 97, 25}, QStringLiteral("kitaplar"));

    // A query of its own, so that counting does not move or reload the table the user is editing.
    // It is not opened here, and the first damgala replaces this text with the count, which then
    // stays in it.
    kitapbag = new db::Query(bag->baglanti, this);
    kitapbag->setObjectName(QStringLiteral("kitapbag"));
    kitapbag->SetCommandText(QStringLiteral("select * from kitap"));
    DataSource1 = new db::DataSource(kitapbag, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    // A change keeps the book's entry date and shelf code, also with another category.
    komutlariBagla({.ekle = Button1,
                    .ekPaneli = Panel1,
                    .degistir = Button2,
                    .degistirPaneli = Panel2,
                    .sil = Button3,
                    .tumunuSil = Button4,
                    .engel = &silme::kitap(),
                    .kaydet = Button5,
                    .kapat = Button6,
                    .panelKaydet = {{Button7, Panel1}, {Button8, Panel2}}});
}

// The key of the category chosen in the add panel, never typed text. Nothing chosen
// is no whole number, and the save stops here.
int TForm7::secilenKategori() const {
    const QVariant anahtar = DBLookupComboBox1->keyValue();
    bool sayi = false;
    // A null key leaves sayi false, so the 0 set here is never returned as a category; it ends in
    // the error below.
    const qlonglong k = anahtar.isNull() ? 0 : anahtar.toLongLong(&sayi);
    // The range is tested before the cast: 2147483648 reads well as a qlonglong but does not fit
    // an int, and narrowing it would yield another category's number.
    if (!sayi || k < std::numeric_limits<int>::min() || k > std::numeric_limits<int>::max())
        throw db::Error(QStringLiteral("'%1' geçerli bir tam sayı değil (alan: %2).")
                            .arg(anahtar.toString(), QStringLiteral("kategori")));
    return static_cast<int>(k);
}

// The date and the shelf code are the save's, not the add's: a failed save makes both
// again next time. The count runs in the save's write transaction: another desk saving
// a book of the same category waits until this one is in the file, and so never counts
// the same books.
void TForm7::damgala() {
    // Set before the category is checked, so a save refused for want of a category leaves the date
    // in the record; the next try simply writes it again.
    DBEdit4->SetText(tarih::bugun());
    // Nothing closes the query after the count, so from the second save on it is still open here
    // and must be closed before it gets a new text and parameter.
    kitapbag->Close();
    // Read before any query runs: without a valid category the error leaves here, and neither the
    // count nor the code is made.
    const int k = secilenKategori();
    const raf::Dolu dolu = raf::tutulanlar(bag->baglanti, k);
    // count(*) gives one row even for a category with no books, so Fields(0) can be read without
    // testing for an empty result.
    kitapbag->SetCommandText(
        QStringLiteral("select count(*) from kitap where kategori = :kategori"));
    kitapbag->SetParam(QStringLiteral("kategori"), k);
    kitapbag->Open();
    // The new book is not in the file yet and so not in the count: with 12 books already in
    // category 3, kod gets 3 and 12, and for the first book of a category it gets 0. dolu comes
    // from the same transaction as the count, so the two agree.
    DBEdit5->SetText(raf::kod(k, kitapbag->Fields(0).AsInteger(), dolu));
}
