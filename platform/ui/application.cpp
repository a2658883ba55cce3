/*
 * Shows the program's message boxes, turns exceptions into error boxes and sets up the application
 * at start. Every box goes through App::show(), which checks for open write transactions, then
 * asks the user or, in scripted mode, takes a queued answer, and records the box either way.
 * guard() is the common end for exceptions: click handlers run inside it, and
 * Application::notify() hands it whatever escapes from an event. Application settles the locale
 * before Qt's own constructor runs.
 */
#include "platform/ui/application.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/ui/form.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <iostream>
#include <langinfo.h>
#include <memory>
#include <typeinfo>

namespace ui {

namespace {

const QString kErrorCaption = QStringLiteral("Hata");

// A db::Error carries its message as a QString already; the text of other exceptions is bytes,
// read here as UTF-8.
QString messageOf(const std::exception& error) {
    if (const auto* dbError = dynamic_cast<const db::Error*>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

void toStderr(const QString& line) {
    std::cerr << line.toStdString() << std::endl;
}

} // namespace

// The object may be made before the application is, when there is no platform name to ask for yet;
// the environment variable stands in for it then. The choice is made once, at the first call of
// instance().
App::App() {
    // Nobody can click a box on a screen that does not exist: headless runs answer
    // boxes from the script instead of waiting forever.
    const QString platform =
        qGuiApp ? QGuiApplication::platformName() : qEnvironmentVariable("QT_QPA_PLATFORM");
    // What they said goes to stderr, the only place anyone can read it there.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        scripted_ = echo_ = true;
}

App& App::instance() {
    static App app;
    return app;
}

// Forgets queued answers, recorded boxes and a quit request. Scripted mode itself and the echo
// stay as they are.
void App::resetScript() {
    answers_.clear();
    boxes_.clear();
    quitRequested_ = false;
}

void App::formCreated(Form* form) {
    // The first form created becomes the main form and later ones do not displace it, so the order
    // of creation matters.
    if (!mainForm_)
        mainForm_ = form;
}

void App::requestQuit() {
    quitRequested_ = true;
    emit quitRequested();
    // exit() rather than quit(): quit() would first ask every window to close, and
    // our windows answer a close request by hiding. Without a running loop it does
    // nothing, so tests only see the request.
    QCoreApplication::exit(0);
}

// Called before anything that waits for the user, because a write transaction open at that moment
// would stay open for the whole wait. With none open it only emits waitChecked; otherwise it ends
// the program or rolls the transactions back, depending on openWriteAtWait_.
void App::beforeWait(const QString& what, std::source_location where) {
    const QString place = QStringLiteral("%1:%2")
                              .arg(QFileInfo(QString::fromUtf8(where.file_name())).fileName())
                              .arg(where.line());
    // Told at the end, whatever the check found.
    auto checked = qScopeGuard([&] { emit waitChecked(what, place); });
    const std::vector<db::WriteTransaction*> open = db::WriteTransaction::openOnThisThread();
    if (open.empty())
        return;
    // The starting places are collected before the transactions are abandoned, so that the message
    // can name them all.
    QStringList begun;
    for (const db::WriteTransaction* tx : open)
        begun << tx->where();
    const QString text = QStringLiteral("%1: yazma işlemi açıkken bir bekleme (%2): %3 "
                                        "konumunda başlayan yazma işlemi bitmemiş.")
                             .arg(place, what, begun.join(QStringLiteral(", ")));
    // qFatal() does not return, so the rollback below belongs to the other setting alone.
    if (openWriteAtWait_ == OpenWriteAtWait::Abort)
        qFatal("%s", qPrintable(text));
    // Newest first, as they would end going out of scope.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->abandon();
    toStderr(text + QStringLiteral(" İşlem geri alındı; hiçbir şey yazılmadı."));
}

// Takes the record by value and fills in the answer before storing it. The check for open
// transactions comes before the scripted branch, so tests meet it as well although nothing really
// waits there.
Answer App::show(BoxRecord box, std::source_location where) {
    beforeWait(QStringLiteral("\"%1\" kutusu").arg(box.text), where);
    // With no answer queued the box gets No or Cancel, whatever its default button is. Given a
    // queued Yes, an OK box followed by a Yes/No box leaves the Yes for the second.
    if (scripted_) {
        // Only Yes/No boxes take queued answers: an OK box has nothing to choose.
        if (box.buttons == Buttons::YesNo)
            box.answer = answers_.isEmpty() ? Answer::No : answers_.takeFirst();
        else if (box.buttons == Buttons::YesNoCancel)
            box.answer = answers_.isEmpty() ? Answer::Cancel : answers_.takeFirst();
        else
            box.answer = Answer::Ok;
        if (echo_)
            toStderr(QStringLiteral("[%1] %2").arg(box.caption, box.text));
        // Stored before the signal goes out, so a listener already finds the box in the list.
        boxes_.append(box);
        emit boxShown(boxes_.constLast());
        return box.answer;
    }

    // Errors and fatal errors are critical. A plain message is a warning with one button and a
    // question when there is something to choose.
    QMessageBox::Icon icon = QMessageBox::Warning;
    if (box.kind == BoxRecord::Kind::Info)
        icon = QMessageBox::Information;
    else if (box.kind != BoxRecord::Kind::Message)
        icon = QMessageBox::Critical;
    else if (box.buttons != Buttons::OK)
        icon = QMessageBox::Question;
    QMessageBox dialog(icon, box.caption, box.text, QMessageBox::NoButton,
                       QApplication::activeWindow());
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    if (box.buttons == Buttons::YesNo) {
        yes = dialog.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
        no = dialog.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
        dialog.setDefaultButton(box.defaultButton == Answer::No ? no : yes);
        // Escape and closing the window count as No, so neither can agree to anything.
        dialog.setEscapeButton(no);
    } else if (box.buttons == Buttons::YesNoCancel) {
        yes = dialog.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
        no = dialog.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
        cancel = dialog.addButton(QStringLiteral("Vazgeç"), QMessageBox::RejectRole);
        dialog.setDefaultButton(box.defaultButton == Answer::Yes  ? yes
                                : box.defaultButton == Answer::No ? no
                                                                  : cancel);
        dialog.setEscapeButton(cancel);
    } else {
        QPushButton* ok = dialog.addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole);
        dialog.setDefaultButton(ok);
        dialog.setEscapeButton(ok);
    }
    // The result of exec() says nothing useful about buttons added by hand; the answer comes from
    // comparing clickedButton() with the pointers kept above.
    dialog.exec();
    if (box.buttons == Buttons::YesNo)
        box.answer = dialog.clickedButton() == yes ? Answer::Yes : Answer::No;
    else if (box.buttons == Buttons::YesNoCancel)
        box.answer = dialog.clickedButton() == yes  ? Answer::Yes
                     : dialog.clickedButton() == no ? Answer::No
                                                    : Answer::Cancel;
    else
        box.answer = Answer::Ok;
    boxes_.append(box);
    emit boxShown(boxes_.constLast());
    return box.answer;
}

Answer App::MessageBox(const QString& text, const QString& caption, Buttons buttons,
                       std::source_location where) {
    BoxRecord box;
    box.kind = BoxRecord::Kind::Message;
    box.caption = caption;
    box.text = text;
    box.buttons = buttons;
    // Without a default from the caller, Enter means Yes in a Yes/No box but Cancel where there is
    // a Cancel button.
    box.defaultButton = buttons == Buttons::YesNo         ? Answer::Yes
                        : buttons == Buttons::YesNoCancel ? Answer::Cancel
                                                          : Answer::Ok;
    return show(box, where);
}

Answer App::Info(const QString& text, const QString& caption, std::source_location where) {
    BoxRecord box;
    box.kind = BoxRecord::Kind::Info;
    box.caption = caption;
    box.text = text;
    return show(box, where);
}

Answer App::MessageBox(const QString& text, const QString& caption, Buttons buttons,
                       Answer defaultButton, std::source_location where) {
    BoxRecord box;
    box.kind = BoxRecord::Kind::Message;
    box.caption = caption;
    box.text = text;
    box.buttons = buttons;
    // A default the box has no button for is replaced: Ok or Cancel becomes Yes in a Yes/No box,
    // and Ok becomes Cancel in a box with all three. An OK box ignores the argument.
    if (buttons == Buttons::YesNo)
        box.defaultButton = defaultButton == Answer::No ? Answer::No : Answer::Yes;
    else if (buttons == Buttons::YesNoCancel)
        box.defaultButton = defaultButton == Answer::Ok ? Answer::Cancel : defaultButton;
    return show(box, where);
}

void App::ShowException(const db::Error& error) {
    BoxRecord box;
    box.kind = BoxRecord::Kind::Error;
    box.caption = kErrorCaption;
    box.text = error.message();
    // The place passed on is this function, not where the exception was thrown; it serves the
    // check for open transactions.
    show(box, std::source_location::current());
}

void App::ShowException(const std::exception& error) {
    BoxRecord box;
    box.kind = BoxRecord::Kind::Error;
    box.caption = kErrorCaption;
    box.text = messageOf(error);
    show(box, std::source_location::current());
}

// Returns true when the handler ended without an exception, which includes one that returned
// early. After an exception the box has been shown by the time false is returned, so callers need
// not report it again.
bool App::guard(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const db::Error& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        BoxRecord box;
        box.kind = BoxRecord::Kind::Error;
        box.caption = kErrorCaption;
        // Something that is no std::exception was thrown; it has no text to show.
        box.text = QStringLiteral("Bilinmeyen bir hata oluştu.");
        show(box, std::source_location::current());
    }
    return false;
}

// Gives the readable type name, such as "db::Error" for "N2db5ErrorE", and the raw one when
// demangling fails. The buffer comes from malloc(), hence std::free as its deleter.
QString App::className(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : mangled);
}

int App::fatalStartupError(const std::exception& error) {
    return fatalStartupError(className(error), messageOf(error));
}

// Writes the error to stderr before showing the box, so it can be read even if the box cannot be.
// The result is always 1, a failing exit status.
int App::fatalStartupError(const QString& name, const QString& message) {
    const QString text = QStringLiteral("%1: %2").arg(name, message);
    toStderr(text);
    BoxRecord box;
    box.kind = BoxRecord::Kind::Fatal;
    box.caption = kErrorCaption;
    box.text = text;
    // Already written to stderr above; the scripted echo would only repeat it.
    const bool echo = echo_;
    echo_ = false;
    show(box, std::source_location::current());
    echo_ = echo;
    return 1;
}

QMetaObject::Connection onClick(QAbstractButton* button, QObject* context,
                                std::function<void()> handler) {
    // The connection owns the handler and ends with the button or the context, whichever goes
    // first. An exception from the handler becomes an error box and does not reach Qt's signal
    // code.
    return QObject::connect(button, &QAbstractButton::clicked, context,
                            [handler = std::move(handler)] { App::instance().guard(handler); });
}

namespace {
// Started with no locale (a bare system, a job), the character set is ASCII and the
// windows' legacy titles lose their Turkish letters; the program's texts need UTF-8
// whatever the caller set, so it takes that before the application starts.
int& utf8Locale(int& argc) {
    // The empty name takes the locale from the environment; the C library starts in "C" until this
    // is called.
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "UTF-8") != 0) {
        // The environment is changed as well as the running locale, because Qt calls setlocale()
        // with the environment's values again when the application is constructed. LC_ALL outranks
        // LANG and the other LC_ variables.
        qputenv("LC_ALL", "C.UTF-8");
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    return argc;
}
} // namespace

// utf8Locale() sits in the argument list so that it runs before the base constructor. It hands
// back the same argc by reference, because QApplication keeps that reference for its whole life.
Application::Application(int& argc, char** argv) : QApplication(utf8Locale(argc), argv) {
    // Hiding the last visible window must not end the program: only the main
    // window's Close does.
    setQuitOnLastWindowClosed(false);
    setStyle(QStringLiteral("Fusion"));
    setFont(qfont(Font{}));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Kept and thrown again inside guard(), so its catch clauses pick the right box for each
        // type. Qt does not support exceptions passing through its event loop; false reports the
        // event as not handled.
        const std::exception_ptr error = std::current_exception();
        App::instance().guard([&] { std::rethrow_exception(error); });
        return false;
    }
}

} // namespace ui
