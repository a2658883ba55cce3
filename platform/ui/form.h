#pragma once

// The window base class and small helpers to lay a window out to exact pixels.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QAbstractButton;

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ui {

// Colours the windows use by name.
namespace color {
inline const QColor black{0x00, 0x00, 0x00};
inline const QColor windowText{0x00, 0x00, 0x00};
inline const QColor olive{0x80, 0x80, 0x00};
inline const QColor silver{0xC0, 0xC0, 0xC0};
inline const QColor maroon{0x80, 0x00, 0x00};
inline const QColor purple{0x80, 0x00, 0x80};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor buttonFace{0xF0, 0xF0, 0xF0};
} // namespace color
// #RRGGBB as a number: ui::rgb(0xDAE3BB).
inline QColor rgb(unsigned value) {
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// A font as the windows describe it. "MS Sans Serif" maps to DejaVu Sans Condensed,
// "Arial" to Liberation Sans; the size in points becomes pixels at 96 dpi, so a
// window looks the same whatever the screen's dpi.
struct Font {
    QString family = QStringLiteral("MS Sans Serif");
    int points = 8;
    bool bold = false;
    QColor color = color::windowText; // text colour
};
QFont qfont(const Font& font);
QString mapFontFamily(const QString& family);

// How a control looks; every member is optional:
//   ui::label(this, "Label1", {8, 16, 138, 16}, "AD", {.font = {.points = 10, .bold = true}});
struct Look {
    Font font = {};
    QColor background = {}; // invalid: the parent's (transparent for labels)
    bool autoSize = false;  // labels: size to the caption
    bool password = false;  // edits: show only masking characters
    bool visible = true;
};

struct WindowLayout {
    QString name = {};    // objectName
    QString caption = {}; // window title, also when no title bar shows
    int clientWidth = 0;
    int clientHeight = 0;
    int left = 0;
    int top = 0;
    bool centered = false; // on the screen; left/top are then ignored
    bool frame = true;     // false: no border and no title bar
    bool maximized = false;
    QColor color = {}; // background; invalid: the style's
    Font font = {};    // default font of the controls
};

// A top-level window. Made hidden, once per run; Show brings it up, Close hides it
// (or, on the main window, ends the program).
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    void setup(const WindowLayout& from);

    // Visible, non-modal, raised and active; maximised when so set.
    void Show();
    // Hides; on the main window asks the program to end after the running handler.
    void Close();
    bool Visible() const { return isVisible(); }

    // Work in entry that closing the program would drop: what to call it in the
    // question, "" when there is none.
    virtual QString pendingEntry() { return {}; }
    // Stores that work; false when it could not be stored (the window has said why and
    // the work is still in entry).
    virtual bool savePendingEntry() { return true; }
    // Drops it: nothing of it is stored.
    virtual void dropPendingEntry() {}

    void setMaximizedOnShow(bool on) { maximized_ = on; }
    void setBackground(const QColor& color);
    void centerOnScreen();

protected:
    // The frame's close box (or QWidget::close()). Default: Close().
    virtual void onFrameClose();
    void closeEvent(QCloseEvent* event) override;

private:
    bool maximized_ = false;
};

// A label that can size itself to its caption (also when the caption changes
// through SetCaption).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }
    void SetCaption(const QString& text);
    QString Caption() const { return text(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sized to the caption when autoSize; otherwise grown, never shrunk, until it fits.
    void fitCaption();
    bool autoSize_ = false;
};

// A frame with an optional centred caption.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    void SetCaption(const QString& text);
    QString Caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// A filled rectangle with an outline.
class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);
    void setFill(const QColor& color);
    void setOutline(const QColor& color, int width = 1);
    QColor fill() const { return fill_; }
    QColor outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = color::white;
    QColor outline_ = color::black;
    int penWidth_ = 1;
};

// Control factories: a child of `parent` at rect (x, y, width, height) named `name`.
Label* label(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
             const Look& look = {});
// Never a default button: Enter in an edit clicks nothing.
// A caption too wide for the button is drawn in a smaller font (fitButtonCaption).
QPushButton* button(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
                    const Look& look = {});
// Shrinks the button's font until its caption fits; call again after changing the text.
void fitButtonCaption(QPushButton* button);
// Takes at most kEditMaxLength characters, typed or pasted: far more than any title,
// name or number, and short enough that no statement built around it (a pattern
// match counts its bytes) can fail for its length.
constexpr int kEditMaxLength = 1000;
QLineEdit* edit(QWidget* parent, const QString& name, const QRect& rect, const QString& text = {},
                const Look& look = {});
Panel* panel(QWidget* parent, const QString& name, const QRect& rect, const QString& caption = {},
             const Look& look = {});
QGroupBox* groupBox(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
                    const Look& look = {});
Shape* shape(QWidget* parent, const QString& name, const QRect& rect, const QColor& fill,
             const QColor& outline = color::black, int penWidth = 1);
// The picture at its own size from the top-left corner, clipped to the control.
QLabel* picture(QWidget* parent, const QString& name, const QRect& rect, const QString& resource);

// Applies font, colours and visibility of `look` to any control (the factories use it).
void applyLook(QWidget* widget, const Look& look);

// Tab goes from each widget to the next in the list.
void setTabOrder(std::initializer_list<QWidget*> widgets);

// The keys of an entry panel, as a desk fills it in: showing `panel` puts the cursor in
// the first of `boxes`; Enter in a box goes on to the next one, and in the last one
// clicks `done`; Esc anywhere in the panel calls `cancel` (none: Esc does nothing).
// `boxes` in the order they are filled.
void entryKeys(QWidget* panel, const QList<QWidget*>& boxes, QAbstractButton* done,
               std::function<void()> cancel = {});

// Before the program closes: for each of `windows` with work in entry, asks whether to
// store it, drop it, or stay, and does so. False when the program should stay open (the
// user chose to, or storing failed); the work of the windows asked before is then
// stored or dropped as answered.
bool settlePendingEntries(const QList<Form*>& windows);

// Showing `window` puts the cursor in `first`.
void focusOnShow(QWidget* window, QWidget* first);

} // namespace ui
