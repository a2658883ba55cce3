#pragma once

// The register window: a grid over one table of the data module, a navigator, a bar
// of six commands and entry panels that lie exactly over the bar while a record is
// being added or changed. Each register holds its own controls and handlers; the
// commands they share live here.

#include "platform/db/table.h"
#include "platform/ui/form.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QGroupBox;

namespace kayit {

// What keeps a record from being deleted: the rows that still need it (open loans of a
// book or a member, the books of a category). The count is read inside the delete's
// own write transaction, so nobody can add such a row between the check and the delete.
struct SilmeEngeli {
    // How many rows need the record whose key is `no`; 0 lets it go.
    std::function<int(db::Connection*, const QVariant& no)> say;
    // The keys of every record something needs, for "TÜMÜNÜ SİL": one read for many
    // records rather than a count for each.
    std::function<QSet<qint64>(db::Connection*)> kullanilanlar;
    // "SİL"'s refusal, for `n` such rows.
    std::function<QString(int n)> red;
    // "TÜMÜNÜ SİL"'s account of the `kayit` records it kept: "2 kitap ödünçte".
    std::function<QString(int kayit)> ozet;
};

class Pencere : public ui::Form {
    Q_OBJECT
public:
    // `tablo`: the table of the data module the register keeps.
    explicit Pencere(db::Table* tablo, QWidget* parent = nullptr);

protected:
    // Add and change: the panel shows, the table starts a new record or opens the
    // current one.
    void ekle(ui::Panel* panel);
    void degistir(ui::Panel* panel);
    // Delete: the current record at once, without a question; refused with a box when
    // `engel` finds rows that still need it.
    void sil(const SilmeEngeli* engel = nullptr);
    // Delete all, after a question whose default answer is No: the records one by one,
    // each written at once. Records `engel` keeps stay, and one box says how many.
    void tumunuSil(const SilmeEngeli* engel = nullptr);
    // The bar's save: Post, nothing else (for changes typed into the grid).
    void kaydet();
    // A panel's save, after the window's own steps: Post, then the panel hides.
    void panelKaydet(ui::Panel* panel);

    // While any of `paneller` is visible, no button of `cubuk` can be reached, by
    // mouse or keyboard.
    void panelleriBagla(QGroupBox* cubuk, const QList<ui::Panel*>& paneller);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool bosMu();
    QVariant silinecekAnahtar();
    int engelliyseTut(const SilmeEngeli& engel);
    void cubuguGuncelle();

    db::Table* tablo_;
    QGroupBox* cubuk_ = nullptr;
    QList<ui::Panel*> paneller_;
};

// How many books are filed under category `no`: the one count behind every refusal to
// take a category in use from its books. Read inside the caller's write transaction
// when one is open, so that nobody files a book there before that write ends.
int kategoriyiKullananKitap(db::Connection* baglanti, const QVariant& no);
// Open loans (no return date yet) of book `no`, and of member `no`.
int kitabinAcikOduncu(db::Connection* baglanti, const QVariant& no);
int uyeninAcikOduncu(db::Connection* baglanti, const QVariant& no);

// What keeps a book, a member and a category, with their texts.
const SilmeEngeli& kitapEngeli();
const SilmeEngeli& uyeEngeli();
const SilmeEngeli& kategoriEngeli();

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
