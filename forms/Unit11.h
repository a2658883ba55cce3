#pragma once

#include "library/arama.h"
#include "platform/db/dataset.h"
#include "platform/db/keyed.h"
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
    QPushButton* ButtonDisaAktar;
    // The books found, read a block at a time as the grid shows them.
    db::KeyedRows* arama;
    db::DataSource* DataSource1;
    // The folded titles the search scans, kept in step with the file.
    ::arama::KitapAramasi dizin;

    void Edit1Change();
    void Button1Click();

protected:
    // The index is brought up to date as soon as the window is on the screen, so that
    // a reader's first keystroke is as quick as the next ones.
    void showEvent(QShowEvent* event) override;
};

extern TForm11* Form11;
