#pragma once

#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/form.h"

#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;

// The circulation window: lending a book to a member and taking it back, with the
// book's lend status kept in step with its open loans.
class TForm10 : public ui::Form {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    ui::Label* Label7;
    QPushButton* Button1;
    ui::DBGrid* DBGrid1;
    ui::DBNavigator* DBNavigator1;
    QPushButton* Button4;
    ui::Panel* Panel1;
    ui::Label* Label5;
    QGroupBox* GroupBox1;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::DBEdit* DBEdit1;
    ui::DBEdit* DBEdit2;
    QPushButton* Button2;
    ui::DBEdit* DBEdit5;
    ui::DBEdit* DBEdit7;
    ui::DBEdit* DBEdit3;
    ui::Panel* Panel2;
    ui::Label* Label3;
    QGroupBox* GroupBox2;
    ui::Label* Label4;
    QLineEdit* Edit2;
    QLineEdit* Edit4;
    QPushButton* Button3;
    QPushButton* Button5;

    db::Query* uyuz;
    db::Query* Query1;
    db::DataSource* DataSource1;
    db::DataSource* DataSource2;

    QPushButton* ButtonDisaAktar;

    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button3Click();
    void Button5Click();

    // A loan typed into the lending console and not yet given.
    QString pendingEntry() override;
    bool savePendingEntry() override;
    void dropPendingEntry() override;

private:
    // Esc in a console: the pending loan is dropped (nothing stored) and the console hides.
    void konsoldanCik(ui::Panel* konsol);
    // While the lending console is up, its pending loan is the console's: the grid and
    // the navigator are shut.
    void konsolGuncelle();
    // A typed or scanned number or code (kod::coz; a member's U code only with
    // `uyeKodu`) as a 32-bit whole number; a "DİKKAT" box with `mesaj` otherwise.
    static std::optional<int> numara(const QString& metin, const QString& mesaj,
                                     bool uyeKodu = false);
    // Lending and return: the refusal's text, or nothing when done.
    std::optional<QString> ver(int kitap, int uye);
    std::optional<QString> al(int kitap);
};

extern TForm10* Form10;
