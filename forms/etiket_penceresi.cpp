/*
 * Lets the user choose which books or members to print on which label sheet and from which place,
 * and opens the preview; it also adds and deletes the library's own sheets. hazirla must run
 * before the window is used, since it sets the kind and fills the sheet list. The button handlers
 * read the widgets through kip, secim, sayfa and baslangic, which throw a db::Error on a mistake.
 * The sheet box and sayfalar_ share their indexes, so sayfalariDoldur refills them together, and
 * secimDegisti fits the other widgets to the current kind and sheet.
 */
#include "forms/etiket_penceresi.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "platform/ui/application.h"
#include "print/etiket_baski.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// Null until the first call of etiketPenceresi, which sets it again at each opening.
TEtiketPenceresi* EtiketPenceresi = nullptr;

namespace {

// A whole number typed into `edit`; `ne` names it in the message.
int sayiOku(const QLineEdit* edit, const QString& ne) {
    // toInt takes the whole text or nothing: an empty box, "3,5" or a number too large for an int
    // all throw. Zero and negative numbers pass; a range is for the caller to check.
    bool tamam = false;
    const int n = edit->text().trimmed().toInt(&tamam);
    if (!tamam)
        throw db::Error(QStringLiteral("%1 bir sayı olmalı (\"%2\" değil).").arg(ne, edit->text()));
    return n;
}

// Millimetres, with a comma or a point.
double mmOku(const QLineEdit* edit, const QString& ne) {
    QString metin = edit->text().trimmed();
    metin.replace(QLatin1Char(','), QLatin1Char('.'));
    bool tamam = false;
    const double d = metin.toDouble(&tamam);
    if (!tamam)
        throw db::Error(QStringLiteral("%1 milimetre olarak bir sayı olmalı (\"%2\" değil), "
                                       "örneğin 70 ya da 42,3.")
                            .arg(ne, edit->text()));
    return d;
}

} // namespace

// Builds the widgets and connects them at the end, so the first setChecked calls do not reach
// secimDegisti while part of the window is still missing. The sheet box stays empty until hazirla.
TEtiketPenceresi::TEtiketPenceresi(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("EtiketPenceresi"),
           .caption = QStringLiteral("Etiket ve Kart Yazdır"),
           .clientWidth = 560,
           .clientHeight = 330,
           .centered = true,
           .color = ui::color::buttonFace});

    // Radio buttons exclude each other among those with the same parent. These two sit on the form
    // and the row choices in GroupHangi, so the kind and the rows are chosen independently.
    RadioKitap = new QRadioButton(QStringLiteral("Kitap etiketleri"), this);
    RadioKitap->setObjectName(QStringLiteral("RadioKitap"));
    RadioKitap->setGeometry(16, 12, 130, 20);
    RadioUye = new QRadioButton(QStringLiteral("Üye kartları"), this);
    RadioUye->setObjectName(QStringLiteral("RadioUye"));
    RadioUye->setGeometry(150, 12, 120, 20);
    RadioKitap->setChecked(true);

    GroupHangi = ui::groupBox(this, QStringLiteral("GroupHangi"), {8, 40, 264, 170},
                              QStringLiteral("Hangileri"));
    const auto secenek = [this](const char* ad, const QString& yazi, int ust) {
        auto* r = new QRadioButton(yazi, GroupHangi);
        r->setObjectName(QString::fromLatin1(ad));
        r->setGeometry(8, ust, 120, 20);
        return r;
    };
    RadioGecerli = secenek("RadioGecerli", QStringLiteral("Seçili satır"), 20);
    RadioAralik = secenek("RadioAralik", QStringLiteral("Numaralar"), 48);
    EditBas = ui::edit(GroupHangi, QStringLiteral("EditBas"), {130, 48, 56, 21});
    EditSon = ui::edit(GroupHangi, QStringLiteral("EditSon"), {196, 48, 56, 21});
    RadioKategori = secenek("RadioKategori", QStringLiteral("Kategori no"), 76);
    EditKategori = ui::edit(GroupHangi, QStringLiteral("EditKategori"), {130, 76, 56, 21});
    RadioTarih = secenek("RadioTarih", QStringLiteral("Bu tarihten beri"), 104);
    // Today's date is put in once, when the window is made; hazirla leaves this box alone, so a
    // date typed earlier is still there at the next opening.
    EditTarih =
        ui::edit(GroupHangi, QStringLiteral("EditTarih"), {130, 104, 90, 21}, tarih::bugun());
    RadioHepsi = secenek("RadioHepsi", QStringLiteral("Hepsi"), 132);
    RadioAralik->setChecked(true);

    ui::label(this, QStringLiteral("LabelSayfa"), {8, 220, 60, 16}, QStringLiteral("Sayfa:"));
    ComboSayfa = new QComboBox(this);
    ComboSayfa->setObjectName(QStringLiteral("ComboSayfa"));
    ComboSayfa->setGeometry(70, 216, 202, 22);
    ui::label(this, QStringLiteral("LabelBaslangic"), {8, 250, 200, 16},
              QStringLiteral("İlk etiketin yeri: satır, sütun"));
    SpinSatir = new QSpinBox(this);
    SpinSatir->setObjectName(QStringLiteral("SpinSatir"));
    SpinSatir->setGeometry(70, 270, 60, 22);
    SpinSutun = new QSpinBox(this);
    SpinSutun->setObjectName(QStringLiteral("SpinSutun"));
    SpinSutun->setGeometry(140, 270, 60, 22);
    // Places are counted from 1; the upper limits come from the chosen sheet in secimDegisti.
    for (QSpinBox* s : {SpinSatir, SpinSutun})
        s->setMinimum(1);

    ButtonOnizle = ui::button(this, QStringLiteral("ButtonOnizle"), {8, 300, 130, 25},
                              QStringLiteral("Önizle / Yazdır"));
    ButtonKapat = ui::button(this, QStringLiteral("ButtonKapat"), {146, 300, 126, 25},
                             QStringLiteral("Kapat"));

    GroupYeni = ui::groupBox(this, QStringLiteral("GroupYeni"), {284, 8, 268, 318},
                             QStringLiteral("Kendi sayfanız (mm)"));
    int ust = 20;
    // Makes one labelled box and moves `ust` 24 pixels down for the next. The eleven boxes start
    // at 20, so `ust` ends at 284 and the buttons below them stand at 288. A further box needs a
    // taller group.
    const auto olcu = [&](const char* ad, const QString& yazi, const QString& deger) {
        ui::label(GroupYeni, QStringLiteral("Label") + QString::fromLatin1(ad),
                  {8, ust + 3, 150, 16}, yazi);
        QLineEdit* e = ui::edit(GroupYeni, QString::fromLatin1(ad), {170, ust, 88, 21}, deger);
        ust += 24;
        return e;
    };
    EditAd = olcu("EditAd", QStringLiteral("Adı (boşluksuz)"), QString());
    // The starting measures fit together: 3 columns of 70 mm fill the width of 210, and 8 rows of
    // 37 mm take 296 of the 297.
    EditSayfaEn = olcu("EditSayfaEn", QStringLiteral("Sayfanın eni"), QStringLiteral("210"));
    EditSayfaBoy = olcu("EditSayfaBoy", QStringLiteral("Sayfanın boyu"), QStringLiteral("297"));
    EditSol = olcu("EditSol", QStringLiteral("Sol kenar"), QStringLiteral("0"));
    EditUst = olcu("EditUst", QStringLiteral("Üst kenar"), QStringLiteral("0"));
    EditSutun = olcu("EditSutun", QStringLiteral("Sütun sayısı"), QStringLiteral("3"));
    EditSatirSayisi = olcu("EditSatirSayisi", QStringLiteral("Satır sayısı"), QStringLiteral("8"));
    EditEn = olcu("EditEn", QStringLiteral("Etiketin eni"), QStringLiteral("70"));
    EditBoy = olcu("EditBoy", QStringLiteral("Etiketin boyu"), QStringLiteral("37"));
    EditAraYatay = olcu("EditAraYatay", QStringLiteral("Sütunlar arası"), QStringLiteral("0"));
    EditAraDikey = olcu("EditAraDikey", QStringLiteral("Satırlar arası"), QStringLiteral("0"));
    ButtonSayfaEkle = ui::button(GroupYeni, QStringLiteral("ButtonSayfaEkle"),
                                 {8, ust + 4, 120, 25}, QStringLiteral("Sayfayı Ekle"));
    ButtonSayfaSil = ui::button(GroupYeni, QStringLiteral("ButtonSayfaSil"),
                                {138, ust + 4, 120, 25}, QStringLiteral("Seçili Sayfayı Sil"));

    ui::onClick(ButtonOnizle, this, [this] { ButtonOnizleClick(); });
    ui::onClick(ButtonKapat, this, [this] { Close(); });
    ui::onClick(ButtonSayfaEkle, this, [this] { ButtonSayfaEkleClick(); });
    ui::onClick(ButtonSayfaSil, this, [this] { ButtonSayfaSilClick(); });
    // One of the two kind buttons is enough to listen to: RadioKitap toggles on a change in either
    // direction.
    ui::connectGuarded(RadioKitap, &QRadioButton::toggled, this, [this] { secimDegisti(); });
    ui::connectGuarded(ComboSayfa, &QComboBox::currentIndexChanged, this,
                       [this] { secimDegisti(); });
}

// Makes the window ready for another use. The kind is set before sayfalariDoldur runs, because the
// default sheet depends on it.
void TEtiketPenceresi::hazirla(etiket::Kip kip, std::optional<int> gecerliNo) {
    gecerliNo_ = gecerliNo;
    (kip == etiket::Kip::Kitap ? RadioKitap : RadioUye)->setChecked(true);
    RadioGecerli->setText(gecerliNo ? QStringLiteral("Seçili satır (%1)").arg(*gecerliNo)
                                    : QStringLiteral("Seçili satır"));
    // Without a current row the choice is switched off and the number range takes its place, so
    // secim does not meet RadioGecerli without a number.
    RadioGecerli->setEnabled(gecerliNo.has_value());
    (gecerliNo ? RadioGecerli : RadioAralik)->setChecked(true);
    SpinSatir->setValue(1);
    SpinSutun->setValue(1);
    sayfalariDoldur();
}

// Reads the sheets from the database again and selects `secilecek`, or the usual sheet of the
// current kind when it is empty.
void TEtiketPenceresi::sayfalariDoldur(const QString& secilecek) {
    sayfalar_ = etiket::sayfalar(bag->baglanti);
    const QString varsayilan =
        !secilecek.isEmpty()
            ? secilecek
            : (kip() == etiket::Kip::Kitap ? QStringLiteral("3x8") : QStringLiteral("kart-2x5"));
    // Clearing and filling would call secimDegisti with the box half filled; it is called once by
    // hand at the end instead.
    const QSignalBlocker sus(ComboSayfa);
    ComboSayfa->clear();
    // Added in the order of sayfalar_, since secimDegisti and sayfa use the box's index to look
    // into that list. The name is kept as item data, so a sheet can be found without its
    // description.
    for (const etiket::Sayfa& s : sayfalar_)
        ComboSayfa->addItem(QStringLiteral("%1 (%2)").arg(s.ad, s.aciklama()), s.ad);
    // findData gives -1 for a name that is not in the list; the first sheet is taken then.
    ComboSayfa->setCurrentIndex(std::max(0, ComboSayfa->findData(varsayilan)));
    secimDegisti();
}

// The category choice is for books; the start place follows the sheet.
void TEtiketPenceresi::secimDegisti() {
    const bool kitap = RadioKitap->isChecked();
    RadioKategori->setEnabled(kitap);
    EditKategori->setEnabled(kitap);
    // Disabling a radio button does not uncheck it, and secim would go on reading the category for
    // member cards.
    if (!kitap && RadioKategori->isChecked())
        RadioAralik->setChecked(true);
    const int i = ComboSayfa->currentIndex();
    // The index is -1 while the box is empty, as when the kind changes before the first fill.
    if (i >= 0 && i < sayfalar_.size()) {
        // Lowering the maximum also pulls the value down: with row 7 chosen, a change to a sheet
        // of 5 rows leaves row 5.
        SpinSatir->setMaximum(sayfalar_.at(i).satir);
        SpinSutun->setMaximum(sayfalar_.at(i).sutun);
    }
}

etiket::Kip TEtiketPenceresi::kip() const {
    return RadioKitap->isChecked() ? etiket::Kip::Kitap : etiket::Kip::Uye;
}

// Fills in just the part of the selection that belongs to the checked button; RadioHepsi has no
// branch and leaves it as constructed.
etiket::Secim TEtiketPenceresi::secim() const {
    etiket::Secim s;
    if (RadioGecerli->isChecked() && gecerliNo_) {
        // A single row is a range with equal ends: for row 12, both are 12.
        s.bas = s.son = *gecerliNo_;
    } else if (RadioAralik->isChecked()) {
        s.bas = sayiOku(EditBas, QStringLiteral("İlk numara"));
        // An empty last number means one label: 40 with nothing after it gives 40 to 40. An empty
        // first number is an error.
        s.son = EditSon->text().trimmed().isEmpty()
                    ? *s.bas
                    : sayiOku(EditSon, QStringLiteral("Son numara"));
        // Equal ends pass; 50 to 40 is refused rather than turned round.
        if (*s.bas > *s.son)
            throw db::Error(QStringLiteral("İlk numara (%1) son numaradan (%2) büyük; küçüğünü "
                                           "önce yazın.")
                                .arg(*s.bas)
                                .arg(*s.son));
    } else if (RadioKategori->isChecked()) {
        s.kategori = sayiOku(EditKategori, QStringLiteral("Kategori numarası"));
    } else if (RadioTarih->isChecked()) {
        s.tarihten = tarih::coz(EditTarih->text());
    }
    return s;
}

etiket::Sayfa TEtiketPenceresi::sayfa() const {
    const int i = ComboSayfa->currentIndex();
    if (i < 0 || i >= sayfalar_.size())
        throw db::Error(QStringLiteral("Bir etiket sayfası seçin."));
    return sayfalar_.at(i);
}

// The place as one number from 1, counted along the rows. On a sheet with 3 columns, row 2 and
// column 3 give (2 - 1) * 3 + 3 = 6.
int TEtiketPenceresi::baslangic() const {
    const etiket::Sayfa s = sayfa();
    // Keeps the result between 1 and satir * sutun, whatever limits the spin boxes have at the
    // moment.
    if (SpinSatir->value() > s.satir || SpinSutun->value() > s.sutun)
        throw db::Error(QStringLiteral("İlk etiketin yeri sayfanın dışında: \"%1\" sayfasında %2 "
                                       "satır, %3 sütun var.")
                            .arg(s.ad)
                            .arg(s.satir)
                            .arg(s.sutun));
    return (SpinSatir->value() - 1) * s.sutun + SpinSutun->value();
}

// The choices are read as arguments of baskiHazirla, so a mistake in them throws before a preview
// is opened.
void TEtiketPenceresi::ButtonOnizleClick() {
    const etiket::Baski baski =
        etiket::baskiHazirla(bag->baglanti, kip(), sayfa(), baslangic(), secim());
    report::preview(baski.sayfalar(), kip() == etiket::Kip::Kitap
                                          ? QStringLiteral("Kitap Etiketleri Önizleme")
                                          : QStringLiteral("Üye Kartları Önizleme"));
}

void TEtiketPenceresi::ButtonSayfaEkleClick() {
    // The boxes are read from top to bottom, as members of a braced list are set in order, so the
    // first box without a number is the one named in the error. Beyond that they hold numbers,
    // nothing about the measures is checked at this point.
    etiket::Sayfa s{.ad = EditAd->text().trimmed(),
                    .sayfaEn = mmOku(EditSayfaEn, QStringLiteral("Sayfanın eni")),
                    .sayfaBoy = mmOku(EditSayfaBoy, QStringLiteral("Sayfanın boyu")),
                    .sol = mmOku(EditSol, QStringLiteral("Sol kenar")),
                    .ust = mmOku(EditUst, QStringLiteral("Üst kenar")),
                    .sutun = sayiOku(EditSutun, QStringLiteral("Sütun sayısı")),
                    .satir = sayiOku(EditSatirSayisi, QStringLiteral("Satır sayısı")),
                    .en = mmOku(EditEn, QStringLiteral("Etiketin eni")),
                    .boy = mmOku(EditBoy, QStringLiteral("Etiketin boyu")),
                    .araYatay = mmOku(EditAraYatay, QStringLiteral("Sütunlar arası boşluk")),
                    .araDikey = mmOku(EditAraDikey, QStringLiteral("Satırlar arası boşluk")),
                    .kullanici = true};
    // If this throws, the list and the selection stay as they were and no success is reported.
    etiket::sayfaEkle(bag->baglanti, s);
    // The list is read again and the new sheet selected by its name, ready for printing.
    sayfalariDoldur(s.ad);
    ui::Info(QStringLiteral("\"%1\" sayfası eklendi; bütün masalarda ve kutuphane-etiket "
                            "ile kullanılabilir.")
                 .arg(s.ad),
             QStringLiteral("Bilgi"));
}

void TEtiketPenceresi::ButtonSayfaSilClick() {
    const etiket::Sayfa s = sayfa();
    // Refused before the question is asked, so the user does not confirm a deletion that cannot
    // happen.
    if (!s.kullanici)
        throw db::Error(QStringLiteral("\"%1\" programla gelen bir sayfa; yalnızca kendi "
                                       "eklediğiniz sayfalar silinir.")
                            .arg(s.ad));
    if (ui::MessageBox(QStringLiteral("\"%1\" sayfası bütün masalardan silinsin mi?").arg(s.ad),
                       QStringLiteral("Onay"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    etiket::sayfaSil(bag->baglanti, s.ad);
    // The deleted name is not passed on; the selection goes back to the usual sheet of the current
    // kind.
    sayfalariDoldur();
}

void etiketPenceresi(QWidget* parent, etiket::Kip kip, std::optional<int> gecerliNo) {
    // The window goes with the register that made it (all windows are made anew when the
    // program starts over), so the pointer is a guarded one.
    static QPointer<TEtiketPenceresi> pencere;
    // One window serves both books and members; `parent` counts just when it has to be made.
    // hazirla then fits it to this call before it is shown.
    if (!pencere)
        pencere = new TEtiketPenceresi(parent);
    EtiketPenceresi = pencere;
    EtiketPenceresi->hazirla(kip, gecerliNo);
    EtiketPenceresi->Show();
}
