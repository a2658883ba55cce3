#pragma once

#include "forms/kayit.h"
#include "library/parola_kurali.h"
#include "platform/ui/dbcontrols.h"

#include <QPointer>

class QGroupBox;
class QPushButton;

// The staff register: the register window with an add panel and an edit panel. Both
// panel saves refuse a user name another staff row holds, the add panel stamps the
// entry date, and a password typed here is stored only as its hash.
class TForm9 : public kayit::Pencere {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    ui::DBGrid* DBGrid1;
    QGroupBox* GroupBox2;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    ui::Panel* Panel1;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::DBEdit* DBEdit1;
    ui::Label* Label4;
    ui::DBEdit* DBEdit2;
    ui::Label* Label3;
    ui::DBEdit* DBEdit3;
    ui::Label* Label6;
    ui::DBLookupComboBox* DBLookupComboBox1;
    ui::Label* Label5;
    ui::DBEdit* DBEdit4;
    QPushButton* Button1;
    QGroupBox* GroupBox1;
    ui::Label* Label8;
    ui::DBEdit* DBEdit6;
    ui::Label* Label7;
    ui::DBEdit* DBEdit5;
    ui::DBEdit* DBEdit7;
    ui::Panel* Panel2;
    ui::Label* Label9;
    ui::Label* Label10;
    ui::DBEdit* DBEdit8;
    ui::Label* Label12;
    ui::DBEdit* DBEdit9;
    ui::Label* Label11;
    ui::DBEdit* DBEdit10;
    ui::Label* Label14;
    ui::DBLookupComboBox* DBLookupComboBox2;
    ui::Label* Label13;
    ui::DBEdit* DBEdit11;
    QGroupBox* GroupBox3;
    ui::Label* Label16;
    ui::DBEdit* DBEdit12;
    ui::Label* Label15;
    ui::DBEdit* DBEdit13;
    QPushButton* Button8;
    ui::DBNavigator* DBNavigator1;

    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button1Click();
    void Button8Click();

protected:
    void damgala() override;

private:
    // Whether another staff row holds `nick`, asked through the sign-in window's query.
    bool kullaniciAdiAlinmis(const QString& nick);
    // Runs before every Post of a staff row, whoever posts it.
    void kayitOncesi(db::DataSet& tablo);

    QPointer<db::Table> tablo_;
    // The password rule for the row in entry.
    parola::KayitKurali parola_;
};

extern TForm9* Form9;
