#pragma once

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;

// The book search, open to anyone from the sign-in window.
class TForm11 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);

    ui::Label* Label1;
    QLabel* Image1;
    ui::DBGrid* DBGrid1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    db::Query* arama;
    db::DataSource* DataSource1;

    void Edit1Change();
    void Button1Click();
};

extern TForm11* Form11;
