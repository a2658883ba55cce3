// Nothing typed is lost or lands on the wrong record, and the keyboard alone runs the
// desk: a panel keeps the record it began with, Esc takes back what was typed (panels,
// consoles, grid rows), closing the program asks about work in entry, and the cursor
// starts where the typing starts. Through the real windows, on a file and on a server.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/parola.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit11.h"
#include "forms/Unit3.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "pencere_testi.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "testsupport.h"
#include "uitest.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// One register as these tests drive it.
struct Register {
    QString window, table;
    QString add, change, addPanel, editPanel, addSave, editSave;
    QString addFirst, editFirst; // the box the cursor starts in
    QString textColumn;          // what the add panel's first box writes
    QString editColumn;          // and the change panel's
};

const QList<Register>& registers() {
    static const QList<Register> all = {
        {"Form6", "kategori", "Button2", "Button3", "Panel1", "Panel1", "Button1", "Button1",
         "DBEdit1", "DBEdit1", "ad", "ad"},
        {"Form7", "kitap", "Button1", "Button2", "Panel1", "Panel2", "Button7", "Button8",
         "DBEdit1", "DBEdit6", "ad", "ad"},
        {"Form8", "uye", "Button1", "Button2", "Panel1", "Panel2", "Button7", "Button8", "DBEdit1",
         "DBEdit5", "ad_soyad", "ad_soyad"},
        {"Form9", "personel", "Button2", "Button3", "Panel1", "Panel2", "Button1", "Button8",
         "DBEdit1", "DBEdit12", "ad_soyad", "nick"},
    };
    return all;
}

Register registerNamed(const QString& window) {
    for (const Register& r : registers())
        if (r.window == window)
            return r;
    return {};
}

ui::Form* windowNamed(const QString& name) {
    for (ui::Form* w : QList<ui::Form*>{Form6, Form7, Form8, Form9, Form10})
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

db::Table* tableNamed(const QString& name) {
    for (db::Table* t : {bag->kategoritb, bag->kitaptb, bag->uyetb, bag->personeltb})
        if (t->TableName() == name)
            return t;
    return nullptr;
}

// A key as the user presses it: to whatever has the keyboard focus.
void press(int key) {
    QWidget* to = QApplication::focusWidget();
    QVERIFY2(to, "nothing has the keyboard focus");
    QTest::keyClick(to, static_cast<Qt::Key>(key));
    QCoreApplication::processEvents();
}

// Picks the list's first entry as the user does, with the arrow key.
void chooseFirst(QComboBox* combo) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
}

QString focusName() {
    const QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(hiçbiri)");
}

} // namespace

class KlavyeTest : public PencereTesti {
    Q_OBJECT

    // Category 1 "Roman"; three rows in every register, named "<table> 1".."<table> 3"
    // (categories 1..3 by number).
    void fixture() {
        for (int i = 1; i <= 3; ++i)
            tdb->exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"),
                      {i, i == 1 ? QStringLiteral("Roman") : QStringLiteral("kategori %1").arg(i)});
        for (int i = 1; i <= 3; ++i) {
            tdb->exec(QStringLiteral("INSERT INTO kitap (ad, kategori, raf, giris_tarih) VALUES "
                                     "(?, 1, ?, '01.01.2020')"),
                      {QStringLiteral("kitap %1").arg(i), QStringLiteral("1-%1").arg(i)});
            tdb->exec(QStringLiteral("INSERT INTO uye (ad_soyad, kayit_tarih) VALUES (?, "
                                     "'01.01.2020')"),
                      {QStringLiteral("uye %1").arg(i)});
            tdb->exec(QStringLiteral("INSERT INTO personel (ad_soyad, giris_tarih) VALUES (?, "
                                     "'01.01.2020')"),
                      {QStringLiteral("personel %1").arg(i)});
        }
        for (db::Table* t : {bag->kategoritb, bag->kitaptb, bag->uyetb, bag->personeltb})
            t->Refresh();
    }
    QString rowsOf(const QString& table) const {
        return tdb->rows(QStringLiteral("SELECT * FROM %1 ORDER BY no").arg(table));
    }
    static void addRegisterRows() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("adding");
        for (const Register& r : registers()) {
            QTest::newRow(qPrintable(r.window + QStringLiteral(" add"))) << r.window << true;
            QTest::newRow(qPrintable(r.window + QStringLiteral(" change"))) << r.window << false;
        }
    }
    // Opens the add or change panel on the register's second row; the cursor is in the
    // panel's first box.
    ui::Panel* openPanel(const Register& r, bool adding) {
        ui::Form* w = windowNamed(r.window);
        if (!uitest::showActive(w))
            return nullptr;
        tableNamed(r.table)->MoveTo(1);
        if (!uitest::click(w, adding ? r.add : r.change))
            return nullptr;
        return uitest::find<ui::Panel>(w, adding ? r.addPanel : r.editPanel);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        uygulama::olustur();
        fixture();
    }
    void cleanup() { kaldir(); }

    // While a panel is up, no click on the grid or the navigator moves away from its
    // record, nor does the data layer itself; its save writes only that record. (The
    // walk that found it: "EKLE", a click on a book in the grid, a title typed, "KAYDET"
    // overwrote that book and added none.)
    void panelKeepsItsRecord_data() { addRegisterRows(); }
    void panelKeepsItsRecord() {
        QFETCH(QString, window);
        QFETCH(bool, adding);
        const Register r = registerNamed(window);
        db::Table* t = tableNamed(r.table);
        const QString before = rowsOf(r.table);
        // What the change panel's first box holds on the second row ("" for none).
        const QString rawBefore =
            tdb->rows(QStringLiteral("SELECT %1 FROM %2 WHERE no = 2").arg(r.editColumn, r.table));
        const QString firstBefore = rawBefore == QLatin1String("-") ? QString() : rawBefore;
        ui::Panel* panel = openPanel(r, adding);
        QVERIFY(panel && panel->isVisible());
        ui::Form* w = windowNamed(window);
        auto* grid = uitest::find<ui::DBGrid>(w, QStringLiteral("DBGrid1"));
        auto* navigator = uitest::find<ui::DBNavigator>(w, QStringLiteral("DBNavigator1"));
        QVERIFY(!grid->isEnabled());
        QVERIFY(!navigator->isEnabled());

        const int at = t->RecNo();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, 1)).center());
        QVERIFY(!uitest::click(navigator, QStringLiteral("Next")));
        QCOMPARE(t->RecNo(), at);
        // Nor can anything else in the program leave it behind.
        QVERIFY_THROWS_EXCEPTION(db::Error, t->MoveTo(2));
        QVERIFY_THROWS_EXCEPTION(db::Error, t->Refresh());
        QCOMPARE(t->state(), adding ? db::State::Insert : db::State::Edit);
        QCOMPARE(boxes->count(), 0);

        uitest::typeFocused(QStringLiteral("Yeni Ad"));
        if (window == QLatin1String("Form7") && adding)
            chooseFirst(uitest::find<QComboBox>(w, QStringLiteral("DBLookupComboBox1")));
        if (window == QLatin1String("Form6") && adding)
            uitest::type(uitest::find<QLineEdit>(w, QStringLiteral("DBEdit2")),
                         QStringLiteral("9"));
        QVERIFY(uitest::click(w, adding ? r.addSave : r.editSave));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(!panel->isVisible());
        QVERIFY(grid->isEnabled());
        QVERIFY(navigator->isEnabled());

        const int rows = tdb->count(r.table);
        QCOMPARE(rows, adding ? 4 : 3);
        // The rows the panel did not begin with are as they were.
        const QString third =
            tdb->rows(QStringLiteral("SELECT * FROM %1 WHERE no = 3").arg(r.table));
        QVERIFY(before.contains(third));
        const QString second =
            tdb->rows(QStringLiteral("SELECT %1 FROM %2 WHERE no = 2").arg(r.editColumn, r.table));
        QCOMPARE(second, adding ? rawBefore : firstBefore + QStringLiteral("Yeni Ad"));
        if (adding) {
            const QString added = tdb->rows(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY no DESC").arg(r.textColumn, r.table));
            QVERIFY2(added.startsWith(QStringLiteral("Yeni Ad;")), qPrintable(added));
        }
    }

    // A new record is stamped by its add panel's save and never by anything else; a
    // changed one keeps its stamp.
    void stampOnlyWhenAdding_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("kitap") << "Form7"
                               << "giris_tarih, raf";
        QTest::newRow("uye") << "Form8"
                             << "kayit_tarih";
        QTest::newRow("personel") << "Form9"
                                  << "giris_tarih";
    }
    void stampOnlyWhenAdding() {
        QFETCH(QString, window);
        QFETCH(QString, stamp);
        const Register r = registerNamed(window);
        ui::Form* w = windowNamed(window);
        for (const bool adding : {false, true}) {
            ui::Panel* panel = openPanel(r, adding);
            QVERIFY(panel);
            uitest::typeFocused(QStringLiteral("x"));
            if (window == QLatin1String("Form7") && adding)
                chooseFirst(uitest::find<QComboBox>(w, QStringLiteral("DBLookupComboBox1")));
            QVERIFY(uitest::click(w, adding ? r.addSave : r.editSave));
            QCOMPARE(boxes->errors(), 0);
        }
        const QString today = tarih::bugun();
        QCOMPARE(tdb->rows(QStringLiteral("SELECT %1 FROM %2 WHERE no = 2").arg(stamp, r.table)),
                 window == QLatin1String("Form7") ? QStringLiteral("01.01.2020/1-2")
                                                  : QStringLiteral("01.01.2020"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT %1 FROM %2 WHERE no = 4").arg(stamp, r.table)),
                 window == QLatin1String("Form7") ? today + QStringLiteral("/1-4") : today);
    }

    // Esc in a panel takes back what was typed and hides it; nothing is stored, and the
    // register can be used at once.
    void escInPanelStoresNothing_data() { addRegisterRows(); }
    void escInPanelStoresNothing() {
        QFETCH(QString, window);
        QFETCH(bool, adding);
        const Register r = registerNamed(window);
        const QString before = rowsOf(r.table);
        ui::Panel* panel = openPanel(r, adding);
        QVERIFY(panel);
        QCOMPARE(focusName(), adding ? r.addFirst : r.editFirst);
        uitest::typeFocused(QStringLiteral("yazılan"));
        press(Qt::Key_Tab);
        press(Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        db::Table* t = tableNamed(r.table);
        QCOMPARE(t->state(), db::State::Browse);
        QCOMPARE(rowsOf(r.table), before);
        QCOMPARE(t->RecordCount(), 3);
        t->MoveTo(2); // free again
        QCOMPARE(t->RecNo(), 2);
        QCOMPARE(boxes->count(), 0);
    }

    // Enter goes from box to box and, in the last one, saves.
    void enterWalksThePanel_data() { addRegisterRows(); }
    void enterWalksThePanel() {
        QFETCH(QString, window);
        QFETCH(bool, adding);
        const Register r = registerNamed(window);
        ui::Panel* panel = openPanel(r, adding);
        QVERIFY(panel);
        QStringList visited;
        for (int i = 0; i < 12 && panel->isVisible(); ++i) {
            QWidget* box = QApplication::focusWidget();
            QVERIFY(box && panel->isAncestorOf(box));
            visited << box->objectName();
            if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->currentIndex() < 0)
                press(Qt::Key_Down); // the first category, or role
            else if (qobject_cast<QLineEdit*>(box) && i == 0)
                uitest::typeFocused(QStringLiteral("Klavye"));
            else if (window == QLatin1String("Form6") && adding) // the category's number
                uitest::typeFocused(QStringLiteral("9"));
            press(Qt::Key_Return);
        }
        QVERIFY2(!panel->isVisible(), qPrintable(visited.join(QLatin1Char(' '))));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(visited.size() >= 2);
        QCOMPARE(tdb->count(r.table), adding ? 4 : 3);
        QVERIFY(rowsOf(r.table).contains(QStringLiteral("Klavye")));
    }

    // In a grid, Esc takes back the row's changes, also a letter typed into a number
    // cell, which could otherwise be neither stored nor left.
    void escInGridTakesBackTheRow_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter in a number cell") << "kategori"
                                                 << "abc";
        QTest::newRow("text cell") << "ad"
                                   << "değişti";
    }
    void escInGridTakesBackTheRow() {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        ui::Form* w = Form7;
        QVERIFY(uitest::showActive(w));
        auto* grid = uitest::find<ui::DBGrid>(w, QStringLiteral("DBGrid1"));
        db::Table* t = bag->kitaptb;
        const QString before = rowsOf(QStringLiteral("kitap"));
        t->MoveTo(0);
        const int col = QStringList{"no", "ad", "kategori"}.indexOf(column);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, col));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        uitest::typeFocused(typed);
        uitest::commitEditor(editor);
        const int errorsAfterTyping = boxes->errors();
        // Moving on fails for the letters (one box each time), but Esc ends it.
        press(Qt::Key_Escape);
        QCOMPARE(t->state(), db::State::Browse);
        QCOMPARE(rowsOf(QStringLiteral("kitap")), before);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, 1)).center());
        QCOMPARE(t->RecNo(), 2);
        QCOMPARE(boxes->errors(), errorsAfterTyping);
        QCOMPARE(rowsOf(QStringLiteral("kitap")), before);
    }

    // Esc in the lending console drops the pending loan; in the return console it just
    // hides. Enter goes book, member, "KİTABI VER".
    void consoles() {
        QVERIFY(uitest::showActive(Form10));
        const QString loans = tdb->rows(QStringLiteral("SELECT * FROM islem"));
        auto* lend = uitest::find<ui::Panel>(Form10, QStringLiteral("Panel1"));
        auto* back = uitest::find<ui::Panel>(Form10, QStringLiteral("Panel2"));
        auto* grid = uitest::find<ui::DBGrid>(Form10, QStringLiteral("DBGrid1"));

        QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
        QCOMPARE(focusName(), QStringLiteral("DBEdit1"));
        QVERIFY(!grid->isEnabled());
        uitest::typeFocused(QStringLiteral("1"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("DBEdit2"));
        uitest::typeFocused(QStringLiteral("2"));
        press(Qt::Key_Escape);
        QVERIFY(!lend->isVisible());
        QVERIFY(grid->isEnabled());
        QCOMPARE(bag->islemtb->state(), db::State::Browse);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT * FROM islem")), loans);

        QVERIFY(uitest::click(Form10, QStringLiteral("Button4")));
        QCOMPARE(focusName(), QStringLiteral("Edit2"));
        uitest::typeFocused(QStringLiteral("3"));
        press(Qt::Key_Escape);
        QVERIFY(!back->isVisible());
        QCOMPARE(boxes->count(), 0);

        // And with Enter alone the loan is given, then taken back.
        QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
        uitest::typeFocused(QStringLiteral("1"));
        press(Qt::Key_Return);
        uitest::typeFocused(QStringLiteral("2"));
        press(Qt::Key_Return);
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!lend->isVisible());
        QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no, uye_no, iade_tarih FROM islem")),
                 QStringLiteral("1/2/0"));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button4")));
        uitest::typeFocused(QStringLiteral("1"));
        press(Qt::Key_Return);
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT iade_tarih FROM islem")), tarih::bugun());
    }

    // "OTOMASYONU KAPAT" with a record in entry asks; each answer does what it says.
    void closingAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("books");
        QTest::newRow("Evet: saved") << int(ui::Answer::Yes) << true << 4;
        QTest::newRow("Hayır: dropped") << int(ui::Answer::No) << true << 3;
        QTest::newRow("Vazgeç: stays") << int(ui::Answer::Cancel) << false << 3;
    }
    void closingAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, books);
        Form3->Show();
        ui::Panel* panel = openPanel(registerNamed(QStringLiteral("Form7")), true);
        QVERIFY(panel);
        uitest::typeFocused(QStringLiteral("Kapanırken"));
        chooseFirst(uitest::find<QComboBox>(Form7, QStringLiteral("DBLookupComboBox1")));
        boxes->answer(static_cast<ui::Answer>(answer));
        QVERIFY(uitest::click(Form3, QStringLiteral("Button6")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().buttons, ui::Buttons::YesNoCancel);
        QCOMPARE(boxes->last().defaultButton, ui::Answer::Cancel);
        QVERIFY(boxes->last().text.contains(QStringLiteral("Kitaplar")));
        QCOMPARE(Form3->isVisible(), !closed);
        QCOMPARE(panel->isVisible(), !closed);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), books);
        if (books == 4)
            QCOMPARE(tdb->rows(QStringLiteral("SELECT ad, raf FROM kitap WHERE no = 4")),
                     QStringLiteral("Kapanırken/1-4"));
    }

    // Without work in entry the program closes at once, asking nothing.
    void closingWithoutWorkAsksNothing() {
        Form3->Show();
        QVERIFY(uitest::showActive(Form7));
        QVERIFY(uitest::click(Form3, QStringLiteral("Button6")));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form3->isVisible());
    }

    // A newcomer with the keyboard alone: signs in, adds a book, lends it and takes it
    // back; the search window starts in its text box.
    void newcomerWithKeyboardAlone() {
        tdb->exec(QStringLiteral("INSERT INTO personel (ad_soyad, gorev, nick, sifre) VALUES "
                                 "('Yeni Görevli', 1, 'yeni', ?)"),
                  {parola::ozetle(QStringLiteral("Parola-2026"))});
        QVERIFY(uitest::showActive(Form1));
        QCOMPARE(focusName(), QStringLiteral("Edit1"));
        uitest::typeFocused(QStringLiteral("yeni"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Edit2"));
        uitest::typeFocused(QStringLiteral("Parola-2026"));
        press(Qt::Key_Return);
        QVERIFY(Form3->isVisible());
        QCOMPARE(boxes->count(), 0);

        // The book register: "EKLE" with Enter, the boxes with Enter, a category with
        // the arrow key.
        QVERIFY(uitest::showActive(Form7));
        auto* add = uitest::find<QPushButton>(Form7, QStringLiteral("Button1"));
        add->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("DBEdit1"));
        uitest::typeFocused(QStringLiteral("Çalıkuşu"));
        press(Qt::Key_Return);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        uitest::typeFocused(QStringLiteral("Reşat Nuri"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(boxes->errors(), 0);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, ad, yazar, raf FROM kitap WHERE no = 4")),
                 QStringLiteral("4/Çalıkuşu/Reşat Nuri/1-4"));

        // A half-typed entry is left with Esc.
        press(Qt::Key_Tab); // from the grid to the bar
        auto* change = uitest::find<QPushButton>(Form7, QStringLiteral("Button2"));
        change->setFocus();
        press(Qt::Key_Return);
        uitest::typeFocused(QStringLiteral(" yarım"));
        press(Qt::Key_Escape);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT count(*) FROM kitap WHERE ad LIKE ?"),
                           {QStringLiteral("%yarım%")}),
                 QStringLiteral("0"));

        QVERIFY(uitest::showActive(Form11));
        QCOMPARE(focusName(), QStringLiteral("Edit1"));
    }
};

QTEST_MAIN(KlavyeTest)
#include "tst_forms_klavye.moc"
