// The book register: its layout and panels, the shelf code and entry date a new book
// gets when it is saved, a change that keeps both, a save without a category, saves
// the file refuses, and two desks saving books of one category at the same moment.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit7.h"
#include "pencere_testi.h"
#include "testsupport.h"
#include "uitest.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// The database itself refuses every new book (or every change of one) until dropped.
class RefusedByDatabase {
public:
    // SQLite takes no bound parameter for a trigger's event, so the word goes into the text:
    // "INSERT" refuses new books, "UPDATE" refuses changes. RAISE(ABORT, ...) undoes the statement
    // and hands its message back as the error, which is how a test can look for "kitap reddedildi"
    // in the error box. The trigger's name is fixed, so two of these cannot live on one file at
    // once.
    RefusedByDatabase(const TestDb& file, const QString& event) : file_(file) {
        file_.exec(QStringLiteral("CREATE TRIGGER kitap_red BEFORE %1 ON kitap BEGIN "
                                  "SELECT RAISE(ABORT, 'kitap reddedildi'); END")
                       .arg(event));
    }
    // Runs at the end of the scope, also when a failed QVERIFY returns early, so the file takes
    // books again for whatever follows.
    ~RefusedByDatabase() { file_.exec(QStringLiteral("DROP TRIGGER kitap_red")); }
    // A copy would drop the same trigger a second time, and that statement would fail because the
    // trigger is already gone.
    RefusedByDatabase(const RefusedByDatabase&) = delete;
    RefusedByDatabase& operator=(const RefusedByDatabase&) = delete;

private:
    // Only a reference: the TestDb has to outlive this object, since the destructor still runs SQL
    // through it.
    const TestDb& file_;
};

// The obstacle put in the way of a save: a lock on the file held from elsewhere, a refused commit
// on the program's own connection, or the row itself refused by the trigger of RefusedByDatabase.
enum class Failure { Locked, CommitRefused, PostRefused };

// The three texts typed by hand. The category is kept apart because it is picked from a list by
// its number, not typed.
struct Book {
    QString title, author, publisher;
};

// The letters outside ASCII make each comparison with the stored row also a check that Turkish
// text passes through the edits and the database unchanged.
const Book kTyped{QStringLiteral("Çalıkuşu"), QStringLiteral("Reşat Nuri Güntekin"),
                  QStringLiteral("İnkılâp Yayınevi")};

// Takes the day first, as the dates in the register are written, and turns the order round for
// QDate: at(5, 3, 2026, 10, 0) is 5 March 2026, ten o'clock.
QDateTime at(int day, int month, int year, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Has to give exactly the names addCategories() stores, because choose() looks a category up in
// the list by this text.
QString categoryName(int no) {
    return QStringLiteral("Kategori %1").arg(no);
}

} // namespace

// Lets a Failure travel through QVariant, which addColumn<Failure>() and QFETCH need. The macro
// has to stand at global scope, outside the unnamed namespace, and before the first use of the
// type in a test table.
Q_DECLARE_METATYPE(Failure)

class KitapTest : public PencereTesti {
    Q_OBJECT

    QDateTime now;

    // A book written by another desk: this one shows it only after a refresh, but counts it.
    void storeBook(const QVariant& category, const QString& shelf = {},
                   const QString& date = QStringLiteral("01.02.2020"),
                   const QString& title = QStringLiteral("Eski kitap")) const {
        // An empty shelf becomes NULL rather than an empty text, and a null category is stored as
        // NULL too. The column durum is not named, so the row gets whatever the table declares as
        // its default. Nothing is refreshed here: a test that wants the book in the grid calls
        // Refresh() itself.
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad, kategori, yazar, yayin_evi, giris_tarih, "
                                 "raf) VALUES (?, ?, 'Yazar', 'Yayınevi', ?, ?)"),
                  {title, category, date, shelf.isEmpty() ? QVariant() : QVariant(shelf)});
    }
    // Categories named "Kategori N", shown in the lists at once.
    void addCategories(const QList<int>& numbers) const {
        // The rows are written past the data module, so its category table must be read again
        // before the combo boxes can offer them.
        tdb->addCategories(numbers);
        bag->kategoritb->Refresh();
    }
    // A column name cannot be bound as a parameter and is put into the SQL text, so pass only
    // names written out in the tests. The value comes from the file, not from the grid's dataset,
    // and so shows what was really stored.
    QVariant column(const QString& name, int no) const {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM kitap WHERE no = ?").arg(name), {no});
    }
    int newestBook() const {
        // Takes the highest number as the book stored last, which holds only while nobody else
        // adds one in between. For an empty table max(no) is NULL, and toInt() makes that 0.
        return tdb->scalar(QStringLiteral("SELECT max(no) FROM kitap")).toInt();
    }
    // Picks a category by name from the open list with the mouse.
    static bool choose(QComboBox* combo, const QString& name) {
        // findText() gives -1 for a name that is not in the list. Returning false here lets the
        // caller's QVERIFY fail instead of clicking at an invalid index.
        const int index = combo->findText(name);
        if (index < 0)
            return false;
        // The list has to be open before its rows have places on the screen; visualRect() below
        // depends on that.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(index, 0)).center());
        // A click that missed the row leaves the old text, so the outcome is read back rather than
        // taken for granted.
        return combo->currentText() == name;
    }
    // "EKLE" and the add panel filled in, not saved; no category chosen for -1.
    bool startAdding(int category, const Book& book = kTyped) {
        // The click comes first, since it opens the panel and puts the book table into insert
        // state; only then do the edits have a new record to write to.
        if (!uitest::click(Form7, QStringLiteral("Button1")))
            return false;
        // No selectAll() as in the tests that change a book: the edits of a new book start out
        // empty.
        uitest::type(Form7->DBEdit1, book.title);
        if (category != -1 && !choose(Form7->DBLookupComboBox1, categoryName(category)))
            return false;
        uitest::type(Form7->DBEdit2, book.author);
        uitest::type(Form7->DBEdit3, book.publisher);
        return true;
    }
    // The add panel's "KAYDET"; the shelf code of the new book, empty when none is stored.
    QString save() {
        // Three outcomes in one string: "(no click)" when the button could not be pressed, which
        // no expected code can match, an empty text when the panel stayed open, else the code read
        // back from the file. Call it only after startAdding().
        if (!uitest::click(Form7, QStringLiteral("Button7")))
            return QStringLiteral("(no click)");
        // The panel closes only after a save that worked, so a panel still open means that nothing
        // was stored. Without this test the code of an older book would be returned as if it were
        // the new one.
        if (Form7->Panel1->isVisible())
            return {};
        return column(QStringLiteral("raf"), newestBook()).toString();
    }
    // In the order title, category, author, publisher, the same as editPanelTexts(), so that one
    // list of expected texts serves for either panel.
    QStringList addPanelTexts() const {
        return {Form7->DBEdit1->text(), Form7->DBLookupComboBox1->currentText(),
                Form7->DBEdit2->text(), Form7->DBEdit3->text()};
    }
    QStringList editPanelTexts() const {
        return {Form7->DBEdit6->text(), Form7->DBLookupComboBox2->currentText(),
                Form7->DBEdit7->text(), Form7->DBEdit8->text()};
    }
    // The book table made again with its own declaration of durum.
    void remakeBookTable(const QString& durum) const {
        // The books already stored go with the old table, so this has to run before a test stores
        // any. The index goes with it as well and is made again below.
        tdb->exec(QStringLiteral("DROP TABLE kitap"));
        // The declaration is put into the text as it stands, for example "INTEGER DEFAULT 0".
        // STRICT makes SQLite refuse a value that does not fit its column's type instead of
        // storing it as it comes.
        tdb->exec(QStringLiteral("CREATE TABLE kitap (no INTEGER PRIMARY KEY AUTOINCREMENT, ad "
                                 "TEXT, kategori INTEGER, yazar TEXT, yayin_evi TEXT, giris_tarih "
                                 "TEXT, raf TEXT, durum %1) STRICT")
                      .arg(durum));
        tdb->exec(QStringLiteral("CREATE INDEX kitap_kategori ON kitap (kategori)"));
        // The open dataset still holds what it read from the dropped table.
        bag->kitaptb->Refresh();
    }

private slots:
    // Runs before each test function and again before each row of its table, so no books,
    // categories or clock settings carry over from one to the next. The database has to stand
    // before the forms are created on it.
    void init() {
        veritabaniKur(nullptr, false);
        now = at(5, 3, 2026, 10, 0);
        // The clock reads `now` at each call and not once here, so a test moves the program's time
        // just by assigning to `now`. Unless a test does so, the date is 05.03.2026.
        tarih::saatiAyarla([this] { return now; });
        uygulama::olustur();
    }
    // Called by Qt Test after each row, also after a failed one, so a test that returns early
    // needs no clearing up of its own for the forms and the database.
    void cleanup() { kaldir(); }

    // Each row is one widget: its object name, the name of its parent, its place within that
    // parent and its caption. Where no caption is given, layout() checks none, as only labels and
    // push buttons are compared by text.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        // The literals are UTF-8, so they go through fromUtf8() to keep letters such as "Ü" and
        // "İ" whole. The widget's name is also the row's tag, so a failure names the widget.
        auto row = [](const char* name, const char* parent, QRect rect, const char* text = "") {
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent) << rect
                                << QString::fromUtf8(text);
        };
        row("DBGrid1", "Form7", {0, 56, 817, 529});
        row("GroupBox1", "Form7", {0, 0, 817, 49});
        row("Button1", "GroupBox1", {32, 16, 105, 25}, "EKLE");
        row("Button2", "GroupBox1", {160, 16, 107, 25}, "DÜZENLE");
        row("Button3", "GroupBox1", {288, 16, 107, 25}, "SİL");
        row("Button4", "GroupBox1", {416, 16, 107, 25}, "TÜMÜNÜ SİL");
        row("Button5", "GroupBox1", {544, 16, 107, 25}, "KAYDET");
        row("Button6", "GroupBox1", {672, 16, 107, 25}, "FORMU KAPAT");
        // The same rectangle as GroupBox1, and Panel2 has it as well: an open panel covers the bar
        // completely. Moving one of the three means moving all of them.
        row("Panel1", "Form7", {0, 0, 817, 49});
        row("DBEdit1", "Panel1", {32, 16, 121, 21});
        row("DBLookupComboBox1", "Panel1", {240, 16, 137, 21});
        row("DBEdit2", "Panel1", {432, 16, 121, 21});
        row("DBEdit3", "Panel1", {624, 16, 113, 21});
        row("Button7", "Panel1", {744, 16, 57, 25}, "KAYDET");
        // This edit and DBEdit5 lie across their neighbours, which does no harm because both stay
        // hidden; window() checks that.
        row("DBEdit4", "Panel1", {384, 32, 49, 21});
        row("DBEdit5", "Panel1", {568, 32, 41, 21});
        row("DBNavigator1", "Form7", {296, 592, 225, 25});
        row("Panel2", "Form7", {0, 0, 817, 49});
        row("DBEdit6", "Panel2", {32, 16, 121, 21});
        row("DBLookupComboBox2", "Panel2", {240, 16, 137, 21});
        row("DBEdit7", "Panel2", {432, 16, 121, 21});
        row("DBEdit8", "Panel2", {624, 16, 113, 21});
        row("Button8", "Panel2", {744, 8, 65, 25}, "KAYDET");
        // Labels size themselves to their captions: their places and captions.
        row("Label1", "Panel1", {8, 0, 0, 0}, "KİTABIN");
        row("Label2", "Panel1", {8, 16, 0, 0}, "ADI");
        row("Label3", "Panel1", {160, 16, 0, 0}, "KATEGORİSİ");
        row("Label4", "Panel1", {384, 16, 0, 0}, "YAZARI");
        row("Label5", "Panel1", {560, 16, 0, 0}, "YAYIN EVİ");
        row("Label6", "Panel2", {8, 0, 0, 0}, "KİTABIN");
        row("Label7", "Panel2", {8, 16, 0, 0}, "ADI");
        row("Label8", "Panel2", {160, 16, 0, 0}, "KATEGORİSİ");
        row("Label9", "Panel2", {384, 16, 0, 0}, "YAZARI");
        row("Label10", "Panel2", {560, 16, 0, 0}, "YAYIN EVİ");
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        // Looked up by object name, so renaming a widget fails here and not only in the comparison
        // of places.
        auto* w = uitest::find(Form7, name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        // Labels are dealt with first and leave the function: the size in their rows is 0 by 0, so
        // the comparison of the full geometry further down would fail for them.
        if (auto* label = qobject_cast<ui::Label*>(w)) {
            QCOMPARE(label->pos(), rect.topLeft());
            QCOMPARE(label->text(), text);
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), ui::color::windowText);
            return;
        }
        // geometry() is relative to the parent, so the rectangles in the table hold only together
        // with the parent checked above.
        QCOMPARE(w->geometry(), rect);
        if (auto* button = qobject_cast<QPushButton*>(w))
            QCOMPARE(button->text(), text);
        // Text edits and category lists share one look, while panels and the bar, checked below,
        // take the olive as background instead of as text colour.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            QCOMPARE(w->palette().color(QPalette::Base), ui::color::silver);
            QCOMPARE(w->palette().color(QPalette::Text), ui::color::olive);
            QVERIFY(w->font().bold());
        }
        if (qobject_cast<ui::Panel*>(w) || qobject_cast<QGroupBox*>(w))
            QCOMPARE(w->palette().color(QPalette::Window), ui::color::olive);
    }

    void window() {
        QCOMPARE(Form7->objectName(), QStringLiteral("Form7"));
        QCOMPARE(Form7->windowTitle(), QStringLiteral("Form7"));
        QVERIFY(Form7->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form7->size(), QSize(826, 623));
        QCOMPARE(Form7->pos(), QPoint(251, 112));
        QCOMPARE(Form7->palette().color(QPalette::Window), ui::color::black);
        // Creating the forms must not show this one. The check has to come before Show() below.
        QVERIFY(!Form7->isVisible());
        // Bottom to top: the add panel over the bar, the navigator, the edit panel on top.
        const QObjectList children = Form7->children();
        // Qt keeps sibling widgets in children() in their stacking order, the later one drawn over
        // the earlier, so positions in that list tell which covers which.
        const QList<QWidget*> stacking = {Form7->DBGrid1, Form7->GroupBox1, Form7->Panel1,
                                          Form7->DBNavigator1, Form7->Panel2};
        // Neighbours are compared in pairs, so other children may lie between them without failing
        // the test.
        for (int i = 1; i < stacking.size(); ++i)
            QVERIFY2(children.indexOf(stacking[i - 1]) < children.indexOf(stacking[i]),
                     qPrintable(stacking[i]->objectName()));
        Form7->Show();
        QVERIFY(!Form7->Panel1->isVisible());
        QVERIFY(!Form7->Panel2->isVisible());
        QVERIFY(Form7->GroupBox1->isEnabled());
        // The date and shelf-code edits are never shown, not even while adding.
        QVERIFY(uitest::click(Form7, QStringLiteral("Button1")));
        QVERIFY(Form7->Panel1->isVisible());
        // isHidden() asks whether the edit itself was hidden. It stays meaningful even where
        // isVisible() would be false merely because a parent is not shown.
        QVERIFY(Form7->DBEdit4->isHidden());
        QVERIFY(Form7->DBEdit5->isHidden());
        QCOMPARE(Form7->DBEdit4->dataField(), QStringLiteral("giris_tarih"));
        QCOMPARE(Form7->DBEdit5->dataField(), QStringLiteral("raf"));

        // The titles are the table's own column names in the table's order.
        // gridShowsCategoryNumbers() relies on that order when it reads columns 2 and 6.
        QStringList titles;
        for (int c = 0; c < Form7->DBGrid1->model()->columnCount(); ++c)
            titles << Form7->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"no", "ad", "kategori", "yazar", "yayin_evi", "giris_tarih",
                                      "raf", "durum"}));
        QCOMPARE(Form7->DBGrid1->dataSource(), bag->kitap);
        QCOMPARE(Form7->DBNavigator1->dataSource(), bag->kitap);
        QVERIFY(Form7->DBGrid1->font().bold());
        QCOMPARE(Form7->DBGrid1->palette().color(QPalette::Base), ui::rgb(0xE0DFDA));
        QHeaderView* header = Form7->DBGrid1->horizontalHeader();
        QCOMPARE(header->palette().color(QPalette::Button), ui::rgb(0xD1EDA7));
        QVERIFY(header->font().bold());
        QCOMPARE(header->font().pointSize(), Form7->DBGrid1->font().pointSize());

        // The counting query: on the program's connection, closed until a save.
        QCOMPARE(Form7->kitapbag->connection(), bag->baglanti);
        // The text as it stands before any save. After one, shelfCode() finds a single row holding
        // a count in the same query.
        QCOMPARE(Form7->kitapbag->CommandText(), QStringLiteral("select * from kitap"));
        QVERIFY(!Form7->kitapbag->Active());
        QCOMPARE(Form7->DataSource1->dataSet(), Form7->kitapbag);
    }

    // The bar, and in both panels: title, category, author, publisher, save button.
    void tabOrder_data() {
        // The button that opens the panel to be walked through; empty for the bar itself, which is
        // there from the start.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("bar") << QString() << QStringList{"Button1", "Button2", "Button3",
                                                         "Button4", "Button5", "Button6"};
        QTest::newRow("add panel")
            << "Button1"
            << QStringList{"DBEdit1", "DBLookupComboBox1", "DBEdit2", "DBEdit3", "Button7"};
        QTest::newRow("edit panel")
            << "Button2"
            << QStringList{"DBEdit6", "DBLookupComboBox2", "DBEdit7", "DBEdit8", "Button8"};
    }
    void tabOrder() {
        QFETCH(QString, open);
        QFETCH(QStringList, order);
        addCategories({1});
        // The edit panel needs a book to change, so one is stored and read into the table before
        // "DÜZENLE" is pressed.
        storeBook(1, QStringLiteral("1-1"));
        bag->kitaptb->Refresh();
        // Keyboard focus is given only within an active window, so a plain Show() would not be
        // enough for the Tab keys below.
        QVERIFY(uitest::showActive(Form7));
        if (!open.isEmpty())
            QVERIFY(uitest::click(Form7, open));
        auto* first = uitest::find(Form7, order.first());
        first->setFocus();
        QCOMPARE(QApplication::focusWidget(), first);
        QStringList seen{order.first()};
        // One Tab fewer than there are widgets: the walk begins on the first and ends on the last.
        // Each key goes to the widget holding the focus at that moment, as a real key press would.
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, order);
    }

    // The shelf code: the chosen category's number, "-", and one more than the books of
    // that category in the file at the moment of the save, whoever stored them.
    void shelfCode_data() {
        QTest::addColumn<QVariantList>("stored"); // categories of the books in the file
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("shelf");
        QTest::newRow("first of an empty table") << QVariantList{} << 2 << "2-1";
        QTest::newRow("first of its category") << QVariantList{1, 1, 3} << 2 << "2-1";
        // Category 3 occurs four times among the six books, so the next code is 3-5; the books of
        // 1 and 2 play no part.
        QTest::newRow("four stored") << QVariantList{3, 1, 3, 3, 2, 3} << 3 << "3-5";
        // Nine books of category 12 give 12-10, where both the category and the ordinal have two
        // digits.
        QTest::newRow("ordinal of two digits")
            << QVariantList{12, 12, 12, 12, 12, 12, 12, 12, 12, 1} << 12 << "12-10";
        // 0 is a category like the others here and must not be taken for "none chosen".
        QTest::newRow("category number 0") << QVariantList{1} << 0 << "0-1";
        // The null variants are stored as NULL, which equals no category number, so only the one
        // book of category 5 is counted.
        QTest::newRow("books without a category do not count")
            << QVariantList{QVariant(), QVariant(), 5} << 5 << "5-2";
    }
    void shelfCode() {
        QFETCH(QVariantList, stored);
        QFETCH(int, category);
        QFETCH(QString, shelf);
        addCategories({0, 1, 2, 3, 5, 12});
        // Stored without a shelf code and without a refresh: the grid's table does not know these
        // books, so a right code shows that the count came from the file. With no codes in use,
        // count plus one is also sure to be free.
        for (const QVariant& c : stored)
            storeBook(c);
        Form7->Show();
        QVERIFY(startAdding(category));
        QCOMPARE(bag->kitaptb->state(), db::State::Insert);
        // save() returns the code as stored, so this also shows that the panel closed.
        QCOMPARE(save(), shelf);
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form7->Panel1->isVisible());
        QVERIFY(Form7->GroupBox1->isEnabled());
        QCOMPARE(bag->kitaptb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), static_cast<int>(stored.size()) + 1);
        const int no = newestBook();
        QCOMPARE(column(QStringLiteral("ad"), no).toString(), kTyped.title);
        QCOMPARE(column(QStringLiteral("kategori"), no).toInt(), category);
        QCOMPARE(column(QStringLiteral("yazar"), no).toString(), kTyped.author);
        QCOMPARE(column(QStringLiteral("yayin_evi"), no).toString(), kTyped.publisher);
        QCOMPARE(column(QStringLiteral("giris_tarih"), no).toString(),
                 QStringLiteral("05.03.2026"));
        // The grid stands on the new book, as stored.
        QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("no")).AsInteger(), no);
        QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("raf")).AsString(), shelf);
        // Counted by the engine: one row with the count, left open.
        QVERIFY(Form7->kitapbag->Active());
        QCOMPARE(Form7->kitapbag->RecordCount(), 1);
        // The count was taken before the new book was stored, hence the 1 added. For "12-10" the
        // part after the last "-" is 10 and the counted value 9. This equality holds because no
        // ordinal had to be skipped in these rows.
        QCOMPARE(Form7->kitapbag->Fields(0).AsInteger() + 1,
                 shelf.section(QLatin1Char('-'), -1).toInt());
    }

    // After a deletion the count plus one is a code still on a shelf: the next free
    // ordinal is taken instead, never a second copy.
    void ordinalSkipsCodeInUseAfterDeletion() {
        addCategories({3});
        Form7->Show();
        for (const char* expected : {"3-1", "3-2", "3-3"}) {
            QVERIFY(startAdding(3));
            QCOMPARE(save(), QString::fromUtf8(expected));
        }
        // The number of the book to delete is looked up by its code, since the position in the
        // table depends on how the rows are read.
        const int second =
            tdb->scalar(QStringLiteral("SELECT no FROM kitap WHERE raf = '3-2'")).toInt();
        // The walk has no check for the end: it relies on the book being in the open table, which
        // it is, having just been saved through it. "SİL" then deletes the book the table stands
        // on.
        bag->kitaptb->First();
        while (bag->kitaptb->FieldByName(QStringLiteral("no")).AsInteger() != second)
            bag->kitaptb->Next();
        QVERIFY(uitest::click(Form7, QStringLiteral("Button3")));
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 2);
        QVERIFY(startAdding(3));
        // Two books are left, so count plus one would be 3-3, which the third book still carries;
        // the next ordinal, 4, is free. The gap at 3-2 is not filled again.
        QCOMPARE(save(), QStringLiteral("3-4"));
        // The ordered inner query fixes the order of the codes, which group_concat() alone does
        // not promise.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT group_concat(raf, ' ') FROM (SELECT raf FROM "
                                            "kitap ORDER BY no)"))
                     .toString(),
                 QStringLiteral("3-1 3-3 3-4"));
        QCOMPARE(boxes->count(), 0);
    }

    // The entry date is the day of the panel's "KAYDET", not of the bar's "EKLE".
    void entryDateIsDayOfSave_data() {
        QTest::addColumn<QDateTime>("added");
        QTest::addColumn<QDateTime>("saved");
        QTest::addColumn<QString>("date");
        QTest::newRow("same day") << at(5, 3, 2026, 9, 0) << at(5, 3, 2026, 17, 30) << "05.03.2026";
        // One minute apart, yet day, month and year all differ, so a date taken at "EKLE" would be
        // wrong in every part.
        QTest::newRow("over midnight")
            << at(31, 12, 2025, 23, 59) << at(1, 1, 2026, 0, 0) << "01.01.2026";
        QTest::newRow("days later")
            << at(9, 9, 2024, 12, 0) << at(14, 10, 2024, 8, 0) << "14.10.2024";
    }
    void entryDateIsDayOfSave() {
        QFETCH(QDateTime, added);
        QFETCH(QDateTime, saved);
        QFETCH(QString, date);
        addCategories({1});
        Form7->Show();
        // Set before "EKLE" is pressed, so that a date written too early would show up as the day
        // of adding.
        now = added;
        QVERIFY(startAdding(1));
        // Until the save the date field is empty, so the date found afterwards can only have been
        // written by the save.
        QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("giris_tarih")).AsString(), QString());
        now = saved;
        QCOMPARE(save(), QStringLiteral("1-1"));
        QCOMPARE(column(QStringLiteral("giris_tarih"), newestBook()).toString(), date);
    }

    // No category chosen: the data layer's error for a value that is no whole number,
    // the date already set, nothing stored, the panel open with what was typed. Once a
    // category is chosen the whole save runs anew.
    void noCategoryChosen() {
        addCategories({4});
        // Not refreshed, as the grid has no need of it; it is there so that the later save has a
        // book to count and gives 4-2.
        storeBook(4, QStringLiteral("4-1"));
        Form7->Show();
        QVERIFY(startAdding(-1));
        QCOMPARE(Form7->DBLookupComboBox1->currentIndex(), -1);
        // Empty, because save() finds the panel still open.
        QCOMPARE(save(), QString());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->errors(), 1);
        QVERIFY2(boxes->last().text.contains(QStringLiteral("geçerli bir tam sayı değil")),
                 qPrintable(boxes->last().text));
        QVERIFY(Form7->Panel1->isVisible());
        QVERIFY(!Form7->GroupBox1->isEnabled());
        QCOMPARE(bag->kitaptb->state(), db::State::Insert);
        QCOMPARE(addPanelTexts(),
                 (QStringList{kTyped.title, QString(), kTyped.author, kTyped.publisher}));
        // These three checks show how far the save got: the date was written, then it stopped at
        // the category, before the shelf code was set and before the counting query was opened.
        QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("giris_tarih")).AsString(),
                 QStringLiteral("05.03.2026"));
        QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("raf")).AsString(), QString());
        QVERIFY(!Form7->kitapbag->Active());
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 1);

        // A day later, so that the stored 06.03.2026 shows the date being written again, not kept
        // from the failed save.
        now = now.addDays(1);
        QVERIFY(choose(Form7->DBLookupComboBox1, categoryName(4)));
        QCOMPARE(save(), QStringLiteral("4-2"));
        // Still the one box of the first attempt: the second save raised none.
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 2);
        const int no = newestBook();
        QCOMPARE(column(QStringLiteral("giris_tarih"), no).toString(),
                 QStringLiteral("06.03.2026"));
        QCOMPARE(column(QStringLiteral("ad"), no).toString(), kTyped.title);
    }

    // A change, also of the category, keeps the shelf code and the entry date; the next
    // new book of the new category counts the moved one, the old category one fewer.
    void changeKeepsShelfCodeAndDate() {
        addCategories({1, 2});
        storeBook(1, QStringLiteral("1-1"), QStringLiteral("01.02.2020"),
                  QStringLiteral("Taşınan"));
        storeBook(2, QStringLiteral("2-1"), QStringLiteral("15.08.2021"), QStringLiteral("Kalan"));
        bag->kitaptb->Refresh();
        bag->kitaptb->First();
        // The book is followed by its number from here on, because its title and category are
        // about to change.
        const int moved = bag->kitaptb->FieldByName(QStringLiteral("no")).AsInteger();
        QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("ad")).AsString(),
                 QStringLiteral("Taşınan"));
        Form7->Show();
        QVERIFY(uitest::click(Form7, QStringLiteral("Button2")));
        QVERIFY(Form7->Panel2->isVisible());
        QVERIFY(!Form7->Panel1->isVisible());
        QCOMPARE(bag->kitaptb->state(), db::State::Edit);
        QCOMPARE(editPanelTexts(), (QStringList{"Taşınan", categoryName(1), "Yazar", "Yayınevi"}));
        // Typing adds to the text that is there, so the old title has to be selected first to be
        // replaced.
        Form7->DBEdit6->selectAll();
        uitest::type(Form7->DBEdit6, kTyped.title);
        QVERIFY(choose(Form7->DBLookupComboBox2, categoryName(2)));
        QVERIFY(uitest::click(Form7, QStringLiteral("Button8")));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form7->Panel2->isVisible());
        QVERIFY(Form7->GroupBox1->isEnabled());
        QCOMPARE(bag->kitaptb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 2);
        QCOMPARE(column(QStringLiteral("ad"), moved).toString(), kTyped.title);
        QCOMPARE(column(QStringLiteral("kategori"), moved).toInt(), 2);
        QCOMPARE(column(QStringLiteral("raf"), moved).toString(), QStringLiteral("1-1"));
        QCOMPARE(column(QStringLiteral("giris_tarih"), moved).toString(),
                 QStringLiteral("01.02.2020"));

        // Category 2 now holds "Kalan" and the moved book, so the count of 2 gives 2-3. Category 1
        // has no book left, so its count of 0 gives 1-1 below. The count goes by the column
        // kategori, not by the front part of the shelf codes.
        QVERIFY(startAdding(2));
        QCOMPARE(save(), QStringLiteral("2-3"));
        QVERIFY(startAdding(1));
        QCOMPARE(save(), QStringLiteral("1-1"));
        QCOMPARE(column(QStringLiteral("raf"), moved).toString(), QStringLiteral("1-1"));
        QCOMPARE(boxes->count(), 0);
    }

    // The register never writes the lend status: a new book holds what the database
    // gives a new row, a changed book keeps its own.
    void lendStatusLeftAlone_data() {
        // Inside the test this name hides the method column(), which is why the method is called
        // through this-> there.
        QTest::addColumn<QString>("column"); // durum's declaration
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QVariant>("durum"); // as stored before a change
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("new book, no default") << "INTEGER" << true << QVariant() << QVariant();
        QTest::newRow("new book, default 0")
            << "INTEGER DEFAULT 0" << true << QVariant() << QVariant(0);
        QTest::newRow("lent book changed") << "INTEGER" << false << QVariant(1) << QVariant(1);
        QTest::newRow("returned book changed") << "INTEGER" << false << QVariant(0) << QVariant(0);
        // The default of 0 makes this row telling: the stored NULL must survive the change and not
        // turn into the value a new row would get.
        QTest::newRow("never lent book changed")
            << "INTEGER DEFAULT 0" << false << QVariant() << QVariant();
    }
    void lendStatusLeftAlone() {
        QFETCH(QString, column);
        QFETCH(bool, adding);
        QFETCH(QVariant, durum);
        QFETCH(QVariant, expected);
        // Must come before any book is stored, since it drops the table.
        remakeBookTable(column);
        addCategories({1, 2});
        Form7->Show();
        int no = 0;
        if (adding) {
            QVERIFY(startAdding(1));
            QCOMPARE(save(), QStringLiteral("1-1"));
            no = newestBook();
        } else {
            storeBook(1, QStringLiteral("1-1"));
            no = newestBook();
            // storeBook() leaves durum to the default, so the value under test is set afterwards;
            // for the "never lent" row this puts NULL over the default of 0. The refresh then
            // makes the edit start from that value.
            tdb->exec(QStringLiteral("UPDATE kitap SET durum = ? WHERE no = ?"), {durum, no});
            bag->kitaptb->Refresh();
            QVERIFY(uitest::click(Form7, QStringLiteral("Button2")));
            uitest::type(Form7->DBEdit7, QStringLiteral(" (yeni baskı)"));
            QVERIFY(choose(Form7->DBLookupComboBox2, categoryName(2)));
            QVERIFY(uitest::click(Form7, QStringLiteral("Button8")));
            // Shows that the change did reach the file. Otherwise an untouched durum would prove
            // nothing.
            QCOMPARE(this->column(QStringLiteral("kategori"), no).toInt(), 2);
        }
        QCOMPARE(boxes->count(), 0);
        const QVariant stored = this->column(QStringLiteral("durum"), no);
        // Whether the value is NULL is compared first, because toInt() makes 0 of a NULL and the
        // two would look alike.
        QCOMPARE(stored.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(stored.toInt(), expected.toInt());
    }

    // The grid's category column shows the category's number, not its name.
    void gridShowsCategoryNumbers() {
        // The category with the higher number gets the first book, so the values cannot be
        // mistaken for row numbers or for a sorted list.
        addCategories({3, 7});
        storeBook(7, QStringLiteral("7-1"));
        storeBook(3, QStringLiteral("3-1"));
        bag->kitaptb->Refresh();
        Form7->Show();
        QAbstractItemModel* model = Form7->DBGrid1->model();
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("kategori"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("7"));
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("3"));
        // Column 6 is raf; it confirms that the row just read is the book of category 3.
        QCOMPARE(model->index(1, 6).data().toString(), QStringLiteral("3-1"));
    }

    // A save that fails (another desk holds the file, the commit or the row is refused):
    // the standard error box, the panel open over the bar with what was typed, the book
    // in entry, nothing in the file and no shelf code used up. Once the file takes it
    // the same save goes through with the code the failed one would have had.
    void failedSaveKeepsPanel_data() {
        // Both ways of saving, adding and changing, are crossed with the three failures, since
        // either panel has to keep its input whatever went wrong.
        QTest::addColumn<bool>("adding");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("add, file locked by another desk") << true << Failure::Locked;
        QTest::newRow("add, commit refused") << true << Failure::CommitRefused;
        QTest::newRow("add, book refused by the database") << true << Failure::PostRefused;
        QTest::newRow("change, file locked by another desk") << false << Failure::Locked;
        QTest::newRow("change, commit refused") << false << Failure::CommitRefused;
        QTest::newRow("change, book refused by the database") << false << Failure::PostRefused;
    }
    void failedSaveKeepsPanel() {
        QFETCH(bool, adding);
        QFETCH(Failure, failure);
        addCategories({3, 5});
        storeBook(3, QStringLiteral("3-1"), QStringLiteral("01.02.2020"),
                  QStringLiteral("Birinci"));
        storeBook(3, QStringLiteral("3-2"), QStringLiteral("01.02.2020"), QStringLiteral("İkinci"));
        bag->kitaptb->Refresh();
        bag->kitaptb->First();
        const int first = bag->kitaptb->FieldByName(QStringLiteral("no")).AsInteger();
        // A picture of the file to compare with after the failure. In SQL, || gives NULL as soon
        // as one part is NULL, and group_concat() leaves NULLs out, so a book lacking one of these
        // columns would vanish from it. That is why both books above are stored with a shelf code
        // and a date.
        const QString before =
            tdb->scalar(QStringLiteral("SELECT group_concat(no || ad || kategori || raf || "
                                       "giris_tarih, ';') FROM kitap"))
                .toString();
        Form7->Show();
        ui::Panel* panel = adding ? Form7->Panel1 : Form7->Panel2;
        const QString saveButton = adding ? QStringLiteral("Button7") : QStringLiteral("Button8");
        if (adding) {
            QVERIFY(startAdding(3));
        } else {
            QVERIFY(uitest::click(Form7, QStringLiteral("Button2")));
            Form7->DBEdit6->selectAll();
            uitest::type(Form7->DBEdit6, kTyped.title);
            QVERIFY(choose(Form7->DBLookupComboBox2, categoryName(5)));
            Form7->DBEdit7->selectAll();
            uitest::type(Form7->DBEdit7, kTyped.author);
            Form7->DBEdit8->selectAll();
            uitest::type(Form7->DBEdit8, kTyped.publisher);
        }
        // In the order that addPanelTexts() and editPanelTexts() return. The category differs: a
        // new book goes to 3, where two books stand already, while the changed one moves from 3 to
        // 5.
        const QStringList typed{kTyped.title, categoryName(adding ? 3 : 5), kTyped.author,
                                kTyped.publisher};
        const db::State entry = adding ? db::State::Insert : db::State::Edit;
        {
            // Only one of the three is filled. The closing brace of this block destroys it and so
            // clears the obstacle, which must happen before the second save below; an early return
            // from a failed check does the same.
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refusedCommits;
            std::unique_ptr<RefusedByDatabase> refusedRows;
            if (failure == Failure::Locked)
                lock = std::make_unique<LockHeldElsewhere>(tdb->path(), *bag->baglanti);
            else if (failure == Failure::CommitRefused)
                refusedCommits = std::make_unique<RefusedCommits>(*bag->baglanti);
            else
                refusedRows = std::make_unique<RefusedByDatabase>(
                    *tdb, adding ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"));
            // Clicked directly instead of through save(), which knows only the button of the add
            // panel.
            QVERIFY(uitest::click(Form7, saveButton));
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->errors(), 1);
            QVERIFY(!boxes->last().text.isEmpty());
            if (failure == Failure::Locked)
                QVERIFY2(boxes->last().text.contains(QStringLiteral("başka bir kullanıcı")),
                         qPrintable(boxes->last().text));
            if (failure == Failure::PostRefused)
                QVERIFY2(boxes->last().text.contains(QStringLiteral("kitap reddedildi")),
                         qPrintable(boxes->last().text));
            QVERIFY(panel->isVisible());
            QVERIFY(!Form7->GroupBox1->isEnabled());
            // Still in insert or edit state: the record was not given up, so the same button can
            // save it again.
            QCOMPARE(bag->kitaptb->state(), entry);
            QCOMPARE(adding ? addPanelTexts() : editPanelTexts(), typed);
            QCOMPARE(bag->kitaptb->FieldByName(QStringLiteral("ad")).AsString(), kTyped.title);
            QCOMPARE(tdb->count(QStringLiteral("kitap")), 2);
            // The same expression as in `before`. Equal texts show that neither the old rows nor a
            // half-made change were touched; the count above alone would miss a changed row.
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT group_concat(no || ad || kategori || raf "
                                                "|| giris_tarih, ';') FROM kitap"))
                         .toString(),
                     before);
        }
        // Moves the clock so that a retried new book carries the day of the retry, 06.03.2026,
        // while a changed book must keep its 01.02.2020.
        now = now.addDays(1);
        QVERIFY(uitest::click(Form7, saveButton));
        // No second box: the count still comes from the failed attempt.
        QCOMPARE(boxes->count(), 1);
        QVERIFY(!panel->isVisible());
        QVERIFY(Form7->GroupBox1->isEnabled());
        QCOMPARE(bag->kitaptb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), adding ? 3 : 2);
        const int saved = adding ? newestBook() : first;
        QCOMPARE(column(QStringLiteral("ad"), saved).toString(), kTyped.title);
        QCOMPARE(column(QStringLiteral("yazar"), saved).toString(), kTyped.author);
        QCOMPARE(column(QStringLiteral("yayin_evi"), saved).toString(), kTyped.publisher);
        QCOMPARE(column(QStringLiteral("kategori"), saved).toInt(), adding ? 3 : 5);
        // Two books of category 3 were stored before the failure and two after it, so the new book
        // gets 3-3. The changed book stays at 3-1 although it now belongs to category 5.
        QCOMPARE(column(QStringLiteral("raf"), saved).toString(),
                 adding ? QStringLiteral("3-3") : QStringLiteral("3-1"));
        QCOMPARE(column(QStringLiteral("giris_tarih"), saved).toString(),
                 adding ? QStringLiteral("06.03.2026") : QStringLiteral("01.02.2020"));
    }

    // A click on the grid while the add panel shows leaves the new book in entry (the
    // grid is shut): the save adds it, and the book clicked keeps its shelf code and
    // entry date.
    void addPanelSaveNeverStampsAnotherBook() {
        addCategories({1});
        storeBook(1, QStringLiteral("1-1"), QStringLiteral("01.02.2020"),
                  QStringLiteral("Birinci"));
        storeBook(1, QStringLiteral("1-2"), QStringLiteral("15.08.2021"), QStringLiteral("İkinci"));
        bag->kitaptb->Refresh();
        QVERIFY(uitest::showActive(Form7));
        QVERIFY(uitest::click(Form7, QStringLiteral("Button1")));
        const int rows = Form7->DBGrid1->model()->rowCount();
        // The two stored books and the row of the one being entered.
        QCOMPARE(rows, 3);
        const QModelIndex last = Form7->DBGrid1->model()->index(rows - 1, 1);
        // The click goes to the viewport, since a table view takes mouse events there and
        // visualRect() gives its places in the viewport's coordinates.
        QTest::mouseClick(Form7->DBGrid1->viewport(), Qt::LeftButton, {},
                          Form7->DBGrid1->visualRect(last).center());
        // The new record is still the current one, so the typing and the save that follow go to it
        // and not to the clicked book.
        QCOMPARE(bag->kitaptb->state(), db::State::Insert);
        QVERIFY(Form7->Panel1->isVisible());
        uitest::type(Form7->DBEdit1, QStringLiteral("Üçüncü"));
        QVERIFY(choose(Form7->DBLookupComboBox1, categoryName(1)));
        QVERIFY(uitest::click(Form7, QStringLiteral("Button7")));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(!Form7->Panel1->isVisible());
        // The whole table in one text: a date or code written to the wrong row, or a missing third
        // book, would change it. Two books of category 1 in the file give the new one 1-3.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT group_concat(ad || ' ' || raf || ' ' || "
                                            "giris_tarih, ', ') FROM (SELECT * FROM kitap ORDER "
                                            "BY no)"))
                     .toString(),
                 QStringLiteral("Birinci 1-1 01.02.2020, İkinci 1-2 15.08.2021, Üçüncü 1-3 ") +
                     tarih::bugun());
    }

    // Two desks, each its own process, start saving books of `category` at the same
    // moment through the register's own save; `codes` gets the shelf codes each printed,
    // in its order.
    void runTwoDesks(int category, int each, QList<QStringList>& codes) {
        QProcess desks[2];
        for (QProcess& desk : desks) {
            // With "--bekle" each desk gets ready, prints "hazir" and waits for a line on its
            // input, so the time a process takes to start does not separate the two.
            desk.start(QStringLiteral(KUTUPHANE_YAZICI),
                       {QStringLiteral("--kitap"), tdb->path(), QString::number(category),
                        QString::number(each), QStringLiteral("--bekle")});
            QVERIFY(desk.waitForStarted());
        }
        QByteArray out[2];
        QElapsedTimer timer;
        timer.start();
        // Neither desk is released until both have reported. The output is gathered piece by
        // piece, as a line may arrive in parts, and the 60 seconds are shared by both desks
        // because the timer is not started again.
        for (int i = 0; i < 2; ++i) {
            while (!out[i].contains("hazir\n")) {
                QVERIFY2(timer.elapsed() < 60000, desks[i].readAllStandardError().constData());
                QVERIFY2(desks[i].state() == QProcess::Running,
                         desks[i].readAllStandardError().constData());
                // No event loop runs here, so the process's output is taken in only while waiting
                // on it. The short wait also lets the checks above notice a desk that has ended.
                desks[i].waitForReadyRead(50);
                out[i] += desks[i].readAllStandardOutput();
            }
        }
        // Written out at once: a QProcess sends buffered input only while waited on.
        for (QProcess& desk : desks) {
            desk.write("\n");
            QVERIFY(desk.waitForBytesWritten(10000));
        }
        codes.clear();
        for (int i = 0; i < 2; ++i) {
            QVERIFY(desks[i].waitForFinished(120000));
            // Added to what the loop above already took, so out[i] holds the desk's complete
            // output from "hazir" on.
            out[i] += desks[i].readAllStandardOutput();
            QVERIFY2(desks[i].exitStatus() == QProcess::NormalExit && desks[i].exitCode() == 0,
                     desks[i].readAllStandardError().constData());
            QStringList printed =
                QString::fromUtf8(out[i]).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Takes the ready line off, so that what remains must be exactly `each` codes, one to
            // a line.
            QCOMPARE(printed.takeFirst(), QStringLiteral("hazir"));
            QCOMPARE(printed.size(), each);
            codes << printed;
        }
    }

    // Two desks saving books of one category at the same moment: every shelf code once,
    // numbered without a gap, in the processes' output and in the file. Should one desk
    // have finished before the other began (a busy machine), the round proves nothing
    // about saving at once and runs again with another category.
    void twoDesksNeverShareShelfCode() {
        // Thirty books a desk, and five categories below for at most five rounds. A fresh category
        // each time makes the ordinals start at 1 again, whatever earlier rounds stored.
        constexpr int kEach = 30;
        const QList<int> categories = {4, 5, 6, 7, 8};
        addCategories(categories);
        bool overlapped = false;
        int rounds = 0;
        for (int category : categories) {
            ++rounds;
            QList<QStringList> codes;
            runTwoDesks(category, kEach, codes);
            // A check that failed in runTwoDesks() has ended only that function; going on would
            // judge missing or incomplete codes.
            if (QTest::currentTestFailed())
                return;
            // The part after "-" as a number: "4-17" gives 17. Compared as text, 4-10 would come
            // before 4-2.
            auto ordinal = [](const QString& code) { return code.section('-', 1).toInt(); };
            QStringList all;
            for (const QStringList& own : codes) {
                // Each desk's own codes rise.
                for (int j = 1; j < own.size(); ++j)
                    QVERIFY2(ordinal(own[j - 1]) < ordinal(own[j]), qPrintable(own.join(' ')));
                all << own;
            }
            // For category 4 these are 4-1 to 4-60. Comparing the sorted codes with this list
            // finds a code given twice as well as a gap, since either would push another number
            // out.
            QStringList expected;
            for (int n = 1; n <= 2 * kEach; ++n)
                expected << QStringLiteral("%1-%2").arg(category).arg(n);
            std::sort(all.begin(), all.end(),
                      [&](const QString& a, const QString& b) { return ordinal(a) < ordinal(b); });
            QCOMPARE(all, expected);
            // The desks' output is only what they say they stored; this count and the next look at
            // the file itself. The first finds lost books, the second codes shared by two rows.
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE kategori = ?"),
                                 {category})
                         .toInt(),
                     2 * kEach);
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(DISTINCT raf) FROM kitap WHERE "
                                                "kategori = ?"),
                                 {category})
                         .toInt(),
                     2 * kEach);
            // Saving at once: neither desk's codes came in one block.
            if (ordinal(codes[0].first()) < ordinal(codes[1].last()) &&
                ordinal(codes[1].first()) < ordinal(codes[0].last())) {
                overlapped = true;
                break;
            }
        }
        QVERIFY2(overlapped, "the two desks never saved at the same time");
        // This desk, after a refresh, counts both desks' books.
        const int last = categories[rounds - 1];
        bag->kitaptb->Refresh();
        Form7->Show();
        QVERIFY(startAdding(last));
        QCOMPARE(save(), QStringLiteral("%1-%2").arg(last).arg(2 * kEach + 1));
    }
};

// Provides main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The class is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(KitapTest)
#include "tst_forms_kitap.moc"
