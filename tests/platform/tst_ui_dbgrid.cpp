// The data grid and the navigator over real tables and queries.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/dbcontrols.h"
#include "testsupport.h"
#include "uitest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

// A library file with three categories and one connection to it.
struct Library {
    // Members are destroyed in reverse order, so the connection goes before the database file it
    // has open.
    TestDb file;
    db::Connection connection;
    Library() {
        connection.Open(file.path());
        // The rows go in through a connection that exec opens for itself, so they are already in
        // the file and not part of any work on `connection`.
        file.exec("INSERT INTO kategori (no, ad) VALUES (1, 'Roman'), (2, 'Şiir'), (3, 'Tarih')");
    }
    // Reads through a separate connection as well, so it returns what has reached the file and not
    // what a dataset still holds in its edited row. A number that is not there gives an empty
    // string.
    QString categoryName(int no) const {
        return file.scalar("SELECT ad FROM kategori WHERE no = ?", {no}).toString();
    }
};

// A shown grid on one data source.
struct Grid {
    ui::DBGrid view;
    // The view is given a size and shown at once, because the clicks below are aimed at cell
    // rectangles and need a laid-out viewport.
    explicit Grid(db::DataSource* source) {
        view.setDataSource(source);
        view.resize(400, 200);
        view.show();
    }
    QAbstractItemModel* model() const { return view.model(); }
    QString cell(int row, int column) const {
        return model()->data(model()->index(row, column)).toString();
    }
    // The point is in viewport coordinates, which is why click() sends the mouse event to
    // viewport() and not to the view itself.
    QPoint at(int row, int column) const {
        return view.visualRect(model()->index(row, column)).center();
    }
    void click(int row, int column) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(row, column));
    }
    // The open cell editor is the index widget of the current cell. The result is null when no
    // editor is open there, and the read-only test relies on that.
    QLineEdit* editor() const {
        return qobject_cast<QLineEdit*>(view.indexWidget(view.currentIndex()));
    }
    // selectedRows() lists rows selected across all their columns. No such row, or more than one,
    // gives -1, so comparing with a row number also checks that exactly one row is selected.
    int selectedRow() const {
        const auto rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
};

} // namespace

// Each test builds its own Library, so rows changed by one test are not seen by the next. Slots
// ending in _data fill the table of rows for the test of the same name, which then runs once per
// row.
class TestUiDbGrid : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each row of a data-driven one.
    void init() { ui::app().resetScript(); }
    void gridFollowsDataSetBothWays();
    void columnsReopenAndReplacedDataSet();
    void editingCellStoresOnLeavingRow_data();
    void editingCellStoresOnLeavingRow();
    void gridRefusesEditsWhenReadOnly_data();
    void gridRefusesEditsWhenReadOnly();
    void failedStoreKeepsRowAndShowsError();
    void untouchedNewRowIsDroppedOnLeaving();
    void largeQueryShowsEveryRow();
    void navigatorMovesAndDisablesButtons();
    void navigatorRefreshRereads_data();
    void navigatorRefreshRereads();
    void navigatorFailureGoesToErrorBox();

private:
    // The box recorder lives as long as the test object, yet the tests count errors from zero:
    // failedStoreKeepsRowAndShowsError ends at 2, and navigatorFailureGoesToErrorBox expects 1
    // after its first failure.
    uitest::Boxes boxes_;
};

void TestUiDbGrid::gridFollowsDataSetBothWays() {
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    Grid grid(&source);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->columnCount(), 2);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("no"));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ad"));
    QCOMPARE(grid.cell(1, 1), QStringLiteral("Şiir"));
    QCOMPARE(grid.selectedRow(), 0);

    // The dataset is moved from code first and the grid must follow. From the click further down
    // it is the other way round. RecNo() counts from 0, so it can be compared directly with grid
    // rows.
    t.Next();
    QCOMPARE(grid.view.currentIndex().row(), 1);
    QCOMPARE(grid.selectedRow(), 1);
    QVERIFY(!grid.model()->headerData(1, Qt::Vertical).toString().isEmpty()); // marker
    QVERIFY(grid.model()->headerData(0, Qt::Vertical).toString().isEmpty());

    grid.click(2, 1);
    QCOMPARE(t.RecNo(), 2);
    QCOMPARE(t.FieldByName("ad").AsString(), QStringLiteral("Tarih"));
    QCOMPARE(grid.selectedRow(), 2);

    QTest::keyClick(&grid.view, Qt::Key_Up);
    QCOMPARE(t.RecNo(), 1);
    QTest::keyClick(&grid.view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(t.RecNo(), 0);
    QCOMPARE(grid.selectedRow(), 0);
    QCOMPARE(boxes_.errors(), 0);
}

void TestUiDbGrid::columnsReopenAndReplacedDataSet() {
    Library lib;
    // Added before `uye` is opened, since an open table shows rows written elsewhere only after a
    // refresh.
    lib.file.exec("INSERT INTO uye (ad_soyad, tc_no) VALUES ('Ayşe Güneş', '1')");
    db::Table kategori(&lib.connection, "kategori");
    db::Table uye(&lib.connection, "uye");
    db::DataSource source(&kategori);
    kategori.Open();
    uye.Open();
    Grid grid(&source);

    // Column numbers count within the chosen list: "ad" was column 1 of the full grid and is
    // column 0 now.
    grid.view.setColumns({"ad"});
    QCOMPARE(grid.model()->columnCount(), 1);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ad"));
    QCOMPARE(grid.cell(0, 0), QStringLiteral("Roman"));

    kategori.Close();
    QCOMPARE(grid.model()->rowCount(), 0);
    // The column choice outlives closing and reopening, so column 0 still reads "ad" below, and
    // the cursor is back on the first row.
    kategori.Open();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.cell(2, 0), QStringLiteral("Tarih"));
    QCOMPARE(grid.selectedRow(), 0);

    // An empty list brings all columns back. Without this the list naming only "ad" would still
    // apply when the other table comes in, and "ad_soyad" is expected there as column 1.
    grid.view.setColumns({});
    source.setDataSet(&uye);
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ad_soyad"));
    QCOMPARE(grid.cell(0, 1), QStringLiteral("Ayşe Güneş"));
    // A source without a dataset is a valid state: the grid stays usable and has no rows.
    source.setDataSet(nullptr);
    QCOMPARE(grid.model()->rowCount(), 0);
}

// However the cell editor is opened, the typed text goes into the row being edited
// and reaches the file only when the row is left.
void TestUiDbGrid::editingCellStoresOnLeavingRow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("double click") << "dclick";
    QTest::newRow("F2") << "f2";
    QTest::newRow("typing") << "type";
}

void TestUiDbGrid::editingCellStoresOnLeavingRow() {
    QFETCH(QString, how);
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    Grid grid(&source);
    QVERIFY(uitest::showActive(&grid.view));
    // The letters outside ASCII check that the text survives the editor, the dataset and the file
    // unchanged.
    const QString typed = QStringLiteral("Bilim Kurgu ğüşıöç");

    QTest::keyClick(&grid.view, Qt::Key_Right); // to the "ad" cell of row 0
    QCOMPARE(grid.view.currentIndex(), grid.model()->index(0, 1));
    if (how == "dclick") {
        uitest::doubleClick(grid.view.viewport(), grid.at(0, 1));
    } else if (how == "f2") {
        QTest::keyClick(&grid.view, Qt::Key_F2);
    } else {
        // The first letter goes to the grid, opens the editor and is already in it. Only the rest,
        // "ilim Kurgu ğüşıöç", is then typed into the editor.
        uitest::type(&grid.view, typed.left(1));
    }
    QLineEdit* editor = grid.editor();
    QVERIFY(editor);
    if (how == "type") {
        uitest::type(editor, typed.mid(1));
    } else {
        // Opened by F2 or double click, the editor holds the old text, so it is selected to be
        // replaced. Doing this after opening by typing would throw away the first letter.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        uitest::type(editor, typed);
    }
    uitest::commitEditor(editor);

    QCOMPARE(t.state(), db::State::Edit);
    QCOMPARE(t.RecNo(), 0);
    QCOMPARE(t.FieldByName("ad").AsString(), typed);
    QCOMPARE(grid.cell(0, 1), typed);
    // Committing the editor changes only the dataset's row, which is now in Edit. The file, read
    // over another connection, still has the old name.
    QCOMPARE(lib.categoryName(1), QStringLiteral("Roman"));

    // Going to another row makes the dataset store the edited one first, hence Browse state and
    // the new name in the file.
    grid.click(1, 1);
    QCOMPARE(t.state(), db::State::Browse);
    QCOMPARE(t.RecNo(), 1);
    QCOMPARE(lib.categoryName(1), typed);
    QCOMPARE(grid.cell(0, 1), typed);
    QCOMPARE(boxes_.errors(), 0);
}

void TestUiDbGrid::gridRefusesEditsWhenReadOnly_data() {
    QTest::addColumn<bool>("query");
    QTest::newRow("read-only grid on a table") << false;
    QTest::newRow("grid on a query") << true;
}

void TestUiDbGrid::gridRefusesEditsWhenReadOnly() {
    QFETCH(bool, query);
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::Query q(&lib.connection);
    q.SetCommandText("SELECT no, ad FROM kategori ORDER BY no");
    // Both datasets exist in each run, but only the chosen one is connected and opened. The cast
    // gives the two branches a common type.
    db::DataSet* ds = query ? static_cast<db::DataSet*>(&q) : &t;
    db::DataSource source(ds);
    ds->Open();
    Grid grid(&source);
    // The flag is set for the table alone. In the query run the grid has to refuse without it,
    // because of the dataset behind it.
    if (!query)
        grid.view.setReadOnly(true);
    QVERIFY(uitest::showActive(&grid.view));

    QTest::keyClick(&grid.view, Qt::Key_Right);
    QTest::keyClick(&grid.view, Qt::Key_F2);
    QVERIFY(!grid.editor());
    uitest::doubleClick(grid.view.viewport(), grid.at(0, 1));
    QVERIFY(!grid.editor());
    uitest::type(&grid.view, QStringLiteral("Xş"));
    QVERIFY(!grid.editor());
    // This goes past the view and its editor: the model itself must turn the write down.
    QVERIFY(!grid.model()->setData(grid.model()->index(0, 1), "X", Qt::EditRole));
    // Browse shows that none of the attempts above even began an edit.
    QCOMPARE(ds->state(), db::State::Browse);
    QCOMPARE(grid.cell(0, 1), QStringLiteral("Roman"));
    QCOMPARE(boxes_.errors(), 0);
}

// The row cannot be stored (its key is taken): the error box says so, and the
// dataset and the grid both stay on the row so it can be corrected.
void TestUiDbGrid::failedStoreKeepsRowAndShowsError() {
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    Grid grid(&source);
    QVERIFY(uitest::showActive(&grid.view));
    // The grid starts on column 0, so F2 opens the key "no" of row 0. Changing it from 1 to 2
    // collides with 'Şiir'.
    QTest::keyClick(&grid.view, Qt::Key_F2);
    QLineEdit* editor = grid.editor();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    uitest::type(editor, "2");
    uitest::commitEditor(editor);
    // The taken key is not noticed here, since committing the editor touches only the dataset's
    // row. The file refuses it when the row is left.
    QCOMPARE(t.state(), db::State::Edit);

    grid.click(2, 1);
    QCOMPARE(boxes_.errors(), 1);
    QVERIFY(!boxes_.last().text.isEmpty());
    QCOMPARE(t.RecNo(), 0);
    QCOMPARE(t.state(), db::State::Edit);
    // The click was on row 2, so the view must return both its current cell and its selection to
    // row 0, or it would point at a row the dataset is not on.
    QCOMPARE(grid.view.currentIndex().row(), 0);
    QCOMPARE(grid.selectedRow(), 0);

    // The keyboard takes the same way as the mouse: each attempt to leave tries to store again and
    // shows one more box.
    QTest::keyClick(&grid.view, Qt::Key_Down);
    QCOMPARE(boxes_.errors(), 2);
    QCOMPARE(t.RecNo(), 0);
    QCOMPARE(grid.selectedRow(), 0);

    // Cancel drops the changed key, so the same click that failed before now moves the cursor and
    // the count stays at 2.
    t.Cancel();
    grid.click(2, 1);
    QCOMPARE(t.RecNo(), 2);
    QCOMPARE(boxes_.errors(), 2);
    QCOMPARE(lib.file.scalar("SELECT count(*) FROM kategori WHERE no = 2").toInt(), 1);
}

// A new row in entry shows in the grid; leaving it untouched drops it and the grid
// lands on the row that was clicked.
void TestUiDbGrid::untouchedNewRowIsDroppedOnLeaving() {
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    Grid grid(&source);
    // Starting from row 1 puts the new row in the middle: it takes index 1, 'Şiir' moves to 2 and
    // 'Tarih' to 3.
    t.Next();
    t.Insert();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.selectedRow(), 1);
    QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    QCOMPARE(grid.cell(1, 1), QString());
    QCOMPARE(grid.cell(3, 1), QStringLiteral("Tarih"));

    // Row 3 is counted with the new row still there. Once that is dropped, 'Tarih' has a lower
    // index, so the checks below go by RecNo() and not by the row clicked.
    grid.click(3, 1);
    QCOMPARE(t.state(), db::State::Browse);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(t.FieldByName("ad").AsString(), QStringLiteral("Tarih"));
    QCOMPARE(grid.selectedRow(), t.RecNo());
    QCOMPARE(grid.cell(t.RecNo(), 1), QStringLiteral("Tarih"));
}

// A query of 100 000 rows: every row is in the grid, and the last one is reachable by
// scrolling and by the navigator.
void TestUiDbGrid::largeQueryShowsEveryRow() {
    Library lib;
    // The recursion yields 4 to 100003, which is 100 000 rows on top of the three from Library.
    // The numbers run without a gap from 1, so row r holds number r + 1: row 100002 holds 100003.
    lib.file.exec(
        "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 100003) "
        "INSERT INTO kategori (no, ad) SELECT i, 'K' || i FROM n");
    db::Query q(&lib.connection);
    q.SetCommandText("SELECT no, ad FROM kategori ORDER BY no");
    db::DataSource source(&q);
    q.Open();
    Grid grid(&source);
    ui::DBNavigator nav;
    nav.setDataSource(&source);
    nav.resize(150, 25);
    nav.show();
    grid.view.grab(); // paint every visible cell
    QCOMPARE(grid.model()->rowCount(), 100003);
    QVERIFY(nav.button(ui::DBNavigator::Last)->isEnabled());

    grid.click(3, 1);
    QCOMPARE(q.RecNo(), 3);
    QScrollBar* bar = grid.view.verticalScrollBar();
    bar->setValue(bar->maximum());
    QCOMPARE(grid.cell(100002, 0).toInt(), 100003);

    QVERIFY(uitest::click(&nav, "Last"));
    QCOMPARE(q.RecNo(), 100002);
    QCOMPARE(grid.selectedRow(), 100002);
    QCOMPARE(grid.cell(grid.selectedRow(), 1), QStringLiteral("K100003"));
    QVERIFY(!nav.button(ui::DBNavigator::Next)->isEnabled());
}

void TestUiDbGrid::navigatorMovesAndDisablesButtons() {
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    ui::DBNavigator nav;
    nav.setDataSource(&source);
    nav.resize(150, 25);
    nav.show();
    // One digit per button in the order First, Prior, Next, Last, Refresh, with 1 for enabled. On
    // the first row of several this gives "00111".
    auto enabled = [&] {
        QString s;
        for (const char* name : {"First", "Prior", "Next", "Last", "Refresh"})
            s += uitest::find<QPushButton>(&nav, name)->isEnabled() ? '1' : '0';
        return s;
    };
    QCOMPARE(enabled(), QStringLiteral("00000")); // closed
    t.Open();
    QCOMPARE(enabled(), QStringLiteral("00111"));
    // The helper reports false when the button cannot be clicked, here because the cursor is on
    // the first row.
    QVERIFY(!uitest::click(&nav, "Prior"));

    // The button to press, the RecNo() expected after it and the enabled() string expected then.
    struct Step {
        const char* button;
        int row;
        const char* after;
    };
    // Over three rows the cursor goes 0, 1, 2, 1, 0, 2. The middle row enables all five buttons,
    // each end turns off the two that lead past it, and Refresh stays on throughout.
    const Step steps[] = {
        {"Next", 1, "11111"},  {"Next", 2, "11001"}, {"Prior", 1, "11111"},
        {"First", 0, "00111"}, {"Last", 2, "11001"},
    };
    for (const Step& s : steps) {
        QVERIFY2(uitest::click(&nav, s.button), s.button);
        QCOMPARE(t.RecNo(), s.row);
        QCOMPARE(enabled(), QString::fromLatin1(s.after));
    }
    t.Close();
    QCOMPARE(enabled(), QStringLiteral("00000"));
}

// Refresh shows rows another program added: a table re-reads, a query runs again.
void TestUiDbGrid::navigatorRefreshRereads_data() {
    QTest::addColumn<bool>("query");
    QTest::newRow("table") << false;
    QTest::newRow("query") << true;
}

void TestUiDbGrid::navigatorRefreshRereads() {
    QFETCH(bool, query);
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::Query q(&lib.connection);
    q.SetCommandText("SELECT no, ad FROM kategori ORDER BY no");
    db::DataSet* ds = query ? static_cast<db::DataSet*>(&q) : &t;
    db::DataSource source(ds);
    ds->Open();
    Grid grid(&source);
    ui::DBNavigator nav;
    nav.setDataSource(&source);
    // Written over another connection while the dataset is open, so the grid still has three rows
    // until Refresh is clicked.
    lib.file.exec("INSERT INTO kategori (no, ad) VALUES (4, 'Gezi')");
    QCOMPARE(grid.model()->rowCount(), 3);
    QVERIFY(uitest::click(&nav, "Refresh"));
    QCOMPARE(boxes_.errors(), 0);
    QCOMPARE(ds->RecordCount(), 4);
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.cell(3, 1), QStringLiteral("Gezi"));
}

void TestUiDbGrid::navigatorFailureGoesToErrorBox() {
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    ui::DBNavigator nav;
    nav.setDataSource(&source);
    t.Edit();
    t.FieldByName("no").SetAsInteger(3); // taken by another row
    // The click itself succeeds, as the button is enabled. Storing the row fails, so the box
    // appears and the cursor stays.
    QVERIFY(uitest::click(&nav, "Next"));
    QCOMPARE(boxes_.errors(), 1);
    QCOMPARE(t.RecNo(), 0);
    QCOMPARE(t.state(), db::State::Edit);
    // Number 9 is free, so the same button now stores the row and moves on without another box.
    t.FieldByName("no").SetAsInteger(9);
    QVERIFY(uitest::click(&nav, "Next"));
    QCOMPARE(t.RecNo(), 1);
    QCOMPARE(boxes_.errors(), 1);
    QCOMPARE(lib.categoryName(9), QStringLiteral("Roman"));
}

// The macro supplies main() with the application object. The .moc include after it is needed
// because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestUiDbGrid)
#include "tst_ui_dbgrid.moc"
