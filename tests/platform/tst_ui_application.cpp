// Message boxes, the error box, guarded handlers and the start-up failure box.

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "testsupport.h"
#include "uitest.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <iostream>
#include <sstream>
#include <stdexcept>

Q_DECLARE_METATYPE(ui::Buttons)
Q_DECLARE_METATYPE(ui::Answer)

namespace {

struct LocalFailure : std::runtime_error {
    LocalFailure() : std::runtime_error("yerel") {}
};

// A widget whose mouse handling throws, as a handler wired without guard would.
class Throwing : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override {
        throw db::Error(QStringLiteral("Tıklamada hata"));
    }
};

// Catches what is written to std::cerr while alive.
class CaptureStderr {
public:
    CaptureStderr() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    ~CaptureStderr() { std::cerr.rdbuf(old_); }
    QString text() const { return QString::fromStdString(buffer_.str()); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

} // namespace

class TestUiApplication : public QObject {
    Q_OBJECT
private slots:
    void scriptedBoxes_data();
    void scriptedBoxes();
    void realBoxUsesTurkishButtons_data();
    void realBoxUsesTurkishButtons();
    void realBoxIcon_data();
    void realBoxIcon();
    void guardTurnsExceptionsIntoErrorBox_data();
    void guardTurnsExceptionsIntoErrorBox();
    void clickHandlerFailureLeavesProgramRunning();
    void connectGuardedPassesArguments();
    void exceptionReachingEventDeliveryIsCaught();
    void fatalStartupErrorNamesClass_data();
    void fatalStartupErrorNamesClass();
    void waitRollsBackOpenWrite();
    void everyBoxPassesTheCheck_data();
    void everyBoxPassesTheCheck();
    void waitWithOpenWriteStopsDebugBuild();
    void testBuildHasTheChecks();
};

// Queued answers go to Yes/No boxes in order; an empty queue says No there, and OK
// boxes always say Ok without using up a queued answer.
void TestUiApplication::scriptedBoxes_data() {
    QTest::addColumn<QList<ui::Buttons>>("buttons");
    QTest::addColumn<QList<ui::Answer>>("queued");
    QTest::addColumn<QList<ui::Answer>>("expected");
    QTest::addColumn<int>("left");
    using B = ui::Buttons;
    using A = ui::Answer;
    QTest::newRow("ok, nothing queued") << QList<B>{B::OK} << QList<A>{} << QList<A>{A::Ok} << 0;
    QTest::newRow("yes/no, nothing queued")
        << QList<B>{B::YesNo} << QList<A>{} << QList<A>{A::No} << 0;
    QTest::newRow("yes/no answers in order")
        << QList<B>{B::YesNo, B::YesNo, B::YesNo} << QList<A>{A::Yes, A::No}
        << QList<A>{A::Yes, A::No, A::No} << 0;
    QTest::newRow("ok box keeps the queued answer")
        << QList<B>{B::OK, B::YesNo} << QList<A>{A::Yes} << QList<A>{A::Ok, A::Yes} << 0;
    QTest::newRow("unused answers stay")
        << QList<B>{B::OK} << QList<A>{A::Yes} << QList<A>{A::Ok} << 1;
}

void TestUiApplication::scriptedBoxes() {
    QFETCH(QList<ui::Buttons>, buttons);
    QFETCH(QList<ui::Answer>, queued);
    QFETCH(QList<ui::Answer>, expected);
    QFETCH(int, left);
    uitest::Boxes boxes;
    for (ui::Answer a : queued)
        boxes.answer(a);
    for (int i = 0; i < buttons.size(); ++i) {
        const QString text = QStringLiteral("Kayıt silinsin mi? %1").arg(i);
        QCOMPARE(ui::MessageBox(text, QStringLiteral("Uyarı"), buttons.at(i)), expected.at(i));
        QCOMPARE(boxes.last().text, text);
        QCOMPARE(boxes.last().caption, QStringLiteral("Uyarı"));
        QCOMPARE(boxes.last().buttons, buttons.at(i));
        QCOMPARE(boxes.last().answer, expected.at(i));
        QCOMPARE(boxes.last().kind, ui::BoxRecord::Kind::Message);
    }
    QCOMPARE(boxes.count(), buttons.size());
    QCOMPARE(ui::app().queuedAnswers(), left);
}

// The real box: caption as title, Turkish button texts, and the button pressed is
// what comes back.
void TestUiApplication::realBoxUsesTurkishButtons_data() {
    QTest::addColumn<ui::Buttons>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("press");
    QTest::addColumn<ui::Answer>("expected");
    QTest::newRow("tamam") << ui::Buttons::OK << QStringList{"Tamam"} << "Tamam" << ui::Answer::Ok;
    QTest::newRow("evet") << ui::Buttons::YesNo << QStringList{"Evet", "Hayır"} << "Evet"
                          << ui::Answer::Yes;
    QTest::newRow("hayır") << ui::Buttons::YesNo << QStringList{"Evet", "Hayır"} << "Hayır"
                           << ui::Answer::No;
}

void TestUiApplication::realBoxUsesTurkishButtons() {
    QFETCH(ui::Buttons, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QString, press);
    QFETCH(ui::Answer, expected);
    ui::app().setScripted(false);
    QString title, text;
    QStringList seen;
    // Runs inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen << b->text();
            if (b->text() == press)
                target = b;
        }
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            box->done(0);
    });
    const ui::Answer answer =
        ui::MessageBox(QStringLiteral("Üye kaydı bulunamadı."), QStringLiteral("Bilgi"), buttons);
    ui::app().setScripted(true);
    QCOMPARE(title, QStringLiteral("Bilgi"));
    QCOMPARE(text, QStringLiteral("Üye kaydı bulunamadı."));
    seen.sort();
    texts.sort();
    QCOMPARE(seen, texts);
    QCOMPARE(answer, expected);
}

// What a box says shows in its icon: a success the information icon, a warning the
// warning one, a question the question mark.
void TestUiApplication::realBoxIcon_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("kind");
    QTest::newRow("success") << 0 << int(QMessageBox::Information)
                             << int(ui::BoxRecord::Kind::Info);
    QTest::newRow("warning") << 1 << int(QMessageBox::Warning) << int(ui::BoxRecord::Kind::Message);
    QTest::newRow("question") << 2 << int(QMessageBox::Question)
                              << int(ui::BoxRecord::Kind::Message);
}

void TestUiApplication::realBoxIcon() {
    QFETCH(int, how);
    QFETCH(int, icon);
    QFETCH(int, kind);
    ui::app().setScripted(false);
    int seen = -1;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->icon();
            box->done(0);
        }
    });
    const QString text = QStringLiteral("Ayarlar kaydedildi.");
    if (how == 0)
        ui::Info(text, QStringLiteral("Bilgi"));
    else
        ui::MessageBox(text, QStringLiteral("Bilgi"),
                       how == 1 ? ui::Buttons::OK : ui::Buttons::YesNo);
    ui::app().setScripted(true);
    QCOMPARE(seen, icon);
    // The record says the same when the boxes are scripted.
    uitest::Boxes boxes;
    if (how == 0)
        ui::Info(text, QStringLiteral("Bilgi"));
    else
        ui::MessageBox(text, QStringLiteral("Bilgi"),
                       how == 1 ? ui::Buttons::OK : ui::Buttons::YesNo);
    QCOMPARE(int(boxes.last().kind), kind);
}

void TestUiApplication::guardTurnsExceptionsIntoErrorBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("db::Error") << 0 << QStringLiteral("Alan bulunamadı: ışık");
    QTest::newRow("std::exception") << 1 << QStringLiteral("çöktü");
    QTest::newRow("anything else") << 2 << QStringLiteral("Bilinmeyen bir hata oluştu.");
}

void TestUiApplication::guardTurnsExceptionsIntoErrorBox() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    uitest::Boxes boxes;
    bool afterThrow = false;
    const bool completed = ui::guard([&] {
        if (kind == 0)
            throw db::Error(message);
        if (kind == 1)
            throw std::runtime_error(message.toStdString());
        throw 42;
        afterThrow = true;
    });
    QVERIFY(!completed);
    QVERIFY(!afterThrow);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, ui::BoxRecord::Kind::Error);
    QCOMPARE(boxes.last().caption, QStringLiteral("Hata"));
    QCOMPARE(boxes.last().text, message);
    // The next handler runs normally.
    bool ran = false;
    QVERIFY(ui::guard([&] { ran = true; }));
    QVERIFY(ran);
    QCOMPARE(boxes.count(), 1);
}

void TestUiApplication::clickHandlerFailureLeavesProgramRunning() {
    uitest::Boxes boxes;
    QWidget window;
    QPushButton* kaydet = ui::button(&window, "Kaydet", {10, 10, 75, 25}, "Kaydet");
    int clicks = 0;
    ui::onClick(kaydet, &window, [&] {
        ++clicks;
        if (clicks == 1)
            throw db::Error(QStringLiteral("Kayıt eklenemedi."));
    });
    QVERIFY(uitest::click(&window, "Kaydet"));
    QCOMPARE(boxes.errors(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Kayıt eklenemedi."));
    QVERIFY(uitest::click(&window, "Kaydet"));
    QCOMPARE(clicks, 2);
    QCOMPARE(boxes.errors(), 1);
}

void TestUiApplication::connectGuardedPassesArguments() {
    uitest::Boxes boxes;
    QLineEdit edit;
    QStringList seen;
    int bare = 0;
    ui::connectGuarded(&edit, &QLineEdit::textChanged, &edit, [&](const QString& t) {
        seen << t;
        if (t == QStringLiteral("hata"))
            throw std::runtime_error("metin kabul edilmedi");
    });
    ui::connectGuarded(&edit, &QLineEdit::textChanged, &edit, [&] { ++bare; });
    edit.setText(QStringLiteral("ağaç"));
    edit.setText(QStringLiteral("hata"));
    QCOMPARE(seen, (QStringList{"ağaç", "hata"}));
    QCOMPARE(bare, 2);
    QCOMPARE(boxes.errors(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("metin kabul edilmedi"));
}

// Even a handler that is not guarded cannot take the program down: the application
// object shows the error box and event delivery goes on.
void TestUiApplication::exceptionReachingEventDeliveryIsCaught() {
    uitest::Boxes boxes;
    Throwing widget;
    widget.resize(50, 50);
    QTest::mouseClick(&widget, Qt::LeftButton);
    QCOMPARE(boxes.errors(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Tıklamada hata"));
    QTest::mouseClick(&widget, Qt::LeftButton);
    QCOMPARE(boxes.errors(), 2);
}

void TestUiApplication::fatalStartupErrorNamesClass_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("db::Error") << 0 << QStringLiteral("db::Error: db.mdb açılamadı: dosya yok");
    QTest::newRow("std::runtime_error") << 1 << QStringLiteral("std::runtime_error: bozuk");
    QTest::newRow("own class") << 2 << QStringLiteral("(anonymous namespace)::LocalFailure: yerel");
}

void TestUiApplication::fatalStartupErrorNamesClass() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    uitest::Boxes boxes;
    CaptureStderr err;
    int status = 0;
    try {
        if (kind == 0)
            throw db::Error(QStringLiteral("db.mdb açılamadı: dosya yok"));
        if (kind == 1)
            throw std::runtime_error("bozuk");
        throw LocalFailure();
    } catch (const std::exception& e) {
        status = ui::app().fatalStartupError(e);
    }
    QCOMPARE(status, 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, ui::BoxRecord::Kind::Fatal);
    QCOMPARE(boxes.last().text, expected);
    QVERIFY2(err.text().contains(expected), qPrintable(err.text()));
}

// In the release form the check every wait for a person passes first rolls an open
// write transaction back, so that another desk's write goes through while the wait
// lasts, and says so on stderr naming both places; nothing of the transaction is written.
void TestUiApplication::waitRollsBackOpenWrite() {
    TestDb tdb;
    db::Connection own;
    own.Open(tdb.path());
    const ui::OpenWriteAtWait before = ui::app().openWriteAtWait();
    ui::app().setOpenWriteAtWait(ui::OpenWriteAtWait::RollBack);
    auto restore = qScopeGuard([before] { ui::app().setOpenWriteAtWait(before); });

    CaptureStderr err;
    db::WriteTransaction tx(&own);
    db::runWrite(&own, QStringLiteral("INSERT INTO kategori (no, ad) VALUES (1, 'A')"), {}, {});
    QCOMPARE(db::WriteTransaction::openOnThisThread().size(), std::size_t{1});
    const int line = __LINE__ + 1;
    ui::app().beforeWait(QStringLiteral("\"Bekleyin\" kutusu"));
    QVERIFY(db::WriteTransaction::openOnThisThread().empty());

    // Another desk writes while the wait would be on, with a short busy wait of its own.
    db::Connection other;
    other.setBusyTimeout(300);
    other.Open(tdb.path());
    db::runWrite(&other, QStringLiteral("INSERT INTO kategori (no, ad) VALUES (2, 'B')"), {}, {});

    QVERIFY_THROWS_EXCEPTION(db::Error, tx.Commit());
    QCOMPARE(tdb.rows(QStringLiteral("SELECT no FROM kategori ORDER BY no")), QStringLiteral("2"));
    QVERIFY2(err.text().contains(tx.where()) && err.text().contains(QStringLiteral("geri alındı")),
             qPrintable(err.text()));
    QVERIFY2(err.text().contains(QStringLiteral("tst_ui_application.cpp:%1").arg(line)),
             qPrintable(err.text()));
}

// Every box passes that check before it is shown, naming itself and, for a box the
// program's code asks for, the place it was asked at.
void TestUiApplication::everyBoxPassesTheCheck_data() {
    QTest::addColumn<bool>("error");
    QTest::newRow("message box") << false;
    QTest::newRow("error box") << true;
}

void TestUiApplication::everyBoxPassesTheCheck() {
    QFETCH(bool, error);
    uitest::Boxes boxes;
    QStringList seen;
    QString place;
    const auto checked = connect(&ui::app(), &ui::App::waitChecked, this,
                                 [&](const QString& what, const QString& where) {
                                     seen << QStringLiteral("check: ") + what;
                                     place = where;
                                 });
    const auto shown = connect(&ui::app(), &ui::App::boxShown, this, [&](const ui::BoxRecord& box) {
        seen << QStringLiteral("box: ") + box.text;
    });
    auto unlink = qScopeGuard([&] {
        disconnect(checked);
        disconnect(shown);
    });
    const int line = __LINE__ + 2;
    if (!error)
        ui::MessageBox(QStringLiteral("Bekleyin"), QStringLiteral("DİKKAT"));
    else
        ui::app().ShowException(db::Error(QStringLiteral("Hata oldu")));
    const QString text = error ? QStringLiteral("Hata oldu") : QStringLiteral("Bekleyin");
    QCOMPARE(seen, (QStringList{QStringLiteral("check: \"%1\" kutusu").arg(text),
                                QStringLiteral("box: ") + text}));
    if (!error) // the error box is asked for from the application's own code
        QCOMPARE(place, QStringLiteral("tst_ui_application.cpp:%1").arg(line));
}

// In the debug form the same wait stops the program, naming the wait's place and the
// transaction's, so that a test walking the windows finds it. Run in a child process.
void TestUiApplication::waitWithOpenWriteStopsDebugBuild() {
    if (qEnvironmentVariableIsSet("KUTUPHANE_BEKLEME_COCUK")) {
        TestDb tdb;
        db::Connection own;
        own.Open(tdb.path());
        ui::app().setOpenWriteAtWait(ui::OpenWriteAtWait::Abort);
        db::WriteTransaction tx(&own); // on purpose, as above
        ui::app().beforeWait(QStringLiteral("\"Bekleyin\" kutusu"));
        QFAIL("the check let a wait pass with a write transaction open");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KUTUPHANE_BEKLEME_COCUK"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:handle_abort=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels); // the test log takes qFatal
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("waitWithOpenWriteStopsDebugBuild")});
    QVERIFY(child.waitForFinished(60000));
    const QString err = QString::fromUtf8(child.readAll());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The box's place, then the transaction's, begun on the line before it.
    const QRegularExpression said(QStringLiteral(
        "tst_ui_application\\.cpp:(\\d+): yazma işlemi açıkken bir bekleme \\(\"Bekleyin\" "
        "kutusu\\): tst_ui_application\\.cpp:(\\d+) konumunda başlayan yazma işlemi bitmemiş"));
    const QRegularExpressionMatch m = said.match(err);
    QVERIFY2(m.hasMatch(), qPrintable(err));
    QCOMPARE(m.captured(1).toInt(), m.captured(2).toInt() + 1);
}

// The window tests count on a wait inside a write transaction stopping the program: the
// build they run in must have the program's own checks, whatever its optimisation.
void TestUiApplication::testBuildHasTheChecks() {
    QVERIFY2(ui::app().openWriteAtWait() == ui::OpenWriteAtWait::Abort,
             "this build has not the program's own checks: configure it with "
             "-DKUTUPHANE_DENETIM=ON");
}

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    ui::app().setScripted(true);
    TestUiApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_application.moc"
