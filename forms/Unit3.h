#pragma once

#include "platform/ui/form.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

// The admin panel: every command, the report panels and the home screen.
class TForm3 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    ui::Label* LabelVeritabani;
    QPushButton* Button5;
    QPushButton* Button4;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button1;
    QPushButton* Button7;
    QPushButton* Button6;
    ui::Panel* Panel1;
    ui::Panel* Panel2;
    ui::Panel* Panel3;
    ui::Label* Label6;
    ui::Label* Label7;
    ui::Label* Label8;
    ui::Label* Label9;
    ui::Label* Label10;
    ui::Label* Label11;
    QLabel* Image1;
    ui::Label* Label12;
    ui::Label* Label13;
    ui::Label* Label14;
    ui::Label* Label15;
    // The overdue report panel.
    QPushButton* Button9;
    QPushButton* Button8;
    QPushButton* Button10;
    ui::Label* Label1;
    ui::Label* Label2;
    QPushButton* ButtonMektup; // the overdue letters, beside "Raporu Al"
    // The top readers report panel.
    ui::Label* Label3;
    ui::Label* Label4;
    QLineEdit* Edit2;
    ui::Label* Label5;
    QLineEdit* Edit1;
    QPushButton* Button12;
    QPushButton* Button13;
    ui::Label* Label16;
    ui::Label* Label17;

    void FormCreate();
    void Button5Click();
    void Button4Click();
    void Button2Click();
    void Button3Click();
    void Button1Click();
    void Button7Click();
    void Button6Click();
    void Button9Click();
    void Button8Click();
    void Button10Click();
    void ButtonMektupClick();
    void Button12Click();
    void Button13Click();

    // The tools beside the home screen: settings, lists in from a spreadsheet, and the
    // reports' rows out to one.
    QGroupBox* GroupBoxAraclar;
    QPushButton* ButtonAyarlar;
    QPushButton* ButtonKitapAl;
    QPushButton* ButtonUyeAl;
    QPushButton* ButtonGecikenler;
    QPushButton* ButtonOkurlar;
    QPushButton* ButtonMasa;
    void ButtonGecikenlerClick();
    void ButtonOkurlarClick();
    // The month and year of the last top readers report, as typed then.
    QString okurAyi_, okurYili_;

protected:
    // Alt+F4 ends the program as "OTOMASYONU KAPAT" does; hiding the panel alone would
    // leave the program running with no window.
    void onFrameClose() override;
};

extern TForm3* Form3;
