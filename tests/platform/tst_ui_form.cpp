// Windows: showing, closing, the main window, layout helpers and keyboard rules.

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "uitest.h"

#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A window that ends the program from its frame's close box, as menus do.
class MenuForm : public ui::Form {
protected:
    // Takes the place of the usual answer to the close box, which for a window other than the main
    // one is just to hide it.
    void onFrameClose() override { ui::app().requestQuit(); }
};

} // namespace

class TestUiForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Must stay the first test: Qt Test runs the slots in the order they are declared, and a form
    // made by an earlier one could already have become the main window.
    void firstFormIsMainWindow();
    void closeHidesOtherWindowsButEndsProgramOnMain_data();
    void closeHidesOtherWindowsButEndsProgramOnMain();
    void frameCloseBoxCanBeOverridden();
    void showBringsHiddenWindowBackWithItsText();
    void showMaximized();
    void setupGivesExactGeometry();
    void enterInEditClicksNoButton();
    void enterOnFocusedButtonClicksIt();
    void tabOrderFollowsList();
    void fontsFitTheirControls();
    void pictureIsDrawnUnscaledFromTopLeft();
    void shapeHasOutlineAndFill();

private:
    uitest::Boxes boxes_;
};

void TestUiForm::init() {
    ui::app().resetScript();
}

void TestUiForm::firstFormIsMainWindow() {
    // Nothing made a form before this test; the first one is the main window.
    ui::Form first;
    // A later form must not take over the role.
    ui::Form second;
    QCOMPARE(ui::app().mainForm(), &first);
}

void TestUiForm::closeHidesOtherWindowsButEndsProgramOnMain_data() {
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("viaFrame");
    QTest::newRow("other, Close") << false << false;
    QTest::newRow("other, close box") << false << true;
    QTest::newRow("main, Close") << true << false;
    QTest::newRow("main, close box") << true << true;
}

void TestUiForm::closeHidesOtherWindowsButEndsProgramOnMain() {
    QFETCH(bool, main);
    QFETCH(bool, viaFrame);
    ui::Form mainForm;
    ui::Form other;
    // Set by hand, because the automatic choice falls on the first form made, and these forms
    // exist only for one run of this test.
    ui::app().setMainForm(&mainForm);
    ui::Form& target = main ? mainForm : other;
    target.Show();
    QVERIFY(target.Visible());
    // Attached after Show(), so it counts only what closing sends out.
    QSignalSpy quit(&ui::app(), &ui::App::quitRequested);
    // close() is Qt's own call and goes through the close event, as the frame's box does. Close()
    // is the form's method. Both ways must end alike.
    if (viaFrame)
        QVERIFY(!target.close()); // the close event is refused; the window decides
    else
        target.Close();
    // For the main window one quit request is expected and the window stays visible. For the other
    // there is no request and the window is hidden.
    QCOMPARE(quit.count(), main ? 1 : 0);
    QCOMPARE(ui::app().isQuitRequested(), main);
    // The main window stays up until the event loop ends the program.
    QCOMPARE(target.Visible(), main);
}

void TestUiForm::frameCloseBoxCanBeOverridden() {
    ui::Form mainForm;
    ui::app().setMainForm(&mainForm);
    MenuForm menu;
    menu.Show();
    // Qt's close(), so that the close event reaches onFrameClose(). `menu` is not the main form:
    // only the override can make this a request to quit.
    menu.close();
    QVERIFY(ui::app().isQuitRequested());
}

void TestUiForm::showBringsHiddenWindowBackWithItsText() {
    ui::Form mainForm;
    // Another form is made the main one, so that closing `form` hides it and does not ask the
    // program to end.
    ui::app().setMainForm(&mainForm);
    ui::Form form;
    form.setup({.name = "Form3", .caption = "Form3", .clientWidth = 300, .clientHeight = 200});
    QLineEdit* ad = ui::edit(&form, "Edit1", {10, 10, 150, 21});
    QVERIFY(!form.Visible()); // made hidden
    form.Show();
    QVERIFY(form.Visible());
    uitest::type(ad, QStringLiteral("Şükrü Işık"));
    form.Close();
    QVERIFY(!form.Visible());
    form.Show();
    QVERIFY(form.Visible());
    // A child counts as visible only while its window is shown as well. The same edit pointer is
    // used throughout: closing hides the form and does not destroy its controls.
    QVERIFY(ad->isVisible());
    QCOMPARE(ad->text(), QStringLiteral("Şükrü Işık"));
}

void TestUiForm::showMaximized() {
    ui::Form form;
    form.setup({.name = "Form2",
                .caption = "Form2",
                .clientWidth = 200,
                .clientHeight = 100,
                .maximized = true});
    form.Show();
    // The state flag is tested and not the size, which depends on the screen.
    QVERIFY(form.windowState() & Qt::WindowMaximized);
}

void TestUiForm::setupGivesExactGeometry() {
    ui::Form plain;
    plain.setup({.name = "Form1",
                 .caption = "Form1",
                 .clientWidth = 412,
                 .clientHeight = 247,
                 .left = 30,
                 .top = 40,
                 .frame = false,
                 .color = ui::rgb(0xDAE3BB)});
    QCOMPARE(plain.objectName(), QStringLiteral("Form1"));
    QCOMPARE(plain.windowTitle(), QStringLiteral("Form1"));
    // size() leaves the frame out and so equals the client size asked for. pos() would count a
    // frame, and this window has none.
    QCOMPARE(plain.size(), QSize(412, 247));
    QCOMPARE(plain.pos(), QPoint(30, 40));
    QVERIFY(plain.windowFlags() & Qt::FramelessWindowHint);
    // rgb() reads red from the top byte: 0xDAE3BB is red DA, green E3, blue BB.
    QCOMPARE(plain.palette().color(QPalette::Window), QColor(0xDA, 0xE3, 0xBB));

    ui::Form centred;
    centred.setup({.name = "Form4", .clientWidth = 200, .clientHeight = 100, .centered = true});
    QVERIFY(!(centred.windowFlags() & Qt::FramelessWindowHint));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() works in whole pixels. Across it must match exactly, while downwards a
    // difference of one pixel is accepted.
    QCOMPARE(centred.geometry().center().x() - screen.center().x(), 0);
    QVERIFY(qAbs(centred.geometry().center().y() - screen.center().y()) <= 1);
}

void TestUiForm::enterInEditClicksNoButton() {
    ui::Form form;
    form.setup({.name = "Form5", .clientWidth = 300, .clientHeight = 100});
    QLineEdit* edit = ui::edit(&form, "Edit1", {10, 10, 100, 21});
    QPushButton* ok = ui::button(&form, "Button1", {10, 40, 75, 25}, "Giriş");
    QPushButton* other = ui::button(&form, "Button2", {90, 40, 75, 25}, "Çıkış");
    QSignalSpy okClicks(ok, &QPushButton::clicked);
    QSignalSpy otherClicks(other, &QPushButton::clicked);
    QVERIFY(uitest::showActive(&form));
    edit->setFocus();
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QCOMPARE(okClicks.count(), 0);
    QCOMPARE(otherClicks.count(), 0);
    // A default or auto-default button is what Qt can click when Enter is pressed elsewhere in a
    // dialog, so both properties have to be off.
    QVERIFY(!ok->isDefault() && !ok->autoDefault());
}

void TestUiForm::enterOnFocusedButtonClicksIt() {
    QWidget window;
    QPushButton* b = ui::button(&window, "Button1", {10, 10, 75, 25}, "Ara");
    QSignalSpy clicks(b, &QPushButton::clicked);
    // The key is sent straight to the button, so the window need not be shown or active for this.
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
}

void TestUiForm::tabOrderFollowsList() {
    ui::Form form;
    form.setup({.name = "Form6", .clientWidth = 300, .clientHeight = 200});
    QLineEdit* a = ui::edit(&form, "A", {10, 10, 100, 21});
    QLineEdit* b = ui::edit(&form, "B", {10, 40, 100, 21});
    QPushButton* c = ui::button(&form, "C", {10, 70, 75, 25}, "Tamam");
    ui::setTabOrder({c, a, b});
    QVERIFY(uitest::showActive(&form));
    // The focus is placed by hand, so the checks do not depend on which control gets it when the
    // window opens.
    c->setFocus();
    QCOMPARE(QApplication::focusWidget(), c);
    QTest::keyClick(c, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), a);
    QTest::keyClick(a, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), b);
}

// The windows give each control its size in pixels; captions must fit them.
void TestUiForm::fontsFitTheirControls() {
    QCOMPARE(ui::mapFontFamily("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"));
    QCOMPARE(ui::mapFontFamily("Arial"), QStringLiteral("Liberation Sans"));
    QWidget window;
    ui::Label* fixed = ui::label(&window, "Label1", {8, 8, 138, 16}, "KULLANICI ŞİFRESİ",
                                 {.font = {.points = 10, .bold = true}});
    QVERIFY(fixed->font().bold());
    // The caption must fit the 138 by 16 pixels it was given. On failure the message shows the
    // width it wanted.
    QVERIFY2(fixed->sizeHint().width() <= 138,
             qPrintable(QString::number(fixed->sizeHint().width())));
    QVERIFY(fixed->sizeHint().height() <= 16);
    // QFontInfo tells which font is really used and not the one asked for, so this also fails when
    // the font is not installed. No family was named here, so it checks the default.
    QCOMPARE(QFontInfo(fixed->font()).family(), QStringLiteral("DejaVu Sans Condensed"));

    // With autoSize the given 10 by 10 counts for nothing: the label takes its size hint, now and
    // after each new caption, and keeps its top-left corner.
    ui::Label* automatic = ui::label(&window, "Label2", {8, 30, 10, 10}, "KİTAP",
                                     {.font = {.family = "Arial", .points = 12}, .autoSize = true});
    QCOMPARE(QFontInfo(automatic->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(automatic->size(), automatic->sizeHint());
    const int before = automatic->width();
    automatic->SetCaption(QStringLiteral("KİTAP ÖDÜNÇ VERME İŞLEMLERİ"));
    QVERIFY(automatic->width() > before);
    QCOMPARE(automatic->size(), automatic->sizeHint());
    QCOMPARE(automatic->pos(), QPoint(8, 30));
}

// A picture bigger than its control shows its top-left part at 1:1; one smaller
// stays at its size in the top-left corner.
void TestUiForm::pictureIsDrawnUnscaledFromTopLeft() {
    QTemporaryDir dir;
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(Qt::white);
    {
        // The painter has its own block so that it is finished before the image is saved. The
        // picture is white, with red at 0 to 9 and blue at 10 to 19 in both directions.
        QPainter p(&source);
        p.fillRect(0, 0, 10, 10, Qt::red);
        p.fillRect(10, 10, 10, 10, Qt::blue);
    }
    const QString file = dir.filePath("resim.png");
    QVERIFY(source.save(file));

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    // Green does not occur in the picture, so wherever it shows, the picture does not cover the
    // control.
    pal.setColor(QPalette::Window, Qt::green);
    window.setPalette(pal);
    window.resize(200, 200);
    QLabel* cut = ui::picture(&window, "Image1", {0, 0, 15, 15}, file);
    QLabel* roomy = ui::picture(&window, "Image2", {50, 50, 100, 80}, file);

    // Squeezed into 15 by 15, pixel 12,12 would come from about 33,25 in the source, which is
    // white. Blue there proves the 1:1 scale.
    const QImage small = cut->grab().toImage();
    QCOMPARE(small.size(), QSize(15, 15));
    QCOMPARE(small.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(small.pixelColor(9, 9), QColor(Qt::red));
    QCOMPARE(small.pixelColor(12, 12), QColor(Qt::blue)); // not shrunk to fit

    // At 1:1 the picture ends at 39,29. Centred in 100 by 80 it would cover 30 to 69 across and 25
    // to 54 down, and pixel 60,50 would be white, not green.
    const QImage big = roomy->grab().toImage();
    QCOMPARE(big.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(big.pixelColor(15, 15), QColor(Qt::blue));
    QCOMPARE(big.pixelColor(39, 29), QColor(Qt::white));
    QCOMPARE(big.pixelColor(60, 50), QColor(Qt::green)); // not stretched, not centred
}

void TestUiForm::shapeHasOutlineAndFill() {
    QWidget window;
    ui::Shape* s =
        ui::shape(&window, "Shape1", {0, 0, 30, 20}, ui::color::olive, ui::color::maroon, 2);
    // The fill colour is passed before the outline colour. A 2 pixel outline takes 0 and 1 and the
    // last two pixels each way, so in 30 by 20 the fill runs from 2,2 to 27,17.
    const QImage img = s->grab().toImage();
    QCOMPARE(img.size(), QSize(30, 20));
    QCOMPARE(img.pixelColor(0, 0), ui::color::maroon);
    QCOMPARE(img.pixelColor(1, 10), ui::color::maroon);
    QCOMPARE(img.pixelColor(29, 19), ui::color::maroon);
    QCOMPARE(img.pixelColor(2, 2), ui::color::olive);
    QCOMPARE(img.pixelColor(15, 10), ui::color::olive);
    QCOMPARE(img.pixelColor(27, 17), ui::color::olive);
}

// Uses QTEST_MAIN because the tests make widgets, which need a full application object.
QTEST_MAIN(TestUiForm)
#include "tst_ui_form.moc"
