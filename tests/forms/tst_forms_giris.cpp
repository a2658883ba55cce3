// The sign-in window and the three role menus, driven through their real controls.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/parola.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit11.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "pencere_testi.h"
#include "platform/db/error.h"
#include "testsupport.h"
#include "uitest.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
// The refusal case compares this text character for character, so any change to the wording of the
// sign-in warning has to be made here as well.
const QString kUyari = QStringLiteral("Yetkili Değilsiniz! Yetkiliyseniz ve bu uyarıyı aldıysanız "
                                      "lütfen Kullanıcı Adınızı veya Şifrenizi kontrol ediniz.");
}

// Each case fills the staff table through staff(), builds the program with start(), and then works
// the controls of the global forms. The order matters for cases that expect a failed start or a
// fixed date: they prepare the database or the clock before olustur() runs. QTest calls init() and
// cleanup() around each data row, so rows inserted by one case are not counted on by the next.
class GirisTest : public PencereTesti {
    Q_OBJECT

    int staff(const QString& nick, const QString& password, const QVariant& role,
              bool hashed = true) {
        // Hashing is slow on purpose; one hash per password serves every test.
        static QHash<QString, QString> hashes;
        // The cache is static, so it outlives a single case. Two staff rows given the same
        // password therefore hold the very same stored text. With hashed false the password goes
        // into the table as typed, which the upgrade cases need.
        if (hashed && !hashes.contains(password))
            hashes.insert(password, parola::ozetle(password));
        // The role is bound as a QVariant so that a caller can pass an empty one and store NULL,
        // as the "no role" row does. Binding the name also lets "o'neil" be stored without
        // escaping.
        tdb->exec(QStringLiteral("INSERT INTO personel (ad_soyad, gorev, nick, sifre) VALUES "
                                 "('Deneme', ?, ?, ?)"),
                  {role, nick, hashed ? hashes.value(password) : password});
        // The insert leaves the number to the table, so it is read back as the highest one. That
        // fits as long as numbers rise with each insert and no other row is added in between.
        return tdb->scalar(QStringLiteral("SELECT max(no) FROM personel")).toInt();
    }

    // Anything that has to be in place when the windows are built, such as the clock used by
    // homeScreenDate, must be set before this call. The window is made active because the focus
    // and Tab checks depend on it.
    void start() {
        uygulama::olustur();
        QVERIFY(uitest::showActive(Form1));
    }

    // The texts are typed into what the boxes already hold and are not cleared first, so this
    // suits a freshly started window. A second attempt in the same case types the missing
    // characters itself.
    void signIn(const QString& nick, const QString& password) {
        uitest::type(Form1->Edit1, nick);
        uitest::type(Form1->Edit2, password);
        QVERIFY(uitest::click(Form1, QStringLiteral("Button1")));
    }

    // Gives the first visible menu in the order Form3, Form4, Form5, or null when none is up. The
    // casts give the three different form types one common pointer type, which the braced list
    // needs.
    ui::Form* shownMenu() const {
        for (ui::Form* f : {static_cast<ui::Form*>(Form3), static_cast<ui::Form*>(Form4),
                            static_cast<ui::Form*>(Form5)})
            if (f->isVisible())
                return f;
        return nullptr;
    }

private slots:
    void init() { veritabaniKur(nullptr, false); }
    void cleanup() { kaldir(); }

    void startsWithSignInWindowAlone() {
        start();
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Form1"));
        QVERIFY(Form1->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form1->size(), QSize(185, 241));
        const QRect screen = Form1->screen()->availableGeometry();
        // A difference of one pixel is allowed for rounding. On a screen 800 wide, (800 - 185) / 2
        // is 307.5; a left edge of 307 puts the centre at 399 and 308 puts it at 400, while the
        // screen's own centre is 399.
        QVERIFY(qAbs(Form1->geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(Form1->geometry().center().y() - screen.center().y()) <= 1);
        for (QWidget* w : {static_cast<QWidget*>(Form3), static_cast<QWidget*>(Form4),
                           static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form11)})
            QVERIFY(!w->isVisible());
        // Zero stands for nobody signed in. The number is a global, so a fresh start has to show
        // it cleared, and the kisi dataset must still be closed because no sign-in has been tried.
        QCOMPARE(oturum_personel_no, 0);
        QVERIFY(Form1->Edit1->text().isEmpty());
        QVERIFY(!Form1->kisi->Active());
    }

    // An empty value selects the case where the database file itself is deleted; any other value
    // is the name of the table to drop.
    void startUpFailureLeavesNothing_data() {
        QTest::addColumn<QString>("drop");
        QTest::newRow("no db.mdb") << "";
        QTest::newRow("no islem table") << "islem";
    }
    void startUpFailureLeavesNothing() {
        QFETCH(QString, drop);
        if (drop.isEmpty())
            QFile::remove(tdb->path());
        else
            tdb->exec(QStringLiteral("DROP TABLE ") + drop);
        // olustur() has to undo its own partial work before the error leaves it: the globals are
        // null again and no top-level window survives. Otherwise a later start would meet the
        // remains of this one.
        QVERIFY_THROWS_EXCEPTION(db::Error, uygulama::olustur());
        QCOMPARE(Form1, nullptr);
        QCOMPARE(bag, nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        // SQLite creates a missing file when it opens one in its default mode. This check shows
        // that a failed start did not leave an empty database behind, which the next start could
        // take for a real one.
        if (drop.isEmpty())
            QVERIFY(!QFile::exists(tdb->path()));
    }

    void rowInEntryIsDroppedAtEnd() {
        start();
        // The row is filled in but never posted, so it exists just in the dataset's edit buffer.
        // Ending the program must discard it; a post on close would make the count 1.
        bag->kategoritb->Insert();
        bag->kategoritb->FieldByName(QStringLiteral("no")).SetAsInteger(5);
        bag->kategoritb->FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yarım"));
        uygulama::yokEt();
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kategori")).toInt(), 0);
    }

    // An empty menu name means that the sign-in must be refused. The role numbers lead to menus as
    // 1 to Form3, 2 to Form4 and 3 to Form5; 4 and NULL lead to none although name and password
    // match.
    void roleDecidesMenu_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("menu");
        // A refused row that matched still leaves its number behind (no menu reads it).
        QTest::addColumn<bool>("rowMatched");
        QTest::newRow("admin") << "müdür"
                               << "Ağaç-1"
                               << "Form3" << true;
        QTest::newRow("authorised") << "yetkili"
                                    << "şifre2"
                                    << "Form4" << true;
        QTest::newRow("staff") << "görevli"
                               << "üç"
                               << "Form5" << true;
        // Both texts hold a quote, and the password goes on with the SQL comment mark. They have
        // to reach the comparison as plain data: joined into a statement they would end the string
        // early.
        QTest::newRow("apostrophe in name") << "o'neil"
                                            << "x'--"
                                            << "Form5" << true;
        QTest::newRow("wrong password") << "yetkili"
                                        << "şifre"
                                        << "" << false;
        // The name differs from the stored one in letter case alone, and in plain ASCII letters,
        // so a comparison that ignores case would let it in.
        QTest::newRow("case differs") << "YETKILI"
                                      << "şifre2"
                                      << "" << false;
        QTest::newRow("unknown user") << "kimse"
                                      << "şifre2"
                                      << "" << false;
        QTest::newRow("role 4") << "dördüncü"
                                << "4"
                                << "" << true;
        QTest::newRow("no role") << "rolsüz"
                                 << "0"
                                 << "" << true;
        // Joined into a WHERE clause this text would make the condition true for every row.
        // Treated as data it is just a name that nobody has.
        QTest::newRow("quote trick") << "x' or '1'='1"
                                     << "x' or '1'='1"
                                     << "" << false;
        QTest::newRow("empty boxes") << ""
                                     << ""
                                     << "" << false;
    }
    void roleDecidesMenu() {
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(QString, menu);
        QFETCH(bool, rowMatched);
        staff(QStringLiteral("müdür"), QStringLiteral("Ağaç-1"), 1);
        // This number is kept because the Form4 row later checks that exactly this person was
        // signed in, not merely that some number was set.
        const int yetkili = staff(QStringLiteral("yetkili"), QStringLiteral("şifre2"), 2);
        staff(QStringLiteral("görevli"), QStringLiteral("üç"), 3);
        staff(QStringLiteral("o'neil"), QStringLiteral("x'--"), 3);
        staff(QStringLiteral("dördüncü"), QStringLiteral("4"), 4);
        staff(QStringLiteral("rolsüz"), QStringLiteral("0"), QVariant());
        start();
        signIn(nick, password);
        if (menu.isEmpty()) {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().caption, QStringLiteral("DİKKAT"));
            QCOMPARE(boxes->last().text, kUyari);
            QCOMPARE(shownMenu(), nullptr);
            QVERIFY(Form1->isVisible());
            // The lookup goes by name alone. For "role 4" it finds the row whose number must have
            // stayed in the session; for "wrong password" it finds a row too, but rowMatched is
            // false and 0 is expected.
            const int matched =
                tdb->scalar(QStringLiteral("SELECT no FROM personel WHERE nick = ?"), {nick})
                    .toInt();
            QCOMPARE(oturum_personel_no, rowMatched ? matched : 0);
            // After a refusal both boxes keep what was typed, so that the user can correct it.
            // windowHiddenWhileWarningIsUp builds on this.
            QCOMPARE(Form1->Edit1->text(), nick);
            QCOMPARE(Form1->Edit2->text(), password);
        } else {
            QCOMPARE(boxes->count(), 0);
            QVERIFY(shownMenu());
            QCOMPARE(shownMenu()->objectName(), menu);
            QVERIFY(!Form1->isVisible());
            QVERIFY(oturum_personel_no > 0);
            if (menu == QLatin1String("Form4"))
                QCOMPARE(oturum_personel_no, yetkili);
        }
    }

    // Every menu says which database the desk works on, below its command column and
    // clear of the home screen's panel.
    void menusNameTheDatabase() {
        start();
        // The label must show the full path of db.mdb in the working directory, written with the
        // platform's separators. The expected text is worked out at run time because that
        // directory differs from run to run.
        const QString expected =
            QStringLiteral("Veritabanı: ") +
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("db.mdb")));
        for (ui::Form* menu : {static_cast<ui::Form*>(Form3), static_cast<ui::Form*>(Form4),
                               static_cast<ui::Form*>(Form5)}) {
            auto* label = menu->findChild<QLabel*>(QStringLiteral("LabelVeritabani"));
            QVERIFY2(label, qPrintable(menu->objectName()));
            QCOMPARE(label->text(), expected);
            const QRect column =
                menu->findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->geometry();
            QVERIFY(label->geometry().top() > column.bottom());
            // Panel3 belongs to Form3, so the overlap matters for that menu alone. For Form4 and
            // Form5 the second half of the condition is true and the check passes whatever the
            // geometry.
            QVERIFY(!label->geometry().intersects(Form3->Panel3->geometry()) || menu != Form3);
            QVERIFY(label->geometry().bottom() < menu->height());
        }
    }

    void windowHiddenWhileWarningIsUp() {
        start();
        bool visibleDuringBox = true;
        QObject watch; // ends the link with this test
        // boxShown arrives while the warning is up, which is the one moment when the window's
        // hidden state can be seen; afterwards it is back. The flag starts as true so that a
        // signal that never comes also fails the case.
        connect(&ui::app(), &ui::App::boxShown, &watch,
                [&] { visibleDuringBox = Form1->isVisible(); });
        signIn(QStringLiteral("kimse"), QStringLiteral("yok"));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(!visibleDuringBox);
        QVERIFY(Form1->isVisible());
        // A second try with the corrected password signs in.
        staff(QStringLiteral("kimse"), QStringLiteral("yok1"), 2);
        // Edit2 still holds "yok" from the refused try, so typing "1" makes it "yok1", the
        // password stored just above.
        uitest::type(Form1->Edit2, QStringLiteral("1"));
        QVERIFY(uitest::click(Form1, QStringLiteral("Button1")));
        QVERIFY(Form4->isVisible());
    }

    // Two rows share name and password and differ in role. The earlier one, role 3, must win and
    // open Form5; taking the later row would open the admin menu.
    void firstMatchingRowDecides() {
        const int first = staff(QStringLiteral("ikiz"), QStringLiteral("aynı"), 3);
        staff(QStringLiteral("ikiz"), QStringLiteral("aynı"), 1);
        start();
        signIn(QStringLiteral("ikiz"), QStringLiteral("aynı"));
        QVERIFY(Form5->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(oturum_personel_no, first);
        // kisi stays open on the row that decided.
        QCOMPARE(Form1->kisi->Fields(0).AsInteger(), first);
    }

    // The search may not stop at the first row with the right name. That row has another password,
    // so the second one has to be tried and its role 2 opens Form4.
    void sameNameOtherPasswordStillFound() {
        staff(QStringLiteral("ortak"), QStringLiteral("birinci"), 3);
        const int second = staff(QStringLiteral("ortak"), QStringLiteral("ikinci"), 2);
        start();
        signIn(QStringLiteral("ortak"), QStringLiteral("ikinci"));
        QVERIFY(Form4->isVisible());
        QCOMPARE(oturum_personel_no, second);
    }

    // A password stored as plain text still signs in, and the successful sign-in replaces it with
    // its hash. The stored value is checked both for its form and for still accepting the same
    // password.
    void plainStoredPasswordIsUpgraded() {
        const int no = staff(QStringLiteral("eski"), QStringLiteral("düz metin"), 2, false);
        start();
        signIn(QStringLiteral("eski"), QStringLiteral("düz metin"));
        QVERIFY(Form4->isVisible());
        const QString stored =
            tdb->scalar(QStringLiteral("SELECT sifre FROM personel WHERE no = ?"), {no}).toString();
        QVERIFY(parola::ozetMi(stored));
        QVERIFY(parola::dogrula(stored, QStringLiteral("düz metin")));
    }

    void plainStoredPasswordWrongStaysPlain() {
        const int no = staff(QStringLiteral("eski"), QStringLiteral("düz"), 2, false);
        start();
        signIn(QStringLiteral("eski"), QStringLiteral("yanlış"));
        QCOMPARE(boxes->count(), 1);
        // The stored text must be unchanged after a failed try. Hashing it at this point, or
        // storing what was typed, would change the account without a proven password.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT sifre FROM personel WHERE no = ?"), {no}),
                 QVariant(QStringLiteral("düz")));
    }

    // Enter in the user name goes on to the password; Enter there signs in (either
    // Enter key). No button is a default button that Enter elsewhere would press.
    void enterInPasswordSignsIn_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enterInPasswordSignsIn() {
        QFETCH(int, key);
        staff(QStringLiteral("a"), QStringLiteral("b"), 1);
        start();
        uitest::type(Form1->Edit1, QStringLiteral("a"));
        // A key click is sent to the widget named in the call, so focus is set by hand first; the
        // check on focusWidget() then shows that Enter itself moved it to Edit2.
        Form1->Edit1->setFocus();
        QTest::keyClick(Form1->Edit1, static_cast<Qt::Key>(key));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(QApplication::focusWidget(), Form1->Edit2);
        uitest::type(Form1->Edit2, QStringLiteral("b"));
        QTest::keyClick(Form1->Edit2, static_cast<Qt::Key>(key));
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form3->isVisible());
        // No box in the whole run proves that the first Enter did not try to sign in with an empty
        // password, since that try would have raised the warning.
        QCOMPARE(boxes->count(), 0);
        for (auto* b : Form1->findChildren<QPushButton*>()) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
    }

    void passwordIsMasked() {
        start();
        uitest::type(Form1->Edit2, QStringLiteral("gizli şifre"));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("gizli şifre"));
        const QString shown = Form1->Edit2->displayText();
        // "gizli şifre" has 5 + 1 + 5 = 11 characters, and the masked text must be as long. The
        // mask character depends on the style, so the test just asks that all eleven are the same
        // and none is a "g".
        QCOMPARE(shown.size(), 11);
        QVERIFY(!shown.contains(QLatin1Char('g')));
        QCOMPARE(shown, QString(11, shown.at(0)));
        QCOMPARE(Form1->Edit1->echoMode(), QLineEdit::Normal);
    }

    void tabOrder() {
        start();
        Form1->Edit1->setFocus();
        QStringList order;
        // The name is noted before Tab is pressed, so five rounds record five stops. The Tab of
        // the last round leads past the list and is not checked.
        for (int i = 0; i < 5; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"Edit1", "Edit2", "Button1", "Button2", "Button3"}));
    }

    // The search window opens without a signed-in user and leaves the sign-in window up and
    // usable, with the session number still 0.
    void searchWindowBeforeSignIn() {
        start();
        QVERIFY(uitest::click(Form1, QStringLiteral("Button2")));
        QVERIFY(Form11->isVisible());
        QVERIFY(Form1->isVisible());
        QCOMPARE(oturum_personel_no, 0);
        QVERIFY(uitest::click(Form11, QStringLiteral("Button1")));
        QVERIFY(!Form11->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->Button1->isEnabled());
    }

    void closeOnSignInWindowEndsProgram() {
        start();
        // With the search window open, closing the sign-in window is not the closing of the last
        // window, so Qt would not quit by itself. The button has to ask for the end of the
        // program.
        Form1->Button2->click(); // the search window is open too
        QVERIFY(uitest::click(Form1, QStringLiteral("Button3")));
        QVERIFY(ui::app().isQuitRequested());
    }

    // Captions are listed from top to bottom, while tabOrder holds object names in Tab order, and
    // the two need not agree. On the admin menu Button6 ends the program and comes before Button7,
    // which opens the report panels, although the closing caption stands lowest.
    void menuCommands_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("admin") << 1 << "ADMİN PANELİ"
                               << QStringList{"İŞLEM",    "ÜYE",      "KİTAP",           "PERSONEL",
                                              "KATEGORİ", "RAPOR AL", "OTOMASYONU KAPAT"}
                               << QStringList{"Button3", "Button2", "Button1", "Button4",
                                              "Button5", "Button6", "Button7"};
        QTest::newRow("authorised")
            << 2 << "YETKİLİ PERSONEL" << QStringList{"İŞLEM", "ÜYE", "KİTAP", "OTOMASYONU KAPAT"}
            << QStringList{"Button2", "Button4", "Button5", "Button6"};
        QTest::newRow("staff") << 3 << "PERSONEL" << QStringList{"İŞLEM", "ÜYE", "OTOMASYONU KAPAT"}
                               << QStringList{"Button4", "Button5", "Button6"};
    }
    void menuCommands() {
        QFETCH(int, role);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, tabOrder);
        staff(QStringLiteral("p"), QStringLiteral("p"), role);
        start();
        signIn(QStringLiteral("p"), QStringLiteral("p"));
        ui::Form* menu = shownMenu();
        QVERIFY(menu);
        auto* group = uitest::find<QGroupBox>(menu, QStringLiteral("GroupBox1"));
        QCOMPARE(group->title(), title);
        QList<QPushButton*> buttons = group->findChildren<QPushButton*>();
        // findChildren() returns the buttons in the order of the object tree, which says nothing
        // about where they stand, so they are sorted by height before their captions are compared.
        std::sort(buttons.begin(), buttons.end(),
                  [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
        QStringList shown;
        for (QPushButton* b : buttons)
            shown << b->text();
        QCOMPARE(shown, captions);
        QApplication::setActiveWindow(menu);
        uitest::find<QWidget>(menu, tabOrder.first())->setFocus();
        QStringList order;
        for (int i = 0; i < tabOrder.size(); ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, tabOrder);
        // A command whose window is not built yet does nothing harmful.
        QVERIFY(uitest::click(menu, QStringLiteral("Button5")));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(menu->isVisible());
    }

    // frameClose true closes the window itself, as Alt+F4 or a frame's close box does; false
    // presses Button6. Both ways must end the program and not just hide the menu.
    void closeFromEachMenuEndsProgram_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("frameClose");
        QTest::newRow("admin") << 1 << false;
        QTest::newRow("admin, Alt+F4") << 1 << true;
        QTest::newRow("authorised") << 2 << false;
        QTest::newRow("staff") << 3 << false;
        QTest::newRow("authorised, frame close box") << 2 << true;
        QTest::newRow("staff, frame close box") << 3 << true;
    }
    void closeFromEachMenuEndsProgram() {
        QFETCH(int, role);
        QFETCH(bool, frameClose);
        staff(QStringLiteral("p"), QStringLiteral("p"), role);
        start();
        signIn(QStringLiteral("p"), QStringLiteral("p"));
        ui::Form* menu = shownMenu();
        QVERIFY(menu);
        QVERIFY(!ui::app().isQuitRequested());
        // The real loop runs, and the press must end it.
        QTimer::singleShot(0, menu, [&] {
            if (frameClose)
                menu->close();
            else
                QVERIFY(uitest::click(menu, QStringLiteral("Button6")));
        });
        // A guard, not a wait; gone with the case, so that it cannot end a later case's loop.
        QTimer guard;
        guard.setSingleShot(true);
        // If nothing ends the loop within 5 seconds it returns 7, so the comparison with 0 below
        // fails and the run does not hang.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(ui::app().isQuitRequested());
        QVERIFY(!menu->isVisible());
        QCOMPARE(boxes->errors(), 0);
    }

    void adminPanelAndReportPanels() {
        staff(QStringLiteral("a"), QStringLiteral("a"), 1);
        start();
        signIn(QStringLiteral("a"), QStringLiteral("a"));
        QVERIFY(Form3->isVisible());
        QVERIFY(Form3->windowState() & Qt::WindowMaximized);
        QVERIFY(Form3->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!Form3->Panel1->isVisible());
        QVERIFY(!Form3->Panel2->isVisible());
        QVERIFY(Form3->Panel3->isVisible());
        // The second press shows that the command opens the panels and does not toggle them.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(uitest::click(Form3, QStringLiteral("Button7")));
            QVERIFY(Form3->Panel1->isVisible());
            QVERIFY(Form3->Panel2->isVisible());
        }
        QCOMPARE(Form3->Panel1->geometry(), QRect(136, 8, 193, 129));
        QCOMPARE(Form3->Panel2->geometry(), QRect(136, 136, 113, 169));
        QVERIFY(!Form3->Image1->pixmap().isNull());
        QCOMPARE(Form3->Image1->pixmap().size(), QSize(111, 111));
    }

    void homeScreenDate_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("labels");
        // Day and month are expected without a leading zero: 5 March 2010 gives "2010", "3", "5".
        QTest::newRow("1 January") << QDate(2027, 1, 1) << QStringList{"2027", "1", "1"};
        QTest::newRow("5 March") << QDate(2010, 3, 5) << QStringList{"2010", "3", "5"};
        QTest::newRow("31 December") << QDate(2026, 12, 31) << QStringList{"2026", "12", "31"};
    }
    void homeScreenDate() {
        QFETCH(QDate, day);
        QFETCH(QStringList, labels);
        // The clock must be set before start(), because the labels are read right after it with no
        // further action. One second before midnight is chosen, so a reading shifted even slightly
        // forward would show the next day.
        tarih::saatiAyarla([day] { return QDateTime(day, QTime(23, 59, 59)); });
        start();
        QCOMPARE((QStringList{Form3->Label6->text(), Form3->Label7->text(), Form3->Label8->text()}),
                 labels);
        QCOMPARE(Form3->Label15->text(), QStringLiteral("HOŞGELDİNİZ"));
        QCOMPARE(Form3->Label12->text(), QStringLiteral("ZERVANTİ"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included at the end.
QTEST_MAIN(GirisTest)
#include "tst_forms_giris.moc"
