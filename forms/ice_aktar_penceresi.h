#pragma once

#include "files/ice_aktar.h"
#include "platform/ui/form.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class OnizlemeModeli;

// Bringing books or members in from a spreadsheet (admin panel): the file, its sheet,
// which column fills which field, what a duplicate does, then a preview of every row's
// fate before anything is written, and the import itself, whole or not at all.
class TIceAktarPenceresi : public ui::Form {
    Q_OBJECT
public:
    explicit TIceAktarPenceresi(iceaktar::Tur tur, QWidget* parent = nullptr);
    ~TIceAktarPenceresi() override;

    iceaktar::Tur tur() const { return tur_; }

    QLineEdit* Edit1;      // the file
    QPushButton* Button1;  // choose the file
    QComboBox* ComboBox1;  // the sheet
    QComboBox* ComboBox2;  // the encoding of a .csv
    ui::Label* Bilgi;      // the sheet and encoding read, the fields the file lacks
    QTableWidget* Eslesme; // column -> field
    QCheckBox* CheckBox1;  // duplicates as another copy
    QCheckBox* CheckBox2;  // new categories (books)
    ui::Label* Sayilar;    // counts per fate
    QTableView* Onizleme;  // every row with its fate
    QPushButton* Button2;  // import
    QPushButton* Button3;  // close

    // Asks for the file to read; a test puts its own answer here.
    std::function<QString(QWidget*)> dosyaSorucu;
    // Reads a sheet (tablo::oku); a test puts its own reader here.
    std::function<tablo::Sayfa(const QString&, int, tablo::Kodlama)> okuyucu;

    // Reads `yol` (its first sheet not hidden), matches the columns by their headers and
    // shows the preview; a file that cannot be read is said in a box, and nothing
    // changes. A .csv whose encoding cannot be told is said in the window, which then
    // waits for the user to choose one.
    bool dosyaAc(const QString& yol);
    // `sayfa` counts every sheet of the workbook from 0, the hidden ones too.
    void sayfaSec(int sayfa);
    void kodlamaSec(tablo::Kodlama kodlama);
    // Makes column `sutun` fill field `alan` (-1: left out); the preview follows.
    void eslesmeDegistir(int sutun, int alan);
    const iceaktar::Onizleme& onizleme() const { return onizleme_; }
    const std::vector<int>& eslesme() const { return eslesme_; }
    // The import with its progress window and result box. Returns what was written
    // (nothing on a failure or a cancel, both said in a box).
    std::optional<iceaktar::Sonuc> iceAktar();
    // For tests: the progress callback's answer after `n` rows (false cancels).
    std::function<bool(int)> ilerlemeDenetimi;

private:
    void eslesmeyiGoster();
    void onizlemeyiYenile();
    bool tabloyuOku(int sayfa);
    void bilgiyiGoster();
    iceaktar::Secenekler secenekler() const;

    iceaktar::Tur tur_;
    QString yol_;
    iceaktar::Tablo tablo_;
    QString okumaHatasi_; // an encoding to be chosen before the file can be read
    std::vector<int> eslesme_;
    iceaktar::Onizleme onizleme_;
    OnizlemeModeli* model_;
    bool dolduruluyor_ = false;
};

// The window for `tur`, made on first use and shown (admin panel command).
void iceAktarPenceresi(QWidget* parent, iceaktar::Tur tur);
