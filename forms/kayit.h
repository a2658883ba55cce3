#pragma once

// The register window: a grid over one table of the data module, a navigator, a bar
// of six commands and entry panels that lie exactly over the bar while a record is
// being added or changed. Each register holds its own controls and handlers; the
// commands they share live here.

#include "library/silme.h"
#include "platform/db/table.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/form.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QGroupBox;
class QPushButton;

namespace kayit {

class Pencere : public ui::Form {
    Q_OBJECT
public:
    // `tablo`: the table of the data module the register keeps; `ad`: what the staff
    // call the register ("Kitaplar"), for questions about its work.
    Pencere(db::Table* tablo, const QString& ad, QWidget* parent = nullptr);

    // A record in a panel, or a row changed in the grid and not yet stored.
    QString pendingEntry() override;
    bool savePendingEntry() override;
    void dropPendingEntry() override;

protected:
    // Add and change: the table starts a new record or opens the current one, and the
    // panel shows. Until the panel's save or Esc, the record in entry is the panel's:
    // the grid and the navigator are shut, and nothing else can store it or move away.
    void ekle(ui::Panel* panel);
    void degistir(ui::Panel* panel);
    // Esc in a panel: the entry is dropped, nothing stored, and the panel hides.
    void vazgec(ui::Panel* panel);
    // Delete: the current record at once, without a question; refused with a box when
    // `engel` finds rows that still need it.
    void sil(const silme::Engel* engel = nullptr);
    // Delete all, after a question whose default answer is No: the records one by one,
    // each written at once. Records `engel` keeps stay, and one box says how many.
    void tumunuSil(const silme::Engel* engel = nullptr);
    // Every register's buttons: add and change with their panels, delete and delete all
    // with what keeps a record, the bar's save, closing, and each panel's save.
    struct Komutlar {
        QAbstractButton* ekle;
        ui::Panel* ekPaneli;
        QAbstractButton* degistir;
        ui::Panel* degistirPaneli;
        QAbstractButton* sil;
        QAbstractButton* tumunuSil;
        const silme::Engel* engel;
        QAbstractButton* kaydet;
        QAbstractButton* kapat;
        QList<std::pair<QAbstractButton*, ui::Panel*>> panelKaydet;
    };
    void komutlariBagla(const Komutlar& k);
    // The bar's save: Post, nothing else (for changes typed into the grid).
    void kaydet();
    // A panel's save: stores the record the panel began with, and only that one (a new
    // record stamped first by damgala, in one write transaction with it), then the
    // panel hides. A save that fails leaves the record in entry with what was typed.
    void panelKaydet(ui::Panel* panel);
    // What a new record gets when its add panel saves it (an entry date, a shelf code),
    // inside the save's write transaction. Nothing by default.
    virtual void damgala() {}

    // While any of `paneller` is visible, no button of `cubuk` can be reached, by
    // mouse or keyboard, and the grid and the navigator are shut.
    void panelleriBagla(QGroupBox* cubuk, const QList<ui::Panel*>& paneller, ui::DBGrid* izgara,
                        ui::DBNavigator* gezgin);
    // A command beside the navigator (under the grid, where no other control lies), shut
    // like the bar while a panel is up.
    QPushButton* ekKomut(const QString& ad, const QRect& yer, const QString& baslik,
                         std::function<void()> isi);
    // "DIŞA AKTAR": the grid's rows to a spreadsheet file named after `dosyaAdi`.
    QPushButton* disaAktarKomutu(const QRect& yer, const QString& dosyaAdi);
    // The key of the grid's current stored record, none on an empty table.
    std::optional<int> gecerliNo();

    // The keys of a panel: the cursor in its first box when it shows, Enter from box to
    // box and in the last one its save, Esc its vazgec.
    void panelTuslari(ui::Panel* panel, const QList<QWidget*>& kutular, QAbstractButton* kaydet);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool bosMu();
    QVariant silinecekAnahtar();
    int engelliyseTut(const silme::Engel& engel);
    void cubuguGuncelle();

    ui::Panel* acikPanel() const;

    db::Table* tablo_;
    QString ad_;
    QGroupBox* cubuk_ = nullptr;
    QList<ui::Panel*> paneller_;
    ui::DBGrid* izgara_ = nullptr;
    ui::DBNavigator* gezgin_ = nullptr;
    QList<QPushButton*> ekKomutlar_;
    // The record a panel began with: which panel, new or stored, and the stored one's key.
    struct Giris {
        ui::Panel* panel = nullptr;
        bool yeni = false;
        QVariant no;
    };
    Giris giris_;
};

// A date typed into `alan` of `tablo` (a grid cell, say) is kept in its written form,
// dd.mm.yyyy: " 5.05.2010 " is stored as "05.05.2010". A text that is not a date (the
// open-loan mark "0", a slip) is kept as typed, as before.
void tarihAlani(db::DataSet* tablo, const QString& alan);

// The look the registers share.
inline const ui::Look kEtiket{.font = {.bold = true}, .autoSize = true};
inline const ui::Look kAlan{.font = {.bold = true, .color = ui::color::olive},
                            .background = ui::color::silver};
inline const ui::Look kCubuk{.background = ui::color::olive};
inline const ui::Look kPanel{.background = ui::color::olive, .visible = false};

} // namespace kayit
