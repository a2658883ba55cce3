#pragma once

#include "library/etiket.h"
#include "platform/ui/form.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The label window: book labels or member cards of the chosen rows on a label sheet,
// from a chosen place on it, to the preview (print, "PDF olarak kaydet"); and the
// library's own sheets, added by their measures.
class TEtiketPenceresi : public ui::Form {
    Q_OBJECT
public:
    explicit TEtiketPenceresi(QWidget* parent = nullptr);

    // Books or members, with the register's current row (none: the choice of the
    // current row is off). Fills the sheet list anew.
    void hazirla(etiket::Kip kip, std::optional<int> gecerliNo);

    QRadioButton* RadioKitap;
    QRadioButton* RadioUye;
    QGroupBox* GroupHangi;
    QRadioButton* RadioGecerli;
    QRadioButton* RadioAralik;
    QLineEdit* EditBas;
    QLineEdit* EditSon;
    QRadioButton* RadioKategori;
    QLineEdit* EditKategori;
    QRadioButton* RadioTarih;
    QLineEdit* EditTarih;
    QRadioButton* RadioHepsi;
    QComboBox* ComboSayfa;
    QSpinBox* SpinSatir;
    QSpinBox* SpinSutun;
    QPushButton* ButtonOnizle;
    QPushButton* ButtonKapat;
    QGroupBox* GroupYeni;
    QLineEdit* EditAd;
    QLineEdit* EditSayfaEn;
    QLineEdit* EditSayfaBoy;
    QLineEdit* EditSol;
    QLineEdit* EditUst;
    QLineEdit* EditSutun;
    QLineEdit* EditSatirSayisi;
    QLineEdit* EditEn;
    QLineEdit* EditBoy;
    QLineEdit* EditAraYatay;
    QLineEdit* EditAraDikey;
    QPushButton* ButtonSayfaEkle;
    QPushButton* ButtonSayfaSil;

    // What the choices say; a Turkish db::Error for a mistake in them.
    etiket::Kip kip() const;
    etiket::Secim secim() const;
    etiket::Sayfa sayfa() const;
    int baslangic() const;

    void ButtonOnizleClick();
    void ButtonSayfaEkleClick();
    void ButtonSayfaSilClick();

private:
    void sayfalariDoldur(const QString& secilecek = {});
    void secimDegisti();

    std::optional<int> gecerliNo_;
    QList<etiket::Sayfa> sayfalar_;
};

extern TEtiketPenceresi* EtiketPenceresi;

// Opens the label window for books (the book register, roles 1 and 2) or members (the
// member register, every role), with the register's current row when there is one.
void etiketPenceresi(QWidget* parent, etiket::Kip kip, std::optional<int> gecerliNo);
