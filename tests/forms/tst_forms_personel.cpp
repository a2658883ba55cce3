// The staff register, driven through the real window: the user-name check of both
// panels, the entry date, passwords that are only ever stored as hashes and never
// shown, a new staff member signing in through the sign-in window, and the layout.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/parola.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "forms/Unit9.h"
#include "pencere_testi.h"
#include "platform/db/error.h"
#include "testsupport.h"
#include "uitest.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace {

const QString kAlinmis = QStringLiteral("Bu Kullanıcı Adı Zaten Var! Başka Kullanıcı Adı Seçiniz.");
const QString kUyari = QStringLiteral("Yetkili Değilsiniz! Yetkiliyseniz ve bu uyarıyı aldıysanız "
                                      "lütfen Kullanıcı Adınızı veya Şifrenizi kontrol ediniz.");
const QDate kBugun(2026, 3, 5);
const QString kBugunMetni = QStringLiteral("05.03.2026");
const QString kEskiTarih = QStringLiteral("01.01.2020");

// What is typed into the add panel; empty texts are not typed at all.
struct Yeni {
    QString ad = QStringLiteral("Ayşe Yılmaz");
    QString tc = QStringLiteral("12345678901");
    QString tel = QStringLiteral("05321234567");
    QString gorev = QStringLiteral("Personel");
    QString adres = QStringLiteral("Çarşı Mah. 3");
    QString nick = QStringLiteral("ayse");
    QString sifre = QStringLiteral("Gizli-ş1");
};

// Hashing is slow on purpose; one hash per password serves every test.
QString hashOf(const QString& password) {
    static QHash<QString, QString> hashes;
    if (!hashes.contains(password))
        hashes.insert(password, parola::ozetle(password));
    return hashes.value(password);
}

// Replaces the whole text of an edit as the user does: select all, then type (or
// delete, for an empty text).
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        uitest::type(edit, text);
}

} // namespace

class PersonelTest : public PencereTesti {
    Q_OBJECT

    // A staff row written by another copy, then shown after a refresh; its number.
    int staff(const QVariant& nick, const QString& password = QStringLiteral("eski"), int role = 3,
              const QString& address = QStringLiteral("Eski Adres")) {
        tdb->exec(QStringLiteral("INSERT INTO personel (ad_soyad, gorev, tc_no, telefon_no, adres, "
                                 "nick, sifre, giris_tarih) VALUES ('Kayıtlı', ?, '111', '222', "
                                 "?, ?, ?, ?)"),
                  {role, address, nick, hashOf(password), kEskiTarih});
        bag->personeltb->Refresh();
        return tdb->scalar(QStringLiteral("SELECT max(no) FROM personel")).toInt();
    }

    QVariant column(const QString& name, int no) const {
        return tdb->scalar(QStringLiteral("SELECT %1 FROM personel WHERE no = ?").arg(name), {no});
    }
    // The number of the row with this name and surname, 0 when there is none.
    int rowNamed(const QString& name) const {
        return tdb->scalar(QStringLiteral("SELECT no FROM personel WHERE ad_soyad = ?"), {name})
            .toInt();
    }

    // The grid on the row with this number.
    static void select(int no) {
        for (int row = 0; bag->personeltb->hasRow(row); ++row)
            if (bag->personeltb->valueAt(row, 0).toInt() == no) {
                bag->personeltb->MoveTo(row);
                return;
            }
    }

    // Picks a role by its name from the open list, with the mouse.
    static bool chooseRole(QComboBox* combo, const QString& name) {
        const int index = combo->findText(name);
        if (index < 0)
            return false;
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(index, 0)).center());
        return combo->currentText() == name;
    }

    // "EKLE" and the add panel filled in, not saved.
    bool startAdding(const Yeni& y) {
        if (!uitest::click(Form9, QStringLiteral("Button2")))
            return false;
        uitest::type(Form9->DBEdit1, y.ad);
        uitest::type(Form9->DBEdit2, y.tc);
        uitest::type(Form9->DBEdit3, y.tel);
        if (!y.gorev.isEmpty() && !chooseRole(Form9->DBLookupComboBox1, y.gorev))
            return false;
        uitest::type(Form9->DBEdit4, y.adres);
        uitest::type(Form9->DBEdit6, y.nick);
        uitest::type(Form9->DBEdit5, y.sifre);
        return true;
    }

    bool signIn(const QString& nick, const QString& password) {
        Form1->Show();
        retype(Form1->Edit1, nick);
        retype(Form1->Edit2, password);
        return uitest::click(Form1, QStringLiteral("Button1"));
    }

    void verifyRefused(ui::Panel* panel, int boxesBefore) {
        QCOMPARE(boxes->count(), boxesBefore + 1);
        QCOMPARE(boxes->last().text, kAlinmis);
        QCOMPARE(boxes->last().caption, QStringLiteral("DİKKAT"));
        QCOMPARE(boxes->last().buttons, ui::Buttons::OK);
        QCOMPARE(boxes->last().kind, ui::BoxRecord::Kind::Message);
        QVERIFY(panel->isVisible());
        QVERIFY(!Form9->GroupBox2->isEnabled());
    }

private slots:
    void init() {
        veritabaniKur(nullptr, false);
        tarih::saatiAyarla([] { return QDateTime(kBugun, QTime(9, 30)); });
        uygulama::olustur();
        QVERIFY(uitest::showActive(Form9));
    }
    void cleanup() { kaldir(); }

    // The add panel's save: a user name no other row holds is stored with today's
    // date; a taken one is refused with the box, nothing stored, and the panel keeps
    // what was typed, ready to be corrected and saved again. Names compare exactly as
    // the sign-in compares them; an empty name is no name and never taken.
    void addPanelSave_data() {
        QTest::addColumn<QVariantList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("free name") << QVariantList{"ali"} << "veli" << false;
        QTest::newRow("taken name") << QVariantList{"ali"} << "ali" << true;
        QTest::newRow("two rows already share it") << QVariantList{"ali", "ali"} << "ali" << true;
        QTest::newRow("Turkish letters") << QVariantList{"şükrü"} << "şükrü" << true;
        QTest::newRow("apostrophe") << QVariantList{"o'neil"} << "o'neil" << true;
        QTest::newRow("case differs") << QVariantList{"ali"} << "Ali" << false;
        QTest::newRow("trailing blank") << QVariantList{"ali"} << "ali " << false;
        QTest::newRow("empty name beside rows without one")
            << QVariantList{QVariant(), QString("")} << "" << false;
    }
    void addPanelSave() {
        QFETCH(QVariantList, stored);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        for (const QVariant& nick : stored)
            staff(nick);
        const int before = tdb->count(QStringLiteral("personel"));
        Yeni y;
        y.nick = typed;
        y.gorev = QStringLiteral("Yetkili Personel");
        QVERIFY(startAdding(y));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        // The check leaves the sign-in window's query open on its result.
        QVERIFY(Form1->kisi->Active());
        QCOMPARE(Form1->kisi->RecordCount(), taken ? static_cast<int>(stored.count(typed)) : 0);

        if (taken) {
            verifyRefused(Form9->Panel1, 0);
            QCOMPARE(tdb->count(QStringLiteral("personel")), before);
            QCOMPARE(bag->personeltb->state(), db::State::Insert);
            QCOMPARE(Form9->DBEdit1->text(), y.ad);
            QCOMPARE(Form9->DBEdit4->text(), y.adres);
            QCOMPARE(Form9->DBEdit6->text(), typed);
            QCOMPARE(Form9->DBEdit5->text(), y.sifre);
            QCOMPARE(Form9->DBLookupComboBox1->currentText(), y.gorev);
            // Corrected, the same entry is saved.
            y.nick = typed + QStringLiteral("2");
            retype(Form9->DBEdit6, y.nick);
            QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
            QCOMPARE(boxes->count(), 1);
        } else {
            QCOMPARE(boxes->count(), 0);
        }
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(!Form9->Panel1->isVisible());
        QVERIFY(Form9->GroupBox2->isEnabled());
        QCOMPARE(bag->personeltb->state(), db::State::Browse);
        QCOMPARE(tdb->count(QStringLiteral("personel")), before + 1);
        const int no = rowNamed(y.ad);
        QVERIFY(no > 0);
        QCOMPARE(column(QStringLiteral("tc_no"), no).toString(), y.tc);
        QCOMPARE(column(QStringLiteral("telefon_no"), no).toString(), y.tel);
        QCOMPARE(column(QStringLiteral("adres"), no).toString(), y.adres);
        QCOMPARE(column(QStringLiteral("gorev"), no).toInt(), 2);
        QCOMPARE(column(QStringLiteral("giris_tarih"), no).toString(), kBugunMetni);
        // An empty user name is stored as no value, which no sign-in can match.
        const QVariant nick = column(QStringLiteral("nick"), no);
        if (y.nick.isEmpty())
            QVERIFY(nick.isNull());
        else
            QCOMPARE(nick.toString(), y.nick);
        const QString sifre = column(QStringLiteral("sifre"), no).toString();
        QVERIFY(parola::ozetMi(sifre));
        QVERIFY(parola::dogrula(sifre, y.sifre));
    }

    // The edit panel's save: the row's own user name never counts against it, any
    // other row's does. The entry date is left as it was.
    void editPanelSave_data() {
        QTest::addColumn<QVariantList>("others");
        QTest::addColumn<QVariant>("own");
        QTest::addColumn<QVariant>("newNick"); // invalid: the box is not touched
        QTest::addColumn<bool>("taken");
        QTest::newRow("address only, own name kept")
            << QVariantList{"veli"} << QVariant("ali") << QVariant() << false;
        QTest::newRow("name of another row")
            << QVariantList{"veli"} << QVariant("ali") << QVariant("veli") << true;
        QTest::newRow("free name")
            << QVariantList{"veli"} << QVariant("ali") << QVariant("ayşe") << false;
        QTest::newRow("another row's name, case differs")
            << QVariantList{"veli"} << QVariant("ali") << QVariant("Veli") << false;
        QTest::newRow("own name, held by another row too")
            << QVariantList{"ali"} << QVariant("ali") << QVariant() << true;
        QTest::newRow("name emptied") << QVariantList{QString(""), QVariant()} << QVariant("ali")
                                      << QVariant(QString("")) << false;
        QTest::newRow("no name, beside another without one")
            << QVariantList{QString("")} << QVariant(QString("")) << QVariant() << false;
    }
    void editPanelSave() {
        QFETCH(QVariantList, others);
        QFETCH(QVariant, own);
        QFETCH(QVariant, newNick);
        QFETCH(bool, taken);
        const int no = staff(own);
        for (const QVariant& nick : others)
            staff(nick);
        const QString hashBefore = column(QStringLiteral("sifre"), no).toString();
        select(no);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button3")));
        QVERIFY(Form9->Panel2->isVisible());
        QCOMPARE(Form9->DBEdit8->text(), QStringLiteral("Kayıtlı"));
        QCOMPARE(Form9->DBEdit12->text(), own.toString());
        retype(Form9->DBEdit11, QStringLiteral("Yeni Adres"));
        if (newNick.isValid())
            retype(Form9->DBEdit12, newNick.toString());
        QVERIFY(uitest::click(Form9, QStringLiteral("Button8")));
        QCOMPARE(boxes->errors(), 0);
        QCOMPARE(tdb->count(QStringLiteral("personel")), 1 + static_cast<int>(others.size()));

        if (taken) {
            verifyRefused(Form9->Panel2, 0);
            QCOMPARE(bag->personeltb->state(), db::State::Edit);
            QCOMPARE(Form9->DBEdit11->text(), QStringLiteral("Yeni Adres"));
            QCOMPARE(column(QStringLiteral("adres"), no).toString(), QStringLiteral("Eski Adres"));
            QCOMPARE(column(QStringLiteral("nick"), no), own);
            return;
        }
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form9->Panel2->isVisible());
        QCOMPARE(bag->personeltb->state(), db::State::Browse);
        QCOMPARE(column(QStringLiteral("adres"), no).toString(), QStringLiteral("Yeni Adres"));
        const QVariant nick = column(QStringLiteral("nick"), no);
        if (!newNick.isValid())
            QCOMPARE(nick, own);
        else if (newNick.toString().isEmpty())
            QVERIFY(nick.isNull());
        else
            QCOMPARE(nick, newNick);
        QCOMPARE(column(QStringLiteral("giris_tarih"), no).toString(), kEskiTarih);
        QCOMPARE(column(QStringLiteral("sifre"), no).toString(), hashBefore);
    }

    // Should the grid leave the new row (which stores it as typed), the add panel's
    // save has no new staff member to date: it must not date the row the grid now
    // stands on, and posting with nothing in entry is the data layer's error.
    void dateNeverLandsOnAnotherRow() {
        const int other = staff(QVariant());
        Yeni y;
        y.nick.clear();
        QVERIFY(startAdding(y));
        // Nothing moves away from the panel's new row: not the grid (shut), not the
        // data layer, so nothing stores it half.
        QVERIFY(!Form9->DBGrid1->isEnabled());
        QVERIFY_THROWS_EXCEPTION(db::Error, select(other));
        QCOMPARE(bag->personeltb->state(), db::State::Insert);
        QCOMPARE(tdb->count(QStringLiteral("personel")), 1);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(!Form9->Panel1->isVisible());
        QCOMPARE(column(QStringLiteral("giris_tarih"), other).toString(), kEskiTarih);
        QCOMPARE(column(QStringLiteral("giris_tarih"), rowNamed(y.ad)).toString(), tarih::bugun());
        QCOMPARE(tdb->count(QStringLiteral("personel")), 2);
    }

    // The bar's "KAYDET" writes a user name typed into the grid without any check;
    // once two rows share it, a third is refused all the same.
    void barSaveStoresGridNameWithoutCheck() {
        staff(QStringLiteral("ali"));
        const int veli = staff(QStringLiteral("veli"));
        auto* grid = Form9->DBGrid1;
        int nickColumn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("nick"))
                nickColumn = c;
        QVERIFY(nickColumn >= 0);
        grid->setCurrentIndex(grid->model()->index(1, nickColumn));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        uitest::type(editor, QStringLiteral("ali"));
        uitest::commitEditor(editor);
        QCOMPARE(bag->personeltb->state(), db::State::Edit);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button6")));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(column(QStringLiteral("nick"), veli).toString(), QStringLiteral("ali"));
        QCOMPARE(column(QStringLiteral("sifre"), veli).toString(), hashOf(QStringLiteral("eski")));

        Yeni y;
        y.nick = QStringLiteral("ali");
        QVERIFY(startAdding(y));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        verifyRefused(Form9->Panel1, 0);
        QCOMPARE(Form1->kisi->RecordCount(), 2);
        QCOMPARE(tdb->count(QStringLiteral("personel")), 2);
    }

    // No box and no grid column ever shows a stored password, not even masked; what is
    // typed shows only as masking characters.
    void passwordNeverShown() {
        const int no = staff(QStringLiteral("ali"), QStringLiteral("eski"));
        const QString hash = column(QStringLiteral("sifre"), no).toString();
        select(no);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button3")));
        QCOMPARE(Form9->DBEdit13->text(), QString());
        QCOMPARE(Form9->DBEdit5->text(), QString());
        QCOMPARE(Form9->DBEdit12->text(), QStringLiteral("ali"));
        QAbstractItemModel* model = Form9->DBGrid1->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            QVERIFY(model->headerData(c, Qt::Horizontal).toString() != QLatin1String("sifre"));
            QVERIFY(model->data(model->index(0, c)).toString() != hash);
        }

        auto masks = [](ui::DBEdit* box) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            retype(box, QStringLiteral("gizli şifre"));
            QCOMPARE(box->text(), QStringLiteral("gizli şifre"));
            const QString shown = box->displayText();
            QCOMPARE(shown.size(), 11);
            QCOMPARE(shown, QString(11, shown.at(0)));
            QVERIFY(!shown.contains(QLatin1Char('g')));
        };
        masks(Form9->DBEdit13);
        QCOMPARE(Form9->DBEdit12->echoMode(), QLineEdit::Normal);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button8")));
        // Saved, the box is empty again: it never shows what was stored.
        QCOMPARE(Form9->DBEdit13->text(), QString());
        QVERIFY(parola::dogrula(column(QStringLiteral("sifre"), no).toString(),
                                QStringLiteral("gizli şifre")));

        QVERIFY(uitest::click(Form9, QStringLiteral("Button2")));
        QCOMPARE(Form9->DBEdit5->text(), QString());
        masks(Form9->DBEdit5);
        QCOMPARE(Form9->DBEdit6->echoMode(), QLineEdit::Normal);
    }

    // The edit panel's password box: left empty (or emptied) it keeps the stored hash
    // byte for byte; typed, its text is hashed, whatever it looks like.
    void passwordOnChange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("erase"); // typed, then deleted again
        QTest::newRow("left empty") << "" << false;
        QTest::newRow("typed, then erased") << "yarım" << true;
        QTest::newRow("new password") << "Yeni-Şifre 2" << false;
        QTest::newRow("text that looks like a hash") << hashOf(QStringLiteral("eski")) << false;
    }
    void passwordOnChange() {
        QFETCH(QString, typed);
        QFETCH(bool, erase);
        const int no = staff(QStringLiteral("ali"), QStringLiteral("eski"));
        const QVariant before = column(QStringLiteral("sifre"), no);
        select(no);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button3")));
        retype(Form9->DBEdit9, QStringLiteral("999"));
        uitest::type(Form9->DBEdit13, typed);
        if (erase)
            retype(Form9->DBEdit13, QString());
        QVERIFY(uitest::click(Form9, QStringLiteral("Button8")));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(column(QStringLiteral("tc_no"), no).toString(), QStringLiteral("999"));
        const QVariant after = column(QStringLiteral("sifre"), no);
        if (typed.isEmpty() || erase) {
            QCOMPARE(after.toByteArray(), before.toByteArray());
            return;
        }
        QVERIFY(after != before);
        QVERIFY(parola::ozetMi(after.toString()));
        QVERIFY(parola::dogrula(after.toString(), typed));
        QVERIFY(!parola::dogrula(after.toString(), QStringLiteral("eski")));
    }

    // A password typed in the edit panel is hashed also when the row is stored by
    // anything other than the panel's save (the navigator is shut meanwhile; a Post
    // from elsewhere in the program).
    void passwordHashedWhoeverPosts() {
        const int first = staff(QStringLiteral("ali"));
        staff(QStringLiteral("veli"));
        select(first);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button3")));
        uitest::type(Form9->DBEdit13, QStringLiteral("yolda"));
        QVERIFY(!uitest::click(Form9->DBNavigator1, QStringLiteral("Next")));
        bag->personeltb->Post();
        QCOMPARE(boxes->errors(), 0);
        QCOMPARE(bag->personeltb->state(), db::State::Browse);
        const QString stored = column(QStringLiteral("sifre"), first).toString();
        QVERIFY(parola::ozetMi(stored));
        QVERIFY(parola::dogrula(stored, QStringLiteral("yolda")));
    }

    // A new staff member without a password is stored with none and cannot sign in,
    // with an empty password or any other.
    void newStaffWithoutPasswordCannotSignIn_data() {
        QTest::addColumn<bool>("erased");
        QTest::newRow("never typed") << false;
        QTest::newRow("typed, then erased") << true;
    }
    void newStaffWithoutPasswordCannotSignIn() {
        QFETCH(bool, erased);
        Yeni y;
        y.gorev = QStringLiteral("Yönetici");
        y.sifre = erased ? QStringLiteral("sil") : QString();
        QVERIFY(startAdding(y));
        if (erased)
            retype(Form9->DBEdit5, QString());
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        const int no = rowNamed(y.ad);
        QVERIFY(no > 0);
        QVERIFY(column(QStringLiteral("sifre"), no).isNull());
        for (const QString& password : {QString(), QStringLiteral("sil")}) {
            QVERIFY(signIn(y.nick, password));
            QCOMPARE(boxes->last().text, kUyari);
            QVERIFY(!Form3->isVisible());
            QVERIFY(Form1->isVisible());
        }
    }

    // A staff member added here signs in at once with the typed password and gets the
    // menu of the role chosen by name.
    void newStaffSignsIn_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Yönetici") << "Yönetici"
                                  << "Form3";
        QTest::newRow("Yetkili Personel") << "Yetkili Personel"
                                          << "Form4";
        QTest::newRow("Personel") << "Personel"
                                  << "Form5";
    }
    void newStaffSignsIn() {
        QFETCH(QString, role);
        QFETCH(QString, menu);
        Yeni y;
        y.gorev = role;
        y.nick = QStringLiteral("yeni'kişi");
        y.sifre = QStringLiteral("Çok gizli 1");
        QVERIFY(startAdding(y));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        const int no = rowNamed(y.ad);
        QVERIFY(no > 0);
        QVERIFY(signIn(y.nick, y.sifre));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form1->isVisible());
        QCOMPARE(oturum_personel_no, no);
        for (ui::Form* f : {static_cast<ui::Form*>(Form3), static_cast<ui::Form*>(Form4),
                            static_cast<ui::Form*>(Form5)})
            QCOMPARE(f->isVisible(), f->objectName() == menu);
    }

    // The check borrows the sign-in window's query; signing in afterwards works as
    // before, after a check of either panel.
    void signInAfterCheck() {
        const int mudur = staff(QStringLiteral("müdür"), QStringLiteral("Ağaç-1"), 1);
        const int veli = staff(QStringLiteral("veli"), QStringLiteral("v"), 3);
        QVERIFY(signIn(QStringLiteral("müdür"), QStringLiteral("Ağaç-1")));
        QVERIFY(Form3->isVisible());
        Form3->hide();

        Yeni y;
        y.nick = QStringLiteral("müdür");
        QVERIFY(startAdding(y));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        verifyRefused(Form9->Panel1, 0);
        retype(Form9->DBEdit6, QStringLiteral("ayşe"));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button1")));
        QVERIFY(signIn(QStringLiteral("müdür"), QStringLiteral("Ağaç-1")));
        QVERIFY(Form3->isVisible());
        QCOMPARE(oturum_personel_no, mudur);
        Form3->hide();

        select(veli);
        QVERIFY(uitest::click(Form9, QStringLiteral("Button3")));
        retype(Form9->DBEdit12, QStringLiteral("müdür"));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button8")));
        verifyRefused(Form9->Panel2, 1);
        retype(Form9->DBEdit12, QStringLiteral("veli"));
        QVERIFY(uitest::click(Form9, QStringLiteral("Button8")));
        QVERIFY(signIn(QStringLiteral("ayşe"), y.sifre));
        QVERIFY(Form5->isVisible());
        QCOMPARE(oturum_personel_no, rowNamed(y.ad));
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->errors(), 0);
    }

    // A save that fails (a record the database refuses, the file held by another
    // program), by the panel or by a Post from elsewhere: the error box, the row stays in
    // entry and, once the failure has been handled, the password box holds what was
    // typed, never the hash. Saved again, the typed password is hashed once: even a
    // save retried before the window had a turn does not hash the hash.
    void failedSave_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("by"); // panel, elsewhere, or Post twice at once
        QTest::newRow("add, refused by the database") << true << false << "panel";
        QTest::newRow("change, refused by the database") << false << false << "panel";
        QTest::newRow("add, file held by another program") << true << true << "panel";
        QTest::newRow("change, stored from elsewhere, refused") << false << false << "elsewhere";
        QTest::newRow("change, retried at once") << false << false << "at once";
    }
    void failedSave() {
        QFETCH(bool, adding);
        QFETCH(bool, locked);
        QFETCH(QString, by);
        const int existing = staff(QStringLiteral("ali"), QStringLiteral("eski"), 2);
        staff(QStringLiteral("veli"));
        const int before = tdb->count(QStringLiteral("personel"));
        const QString password = QStringLiteral("İkinci deneme");
        ui::Panel* panel = adding ? Form9->Panel1 : Form9->Panel2;
        ui::DBEdit* passwordBox = adding ? Form9->DBEdit5 : Form9->DBEdit13;
        const QString save = adding ? QStringLiteral("Button1") : QStringLiteral("Button8");
        if (adding) {
            Yeni y;
            y.sifre = password;
            QVERIFY(startAdding(y));
        } else {
            select(existing);
            QVERIFY(uitest::click(Form9, QStringLiteral("Button3")));
            retype(Form9->DBEdit11, QStringLiteral("Yeni Adres"));
            uitest::type(Form9->DBEdit13, password);
        }

        std::unique_ptr<OtherProcess> other;
        if (locked) {
            other = std::make_unique<OtherProcess>(tdb->path());
            other->run(QStringLiteral("BEGIN IMMEDIATE;"));
        } else {
            tdb->exec(QStringLiteral("CREATE TRIGGER red BEFORE %1 ON personel BEGIN "
                                     "SELECT RAISE(ABORT, 'kayıt reddedildi'); END")
                          .arg(adding ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        }
        auto release = [&] {
            if (locked)
                other->run(QStringLiteral("COMMIT;"));
            else
                tdb->exec(QStringLiteral("DROP TRIGGER red"));
        };

        if (by == QLatin1String("at once")) {
            QVERIFY_THROWS_EXCEPTION(db::Error, bag->personeltb->Post());
            release();
            bag->personeltb->Post();
            QCoreApplication::processEvents();
            QCOMPARE(bag->personeltb->state(), db::State::Browse);
        } else {
            if (by == QLatin1String("panel"))
                QVERIFY(uitest::click(Form9, save));
            else
                QVERIFY(!ui::App::instance().guard([] { bag->personeltb->Post(); }));
            QCOMPARE(boxes->errors(), 1);
            QCOMPARE(boxes->count(), 1);
            QCoreApplication::processEvents();
            QVERIFY(panel->isVisible());
            QCOMPARE(bag->personeltb->state(), adding ? db::State::Insert : db::State::Edit);
            QCOMPARE(passwordBox->text(), password);
            QCOMPARE(tdb->count(QStringLiteral("personel")), before);
            QCOMPARE(column(QStringLiteral("adres"), existing).toString(),
                     QStringLiteral("Eski Adres"));
            QCOMPARE(column(QStringLiteral("sifre"), existing).toString(),
                     hashOf(QStringLiteral("eski")));

            release();
            QVERIFY(uitest::click(Form9, save));
            QCOMPARE(boxes->count(), 1);
            QVERIFY(!panel->isVisible());
        }
        const int no = adding ? rowNamed(Yeni().ad) : existing;
        QVERIFY(no > 0);
        const QString stored = column(QStringLiteral("sifre"), no).toString();
        QVERIFY(parola::ozetMi(stored));
        QVERIFY(parola::dogrula(stored, password));
        if (adding)
            QCOMPARE(column(QStringLiteral("giris_tarih"), no).toString(), kBugunMetni);
        else
            QCOMPARE(column(QStringLiteral("adres"), no).toString(), QStringLiteral("Yeni Adres"));
        QVERIFY(signIn(adding ? Yeni().nick : QStringLiteral("ali"), password));
        QVERIFY(!Form1->isVisible());
    }

    void windowAndGrid() {
        QCOMPARE(Form9->windowTitle(), QStringLiteral("Form9"));
        QVERIFY(Form9->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form9->size(), QSize(827, 621));
        QCOMPARE(Form9->pos(), QPoint(251, 114));
        QCOMPARE(Form9->palette().color(QPalette::Window), ui::color::black);

        // Every column of the table but the password, in the table's order.
        staff(QStringLiteral("ali"));
        QStringList expected = bag->personeltb->FieldNames();
        expected.removeAll(QStringLiteral("sifre"));
        QStringList titles;
        for (int c = 0; c < Form9->DBGrid1->model()->columnCount(); ++c)
            titles << Form9->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, expected);
        QCOMPARE(titles.size(), 8);
        QCOMPARE(Form9->DBGrid1->model()->data(Form9->DBGrid1->model()->index(0, 2)).toInt(), 3);
        QCOMPARE(Form9->DBGrid1->palette().color(QPalette::Base), ui::rgb(0xE6E6E6));
        QCOMPARE(Form9->DBGrid1->horizontalHeader()->palette().color(QPalette::Button),
                 ui::rgb(0xBDED7C));
        QVERIFY(Form9->DBGrid1->font().bold());
        QVERIFY(Form9->DBGrid1->horizontalHeader()->font().bold());

        // Bottom to top: grid, bar, the two panels over the bar, navigator.
        const QObjectList children = Form9->children();
        QList<qsizetype> order;
        for (QWidget* w :
             {static_cast<QWidget*>(Form9->DBGrid1), static_cast<QWidget*>(Form9->GroupBox2),
              static_cast<QWidget*>(Form9->Panel1), static_cast<QWidget*>(Form9->Panel2),
              static_cast<QWidget*>(Form9->DBNavigator1)})
            order << children.indexOf(w);
        QVERIFY(std::is_sorted(order.begin(), order.end()));
        QVERIFY(!order.contains(-1));
        QVERIFY(!Form9->Panel1->isVisible());
        QVERIFY(!Form9->Panel2->isVisible());

        // The panels olive, with their own font olive and bold; the group boxes black
        // with white captions.
        for (ui::Panel* p : {Form9->Panel1, Form9->Panel2}) {
            QCOMPARE(p->palette().color(QPalette::Window), ui::color::olive);
            QCOMPARE(p->palette().color(QPalette::WindowText), ui::color::olive);
            QVERIFY(p->font().bold());
        }
        for (QGroupBox* g : {Form9->GroupBox1, Form9->GroupBox3}) {
            QCOMPARE(g->title(), QStringLiteral("Otomasyon Kullacak Personel Kaydı İçin"));
            QCOMPARE(g->palette().color(QPalette::Window), ui::color::black);
            QCOMPARE(g->palette().color(QPalette::WindowText), ui::color::white);
            QVERIFY(g->font().bold());
        }
        QCOMPARE(Form9->GroupBox2->palette().color(QPalette::Window), ui::color::olive);

        // The entry date's edit is never shown, not even with its panel.
        QVERIFY(uitest::click(Form9, QStringLiteral("Button2")));
        QVERIFY(Form9->Panel1->isVisible());
        QVERIFY(!Form9->DBEdit7->isVisible());
        QCOMPARE(Form9->DBEdit7->dataField(), QStringLiteral("giris_tarih"));
    }

    // Each control where it belongs, with its caption or its column, and its colours:
    // panel labels bold in the window-text colour, panel edits olive bold on the
    // default background, group box labels white bold, group box edits black bold.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text"); // caption, or bound column
        QTest::addColumn<QColor>("colour");
        const QColor black = ui::color::windowText;
        const QColor olive = ui::color::olive;
        const QColor white = ui::color::white;
        auto row = [](const char* name, const char* parent, QRect rect, const QString& text,
                      const QColor& colour) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << rect
                                << text << colour;
        };
        row("Button2", "GroupBox2", {16, 32, 121, 33}, "EKLE", black);
        row("Button3", "GroupBox2", {144, 32, 129, 33}, "DÜZELT", black);
        row("Button4", "GroupBox2", {280, 32, 121, 33}, "SİL", black);
        row("Button5", "GroupBox2", {408, 32, 121, 33}, "TÜMÜNÜ SİL", black);
        row("Button6", "GroupBox2", {536, 32, 121, 33}, "KAYDET", black);
        row("Button7", "GroupBox2", {664, 32, 121, 33}, "FORMU KAPAT", black);
        row("DBGrid1", "Form9", {0, 104, 801, 481}, "", black);
        row("GroupBox2", "Form9", {0, 0, 801, 97}, "", black);
        row("Panel1", "Form9", {0, 0, 801, 97}, "", olive);
        row("Panel2", "Form9", {0, 0, 801, 97}, "", olive);
        row("DBNavigator1", "Form9", {288, 592, 225, 25}, "", black);

        row("Label1", "Panel1", {0, 0, 80, 13}, "PERSONELİN", black);
        row("Label2", "Panel1", {0, 16, 72, 13}, "ADI SOYADI", black);
        row("DBEdit1", "Panel1", {72, 16, 121, 21}, "ad_soyad", olive);
        row("Label4", "Panel1", {200, 16, 86, 13}, "TC NUMARASI", black);
        row("DBEdit2", "Panel1", {288, 16, 81, 21}, "tc_no", olive);
        row("Label3", "Panel1", {0, 40, 126, 13}, "TELEFON NUMARASI", black);
        row("DBEdit3", "Panel1", {128, 40, 73, 21}, "telefon_no", olive);
        row("Label6", "Panel1", {208, 40, 48, 13}, "GÖREVİ", black);
        row("DBLookupComboBox1", "Panel1", {256, 40, 113, 21}, "", olive);
        row("Label5", "Panel1", {0, 64, 47, 13}, "ADRESİ", black);
        row("DBEdit4", "Panel1", {48, 64, 665, 21}, "adres", olive);
        row("Button1", "Panel1", {720, 64, 75, 25}, "KAYDET", olive);
        row("GroupBox1", "Panel1", {384, 8, 409, 49}, "", white);
        row("Label8", "GroupBox1", {32, 16, 90, 13}, "KULLANICI ADI", white);
        row("DBEdit6", "GroupBox1", {128, 16, 89, 21}, "nick", black);
        row("Label7", "GroupBox1", {224, 16, 49, 13}, "ŞİFRESİ", white);
        row("DBEdit5", "GroupBox1", {280, 16, 97, 21}, "sifre", black);
        row("DBEdit7", "GroupBox1", {48, 32, 41, 21}, "giris_tarih", black);

        row("Label9", "Panel2", {0, 0, 80, 13}, "PERSONELİN", black);
        row("Label10", "Panel2", {0, 16, 72, 13}, "ADI SOYADI", black);
        row("DBEdit8", "Panel2", {72, 16, 121, 21}, "ad_soyad", olive);
        row("Label12", "Panel2", {200, 16, 86, 13}, "TC NUMARASI", black);
        row("DBEdit9", "Panel2", {288, 16, 89, 21}, "tc_no", olive);
        row("Label11", "Panel2", {0, 40, 126, 13}, "TELEFON NUMARASI", black);
        row("DBEdit10", "Panel2", {128, 40, 73, 21}, "telefon_no", olive);
        row("Label14", "Panel2", {208, 40, 48, 13}, "GÖREVİ", black);
        row("DBLookupComboBox2", "Panel2", {256, 40, 121, 21}, "", olive);
        row("Label13", "Panel2", {0, 64, 47, 13}, "ADRESİ", black);
        row("DBEdit11", "Panel2", {48, 64, 657, 21}, "adres", olive);
        row("GroupBox3", "Panel2", {384, 8, 409, 49}, "", white);
        row("Label16", "GroupBox3", {32, 16, 90, 13}, "KULLANICI ADI", white);
        row("DBEdit12", "GroupBox3", {128, 16, 89, 21}, "nick", black);
        row("Label15", "GroupBox3", {224, 16, 49, 13}, "ŞİFRESİ", white);
        row("DBEdit13", "GroupBox3", {280, 16, 97, 21}, "sifre", black);
        row("Button8", "Panel2", {712, 64, 83, 25}, "KAYDET", olive);
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        auto* w = uitest::find<QWidget>(Form9, name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        if (auto* label = qobject_cast<ui::Label*>(w)) {
            // Labels size themselves to their caption: their place is what is fixed.
            QCOMPARE(label->pos(), rect.topLeft());
            QCOMPARE(label->text(), text);
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), colour);
            return;
        }
        QCOMPARE(w->geometry(), rect);
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QCOMPARE(button->text(), text);
            QCOMPARE(button->palette().color(QPalette::ButtonText), colour);
        }
        if (auto* edit = qobject_cast<ui::DBEdit*>(w)) {
            QCOMPARE(edit->dataField(), text);
            QCOMPARE(edit->dataSource(), bag->personel);
            QVERIFY(edit->font().bold());
            QCOMPARE(edit->palette().color(QPalette::Text), colour);
            // The default window background, not the silver of other registers.
            QCOMPARE(edit->palette().color(QPalette::Base),
                     QApplication::palette(edit).color(QPalette::Base));
            QCOMPARE(edit->echoMode(),
                     text == QLatin1String("sifre") ? QLineEdit::Password : QLineEdit::Normal);
        }
        if (auto* combo = qobject_cast<ui::DBLookupComboBox*>(w)) {
            QStringList roles;
            for (int i = 0; i < combo->count(); ++i)
                roles << combo->itemText(i);
            QCOMPARE(roles, (QStringList{"Yönetici", "Yetkili Personel", "Personel"}));
            QVERIFY(combo->font().bold());
            QCOMPARE(combo->palette().color(QPalette::Text), colour);
        }
        if (auto* group = qobject_cast<QGroupBox*>(w); group && name != QLatin1String("GroupBox2"))
            QCOMPARE(group->palette().color(QPalette::WindowText), colour);
    }

    // Tab order in the panels: the add panel ends with the password, then the user
    // name; the edit panel starts with them.
    void tabOrder_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("add panel")
            << "Button2" << QStringList{"DBEdit1", "DBEdit2", "DBEdit3", "DBLookupComboBox1",
                                        "DBEdit4", "Button1", "DBEdit5", "DBEdit6"};
        QTest::newRow("edit panel")
            << "Button3" << QStringList{"DBEdit12", "DBEdit13",          "DBEdit8",  "DBEdit9",
                                        "DBEdit10", "DBLookupComboBox2", "DBEdit11", "Button8"};
        QTest::newRow("bar") << "" << QStringList{"Button2", "Button3", "Button4",
                                                  "Button5", "Button6", "Button7"};
    }
    void tabOrder() {
        QFETCH(QString, command);
        QFETCH(QStringList, order);
        staff(QStringLiteral("ali"));
        if (!command.isEmpty())
            QVERIFY(uitest::click(Form9, command));
        uitest::find<QWidget>(Form9, order.first())->setFocus();
        QStringList seen;
        for (int i = 0; i < order.size(); ++i) {
            seen << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, order);
    }

    // The window hands its step before saving back when it goes.
    void stepRemovedWithWindow() {
        QVERIFY(static_cast<bool>(bag->personeltb->BeforePost));
        delete Form9;
        Form9 = nullptr;
        QVERIFY(!bag->personeltb->BeforePost);
        Form9 = new TForm9;
    }
};

QTEST_MAIN(PersonelTest)
#include "tst_forms_personel.moc"
