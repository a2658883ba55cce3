#pragma once

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;

// The sign-in window, the program's main window.
class TForm1 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    ui::Label* Label1;
    ui::Label* Label2;
    QPushButton* Button1;
    ui::Shape* Shape1;
    QPushButton* Button2;
    ui::Shape* Shape2;
    QPushButton* Button3;
    ui::Shape* Shape3;
    ui::Shape* Shape4;
    ui::Shape* Shape5;
    ui::Shape* Shape6;
    // Also borrowed by the staff register for its user-name check.
    db::Query* kisi;
    db::DataSource* DataSource1;

    void Button1Click();
    void Button3Click();
    void Button2Click();
};

extern TForm1* Form1;
// The signed-in staff member's number; 0 until someone signs in.
extern int oturum_personel_no;
