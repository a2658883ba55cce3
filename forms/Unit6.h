#pragma once

#include "forms/kayit.h"
#include "platform/ui/dbcontrols.h"

class QGroupBox;
class QPushButton;

// The category register: the register window with nothing added; one panel serves
// both adding and changing. A category that books use keeps its number, however the
// change is saved (grid, bar or panel); its name may change.
class TForm6 : public kayit::Pencere {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    ui::DBGrid* DBGrid1;
    QGroupBox* GroupBox1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    ui::DBNavigator* DBNavigator1;
    ui::Panel* Panel1;
    ui::Label* Label3;
    ui::Label* Label1;
    ui::DBEdit* DBEdit1;
    ui::Label* Label2;
    ui::DBEdit* DBEdit2;
    QPushButton* Button1;
};

extern TForm6* Form6;
