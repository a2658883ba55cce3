// The register windows' shared commands, driven through the real windows: the empty
// table's box, delete and delete all, the bar's save, the bar out of reach under a
// panel, a panel left in entry and found so again; and the category register.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit10.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "forms/kayit.h"
#include "pencere_testi.h"
#include "testsupport.h"
#include "uitest.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// What the pattern's tests need to know of one register window.
struct Register {
    // The names here are object names: windowNamed() matches the first against the windows, and
    // uitest looks the buttons, panels and bar up by the others. The members are filled by
    // position in registers(), so a member put in the middle must be put in the same place in each
    // row there.
    QString window;
    QString table;
    // The same command has another number from window to window: remove is Button4 on Form6 and
    // Form9, but Button3 on Form7 and Form8. Tests therefore go through these members and not
    // through a fixed button name.
    QString add, change, remove, removeAll, barSave, close;
    // Form6 has one panel for both uses, so its addPanel and editPanel are both Panel1.
    QString addPanel, editPanel, bar;
};

const QList<Register>& registers() {
    // Built once, at the first call, and shared by reference; it holds only names, no pointers, so
    // it stays right when the windows are set up again for the next test.
    static const QList<Register> all = {
        {"Form6", "kategori", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7",
         "Panel1", "Panel1", "GroupBox1"},
        {"Form7", "kitap", "Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
         "Panel1", "Panel2", "GroupBox1"},
        {"Form8", "uye", "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "Panel1",
         "Panel2", "GroupBox1"},
        {"Form9", "personel", "Button2", "Button3", "Button4", "Button5", "Button6", "Button7",
         "Panel1", "Panel2", "GroupBox2"},
    };
    return all;
}

// An unknown window gives a Register of empty strings, not a failure. The tests take their window
// names from registers() itself, so the lookup finds its row.
Register registerNamed(const QString& window) {
    for (const Register& r : registers())
        if (r.window == window)
            return r;
    return {};
}

ui::Form* windowNamed(const QString& name) {
    // Read anew at each call, unlike registers(): a static list would keep the pointers of the
    // first call. A window pointer that is null is passed over. Form10 is no register but is here
    // for menusShowRegisters().
    const QList<ui::Form*> windows = {Form6, Form7, Form8, Form9, Form10};
    for (ui::Form* w : windows)
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

// Gives nullptr for a name not in the list. fill() and the tests use the result without checking
// it, so each table named in registers() must be listed here.
db::Table* tableNamed(const QString& name) {
    for (db::Table* t :
         {bag->kategoritb, bag->kitaptb, bag->uyetb, bag->personeltb, bag->islemtb, bag->gorevtb})
        if (t->TableName() == name)
            return t;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, each once for every row of its _data slot, with init()
// before and cleanup() after each row. The tests act through the windows, then compare three
// things: the boxes shown (boxes), what the database holds (tdb) and the state of the tables
// behind the windows (bag). The box counts add up within one row of a test, so an unchanged count
// later on means that no further box came.
class KayitTest : public PencereTesti {
    Q_OBJECT

    // `n` rows in `table`, written by another copy, then shown after a refresh.
    void fill(const QString& table, int n) {
        for (int i = 1; i <= n; ++i) {
            // A category is given its number, 1 to n, and a name; rows of the other tables are
            // made of defaults alone. Since the database refuses a category number twice, the
            // table must hold none of 1 to n when this is called.
            if (table == QLatin1String("kategori"))
                tdb->exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"),
                          {i, QStringLiteral("Kategori %1").arg(i)});
            else
                tdb->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        }
        // The rows went in through tdb, behind the back of the table the window shows; without the
        // refresh it would go on showing its old rows.
        tableNamed(table)->Refresh();
    }
    static void addRows() {
        // The column title must stay the same as the variable in QFETCH(QString, window), which
        // looks it up by that name.
        QTest::addColumn<QString>("window");
        for (const Register& r : registers())
            QTest::newRow(qPrintable(r.window)) << r.window;
    }

private slots:
    void init() {
        veritabaniKur(nullptr, false);
        // Comes after the database is set up; the tests use the windows and the tables of bag only
        // once both steps are done.
        uygulama::olustur();
    }
    void cleanup() { kaldir(); }

    // Delete and delete all on an empty table: the box, and nothing asked or changed.
    void emptyTableShowsBox_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("all");
        for (const Register& r : registers()) {
            QTest::newRow(qPrintable(r.window + QStringLiteral(" delete"))) << r.window << false;
            QTest::newRow(qPrintable(r.window + QStringLiteral(" delete all"))) << r.window << true;
        }
    }
    void emptyTableShowsBox() {
        QFETCH(QString, window);
        QFETCH(bool, all);
        const Register r = registerNamed(window);
        ui::Form* w = windowNamed(window);
        w->Show();
        QVERIFY(uitest::click(w, all ? r.removeAll : r.remove));
        // Exactly one box: a delete all that asked its question before looking for records would
        // show a different text here or a second box.
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, QStringLiteral("Hiçbir Veri Yoktur!"));
        QCOMPARE(boxes->last().caption, QStringLiteral("DİKKAT"));
        QCOMPARE(boxes->last().buttons, ui::Buttons::OK);
        // The box is counted by count() but not by errors(): it is a notice, not a failure of the
        // delete.
        QCOMPARE(boxes->errors(), 0);
    }

    // "SİL" removes the selected record at once, without a question.
    void deleteRemovesSelectedRecord_data() { addRows(); }
    void deleteRemovesSelectedRecord() {
        QFETCH(QString, window);
        const Register r = registerNamed(window);
        fill(r.table, 3);
        db::Table* t = tableNamed(r.table);
        // Positions count from 0, so this is the middle one of three records; a delete that always
        // took the first or the last would be noticed.
        t->MoveTo(1);
        // Read before the click, since afterwards the table no longer stands on this record.
        const int gone = t->Fields(0).AsInteger();
        ui::Form* w = windowNamed(window);
        w->Show();
        QVERIFY(uitest::click(w, r.remove));
        QCOMPARE(boxes->count(), 0);
        // The count shows that one record went, and the query below that it was the selected one.
        QCOMPARE(tdb->count(r.table), 2);
        QCOMPARE(
            tdb->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE no = ?").arg(r.table), {gone})
                .toInt(),
            0);
    }

    // "TÜMÜNÜ SİL" asks first: No keeps every record, Yes empties the table whatever
    // record the grid stands on.
    void deleteAllAsksThenEmpties_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("rows");
        for (const Register& r : registers())
            for (int rows : {1, 2, 3, 10})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 rows").arg(r.window).arg(rows)))
                    << r.window << rows;
    }
    void deleteAllAsksThenEmpties() {
        QFETCH(QString, window);
        QFETCH(int, rows);
        const Register r = registerNamed(window);
        ui::Form* w = windowNamed(window);
        db::Table* t = tableNamed(r.table);
        w->Show();
        // First, middle and last record: with 10 rows the positions 0, 5 and 9, with 1 row three
        // times 0. Starting further down catches a delete that runs only from the current record
        // to the end. Each round fills the table again and so relies on the round before having
        // emptied it.
        for (int at : {0, rows / 2, rows - 1}) {
            fill(r.table, rows);
            t->MoveTo(at);
            // The answer has to be set before the click, because the question is asked and
            // answered while the click is being handled.
            boxes->answer(ui::Answer::No);
            QVERIFY(uitest::click(w, r.removeAll));
            QCOMPARE(boxes->last().text, QStringLiteral("Tüm kayıtları silmek istiyor musunuz?"));
            QCOMPARE(boxes->last().caption, QStringLiteral("UYARI"));
            QCOMPARE(boxes->last().buttons, ui::Buttons::YesNo);
            QCOMPARE(tdb->count(r.table), rows);
            boxes->answer(ui::Answer::Yes);
            QVERIFY(uitest::click(w, r.removeAll));
            QVERIFY2(tdb->count(r.table) == 0, qPrintable(QStringLiteral("from row %1").arg(at)));
            // The window's own table must know it is empty too, without a refresh.
            QVERIFY(t->IsEmpty());
        }
        QCOMPARE(boxes->errors(), 0);
    }

    // The bar's "KAYDET" with nothing pending is the data layer's error; after a cell
    // edited in the grid it writes that change.
    void barSave_data() { addRows(); }
    void barSave() {
        QFETCH(QString, window);
        const Register r = registerNamed(window);
        fill(r.table, 2);
        ui::Form* w = windowNamed(window);
        w->Show();
        // No cell has been edited yet, so this save has nothing to write and must end in one error
        // box.
        QVERIFY(uitest::click(w, r.barSave));
        QCOMPARE(boxes->errors(), 1);
        QCOMPARE(tdb->count(r.table), 2);

        db::Table* t = tableNamed(r.table);
        auto* grid = uitest::find<ui::DBGrid>(w, QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        // A plain text column of each table: ad for kategori, yazar for kitap, adres for both uye
        // and personel.
        const QString field = r.table == QLatin1String("kategori") ? QStringLiteral("ad")
                              : r.table == QLatin1String("kitap")  ? QStringLiteral("yazar")
                                                                   : QStringLiteral("adres");
        // The column is found by its title, so the test does not depend on the order of the grid's
        // columns; -1 means that no title matched.
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == field)
                column = c;
        QVERIFY(column >= 0);
        const QModelIndex cell = grid->model()->index(1, column);
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Selects the old text so that the typed text replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        uitest::type(editor, QStringLiteral("Çankırı"));
        uitest::commitEditor(editor);
        // Closing the cell editor only puts the text into the record in entry; the file gets it
        // with the save below.
        QCOMPARE(t->state(), db::State::Edit);
        QVERIFY(uitest::click(w, r.barSave));
        // Still the one error from the first save: the second one brought none.
        QCOMPARE(boxes->errors(), 1);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 'Çankırı'")
                                 .arg(r.table, field))
                     .toInt(),
                 1);
    }

    // While a panel shows, no bar button can be reached: not by a click where it lies
    // (the panel is there), not by its own click, not by the keyboard.
    void barOutOfReachUnderPanel_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("changing");
        for (const Register& r : registers()) {
            QTest::newRow(qPrintable(r.window + QStringLiteral(" add"))) << r.window << false;
            QTest::newRow(qPrintable(r.window + QStringLiteral(" change"))) << r.window << true;
        }
    }
    void barOutOfReachUnderPanel() {
        QFETCH(QString, window);
        QFETCH(bool, changing);
        const Register r = registerNamed(window);
        fill(r.table, 1);
        ui::Form* w = windowNamed(window);
        // The window must be the active one, or the focus would not move with the Tab keys below.
        QVERIFY(uitest::showActive(w));
        QVERIFY(uitest::click(w, changing ? r.change : r.add));
        auto* panel = uitest::find<ui::Panel>(w, changing ? r.editPanel : r.addPanel);
        QVERIFY(panel->isVisible());
        auto* bar = uitest::find<QGroupBox>(w, r.bar);
        const QList<QPushButton*> barButtons = bar->findChildren<QPushButton*>();
        // Guards the loop below, which would pass without checking anything if no buttons were
        // found.
        QCOMPARE(barButtons.size(), 6);
        for (QPushButton* b : barButtons) {
            QVERIFY2(!uitest::click(w, b->objectName()), qPrintable(b->objectName()));
            const QPoint centre = b->mapTo(w, b->rect().center());
            // childAt() gives the topmost visible child at the point, so the hit must be the panel
            // or something inside it, not the bar button underneath.
            QWidget* hit = w->childAt(centre);
            QVERIFY2(hit && (hit == panel || panel->isAncestorOf(hit)),
                     qPrintable(b->objectName()));
        }
        panel->findChildren<QWidget*>().first()->setFocus();
        // Starts inside the panel and checks after each Tab where the focus went, so a bar button
        // in the tab order is caught at the step that reaches it.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!barButtons.contains(qobject_cast<QPushButton*>(QApplication::focusWidget())));
        }
        // Still the one row from fill(): opening the panel for a new record has stored nothing.
        QCOMPARE(tdb->count(r.table), 1);
    }

    // Closing the window leaves the panel and the record in entry; shown again, the
    // window is found as it was left and the record can still be saved.
    void leftInEntryFoundAgain_data() { addRows(); }
    void leftInEntryFoundAgain() {
        QFETCH(QString, window);
        const Register r = registerNamed(window);
        ui::Form* w = windowNamed(window);
        db::Table* t = tableNamed(r.table);
        w->Show();
        QVERIFY(uitest::click(w, r.add));
        auto* panel = uitest::find<ui::Panel>(w, r.addPanel);
        ui::DBEdit* edit = nullptr;
        // Takes the first visible edit not bound to the number column, since a text is typed into
        // it; once one is found, the !edit test keeps the later ones from replacing it.
        for (ui::DBEdit* e : panel->findChildren<ui::DBEdit*>())
            if (!edit && e->isVisible() && e->dataField() != QLatin1String("no"))
                edit = e;
        QVERIFY(edit);
        uitest::type(edit, QStringLiteral("Yarım kalan"));
        w->Close();
        QVERIFY(!w->isVisible());
        w->Show();
        QVERIFY(panel->isVisible());
        // The table must still be in the same insert, and the two lines below compare both the
        // edit and the record's field, as a text left only on the screen could not be saved.
        QCOMPARE(t->state(), db::State::Insert);
        QCOMPARE(edit->text(), QStringLiteral("Yarım kalan"));
        QCOMPARE(t->FieldByName(edit->dataField()).AsString(), QStringLiteral("Yarım kalan"));
        QVERIFY(!uitest::find<QGroupBox>(w, r.bar)->isEnabled());
        QCOMPARE(tdb->count(r.table), 0);
    }

    // The category register: the one panel adds and changes; a refused record stays.
    void categoryAddChangeAndRefusal() {
        Form6->Show();
        QVERIFY(uitest::click(Form6, QStringLiteral("Button2")));
        uitest::type(Form6->DBEdit1, QStringLiteral("Şiir"));
        uitest::type(Form6->DBEdit2, QStringLiteral("7"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button1")));
        QVERIFY(!Form6->Panel1->isVisible());
        QVERIFY(Form6->GroupBox1->isEnabled());
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = 7")).toString(),
                 QStringLiteral("Şiir"));

        // The change opens on the record just added, without any move in the grid.
        QVERIFY(uitest::click(Form6, QStringLiteral("Button3")));
        QCOMPARE(Form6->DBEdit1->text(), QStringLiteral("Şiir"));
        Form6->DBEdit1->selectAll();
        uitest::type(Form6->DBEdit1, QStringLiteral("Öykü"));
        // The panel's button keeps this caption while changing as well, though it saves the change
        // and adds nothing; the count of 1 below shows that.
        QCOMPARE(Form6->Button1->text(), QStringLiteral("EKLE"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button1")));
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 1);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = 7")).toString(),
                 QStringLiteral("Öykü"));

        // A second category numbered 7: the database refuses it.
        QVERIFY(uitest::click(Form6, QStringLiteral("Button2")));
        uitest::type(Form6->DBEdit1, QStringLiteral("Tarih"));
        uitest::type(Form6->DBEdit2, QStringLiteral("7"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button1")));
        QCOMPARE(boxes->errors(), 1);
        QVERIFY2(boxes->last().text.contains(QStringLiteral("no")), qPrintable(boxes->last().text));
        QVERIFY(Form6->Panel1->isVisible());
        QCOMPARE(bag->kategoritb->state(), db::State::Insert);
        QCOMPARE(Form6->DBEdit1->text(), QStringLiteral("Tarih"));
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 1);
        // Only the number is typed again. The record refused with 7 is still in entry with its
        // name, so the same button now stores it as 8 and the count goes from 1 to 2.
        Form6->DBEdit2->selectAll();
        uitest::type(Form6->DBEdit2, QStringLiteral("8"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button1")));
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 2);
    }

    // Each menu shows the registers of its role and the circulation window, and its
    // "OTOMASYONU KAPAT" closes every one left open.
    void menusShowRegisters_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        // Each row is a label, the menu, its button and the window that button opens. A register
        // has the same button in each menu that offers it: Button2 for books, Button4 for members,
        // Button5 for circulation.
        const QList<QStringList> rows = {
            {"admin KATEGORİ", "Form3", "Button1", "Form6"},
            {"admin KİTAP", "Form3", "Button2", "Form7"},
            {"admin ÜYE", "Form3", "Button4", "Form8"},
            {"admin PERSONEL", "Form3", "Button3", "Form9"},
            {"admin İŞLEM", "Form3", "Button5", "Form10"},
            {"authorised KİTAP", "Form4", "Button2", "Form7"},
            {"authorised ÜYE", "Form4", "Button4", "Form8"},
            {"authorised İŞLEM", "Form4", "Button5", "Form10"},
            {"staff ÜYE", "Form5", "Button4", "Form8"},
            {"staff İŞLEM", "Form5", "Button5", "Form10"},
        };
        for (const QStringList& r : rows)
            QTest::newRow(qPrintable(r.at(0))) << r.at(1) << r.at(2) << r.at(3);
    }
    void menusShowRegisters() {
        QFETCH(QString, menu);
        QFETCH(QString, button);
        QFETCH(QString, window);
        // The casts give the three branches one common type; pointers to different window classes
        // could not stand in one conditional expression.
        ui::Form* m = menu == QLatin1String("Form3")   ? static_cast<ui::Form*>(Form3)
                      : menu == QLatin1String("Form4") ? static_cast<ui::Form*>(Form4)
                                                       : static_cast<ui::Form*>(Form5);
        ui::Form* w = windowNamed(window);
        m->Show();
        // Checked before the click, or a window that was already showing would make the next check
        // pass by itself.
        QVERIFY(!w->isVisible());
        QVERIFY(uitest::click(m, button));
        QVERIFY(w->isVisible());
        QVERIFY(uitest::click(m, QStringLiteral("Button6")));
        QVERIFY(!w->isVisible());
        QVERIFY(!m->isVisible());
    }

    // What each role's menu offers: the staff menu no book register, only the admin
    // panel the staff and category registers.
    void menusOfferRegistersByRole() {
        // The lookup gives null when the menu has no button of that name, so a negated check means
        // that the register is not offered at all, not merely greyed out.
        QVERIFY(uitest::find<QPushButton>(Form4, QStringLiteral("Button2")));
        QVERIFY(!uitest::find<QPushButton>(Form4, QStringLiteral("Button1")));
        QVERIFY(!uitest::find<QPushButton>(Form4, QStringLiteral("Button3")));
        QVERIFY(!uitest::find<QPushButton>(Form5, QStringLiteral("Button2")));
        QVERIFY(!uitest::find<QPushButton>(Form5, QStringLiteral("Button3")));
        QVERIFY(uitest::find<QPushButton>(Form5, QStringLiteral("Button4")));
    }

    void categoryLayout() {
        QCOMPARE(Form6->windowTitle(), QStringLiteral("Form6"));
        QVERIFY(Form6->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form6->DBGrid1->geometry(), QRect(0, 136, 193, 457));
        QCOMPARE(Form6->GroupBox1->geometry(), QRect(0, 0, 193, 121));
        // The panel has exactly the bar's rectangle, which is what lets it cover all the bar's
        // buttons while it shows.
        QCOMPARE(Form6->Panel1->geometry(), Form6->GroupBox1->geometry());
        QCOMPARE(Form6->DBNavigator1->geometry(), QRect(0, 600, 190, 18));
        QCOMPARE(Form6->Button7->geometry(), QRect(104, 80, 83, 25));
        QCOMPARE(Form6->DBEdit2->geometry(), QRect(8, 80, 81, 21));
        // The panel lies over the bar.
        const QObjectList children = Form6->children();
        // Among siblings Qt draws later children over earlier ones, so the panel must come after
        // the bar in this list; equal geometry alone would not put it on top.
        QVERIFY(children.indexOf(Form6->Panel1) > children.indexOf(Form6->GroupBox1));
        QStringList captions;
        for (QPushButton* b : {Form6->Button2, Form6->Button3, Form6->Button4, Form6->Button5,
                               Form6->Button6, Form6->Button7})
            captions << b->text();
        QCOMPARE(captions,
                 (QStringList{"EKLE", "DÜZENLE", "SİL", "TÜMÜNÜ SİL", "KAYDET", "FORMU KAPAT"}));
    }
};

// Supplies main() with an application object for the windows. The .moc include after it is needed
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(KayitTest)
#include "tst_forms_kayit.moc"
