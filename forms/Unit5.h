#pragma once

#include "platform/ui/form.h"

class QGroupBox;
class QPushButton;

// The staff menu.
class TForm5 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    ui::Label* LabelVeritabani;
    QPushButton* Button5;
    QPushButton* Button4;
    QPushButton* Button6;
    QGroupBox* GroupBoxAraclar;
    QPushButton* ButtonMasa;

    void Button5Click();
    void Button4Click();
    void Button6Click();

protected:
    // The frame's close box ends the program as "OTOMASYONU KAPAT" does; hiding the
    // menu alone would leave the program running with no window.
    void onFrameClose() override;
};

extern TForm5* Form5;
