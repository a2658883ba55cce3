#pragma once

// The window of the first start from the desktop: makes a new library database in the
// current folder (or in another one the user picks) before the program's windows exist.

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class IlkKurulum : public QDialog {
    Q_OBJECT
public:
    explicit IlkKurulum(QWidget* parent = nullptr);

    // Whether the current folder holds a database the program can open (db.mdb or the
    // connection file db.baglanti).
    static bool veritabaniVar();

    // For the program's --ilk-kurulum start: shows the window when the current folder
    // holds no database. True when the program should go on (a database was there, was
    // made, or was found in the folder chosen), false when the user gave up.
    static bool gerekirseKur();

    // The file the desktop launcher reads the library folder from:
    // ${XDG_CONFIG_HOME:-$HOME/.config}/kutuphane/klasor.
    static QString ayarDosyasi();

    // Asks for a folder; an empty answer means none was chosen. The file dialog unless
    // replaced (tests answer without one).
    using KlasorSorucu = std::function<QString(QWidget* parent, const QString& baslangic)>;
    void setKlasorSorucu(KlasorSorucu sorucu) { sorucu_ = std::move(sorucu); }

    QLineEdit* kullaniciKutusu = nullptr;
    QLineEdit* parolaKutusu = nullptr;
    QLineEdit* parolaTekrarKutusu = nullptr;
    QCheckBox* ornekKutusu = nullptr;
    QLabel* klasorYazisi = nullptr;
    QLabel* uyari = nullptr;
    QPushButton* klasorSec = nullptr;
    QPushButton* kur = nullptr;
    QPushButton* vazgec = nullptr;

private:
    void kurClick();
    void klasorSecClick();
    // Lists the sample staff's user names in a box.
    void ornekPersoneliSoyle(const QString& yonetici);
    void klasoruGoster();
    // Moves to `klasor` and records it for the launcher; false (after saying why) when
    // either cannot be done, leaving both as they were.
    bool klasoreGec(const QString& klasor);

    KlasorSorucu sorucu_;
};
