#include "forms/Unit1.h"
#include "data/Unit2.h"
#include "forms/Unit11.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "library/parola_kurali.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"

#include <QLineEdit>
#include <QPushButton>

TForm1* Form1 = nullptr;
int oturum_personel_no = 0;

TForm1::TForm1(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("Form1"),
           .caption = QStringLiteral("Form1"),
           .clientWidth = 185,
           .clientHeight = 241,
           .centered = true,
           .frame = false,
           .color = ui::color::black});

    const ui::Look baslik{.font = {.points = 10, .bold = true, .color = ui::color::olive}};
    ui::Look baslik1 = baslik;
    baslik1.background = ui::color::black;
    Label1 = ui::label(this, QStringLiteral("Label1"), {24, 16, 105, 16},
                       QStringLiteral("KULLANICI ADI"), baslik1);
    Label2 = ui::label(this, QStringLiteral("Label2"), {24, 56, 138, 16},
                       QStringLiteral("KULLANICI ŞİFRESİ"), baslik);
    // Six olive bars frame the window and split it into its three parts.
    auto bar = [this](const char* name, const QRect& r) {
        return ui::shape(this, QString::fromLatin1(name), r, ui::color::olive, ui::color::black);
    };
    Shape1 = bar("Shape1", {0, 136, 185, 9});
    Shape2 = bar("Shape2", {0, 184, 185, 9});
    Shape3 = bar("Shape3", {0, 232, 185, 9});
    Shape4 = bar("Shape4", {0, 0, 185, 9});
    Shape5 = bar("Shape5", {176, 8, 9, 225});
    Shape6 = bar("Shape6", {0, 8, 9, 225});

    const ui::Look kutu{.font = {.bold = true, .color = ui::color::olive},
                        .background = ui::color::silver};
    ui::Look sifreKutusu = kutu;
    sifreKutusu.password = true;
    Edit1 = ui::edit(this, QStringLiteral("Edit1"), {24, 32, 137, 21}, {}, kutu);
    Edit2 = ui::edit(this, QStringLiteral("Edit2"), {24, 72, 137, 21}, {}, sifreKutusu);
    Button1 = ui::button(this, QStringLiteral("Button1"), {24, 104, 137, 25},
                         QStringLiteral("OTURUM AÇ"), baslik);
    Button2 = ui::button(this, QStringLiteral("Button2"), {24, 152, 137, 25},
                         QStringLiteral("SORGULAMA EKRANI"));
    Button3 = ui::button(this, QStringLiteral("Button3"), {24, 200, 137, 25},
                         QStringLiteral("OTOMASYONU KAPAT"));
    ui::setTabOrder({Edit1, Edit2, Button1, Button2, Button3});

    // The connection is given once the data module exists.
    kisi = new db::Query(nullptr, this);
    kisi->setObjectName(QStringLiteral("kisi"));
    kisi->SetCommandText(QStringLiteral("select * from personel"));
    DataSource1 = new db::DataSource(kisi, this);

    // Enter in the user name goes on to the password, Enter there signs in.
    ui::entryKeys(this, {Edit1, Edit2}, Button1);

    ui::onClick(Button1, this, [this] { Button1Click(); });
    ui::onClick(Button2, this, [this] { Button2Click(); });
    ui::onClick(Button3, this, [this] { Button3Click(); });
}

// Sign in: the staff rows with the typed user name are read in the order the
// result gives them; the first whose stored password the rule accepts for the typed
// one decides the role and the staff number.
void TForm1::Button1Click() {
    kisi->Close();
    kisi->ClearParams();
    kisi->SetCommandText(QStringLiteral("select * from personel where nick = :nick"));
    kisi->SetParam(QStringLiteral("nick"), Edit1->text());
    kisi->Open();

    int gorev = 0;
    int no = 0;
    const QString yazilan = Edit2->text();
    for (kisi->First(); !kisi->Eof(); kisi->Next()) {
        const parola::GirisKarari karar =
            parola::giris(kisi->FieldByName(QStringLiteral("sifre")).Value(), yazilan);
        if (!karar.kabul)
            continue;
        gorev = kisi->Fields(2).AsInteger();
        no = kisi->Fields(0).AsInteger();
        if (karar.yeniOzet) {
            // Should storing the hash fail (a busy file), the sign-in goes on and the
            // next one tries again.
            try {
                db::Query guncelle(bag->baglanti);
                guncelle.SetCommandText(
                    QStringLiteral("update personel set sifre = :sifre where no = :no"));
                guncelle.SetParam(QStringLiteral("sifre"), *karar.yeniOzet);
                guncelle.SetParam(QStringLiteral("no"), no);
                guncelle.ExecSQL();
            } catch (const db::Error&) {
            }
        }
        break;
    }

    hide();
    oturum_personel_no = no;
    switch (gorev) {
    case 1:
        Form3->Show();
        break;
    case 2:
        Form4->Show();
        break;
    case 3:
        Form5->Show();
        break;
    default:
        ui::MessageBox(QStringLiteral("Yetkili Değilsiniz! Yetkiliyseniz ve bu uyarıyı "
                                      "aldıysanız lütfen Kullanıcı Adınızı veya Şifrenizi "
                                      "kontrol ediniz."),
                       QStringLiteral("DİKKAT"));
        Show();
        break;
    }
}

void TForm1::Button2Click() {
    Form11->Show();
}

void TForm1::Button3Click() {
    Close();
}
