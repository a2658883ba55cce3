#pragma once

#include "forms/kayit.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"

class QGroupBox;
class QPushButton;

// The book register: the register window with an add panel and an edit panel. A new
// book is stamped, when it is saved, with the day of the save as its entry date and
// with its shelf code: the category number, "-", and one more than the books of that
// category already stored.
class TForm7 : public kayit::Pencere {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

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
    ui::DBLookupComboBox* DBLookupComboBox1;
    ui::Label* Label4;
    ui::DBEdit* DBEdit2;
    ui::Label* Label5;
    ui::DBEdit* DBEdit3;
    QPushButton* Button7;
    ui::DBEdit* DBEdit4;
    ui::DBEdit* DBEdit5;
    ui::DBNavigator* DBNavigator1;
    ui::Panel* Panel2;
    ui::Label* Label6;
    ui::Label* Label7;
    ui::DBEdit* DBEdit6;
    ui::Label* Label8;
    ui::DBLookupComboBox* DBLookupComboBox2;
    ui::Label* Label9;
    ui::DBEdit* DBEdit7;
    ui::Label* Label10;
    ui::DBEdit* DBEdit8;
    QPushButton* Button8;
    // Counts the books of a category for the shelf code; nothing is bound to it.
    db::Query* kitapbag;
    db::DataSource* DataSource1;

protected:
    void damgala() override;

private:
    int secilenKategori() const;
};

extern TForm7* Form7;
