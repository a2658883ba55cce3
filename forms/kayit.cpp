#include "forms/kayit.h"
#include "data/tarih.h"
#include "forms/disa_aktar_komutu.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QProgressDialog>
#include <QPushButton>
#include <optional>

namespace kayit {

namespace {
const QString kDikkat = QStringLiteral("DİKKAT");
} // namespace

Pencere::Pencere(db::Table* tablo, const QString& ad, QWidget* parent)
    : ui::Form(parent), tablo_(tablo), ad_(ad) {}

namespace {
const QString kPaneldeKayit = QStringLiteral("Paneldeki kayıt henüz kaydedilmedi: önce "
                                             "KAYDET'e basın ya da Esc ile vazgeçin.");
} // namespace

// The table first: should a row changed in the grid fail to be stored, the panel does
// not show over it.
void Pencere::ekle(ui::Panel* panel) {
    tablo_->Insert();
    tablo_->holdEntry(kPaneldeKayit);
    giris_ = {.panel = panel, .yeni = true, .no = {}};
    panel->setVisible(true);
}

void Pencere::degistir(ui::Panel* panel) {
    tablo_->Edit();
    tablo_->holdEntry(kPaneldeKayit);
    giris_ = {.panel = panel,
              .yeni = false,
              .no = tablo_->OldValue(tablo_->FieldIndex(QStringLiteral("no")))};
    panel->setVisible(true);
}

void Pencere::vazgec(ui::Panel* panel) {
    if (giris_.panel == panel &&
        (tablo_->state() == db::State::Insert || tablo_->state() == db::State::Edit))
        tablo_->Cancel();
    giris_ = {};
    panel->setVisible(false);
    if (izgara_)
        izgara_->setFocus(Qt::OtherFocusReason);
}

bool Pencere::bosMu() {
    if (!tablo_->IsEmpty())
        return false;
    ui::MessageBox(QStringLiteral("Hiçbir Veri Yoktur!"), kDikkat);
    return true;
}

// The key of the current record, or null while a new one is in entry (deleting that
// only drops the entry). A change in entry is dropped first, so that the stored key is
// the one checked.
QVariant Pencere::silinecekAnahtar() {
    if (tablo_->state() == db::State::Insert)
        return {};
    if (tablo_->state() == db::State::Edit)
        tablo_->Cancel();
    return tablo_->FieldByName(QStringLiteral("no")).Value();
}

// One write transaction: the count and the delete. Returns the count that kept the
// record (0: deleted). The transaction has ended when this returns.
int Pencere::engelliyseTut(const silme::Engel& engel) {
    const QVariant no = silinecekAnahtar();
    if (no.isNull()) {
        tablo_->Delete();
        return 0;
    }
    db::WriteTransaction tx(tablo_->connection());
    if (const int n = engel.say(tablo_->connection(), no); n > 0)
        return n; // rolled back here: nothing was written
    tablo_->Delete();
    tx.Commit();
    return 0;
}

void Pencere::sil(const silme::Engel* engel) {
    if (bosMu())
        return;
    if (!engel) {
        tablo_->Delete();
        return;
    }
    // The box only after the transaction: a box while it is open would hold every
    // other desk's writes.
    if (const int n = engelliyseTut(*engel); n > 0)
        ui::MessageBox(engel->red(n), kDikkat);
}

void Pencere::tumunuSil(const silme::Engel* engel) {
    if (bosMu())
        return;
    // Enter alone must never empty a table.
    if (ui::MessageBox(QStringLiteral("Tüm kayıtları silmek istiyor musunuz?"),
                       QStringLiteral("UYARI"), ui::Buttons::YesNo,
                       ui::Answer::No) != ui::Answer::Yes)
        return;
    tablo_->First();
    const int n = tablo_->RecordCount();
    int tutulan = 0;
    {
        // A large table takes a while: show how far it is, and keep the window painted.
        ui::app().beforeWait(QStringLiteral("silme ilerleme penceresi"));
        QProgressDialog ilerleme(QStringLiteral("Kayıtlar siliniyor..."), QString(), 0, n, this);
        ilerleme.setWindowTitle(QStringLiteral("TÜMÜNÜ SİL"));
        ilerleme.setWindowModality(Qt::WindowModal);
        ilerleme.setMinimumDuration(500);
        // Painting after every row would cost more than the deletions: a few times a
        // second is enough to show progress and keep the window alive.
        QElapsedTimer son;
        son.start();
        // A kept record stays where it is and the next one moves up behind it; a deleted
        // one lets the next move into its place. Every record is looked at once.
        // With a rule, the records go in short runs, each one write transaction with the
        // read of what is in use: nobody can lend or file anything between that read and
        // the deletions, and other desks wait for a fraction of a second at most.
        int i = 0;
        while (i < n && tutulan < tablo_->RecordCount()) {
            std::optional<db::WriteTransaction> tx;
            QSet<qint64> kullanilan;
            if (engel) {
                tx.emplace(tablo_->connection());
                kullanilan = engel->kullanilanlar(tablo_->connection());
            }
            QElapsedTimer parca;
            parca.start();
            do {
                tablo_->MoveTo(tutulan);
                const QVariant no = silinecekAnahtar();
                if (!no.isNull() && kullanilan.contains(no.toLongLong()))
                    ++tutulan;
                else
                    tablo_->Delete();
                ++i;
            } while (i < n && tutulan < tablo_->RecordCount() && parca.elapsed() < 200);
            if (tx) {
                tx->Commit();
                tx.reset();
            }
            if (son.elapsed() >= 100 || i == n) {
                ilerleme.setValue(i);
                son.restart();
            }
        }
        ilerleme.setValue(n);
    }
    if (tutulan > 0)
        ui::MessageBox(QStringLiteral("%1 kayıt silinmedi: %2. Diğer kayıtlar silindi.")
                           .arg(tutulan)
                           .arg(engel->ozet(tutulan)),
                       kDikkat);
}

void Pencere::komutlariBagla(const Komutlar& k) {
    ui::onClick(k.ekle, this, [this, p = k.ekPaneli] { ekle(p); });
    ui::onClick(k.degistir, this, [this, p = k.degistirPaneli] { degistir(p); });
    ui::onClick(k.sil, this, [this, e = k.engel] { sil(e); });
    ui::onClick(k.tumunuSil, this, [this, e = k.engel] { tumunuSil(e); });
    ui::onClick(k.kaydet, this, [this] { kaydet(); });
    ui::onClick(k.kapat, this, [this] { Close(); });
    for (const auto& [dugme, panel] : k.panelKaydet)
        ui::onClick(dugme, this, [this, p = panel] { panelKaydet(p); });
}

void Pencere::kaydet() {
    tablo_->Post();
}

void Pencere::panelKaydet(ui::Panel* panel) {
    const bool yeni = tablo_->state() == db::State::Insert;
    const bool ayni =
        giris_.panel == panel && giris_.yeni == yeni &&
        (yeni || (tablo_->state() == db::State::Edit &&
                  tablo_->OldValue(tablo_->FieldIndex(QStringLiteral("no"))) == giris_.no));
    if (!ayni) {
        // Whatever the table holds now is not what this panel began with: it is neither
        // stamped nor stored here.
        panel->setVisible(false);
        giris_ = {};
        ui::MessageBox(QStringLiteral("Bu paneldeki kayıt artık açık değil; hiçbir şey "
                                      "kaydedilmedi. EKLE ya da DÜZENLE ile yeniden başlayın."),
                       kDikkat);
        return;
    }
    if (yeni) {
        db::WriteTransaction tx(tablo_->connection());
        damgala();
        tablo_->Post();
        tx.Commit();
    } else {
        tablo_->Post();
    }
    giris_ = {};
    panel->setVisible(false);
    if (izgara_)
        izgara_->setFocus(Qt::OtherFocusReason);
}

void Pencere::panelleriBagla(QGroupBox* cubuk, const QList<ui::Panel*>& paneller,
                             ui::DBGrid* izgara, ui::DBNavigator* gezgin) {
    cubuk_ = cubuk;
    paneller_ = paneller;
    izgara_ = izgara;
    gezgin_ = gezgin;
    for (ui::Panel* p : paneller)
        p->installEventFilter(this);
    cubuguGuncelle();
}

void Pencere::panelTuslari(ui::Panel* panel, const QList<QWidget*>& kutular,
                           QAbstractButton* kaydet) {
    ui::entryKeys(panel, kutular, kaydet, [this, panel] { vazgec(panel); });
}

QPushButton* Pencere::ekKomut(const QString& ad, const QRect& yer, const QString& baslik,
                              std::function<void()> isi) {
    QPushButton* dugme = ui::button(this, ad, yer, baslik, {.font = {.bold = true}});
    ui::onClick(dugme, this, std::move(isi));
    ekKomutlar_ << dugme;
    cubuguGuncelle();
    return dugme;
}

QPushButton* Pencere::disaAktarKomutu(const QRect& yer, const QString& dosyaAdi) {
    return ekKomut(QStringLiteral("ButtonDisaAktar"), yer, QStringLiteral("DIŞA AKTAR"),
                   [this, dosyaAdi] { disaAktar(this, izgara_, dosyaAdi); });
}

std::optional<int> Pencere::gecerliNo() {
    if (!tablo_->Active() || tablo_->IsEmpty() || tablo_->state() == db::State::Insert)
        return std::nullopt;
    return tablo_->FieldByName(QStringLiteral("no")).AsInteger();
}

ui::Panel* Pencere::acikPanel() const {
    for (ui::Panel* p : paneller_)
        if (p->isVisibleTo(this))
            return p;
    return nullptr;
}

QString Pencere::pendingEntry() {
    if (!tablo_->Active())
        return {};
    const db::State durum = tablo_->state();
    if (acikPanel() && durum == db::State::Insert)
        return QStringLiteral("%1 penceresinde eklenmekte olan kayıt").arg(ad_);
    if (acikPanel() && durum == db::State::Edit)
        return QStringLiteral("%1 penceresinde değiştirilmekte olan kayıt").arg(ad_);
    if (durum == db::State::Insert || durum == db::State::Edit)
        return QStringLiteral("%1 penceresinin tablosunda değiştirilen satır").arg(ad_);
    return {};
}

bool Pencere::savePendingEntry() {
    ui::Panel* panel = acikPanel();
    const bool kaydedildi = ui::App::instance().guard([&] {
        if (panel)
            panelKaydet(panel);
        else
            tablo_->Post();
    });
    return kaydedildi && !acikPanel() && tablo_->state() != db::State::Insert &&
           tablo_->state() != db::State::Edit;
}

void Pencere::dropPendingEntry() {
    if (ui::Panel* panel = acikPanel()) {
        vazgec(panel);
        return;
    }
    ui::App::instance().guard([this] { tablo_->Cancel(); });
}

bool Pencere::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        cubuguGuncelle();
    return ui::Form::eventFilter(watched, event);
}

// A disabled bar takes no click and no focus: the panel over it is all there is.
void Pencere::cubuguGuncelle() {
    if (!cubuk_)
        return;
    const bool ortulu = acikPanel() != nullptr;
    cubuk_->setEnabled(!ortulu);
    if (izgara_)
        izgara_->setEnabled(!ortulu);
    if (gezgin_)
        gezgin_->setEnabled(!ortulu);
    for (QPushButton* dugme : ekKomutlar_)
        dugme->setEnabled(!ortulu);
}

void tarihAlani(db::DataSet* tablo, const QString& alan) {
    tablo->setFieldInput(alan, [](const QVariant& yazilan) -> QVariant {
        if (yazilan.isNull())
            return yazilan;
        if (const std::optional<QString> gun = tarih::duzelt(yazilan.toString()))
            return *gun;
        return yazilan;
    });
}

} // namespace kayit
