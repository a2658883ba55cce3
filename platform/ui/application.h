#pragma once

// Application services every window uses: message boxes, the error box, running
// handlers so that no exception escapes, and ending the program.

#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <source_location>
#include <type_traits>
#include <utility>

class QAbstractButton;

namespace db {
class Error;
}

namespace ui {

class Form;

// YesNoCancel: "Evet", "Hayır" and "Vazgeç", for a question whose both answers act
// (save or drop) and a third that leaves everything as it is.
enum class Buttons { OK, YesNo, YesNoCancel };

// What a wait for a person does when a write transaction is still open (which would hold
// every other desk's writes for as long as the wait lasts): stop the program naming both
// places (builds with the program's own checks, the tests' among them, so a test finds
// the fault), or roll the transaction back first and say so on stderr (the package's
// build: the box still tells the user what happened).
enum class OpenWriteAtWait { Abort, RollBack };
enum class Answer { Ok, Yes, No, Cancel };

// Every box the program showed (or, when scripted, would have shown).
struct BoxRecord {
    // Info: a box that says something went well (the information icon).
    enum class Kind { Message, Info, Error, Fatal };
    Kind kind = Kind::Message;
    QString caption = {};
    QString text = {};
    Buttons buttons = Buttons::OK;
    // The button Enter presses: Ok, or Yes unless the caller chose No.
    Answer defaultButton = Answer::Ok;
    Answer answer = Answer::Ok; // what the box returned
};

class App : public QObject {
    Q_OBJECT
public:
    static App& instance();

    // A modal box with "Tamam" or "Evet"/"Hayır"; returns the button pressed.
    // Closing a Yes/No box without choosing counts as No.
    Answer MessageBox(const QString& text, const QString& caption, Buttons buttons = Buttons::OK,
                      std::source_location where = std::source_location::current());
    // A box with "Tamam" that says something was done as asked: the information icon, not
    // the warning one.
    Answer Info(const QString& text, const QString& caption,
                std::source_location where = std::source_location::current());
    // The same with the button Enter presses chosen: Answer::No for a question whose Yes
    // cannot be undone. A Yes/No box takes Yes or No; an OK box keeps Ok. Closing a
    // Yes/No/Cancel box without choosing counts as Cancel.
    Answer MessageBox(const QString& text, const QString& caption, Buttons buttons,
                      Answer defaultButton,
                      std::source_location where = std::source_location::current());

    // Every wait for a person (each box here, and any dialog, preview or progress window
    // elsewhere, which calls it first) ends the open write transactions as the policy
    // says. `what` names the wait.
    void beforeWait(const QString& what,
                    std::source_location where = std::source_location::current());
    OpenWriteAtWait openWriteAtWait() const { return openWriteAtWait_; }
    void setOpenWriteAtWait(OpenWriteAtWait policy) { openWriteAtWait_ = policy; }

    // The standard error box (caption "Hata") with the error's own message.
    void ShowException(const db::Error& error);
    void ShowException(const std::exception& error);

    // Runs a handler. An exception leaving it shows the error box; the handler has
    // stopped there and the program goes on. Returns true when it ran to the end.
    bool guard(const std::function<void()>& handler);

    // The box for a failure before the windows exist: the error's class and message,
    // also written to stderr. Returns 1, the exit status the caller should end with.
    int fatalStartupError(const std::exception& error);
    int fatalStartupError(const QString& className, const QString& message);
    // "db::Error", "std::runtime_error", ... of the dynamic type.
    static QString className(const std::exception& error);

    // The main window is the first Form made (or the one set here). Closing it ends
    // the program; closing any other window only hides it.
    Form* mainForm() const { return mainForm_; }
    void setMainForm(Form* form) { mainForm_ = form; }
    void formCreated(Form* form);

    // Ends the program once the running handler returns to the event loop; the
    // request is also recorded (isQuitRequested, quitRequested()) for tests.
    void requestQuit();
    bool isQuitRequested() const { return quitRequested_; }

    // ---- scripted mode, for tests ----
    // No real box is ever shown. Each box is recorded and answered from the queue;
    // with the queue empty an OK box answers Ok and a Yes/No box answers No.
    // On from the start on the offscreen and minimal platforms (no one could click
    // a real box there), where each box is also written to stderr.
    void setScripted(bool on) { scripted_ = on; }
    bool isScripted() const { return scripted_; }
    void queueAnswer(Answer answer) { answers_.append(answer); }
    int queuedAnswers() const { return static_cast<int>(answers_.size()); }
    const QList<BoxRecord>& boxes() const { return boxes_; }
    // Forgets recorded boxes, queued answers and a quit request.
    void resetScript();

signals:
    void quitRequested();
    void boxShown(const ui::BoxRecord& box);
    // A wait for a person passed the check above; `place` is its file:line. Every box
    // does, before it is shown.
    void waitChecked(const QString& what, const QString& place);

private:
    App();
    Answer show(BoxRecord box, std::source_location where);

    QPointer<Form> mainForm_;
#ifdef KUTUPHANE_DENETIM
    OpenWriteAtWait openWriteAtWait_ = OpenWriteAtWait::Abort;
#else
    OpenWriteAtWait openWriteAtWait_ = OpenWriteAtWait::RollBack;
#endif
    bool quitRequested_ = false;
    bool scripted_ = false;
    bool echo_ = false;
    QList<Answer> answers_;
    QList<BoxRecord> boxes_;
};

inline App& app() {
    return App::instance();
}

inline Answer MessageBox(const QString& text, const QString& caption, Buttons buttons = Buttons::OK,
                         std::source_location where = std::source_location::current()) {
    return App::instance().MessageBox(text, caption, buttons, where);
}

inline Answer MessageBox(const QString& text, const QString& caption, Buttons buttons,
                         Answer defaultButton,
                         std::source_location where = std::source_location::current()) {
    return App::instance().MessageBox(text, caption, buttons, defaultButton, where);
}

inline Answer Info(const QString& text, const QString& caption,
                   std::source_location where = std::source_location::current()) {
    return App::instance().Info(text, caption, where);
}

inline bool guard(const std::function<void()>& handler) {
    return App::instance().guard(handler);
}

// Click handler of a button, run through guard. `context` ends the link when destroyed.
QMetaObject::Connection onClick(QAbstractButton* button, QObject* context,
                                std::function<void()> handler);

// Any signal to a guarded handler; the handler takes the signal's arguments or none.
//   ui::connectGuarded(edit, &QLineEdit::textChanged, this, [this](const QString& s) {...});
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context,
                                       Handler handler) {
    return QObject::connect(sender, signal, context, [handler](auto&&... args) {
        App::instance().guard([&] {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    });
}

// The program's QApplication: an exception that reaches event delivery anyway
// shows the error box instead of ending the program. Uses the compact default
// font the windows are laid out with and never quits because windows were hidden.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
