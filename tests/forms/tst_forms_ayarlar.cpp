// The settings window on both engines: every setting is stored in one write, so a
// refusal (a bad name, another desk's lock, a failed commit) leaves all of them as
// they were; stored values out of range read as the nearest one the window can show.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit3.h"
#include "forms/ayar_penceresi.h"
#include "library/ayarlar.h"
#include "pencere_testi.h"
#include "platform/db/transaction.h"
#include "testsupport.h"
#include "uitest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <memory>

// Drives the settings window with clicks and key presses, then checks the outcome through the
// ayarlar readers, the raw table and the window's own controls. Each test starts from the database
// and windows that init() builds, reaches the window through open(), and mostly enters one known
// set of values with fill(). The program reads and writes through bag->baglanti, while tdb looks
// at the table or changes it from outside. Message boxes are recorded in boxes, so a test can
// count them and read their text instead of having to close them.
class FormsAyarlarTest : public PencereTesti {
    Q_OBJECT

    QString stored(const QString& key) const {
        // Reads the text as it lies in the table, past the limits that the ayarlar readers apply.
        return tdb->scalar(QStringLiteral("SELECT deger FROM ayarlar WHERE anahtar = ?"), {key})
            .toString();
    }

    // Returns null when the button could not be clicked. QVERIFY cannot be used in here because it
    // leaves with a bare return, so callers check the pointer.
    TAyarPenceresi* open() {
        Form3->Show();
        if (!uitest::click(Form3, QStringLiteral("ButtonAyarlar")))
            return nullptr;
        return AyarPenceresi;
    }

    // The numbers and check boxes all differ from what defaults() expects, for example 14 days
    // against 7, so a value that was not saved shows up.
    static void fill(TAyarPenceresi* w) {
        w->EditKutuphaneAdi->setText(QStringLiteral("Çamlıca Halk Kütüphanesi"));
        w->SpinEnCokOdunc->setValue(3);
        w->CheckGecikmedeVerme->setChecked(true);
        w->CheckMasaSesi->setChecked(false);
        w->SpinMektupIadeGunu->setValue(10);
        w->SpinMektupAraGunu->setValue(14);
    }

private slots:
    // Rows added here are global: Qt runs every test once for each of them, multiplied by the
    // test's own rows. The six rows of keys() therefore run six times per engine.
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        // QSKIP returns from init() at once, so no windows are built when the database could not
        // be set up.
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        uygulama::olustur();
    }
    void cleanup() { kaldir(); }

    // A library that never set anything: the rules are off, the desk sounds, a letter
    // gives seven days and comes at most every seven days.
    void defaults() {
        TAyarPenceresi* w = open();
        QVERIFY(w && w->isVisible());
        // Compared with the function that supplies the default, so the wording of the name can
        // change without touching this test.
        QCOMPARE(w->EditKutuphaneAdi->text(), ayarlar::varsayilanKutuphaneAdi());
        QCOMPARE(w->SpinEnCokOdunc->value(), 0);
        QVERIFY(!w->CheckGecikmedeVerme->isChecked());
        QVERIFY(w->CheckMasaSesi->isChecked());
        QCOMPARE(w->SpinMektupIadeGunu->value(), 7);
        QCOMPARE(w->SpinMektupAraGunu->value(), 7);
    }

    void saveAll() {
        TAyarPenceresi* w = open();
        QVERIFY(w);
        fill(w);
        QVERIFY(uitest::click(w, QStringLiteral("ButtonKaydet")));
        QCOMPARE(boxes->errors(), 0);
        QCOMPARE(boxes->last().text, QStringLiteral("Ayarlar kaydedildi."));
        QCOMPARE(boxes->last().kind, ui::BoxRecord::Kind::Info);
        db::Connection* b = bag->baglanti;
        QCOMPARE(ayarlar::kutuphaneAdi(b), QStringLiteral("Çamlıca Halk Kütüphanesi"));
        const ayarlar::OduncKurallari k = ayarlar::oduncKurallari(b);
        QCOMPARE(k.enCokAcik, 3);
        QVERIFY(k.gecikmedeVerme);
        QVERIFY(!ayarlar::masaSesi(b));
        QCOMPARE(ayarlar::mektupIadeGunu(b), 10);
        QCOMPARE(ayarlar::mektupAraGunu(b), 14);
        // Opened again, the window shows what was stored.
        w->Close();
        w = open();
        QCOMPARE(w->SpinMektupAraGunu->value(), 14);
        QVERIFY(!w->CheckMasaSesi->isChecked());
    }

    // The keyboard alone: Enter in any box saves, Esc closes, Enter on "Kapat" closes
    // without saving.
    void keys_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        // Whether the window is still visible after the key; a save leaves it open.
        QTest::addColumn<bool>("acik");
        QTest::newRow("Enter in the name")
            << "EditKutuphaneAdi" << int(Qt::Key_Return) << true << true;
        QTest::newRow("Enter in a number")
            << "SpinMektupAraGunu" << int(Qt::Key_Return) << true << true;
        QTest::newRow("Enter of the keypad")
            << "SpinEnCokOdunc" << int(Qt::Key_Enter) << true << true;
        QTest::newRow("Enter on a check box")
            << "CheckMasaSesi" << int(Qt::Key_Return) << true << true;
        QTest::newRow("Esc") << "EditKutuphaneAdi" << int(Qt::Key_Escape) << false << false;
        QTest::newRow("Enter on Kapat") << "ButtonKapat" << int(Qt::Key_Return) << false << false;
    }
    void keys() {
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(bool, saved);
        QFETCH(bool, acik);
        TAyarPenceresi* w = open();
        QVERIFY(w);
        // Only an active window can hold the keyboard focus, and the focus may arrive late, hence
        // the waiting comparison below.
        QVERIFY(uitest::showActive(w));
        fill(w);
        auto* target = w->findChild<QWidget*>(box);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        // Nothing was stored beforehand, so without a save this reads the default 7 and the
        // comparison gives false; 14 can only come from fill().
        QCOMPARE(ayarlar::mektupAraGunu(bag->baglanti) == 14, saved);
        // A save reports with one box, while closing with changed values asks nothing.
        QCOMPARE(boxes->count(), saved ? 1 : 0);
        QCOMPARE(w->isVisible(), acik);
    }

    // Each way a save can fail leaves every setting as it was and says why.
    void refused_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("empty name") << 0;
        QTest::newRow("lock held elsewhere") << 1;
        QTest::newRow("commit refused") << 2;
    }
    void refused() {
        QFETCH(int, how);
        // One known row to compare with: fill() puts 3 in the same box, so a 5 left in the table
        // proves the save wrote nothing.
        ayarlar::yazSayi(bag->baglanti, ayarlar::kEnCokOdunc, 5);
        TAyarPenceresi* w = open();
        QVERIFY(w);
        fill(w);
        if (how == 0)
            w->EditKutuphaneAdi->setText(QStringLiteral("   "));
        {
            // The lock or the refusal lasts only for this block. Both must be gone before the
            // second save further down, which has to succeed.
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refusal;
            if (how == 1)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            if (how == 2)
                refusal = std::make_unique<RefusedCommits>(*tdb, *bag->baglanti);
            QVERIFY(uitest::click(w, QStringLiteral("ButtonKaydet")));
            // Checked while the obstacle is still in place: the failed save must have ended its
            // own transaction.
            QVERIFY(db::WriteTransaction::openOnThisThread().empty());
        }
        QCOMPARE(boxes->errors(), 1);
        if (how == 0)
            QVERIFY2(boxes->last().text.contains(QStringLiteral("boş olamaz")),
                     qPrintable(boxes->last().text));
        // The single row is the limit written at the start; a partly stored save would have added
        // others.
        QCOMPARE(tdb->count(QStringLiteral("ayarlar")), 1);
        QCOMPARE(stored(ayarlar::kEnCokOdunc), QStringLiteral("5"));
        // What was typed stays in the window, to be saved once the cause is gone.
        QCOMPARE(w->SpinMektupAraGunu->value(), 14);
        // The blank name is still in its box, so only the other two cases can succeed on a second
        // try. The error count stays at 1 from the first try.
        if (how != 0) {
            QVERIFY(uitest::click(w, QStringLiteral("ButtonKaydet")));
            QCOMPARE(boxes->errors(), 1);
            QCOMPARE(stored(ayarlar::kMektupAraGunu), QStringLiteral("14"));
        }
    }

    // Values written by hand or by an older program: the window and every reader see
    // the nearest value they can use, never a negative limit or a letter due today.
    void storedByHand_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("read");
        QTest::newRow("limit below zero") << ayarlar::kEnCokOdunc << "-4" << 0;
        QTest::newRow("limit too large") << ayarlar::kEnCokOdunc << "99999" << 1000;
        QTest::newRow("limit not a number") << ayarlar::kEnCokOdunc << "üç" << 0;
        QTest::newRow("rule other than 1") << ayarlar::kGecikmedeVerme << "2" << 0;
        // Spaces around the number are ignored, while any number other than 1, like the 2 above,
        // leaves the rule off.
        QTest::newRow("rule on") << ayarlar::kGecikmedeVerme << " 1 " << 1;
        QTest::newRow("sound off") << ayarlar::kMasaSesi << "0" << 0;
        // Unreadable text falls back to the default, which is on for the sound, whereas the
        // unreadable limit above gives 0.
        QTest::newRow("sound unreadable") << ayarlar::kMasaSesi << "x" << 1;
        QTest::newRow("letter days zero") << ayarlar::kMektupIadeGunu << "0" << 1;
        QTest::newRow("letter days too many") << ayarlar::kMektupIadeGunu << "1000" << 365;
        // Zero is allowed here, unlike the days a letter gives, where the lowest value is 1.
        QTest::newRow("days between zero") << ayarlar::kMektupAraGunu << "0" << 0;
        QTest::newRow("days between below zero") << ayarlar::kMektupAraGunu << "-1" << 0;
    }
    void storedByHand() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, read);
        tdb->exec(QStringLiteral("INSERT INTO ayarlar (anahtar, deger) VALUES (?, ?)"),
                  {key, value});
        db::Connection* b = bag->baglanti;
        const ayarlar::OduncKurallari k = ayarlar::oduncKurallari(b);
        // Every reader is called, but only the one for this row's key is compared. A key absent
        // from the map would read as 0, so a new setting must be added to both maps.
        const QMap<QString, int> got{{ayarlar::kEnCokOdunc, k.enCokAcik},
                                     {ayarlar::kGecikmedeVerme, int(k.gecikmedeVerme)},
                                     {ayarlar::kMasaSesi, int(ayarlar::masaSesi(b))},
                                     {ayarlar::kMektupIadeGunu, ayarlar::mektupIadeGunu(b)},
                                     {ayarlar::kMektupAraGunu, ayarlar::mektupAraGunu(b)}};
        QCOMPARE(got.value(key), read);
        TAyarPenceresi* w = open();
        QVERIFY(w);
        const QMap<QString, int> shownInWindow{
            {ayarlar::kEnCokOdunc, w->SpinEnCokOdunc->value()},
            {ayarlar::kGecikmedeVerme, int(w->CheckGecikmedeVerme->isChecked())},
            {ayarlar::kMasaSesi, int(w->CheckMasaSesi->isChecked())},
            {ayarlar::kMektupIadeGunu, w->SpinMektupIadeGunu->value()},
            {ayarlar::kMektupAraGunu, w->SpinMektupAraGunu->value()}};
        QCOMPARE(shownInWindow.value(key), read);
    }
};

// The include below is needed because the Q_OBJECT class is declared in a .cpp file; without it
// the class's meta-object code would not be linked.
QTEST_MAIN(FormsAyarlarTest)
#include "tst_forms_ayarlar.moc"
