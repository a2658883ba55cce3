// Field edits and lookup drop-downs bound to real tables.

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/dbcontrols.h"
#include "testsupport.h"
#include "uitest.h"

#include <QAbstractItemView>

namespace {

// Each test makes its own Library, so no rows carry over from one test to the next. The connection
// is declared after the file and is therefore destroyed before it; keep that order.
struct Library {
    TestDb file;
    db::Connection connection;
    Library() { connection.Open(file.path()); }
    // Gives the keys 1 to 3 that the tests below spell out as numbers. It has to run before a
    // table is opened if that table is to start on "Roman".
    void categories() const {
        file.exec("INSERT INTO kategori (no, ad) VALUES (1, 'Roman'), (2, 'Şiir'), (3, 'Tarih')");
    }
    // Asks the database rather than the table under test, so a change still pending in a data set
    // does not show up here.
    QString categoryName(int no) const {
        return file.scalar("SELECT ad FROM kategori WHERE no = ?", {no}).toString();
    }
};

// Typed text replaces a selection, so after Ctrl+A the new text becomes the whole content instead
// of being inserted at the cursor.
void selectAllAndType(QLineEdit* edit, const QString& text) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    uitest::type(edit, text);
}

} // namespace

class TestUiDbEdit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function; boxes_ lives as long as the test object and
    // is shared by them all.
    void init() { ui::app().resetScript(); }
    void editShowsCurrentRowAndFollowsDataSet();
    void typingEditsFieldUntilStoredOrCancelled();
    void typingIntoEmptyTableStartsNewRow();
    void passwordEditMasksEveryCharacter();
    void writeOnlyEditNeverShowsStoredValue();
    void hiddenEditsSetByCodeAreStored();
    void editOnReadOnlyDataSet();
    void lookupShowsNamesAndChoosingSetsKey();
    void lookupFollowsListChanges();

private:
    uitest::Boxes boxes_;
};

// After each step on the table or the source the edit is read without being told anything, so the
// new text can only have come through the data source.
void TestUiDbEdit::editShowsCurrentRowAndFollowsDataSet() {
    Library lib;
    lib.categories();
    lib.file.exec("INSERT INTO uye (ad_soyad) VALUES ('Ayşe Güneş')");
    db::Table t(&lib.connection, "kategori");
    db::Table other(&lib.connection, "gorev"); // has "ad" too
    db::DataSource source(&t);
    QWidget window;
    ui::DBEdit* ad = ui::dbEdit(&window, "DBEdit1", {10, 10, 120, 21}, &source, "ad");
    QCOMPARE(ad->text(), QString()); // closed
    t.Open();
    QCOMPARE(ad->text(), QStringLiteral("Roman"));
    t.Next();
    QCOMPARE(ad->text(), QStringLiteral("Şiir"));
    t.Close();
    QCOMPARE(ad->text(), QString());
    t.Open();
    QCOMPARE(ad->text(), QStringLiteral("Roman"));

    other.Open();
    // The move happens before the source is switched, so the edit must take up the row the new
    // data set is already on. No row was added to this table here; the test needs one to be there
    // from the start.
    other.Last();
    source.setDataSet(&other);
    QCOMPARE(ad->text(), other.FieldByName("ad").AsString());
    // Without this, the comparison above would also pass if both sides were empty.
    QVERIFY(!ad->text().isEmpty());
    source.setDataSet(nullptr);
    QCOMPARE(ad->text(), QString());
}

void TestUiDbEdit::typingEditsFieldUntilStoredOrCancelled() {
    Library lib;
    lib.categories();
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    QWidget window;
    ui::DBEdit* ad = ui::dbEdit(&window, "DBEdit1", {10, 10, 120, 21}, &source, "ad");

    // The first key press starts the change; the cursor stays where the user typed.
    QTest::keyClick(ad, Qt::Key_Home);
    // Home puts the cursor before "Roman", so this key gives "ŞRoman" and at the same time moves
    // the table from browsing to editing.
    uitest::type(ad, QStringLiteral("Ş"));
    QCOMPARE(t.state(), db::State::Edit);
    // The second key shows that starting the change did not move the cursor: had it jumped to the
    // end, the text would be "ŞRomana" and not "ŞaRoman".
    uitest::type(ad, QStringLiteral("a"));
    QCOMPARE(ad->text(), QStringLiteral("ŞaRoman"));
    QCOMPARE(t.FieldByName("ad").AsString(), QStringLiteral("ŞaRoman"));
    // Typing reaches the field at once but the database only on Post, so the old name is still
    // stored.
    QCOMPARE(lib.categoryName(1), QStringLiteral("Roman"));

    t.Cancel();
    QCOMPARE(ad->text(), QStringLiteral("Roman"));

    // Cancel ended the first change; typing has to start a second one with no call to Edit.
    selectAllAndType(ad, QStringLiteral("Gezi ve Anı"));
    t.Post();
    QCOMPARE(lib.categoryName(1), QStringLiteral("Gezi ve Anı"));
    QCOMPARE(ad->text(), QStringLiteral("Gezi ve Anı"));
    QCOMPARE(boxes_.errors(), 0);
}

// With no row to change, the first key must open an insert rather than an edit.
void TestUiDbEdit::typingIntoEmptyTableStartsNewRow() {
    Library lib;
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    QWidget window;
    ui::DBEdit* no = ui::dbEdit(&window, "no", {10, 10, 120, 21}, &source, "no");
    ui::DBEdit* ad = ui::dbEdit(&window, "ad", {10, 40, 120, 21}, &source, "ad");
    uitest::type(ad, QStringLiteral("Öykü"));
    QCOMPARE(t.state(), db::State::Insert);
    QCOMPARE(ad->text(), QStringLiteral("Öykü"));
    // The second edit shares the source, so its text joins the row already being inserted. The
    // post then stores 7 and "Öykü" together.
    uitest::type(no, QStringLiteral("7"));
    t.Post();
    QCOMPARE(lib.categoryName(7), QStringLiteral("Öykü"));
    QCOMPARE(boxes_.errors(), 0);
}

void TestUiDbEdit::passwordEditMasksEveryCharacter() {
    Library lib;
    lib.file.exec("INSERT INTO personel (nick, sifre) VALUES ('ali', '')");
    db::Table t(&lib.connection, "personel");
    db::DataSource source(&t);
    t.Open();
    QWidget window;
    ui::DBEdit* sifre =
        ui::dbEdit(&window, "DBEdit8", {10, 10, 120, 21}, &source, "sifre", {.password = true});
    // The blanks, the "ş" and the digit are there so that a mask passing over any kind of
    // character is noticed. The text has 13 characters, so 13 mask characters must be displayed.
    const QString secret = QStringLiteral("gizli şifre 1");
    uitest::type(sifre, secret);
    QCOMPARE(t.FieldByName("sifre").AsString(), secret);
    const QString shown = sifre->displayText();
    QCOMPARE(shown.size(), secret.size());
    for (const QChar ch : shown)
        QVERIFY2(ch == shown.at(0) && !secret.contains(ch), qPrintable(shown));
}

// A write-only edit shows what is typed in this entry and nothing of the stored
// value: not when browsing, not when the row is opened for change, not after saving.
void TestUiDbEdit::writeOnlyEditNeverShowsStoredValue() {
    Library lib;
    lib.file.exec("INSERT INTO personel (nick, sifre) VALUES ('ali', 'saklı özet')");
    db::Table t(&lib.connection, "personel");
    db::DataSource source(&t);
    t.Open();
    QWidget window;
    ui::DBEdit* sifre =
        ui::dbEdit(&window, "DBEdit13", {10, 10, 120, 21}, &source, "sifre", {.password = true});
    sifre->setWriteOnly(true);
    QCOMPARE(sifre->text(), QString());
    // Opening the row for change is a moment when an ordinary edit would show the stored value.
    t.Edit();
    QCOMPARE(sifre->text(), QString());
    uitest::type(sifre, QStringLiteral("yeni"));
    QCOMPARE(sifre->text(), QStringLiteral("yeni"));
    QCOMPARE(t.FieldByName("sifre").AsString(), QStringLiteral("yeni"));
    t.Cancel();
    QCOMPARE(sifre->text(), QString());
    t.Insert();
    QCOMPARE(sifre->text(), QString());
    t.Cancel();
    t.Edit();
    // After this post the field holds "x", yet the edit must go back to empty: what was typed
    // counts as a stored value from then on.
    uitest::type(sifre, QStringLiteral("x"));
    t.Post();
    QCOMPARE(sifre->text(), QString());
    QCOMPARE(boxes_.errors(), 0);
}

// The windows fill fields nobody sees through hidden edits, then store the row.
void TestUiDbEdit::hiddenEditsSetByCodeAreStored() {
    Library lib;
    lib.categories();
    db::Table t(&lib.connection, "kategori");
    db::DataSource source(&t);
    t.Open();
    QWidget window;
    ui::DBEdit* no =
        ui::dbEdit(&window, "DBEdit1", {10, 10, 50, 21}, &source, "no", {.visible = false});
    ui::DBEdit* ad = ui::dbEdit(&window, "DBEdit2", {10, 40, 50, 21}, &source, "ad");
    // A child of a window that is not shown is never visible, so the check on the next line means
    // something only after this call.
    window.show();
    QVERIFY(!no->isVisible());

    t.Insert();
    no->SetText(QStringLiteral("12"));
    ad->SetText(QStringLiteral("Güldürü"));
    t.Post();
    QCOMPARE(lib.categoryName(12), QStringLiteral("Güldürü"));

    // On a browsing row SetText starts the change itself.
    t.Last();
    // The key is read from the row, so the check below does not depend on which row Last lands on.
    const int key = t.FieldByName("no").AsInteger();
    ad->setVisible(false);
    ad->SetText(QStringLiteral("Tarih (yeni)"));
    QCOMPARE(t.state(), db::State::Edit);
    t.Post();
    QCOMPARE(lib.categoryName(key), QStringLiteral("Tarih (yeni)"));
    QVERIFY(!no->isVisible());
}

// Two ways in, two outcomes: typed keys are ignored without a change of text, while SetText from
// code throws db::Error. Neither takes the query out of browsing.
void TestUiDbEdit::editOnReadOnlyDataSet() {
    Library lib;
    lib.categories();
    db::Query q(&lib.connection);
    q.SetCommandText("SELECT no, ad FROM kategori ORDER BY no");
    db::DataSource source(&q);
    q.Open();
    QWidget window;
    ui::DBEdit* ad = ui::dbEdit(&window, "DBEdit1", {10, 10, 120, 21}, &source, "ad");
    QCOMPARE(ad->text(), QStringLiteral("Roman"));
    QVERIFY(ad->isReadOnly());
    uitest::type(ad, QStringLiteral("x"));
    QCOMPARE(ad->text(), QStringLiteral("Roman"));
    QVERIFY_THROWS_EXCEPTION(db::Error, ad->SetText(QStringLiteral("Yeni")));
    QCOMPARE(q.state(), db::State::Browse);
}

void TestUiDbEdit::lookupShowsNamesAndChoosingSetsKey() {
    Library lib;
    lib.categories();
    lib.file.exec("INSERT INTO kitap (ad, kategori) VALUES ('Kuyucaklı Yusuf', 1), "
                  "('Çile', 2), ('Yitik', 99)");
    db::Table kitap(&lib.connection, "kitap");
    db::Table kategori(&lib.connection, "kategori");
    db::DataSource kitapSource(&kitap);
    db::DataSource kategoriSource(&kategori);
    kitap.Open();
    kategori.Open();
    QWidget window;
    window.resize(300, 200);
    // The key is written to "kategori" of the book row; the list comes from the other source, with
    // "no" as the key and "ad" as the text shown.
    ui::DBLookupComboBox* combo =
        ui::dbLookupComboBox(&window, "DBLookupComboBox1", {10, 10, 150, 21}, &kitapSource,
                             "kategori", &kategoriSource, "no", "ad");
    QVERIFY(uitest::showActive(&window));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"Roman", "Şiir", "Tarih"}));
    QCOMPARE(combo->currentText(), QStringLiteral("Roman"));

    kitap.Next();
    QCOMPARE(combo->currentText(), QStringLiteral("Şiir"));
    kitap.Next(); // a key no category has
    QCOMPARE(combo->currentIndex(), -1);
    // The unmatched key 99 is not handed out; a caller gets an invalid value.
    QVERIFY(!combo->keyValue().isValid());

    // Choose "Tarih" from the open list with the mouse.
    kitap.First();
    // The list has to be open before the item's rectangle is asked for. Row 2, counted from zero,
    // is "Tarih", whose key is 3.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    QCOMPARE(combo->currentText(), QStringLiteral("Tarih"));
    QCOMPARE(kitap.state(), db::State::Edit);
    QCOMPARE(kitap.FieldByName("kategori").AsInteger(), 3);
    kitap.Post();
    QCOMPARE(lib.file.scalar("SELECT kategori FROM kitap WHERE ad = 'Kuyucaklı Yusuf'").toInt(), 3);

    // And with the keyboard.
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(kitap.FieldByName("kategori").AsInteger(), 2);
    // Cancel returns to the posted key 3, not to the 1 the book had at the start.
    kitap.Cancel();
    QCOMPARE(combo->currentText(), QStringLiteral("Tarih"));
    QCOMPARE(combo->keyValue().toInt(), 3);
    QCOMPARE(boxes_.errors(), 0);
}

// The book refers to category 4, which does not exist yet, so the drop-down starts with no choice
// even once its list is filled.
void TestUiDbEdit::lookupFollowsListChanges() {
    Library lib;
    lib.categories();
    lib.file.exec("INSERT INTO kitap (ad, kategori) VALUES ('Masumiyet Müzesi', 4)");
    db::Table kitap(&lib.connection, "kitap");
    db::Table kategori(&lib.connection, "kategori");
    db::DataSource kitapSource(&kitap);
    db::DataSource kategoriSource(&kategori);
    kitap.Open();
    QWidget window;
    ui::DBLookupComboBox* combo =
        ui::dbLookupComboBox(&window, "DBLookupComboBox1", {10, 10, 150, 21}, &kitapSource,
                             "kategori", &kategoriSource, "no", "ad");
    QCOMPARE(combo->count(), 0); // list closed
    kategori.Open();
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentIndex(), -1);

    kategori.Insert();
    kategori.FieldByName("no").SetAsInteger(4);
    kategori.FieldByName("ad").SetAsString(QStringLiteral("Çağdaş"));
    QCOMPARE(combo->count(), 3); // not stored yet
    kategori.Post();
    QCOMPARE(combo->count(), 4);
    // The book row was not touched; storing the category alone is enough for key 4 to find its
    // name.
    QCOMPARE(combo->currentText(), QStringLiteral("Çağdaş"));
}

QTEST_MAIN(TestUiDbEdit)
#include "tst_ui_dbedit.moc"
