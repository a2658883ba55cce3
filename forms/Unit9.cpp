#include "forms/Unit9.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"

#include <QGroupBox>
#include <QPushButton>

TForm9* Form9 = nullptr;

namespace {
const QString kNick = QStringLiteral("nick");
const QString kSifre = QStringLiteral("sifre");
} // namespace

TForm9::TForm9(QWidget* parent)
    : kayit::Pencere(bag->personeltb, QStringLiteral("Personel"), parent), tablo_(bag->personeltb) {
    setup({.name = QStringLiteral("Form9"),
           .caption = QStringLiteral("Form9"),
           .clientWidth = 827,
           .clientHeight = 621,
           .left = 251,
           .top = 114,
           .frame = false,
           .color = ui::color::black});

    // Every column but the password, in the table's order, titled with its name.
    DBGrid1 = ui::dbGrid(this, QStringLiteral("DBGrid1"), {0, 104, 801, 481}, bag->personel,
                         {.font = {.bold = true}, .background = ui::rgb(0xE6E6E6)});
    DBGrid1->setColumns(
        {"no", "ad_soyad", "gorev", "tc_no", "telefon_no", "adres", "nick", "giris_tarih"});
    DBGrid1->setTitleColor(ui::rgb(0xBDED7C));
    DBGrid1->setTitleFont(ui::qfont({.bold = true}));
    // The sign-in and the loans a staff member recorded hang on the number.
    bag->personeltb->setFieldReadOnly(
        QStringLiteral("no"), QStringLiteral("Personel numarasını sistem verir; değiştirilemez."));
    kayit::tarihAlani(bag->personeltb, QStringLiteral("giris_tarih"));

    GroupBox2 = ui::groupBox(this, QStringLiteral("GroupBox2"), {0, 0, 801, 97}, {}, kayit::kCubuk);
    Button2 =
        ui::button(GroupBox2, QStringLiteral("Button2"), {16, 32, 121, 33}, QStringLiteral("EKLE"));
    Button3 = ui::button(GroupBox2, QStringLiteral("Button3"), {144, 32, 129, 33},
                         QStringLiteral("DÜZELT"));
    Button4 =
        ui::button(GroupBox2, QStringLiteral("Button4"), {280, 32, 121, 33}, QStringLiteral("SİL"));
    Button5 = ui::button(GroupBox2, QStringLiteral("Button5"), {408, 32, 121, 33},
                         QStringLiteral("TÜMÜNÜ SİL"));
    Button6 = ui::button(GroupBox2, QStringLiteral("Button6"), {536, 32, 121, 33},
                         QStringLiteral("KAYDET"));
    Button7 = ui::button(GroupBox2, QStringLiteral("Button7"), {664, 32, 121, 33},
                         QStringLiteral("FORMU KAPAT"));
    ui::setTabOrder({Button2, Button3, Button4, Button5, Button6, Button7});

    // The panels' own font is olive and bold; their edits and buttons take it, their
    // labels are bold in the window-text colour. The group boxes for the sign-in data
    // are black with white captions and labels, and black text in their edits.
    const ui::Font zeytin{.bold = true, .color = ui::color::olive};
    const ui::Look panelGorunus{.font = zeytin, .background = ui::color::olive, .visible = false};
    const ui::Look alan{.font = zeytin};
    const ui::Look grup{.font = {.bold = true, .color = ui::color::white},
                        .background = ui::color::black};
    const ui::Look grupEtiket{.font = {.bold = true, .color = ui::color::white}, .autoSize = true};
    const ui::Look grupAlan{.font = {.bold = true}};
    const ui::Look sifreAlan{.font = {.bold = true}, .password = true};
    const QString grupBasligi = QStringLiteral("Otomasyon Kullacak Personel Kaydı İçin");
    auto alanKutusu = [](QWidget* ust, const char* ad, const QRect& yer, const char* sutun,
                         const ui::Look& gorunus) {
        return ui::dbEdit(ust, QString::fromLatin1(ad), yer, bag->personel,
                          QString::fromLatin1(sutun), gorunus);
    };
    auto gorevKutusu = [&alan](QWidget* ust, const char* ad, const QRect& yer) {
        return ui::dbLookupComboBox(ust, QString::fromLatin1(ad), yer, bag->personel,
                                    QStringLiteral("gorev"), bag->gorev, QStringLiteral("no"),
                                    QStringLiteral("ad"), alan);
    };

    Panel1 = ui::panel(this, QStringLiteral("Panel1"), {0, 0, 801, 97}, {}, panelGorunus);
    Label1 = ui::label(Panel1, QStringLiteral("Label1"), {0, 0, 80, 13},
                       QStringLiteral("PERSONELİN"), kayit::kEtiket);
    Label2 = ui::label(Panel1, QStringLiteral("Label2"), {0, 16, 72, 13},
                       QStringLiteral("ADI SOYADI"), kayit::kEtiket);
    DBEdit1 = alanKutusu(Panel1, "DBEdit1", {72, 16, 121, 21}, "ad_soyad", alan);
    Label4 = ui::label(Panel1, QStringLiteral("Label4"), {200, 16, 86, 13},
                       QStringLiteral("TC NUMARASI"), kayit::kEtiket);
    DBEdit2 = alanKutusu(Panel1, "DBEdit2", {288, 16, 81, 21}, "tc_no", alan);
    Label3 = ui::label(Panel1, QStringLiteral("Label3"), {0, 40, 126, 13},
                       QStringLiteral("TELEFON NUMARASI"), kayit::kEtiket);
    DBEdit3 = alanKutusu(Panel1, "DBEdit3", {128, 40, 73, 21}, "telefon_no", alan);
    Label6 = ui::label(Panel1, QStringLiteral("Label6"), {208, 40, 48, 13},
                       QStringLiteral("GÖREVİ"), kayit::kEtiket);
    DBLookupComboBox1 = gorevKutusu(Panel1, "DBLookupComboBox1", {256, 40, 113, 21});
    Label5 = ui::label(Panel1, QStringLiteral("Label5"), {0, 64, 47, 13}, QStringLiteral("ADRESİ"),
                       kayit::kEtiket);
    DBEdit4 = alanKutusu(Panel1, "DBEdit4", {48, 64, 665, 21}, "adres", alan);
    Button1 = ui::button(Panel1, QStringLiteral("Button1"), {720, 64, 75, 25},
                         QStringLiteral("KAYDET"), alan);
    GroupBox1 =
        ui::groupBox(Panel1, QStringLiteral("GroupBox1"), {384, 8, 409, 49}, grupBasligi, grup);
    Label8 = ui::label(GroupBox1, QStringLiteral("Label8"), {32, 16, 90, 13},
                       QStringLiteral("KULLANICI ADI"), grupEtiket);
    DBEdit6 = alanKutusu(GroupBox1, "DBEdit6", {128, 16, 89, 21}, "nick", grupAlan);
    Label7 = ui::label(GroupBox1, QStringLiteral("Label7"), {224, 16, 49, 13},
                       QStringLiteral("ŞİFRESİ"), grupEtiket);
    // The password boxes show only what is typed in this entry, never what is stored.
    DBEdit5 = alanKutusu(GroupBox1, "DBEdit5", {280, 16, 97, 21}, "sifre", sifreAlan);
    DBEdit5->setWriteOnly(true);
    // Never shown: it only carries the entry date into the new staff member.
    ui::Look gizli = grupAlan;
    gizli.visible = false;
    DBEdit7 = alanKutusu(GroupBox1, "DBEdit7", {48, 32, 41, 21}, "giris_tarih", gizli);
    ui::setTabOrder(
        {DBEdit1, DBEdit2, DBEdit3, DBLookupComboBox1, DBEdit4, Button1, DBEdit5, DBEdit6});

    // The edit panel has no date edit, so a change never touches the entry date.
    Panel2 = ui::panel(this, QStringLiteral("Panel2"), {0, 0, 801, 97}, {}, panelGorunus);
    Label9 = ui::label(Panel2, QStringLiteral("Label9"), {0, 0, 80, 13},
                       QStringLiteral("PERSONELİN"), kayit::kEtiket);
    Label10 = ui::label(Panel2, QStringLiteral("Label10"), {0, 16, 72, 13},
                        QStringLiteral("ADI SOYADI"), kayit::kEtiket);
    DBEdit8 = alanKutusu(Panel2, "DBEdit8", {72, 16, 121, 21}, "ad_soyad", alan);
    Label12 = ui::label(Panel2, QStringLiteral("Label12"), {200, 16, 86, 13},
                        QStringLiteral("TC NUMARASI"), kayit::kEtiket);
    DBEdit9 = alanKutusu(Panel2, "DBEdit9", {288, 16, 89, 21}, "tc_no", alan);
    Label11 = ui::label(Panel2, QStringLiteral("Label11"), {0, 40, 126, 13},
                        QStringLiteral("TELEFON NUMARASI"), kayit::kEtiket);
    DBEdit10 = alanKutusu(Panel2, "DBEdit10", {128, 40, 73, 21}, "telefon_no", alan);
    Label14 = ui::label(Panel2, QStringLiteral("Label14"), {208, 40, 48, 13},
                        QStringLiteral("GÖREVİ"), kayit::kEtiket);
    DBLookupComboBox2 = gorevKutusu(Panel2, "DBLookupComboBox2", {256, 40, 121, 21});
    Label13 = ui::label(Panel2, QStringLiteral("Label13"), {0, 64, 47, 13},
                        QStringLiteral("ADRESİ"), kayit::kEtiket);
    DBEdit11 = alanKutusu(Panel2, "DBEdit11", {48, 64, 657, 21}, "adres", alan);
    GroupBox3 =
        ui::groupBox(Panel2, QStringLiteral("GroupBox3"), {384, 8, 409, 49}, grupBasligi, grup);
    Label16 = ui::label(GroupBox3, QStringLiteral("Label16"), {32, 16, 90, 13},
                        QStringLiteral("KULLANICI ADI"), grupEtiket);
    DBEdit12 = alanKutusu(GroupBox3, "DBEdit12", {128, 16, 89, 21}, "nick", grupAlan);
    Label15 = ui::label(GroupBox3, QStringLiteral("Label15"), {224, 16, 49, 13},
                        QStringLiteral("ŞİFRESİ"), grupEtiket);
    // Starts empty: left empty it keeps the stored password, typed it replaces it.
    DBEdit13 = alanKutusu(GroupBox3, "DBEdit13", {280, 16, 97, 21}, "sifre", sifreAlan);
    DBEdit13->setWriteOnly(true);
    Button8 = ui::button(Panel2, QStringLiteral("Button8"), {712, 64, 83, 25},
                         QStringLiteral("KAYDET"), alan);
    ui::setTabOrder(
        {DBEdit12, DBEdit13, DBEdit8, DBEdit9, DBEdit10, DBLookupComboBox2, DBEdit11, Button8});

    DBNavigator1 =
        ui::dbNavigator(this, QStringLiteral("DBNavigator1"), {288, 592, 225, 25}, bag->personel);
    panelleriBagla(GroupBox2, {Panel1, Panel2}, DBGrid1, DBNavigator1);
    // Enter goes through the boxes as Tab does, and saves after the last one.
    panelTuslari(Panel1, {DBEdit1, DBEdit2, DBEdit3, DBLookupComboBox1, DBEdit4, DBEdit5, DBEdit6},
                 Button1);
    panelTuslari(Panel2,
                 {DBEdit12, DBEdit13, DBEdit8, DBEdit9, DBEdit10, DBLookupComboBox2, DBEdit11},
                 Button8);
    // The file never carries the passwords.
    disaAktarKomutu({528, 592, 97, 25}, QStringLiteral("personel"));

    // Every Post of a staff row passes here, from a panel, the bar or the grid alike.
    tablo_->BeforePost = [this](db::DataSet& tablo) { kayitOncesi(tablo); };
    connect(tablo_, &db::DataSet::stateChanged, this, [this](db::State durum) {
        if (durum != db::State::Insert && durum != db::State::Edit)
            parola_.bitti();
    });

    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button3, this, [this] { Button3Click(); });
    ui::onClick(Button4, this, [this] { Button4Click(); });
    ui::onClick(Button5, this, [this] { Button5Click(); });
    ui::onClick(Button6, this, [this] { Button6Click(); });
    ui::onClick(Button7, this, [this] { Button7Click(); });
    ui::onClick(Button1, this, [this] { Button1Click(); });
    ui::onClick(Button8, this, [this] { Button8Click(); });
}

TForm9::~TForm9() {
    if (tablo_)
        tablo_->BeforePost = nullptr;
}

// A password is never stored as typed: the rule decides what the column gets (see
// parola::KayitKurali). An emptied user name is stored as no value, which no sign-in
// matches.
void TForm9::kayitOncesi(db::DataSet& tablo) {
    const int nick = tablo.FieldIndex(kNick);
    if (tablo.FieldModified(nick) && tablo.Fields(nick).AsString().isEmpty())
        tablo.Fields(nick).SetValue(QVariant());

    const int sifre = tablo.FieldIndex(kSifre);
    const parola::KayitKurali::Karar karar =
        parola_.kaydetmeden(tablo.FieldModified(sifre), tablo.Fields(sifre).AsString());
    switch (karar.islem) {
    case parola::KayitKurali::Islem::Birak:
        return;
    case parola::KayitKurali::Islem::Geri:
        tablo.RevertField(sifre);
        return;
    case parola::KayitKurali::Islem::Yaz:
        break;
    }
    tablo.Fields(sifre).SetValue(karar.deger);
    // Should the write fail, the row stays in entry holding the hash; once the failure
    // has been handled, the box gets the typed text back. After a save that succeeded
    // there is no row in entry and this does nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!tablo_)
                return;
            const int alan = tablo_->FieldIndex(kSifre);
            if (const std::optional<QString> yazilan =
                    parola_.sonra(tablo_->FieldModified(alan), tablo_->Fields(alan).AsString()))
                tablo_->Fields(alan).SetValue(*yazilan);
        },
        Qt::QueuedConnection);
}

// The same equality of text as the sign-in's. An empty box is no user name: bound as
// no value it equals no row, so staff who do not use the system never block each
// other. A row being changed does not count against itself.
bool TForm9::kullaniciAdiAlinmis(const QString& nick) {
    db::Query* kisi = Form1->kisi;
    const bool kendisiVar = tablo_->state() == db::State::Edit;
    kisi->Close();
    kisi->ClearParams();
    if (kendisiVar) {
        kisi->SetCommandText(
            QStringLiteral("select * from personel where nick = :nick and no <> :no"));
        kisi->SetParam(QStringLiteral("no"), tablo_->FieldByName(QStringLiteral("no")).Value());
    } else {
        kisi->SetCommandText(QStringLiteral("select * from personel where nick = :nick"));
    }
    kisi->SetParam(kNick, nick.isEmpty() ? QVariant() : QVariant(nick));
    kisi->Open();
    return kisi->RecordCount() > 0;
}

void TForm9::Button2Click() {
    ekle(Panel1);
}

void TForm9::Button3Click() {
    degistir(Panel2);
}

void TForm9::Button4Click() {
    sil();
}

void TForm9::Button5Click() {
    tumunuSil();
}

// No user-name check here: this writes what was typed into the grid.
void TForm9::Button6Click() {
    kaydet();
}

void TForm9::Button7Click() {
    Close();
}

namespace {
void adAlinmis() {
    ui::MessageBox(QStringLiteral("Bu Kullanıcı Adı Zaten Var! Başka Kullanıcı Adı Seçiniz."),
                   QStringLiteral("DİKKAT"));
}
} // namespace

void TForm9::Button1Click() {
    if (kullaniciAdiAlinmis(DBEdit6->Text())) {
        adAlinmis();
        return;
    }
    panelKaydet(Panel1);
}

// The date is the save's: a refused or failed save stamps it again next time.
void TForm9::damgala() {
    DBEdit7->SetText(tarih::bugun());
}

void TForm9::Button8Click() {
    if (kullaniciAdiAlinmis(DBEdit12->Text())) {
        adAlinmis();
        return;
    }
    panelKaydet(Panel2);
}
