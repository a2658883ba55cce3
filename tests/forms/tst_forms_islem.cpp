// The circulation window: its layout and consoles, lending and return with the book's
// lend status in step, refusals of books, members and numbers that cannot be lent,
// a loan never stored half, and writes that the file refuses or another desk holds up.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "pencere_testi.h"
#include "pgsunucu.h"
#include "testsupport.h"
#include "uitest.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <thread>

namespace {

// Ways in which a write can fail: another connection holds the database, the commit is turned
// down, or the update of the book's status fails after the loan row was already written. The last
// one shows whether both writes are undone together.
enum class Failure { Locked, CommitRefused, StatusRefused };
// Where the server goes away: before the button is pressed, or while the operation
// waits for another desk between its first write and its commit.
enum class Stop { BeforeClick, BetweenWrites };

// The caption of refusals that the window decides itself. The cases tell these from database
// errors through boxes->errors(), which stays 0 for a refusal. All texts below are compared in
// full, so they must follow any change of wording in the window.
const QString kDikkat = QStringLiteral("DİKKAT");
const QString kLent = QStringLiteral("Bu Kitap Zaten Ödünç Verilmiş!");
const QString kNotLent = QStringLiteral("Bu Kitabın İadesi Olamaz! Bu Kitap Verilmiş Gözükmüyor.");
const QString kNoBook = QStringLiteral("Bu Numarada Bir Kitap Yok!");
const QString kNoMember = QStringLiteral("Bu Numarada Bir Üye Yok!");
// Used for the book number of a lending and of a return alike; the member number has its own text.
const QString kBadBook =
    QStringLiteral("Kitap Numarası Geçersiz! Kitap Numarasını Yalnızca Rakamla Yazın.");
const QString kBadMember =
    QStringLiteral("Üye Numarası Geçersiz! Üye Numarasını Yalnızca Rakamla Yazın.");

} // namespace

// Lets these enums be the type of a test data column and be fetched again with QFETCH. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Stop)

class IslemTest : public PencereTesti {
    Q_OBJECT

    // Books 1..5 (durum as given for book 1, empty for the rest) and members 1..3.
    void fill(const QVariant& durumOfBook1 = {}) const {
        // The numbers are given and not left to the table, so that cases can rely on them: books 1
        // to 5 and members 1 to 3 exist, while book 6 and member 4 are the nearest that do not.
        // With no argument even book 1 has a NULL status, like a book never lent.
        for (int no = 1; no <= 5; ++no)
            tdb->exec(
                QStringLiteral("INSERT INTO kitap (no, ad, durum) VALUES (?, ?, ?)"),
                {no, QStringLiteral("Kitap %1").arg(no), no == 1 ? durumOfBook1 : QVariant()});
        for (int no = 1; no <= 3; ++no)
            tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (?, ?)"),
                      {no, QStringLiteral("Üye %1").arg(no)});
    }
    // A loan stored by another desk (or earlier); shown after a refresh.
    void storeLoan(int book, const QString& returned = QStringLiteral("0"),
                   const QVariant& flag = {}) const {
        // The row differs from what this desk writes: date 01.02.2026 and staff 4, against
        // 05.03.2026 and 7, so a check can tell whose loan it sees. A return date of "0" marks an
        // open loan. The book's status is not touched here, so a case that needs it set must do
        // that itself.
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no, gunu_dolan) VALUES ('01.02.2026', ?, 2, ?, 4, ?)"),
                  {returned, book, flag});
        // The insert bypasses the window's dataset, which would otherwise go on showing the rows
        // it had read before.
        bag->islemtb->Refresh();
    }
    // Returned as a QVariant so that an empty status stays distinct from 0; toInt() would turn
    // both into 0.
    QVariant durum(int book) const {
        return tdb->scalar(QStringLiteral("SELECT durum FROM kitap WHERE no = ?"), {book});
    }
    // Every loan row and every lend status, as text: to show that nothing changed.
    QString fileState() const {
        // Taken before an action and compared after it, this one text covers both tables that a
        // lending or return writes. The rows are sorted by number, so the text cannot differ
        // merely because the database returned them in another order.
        return tdb->rows(QStringLiteral("SELECT no, islem_tarih, iade_tarih, uye_no, kitap_no, "
                                        "personel_no, gunu_dolan FROM islem ORDER BY no")) +
               QStringLiteral(" | ") +
               tdb->rows(QStringLiteral("SELECT no, durum FROM kitap ORDER BY no"));
    }
    // "KİTAP ÇIKIŞI" and the two numbers typed; not given yet.
    bool beginLoan(const QString& book, const QString& member) {
        // Button1 opens the console over a new row in islemtb, and the two edits are bound to that
        // row, so typing already changes the dataset but not the database. The result is false if
        // the button could not be pressed or the console did not appear.
        if (!uitest::click(Form10, QStringLiteral("Button1")))
            return false;
        uitest::type(Form10->DBEdit1, book);
        uitest::type(Form10->DBEdit2, member);
        return Form10->Panel1->isVisible();
    }
    // Edit2 is a plain edit and not bound to a dataset, so a typed return number leaves no pending
    // row, unlike a typed loan.
    bool beginReturn(const QString& book) {
        if (!uitest::click(Form10, QStringLiteral("Button4")))
            return false;
        uitest::type(Form10->Edit2, book);
        return Form10->Panel2->isVisible();
    }
    // The texts as the grid shows them, six columns from no to personel_no; the gunu_dolan flag is
    // not among them and has to be read from the database.
    QStringList gridRow(int row) const {
        QStringList cells;
        auto* model = Form10->DBGrid1->model();
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(row, c).data().toString();
        return cells;
    }
    // The lending console still over its pending row with these texts.
    void checkPending(const QString& book, const QString& member) const {
        // Used after a refused or failed lending: the console is open, the dataset is still
        // inserting, and the typed numbers are in place, so the same button can be pressed again.
        // The field is compared as well as the edit, since the edit could keep a text that the row
        // has lost.
        QVERIFY(Form10->Panel1->isVisible());
        QCOMPARE(bag->islemtb->state(), db::State::Insert);
        QCOMPARE(Form10->DBEdit1->text(), book);
        QCOMPARE(Form10->DBEdit2->text(), member);
        QCOMPARE(bag->islemtb->FieldByName(QStringLiteral("kitap_no")).AsString(), book);
    }

private slots:
    // Every case runs on a file and on a server database.
    void initTestCase_data() { addEngineRows(); }
    // addEngineRows() supplies global data rows, so the functions below run again for each engine.
    // If the database cannot be set up, the reason is passed to QSKIP and the body is not run.
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        // Fixes the desk's clock at 5 March 2026 and its staff number at 7. Hence the "05.03.2026"
        // and 7 that the cases expect in stored loans.
        pencereleriKur(QDateTime(QDate(2026, 3, 5), QTime(10, 0)), 7);
    }
    void cleanup() { kaldir(); }

    // The rectangles are relative to the parent named in the row, so a control of a console is
    // measured from its group box and not from the form. The text column counts for labels and
    // buttons only; for other controls it is not compared.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hidden");
        // The row's name is also the object name by which the control is looked up, so it has to
        // match the form exactly.
        auto row = [](const char* name, const char* parent, QRect rect, const char* text = "",
                      bool hidden = false) {
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent) << rect
                                << QString::fromUtf8(text) << hidden;
        };
        row("Label7", "Form10", {216, 144, 74, 16}, "İŞLEMLER");
        row("Button1", "Form10", {16, 16, 97, 65}, "KİTAP ÇIKIŞI");
        row("DBGrid1", "Form10", {0, 168, 505, 417});
        row("DBNavigator1", "Form10", {136, 592, 225, 25});
        row("Button4", "Form10", {136, 16, 97, 65}, "KİTAP GİRİŞİ");
        row("Panel1", "Form10", {0, 0, 249, 129}, "", true);
        row("Label5", "Panel1", {48, 8, 160, 16}, "KİTAP ÇIKIŞ KONSOLU");
        row("GroupBox1", "Panel1", {0, 24, 249, 105});
        row("Label1", "GroupBox1", {8, 24, 106, 13}, "KİTAP NUMARASI");
        row("Label2", "GroupBox1", {8, 48, 95, 13}, "ÜYE NUMARASI");
        row("DBEdit1", "GroupBox1", {120, 24, 121, 21});
        row("DBEdit2", "GroupBox1", {120, 48, 121, 21});
        row("Button2", "GroupBox1", {80, 72, 75, 25}, "KİTABI VER");
        // This edit and the next two are bound to fields that the user does not type: staff
        // number, loan date and return date. They lie in the same strip as the button and stay
        // hidden.
        row("DBEdit5", "GroupBox1", {192, 72, 49, 21}, "", true);
        row("DBEdit7", "GroupBox1", {8, 72, 49, 21}, "", true);
        row("DBEdit3", "GroupBox1", {160, 72, 33, 21}, "", true);
        row("Panel2", "Form10", {0, 0, 249, 129}, "", true);
        row("Label3", "Panel2", {54, 8, 163, 16}, "KİTAP GİRİŞ KONSOLU");
        row("GroupBox2", "Panel2", {0, 24, 249, 105});
        row("Label4", "GroupBox2", {8, 24, 106, 13}, "KİTAP NUMARASI");
        row("Edit2", "GroupBox2", {120, 24, 121, 21});
        row("Edit4", "GroupBox2", {8, 64, 41, 21}, "", true);
        row("Button3", "GroupBox2", {80, 48, 75, 25}, "KİTABI AL");
        row("Button5", "Form10", {416, 0, 91, 25}, "FORMU KAPAT");
    }
    void layout() {
        // The positions do not depend on the database, so the server run would only repeat the
        // work.
        if (tdb->server())
            QSKIP("widgets only: the same on either engine");
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(bool, hidden);
        auto* w = uitest::find(Form10, name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->geometry(), rect);
        // isHidden() reads the control's own flag, while isVisible() would be false for everything
        // here because the form is never shown. So Panel1 counts as hidden, but Label5 inside it
        // does not.
        QCOMPARE(w->isHidden(), hidden);
        if (auto* label = qobject_cast<ui::Label*>(w)) {
            QCOMPARE(label->text(), text);
            QVERIFY(label->font().bold());
            // The window's title and the two console titles are larger and olive; the remaining
            // labels are black and 8 points.
            const bool title = name == "Label7" || name == "Label5" || name == "Label3";
            QCOMPARE(label->palette().color(QPalette::WindowText),
                     title ? ui::color::olive : ui::color::black);
            // The expected size comes from the same conversion that the forms use, so the check
            // does not depend on how points become pixels on this machine.
            QCOMPARE(label->font().pixelSize(), ui::qfont({.points = title ? 10 : 8}).pixelSize());
        }
        if (auto* button = qobject_cast<QPushButton*>(w))
            QCOMPARE(button->text(), text);
        if (qobject_cast<QGroupBox*>(w))
            QCOMPARE(w->palette().color(QPalette::Window), ui::color::olive);
        if (qobject_cast<ui::Panel*>(w))
            QCOMPARE(w->palette().color(QPalette::Window), ui::color::black);
    }

    void window() {
        QCOMPARE(Form10->objectName(), QStringLiteral("Form10"));
        QCOMPARE(Form10->windowTitle(), QStringLiteral("Form10"));
        QVERIFY(Form10->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form10->size(), QSize(828, 620));
        QCOMPARE(Form10->pos(), QPoint(250, 115));
        QCOMPARE(Form10->palette().color(QPalette::Window), ui::color::black);
        // The window is built but not shown; a case that presses its buttons has to show it first.
        QVERIFY(!Form10->isVisible());
        // Bottom to top; the return console lies over the lending console.
        const QObjectList children = Form10->children();
        // Qt paints siblings in the order of their parent's child list, so a later one covers an
        // earlier one. Both consoles have the same rectangle, and with both open the user must see
        // the return console, as lendTwiceThenReturn does.
        const QList<QWidget*> stacking = {Form10->Button1, Form10->DBGrid1, Form10->DBNavigator1,
                                          Form10->Button4, Form10->Panel1,  Form10->Panel2,
                                          Form10->Button5};
        for (int i = 1; i < stacking.size(); ++i)
            QVERIFY2(children.indexOf(stacking[i - 1]) < children.indexOf(stacking[i]),
                     qPrintable(stacking[i]->objectName()));

        QStringList titles;
        for (int c = 0; c < Form10->DBGrid1->model()->columnCount(); ++c)
            titles << Form10->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        // The grid leaves out gunu_dolan, so cases about that flag query the table.
        QCOMPARE(titles, (QStringList{"no", "islem_tarih", "iade_tarih", "uye_no", "kitap_no",
                                      "personel_no"}));
        QCOMPARE(Form10->DBGrid1->dataSource(), bag->islem);
        QCOMPARE(Form10->DBNavigator1->dataSource(), bag->islem);
        QVERIFY(!Form10->DBGrid1->isReadOnly());
        QVERIFY(Form10->DBGrid1->font().bold());
        QCOMPARE(Form10->DBGrid1->palette().color(QPalette::Base), ui::rgb(0xEAEAEA));
        QHeaderView* header = Form10->DBGrid1->horizontalHeader();
        QCOMPARE(header->palette().color(QPalette::Button), ui::rgb(0xCBF07D));
        QVERIFY(header->font().bold());
        // Edits and the fields they are bound to. DBEdit1 and DBEdit2 are the two numbers typed by
        // the user; if they were swapped, a loan would be stored with book and member exchanged.
        const QList<std::pair<QString, QString>> bound = {{"DBEdit1", "kitap_no"},
                                                          {"DBEdit2", "uye_no"},
                                                          {"DBEdit5", "personel_no"},
                                                          {"DBEdit7", "islem_tarih"},
                                                          {"DBEdit3", "iade_tarih"}};
        for (const auto& [name, field] : bound) {
            auto* edit = uitest::find<ui::DBEdit>(Form10, name);
            QVERIFY(edit);
            QCOMPARE(edit->dataSource(), bag->islem);
            QCOMPARE(edit->dataField(), field);
        }
        // The lookup dataset opens with its stored query; the update query has none.
        QCOMPARE(Form10->uyuz->connection(), bag->baglanti);
        QCOMPARE(Form10->uyuz->CommandText(), QStringLiteral("select * from kitap"));
        QVERIFY(Form10->uyuz->Active());
        QCOMPARE(Form10->Query1->connection(), bag->baglanti);
        // The update query starts with no text, while uyuz has its stored query and is already
        // open.
        QVERIFY(Form10->Query1->CommandText().isEmpty());
        QCOMPARE(Form10->DataSource1->dataSet(), Form10->Query1);
        QCOMPARE(Form10->DataSource2->dataSet(), Form10->uyuz);
    }

    // Hidden edits and the hidden console take no focus.
    void tabOrder_data() {
        // Each list begins at the first control of the opened console and ends at Button5, before
        // the focus would wrap around. The lending list goes from Button2 straight to Button4,
        // past the three hidden edits.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("lending console")
            << "Button1" << QStringList{"DBEdit1", "DBEdit2", "Button2", "Button4", "Button5"};
        QTest::newRow("return console")
            << "Button4" << QStringList{"Edit2", "Button3", "Button4", "Button5"};
    }
    void tabOrder() {
        if (tdb->server())
            QSKIP("widgets only: the same on either engine");
        QFETCH(QString, open);
        QFETCH(QStringList, order);
        fill();
        QVERIFY(uitest::showActive(Form10));
        QVERIFY(uitest::click(Form10, open));
        auto* first = uitest::find(Form10, order.first());
        // The starting point is set by hand, so the case checks the order of the stops and not
        // which control the console focuses when it opens.
        first->setFocus();
        QCOMPARE(QApplication::focusWidget(), first);
        QStringList seen{order.first()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, order);
    }

    // Only a lend status of 1 refuses a book; an open loan alone does not.
    void lend_data() {
        // The first column is the book's stored status before the lending. 0, NULL, 2 and -1 all
        // let it go out. The last rows set an open loan against the status, to show that the
        // status decides.
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<bool>("openLoan");
        QTest::addColumn<bool>("lent");
        QTest::newRow("durum 0") << QVariant(0) << false << true;
        QTest::newRow("durum empty, never lent") << QVariant() << false << true;
        QTest::newRow("durum 2") << QVariant(2) << false << true;
        QTest::newRow("durum -1") << QVariant(-1) << false << true;
        QTest::newRow("durum 1") << QVariant(1) << false << false;
        QTest::newRow("durum 1 with no open loan") << QVariant(1) << false << false;
        QTest::newRow("durum 1 with an open loan") << QVariant(1) << true << false;
        QTest::newRow("open loan but durum 0") << QVariant(0) << true << true;
        QTest::newRow("open loan but durum empty") << QVariant() << true << true;
    }
    void lend() {
        QFETCH(QVariant, before);
        QFETCH(bool, openLoan);
        QFETCH(bool, lent);
        fill(before);
        if (openLoan)
            storeLoan(1);
        // Counted after the optional open loan was stored, so the expected growth is exactly one
        // whether or not that loan exists.
        const int loans = tdb->count(QStringLiteral("islem"));
        const QString unchanged = fileState();
        Form10->Show();
        QVERIFY(beginLoan(QStringLiteral("1"), QStringLiteral("3")));
        // The console covers both commands.
        QVERIFY(Form10->Panel1->geometry().contains(Form10->Button1->geometry()));
        QVERIFY(Form10->Panel1->geometry().contains(Form10->Button4->geometry()));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        if (!lent) {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, kLent);
            QCOMPARE(boxes->last().caption, kDikkat);
            QCOMPARE(boxes->last().buttons, ui::Buttons::OK);
            // A refusal keeps the typed row pending and the file as it was. The user can correct
            // the number without starting over.
            checkPending(QStringLiteral("1"), QStringLiteral("3"));
            QCOMPARE(fileState(), unchanged);
            return;
        }
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form10->Panel1->isVisible());
        QCOMPARE(bag->islemtb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("islem")), loans + 1);
        const int no = tdb->scalar(QStringLiteral("SELECT max(no) FROM islem")).toInt();
        // Joins the row into one text: date, return marker, member, book, staff number and flag,
        // here 05.03.2026/0/3/1/7/unset. coalesce is needed because joining a NULL with || makes
        // the whole text NULL, and a new loan must have its flag unset.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT islem_tarih || '/' || iade_tarih || '/' || "
                                            "uye_no || '/' || kitap_no || '/' || personel_no || "
                                            "'/' || coalesce(gunu_dolan, 'unset') FROM islem "
                                            "WHERE no = ?"),
                             {no})
                     .toString(),
                 QStringLiteral("05.03.2026/0/3/1/7/unset"));
        QCOMPARE(durum(1), QVariant(1));
        // The grid shows the new loan at once.
        QCOMPARE(bag->islemtb->FieldByName(QStringLiteral("no")).AsInteger(), no);
        QCOMPARE(gridRow(bag->islemtb->RecNo()),
                 (QStringList{QString::number(no), "05.03.2026", "0", "3", "1", "7"}));
        // The other books are untouched.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE durum IS NOT NULL")),
                 QVariant(1));
    }

    // Lending, then lending again, then taking it back: the book follows each step.
    void lendTwiceThenReturn() {
        // One book passes through four presses: lent, refused to the next member, taken back, and
        // lent again from the row that stayed pending. The book's status goes NULL, 1, 1, 0, 1,
        // and the single box belongs to the refusal.
        fill();
        Form10->Show();
        QVERIFY(beginLoan(QStringLiteral("2"), QStringLiteral("1")));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        QCOMPARE(durum(2), QVariant(1));
        QVERIFY(beginLoan(QStringLiteral("2"), QStringLiteral("2")));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        QCOMPARE(boxes->last().text, kLent);
        QCOMPARE(tdb->count(QStringLiteral("islem")), 1);
        // The return console lies over the pending loan; the loan stays pending.
        QVERIFY(beginReturn(QStringLiteral("2")));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(!Form10->Panel2->isVisible());
        QCOMPARE(durum(2), QVariant(0));
        // There is one stored loan, since the pending one is not in the table yet. Its return date
        // "05.03.2026" followed by the flag "0" gives "05.03.20260".
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT iade_tarih || gunu_dolan FROM islem")),
                 QVariant(QStringLiteral("05.03.20260")));
        checkPending(QStringLiteral("2"), QStringLiteral("2"));
        // The same button that was refused before now succeeds, because the return has set the
        // status to 0. The box count stays at 1 and the table holds two loans.
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(tdb->count(QStringLiteral("islem")), 2);
        QCOMPARE(durum(2), QVariant(1));
    }

    // Each return closes the book's oldest open loan; the book counts as back only when
    // none is left. A loan the overdue pass never flagged is reset to '0' all the same.
    void returns_data() {
        // An empty entry is stored as a NULL flag, the state of a loan that was never marked; "1"
        // is a marked one. After the return both must read "0".
        QTest::addColumn<QStringList>("flags"); // one open loan of book 3 per entry
        QTest::newRow("one never-flagged loan") << QStringList{""};
        QTest::newRow("one flagged loan") << QStringList{"1"};
        QTest::newRow("two open loans") << QStringList{"", "1"};
        QTest::newRow("three open loans") << QStringList{"1", "", "1"};
    }
    void returns() {
        QFETCH(QStringList, flags);
        fill(1);
        tdb->exec(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = 3"));
        // The closed loan is older than the open ones. Choosing the oldest loan without looking at
        // the return date would pick this row and overwrite its date.
        storeLoan(3, QStringLiteral("10.01.2026")); // returned long ago
        storeLoan(4);                               // another book's open loan
        QList<int> open;
        // Loans are stored oldest first and their numbers noted in that order, so open[i] is the
        // one that return number i has to close.
        for (const QString& flag : flags) {
            storeLoan(3, QStringLiteral("0"), flag.isEmpty() ? QVariant() : QVariant(flag));
            open << tdb->scalar(QStringLiteral("SELECT max(no) FROM islem")).toInt();
        }
        Form10->Show();
        for (int i = 0; i < open.size(); ++i) {
            QVERIFY(beginReturn(QStringLiteral("3")));
            QVERIFY(uitest::click(Form10, QStringLiteral("Button3")));
            QCOMPARE(boxes->count(), 0);
            QVERIFY(!Form10->Panel2->isVisible());
            QVERIFY(Form10->Edit2->text().isEmpty());
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT iade_tarih || '/' || gunu_dolan FROM "
                                                "islem WHERE no = ?"),
                                 {open[i]})
                         .toString(),
                     QStringLiteral("05.03.2026/0"));
            // With three open loans the count goes 2, 1, 0. If one return closed all loans of the
            // book at once, the first round would already find 0.
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE kitap_no = 3 "
                                                "AND iade_tarih = '0'"))
                         .toInt(),
                     open.size() - i - 1);
            // While another loan of the book is open its status stays 1; it turns 0 with the last
            // return. For three loans the statuses are 1, 1, 0.
            QCOMPARE(durum(3), QVariant(i + 1 == open.size() ? 0 : 1));
            // The grid shows the return date through the refresh.
            bool shown = false;
            // The rows are searched for the expected content, so the check holds wherever the
            // closed loan stands after the refresh. Date, member and staff number still come from
            // storeLoan(), showing that the return changed nothing else in view.
            for (int r = 0; r < Form10->DBGrid1->model()->rowCount(); ++r)
                shown =
                    shown ||
                    gridRow(r) ==
                        QStringList{
                            QString::number(open[i]), "01.02.2026", "05.03.2026", "2", "3", "4"};
            QVERIFY(shown);
        }
        // The loan of book 4 and the status of book 1 are there to catch an update that reaches
        // beyond the returned book.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT iade_tarih FROM islem WHERE kitap_no = 4")),
                 QVariant(QStringLiteral("0")));
        QCOMPARE(durum(1), QVariant(1));
        // Nothing open is left: the next return is refused.
        QVERIFY(beginReturn(QStringLiteral("3")));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, kNotLent);
    }

    // A return needs an open loan; the lend status alone does not make one.
    void returnRefused_data() {
        // Three ways to have no open loan: a status of 1 without any loan row, a loan that already
        // has a return date, and a number that no book has. The last one also gets the "not lent"
        // text and not the "no such book" text of the lending.
        QTest::addColumn<QString>("book");
        QTest::newRow("lent status 1, no loan") << "1";
        QTest::newRow("only returned loans") << "2";
        QTest::newRow("no such book") << "99";
    }
    void returnRefused() {
        QFETCH(QString, book);
        fill(1);
        storeLoan(2, QStringLiteral("01.03.2026"));
        const QString unchanged = fileState();
        Form10->Show();
        QVERIFY(beginReturn(book));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, kNotLent);
        QCOMPARE(boxes->last().caption, kDikkat);
        QVERIFY(Form10->Panel2->isVisible());
        QCOMPARE(Form10->Edit2->text(), book);
        QCOMPARE(fileState(), unchanged);
    }

    // Numbers that are no 32-bit whole number, in any of the three places: a clear box,
    // nothing written, the row pending or the number kept.
    void badNumbers_data() {
        QTest::addColumn<int>("place"); // 0 lending book, 1 lending member, 2 return
        QTest::addColumn<QString>("text");
        // Twelve inputs in three places make 36 rows. 2147483648 is one above the largest 32-bit
        // number, 2147483647, which missingBookOrMember accepts as a number and just fails to
        // find. The 1 MB row is 1 << 20 nines.
        const QList<std::pair<const char*, QString>> inputs = {
            {"empty", QString()},
            {"spaces", QStringLiteral("   ")},
            {"letters", QStringLiteral("abc")},
            {"digits and letters", QStringLiteral("12a")},
            {"minus", QStringLiteral("-1")},
            {"plus", QStringLiteral("+1")},
            {"fraction", QStringLiteral("1.5")},
            {"past 32 bits", QStringLiteral("2147483648")},
            {"far past 64 bits", QStringLiteral("99999999999999999999999")},
            {"1 MB", QString(1 << 20, QLatin1Char('9'))},
            {"quotes and percent", QStringLiteral("1' OR '%'='%")},
            {"Turkish letters", QStringLiteral("ğüşıöçİ")},
        };
        const char* places[] = {"lending book", "lending member", "return"};
        for (int place = 0; place < 3; ++place)
            for (const auto& [name, text] : inputs)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(places[place], name)))
                    << place << text;
    }
    void badNumbers() {
        QFETCH(int, place);
        QFETCH(QString, text);
        fill();
        storeLoan(1);
        const QString unchanged = fileState();
        Form10->Show();
        if (place == 2) {
            QVERIFY(uitest::click(Form10, QStringLiteral("Button4")));
            // The text is set at once and not typed key by key, which also suits the row with a
            // million digits.
            Form10->Edit2->setText(text);
        } else {
            QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
            (place == 0 ? Form10->DBEdit1 : Form10->DBEdit2)->setText(text);
            (place == 0 ? Form10->DBEdit2 : Form10->DBEdit1)->setText(QStringLiteral("1"));
        }
        // The text is read back from the control and not taken from the row, because a line edit
        // cuts what exceeds its maximum length. What must survive the refusal is what the control
        // really held.
        const QString typed = place == 2 ? Form10->Edit2->text()
                                         : (place == 0 ? Form10->DBEdit1 : Form10->DBEdit2)->text();
        QVERIFY(uitest::click(Form10,
                              place == 2 ? QStringLiteral("Button3") : QStringLiteral("Button2")));
        QCOMPARE(boxes->count(), 1);
        // A bad number has to be caught by the window before any statement runs, so the box is a
        // refusal and not a database error.
        QCOMPARE(boxes->errors(), 0);
        QCOMPARE(boxes->last().caption, kDikkat);
        // The other number was set to a valid 1, so the message can be about the tested place
        // alone. Places 0 and 2 both hold a book number and share one text.
        QCOMPARE(boxes->last().text, place == 1 ? kBadMember : kBadBook);
        QCOMPARE(fileState(), unchanged);
        if (place == 2) {
            QVERIFY(Form10->Panel2->isVisible());
            QCOMPARE(Form10->Edit2->text(), typed);
        } else {
            QVERIFY(Form10->Panel1->isVisible());
            QCOMPARE(bag->islemtb->state(), db::State::Insert);
            QCOMPARE((place == 0 ? Form10->DBEdit1 : Form10->DBEdit2)->text(), typed);
        }
    }

    // No loan of a book or to a member that the file does not hold; numbers with spaces
    // around them are read as the number.
    void missingBookOrMember_data() {
        // An empty message means that the loan must go through. The rows with two reasons fix the
        // order of the checks: the book exists, the book is not lent, and then the member exists.
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such book") << "6"
                                      << "1" << kNoBook;
        QTest::newRow("book 0") << "0"
                                << "1" << kNoBook;
        // The largest number that fits into 32 bits is still read as a number, so the answer is
        // "no such book" and not "invalid number".
        QTest::newRow("largest number, no such book") << "2147483647"
                                                      << "1" << kNoBook;
        QTest::newRow("no such member") << "2"
                                        << "4" << kNoMember;
        QTest::newRow("member 0") << "2"
                                  << "0" << kNoMember;
        QTest::newRow("both missing: the book first") << "9"
                                                      << "9" << kNoBook;
        QTest::newRow("lent book, no such member: lent first") << "1"
                                                               << "9" << kLent;
        QTest::newRow("spaces around, both exist") << " 2 "
                                                   << " 3" << QString();
        QTest::newRow("leading zeros, both exist") << "002"
                                                   << "03" << QString();
        // Twelve digits are more than the ten of the largest 32-bit number, but the value is 2.
        // The range has to be judged by value and not by the length of the text.
        QTest::newRow("a label's code, longer than any number") << "000000000002"
                                                                << "03" << QString();
    }
    void missingBookOrMember() {
        QFETCH(QString, book);
        QFETCH(QString, member);
        QFETCH(QString, message);
        fill(1);
        const QString unchanged = fileState();
        Form10->Show();
        QVERIFY(beginLoan(book, member));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        if (message.isEmpty()) {
            QCOMPARE(boxes->count(), 0);
            // The stored values are the plain numbers: " 2 " and " 3" become 2/3, and so do "002"
            // and "03".
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT kitap_no || '/' || uye_no FROM islem")),
                     QVariant(QStringLiteral("2/3")));
            QCOMPARE(durum(2), QVariant(1));
            return;
        }
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, message);
        QCOMPARE(boxes->last().caption, kDikkat);
        QCOMPARE(fileState(), unchanged);
        checkPending(book, member);
    }

    // A lending or return the file does not take (another desk holds it past the wait,
    // or the commit fails): the standard error box, nothing half-written, the console
    // as it was. Once the file takes it the same command goes through.
    void failedWrite_data() {
        // Each of the three failures is tried on a lending and on a return, since each of them
        // writes the loan first and the book's status second.
        QTest::addColumn<bool>("lending");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("lend, file held by another desk") << true << Failure::Locked;
        QTest::newRow("lend, commit refused") << true << Failure::CommitRefused;
        QTest::newRow("lend, lend status refused after the loan") << true << Failure::StatusRefused;
        QTest::newRow("return, file held by another desk") << false << Failure::Locked;
        QTest::newRow("return, commit refused") << false << Failure::CommitRefused;
        QTest::newRow("return, lend status refused after the loan")
            << false << Failure::StatusRefused;
    }
    void failedWrite() {
        QFETCH(bool, lending);
        QFETCH(Failure, failure);
        fill();
        // Book 5 has a closed and an open loan and counts as lent, so the return has one right
        // target. Book 4 has no status, which leaves it free for the lending.
        tdb->exec(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = 5"));
        storeLoan(5, QStringLiteral("01.03.2026"));
        storeLoan(5);
        const QString unchanged = fileState();
        Form10->Show();
        if (lending)
            QVERIFY(beginLoan(QStringLiteral("4"), QStringLiteral("2")));
        else
            QVERIFY(beginReturn(QStringLiteral("5")));
        const QString button = lending ? QStringLiteral("Button2") : QStringLiteral("Button3");
        {
            // Both helpers live until the end of this inner block, so the lock or the refusal ends
            // there and the second press below meets a database that accepts the write again.
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refused;
            // For a refused status a trigger on kitap raises an error on any update. The loan row
            // has been written by then, in the same operation. In SQLite, ABORT undoes just the
            // failing statement and leaves the transaction open, so the loan disappears only if
            // the program rolls back.
            if (failure == Failure::Locked)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            else if (failure == Failure::CommitRefused)
                refused = std::make_unique<RefusedCommits>(*tdb, *bag->baglanti);
            else if (tdb->server()) // the second write fails, after the first went through
                tdb->exec(QStringLiteral(
                    "CREATE FUNCTION durum_red() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "RAISE EXCEPTION 'durum reddedildi'; END; $$; CREATE TRIGGER durum_red "
                    "BEFORE UPDATE ON kitap FOR EACH ROW EXECUTE FUNCTION durum_red()"));
            else
                tdb->exec(QStringLiteral("CREATE TRIGGER durum_red BEFORE UPDATE ON kitap BEGIN "
                                         "SELECT RAISE(ABORT, 'durum reddedildi'); END"));
            QVERIFY(uitest::click(Form10, button));
            QCOMPARE(boxes->count(), 1);
            // Unlike a refusal by the window, this box has to be counted as an error, and its text
            // must tell the user something.
            QCOMPARE(boxes->errors(), 1);
            QVERIFY(!boxes->last().text.isEmpty());
            if (failure == Failure::Locked)
                QVERIFY2(boxes->last().text.contains(QStringLiteral("başka bir kullanıcı")),
                         qPrintable(boxes->last().text));
            if (failure == Failure::StatusRefused) {
                // The text raised by the trigger must reach the box. That also proves that the
                // failure came from the second write and not from an earlier step.
                QVERIFY2(boxes->last().text.contains(QStringLiteral("durum reddedildi")),
                         qPrintable(boxes->last().text));
                // The trigger is not tied to the helpers' lifetime, so it is dropped here before
                // the retry. PostgreSQL needs the table's name for this, SQLite does not.
                tdb->exec(tdb->server() ? QStringLiteral("DROP TRIGGER durum_red ON kitap")
                                        : QStringLiteral("DROP TRIGGER durum_red"));
            }
        }
        // The central check: neither a loan without its status nor a status without its loan may
        // remain after the failure.
        QCOMPARE(fileState(), unchanged);
        if (lending) {
            checkPending(QStringLiteral("4"), QStringLiteral("2"));
        } else {
            QVERIFY(Form10->Panel2->isVisible());
            QCOMPARE(Form10->Edit2->text(), QStringLiteral("5"));
        }
        // Nothing is typed again before this press. It works only if the failed try left the
        // console's numbers and the connection usable; the box count stays at 1.
        QVERIFY(uitest::click(Form10, button));
        QCOMPARE(boxes->count(), 1);
        if (lending) {
            QVERIFY(!Form10->Panel1->isVisible());
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE kitap_no = 4 "
                                                "AND uye_no = 2 AND personel_no = 7 AND "
                                                "iade_tarih = '0' AND islem_tarih = '05.03.2026'")),
                     QVariant(1));
            QCOMPARE(durum(4), QVariant(1));
        } else {
            QVERIFY(!Form10->Panel2->isVisible());
            // The first date belongs to the loan that was closed before, the second to the one
            // closed now, in order of their numbers.
            QCOMPARE(tdb->rows(QStringLiteral("SELECT iade_tarih FROM islem ORDER BY no"), {},
                               QStringLiteral(" ")),
                     QStringLiteral("01.03.2026 05.03.2026"));
            QCOMPARE(durum(5), QVariant(0));
        }
        // Two loans were there at the start. The lending adds one even though the button was
        // pressed twice, and the return adds none.
        QCOMPARE(tdb->count(QStringLiteral("islem")), lending ? 3 : 2);
    }

    // The server lost in the middle of a lending or a return: the box says the server
    // cannot be reached, nothing of the operation is kept, the console stays as it was,
    // and once the server is back the same button does it.
    void serverStopped_data() {
        // Stopping before the click makes the first statement fail. Stopping between the writes
        // loses the connection inside an open transaction, which the server must drop together
        // with the loan already written.
        QTest::addColumn<bool>("lending");
        QTest::addColumn<Stop>("stop");
        QTest::newRow("lend, stopped before the click") << true << Stop::BeforeClick;
        QTest::newRow("lend, stopped after the loan, before its status")
            << true << Stop::BetweenWrites;
        QTest::newRow("return, stopped before the click") << false << Stop::BeforeClick;
        QTest::newRow("return, stopped after the loan's close, before the status")
            << false << Stop::BetweenWrites;
    }
    void serverStopped() {
        QFETCH(bool, lending);
        QFETCH(Stop, stop);
        PgSunucu* server = tdb->server();
        if (!server)
            QSKIP("a file has no server to lose");
        fill();
        tdb->exec(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = 5"));
        storeLoan(5);
        const QString unchanged = fileState();
        Form10->Show();
        if (lending)
            QVERIFY(beginLoan(QStringLiteral("4"), QStringLiteral("2")));
        else
            QVERIFY(beginReturn(QStringLiteral("5")));
        const QString button = lending ? QStringLiteral("Button2") : QStringLiteral("Button3");
        const int book = lending ? 4 : 5;
        // The name under which the second connection is registered; it is needed again below to
        // close and remove it.
        const QString holder = QStringLiteral("islem-tutan");
        std::thread stopper;
        bool stopped = false;
        bool waiting = false;
        if (stop == Stop::BeforeClick) {
            QVERIFY2(server->stop(), qPrintable(server->error()));
        } else {
            // Another desk holds the book's row: the operation's last write waits for it,
            // and the server is stopped while it waits.
            QSqlDatabase other = server->open(holder);
            QSqlQuery hold(other);
            // The row lock of FOR UPDATE lasts as long as its transaction, so BEGIN is needed;
            // without it the lock would end with the statement and nothing would wait.
            QVERIFY(hold.exec(QStringLiteral("BEGIN")));
            QVERIFY(hold.exec(
                QStringLiteral("SELECT no FROM kitap WHERE no = %1 FOR UPDATE").arg(book)));
            // The click below blocks this thread while the operation waits for the row, so the
            // server has to be stopped from another one. The flags are captured by reference and
            // belong to the test function, which joins the thread before it reads them.
            stopper = std::thread([server, &stopped, &waiting] {
                QElapsedTimer waited;
                waited.start();
                // Asks the server every 20 ms whether the program's session is waiting for a lock,
                // for at most 4 seconds. Reaching that wait shows that the loan was written and
                // the status is next. The server is stopped in either case, so the click cannot be
                // left waiting for the row.
                while (!waiting && waited.elapsed() < 4000) {
                    waiting = server
                                  ->scalar(QStringLiteral(
                                      "SELECT count(*) FROM pg_stat_activity WHERE "
                                      "application_name = 'kutuphane' AND wait_event_type = "
                                      "'Lock'"))
                                  .toInt() > 0;
                    if (!waiting)
                        QThread::msleep(20);
                }
                stopped = server->stop();
            });
        }
        QVERIFY(uitest::click(Form10, button));
        if (stopper.joinable()) {
            // The join comes first, since both flags are written by the thread and may be read
            // just after it has ended. The check on waiting then rejects a run where the server
            // went away at some other moment.
            stopper.join();
            QVERIFY2(stopped, qPrintable(server->error()));
            QVERIFY2(waiting, "the operation never waited for the other desk");
            // The false keeps Qt from opening the connection again while it is fetched. The handle
            // and the query from the block above are gone by now, as removeDatabase() requires
            // that nothing uses the connection any more.
            QSqlDatabase::database(holder, false).close();
            QSqlDatabase::removeDatabase(holder);
        }
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->errors(), 1);
        QVERIFY2(
            boxes->last().text.startsWith(QStringLiteral("Veritabanı sunucusuna ulaşılamıyor")),
            qPrintable(boxes->last().text));
        QVERIFY(Form10->isVisible());
        // Pressed again while the server is still down: the same words, nothing else.
        QVERIFY(uitest::click(Form10, button));
        QCOMPARE(boxes->count(), 2);
        QVERIFY2(
            boxes->last().text.startsWith(QStringLiteral("Veritabanı sunucusuna ulaşılamıyor")),
            qPrintable(boxes->last().text));

        // The server has to be up again before fileState() is called, because that reads from the
        // same server.
        QVERIFY2(server->start(), qPrintable(server->error()));
        QCOMPARE(fileState(), unchanged);
        if (lending) {
            checkPending(QStringLiteral("4"), QStringLiteral("2"));
        } else {
            QVERIFY(Form10->Panel2->isVisible());
            QCOMPARE(Form10->Edit2->text(), QStringLiteral("5"));
        }
        // The third press succeeds without new input and without a restart of the program, so the
        // window has to find its way to the server again by itself. The box count stays at 2.
        QVERIFY(uitest::click(Form10, button));
        QCOMPARE(boxes->count(), 2);
        if (lending) {
            QVERIFY(!Form10->Panel1->isVisible());
            // The rows are separated by ";" and the columns by "/". First comes the loan from
            // storeLoan(), book 5 for member 2 by staff 4, then the new one, book 4 for member 2
            // by staff 7.
            QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no, uye_no, personel_no, islem_tarih, "
                                              "iade_tarih FROM islem ORDER BY no")),
                     QStringLiteral("5/2/4/01.02.2026/0;4/2/7/05.03.2026/0"));
            QCOMPARE(durum(4), QVariant(1));
        } else {
            QVERIFY(!Form10->Panel2->isVisible());
            QCOMPARE(tdb->rows(QStringLiteral("SELECT iade_tarih, gunu_dolan FROM islem")),
                     QStringLiteral("05.03.2026/0"));
            QCOMPARE(durum(5), QVariant(0));
        }
    }

    // Only "KİTABI VER" stores the console's loan. Moving in the grid or with the
    // navigator, or refreshing, leaves a typed loan pending (with a box saying why) and
    // drops an untouched one; nothing half is ever stored.
    void noHalfLoan_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("typed");
        // The first five names are those of the navigator's buttons, by which they are looked up;
        // "grid" stands for a click on another row. With typed and untouched this makes twelve
        // rows.
        for (const char* action : {"First", "Prior", "Next", "Last", "Refresh", "grid"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, typed").arg(action))) << action << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, untouched").arg(action)))
                << action << false;
        }
    }
    void noHalfLoan() {
        QFETCH(QString, action);
        QFETCH(bool, typed);
        fill();
        storeLoan(2);
        storeLoan(3);
        storeLoan(4);
        // Starts on the middle one of three loans, so that there is a row on either side to move
        // to.
        bag->islemtb->MoveTo(1);
        const QString unchanged = fileState();
        QVERIFY(uitest::showActive(Form10));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button1")));
        if (typed) {
            uitest::type(Form10->DBEdit1, QStringLiteral("1"));
            uitest::type(Form10->DBEdit2, QStringLiteral("2"));
        }
        // The position of the pending row is noted, so that a click in the grid can aim at another
        // row and a refused move can be shown to have stayed.
        const int pendingRow = bag->islemtb->RecNo();
        if (action == "grid") {
            // Row 0 is the target unless the pending row stands there itself, in which case row 2
            // is taken. A click on the pending row would be no move at all.
            const int target = pendingRow == 0 ? 2 : 0;
            QWidget* viewport = Form10->DBGrid1->viewport();
            QTest::mouseClick(
                viewport, Qt::LeftButton, {},
                Form10->DBGrid1->visualRect(Form10->DBGrid1->model()->index(target, 1)).center());
        } else {
            auto* button = Form10->DBNavigator1->findChild<QPushButton*>(action);
            QVERIFY(button);
            // A navigator button can be disabled at the edge of the data. Then there is no press,
            // and the checks below must hold all the same.
            if (button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(fileState(), unchanged);
        QCOMPARE(tdb->count(QStringLiteral("islem")), 3);
        QVERIFY(Form10->Panel1->isVisible());
        if (typed) {
            // The two counts are compared with each other and not with 1, because a disabled
            // button raises no box. If there is one, it has to be an error box.
            QCOMPARE(boxes->count(), boxes->errors());
            checkPending(QStringLiteral("1"), QStringLiteral("2"));
            QCOMPARE(bag->islemtb->RecNo(), pendingRow);
            // The refused move must not have damaged the pending loan: it can still be given, with
            // the staff number and the open marker that the user never typed.
            QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
            QCOMPARE(tdb->count(QStringLiteral("islem")), 4);
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE kitap_no = 1 "
                                                "AND personel_no = 7 AND iade_tarih = '0'")),
                     QVariant(1));
            QCOMPARE(durum(1), QVariant(1));
            return;
        }
        QCOMPARE(boxes->count(), 0);
        // The console now shows a stored loan: "KİTABI VER" neither lends it again nor
        // changes it, and begins a new loan.
        if (bag->islemtb->state() != db::State::Insert) {
            // If the move dropped the untouched row, the console stands on a loan that is already
            // stored. The press gives a notice, leaves the file alone and puts the dataset back
            // into insert. If the row is still pending, this step is skipped.
            QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().caption, kDikkat);
            QCOMPARE(fileState(), unchanged);
        }
        QCOMPARE(bag->islemtb->state(), db::State::Insert);
        uitest::type(Form10->DBEdit1, QStringLiteral("1"));
        uitest::type(Form10->DBEdit2, QStringLiteral("2"));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        // Three loans from the start and one new one. A fourth press on the stored loan that had
        // lent it again would have made five.
        QCOMPARE(tdb->count(QStringLiteral("islem")), 4);
        QCOMPARE(durum(1), QVariant(1));
    }

    // A loan typed whole into the grid is still stored (the grid is the repair tool);
    // one lacking its date, staff number or marker is not.
    void gridLoan_data() {
        // The two rows differ just in the loan date, the one value that decides here whether the
        // row may be stored.
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << true;
        QTest::newRow("without a date") << false;
    }
    void gridLoan() {
        QFETCH(bool, whole);
        fill();
        storeLoan(2);
        // The row is begun on the dataset and not with Button1, so it stands for a loan entered in
        // the grid, and the staff number and return marker are filled in by hand.
        bag->islemtb->Insert();
        for (const auto& [field, value] : QList<std::pair<QString, QString>>{
                 {"kitap_no", "3"}, {"uye_no", "1"}, {"personel_no", "7"}, {"iade_tarih", "0"}})
            bag->islemtb->FieldByName(field).SetAsString(value);
        if (whole)
            bag->islemtb->FieldByName(QStringLiteral("islem_tarih"))
                .SetAsString(QStringLiteral("04.03.2026"));
        // Moving to another row makes the dataset post the pending one. guard() turns an error
        // into a box and gives false, so a refused row shows as stored == false with one error
        // box.
        const bool stored = ui::guard([] { bag->islemtb->First(); });
        QCOMPARE(stored, whole);
        QCOMPARE(tdb->count(QStringLiteral("islem")), whole ? 2 : 1);
        QCOMPARE(boxes->errors(), whole ? 0 : 1);
    }

    // Closing the window leaves a shown console as it was, typed values and pending
    // row included; showing it again finds them.
    void closeAndReopen_data() {
        QTest::addColumn<bool>("lending");
        QTest::newRow("lending console") << true;
        QTest::newRow("return console") << false;
    }
    void closeAndReopen() {
        QFETCH(bool, lending);
        fill();
        storeLoan(3);
        // The open loan alone does not set the status, so it is set here to give the return
        // something to change from 1 to 0.
        tdb->exec(QStringLiteral("UPDATE kitap SET durum = 1 WHERE no = 3"));
        Form10->Show();
        if (lending)
            QVERIFY(beginLoan(QStringLiteral("2"), QStringLiteral("1")));
        else
            QVERIFY(beginReturn(QStringLiteral("3")));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button5")));
        QVERIFY(!Form10->isVisible());
        // Only the loan from storeLoan() is in the table: closing the window must not post the
        // pending row.
        QCOMPARE(tdb->count(QStringLiteral("islem")), 1);
        Form10->Show();
        QVERIFY(Form10->isVisible());
        QCOMPARE(Form10->Panel1->isVisible(), lending);
        QCOMPARE(Form10->Panel2->isVisible(), !lending);
        if (lending)
            checkPending(QStringLiteral("2"), QStringLiteral("1"));
        else
            QCOMPARE(Form10->Edit2->text(), QStringLiteral("3"));
        // The console is not just shown again, it also works: the lending sets book 2 to 1, the
        // return sets book 3 to 0, and neither brings up a box.
        QVERIFY(
            uitest::click(Form10, lending ? QStringLiteral("Button2") : QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(durum(lending ? 2 : 3), QVariant(lending ? 1 : 0));
    }

    // Another desk, a running copy of its own, lends and takes back while this desk's
    // window is open: its loans and returns show in this grid once it is refreshed
    // (the navigator's button, or this desk's next return), beside this desk's own.
    void anotherDesksLoansShowAfterRefresh() {
        fill();
        Form10->Show();
        QVERIFY(beginLoan(QStringLiteral("1"), QStringLiteral("2")));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button2")));
        QCOMPARE(boxes->count(), 0);
        // Builds "number/return date" for each grid row, joined by ";". That is the form in which
        // tdb->rows() gives the two columns, so grid and table can be compared as texts.
        const auto grid = [] {
            QStringList out;
            for (int r = 0; r < Form10->DBGrid1->model()->rowCount(); ++r) {
                const QModelIndex no = Form10->DBGrid1->model()->index(r, 0);
                const QModelIndex back = Form10->DBGrid1->model()->index(r, 2);
                out << no.data().toString() + QLatin1Char('/') + back.data().toString();
            }
            return out.join(QLatin1Char(';'));
        };
        const QString mine = grid();
        // No separator means exactly one row, this desk's own loan.
        QCOMPARE(mine.count(QLatin1Char(';')), 0);

        // The other desk is a process of its own with its own connection. Work done through this
        // program's dataset would already be known to the grid and prove nothing.
        QProcess other;
        other.start(QStringLiteral(KUTUPHANE_YAZICI),
                    {QStringLiteral("--odunc"), tdb->dir() + QStringLiteral("/db.mdb"),
                     QStringLiteral("5"), QStringLiteral("2")});
        // The wait is limited to a minute so that a stuck process fails the case. After that the
        // exit code and a "VER " in the output confirm that the other desk really lent something;
        // otherwise the comparison below could pass with no foreign loan at all.
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitCode(), 0);
        const QString lent = QString::fromUtf8(other.readAllStandardOutput());
        QVERIFY2(lent.contains(QLatin1String("VER ")), qPrintable(lent));

        // The grid shows the rows it has read and does not follow the database by itself, so the
        // text has to be the same as before the other process ran.
        QCOMPARE(grid(), mine); // as read, until refreshed
        bag->islemtb->Refresh();
        const QString stored =
            tdb->rows(QStringLiteral("SELECT no, iade_tarih FROM islem ORDER BY no"));
        QCOMPARE(grid(), stored);
        // Rows are one more than separators. The count is taken with a separate query, so that the
        // joined text is known to cover the whole table.
        QCOMPARE(stored.count(QLatin1Char(';')) + 1, tdb->count(QStringLiteral("islem")));
    }
};

// Creates the application object that the windows need and runs the private slots as tests. The
// generated code below is needed because the class is defined in this source file.
QTEST_MAIN(IslemTest)
#include "tst_forms_islem.moc"
