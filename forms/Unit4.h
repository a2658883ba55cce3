#pragma once

#include "platform/ui/form.h"

class QGroupBox;
class QPushButton;

// The authorised staff menu.
class TForm4 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    ui::Label* LabelVeritabani;
    QPushButton* Button5;
    QPushButton* Button4;
    QPushButton* Button2;
    QPushButton* Button6;
    QGroupBox* GroupBoxAraclar;
    QPushButton* ButtonMasa;

    void Button5Click();
    void Button4Click();
    void Button2Click();
    void Button6Click();

protected:
    // The frame's close box ends the program as "OTOMASYONU KAPAT" does; hiding the
    // menu alone would leave the program running with no window.
    void onFrameClose() override;
};

extern TForm4* Form4;
