#include "forms/Unit10.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/disa_aktar_komutu.h"
#include "forms/kayit.h"
#include "library/kod.h"
#include "library/odunc.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TForm10* Form10 = nullptr;

namespace {

const QString kDikkat = QStringLiteral("DİKKAT");
const QString kKitapNumarasi =
    QStringLiteral("Kitap Numarası Geçersiz! Kitap Numarasını Yalnızca Rakamla Yazın.");
const QString kUyeNumarasi =
    QStringLiteral("Üye Numarası Geçersiz! Üye Numarasını Yalnızca Rakamla Yazın.");

ui::Look kalin(const QColor& renk, int punto = 8) {
    return {.font = {.points = punto, .bold = true, .color = renk}};
}

} // namespace

TForm10::TForm10(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form10"),
           .caption = QStringLiteral("Form10"),
           .clientWidth = 828,
           .clientHeight = 620,
           .left = 250,
           .top = 115,
           .frame = false,
           .color = ui::color::black});

    Label7 = ui::label(this, QStringLiteral("Label7"), {216, 144, 74, 16},
                       QStringLiteral("İŞLEMLER"), kalin(ui::color::olive, 10));
    Button1 = ui::button(this, QStringLiteral("Button1"), {16, 16, 97, 65},
                         QStringLiteral("KİTAP ÇIKIŞI"));

    DBGrid1 = ui::dbGrid(this, QStringLiteral("DBGrid1"), {0, 168, 505, 417}, bag->islem,
                         {.font = {.bold = true}, .background = ui::rgb(0xEAEAEA)});
    DBGrid1->setColumns({QStringLiteral("no"), QStringLiteral("islem_tarih"),
                         QStringLiteral("iade_tarih"), QStringLiteral("uye_no"),
                         QStringLiteral("kitap_no"), QStringLiteral("personel_no")});
    DBGrid1->setTitleColor(ui::rgb(0xCBF07D));
    DBGrid1->setIndicatorColor(ui::rgb(0xCBF07D));
    DBGrid1->setTitleFont(ui::qfont({.bold = true}));
    // The returns and the reports find a loan by its number. A date typed into the grid
    // is kept in its written form; the open-loan mark "0" stays as it is.
    bag->islemtb->setFieldReadOnly(
        QStringLiteral("no"), QStringLiteral("İşlem numarasını sistem verir; değiştirilemez."));
    kayit::tarihAlani(bag->islemtb, QStringLiteral("islem_tarih"));
    kayit::tarihAlani(bag->islemtb, QStringLiteral("iade_tarih"));

    DBNavigator1 =
        ui::dbNavigator(this, QStringLiteral("DBNavigator1"), {136, 592, 225, 25}, bag->islem);
    Button4 = ui::button(this, QStringLiteral("Button4"), {136, 16, 97, 65},
                         QStringLiteral("KİTAP GİRİŞİ"));

    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {0, 0, 249, 129}, {},
                       {.background = ui::color::black, .visible = false});
    Label5 = ui::label(Panel1, QStringLiteral("Label5"), {48, 8, 160, 16},
                       QStringLiteral("KİTAP ÇIKIŞ KONSOLU"), kalin(ui::color::olive, 10));
    GroupBox1 = ui::groupBox(Panel1, QStringLiteral("GroupBox1"), {0, 24, 249, 105}, {},
                             {.background = ui::color::olive});
    Label1 = ui::label(GroupBox1, QStringLiteral("Label1"), {8, 24, 106, 13},
                       QStringLiteral("KİTAP NUMARASI"), kalin(ui::color::black));
    Label2 = ui::label(GroupBox1, QStringLiteral("Label2"), {8, 48, 95, 13},
                       QStringLiteral("ÜYE NUMARASI"), kalin(ui::color::windowText));
    DBEdit1 = ui::dbEdit(GroupBox1, QStringLiteral("DBEdit1"), {120, 24, 121, 21}, bag->islem,
                         QStringLiteral("kitap_no"));
    DBEdit2 = ui::dbEdit(GroupBox1, QStringLiteral("DBEdit2"), {120, 48, 121, 21}, bag->islem,
                         QStringLiteral("uye_no"));
    Button2 = ui::button(GroupBox1, QStringLiteral("Button2"), {80, 72, 75, 25},
                         QStringLiteral("KİTABI VER"));
    DBEdit5 = ui::dbEdit(GroupBox1, QStringLiteral("DBEdit5"), {192, 72, 49, 21}, bag->islem,
                         QStringLiteral("personel_no"), {.visible = false});
    DBEdit7 = ui::dbEdit(GroupBox1, QStringLiteral("DBEdit7"), {8, 72, 49, 21}, bag->islem,
                         QStringLiteral("islem_tarih"), {.visible = false});
    DBEdit3 = ui::dbEdit(GroupBox1, QStringLiteral("DBEdit3"), {160, 72, 33, 21}, bag->islem,
                         QStringLiteral("iade_tarih"), {.visible = false});

    Panel2 = ui::panel(this, QStringLiteral("Panel2"), {0, 0, 249, 129}, {},
                       {.background = ui::color::black, .visible = false});
    Label3 = ui::label(Panel2, QStringLiteral("Label3"), {54, 8, 163, 16},
                       QStringLiteral("KİTAP GİRİŞ KONSOLU"), kalin(ui::color::olive, 10));
    GroupBox2 = ui::groupBox(Panel2, QStringLiteral("GroupBox2"), {0, 24, 249, 105}, {},
                             {.background = ui::color::olive});
    Label4 = ui::label(GroupBox2, QStringLiteral("Label4"), {8, 24, 106, 13},
                       QStringLiteral("KİTAP NUMARASI"), kalin(ui::color::windowText));
    Edit2 = ui::edit(GroupBox2, QStringLiteral("Edit2"), {120, 24, 121, 21});
    Edit4 = ui::edit(GroupBox2, QStringLiteral("Edit4"), {8, 64, 41, 21}, {}, {.visible = false});
    Button3 = ui::button(GroupBox2, QStringLiteral("Button3"), {80, 48, 75, 25},
                         QStringLiteral("KİTABI AL"));

    Button5 = ui::button(this, QStringLiteral("Button5"), {416, 0, 91, 25},
                         QStringLiteral("FORMU KAPAT"));

    ui::setTabOrder({Button1, DBGrid1, DBNavigator1, DBEdit1, DBEdit2, Button2, DBEdit5, DBEdit7,
                     DBEdit3, Edit2, Edit4, Button3, Button4, Button5});

    uyuz = new db::Query(bag->baglanti, this);
    uyuz->setObjectName(QStringLiteral("uyuz"));
    uyuz->SetCommandText(QStringLiteral("select * from kitap"));
    Query1 = new db::Query(bag->baglanti, this);
    Query1->setObjectName(QStringLiteral("Query1"));
    DataSource1 = new db::DataSource(Query1, this);
    DataSource2 = new db::DataSource(uyuz, this);
    // Opened as the window always has, but the book rows are read only when asked for:
    // at start they would cost every book's number for nothing.
    uyuz->SetRestWhenNeeded(true);
    uyuz->Open();
    uyuz->SetRestWhenNeeded(false);

    ui::entryKeys(Panel1, {DBEdit1, DBEdit2}, Button2, [this] { konsoldanCik(Panel1); });
    ButtonDisaAktar = ui::button(this, QStringLiteral("ButtonDisaAktar"), {376, 592, 97, 25},
                                 QStringLiteral("DIŞA AKTAR"), {.font = {.bold = true}});
    ui::onClick(ButtonDisaAktar, this,
                [this] { disaAktar(this, DBGrid1, QStringLiteral("odunc-islemleri")); });
    ui::entryKeys(Panel2, {Edit2}, Button3, [this] { konsoldanCik(Panel2); });

    ui::onClick(Button1, this, [this] { Button1Click(); });
    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button3, this, [this] { Button3Click(); });
    ui::onClick(Button5, this, [this] { Button5Click(); });
}

std::optional<int> TForm10::numara(const QString& metin, const QString& mesaj, bool uyeKodu) {
    // A label's or card's code as a scanner types it: "000042" is book 42, "U000042"
    // (in the member box only) member 42; leading zeros mean nothing.
    const std::optional<kod::Kod> k = kod::coz(metin);
    if (!k || (k->tur == kod::Tur::Uye && !uyeKodu)) {
        ui::MessageBox(mesaj, kDikkat);
        return std::nullopt;
    }
    return k->no;
}

void TForm10::Button1Click() {
    bag->islemtb->Insert();
    bag->islemtb->holdEntry(QStringLiteral(
        "Konsoldaki ödünç kaydı bekliyor: \"KİTABI VER\" ile verin ya da Esc ile vazgeçin."));
    Panel1->setVisible(true);
    konsolGuncelle();
}

void TForm10::konsolGuncelle() {
    const bool acik = Panel1->isVisibleTo(this);
    DBGrid1->setEnabled(!acik);
    DBNavigator1->setEnabled(!acik);
    ButtonDisaAktar->setEnabled(!acik);
}

void TForm10::konsoldanCik(ui::Panel* konsol) {
    if (konsol == Panel1) {
        const db::State durum = bag->islemtb->state();
        if (durum == db::State::Insert || durum == db::State::Edit)
            bag->islemtb->Cancel();
    } else {
        Edit2->clear();
    }
    konsol->setVisible(false);
    konsolGuncelle();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

QString TForm10::pendingEntry() {
    if (!Panel1->isVisibleTo(this) || bag->islemtb->state() != db::State::Insert)
        return {};
    if (DBEdit1->Text().trimmed().isEmpty() && DBEdit2->Text().trimmed().isEmpty())
        return {};
    return QStringLiteral("Kitap çıkış konsolunda yazılan ödünç kaydı");
}

bool TForm10::savePendingEntry() {
    ui::App::instance().guard([this] { Button2Click(); });
    return !Panel1->isVisibleTo(this);
}

void TForm10::dropPendingEntry() {
    konsoldanCik(Panel1);
}

// The check and both writes as one: another desk cannot lend the same book in
// between, and a failure leaves neither the loan nor the lend status.
void TForm10::Button2Click() {
    if (bag->islemtb->state() != db::State::Insert) {
        // The console's new row was left through the grid or the navigator: what the
        // edits show now is a stored loan, which is not lent again nor changed here.
        if (bag->islemtb->state() == db::State::Edit)
            bag->islemtb->Cancel();
        bag->islemtb->Insert();
        bag->islemtb->holdEntry(QStringLiteral(
            "Konsoldaki ödünç kaydı bekliyor: \"KİTABI VER\" ile verin ya da Esc ile vazgeçin."));
        ui::MessageBox(QStringLiteral("Bekleyen Bir Ödünç Kaydı Yok! Kitap ve Üye Numarasını "
                                      "Yeniden Yazın."),
                       kDikkat);
        return;
    }
    const std::optional<int> kitap = numara(DBEdit1->Text(), kKitapNumarasi);
    if (!kitap)
        return;
    const std::optional<int> uye = numara(DBEdit2->Text(), kUyeNumarasi, true);
    if (!uye)
        return;

    if (const std::optional<QString> red = ver(*kitap, *uye)) {
        ui::MessageBox(*red, kDikkat);
        return;
    }
    Panel1->setVisible(false);
    konsolGuncelle();
}

// The loan through the lending unit (library/odunc.h), which stores it and the book's
// lend status in one write transaction, ended when this returns: the refusal's box,
// shown by the caller, holds nobody's writes. The console's row in entry then gives way
// to the stored loan, so the grid shows it at once where the row was typed; a refusal
// leaves the row pending with what was typed.
std::optional<QString> TForm10::ver(int kitap, int uye) {
    const odunc::Sonuc s =
        odunc::ver(bag->baglanti, kitap, uye, oturum_personel_no, tarih::simdi());
    if (!s.tamam())
        return s.red;
    bag->islemtb->ShowStoredEntry(s.islem);
    return std::nullopt;
}

void TForm10::Button4Click() {
    Panel2->setVisible(true);
}

// Closes the book's oldest open loan; the book counts as back only when none is left.
void TForm10::Button3Click() {
    const std::optional<int> kitap = numara(Edit2->text(), kKitapNumarasi);
    if (!kitap)
        return;

    if (const std::optional<QString> red = al(*kitap)) {
        ui::MessageBox(*red, kDikkat);
        return;
    }

    // A loan pending in the lending console stays pending: the grid shows the return
    // date with the next refresh.
    if (bag->islemtb->state() != db::State::Insert)
        bag->islemtb->Refresh();
    Edit2->clear();
    Panel2->setVisible(false);
}

// The return through the shared lending steps (library/odunc.h), ended when this returns.
std::optional<QString> TForm10::al(int kitap) {
    const odunc::Sonuc s = odunc::al(bag->baglanti, kitap, tarih::simdi());
    if (s.tamam()) {
        Edit4->setText(tarih::bugun());
        return std::nullopt;
    }
    return s.red;
}

void TForm10::Button5Click() {
    Close();
}
