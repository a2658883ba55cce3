#pragma once

#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;

// The library's settings: its name, printed on labels and member cards. The admin
// panel opens it.
class TForm15 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);

    // Reads the settings into the controls.
    void yukle();

    QLineEdit* EditKutuphaneAdi;
    QPushButton* ButtonKaydet;
    QPushButton* ButtonKapat;

    void ButtonKaydetClick();
};

extern TForm15* Form15;

// Opens the settings window (the admin panel, role 1).
void ayarlarPenceresi(QWidget* parent);
