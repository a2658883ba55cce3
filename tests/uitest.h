#pragma once

// Helpers for driving windows in tests: typing any text (Turkish letters too),
// finding and clicking controls by name, and scripted message boxes.

#include "platform/ui/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace uitest {

// Types `text` into `widget` one character at a time as key presses that carry the
// character. (QTest::keyClicks stops at letters outside Latin-1 such as ş, ğ, ı.)
inline void type(QWidget* widget, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Types into whichever widget has the keyboard focus (an editor a grid opened, say).
inline void typeFocused(const QString& text) {
    type(QApplication::focusWidget(), text);
}

// Ends the entry in a grid's cell editor as the user does, with Return. The grid
// takes the text over after the editor has handled the key (a posted call), so the
// pending events are run here.
inline void commitEditor(QWidget* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// A double click as the mouse makes it: press, release, double click, release.
// (QTest::mouseDClick alone sends only the double-click event.)
inline void doubleClick(QWidget* widget, QPoint pos) {
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// The child of `root` called `name`, or nullptr.
template <typename T = QWidget> T* find(const QWidget* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

// Clicks the button called `name` with the mouse. False when there is no such button
// or it is disabled (a disabled button ignores the click, as on screen).
inline bool click(const QWidget* root, const QString& name) {
    auto* button = find<QAbstractButton>(root, name);
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Shows a top-level window and makes it the active one so focus and Tab work.
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Message boxes answered from a script for the lifetime of this object:
//   uitest::Boxes boxes;
//   boxes.answer(ui::Answer::Yes);       // the next Yes/No box says Yes
//   ...                                  // code that shows boxes
//   QCOMPARE(boxes.count(), 1);
//   QCOMPARE(boxes.last().text, "...");
// A Yes/No box with no answer queued says No, a Yes/No/Cancel box Cancel; OK and error
// boxes say Ok.
class Boxes {
public:
    Boxes() {
        ui::app().setScripted(true);
        ui::app().resetScript();
    }
    ~Boxes() { ui::app().resetScript(); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    void answer(ui::Answer a) { ui::app().queueAnswer(a); }
    int count() const { return static_cast<int>(ui::app().boxes().size()); }
    const QList<ui::BoxRecord>& all() const { return ui::app().boxes(); }
    ui::BoxRecord last() const {
        return ui::app().boxes().isEmpty() ? ui::BoxRecord{} : ui::app().boxes().constLast();
    }
    // Error boxes only (ShowException and guarded handlers).
    int errors() const {
        int n = 0;
        for (const auto& b : ui::app().boxes())
            n += b.kind == ui::BoxRecord::Kind::Error;
        return n;
    }
};

} // namespace uitest
