#pragma once

#include "platform/ui/form.h"

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The library's settings: its name (printed on labels, cards and letters), the lending
// rules, the lending desk's sounds and the overdue letters' days. The admin panel opens
// it; every desk and tool reads the same settings.
class TAyarPenceresi : public ui::Form {
    Q_OBJECT
public:
    explicit TAyarPenceresi(QWidget* parent = nullptr);

    // Reads the settings into the controls.
    void yukle();

    QLineEdit* EditKutuphaneAdi;
    QSpinBox* SpinEnCokOdunc;
    QCheckBox* CheckGecikmedeVerme;
    QCheckBox* CheckMasaSesi;
    QSpinBox* SpinMektupIadeGunu;
    QSpinBox* SpinMektupAraGunu;
    QPushButton* ButtonKaydet;
    QPushButton* ButtonKapat;

    // Every setting in one write; on a refusal nothing is stored.
    void ButtonKaydetClick();

protected:
    // Enter saves (on a push button, it presses that button), Esc closes.
    void keyPressEvent(QKeyEvent* event) override;
};

extern TAyarPenceresi* AyarPenceresi;

// Opens the settings window (the admin panel, role 1).
void ayarlarPenceresi(QWidget* parent);
