#pragma once

#include "library/arama.h"
#include "library/kod.h"
#include "library/odunc.h"
#include "platform/ui/form.h"

#include <QDateTime>
#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSoundEffect;
class QTableWidget;
class QTimer;

// The desk's two sounds.
enum class MasaSesi { Tamam, Red };
// Plays a desk sound without waiting for it. Tests replace it to hear what was asked
// for; none: the desk's own sound files through the sound system (silently nothing
// where there is no sound device).
extern std::function<void(MasaSesi)> masaSesiCal;

// The lending desk: lends and takes back books with a barcode scanner alone. The one
// input line takes book labels (000042), member cards (U000042), or part of a name or
// title to find one; each scan adds a green (done) or red (refused) line at the top,
// with a sound. With no member on the desk a book is taken back; a card puts its member
// on the desk, and books scanned then are lent to that member.
class TOduncMasasi : public ui::Form {
    Q_OBJECT
public:
    explicit TOduncMasasi(QWidget* parent = nullptr);
    ~TOduncMasasi() override;

    // A member's card left on the desk this long without a scan is taken off it, so the
    // next person at the desk sees nobody's loans.
    static constexpr int kBostaSaniye = 120;
    // Names and titles listed for a typed text at most.
    static constexpr int kEnCokBulunan = 30;

    QLineEdit* EditKod;
    QListWidget* ListeBulunan;
    ui::Label* LabelUye;
    ui::Label* LabelTelefon;
    ui::Label* LabelOduncSayisi;
    QTableWidget* TabloOdunc;
    QListWidget* ListeSatirlar;
    QPushButton* ButtonBosalt;
    QPushButton* ButtonKapat;

    // What Enter does with the input line's text: a code scanned, a name or title
    // searched, or the found line under the cursor picked.
    void okut(const QString& metin);
    // Takes the member off the desk and forgets any search (Esc on an empty line).
    void bosalt();
    // Clears the desk when the member has stood on it kBostaSaniye without a scan (the
    // window's timer calls it every second; tests call it with a fixed clock).
    void bostaysaBosalt();

    // The member on the desk, if any.
    std::optional<int> masadakiUye() const;

protected:
    bool eventFilter(QObject* nesne, QEvent* olay) override;
    void showEvent(QShowEvent* olay) override;

private:
    void kodIsle(const kod::Kod& k);
    void uyeKoy(int no);
    // Reads the member's open loans, then shows them.
    void odunclariGoster();
    // Shows the member and odunclar_.
    void tabloyuDoldur();
    void ara(const QString& metin);
    void aramayiKapat();
    void satir(bool tamam, const QString& metin);
    void ses(bool tamam);

    std::optional<odunc::Uye> uye_;
    QList<odunc::AcikOdunc> odunclar_;
    QDateTime sonOkutma_;
    QString arananMetin_;              // the text ListeBulunan was filled for
    QList<kod::Kod> bulunanKodlar_;    // ListeBulunan's lines as codes
    arama::KitapAramasi kitapAramasi_; // titles, as the book search keeps them
    QTimer* bostaSaati_;
    QTimer* aramaSaati_;
    QSoundEffect* sesTamam_ = nullptr;
    QSoundEffect* sesRed_ = nullptr;
};

extern TOduncMasasi* OduncMasasi;

// Opens the lending desk (every role's menu).
void oduncMasasiPenceresi(QWidget* parent);
