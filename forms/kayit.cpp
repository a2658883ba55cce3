#include "forms/kayit.h"
#include "data/tarih.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QProgressDialog>

namespace kayit {

namespace {
const QString kDikkat = QStringLiteral("DİKKAT");
} // namespace

Pencere::Pencere(db::Table* tablo, QWidget* parent) : ui::Form(parent), tablo_(tablo) {}

void Pencere::ekle(ui::Panel* panel) {
    panel->setVisible(true);
    tablo_->Insert();
}

void Pencere::degistir(ui::Panel* panel) {
    panel->setVisible(true);
    tablo_->Edit();
}

bool Pencere::bosMu() {
    if (!tablo_->IsEmpty())
        return false;
    ui::MessageBox(QStringLiteral("Hiçbir Veri Yoktur!"), kDikkat);
    return true;
}

void Pencere::sil() {
    if (bosMu())
        return;
    tablo_->Delete();
}

void Pencere::tumunuSil() {
    if (bosMu())
        return;
    if (ui::MessageBox(QStringLiteral("Tüm kayıtları silmek istiyor musunuz?"),
                       QStringLiteral("UYARI"), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    tablo_->First();
    const int n = tablo_->RecordCount();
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
    for (int i = 0; i < n; ++i) {
        tablo_->Delete();
        tablo_->Next();
        if (son.elapsed() >= 100 || i + 1 == n) {
            ilerleme.setValue(i + 1);
            son.restart();
        }
    }
}

void Pencere::kaydet() {
    tablo_->Post();
}

void Pencere::panelKaydet(ui::Panel* panel) {
    tablo_->Post();
    panel->setVisible(false);
}

void Pencere::panelleriBagla(QGroupBox* cubuk, const QList<ui::Panel*>& paneller) {
    cubuk_ = cubuk;
    paneller_ = paneller;
    for (ui::Panel* p : paneller)
        p->installEventFilter(this);
    cubuguGuncelle();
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
    bool ortulu = false;
    for (ui::Panel* p : paneller_)
        ortulu = ortulu || p->isVisibleTo(this);
    cubuk_->setEnabled(!ortulu);
}

int kategoriyiKullananKitap(db::Connection* baglanti, const QVariant& no) {
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("SELECT count(*) FROM kitap WHERE kategori = ?"), {}, {no});
    return db::nextRow(q) ? q.value(0).toInt() : 0;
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
