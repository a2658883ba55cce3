/*
 * Brings books or members from a spreadsheet or CSV file into the library, with a preview before
 * anything is written. dosyaAc and tabloyuOku read a sheet into tablo_ and propose a column
 * mapping in eslesme_; onizlemeyiYenile judges the rows with that mapping and shows them through
 * OnizlemeModeli; iceAktar writes them. A change of file, sheet, encoding, mapping or option ends
 * in onizlemeyiYenile, which alone enables the import button. dolduruluyor_ keeps the boxes'
 * handlers quiet while code fills them, and okumaHatasi_ holds an encoding error until another
 * reading succeeds.
 */
#include "forms/ice_aktar_penceresi.h"
#include "data/Unit2.h"
#include "files/tablo_oku.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <map>

// The most a field takes from a file is what its edit box in the registers takes, so a
// row brought in can be opened there and saved again as it is.
static_assert(iceaktar::kEnUzunMetin == ui::kEditMaxLength);

// The preview's rows: the sheet's row number, the fate and its reason, then the fields
// as they will be written. Read from the preview as the view asks, so 100 000 rows
// cost nothing more to show than ten.
class OnizlemeModeli : public QAbstractTableModel {
public:
    // The kind, and with it the field columns, is fixed for the life of the model.
    OnizlemeModeli(iceaktar::Tur tur, QObject* parent) : QAbstractTableModel(parent) {
        alanlar_ = iceaktar::alanAdlari(tur);
    }
    // Keeps the pointers and copies nothing, so both objects must live as long as they are shown
    // here. Call it again after changing either one: the view learns of new rows just from the
    // reset.
    void goster(const iceaktar::Tablo* tablo, const iceaktar::Onizleme* onizleme) {
        beginResetModel();
        tablo_ = tablo;
        onizleme_ = onizleme;
        endResetModel();
    }
    int rowCount(const QModelIndex& ust = {}) const override {
        // A valid parent is a cell, and cells have no children in a table. Before the first goster
        // there is no preview and so no row.
        return ust.isValid() || !onizleme_ ? 0 : static_cast<int>(onizleme_->satirlar.size());
    }
    int columnCount(const QModelIndex& ust = {}) const override {
        // Three fixed columns, then one for each field: 8 fields make 11 columns.
        return ust.isValid() ? 0 : 3 + static_cast<int>(alanlar_.size());
    }
    QVariant headerData(int bolum, Qt::Orientation yon, int rol) const override {
        if (yon != Qt::Horizontal || rol != Qt::DisplayRole)
            return {};
        if (bolum == 0)
            return QStringLiteral("Satır");
        if (bolum == 1)
            return QStringLiteral("Durum");
        if (bolum == 2)
            return QStringLiteral("Neden");
        return alanlar_.value(bolum - 3);
    }
    QVariant data(const QModelIndex& i, int rol) const override {
        if (!onizleme_ || !i.isValid() || i.row() >= rowCount())
            return {};
        // Each cell is looked up when the view asks for it, so the rows are not copied into the
        // model.
        const iceaktar::SatirSonucu& s = onizleme_->satirlar[static_cast<std::size_t>(i.row())];
        if (rol == Qt::ForegroundRole && s.akibet == iceaktar::Akibet::Reddedildi)
            return QColor(0xB0, 0, 0);
        // Rejected rows were dealt with above, so this colours the remaining fates other than
        // Yeni, such as repeats. New rows fall through and keep the view's own colour.
        if (rol == Qt::ForegroundRole && s.akibet != iceaktar::Akibet::Yeni)
            return QColor(0x80, 0x60, 0);
        if (rol != Qt::DisplayRole)
            return {};
        switch (i.column()) {
        case 0:
            // The preview has one result per row of the table, in the same order; the sheet's row
            // number is taken from the table at the same index.
            return tablo_->satirlar[static_cast<std::size_t>(i.row())].numara;
        case 1:
            return iceaktar::akibetAdi(s.akibet);
        case 2:
            return s.neden;
        default:
            // Column 3 shows deger[0]. The index is not checked, so a result must hold a value for
            // each name in alanlar_.
            return s.deger[static_cast<std::size_t>(i.column() - 3)];
        }
    }

private:
    QStringList alanlar_;
    const iceaktar::Tablo* tablo_ = nullptr;
    const iceaktar::Onizleme* onizleme_ = nullptr;
};

namespace {

// Numbers with Turkish grouping: 12500 is shown as 12.500.
QString sayi(int n) {
    return QLocale(QLocale::Turkish).toString(n);
}

QString baslik(iceaktar::Tur tur) {
    return tur == iceaktar::Tur::Kitap ? QStringLiteral("Kitapları Dosyadan Al")
                                       : QStringLiteral("Üyeleri Dosyadan Al");
}

} // namespace

// Builds the window for one kind, which stays the same for its whole life. The handlers are
// connected last, when the widgets they use are there.
TIceAktarPenceresi::TIceAktarPenceresi(iceaktar::Tur tur, QWidget* parent)
    : ui::Form(parent), tur_(tur) {
    const bool kitap = tur == iceaktar::Tur::Kitap;
    setup({.name = kitap ? QStringLiteral("IceAktarKitap") : QStringLiteral("IceAktarUye"),
           .caption = baslik(tur),
           .clientWidth = 826,
           .clientHeight = 623,
           .centered = true});

    ui::label(this, QStringLiteral("Label1"), {8, 12, 40, 13}, QStringLiteral("Dosya:"));
    Edit1 = ui::edit(this, QStringLiteral("Edit1"), {56, 8, 520, 21});
    // The path shown is the one dosyaAc last opened, so it cannot be typed over.
    Edit1->setReadOnly(true);
    Button1 = ui::button(this, QStringLiteral("Button1"), {584, 6, 120, 25},
                         QStringLiteral("DOSYA SEÇ..."));
    ui::label(this, QStringLiteral("Label2"), {8, 44, 40, 13}, QStringLiteral("Sayfa:"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(56, 40, 240, 21);
    ui::label(this, QStringLiteral("Label4"), {312, 44, 56, 13}, QStringLiteral("Kodlama:"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(372, 40, 204, 21);
    ComboBox2->setToolTip(QStringLiteral(".csv dosyasının kodlaması; bir çalışma kitabında "
                                         "önemsizdir"));
    // The item data is the encoding's enum value, which the handlers turn back into a Kodlama.
    // Otomatik must stay first: dosyaAc returns to it by index 0.
    for (const tablo::Kodlama k :
         {tablo::Kodlama::Otomatik, tablo::Kodlama::Utf8, tablo::Kodlama::Windows1254})
        ComboBox2->addItem(k == tablo::Kodlama::Otomatik ? QStringLiteral("Otomatik")
                                                         : tablo::kodlamaAdi(k),
                           static_cast<int>(k));

    ui::label(this, QStringLiteral("Label3"), {8, 72, 300, 13},
              QStringLiteral("Sütunlar (hangi sütun hangi alana yazılacak):"));
    Eslesme = new QTableWidget(this);
    Eslesme->setObjectName(QStringLiteral("Eslesme"));
    Eslesme->setGeometry(8, 88, 400, 150);
    Eslesme->setColumnCount(2);
    Eslesme->setHorizontalHeaderLabels({QStringLiteral("Dosyadaki sütun"), QStringLiteral("Alan")});
    Eslesme->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Eslesme->verticalHeader()->hide();
    Eslesme->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Eslesme->verticalHeader()->setDefaultSectionSize(24);

    CheckBox1 =
        new QCheckBox(kitap ? QStringLiteral("Tekrarlanan kitapları atlama, yeni kopya olarak ekle")
                            : QStringLiteral("Tekrarlanan üyeleri atlama, yeniden ekle"),
                      this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(424, 96, 390, 21);
    CheckBox2 = new QCheckBox(QStringLiteral("Kütüphanede olmayan kategorileri ekle"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(424, 124, 390, 21);
    // For members the box is made but hidden, so the code that connects and reads it needs no case
    // of its own.
    CheckBox2->setVisible(kitap);
    Bilgi = ui::label(this, QStringLiteral("Bilgi"), {424, 152, 394, 86}, QString());
    Bilgi->setWordWrap(true);
    Bilgi->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Sayilar = ui::label(this, QStringLiteral("Sayilar"), {8, 248, 810, 17}, QString(),
                        {.font = {.bold = true}});
    Onizleme = new QTableView(this);
    Onizleme->setObjectName(QStringLiteral("Onizleme"));
    Onizleme->setGeometry(8, 270, 810, 310);
    Onizleme->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Onizleme->verticalHeader()->hide();
    Onizleme->verticalHeader()->setDefaultSectionSize(20);
    Onizleme->setWordWrap(false);
    model_ = new OnizlemeModeli(tur, this);
    Onizleme->setModel(model_);

    Button2 = ui::button(this, QStringLiteral("Button2"), {560, 590, 120, 25},
                         QStringLiteral("İÇE AKTAR"));
    // Off until a preview has come out; onizlemeyiYenile turns it on.
    Button2->setEnabled(false);
    Button3 =
        ui::button(this, QStringLiteral("Button3"), {696, 590, 120, 25}, QStringLiteral("KAPAT"));

    // Held in a member and called at each click, so another function can be put in its place to
    // supply the path. An empty path means the user gave up.
    dosyaSorucu = [](QWidget* ust) {
        ui::app().beforeWait(QStringLiteral("dosya seçme penceresi"));
        return QFileDialog::getOpenFileName(
            ust, QStringLiteral("Alınacak listeyi seçin"), QDir::homePath(),
            QStringLiteral("Hesap tabloları (*.xlsx *.csv);;Excel çalışma kitabı (*.xlsx);;CSV "
                           "dosyası (*.csv)"));
    };
    ui::onClick(Button1, this, [this] {
        const QString yol = dosyaSorucu(this);
        if (!yol.isEmpty())
            dosyaAc(yol);
    });
    // Clearing and filling the box in dosyaAc also changes its index, which would read the file
    // again in the middle of opening it. An index of -1 means the box is empty.
    ui::connectGuarded(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!dolduruluyor_ && i >= 0)
            sayfaSec(i);
    });
    ui::connectGuarded(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!dolduruluyor_ && i >= 0)
            kodlamaSec(static_cast<tablo::Kodlama>(ComboBox2->itemData(i).toInt()));
    });
    // Both dosyaAc and tabloyuOku read through this member, so replacing it replaces the reading
    // of the rows for both.
    okuyucu = [](const QString& yol, int sayfa, tablo::Kodlama kodlama) {
        return tablo::oku(yol, sayfa, kodlama);
    };
    ui::connectGuarded(CheckBox1, &QCheckBox::toggled, this, [this](bool) { onizlemeyiYenile(); });
    ui::connectGuarded(CheckBox2, &QCheckBox::toggled, this, [this](bool) { onizlemeyiYenile(); });
    ui::onClick(Button2, this, [this] { iceAktar(); });
    ui::onClick(Button3, this, [this] { Close(); });
}

TIceAktarPenceresi::~TIceAktarPenceresi() = default;

iceaktar::Secenekler TIceAktarPenceresi::secenekler() const {
    // The second option counts for books alone, whatever state the hidden box has in the member
    // window.
    return {.kopyaEkle = CheckBox1->isChecked(),
            .yeniKategoriler = tur_ == iceaktar::Tur::Kitap && CheckBox2->isChecked()};
}

// Opens a file and goes through to its preview. Everything is read into local variables first;
// when reading fails, false is returned and the window keeps the file it had, with its mapping and
// preview.
bool TIceAktarPenceresi::dosyaAc(const QString& yol) {
    std::vector<tablo::SayfaBilgisi> sayfalar;
    iceaktar::Tablo tablo;
    QString kodlamaHatasi;
    int ilk = 0;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool oldu = ui::guard([&] {
            sayfalar = tablo::sayfaBilgileri(yol);
            // The first sheet not hidden, as the workbook opens in a spreadsheet.
            const auto gorunen =
                std::find_if(sayfalar.begin(), sayfalar.end(),
                             [](const tablo::SayfaBilgisi& b) { return !b.gizli; });
            // When all the sheets are hidden, `ilk` stays 0 and the first one is read. With a
            // hidden sheet followed by two visible ones it becomes 1.
            if (gorunen != sayfalar.end())
                ilk = static_cast<int>(gorunen - sayfalar.begin());
            // An encoding error is caught inside the guard and so does not count as a failure: the
            // file is still opened, with an empty table, so that the user can choose an encoding
            // for it.
            try {
                tablo = iceaktar::ayir(okuyucu(yol, ilk, tablo::Kodlama::Otomatik), tur_);
            } catch (const tablo::KodlamaHatasi& e) {
                kodlamaHatasi = e.message();
            }
        });
        QApplication::restoreOverrideCursor();
        if (!oldu)
            return false;
    }
    yol_ = yol;
    Edit1->setText(QDir::toNativeSeparators(yol));
    // From here to the matching false, the changes to the two boxes must not start another
    // reading; the sheet is already in `tablo`.
    dolduruluyor_ = true;
    ComboBox1->clear();
    for (const tablo::SayfaBilgisi& b : sayfalar)
        ComboBox1->addItem(b.gizli ? QStringLiteral("%1 (gizli)").arg(b.ad) : b.ad);
    ComboBox1->setCurrentIndex(ilk);
    // A new file is read as its bytes say until the user chooses otherwise.
    ComboBox2->setCurrentIndex(0);
    dolduruluyor_ = false;
    okumaHatasi_ = kodlamaHatasi;
    tablo_ = std::move(tablo);
    // The mapping is proposed anew from the headings, as column choices made for another table
    // would not fit this one. It has to be ready before the two calls below, which show it and use
    // it.
    eslesme_ = iceaktar::eslestir(tablo_.basliklar, tur_);
    eslesmeyiGoster();
    onizlemeyiYenile();
    return true;
}

// Reads another sheet of the open file, or the same one in another encoding. As in dosyaAc, an
// encoding error is kept for display while any other failure leaves the table, mapping and preview
// untouched.
bool TIceAktarPenceresi::tabloyuOku(int sayfa) {
    if (yol_.isEmpty())
        return false;
    // Taken from the box, which is why kodlamaSec moves the box before calling here.
    const auto kodlama = static_cast<tablo::Kodlama>(ComboBox2->currentData().toInt());
    iceaktar::Tablo tablo;
    QString kodlamaHatasi;
    if (!ui::guard([&] {
            try {
                tablo = iceaktar::ayir(okuyucu(yol_, sayfa, kodlama), tur_);
            } catch (const tablo::KodlamaHatasi& e) {
                kodlamaHatasi = e.message();
            }
        }))
        return false;
    okumaHatasi_ = kodlamaHatasi;
    tablo_ = std::move(tablo);
    eslesme_ = iceaktar::eslestir(tablo_.basliklar, tur_);
    eslesmeyiGoster();
    onizlemeyiYenile();
    return true;
}

void TIceAktarPenceresi::sayfaSec(int sayfa) {
    tabloyuOku(sayfa);
}

void TIceAktarPenceresi::kodlamaSec(tablo::Kodlama kodlama) {
    const int i = ComboBox2->findData(static_cast<int>(kodlama));
    // When the user changed the box, it already stands at `i`. When the call comes from code, the
    // box is moved under dolduruluyor_, so its handler does not read the file a second time.
    if (i >= 0 && i != ComboBox2->currentIndex()) {
        dolduruluyor_ = true;
        ComboBox2->setCurrentIndex(i);
        dolduruluyor_ = false;
    }
    // With no sheet chosen the index is -1; the first sheet is read then.
    tabloyuOku(std::max(0, ComboBox1->currentIndex()));
}

// Tells what was read and which fields the mapping leaves out. An encoding error takes the place
// of both, since there is no table to speak of then.
void TIceAktarPenceresi::bilgiyiGoster() {
    if (yol_.isEmpty()) {
        Bilgi->SetCaption(QString());
        return;
    }
    if (!okumaHatasi_.isEmpty()) {
        Bilgi->SetCaption(okumaHatasi_);
        return;
    }
    QString metin = QStringLiteral("Okunan sayfa: \"%1\"").arg(tablo_.sayfa);
    if (!tablo_.kodlama.isEmpty())
        metin += QStringLiteral(", kodlama: %1").arg(tablo_.kodlama);
    metin += QLatin1Char('.');
    // Depends on the mapping and not just on the file, so the text is made again at each new
    // preview.
    const QStringList eksik = iceaktar::eksikAlanlar(tur_, eslesme_);
    if (!eksik.isEmpty())
        metin +=
            QStringLiteral("\nDosyada olmayan alanlar: %1.").arg(eksik.join(QStringLiteral("; ")));
    Bilgi->SetCaption(metin);
}

// Gives a column another field, or none with -1, and renews the preview. A column outside the
// mapping is ignored.
void TIceAktarPenceresi::eslesmeDegistir(int sutun, int alan) {
    if (sutun < 0 || sutun >= static_cast<int>(eslesme_.size()))
        return;
    // A field is filled from one column: the one that had it before lets it go.
    if (alan >= 0)
        for (int& e : eslesme_)
            if (e == alan)
                e = -1;
    eslesme_[static_cast<std::size_t>(sutun)] = alan;
    eslesmeyiGoster();
    onizlemeyiYenile();
}

// Rebuilds the mapping table from eslesme_, with a fresh combo box in each row.
void TIceAktarPenceresi::eslesmeyiGoster() {
    const QStringList alanlar = iceaktar::alanAdlari(tur_);
    // The boxes replaced below go only once the event loop runs again; out of sight now.
    for (int s = 0; s < Eslesme->rowCount(); ++s)
        if (QWidget* eski = Eslesme->cellWidget(s, 1))
            eski->hide();
    Eslesme->setRowCount(static_cast<int>(eslesme_.size()));
    for (int s = 0; s < static_cast<int>(eslesme_.size()); ++s) {
        // A column without a heading is named by its place, counted from 1: the third one becomes
        // "(3. sütun, başlıksız)".
        const QString b = tablo_.basliklar.value(s);
        Eslesme->setItem(
            s, 0,
            new QTableWidgetItem(b.isEmpty() ? QStringLiteral("(%1. sütun, başlıksız)").arg(s + 1)
                                             : b));
        // Given to the table by setCellWidget; a parent here would show it in the corner
        // until then.
        auto* secim = new QComboBox;
        // This entry stands at index 0 and carries -1, which puts field `a` at index a + 1.
        secim->addItem(QStringLiteral("(alınmadı)"), -1);
        for (int a = 0; a < alanlar.size(); ++a)
            secim->addItem(alanlar[a], a);
        // The shift by one turns an unused column's -1 into index 0, and field 0 into index 1.
        secim->setCurrentIndex(eslesme_[static_cast<std::size_t>(s)] + 1);
        Eslesme->setCellWidget(s, 1, secim);
        // Changed after this returns: the combo boxes are made anew by the change.
        ui::connectGuarded(secim, &QComboBox::activated, this, [this, s, secim](int) {
            // The field is read now and carried by value, so the queued call does not touch a
            // combo box that may be gone by then.
            const int alan = secim->currentData().toInt();
            QMetaObject::invokeMethod(
                this, [this, s, alan] { eslesmeDegistir(s, alan); }, Qt::QueuedConnection);
        });
    }
}

// Judges the rows again with the current table, mapping and options. It begins by emptying the
// preview and turning the import button off, so each early return leaves nothing that could be
// imported.
void TIceAktarPenceresi::onizlemeyiYenile() {
    onizleme_ = {};
    // The model is reset at once, so the view does not ask for rows of the preview just emptied.
    model_->goster(&tablo_, &onizleme_);
    Button2->setEnabled(false);
    bilgiyiGoster();
    if (yol_.isEmpty())
        return;
    // There is no usable table in this case, so the rows are not judged.
    if (!okumaHatasi_.isEmpty()) {
        // Said in the window: the file is read again once an encoding is chosen.
        Sayilar->SetCaption(QStringLiteral("Dosyanın kodlaması anlaşılamadı; \"Kodlama\" "
                                           "kutusundan UTF-8 ya da Windows-1254'ü seçin."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result goes into a local first; a db::Error leaves onizleme_ empty, as it was set above.
    iceaktar::Onizleme o;
    QString hata;
    try {
        o = iceaktar::onizle(bag->baglanti, tur_, tablo_, eslesme_, secenekler());
    } catch (const db::Error& e) {
        hata = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!hata.isEmpty()) {
        // Said in the window rather than a box: it is the answer to the mapping so far.
        Sayilar->SetCaption(hata);
        return;
    }
    onizleme_ = std::move(o);
    // The pointers are the same as before, but the number of rows has changed, and the view has to
    // be told.
    model_->goster(&tablo_, &onizleme_);
    Onizleme->setColumnWidth(0, 50);
    Onizleme->setColumnWidth(1, 110);
    Onizleme->setColumnWidth(2, 300);
    using iceaktar::Akibet;
    // The five numbers go in with a single arg call, in the order of their places in the text.
    QString metin =
        QStringLiteral("%1 satır — Yeni: %2   Dosyada tekrar: %3   Kütüphanede var: "
                       "%4   Reddedildi: %5")
            .arg(sayi(static_cast<int>(onizleme_.satirlar.size())),
                 sayi(onizleme_.sayi(Akibet::Yeni)), sayi(onizleme_.sayi(Akibet::DosyadaTekrar)),
                 sayi(onizleme_.sayi(Akibet::KutuphanedeVar)),
                 sayi(onizleme_.sayi(Akibet::Reddedildi)));
    if (!onizleme_.yeniKategoriler.isEmpty())
        metin += QStringLiteral("   Yeni kategori: %1").arg(onizleme_.yeniKategoriler.size());
    Sayilar->SetCaption(metin);
    // Reached just when the rows were judged without an error. iceAktar looks at this state too,
    // so a call from code is bound by it like a click.
    Button2->setEnabled(true);
}

// Writes the rows and reports the outcome. The result is returned after a completed import; not
// being ready, an error and a stop by the user all give nullopt.
std::optional<iceaktar::Sonuc> TIceAktarPenceresi::iceAktar() {
    if (yol_.isEmpty() || !Button2->isEnabled())
        return std::nullopt;
    // The progress window comes up before the transaction begins and only reports on
    // it: nothing in it waits for a person while the transaction is open.
    ui::app().beforeWait(QStringLiteral("içe aktarma ilerleme penceresi"));
    QProgressDialog ilerleme(QStringLiteral("Satırlar yazılıyor..."), QStringLiteral("Vazgeç"), 0,
                             100, this);
    ilerleme.setWindowTitle(baslik(tur_));
    ilerleme.setWindowModality(Qt::ApplicationModal);
    // The progress window shows itself for imports expected to take longer than half a second, so
    // a short list does not make it flash.
    ilerleme.setMinimumDuration(500);
    // Called by the writer with the rows done and their total; returning false asks it to stop.
    const auto geri = [&](int yapilan, int toplam) {
        // A range from 0 to 0 would show a busy bar without progress, so the maximum is at least
        // 1.
        ilerleme.setMaximum(std::max(1, toplam));
        ilerleme.setValue(yapilan);
        // Lets a click on "Vazgeç" arrive while the writing holds this thread. The dialog is
        // application modal, so the same events cannot change the mapping or start a second
        // import.
        QApplication::processEvents();
        // An optional hook which can stop the import at a given row without the dialog; when it is
        // not set, the button alone decides.
        if (ilerlemeDenetimi && !ilerlemeDenetimi(yapilan))
            return false;
        return !ilerleme.wasCanceled();
    };
    std::optional<iceaktar::Sonuc> sonuc;
    QString hata;
    try {
        // Table, mapping and options are the ones the last preview was made with, since a change
        // to them renews the preview.
        sonuc = iceaktar::yaz(bag->baglanti, tur_, tablo_, eslesme_, secenekler(), geri);
    } catch (const db::Error& e) {
        hata = e.message();
    }
    // Closed before the outcome is looked at, so it does not stand over the message boxes below.
    ilerleme.close();
    if (!hata.isEmpty()) {
        ui::MessageBox(QStringLiteral("İçe aktarma yapılamadı; kütüphaneye hiçbir şey "
                                      "yazılmadı.\n\n%1")
                           .arg(hata),
                       QStringLiteral("Hata"));
        return std::nullopt;
    }
    // Whether the import stopped is taken from the writer's result and not from the dialog, so the
    // message agrees with what was done.
    if (sonuc->iptal) {
        ui::MessageBox(QStringLiteral("İçe aktarma durduruldu; kütüphaneye hiçbir şey yazılmadı."),
                       baslik(tur_));
        return std::nullopt;
    }
    const QString ne =
        tur_ == iceaktar::Tur::Kitap ? QStringLiteral("kitap") : QStringLiteral("üye");
    QString metin = QStringLiteral("%1 %2 eklendi").arg(sayi(sonuc->eklenen), ne);
    if (sonuc->kopya)
        metin += QStringLiteral(" (%1 tanesi tekrar, yeni kopya olarak)").arg(sayi(sonuc->kopya));
    metin += QStringLiteral(".\n%1 tekrar atlandı.\n%2 satır reddedildi.")
                 .arg(sayi(sonuc->atlanan), sayi(sonuc->reddedilen));
    if (sonuc->yeniKategori)
        metin += QStringLiteral("\n%1 yeni kategori eklendi.").arg(sayi(sonuc->yeniKategori));
    if (sonuc->reddedilen > 0) {
        // The rows are already in the library here, so failing to write the list of rejected ones
        // does not undo or fail the import; the reason is added to the message instead.
        try {
            // Uses the judgement that came back with the result, the one the writing went by,
            // rather than the preview on the screen.
            const QString red = iceaktar::reddedilenleriYaz(iceaktar::reddedilenDosyasi(yol_),
                                                            tablo_, sonuc->onizleme);
            metin += QStringLiteral("\nReddedilen satırlar ve nedenleri şu dosyada: %1")
                         .arg(QDir::toNativeSeparators(red));
        } catch (const db::Error& e) {
            metin +=
                QStringLiteral("\nReddedilen satırların listesi yazılamadı: %1").arg(e.message());
        }
    }
    // The registers show what came in without waiting for their "Yenile"; the same file
    // again would now find every row in the library.
    ui::guard([&] {
        // Refreshes the tables this import wrote to; the categories are read again just when some
        // were added. A failure here stays within the guard, and the outcome is still reported.
        if (tur_ == iceaktar::Tur::Kitap) {
            bag->kitaptb->Refresh();
            if (sonuc->yeniKategori)
                bag->kategoritb->Refresh();
        } else {
            bag->uyetb->Refresh();
        }
    });
    // Replaces onizleme_, which is why the message and the returned value are made from `sonuc`.
    onizlemeyiYenile();
    ui::MessageBox(metin, baslik(tur_));
    return sonuc;
}

// Keeps one window for books and one for members, so both can be open with different files.
void iceAktarPenceresi(QWidget* parent, iceaktar::Tur tur) {
    static std::map<iceaktar::Tur, QPointer<TIceAktarPenceresi>> pencereler;
    // A reference into the map, so the new window assigned below is remembered. The first call for
    // a kind inserts a null pointer, and a destroyed window turns its entry null again; both cases
    // lead to a new window, and `parent` is used just then.
    QPointer<TIceAktarPenceresi>& p = pencereler[tur];
    if (!p)
        p = new TIceAktarPenceresi(tur, parent);
    p->Show();
}
