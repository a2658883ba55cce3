// The member register: its layout and panels, the registration date a new member
// gets from the day of its save, a change that leaves that date alone, a failed save
// that keeps the panel and what was typed, and loans left alone by deletions.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit8.h"
#include "pencere_testi.h"
#include "testsupport.h"
#include "uitest.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Holds the four values a user types into a panel, in the order of the panel's edits. The member's
// number and registration date have no place here, because no test types them.
struct Member {
    QString name, identity, phone, address;
};

// Holds letters outside ASCII in the name and the address, so the comparisons after a save also
// cover how Turkish text is written and read back. The name differs from those given to addMember,
// which lets a test tell a changed member from an untouched one.
const Member kTyped{QStringLiteral("Şükrü Öztürk"), QStringLiteral("12345678901"),
                    QStringLiteral("0532 111 22 33"), QStringLiteral("Çiçek Sokağı No:5 Ağrı")};

// Takes the day first, as dates are written in the table, while QDate wants the year first: at(5,
// 3, 2026, 10, 0) is 5 March 2026, 10:00.
QDateTime at(int day, int month, int year, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Drives Form8 through clicks and typing, then looks at the result from two sides: bag->uyetb
// shows what the form's dataset holds, and SQL through tdb shows what was stored. A save is proven
// only when the second side agrees, since a dataset can hold values that never reached the table.
class UyeTest : public PencereTesti {
    Q_OBJECT

    QDateTime now;

    // A member written by another copy, then shown after a refresh.
    void addMember(const QString& name, const QString& date) {
        // The column no is left out, so the database gives the number; tests read it back instead
        // of assuming one. The date is stored as text, day first, for example 01.02.2020.
        tdb->exec(
            QStringLiteral("INSERT INTO uye (ad_soyad, tc_no, telefon_no, adres, "
                           "kayit_tarih) VALUES (?, ?, ?, ?, ?)"),
            {name, QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("Sivas"), date});
        // The insert went past the dataset, so it has to read the table again before a test can
        // move to the new row or open a panel on it.
        bag->uyetb->Refresh();
    }
    // A column name cannot be bound as a parameter, so it is put into the SQL text and must be a
    // fixed name from the test; the number is bound. A NULL comes back as an empty string, so a
    // test that must tell the two apart has to ask in SQL, as emptyMemberHoldsOnlyDate does.
    QString column(const QString& name, int no) const {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM uye WHERE no = ?").arg(name), {no})
            .toString();
    }
    // The four edits of a panel, in their tab order.
    QList<ui::DBEdit*> editsOf(bool addPanel) const {
        // The order matters beyond the tab key: typeInto pairs these edits with a Member's values
        // by position, and failedSaveKeepsPanel compares their texts the same way.
        if (addPanel)
            return {Form8->DBEdit1, Form8->DBEdit2, Form8->DBEdit3, Form8->DBEdit4};
        return {Form8->DBEdit5, Form8->DBEdit6, Form8->DBEdit7, Form8->DBEdit8};
    }
    // Pairs edits and values by index, so the list may hold four edits at most and must come in
    // the order of editsOf.
    static void typeInto(const QList<ui::DBEdit*>& edits, const Member& m) {
        const QStringList values{m.name, m.identity, m.phone, m.address};
        for (int i = 0; i < edits.size(); ++i) {
            // The edit panel opens with the member's present values. Selecting them first makes
            // the typed text replace the old one instead of being added to it.
            edits[i]->selectAll();
            uitest::type(edits[i], values[i]);
        }
    }
    // Reads what the edits show on screen, in list order, so the result can be compared with the
    // typed values in one step.
    static QStringList textsOf(const QList<ui::DBEdit*>& edits) {
        QStringList out;
        for (ui::DBEdit* e : edits)
            out << e->text();
        return out;
    }
    // Every loan as one text, to see that nothing of them changed.
    QString loans() const {
        // The inner query sorts by no, so the text does not depend on the order in which rows are
        // found. Joining with || gives NULL as soon as one part is NULL, and group_concat skips
        // NULLs, so a loan without gunu_dolan would vanish from the text; ifnull writes '-' for
        // it. The other columns are joined as they are and must be filled in the test's loans.
        return tdb
            ->scalar(QStringLiteral(
                "SELECT group_concat(no || '|' || islem_tarih || '|' || iade_tarih || '|' || "
                "uye_no || '|' || kitap_no || '|' || personel_no || '|' || "
                "ifnull(gunu_dolan, '-'), ';') FROM (SELECT * FROM islem ORDER BY no)"))
            .toString();
    }

private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so no
    // row sees members or boxes left by another. The clock is set before olustur(), so a date read
    // while the forms are being created already comes from the test.
    void init() {
        veritabaniKur(nullptr, false);
        now = at(5, 3, 2026, 10, 0);
        // The function returns the field at the time of the call, not a copy taken here. A test
        // therefore moves the clock just by assigning to now, even between two clicks.
        tarih::saatiAyarla([this] { return now; });
        uygulama::olustur();
    }
    // Qt Test calls this after a failed check too, so a test that stops halfway does not carry its
    // state into the next row.
    void cleanup() { kaldir(); }

    // The rectangles are relative to each widget's parent, which is why edits of the two panels
    // can share the same numbers. The text column is compared for buttons and labels; elsewhere it
    // stays empty and is not looked at.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::newRow("grid") << "DBGrid1" << QRect(0, 88, 729, 497) << "";
        QTest::newRow("bar") << "GroupBox1" << QRect(0, 0, 729, 81) << "";
        QTest::newRow("add") << "Button1" << QRect(8, 32, 113, 25) << "EKLE";
        QTest::newRow("change") << "Button2" << QRect(128, 32, 113, 25) << "DÜZENLE";
        QTest::newRow("delete") << "Button3" << QRect(248, 32, 113, 25) << "SİL";
        QTest::newRow("delete all") << "Button4" << QRect(368, 32, 113, 25) << "TÜMÜNÜ SİL";
        QTest::newRow("bar save") << "Button5" << QRect(488, 32, 115, 25) << "KAYDET";
        QTest::newRow("close") << "Button6" << QRect(608, 32, 113, 25) << "FORMU KAPAT";
        // Both panels have exactly the bar's rectangle, so an open panel covers the bar's buttons;
        // window() checks the stacking this relies on.
        QTest::newRow("add panel") << "Panel1" << QRect(0, 0, 729, 81) << "";
        QTest::newRow("add: name") << "DBEdit1" << QRect(80, 24, 121, 21) << "";
        QTest::newRow("add: identity") << "DBEdit2" << QRect(296, 24, 105, 21) << "";
        QTest::newRow("add: phone") << "DBEdit3" << QRect(536, 24, 89, 21) << "";
        QTest::newRow("add: address") << "DBEdit4" << QRect(56, 48, 569, 21) << "";
        QTest::newRow("add: save") << "Button7" << QRect(632, 24, 89, 49) << "KAYDET";
        // This edit stays hidden while the form is used, but its place and colours are still
        // checked.
        QTest::newRow("add: date") << "DBEdit9" << QRect(408, 8, 121, 17) << "";
        QTest::newRow("edit panel") << "Panel2" << QRect(0, 0, 729, 81) << "";
        QTest::newRow("edit: name") << "DBEdit5" << QRect(80, 24, 121, 21) << "";
        QTest::newRow("edit: identity") << "DBEdit6" << QRect(296, 24, 105, 21) << "";
        QTest::newRow("edit: phone") << "DBEdit7" << QRect(536, 24, 89, 21) << "";
        QTest::newRow("edit: address") << "DBEdit8" << QRect(56, 48, 569, 21) << "";
        QTest::newRow("edit: save") << "Button8" << QRect(632, 24, 89, 49) << "KAYDET";
        QTest::newRow("navigator") << "DBNavigator1" << QRect(232, 592, 225, 25) << "";
        // Labels size themselves to their captions: their places and captions.
        struct Caption {
            const char* name;
            int x, y;
            const char* text;
        };
        // The same five captions and places come twice, for Label1 to Label5 and for Label6 to
        // Label10. The second set is not in number order: Label8 is the address, after Label9 and
        // Label10.
        const Caption captions[] = {{"Label1", 8, 8, "ÜYENİN"},
                                    {"Label2", 8, 24, "ADI SOYADI"},
                                    {"Label3", 208, 24, "TC NUMARASI"},
                                    {"Label4", 408, 24, "TELEFON NUMARASI"},
                                    {"Label5", 8, 48, "ADRESİ"},
                                    {"Label6", 8, 8, "ÜYENİN"},
                                    {"Label7", 8, 24, "ADI SOYADI"},
                                    {"Label9", 208, 24, "TC NUMARASI"},
                                    {"Label10", 408, 24, "TELEFON NUMARASI"},
                                    {"Label8", 8, 48, "ADRESİ"}};
        // The size is given as 0 by 0 because layout() uses only the top left corner for a label.
        for (const auto& [name, x, y, text] : captions)
            QTest::newRow(name) << name << QRect(x, y, 0, 0) << QString::fromUtf8(text);
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        auto* w = uitest::find(Form8, name);
        // A failed QVERIFY leaves the function, so a missing widget ends the row here and the
        // lines below never use a null pointer.
        QVERIFY(w);
        // Labels have to leave before the geometry check: their rows carry no real size, so
        // comparing the whole rectangle would fail for them.
        if (auto* label = qobject_cast<ui::Label*>(w)) {
            QCOMPARE(label->pos(), rect.topLeft());
            QCOMPARE(label->text(), text);
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), ui::color::windowText);
            return;
        }
        QCOMPARE(w->geometry(), rect);
        if (auto* button = qobject_cast<QPushButton*>(w))
            QCOMPARE(button->text(), text);
        if (auto* edit = qobject_cast<ui::DBEdit*>(w)) {
            QCOMPARE(edit->palette().color(QPalette::Base), ui::color::silver);
            QCOMPARE(edit->palette().color(QPalette::Text), ui::color::olive);
            QVERIFY(edit->font().bold());
        }
    }

    void window() {
        QCOMPARE(Form8->objectName(), QStringLiteral("Form8"));
        QCOMPARE(Form8->windowTitle(), QStringLiteral("Form8"));
        QVERIFY(Form8->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form8->size(), QSize(826, 620));
        QCOMPARE(Form8->pos(), QPoint(250, 114));
        // Creating the form must not show it; the tests call Show() or showActive() themselves.
        QVERIFY(!Form8->isVisible());
        // Bottom to top: the panels lie over the bar, the navigator over everything.
        const QObjectList children = Form8->children();
        // Qt keeps sibling widgets in children() in stacking order, the lowest first, so a higher
        // index means lying further on top.
        const QList<QWidget*> stacking = {Form8->DBGrid1, Form8->GroupBox1, Form8->Panel1,
                                          Form8->Panel2, Form8->DBNavigator1};
        for (int i = 1; i < stacking.size(); ++i)
            QVERIFY2(children.indexOf(stacking[i - 1]) < children.indexOf(stacking[i]),
                     qPrintable(stacking[i]->objectName()));
        // The form has to be shown before the panels are checked. A child of a hidden window
        // reports isVisible() as false whatever its own setting, so the checks would otherwise
        // pass without proving anything.
        Form8->Show();
        QVERIFY(!Form8->Panel1->isVisible());
        QVERIFY(!Form8->Panel2->isVisible());
        // isHidden() asks about the edit's own setting. isVisible() would be false here anyway,
        // because the panels are closed.
        QVERIFY(Form8->DBEdit9->isHidden());
        // Every column of the table, titled with its name.
        QStringList titles;
        for (int c = 0; c < Form8->DBGrid1->model()->columnCount(); ++c)
            titles << Form8->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles,
                 (QStringList{"no", "ad_soyad", "tc_no", "telefon_no", "adres", "kayit_tarih"}));
        QVERIFY(Form8->DBGrid1->font().bold());
        QCOMPARE(Form8->DBGrid1->palette().color(QPalette::Base), ui::rgb(0xEBEBEB));
        QCOMPARE(Form8->DBGrid1->horizontalHeader()->palette().color(QPalette::Button),
                 ui::rgb(0xCBEC8C));
        QVERIFY(Form8->DBGrid1->horizontalHeader()->font().bold());
        // The edit panel's own font is olive and bold; its labels keep theirs.
        QVERIFY(Form8->Panel2->font().bold());
        QCOMPARE(Form8->Panel2->palette().color(QPalette::WindowText), ui::color::olive);
        QCOMPARE(Form8->Panel1->palette().color(QPalette::Window), ui::color::olive);
        QCOMPARE(Form8->Panel2->palette().color(QPalette::Window), ui::color::olive);
    }

    // Both panels: name, identity number, telephone, address, then the save button.
    void tabOrder_data() {
        QTest::addColumn<bool>("addPanel");
        QTest::newRow("add panel") << true;
        QTest::newRow("edit panel") << false;
    }
    void tabOrder() {
        QFETCH(bool, addPanel);
        // The edit panel needs a member to change; the add panel would open without one.
        addMember(QStringLiteral("Ayşe Yılmaz"), QStringLiteral("01.02.2020"));
        // Keyboard focus moves only in an active window, so showing the form alone is not enough
        // for this test.
        QVERIFY(uitest::showActive(Form8));
        QVERIFY(
            uitest::click(Form8, addPanel ? QStringLiteral("Button1") : QStringLiteral("Button2")));
        const QList<ui::DBEdit*> edits = editsOf(addPanel);
        edits.first()->setFocus();
        QCOMPARE(QApplication::focusWidget(), edits.first());
        QStringList order;
        // Notes where the focus lands after each Tab, so the first edit, where it starts, is not
        // in the list. Four presses give the three other edits and then the save button. The key
        // goes to whichever widget has the focus at that moment.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        const QStringList expected = addPanel
                                         ? QStringList{"DBEdit2", "DBEdit3", "DBEdit4", "Button7"}
                                         : QStringList{"DBEdit6", "DBEdit7", "DBEdit8", "Button8"};
        QCOMPARE(order, expected);
    }

    // The registration date is the day of the panel's "KAYDET", not of the bar's
    // "EKLE"; the member's number comes from the database.
    void newMemberGetsDateOfSave_data() {
        // The first time is the clock at the bar's button, the second the clock at the panel's
        // save, and the date is what must be stored. In "over midnight" one minute changes day,
        // month and year at once: 31.12.2025 23:59 becomes 01.01.2026.
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<QDateTime>("saved");
        QTest::addColumn<QString>("date");
        QTest::newRow("same day") << at(5, 3, 2026, 9, 0) << at(5, 3, 2026, 17, 30) << "05.03.2026";
        QTest::newRow("over midnight")
            << at(31, 12, 2025, 23, 59) << at(1, 1, 2026, 0, 0) << "01.01.2026";
        QTest::newRow("days later")
            << at(9, 9, 2024, 12, 0) << at(14, 10, 2024, 8, 0) << "14.10.2024";
    }
    void newMemberGetsDateOfSave() {
        QFETCH(QDateTime, added);
        QFETCH(QDateTime, saved);
        QFETCH(QString, date);
        Form8->Show();
        now = added;
        QVERIFY(uitest::click(Form8, QStringLiteral("Button1")));
        QVERIFY(Form8->Panel1->isVisible());
        QVERIFY(!Form8->Panel2->isVisible());
        QCOMPARE(bag->uyetb->state(), db::State::Insert);
        // The date is still empty during entry, which shows that it is not filled in when the
        // panel opens.
        QCOMPARE(bag->uyetb->FieldByName(QStringLiteral("kayit_tarih")).AsString(), QString());
        typeInto(editsOf(true), kTyped);
        // The clock moves while the panel is open, so a date taken at the first click would show
        // up as a wrong value below.
        now = saved;
        QVERIFY(uitest::click(Form8, QStringLiteral("Button7")));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form8->Panel1->isVisible());
        QVERIFY(Form8->GroupBox1->isEnabled());
        QCOMPARE(bag->uyetb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("uye")), 1);
        // Needs no WHERE, since the line above has shown that the table holds a single member.
        const int no = tdb->scalar(QStringLiteral("SELECT no FROM uye")).toInt();
        QVERIFY(no > 0);
        QCOMPARE(column(QStringLiteral("kayit_tarih"), no), date);
        QCOMPARE(column(QStringLiteral("ad_soyad"), no), kTyped.name);
        QCOMPARE(column(QStringLiteral("tc_no"), no), kTyped.identity);
        QCOMPARE(column(QStringLiteral("telefon_no"), no), kTyped.phone);
        QCOMPARE(column(QStringLiteral("adres"), no), kTyped.address);
        // The grid stands on the new member, number and date as stored.
        QCOMPARE(bag->uyetb->FieldByName(QStringLiteral("no")).AsInteger(), no);
        QCOMPARE(bag->uyetb->FieldByName(QStringLiteral("kayit_tarih")).AsString(), date);
        QVERIFY(Form8->DBEdit9->isHidden());
    }

    // Nothing typed: the member is stored with the registration date alone.
    void emptyMemberHoldsOnlyDate() {
        Form8->Show();
        QVERIFY(uitest::click(Form8, QStringLiteral("Button1")));
        QVERIFY(uitest::click(Form8, QStringLiteral("Button7")));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form8->Panel1->isVisible());
        QCOMPARE(tdb->count(QStringLiteral("uye")), 1);
        // The conditions are put in SQL because reading the columns as strings would make NULL and
        // an empty text look alike. The expected date is the day init() sets.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM uye WHERE no IS NOT NULL AND "
                                            "ad_soyad IS NULL AND tc_no IS NULL AND telefon_no "
                                            "IS NULL AND adres IS NULL AND kayit_tarih = ?"),
                             {QStringLiteral("05.03.2026")})
                     .toInt(),
                 1);
    }

    // A change through the edit panel writes what was typed into the selected member
    // and leaves the registration date as it was, whatever the day.
    void changeKeepsDate_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("first member") << 0;
        QTest::newRow("second member") << 1;
    }
    void changeKeepsDate() {
        QFETCH(int, row);
        addMember(QStringLiteral("Ayşe Yılmaz"), QStringLiteral("01.02.2020"));
        addMember(QStringLiteral("Mehmet Kaya"), QStringLiteral("15.08.2021"));
        // The edit panel works on the dataset's current row, so the row is chosen before the panel
        // is opened. The number, name and date are read now, while they still have their old
        // values.
        bag->uyetb->MoveTo(row);
        const int no = bag->uyetb->FieldByName(QStringLiteral("no")).AsInteger();
        const QString oldName = bag->uyetb->FieldByName(QStringLiteral("ad_soyad")).AsString();
        const QString oldDate = bag->uyetb->FieldByName(QStringLiteral("kayit_tarih")).AsString();
        Form8->Show();
        QVERIFY(uitest::click(Form8, QStringLiteral("Button2")));
        QVERIFY(Form8->Panel2->isVisible());
        QVERIFY(!Form8->Panel1->isVisible());
        QCOMPARE(bag->uyetb->state(), db::State::Edit);
        // The panel must open with the chosen member's values, not with empty edits or those of
        // the other row.
        QCOMPARE(Form8->DBEdit5->text(), oldName);
        typeInto(editsOf(false), kTyped);
        QVERIFY(uitest::click(Form8, QStringLiteral("Button8")));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form8->Panel2->isVisible());
        QVERIFY(Form8->GroupBox1->isEnabled());
        QCOMPARE(tdb->count(QStringLiteral("uye")), 2);
        QCOMPARE(column(QStringLiteral("ad_soyad"), no), kTyped.name);
        QCOMPARE(column(QStringLiteral("tc_no"), no), kTyped.identity);
        QCOMPARE(column(QStringLiteral("telefon_no"), no), kTyped.phone);
        QCOMPARE(column(QStringLiteral("adres"), no), kTyped.address);
        QCOMPARE(column(QStringLiteral("kayit_tarih"), no), oldDate);
        // The other member is untouched.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM uye WHERE no <> ? AND "
                                            "ad_soyad IN ('Ayşe Yılmaz', 'Mehmet Kaya')"),
                             {no})
                     .toInt(),
                 1);
    }

    // A save the file refuses: the standard error box, the panel still open over the
    // bar, the member still in entry with what was typed, nothing in the file. Once the
    // file takes it, the same save goes through; a new member then gets the day of
    // that save.
    void failedSaveKeepsPanel_data() {
        // Each panel is tried against two obstacles: a lock held on the file, and commits refused
        // on the form's own connection.
        QTest::addColumn<bool>("addPanel");
        QTest::addColumn<bool>("locked");
        QTest::newRow("add, file locked by another desk") << true << true;
        QTest::newRow("add, commit refused") << true << false;
        QTest::newRow("change, file locked by another desk") << false << true;
        QTest::newRow("change, commit refused") << false << false;
    }
    void failedSaveKeepsPanel() {
        QFETCH(bool, addPanel);
        QFETCH(bool, locked);
        addMember(QStringLiteral("Ayşe Yılmaz"), QStringLiteral("01.02.2020"));
        const int no = bag->uyetb->FieldByName(QStringLiteral("no")).AsInteger();
        Form8->Show();
        QVERIFY(
            uitest::click(Form8, addPanel ? QStringLiteral("Button1") : QStringLiteral("Button2")));
        ui::Panel* panel = addPanel ? Form8->Panel1 : Form8->Panel2;
        const QString save = addPanel ? QStringLiteral("Button7") : QStringLiteral("Button8");
        const db::State entry = addPanel ? db::State::Insert : db::State::Edit;
        const QList<ui::DBEdit*> edits = editsOf(addPanel);
        typeInto(edits, kTyped);
        const QStringList typed{kTyped.name, kTyped.identity, kTyped.phone, kTyped.address};
        {
            // The obstacle lasts as long as its object. Only one of the two pointers is filled,
            // and the closing brace releases it, so the second save below meets no hindrance.
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refused;
            if (locked)
                lock = std::make_unique<LockHeldElsewhere>(tdb->path(), *bag->baglanti);
            else
                refused = std::make_unique<RefusedCommits>(*bag->baglanti);
            QVERIFY(uitest::click(Form8, save));
            // Exactly one box, and it is an error. The count is not reset afterwards, so the later
            // check for 1 means that the second save showed none.
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->errors(), 1);
            QVERIFY(!boxes->last().text.isEmpty());
            // The wording is checked only for the lock, where the user must learn that somebody
            // else is using the file.
            if (locked)
                QVERIFY2(boxes->last().text.contains(QStringLiteral("başka bir kullanıcı")),
                         qPrintable(boxes->last().text));
            QVERIFY(panel->isVisible());
            // The bar stays shut as long as the entry is open, so no other action can be started
            // over an unsaved member.
            QVERIFY(!Form8->GroupBox1->isEnabled());
            QCOMPARE(bag->uyetb->state(), entry);
            QCOMPARE(textsOf(edits), typed);
            // The typed name must still be in the dataset as well as on screen, or the second save
            // would have nothing to write. The two lines after it show that the table itself is
            // unchanged.
            QCOMPARE(bag->uyetb->FieldByName(QStringLiteral("ad_soyad")).AsString(), kTyped.name);
            QCOMPARE(tdb->count(QStringLiteral("uye")), 1);
            QCOMPARE(column(QStringLiteral("ad_soyad"), no), QStringLiteral("Ayşe Yılmaz"));
        }
        // Moves the clock from 05.03.2026 to 06.03.2026. A new member must get the second date,
        // which proves that the day of the refused save was not kept; a changed member still has
        // 01.02.2020.
        now = now.addDays(1);
        QVERIFY(uitest::click(Form8, save));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(!panel->isVisible());
        QVERIFY(Form8->GroupBox1->isEnabled());
        QCOMPARE(bag->uyetb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("uye")), addPanel ? 2 : 1);
        // A new member was added last and is taken to have the highest number; a changed member
        // keeps the number read at the start.
        const int saved =
            addPanel ? tdb->scalar(QStringLiteral("SELECT max(no) FROM uye")).toInt() : no;
        QCOMPARE(column(QStringLiteral("ad_soyad"), saved), kTyped.name);
        QCOMPARE(column(QStringLiteral("adres"), saved), kTyped.address);
        QCOMPARE(column(QStringLiteral("kayit_tarih"), saved),
                 addPanel ? QStringLiteral("06.03.2026") : QStringLiteral("01.02.2020"));
        if (addPanel)
            QCOMPARE(column(QStringLiteral("ad_soyad"), no), QStringLiteral("Ayşe Yılmaz"));
    }

    // A click on the grid while the add panel shows leaves the new member in entry (the
    // grid is shut): the save adds it, and the member clicked keeps its registration
    // date.
    void addPanelSaveNeverDatesAnotherMember() {
        addMember(QStringLiteral("Ayşe Yılmaz"), QStringLiteral("01.02.2020"));
        addMember(QStringLiteral("Mehmet Kaya"), QStringLiteral("15.08.2021"));
        QVERIFY(uitest::showActive(Form8));
        QVERIFY(uitest::click(Form8, QStringLiteral("Button1")));
        const int rows = Form8->DBGrid1->model()->rowCount();
        // Two stored members and the row of the one being entered.
        QCOMPARE(rows, 3);
        // Row index 2 is the last of the three, and column 1 is ad_soyad.
        const QModelIndex last = Form8->DBGrid1->model()->index(rows - 1, 1);
        // Item views take mouse events on their viewport, and visualRect() gives positions
        // relative to it, so the click is sent there and not to the grid itself.
        QTest::mouseClick(Form8->DBGrid1->viewport(), Qt::LeftButton, {},
                          Form8->DBGrid1->visualRect(last).center());
        QCOMPARE(bag->uyetb->state(), db::State::Insert);
        QVERIFY(Form8->Panel1->isVisible());
        uitest::type(Form8->DBEdit1, QStringLiteral("Can Demir"));
        QVERIFY(uitest::click(Form8, QStringLiteral("Button7")));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(!Form8->Panel1->isVisible());
        // Joins the dates in the order of the members' numbers, so one comparison shows both old
        // dates unchanged and the new member last, with today's date.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT group_concat(kayit_tarih, ' ') FROM "
                                            "(SELECT kayit_tarih FROM uye ORDER BY no)"))
                     .toString(),
                 QStringLiteral("01.02.2020 15.08.2021 ") + tarih::bugun());
    }

    // Deleting members whose loans are all returned asks nothing about those loans and
    // leaves every loan as it was (a member with an open loan is kept: tst_forms_silme).
    void deletionLeavesLoans_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("delete") << false;
        QTest::newRow("delete all") << true;
    }
    void deletionLeavesLoans() {
        QFETCH(bool, all);
        addMember(QStringLiteral("Ayşe Yılmaz"), QStringLiteral("01.02.2020"));
        addMember(QStringLiteral("Mehmet Kaya"), QStringLiteral("15.08.2021"));
        // Row 0 is the member that both data rows delete; the member in row 1 goes only with
        // "delete all".
        bag->uyetb->MoveTo(0);
        const int gone = bag->uyetb->FieldByName(QStringLiteral("no")).AsInteger();
        bag->uyetb->MoveTo(1);
        const int other = bag->uyetb->FieldByName(QStringLiteral("no")).AsInteger();
        // The member to be deleted gets two loans and the other member one. Both NULL and '0'
        // occur in gunu_dolan, so a change from one to the other would show in loans().
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no, gunu_dolan) VALUES ('01.03.2026', '04.03.2026', ?, "
                                 "3, 1, NULL), ('01.01.2026', '10.01.2026', ?, 4, 1, '0'), "
                                 "('10.01.2026', '20.01.2026', ?, 5, 1, '0')"),
                  {gone, gone, other});
        const QString before = loans();
        QCOMPARE(tdb->count(QStringLiteral("islem")), 3);
        // Reading the other member's number moved the dataset to row 1. Without going back, the
        // single delete would take the wrong member.
        bag->uyetb->MoveTo(0);
        Form8->Show();
        // The answer has to be set before the click, because the question comes up while the click
        // is still being handled. The single delete asks nothing, so no answer is prepared for it.
        if (all)
            boxes->answer(ui::Answer::Yes);
        QVERIFY(uitest::click(Form8, all ? QStringLiteral("Button4") : QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), all ? 1 : 0);
        QCOMPARE(boxes->errors(), 0);
        // The single delete must leave the other member in place; the next check makes sure that
        // the one removed is the one that was selected.
        QCOMPARE(tdb->count(QStringLiteral("uye")), all ? 0 : 1);
        QCOMPARE(
            tdb->scalar(QStringLiteral("SELECT count(*) FROM uye WHERE no = ?"), {gone}).toInt(),
            0);
        // The loans keep the number of a member who no longer exists, so neither a cascade nor a
        // cleared uye_no is allowed.
        QCOMPARE(loans(), before);
    }
};

// Writes a main() that creates the application object the widgets need and runs the private slots
// as tests. The .moc include must follow, because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(UyeTest)
#include "tst_forms_uye.moc"
