/*
 * Builds windows and their controls from layout descriptions and gives them their closing and
 * keyboard behaviour. Form::setup applies a window's layout, and the factory functions create a
 * control, place it and apply its Look; captions are fitted last, because that needs the final
 * rectangle, text and font. A close from the window frame passes through closeEvent and
 * onFrameClose to Close, which hides the window or asks the program to quit. Event filters owned
 * by the panel or window they watch handle focus, Enter and Esc, and settlePendingEntries asks
 * about unsaved entries window by window.
 */
#include "platform/ui/form.h"
#include "platform/ui/application.h"
#include "platform/ui/lengthlimit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtMath>
#include <utility>

namespace ui {

namespace {

// A push button that is never a default button, yet Enter on the focused button
// clicks it as space does.
class Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// Where the style draws a push button's caption, less its margin.
int captionWidth(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle* style = button->style();
    const QRect area = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    // Half the margin comes off at each side, in whole pixels: an area of 70 with a margin of 5
    // leaves 70 - 2 * 2 = 66.
    return area.width() - 2 * (margin / 2);
}

void place(QWidget* widget, const QString& name, const QRect& rect) {
    // The rectangle is in the parent's coordinates, and the name is what findChild looks for.
    widget->setObjectName(name);
    widget->setGeometry(rect);
}

} // namespace

// Call it once text, font and geometry are final. It only ever makes the font smaller, so after a
// shorter caption or a wider button the full size has to be set again first. A font given in
// points reports a pixel size of -1 and is left as it is.
void fitButtonCaption(QPushButton* button) {
    // A button stays where the window puts it; a caption too wide for it is drawn
    // in a smaller size of the same font instead, down to a still legible 8 px.
    QString text;
    const QString caption = button->text();
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&Save" is measured as "Save" and "A && B" as "A & B"; a lone & at the very end is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // the shortcut marker takes no room
        text += caption[i];
    }
    QFont font = button->font();
    const int room = captionWidth(button);
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    if (font != button->font())
        button->setFont(font);
}

// Matches the whole name whatever its case, so "arial" gives Liberation Sans; a family not in the
// table comes back unchanged.
QString mapFontFamily(const QString& family) {
    static const struct {
        const char* from;
        const char* to;
    } map[] = {
        {"MS Sans Serif", "DejaVu Sans Condensed"}, {"Arial", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans Condensed"},        {"Verdana", "DejaVu Sans"},
        {"Times New Roman", "Liberation Serif"},    {"Courier New", "Liberation Mono"},
    };
    for (const auto& m : map)
        if (family.compare(QLatin1String(m.from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.to);
    return family;
}

QFont qfont(const Font& font) {
    QFont f(mapFontFamily(font.family));
    // Points at 96 dpi, as the windows were laid out. The windows' own face was a
    // small bitmap face whose letters run about a tenth narrower than its nominal
    // size; its stand-in at full size would overrun the captions' rectangles, so it
    // is drawn that much smaller (8 pt: 10 px, the widths the windows were sized to).
    double pixels = font.points * 96.0 / 72.0;
    // The test is on the family asked for, not the mapped one: Tahoma maps to the same face but
    // keeps its full size. At 8 points Tahoma makes 10.67, so 11 px, and MS Sans Serif 9.6, so 10
    // px.
    if (font.family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        pixels *= 0.9;
    // Qt does not accept a pixel size of 0 or less.
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(font.bold);
    return f;
}

void applyLook(QWidget* widget, const Look& look) {
    widget->setFont(qfont(look.font));
    QPalette palette = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, look.font.color);
    // The palette role depends on the kind of control: text boxes, lists and combo boxes paint
    // their background with Base, push buttons with Button, the rest with Window. An invalid
    // colour leaves the background as it was.
    if (look.background.isValid()) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
            qobject_cast<QComboBox*>(widget)) {
            palette.setColor(QPalette::Base, look.background);
        } else if (qobject_cast<QPushButton*>(widget)) {
            palette.setColor(QPalette::Button, look.background);
        } else {
            palette.setColor(QPalette::Window, look.background);
            // A plain child widget does not paint its Window colour unless it is told to fill
            // itself.
            widget->setAutoFillBackground(true);
        }
    }
    widget->setPalette(palette);
    // Only hiding is done here; a visible control appears together with its parent, so no show()
    // is needed.
    if (!look.visible)
        widget->hide();
}

// ---- Form ----

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    App::instance().formCreated(this);
}

Form::~Form() = default;

void Form::setup(const WindowLayout& from) {
    setObjectName(from.name);
    setWindowTitle(from.caption);
    setFont(qfont(from.font));
    // Changing this flag on a window already on screen hides it, so setup belongs before Show.
    setWindowFlag(Qt::FramelessWindowHint, !from.frame);
    // The size has to be set before centring, which works from width() and height().
    resize(from.clientWidth, from.clientHeight);
    if (from.centered)
        centerOnScreen();
    else
        move(from.left, from.top);
    // Only remembered here; Show applies it.
    maximized_ = from.maximized;
    if (from.color.isValid())
        setBackground(from.color);
}

void Form::setBackground(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void Form::centerOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The area's own origin is added because a task bar or panel can shift it: for an area at 0,40
    // of 1920 x 1040, a window of 800 x 600 goes to 560,260.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void Form::Show() {
    if (maximized_) {
        showMaximized();
    } else {
        // Clears only the minimized bit, so a minimized window comes back and its other states
        // stay.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    // show() does nothing for a window that is already visible, so it is brought to the front and
    // activated separately.
    raise();
    activateWindow();
}

// A hidden window stays alive with its contents and can be shown again; only closing the main form
// asks the program to end.
void Form::Close() {
    if (App::instance().mainForm() == this)
        App::instance().requestQuit();
    else
        hide();
}

void Form::onFrameClose() {
    Close();
}

void Form::closeEvent(QCloseEvent* event) {
    // The window decides itself whether it hides or ends the program.
    event->ignore();
    // The event was ignored beforehand, so Qt does not close the window whatever happens in here.
    // Close uses hide(), which sends no close event and so does not lead back to this method.
    App::instance().guard([this] { onFrameClose(); });
}

// ---- Label ----

Label::Label(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    fitCaption();
}

void Label::SetCaption(const QString& text) {
    setText(text);
    fitCaption();
}

void Label::fitCaption() {
    if (autoSize_) {
        // Unlike the fixed case below, this can also make the label smaller.
        adjustSize();
        return;
    }
    // A fixed label never cuts its caption: it grows right and down as far as the
    // text needs, from the same top-left corner, and never shrinks.
    // A wrapping label keeps its width and only grows down.
    QSize need;
    if (wordWrap()) {
        // The width is fixed, so only the height for the wrapped text is asked for.
        need = QSize(width(), heightForWidth(width()));
    } else {
        // The caption's advance, line by line: what it takes to draw it whole.
        const QFontMetrics fm(font());
        // An empty caption still splits into one empty line, so it counts as one line high; two
        // lines in a font 15 high need 30 plus the margins.
        const QStringList lines = text().split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = qMax(widest, fm.horizontalAdvance(line));
        const QMargins m = contentsMargins();
        need = QSize(widest + m.left() + m.right() + 2 * margin(),
                     int(lines.size()) * fm.height() + m.top() + m.bottom() + 2 * margin());
    }
    // Each side is judged by itself: a label of 100 x 15 that needs 80 x 30 becomes 100 x 30.
    if (need.width() > width() || need.height() > height())
        resize(qMax(width(), need.width()), qMax(height(), need.height()));
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the room the caption needs, also when it is inherited from the parent.
    if (event->type() == QEvent::FontChange)
        fitCaption();
}

// ---- Panel ----

Panel::Panel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::SetCaption(const QString& text) {
    caption_ = text;
    update();
}

void Panel::paintEvent(QPaintEvent* event) {
    // The frame is painted first so that the caption lies on top of it.
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

// ---- Shape ----

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::setFill(const QColor& color) {
    fill_ = color;
    update();
}

void Shape::setOutline(const QColor& color, int width) {
    outline_ = color;
    // A negative width would push the fill out past the outline.
    penWidth_ = qMax(0, width);
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Outline first, then the fill inside it, so both cover exact pixels.
    painter.fillRect(rect(), outline_);
    // A shape of 100 x 50 with an outline of 2 gets a fill of 96 x 46 starting at 2,2.
    painter.fillRect(rect().adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_), fill_);
}

// ---- factories ----

Label* label(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
             const Look& look) {
    auto* w = new Label(parent);
    place(w, name, rect);
    w->setText(caption);
    applyLook(w, look);
    // Comes last because it fits the caption at once, which needs the text, the rectangle and the
    // look's font.
    w->setAutoSize(look.autoSize);
    return w;
}

QPushButton* button(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
                    const Look& look) {
    auto* w = new Button(caption, parent);
    w->setAutoDefault(false);
    w->setDefault(false);
    place(w, name, rect);
    applyLook(w, look);
    // Has to follow place and applyLook: the room comes from the rectangle and the starting size
    // from the look's font.
    fitButtonCaption(w);
    return w;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QRect& rect, const QString& text,
                const Look& look) {
    auto* w = new QLineEdit(text, parent);
    // Cut with a notice rather than silently (lengthlimit.h).
    limitLength(w, kEditMaxLength);
    place(w, name, rect);
    if (look.password)
        w->setEchoMode(QLineEdit::Password);
    applyLook(w, look);
    return w;
}

Panel* panel(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
             const Look& look) {
    auto* w = new Panel(parent);
    place(w, name, rect);
    w->SetCaption(caption);
    applyLook(w, look);
    return w;
}

QGroupBox* groupBox(QWidget* parent, const QString& name, const QRect& rect, const QString& caption,
                    const Look& look) {
    auto* w = new QGroupBox(caption, parent);
    place(w, name, rect);
    applyLook(w, look);
    return w;
}

Shape* shape(QWidget* parent, const QString& name, const QRect& rect, const QColor& fill,
             const QColor& outline, int penWidth) {
    auto* w = new Shape(parent);
    place(w, name, rect);
    w->setFill(fill);
    w->setOutline(outline, penWidth);
    return w;
}

QLabel* picture(QWidget* parent, const QString& name, const QRect& rect, const QString& resource) {
    auto* w = new QLabel(parent);
    place(w, name, rect);
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture keeps its own size from the top-left corner, whatever the rectangle; a resource
    // that cannot be loaded leaves the label empty.
    w->setScaledContents(false);
    w->setPixmap(QPixmap(resource));
    return w;
}

namespace {

// Keyboard handling for a panel of entry boxes, done as an event filter on the panel, the boxes
// and the done button. It is a child of the panel and is deleted with it. It keeps plain pointers,
// so the boxes and the button must live as long as the panel; the button and the cancel function
// may be left out.
class EntryKeys : public QObject {
public:
    EntryKeys(QWidget* panel, const QList<QWidget*>& boxes, QAbstractButton* done,
              std::function<void()> cancel)
        : QObject(panel), panel_(panel), boxes_(boxes), done_(done), cancel_(std::move(cancel)) {
        panel->installEventFilter(this);
        for (QWidget* box : boxes_)
            box->installEventFilter(this);
        if (done_)
            done_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel_) {
            // Runs each time the panel is shown, so every entry starts in the first box. The event
            // itself goes on to the panel.
            if (event->type() == QEvent::Show && !boxes_.isEmpty())
                boxes_.first()->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier; taking that bit out makes it work like
        // the main Enter key.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Escape) {
            // Without a cancel function Esc is left to the control and its parents.
            if (!cancel_)
                return false;
            cancel_();
            return true;
        }
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        const qsizetype i = boxes_.indexOf(static_cast<QWidget*>(watched));
        if (i < 0)
            return false; // the done button clicks itself
        // A box that is hidden or shut is skipped, as Tab skips it.
        for (qsizetype j = i + 1; j < boxes_.size(); ++j) {
            // isVisibleTo asks whether the box would show if the panel did, so a box counts even
            // while a parent of the panel is hidden. With the second of three boxes disabled,
            // Enter in the first goes to the third; the search does not wrap round.
            if (boxes_[j]->isVisibleTo(panel_) && boxes_[j]->isEnabled()) {
                boxes_[j]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        if (done_ && done_->isEnabled())
            done_->click();
        // Enter in a box ends here even when there is no done button or it is disabled, so it does
        // not reach the window.
        return true;
    }

private:
    QWidget* panel_;
    QList<QWidget*> boxes_;
    QAbstractButton* done_;
    std::function<void()> cancel_;
};

// Sets the focus to one widget each time the window is shown. The window owns the filter, and the
// widget must live as long as the window does.
class FocusOnShow : public QObject {
public:
    FocusOnShow(QWidget* window, QWidget* first) : QObject(window), first_(first) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            first_->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QWidget* first_;
};

} // namespace

void entryKeys(QWidget* panel, const QList<QWidget*>& boxes, QAbstractButton* done,
               std::function<void()> cancel) {
    // Not leaked: the panel is the filter's parent. A second call for the same panel would add a
    // second filter beside the first.
    new EntryKeys(panel, boxes, done, std::move(cancel));
}

// Returns true when the program may close. It stops at the first window where the user cancels or
// saving fails; entries of earlier windows are by then already saved or dropped and stay so.
bool settlePendingEntries(const QList<Form*>& windows) {
    for (Form* window : windows) {
        // A null window gives an empty text and is skipped like one with nothing pending.
        const QString what = window ? window->pendingEntry() : QString();
        if (what.isEmpty())
            continue;
        // The window comes to the front first, so the user sees the entry the question is about.
        window->Show();
        switch (App::instance().MessageBox(
            QStringLiteral("%1 kaydedilmedi. Program kapanmadan önce kaydedilsin mi?\n\n"
                           "Evet: kaydeder. Hayır: yazılanları bırakır. Vazgeç: program açık "
                           "kalır.")
                .arg(what),
            QStringLiteral("KAPATMADAN ÖNCE"), Buttons::YesNoCancel, Answer::Cancel)) {
        case Answer::Yes:
            // An entry that could not be saved keeps the program open, so what was typed is not
            // lost.
            if (!window->savePendingEntry())
                return false;
            break;
        case Answer::No:
            window->dropPendingEntry();
            break;
        default:
            return false;
        }
    }
    return true;
}

void focusOnShow(QWidget* window, QWidget* first) {
    new FocusOnShow(window, first);
}

void setTabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    // Links neighbours from first to last, the order Qt needs for a chain. A null entry breaks it:
    // a, b, null, c, d links a to b and c to d, but not b to c.
    for (QWidget* w : widgets) {
        if (previous && w)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace ui
