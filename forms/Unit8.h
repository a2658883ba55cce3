#pragma once

#include "forms/kayit.h"
#include "platform/ui/dbcontrols.h"

class QGroupBox;
class QPushButton;

// The member register: the register window with an add panel and an edit panel; a
// new member is stamped with the day of its save as its registration date.
class TForm8 : public kayit::Pencere {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    ui::DBGrid* DBGrid1;
    QGroupBox* GroupBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::DBEdit* DBEdit1;
    ui::Label* Label3;
    ui::DBEdit* DBEdit2;
    ui::Label* Label4;
    ui::DBEdit* DBEdit3;
    ui::Label* Label5;
    ui::DBEdit* DBEdit4;
    QPushButton* Button7;
    ui::DBEdit* DBEdit9;
    ui::Panel* Panel2;
    ui::Label* Label6;
    ui::Label* Label7;
    ui::DBEdit* DBEdit5;
    ui::Label* Label9;
    ui::DBEdit* DBEdit6;
    ui::Label* Label10;
    ui::DBEdit* DBEdit7;
    ui::Label* Label8;
    ui::DBEdit* DBEdit8;
    QPushButton* Button8;
    ui::DBNavigator* DBNavigator1;

protected:
    void damgala() override;
};

extern TForm8* Form8;
