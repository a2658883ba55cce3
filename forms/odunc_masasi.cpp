/*
 * Runs a window worked from a single input line, where each entered text ends as a loan, a return,
 * a change of member, a list of matches or a refusal. Keys reach eventFilter first; Enter hands
 * the text to okut, which picks a found line, decodes a code or starts a search, and codes go on
 * to kodIsle. Whether uye_ is set decides what a book code does, so uyeKoy and bosalt, which
 * change it, also redraw the member's part. Results go through satir, which adds the coloured line
 * and plays the sound. Two timers work beside this: one searches after a pause in typing, the
 * other clears an idle desk.
 */
#include "forms/odunc_masasi.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "library/ayarlar.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>

// Set by oduncMasasiPenceresi and put back to null by the destructor, so it does not outlive the
// window it points to.
TOduncMasasi* OduncMasasi = nullptr;
std::function<void(MasaSesi)> masaSesiCal;

namespace {

// The two pale colours are line backgrounds for done and refused; kGecikmis is a text colour, used
// for the rows of overdue loans.
const QColor kYesil = ui::rgb(0xC6EFCE);
const QColor kKirmizi = ui::rgb(0xFFC7CE);
const QColor kGecikmis = ui::rgb(0xC00000);
// Lines kept in the desk's list: a day's work at a busy desk, without growing forever.
constexpr int kEnCokSatir = 500;

ui::Look yazi(const QColor& renk, int punto = 8, bool kalin = true) {
    return {.font = {.points = punto, .bold = kalin, .color = renk}};
}

// Without a title the code stands alone, so no line shows empty brackets. The two-argument arg
// fills both places in one pass, so a "%2" inside a title stays as it is.
QString kitapYazisi(int no, const QString& baslik) {
    return baslik.isEmpty() ? kod::kitap(no)
                            : QStringLiteral("%1 (%2)").arg(baslik, kod::kitap(no));
}

QString uyeYazisi(int no, const QString& ad) {
    return ad.isEmpty() ? kod::uye(no) : QStringLiteral("%1 (%2)").arg(ad, kod::uye(no));
}

// A text that is searched rather than read as a code: three characters or more, and not
// a (too long) number or card number, which is refused as an unknown code.
bool aranabilir(const QString& metin) {
    // An optional U followed by digits alone counts as a number whatever its length: "1984" and
    // "U0000042" are not searched, while "U2 rehberi" is.
    static const QRegularExpression numara(QStringLiteral("^[Uu]?[0-9]+$"));
    return metin.size() >= 3 && !numara.match(metin).hasMatch();
}

} // namespace

TOduncMasasi::TOduncMasasi(QWidget* parent) : ui::Form(parent) {
    setup({.name = QStringLiteral("OduncMasasi"),
           .caption = QStringLiteral("ÖDÜNÇ MASASI"),
           .clientWidth = 828,
           .clientHeight = 560,
           .centered = true,
           .color = ui::color::black});

    ui::label(this, QStringLiteral("LabelBaslik"), {8, 8, 300, 20}, QStringLiteral("ÖDÜNÇ MASASI"),
              yazi(ui::color::olive, 12));
    ui::label(this, QStringLiteral("LabelKod"), {8, 36, 560, 16},
              QStringLiteral("Kitap etiketini ya da üye kartını okutun; bir ad veya kitap adı "
                             "yazıp Enter'a basın:"),
              yazi(ui::color::white));
    EditKod = ui::edit(this, QStringLiteral("EditKod"), {8, 56, 400, 25}, {},
                       {.font = {.points = 12, .bold = true}});
    ButtonBosalt = ui::button(this, QStringLiteral("ButtonBosalt"), {416, 56, 160, 25},
                              QStringLiteral("MASAYI BOŞALT (Esc)"), {.font = {.bold = true}});
    ButtonKapat = ui::button(this, QStringLiteral("ButtonKapat"), {720, 8, 97, 25},
                             QStringLiteral("FORMU KAPAT"), {.font = {.bold = true}});

    // The same words odunclariGoster puts back when the member leaves the desk; the two must stay
    // alike, since nothing calls it before the first card.
    LabelUye = ui::label(this, QStringLiteral("LabelUye"), {8, 92, 812, 20},
                         QStringLiteral("Masada üye yok: okutulan kitap iade alınır."),
                         yazi(ui::color::white, 10));
    LabelTelefon = ui::label(this, QStringLiteral("LabelTelefon"), {8, 114, 812, 16}, {},
                             yazi(ui::color::white));
    LabelOduncSayisi = ui::label(this, QStringLiteral("LabelOduncSayisi"), {8, 134, 812, 16}, {},
                                 yazi(ui::color::olive));
    TabloOdunc = new QTableWidget(0, 4, this);
    TabloOdunc->setObjectName(QStringLiteral("TabloOdunc"));
    TabloOdunc->setGeometry(8, 154, 812, 180);
    TabloOdunc->setHorizontalHeaderLabels({QStringLiteral("İŞLEM NO"), QStringLiteral("KİTAP"),
                                           QStringLiteral("VERİLİŞ"), QStringLiteral("GÜN")});
    TabloOdunc->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    TabloOdunc->verticalHeader()->hide();
    TabloOdunc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabloOdunc->setSelectionMode(QAbstractItemView::NoSelection);

    // Over the member's part while it shows: what a typed name or title found.
    ListeBulunan = new QListWidget(this);
    ListeBulunan->setObjectName(QStringLiteral("ListeBulunan"));
    ListeBulunan->setGeometry(8, 84, 568, 200);
    ListeBulunan->hide();

    ui::label(this, QStringLiteral("LabelSatirlar"), {8, 342, 300, 16},
              QStringLiteral("SON OKUTMALAR"), yazi(ui::color::olive, 10));
    ListeSatirlar = new QListWidget(this);
    ListeSatirlar->setObjectName(QStringLiteral("ListeSatirlar"));
    ListeSatirlar->setGeometry(8, 362, 812, 190);
    ListeSatirlar->setFont(ui::qfont({.points = 10, .bold = true}));

    // The input line always has the keyboard: nothing else takes it, so a scan never
    // lands anywhere else.
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonBosalt, ButtonKapat, TabloOdunc,
                                                      ListeBulunan, ListeSatirlar})
        w->setFocusPolicy(Qt::NoFocus);
    // The filter sees each key before the input line does, which is how Enter, Esc and the arrows
    // get their meaning for the desk there.
    EditKod->installEventFilter(this);
    ui::focusOnShow(this, EditKod);

    ui::onClick(ButtonBosalt, this, [this] { bosalt(); });
    ui::onClick(ButtonKapat, this, [this] { Close(); });
    // A click becomes an Enter on that line: the row is made current, then okut is given the
    // searched text itself, so its test for a found line holds whatever the input line says by
    // now.
    connect(ListeBulunan, &QListWidget::itemClicked, this, [this](QListWidgetItem* satir) {
        ListeBulunan->setCurrentItem(satir);
        okut(arananMetin_);
        EditKod->setFocus(Qt::OtherFocusReason);
    });

    // It ticks for as long as the window exists; bostaysaBosalt decides at each tick whether there
    // is anything to clear.
    bostaSaati_ = new QTimer(this);
    bostaSaati_->setInterval(1000);
    connect(bostaSaati_, &QTimer::timeout, this, [this] { bostaysaBosalt(); });
    bostaSaati_->start();
    // A name typed by hand is looked up once the typing pauses; a scanner's keys come
    // far closer together, and a code is never looked up this way.
    aramaSaati_ = new QTimer(this);
    aramaSaati_->setSingleShot(true);
    aramaSaati_->setInterval(300);
    connect(aramaSaati_, &QTimer::timeout, this, [this] {
        const QString t = EditKod->text().trimmed();
        // Text already searched is not searched again, for example when only a space was added at
        // its end: that would rebuild the list and lose the chosen row.
        if (aranabilir(t) && t != arananMetin_)
            ui::app().guard([this, t] { ara(t); });
    });
    // Each edit restarts the 300 ms, so only the last one of a burst leads to a search. textEdited
    // is not sent for changes made by code, so clearing the line starts nothing.
    connect(EditKod, &QLineEdit::textEdited, this, [this] { aramaSaati_->start(); });
    // Gives the idle check a valid time to count from before the first scan.
    sonOkutma_ = tarih::simdi();
}

TOduncMasasi::~TOduncMasasi() {
    if (OduncMasasi == this)
        OduncMasasi = nullptr;
}

std::optional<int> TOduncMasasi::masadakiUye() const {
    if (!uye_)
        return std::nullopt;
    return uye_->no;
}

void TOduncMasasi::showEvent(QShowEvent* olay) {
    ui::Form::showEvent(olay);
    EditKod->setFocus(Qt::OtherFocusReason);
}

// Returning true keeps the key from the input line; whatever is not handled here goes on to the
// base class and then to normal editing.
bool TOduncMasasi::eventFilter(QObject* nesne, QEvent* olay) {
    if (nesne == EditKod && olay->type() == QEvent::KeyPress) {
        auto* tus = static_cast<QKeyEvent*>(olay);
        switch (tus->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ui::app().guard([this] { okut(EditKod->text()); });
            return true;
        case Qt::Key_Escape:
            // A first Esc takes back what was typed or found; with the line empty it
            // clears the desk.
            if (ListeBulunan->isVisible() || !EditKod->text().isEmpty()) {
                aramayiKapat();
                EditKod->clear();
            } else {
                bosalt();
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (ListeBulunan->isVisible() && ListeBulunan->count() > 0) {
                const int adim = tus->key() == Qt::Key_Up ? -1 : 1;
                // The choice stops at both ends instead of wrapping: Up on row 0 stays at 0, and
                // Down on the last of 5 rows stays at 4.
                const int satir =
                    std::clamp(ListeBulunan->currentRow() + adim, 0, ListeBulunan->count() - 1);
                ListeBulunan->setCurrentRow(satir);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return ui::Form::eventFilter(nesne, olay);
}

// The order of the tests matters: a found line first, then a code, then a search, and only what
// fits none of them is refused. Apart from a search that found something, every path empties the
// input line, ready for the next scan.
void TOduncMasasi::okut(const QString& metin) {
    // A search still waiting from the typing would otherwise run after this Enter and could open
    // the list again.
    aramaSaati_->stop();
    // Any Enter or click on a found line counts as activity, even one that ends in a refusal;
    // typing alone does not.
    sonOkutma_ = tarih::simdi();
    // This copy is needed: a click passes arananMetin_ by reference, and aramayiKapat empties it
    // below.
    const QString t = metin.trimmed();
    // Enter on a found line: as if its code had been scanned.
    if (ListeBulunan->isVisible() && t == arananMetin_ && ListeBulunan->currentRow() >= 0) {
        // Taken out before aramayiKapat, which empties bulunanKodlar_ and the list's current row
        // with it.
        const kod::Kod k = bulunanKodlar_.value(ListeBulunan->currentRow());
        aramayiKapat();
        EditKod->clear();
        kodIsle(k);
        return;
    }
    if (const std::optional<kod::Kod> k = kod::coz(t)) {
        aramayiKapat();
        EditKod->clear();
        kodIsle(*k);
        return;
    }
    // With matches the text stays in the input line and the first match is current, so a second
    // Enter with the same text picks it through the test at the top.
    if (aranabilir(t)) {
        ara(t);
        if (ListeBulunan->count() == 0) {
            aramayiKapat();
            EditKod->clear();
            satir(false, QStringLiteral("«%1» adında üye ya da kitap bulunamadı. Adı "
                                        "denetleyip yeniden yazın ya da kodu okutun.")
                             .arg(t));
        }
        return;
    }
    aramayiKapat();
    EditKod->clear();
    satir(false, QStringLiteral("Tanınmayan kod%1. Kitap etiketini (000042 gibi) ya da üye "
                                "kartını (U000042 gibi) okutun; adla aramak için en az üç harf "
                                "yazın.")
                     .arg(t.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(t)));
}

// A member code changes who is on the desk; a book code is lent if someone is there and taken back
// if not. The same label scanned twice thus does the same operation twice, until a card or bosalt
// changes uye_.
void TOduncMasasi::kodIsle(const kod::Kod& k) {
    if (k.tur == kod::Tur::Uye) {
        uyeKoy(k.no);
        return;
    }
    // The transaction of the loan or the return has ended, committed or not, before the
    // line goes up: an error is a red line like any refusal, never a box to click.
    odunc::Sonuc s;
    const bool vermek = uye_.has_value();
    try {
        s = vermek ? odunc::ver(bag->baglanti, k.no, uye_->no, oturum_personel_no, tarih::simdi())
                   : odunc::al(bag->baglanti, k.no, tarih::simdi());
    } catch (const db::Error& e) {
        satir(false, QStringLiteral("%1: kaydedilemedi, hiçbir şey değişmedi. %2 Kitabı yeniden "
                                    "okutun.")
                         .arg(kod::kitap(k.no), e.message()));
        return;
    }
    if (vermek) {
        const QString ne = QStringLiteral("%1 → %2").arg(kitapYazisi(k.no, s.baslik),
                                                         uyeYazisi(uye_->no, uye_->ad));
        if (s.tamam()) {
            // The new loan joins the list as it was written; the list is read whole
            // again at the next card.
            odunclar_ << odunc::AcikOdunc{.islem = s.islem,
                                          .kitap = k.no,
                                          .baslik = s.baslik,
                                          .verildi = tarih::metin(tarih::simdi().date()),
                                          .gun = 0,
                                          .gecikmis = false};
            // Redrawn from memory with no new read, so no database error can come between the
            // recorded loan and its green line.
            tabloyuDoldur();
            satir(true, QStringLiteral("VERİLDİ: ") + ne);
        } else {
            satir(false, QStringLiteral("VERİLMEDİ: %1. %2").arg(ne, s.tamMetin()));
        }
        return;
    }
    // Nobody is on the desk during a return, so the borrower's number and name come from the
    // result itself.
    if (s.tamam())
        satir(true, QStringLiteral("İADE ALINDI: %1 ← %2")
                        .arg(kitapYazisi(k.no, s.baslik), uyeYazisi(s.uye, s.uyeAdi)));
    else if (s.neden == odunc::Neden::KitapYok)
        // No such book: said once, with nothing about a return it could not have had.
        satir(false, QStringLiteral("İADE ALINMADI: %1. Bu numarada kitap yok; etiketi "
                                    "denetleyin.")
                         .arg(kod::kitap(k.no)));
    else
        satir(
            false,
            QStringLiteral("İADE ALINMADI: %1. %2").arg(kitapYazisi(k.no, s.baslik), s.tamMetin()));
}

// Puts a member on the desk only after the record has been read. Both failures call bosalt before
// adding their line; bosalt leaves the list of lines alone, so the reason stays visible.
void TOduncMasasi::uyeKoy(int no) {
    std::optional<odunc::Uye> u;
    try {
        u = odunc::uye(bag->baglanti, no);
    } catch (const db::Error& e) {
        // A failed read also takes the earlier member off, so that the next books are not lent to
        // the wrong person.
        bosalt();
        satir(false, QStringLiteral("%1: üye okunamadı. %2").arg(kod::uye(no), e.message()));
        return;
    }
    if (!u) {
        // A card nobody holds takes the member before it off the desk too: the books
        // scanned next must not go to someone the librarian no longer sees.
        bosalt();
        satir(false, QStringLiteral("%1: Bu Numarada Bir Üye Yok! Kartı denetleyin; masa "
                                    "boşaltıldı.")
                         .arg(kod::uye(no)));
        return;
    }
    // Set before odunclariGoster, which reads the loans of whoever uye_ holds; the green line
    // comes last because it needs their count.
    uye_ = *u;
    odunclariGoster();
    satir(true, QStringLiteral("ÜYE: %1, %2 açık ödünç")
                    .arg(uyeYazisi(uye_->no, uye_->ad))
                    .arg(odunclar_.size()));
}

// Brings the member's part in line with uye_. With no member it only blanks the fields and does
// not touch the database, so bosalt can call it even while a database error is being handled.
void TOduncMasasi::odunclariGoster() {
    TabloOdunc->setRowCount(0);
    if (!uye_) {
        odunclar_.clear();
        LabelUye->SetCaption(QStringLiteral("Masada üye yok: okutulan kitap iade alınır."));
        LabelTelefon->SetCaption({});
        LabelOduncSayisi->SetCaption({});
        return;
    }
    odunclar_ = odunc::acikOdunclar(bag->baglanti, uye_->no, tarih::simdi());
    tabloyuDoldur();
}

// Needs uye_ to be set, as it is used unchecked here; both callers make sure of that. The table is
// emptied first, which also deletes the old cells.
void TOduncMasasi::tabloyuDoldur() {
    TabloOdunc->setRowCount(0);
    LabelUye->SetCaption(QStringLiteral("ÜYE: %1   %2   (okutulan kitap bu üyeye verilir)")
                             .arg(uye_->ad, kod::uye(uye_->no)));
    LabelTelefon->SetCaption(QStringLiteral("Telefon: %1").arg(uye_->telefon));
    int geciken = 0;
    TabloOdunc->setRowCount(static_cast<int>(odunclar_.size()));
    for (int i = 0; i < odunclar_.size(); ++i) {
        const odunc::AcikOdunc& a = odunclar_.at(i);
        // The flag adds 1 for an overdue loan and 0 otherwise.
        geciken += a.gecikmis;
        // A negative day count shows as "?". Otherwise 3 days gives "3", and an overdue loan of 20
        // days gives "20 (GECİKMİŞ)"; whether it is overdue comes with the loan and is not worked
        // out here.
        const QStringList hucreler{
            QString::number(a.islem), kitapYazisi(a.kitap, a.baslik), a.verildi,
            a.gun < 0 ? QStringLiteral("?")
                      : (a.gecikmis ? QStringLiteral("%1 (GECİKMİŞ)").arg(a.gun)
                                    : QString::number(a.gun))};
        for (int j = 0; j < hucreler.size(); ++j) {
            auto* h = new QTableWidgetItem(hucreler.at(j));
            if (a.gecikmis) {
                h->setForeground(kGecikmis);
                QFont f = h->font();
                f.setBold(true);
                h->setFont(f);
            }
            // The table takes ownership of the cell, so nothing here deletes it.
            TabloOdunc->setItem(i, j, h);
        }
    }
    LabelOduncSayisi->SetCaption(
        geciken ? QStringLiteral("Açık ödünç: %1, gecikmiş: %2").arg(odunclar_.size()).arg(geciken)
                : QStringLiteral("Açık ödünç: %1").arg(odunclar_.size()));
}

// Fills ListeBulunan and bulunanKodlar_ side by side: row i of one is entry i of the other, so
// every added line needs its code added too. Members come first, then books, each up to
// kEnCokBulunan, which makes 60 lines at most.
void TOduncMasasi::ara(const QString& metin) {
    ListeBulunan->clear();
    bulunanKodlar_.clear();
    arananMetin_ = metin;
    for (const odunc::Uye& u : odunc::uyeAra(bag->baglanti, metin, kEnCokBulunan)) {
        ListeBulunan->addItem(QStringLiteral("ÜYE: ") + uyeYazisi(u.no, u.ad));
        bulunanKodlar_ << kod::Kod{kod::Tur::Uye, u.no};
    }
    // Catches up with changed books before searching, so a title added since the last search is
    // found. The index gives back only numbers, in ascending order; the titles as written are read
    // from the table below.
    kitapAramasi_.guncelle(bag->baglanti);
    const std::vector<std::int64_t> kitaplar = kitapAramasi_.ara(metin);
    QVariantList nolar;
    // Stops at the limit, which keeps the lowest book numbers when more titles match.
    for (std::size_t i = 0; i < kitaplar.size() && nolar.size() < kEnCokBulunan; ++i)
        nolar << QVariant::fromValue(kitaplar[i]);
    if (!nolar.isEmpty()) {
        // One placeholder for each number, so three books give "?, ?, ?" and the numbers are bound
        // as values. The check above avoids an empty "in ()", which standard SQL does not allow.
        QStringList yerler(nolar.size(), QStringLiteral("?"));
        QSqlQuery q =
            db::runStatement(bag->baglanti,
                             QStringLiteral("select no, ad from kitap where no in (%1) order by no")
                                 .arg(yerler.join(QStringLiteral(", "))),
                             {}, nolar);
        while (db::nextRow(q)) {
            ListeBulunan->addItem(QStringLiteral("KİTAP: ") +
                                  kitapYazisi(q.value(0).toInt(), q.value(1).toString()));
            // Added with its line from the same row, so a book deleted since the index was read
            // leaves no gap between lines and codes.
            bulunanKodlar_ << kod::Kod{kod::Tur::Kitap, q.value(0).toInt()};
        }
    }
    ListeBulunan->setVisible(ListeBulunan->count() > 0);
    if (ListeBulunan->count() > 0) {
        ListeBulunan->raise();
        // Makes Enter pick the first match without an arrow key being pressed.
        ListeBulunan->setCurrentRow(0);
    }
}

// The list, its codes and the searched text are dropped together, since okut relies on them
// matching. With arananMetin_ empty, the same text can be searched again.
void TOduncMasasi::aramayiKapat() {
    aramaSaati_->stop();
    ListeBulunan->clear();
    ListeBulunan->hide();
    bulunanKodlar_.clear();
    arananMetin_.clear();
}

void TOduncMasasi::bosalt() {
    aramayiKapat();
    EditKod->clear();
    // Must come before odunclariGoster, which would otherwise read and show the same member again.
    uye_.reset();
    odunclariGoster();
    EditKod->setFocus(Qt::OtherFocusReason);
}

void TOduncMasasi::bostaysaBosalt() {
    // With no member, no matches and no lines there is nothing private to remove, so a text being
    // typed at an empty desk is left alone.
    if (!uye_ && !ListeBulunan->isVisible() && ListeSatirlar->count() == 0)
        return;
    // Counted in whole seconds: at 119 the desk stays as it is, at 120 it is cleared.
    if (sonOkutma_.secsTo(tarih::simdi()) < kBostaSaniye)
        return;
    bosalt();
    // The lines name members and their books too.
    ListeSatirlar->clear();
}

// The newest line goes in at the top and the oldest drop off the bottom.
void TOduncMasasi::satir(bool tamam, const QString& metin) {
    auto* s = new QListWidgetItem(metin);
    s->setBackground(tamam ? kYesil : kKirmizi);
    // Set explicitly so that the text stays readable on the pale backgrounds whatever the system's
    // colours are.
    s->setForeground(ui::color::black);
    // Keeps the outcome on the line as a plain value, so it can be read without comparing colours.
    s->setData(Qt::UserRole, tamam);
    ListeSatirlar->insertItem(0, s);
    // takeItem hands the line back to the caller, so it has to be deleted here: the 501st line
    // pushes out the oldest one.
    while (ListeSatirlar->count() > kEnCokSatir)
        delete ListeSatirlar->takeItem(ListeSatirlar->count() - 1);
    ses(tamam);
}

void TOduncMasasi::ses(bool tamam) {
    bool acik = true;
    try {
        // Read at every line, so a changed setting is heard from the next scan on.
        acik = ayarlar::masaSesi(bag->baglanti);
    } catch (const db::Error&) {
        // The setting unread: the sound is the default.
    }
    if (!acik)
        return;
    const MasaSesi hangisi = tamam ? MasaSesi::Tamam : MasaSesi::Red;
    if (masaSesiCal) {
        masaSesiCal(hangisi);
        return;
    }
    // Made on first use; QSoundEffect plays on its own, and with no sound device it
    // plays nothing and waits for nothing.
    QSoundEffect*& etki = tamam ? sesTamam_ : sesRed_;
    // etki refers to the member pointer itself, so the new effect is kept in sesTamam_ or sesRed_
    // and its file is loaded only once. The window owns it as parent.
    if (!etki) {
        etki = new QSoundEffect(this);
        etki->setSource(QUrl(tamam ? QStringLiteral("qrc:/sesler/masa_tamam.wav")
                                   : QStringLiteral("qrc:/sesler/masa_red.wav")));
    }
    etki->play();
}

// Keeps one window for the whole program: a second call shows the existing one again, and `parent`
// matters only when a new one is made. The QPointer turns null when the window is destroyed, which
// is what leads to a new one.
void oduncMasasiPenceresi(QWidget* parent) {
    // The menus that open it are destroyed between tests, and it with them.
    static QPointer<TOduncMasasi> pencere;
    if (!pencere)
        pencere = new TOduncMasasi(parent);
    OduncMasasi = pencere;
    OduncMasasi->Show();
    OduncMasasi->EditKod->setFocus(Qt::OtherFocusReason);
}
