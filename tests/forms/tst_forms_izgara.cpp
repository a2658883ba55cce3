// The windows' grids as a new user tries them: the numbers the system gives and the
// lend status cannot be typed over, a category that books use keeps its number, a loan
// changed by hand keeps the lend status of its books in step (in the same write, or
// not at all), and a typed date is stored in its written form.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit10.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "pencere_testi.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"
#include "testsupport.h"
#include "uitest.h"

#include <QLineEdit>
#include <QTest>

namespace {

// How the write of a grid edit fails: its commit refused, the file held by another
// desk, or the lend status refused after the loan itself was written.
enum class Failure { None, CommitRefused, Locked, StatusRefused };

const QString kUsedCategory =
    QStringLiteral("Bu kategoriyi 2 kitap kullanıyor; numarası değiştirilemez. Eski numarası "
                   "(1) geri yazıldı; adını değiştirebilirsiniz.");

} // namespace

Q_DECLARE_METATYPE(Failure)

class IzgaraTest : public PencereTesti {
    Q_OBJECT

    // Categories 1 (two books), 2 (none) and 3; book 1 lent on loan 1, book 2 never
    // lent, book 3 back from loan 2; two members; two staff.
    void fill() const {
        tdb->exec(QStringLiteral(
            "INSERT INTO kategori (no, ad) VALUES (1, 'Roman'), (2, 'Şiir'), (3, 'Tarih')"));
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, kategori, giris_tarih, durum) VALUES "
                                 "(1, 'Kitap 1', 1, '01.02.2020', 1), (2, 'Kitap 2', 1, "
                                 "'01.02.2020', NULL), (3, 'Kitap 3', 3, '01.02.2020', 0)"));
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, kayit_tarih) VALUES (1, 'Üye 1', "
                                 "'01.01.2020'), (2, 'Üye 2', '01.01.2020')"));
        tdb->exec(QStringLiteral("INSERT INTO personel (no, ad_soyad, gorev, giris_tarih) VALUES "
                                 "(5, 'Personel 5', 2, '01.01.2019'), (6, 'Personel 6', 3, "
                                 "'01.01.2019')"));
        tdb->exec(QStringLiteral("INSERT INTO islem (no, islem_tarih, iade_tarih, uye_no, "
                                 "kitap_no, personel_no) VALUES (1, '01.03.2026', '0', 1, 1, 5), "
                                 "(2, '01.02.2026', '15.02.2026', 2, 3, 5)"));
        for (db::Table* t :
             {bag->kategoritb, bag->kitaptb, bag->uyetb, bag->personeltb, bag->islemtb})
            t->Refresh();
    }
    // Everything the grids could touch, as text.
    QString fileState() const {
        QStringList parts;
        for (const char* sql : {"SELECT no, ad FROM kategori ORDER BY no",
                                "SELECT no, kategori, giris_tarih, durum FROM kitap ORDER BY no",
                                "SELECT no, kayit_tarih FROM uye ORDER BY no",
                                "SELECT no, giris_tarih FROM personel ORDER BY no",
                                "SELECT no, islem_tarih, iade_tarih, kitap_no FROM islem ORDER BY "
                                "no"})
            parts << tdb->rows(QString::fromLatin1(sql));
        return parts.join(QStringLiteral(" | "));
    }
    // While on, the file refuses every change of a book.
    void refuseStatus(bool on) const {
        if (tdb->server())
            tdb->exec(on ? QStringLiteral("CREATE FUNCTION durum_red() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$ BEGIN RAISE EXCEPTION 'durum "
                                          "reddedildi'; END; $$; CREATE TRIGGER durum_red BEFORE "
                                          "UPDATE ON kitap FOR EACH ROW EXECUTE FUNCTION "
                                          "durum_red()")
                         : QStringLiteral("DROP TRIGGER durum_red ON kitap"));
        else
            tdb->exec(on ? QStringLiteral("CREATE TRIGGER durum_red BEFORE UPDATE ON kitap BEGIN "
                                          "SELECT RAISE(ABORT, 'durum reddedildi'); END")
                         : QStringLiteral("DROP TRIGGER durum_red"));
    }
    static ui::Form* window(const QString& name) {
        return name == "Form6"   ? static_cast<ui::Form*>(Form6)
               : name == "Form7" ? static_cast<ui::Form*>(Form7)
               : name == "Form8" ? static_cast<ui::Form*>(Form8)
               : name == "Form9" ? static_cast<ui::Form*>(Form9)
                                 : static_cast<ui::Form*>(Form10);
    }
    // The grid's cell of the row numbered `no`, in the column titled `field`.
    static QModelIndex cell(ui::DBGrid* grid, int no, const QString& field) {
        QAbstractItemModel* model = grid->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == field)
                column = c;
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == no)
                return model->index(r, column);
        return {};
    }
    static QPoint centre(ui::DBGrid* grid, const QModelIndex& index) {
        grid->scrollTo(index);
        return grid->visualRect(index).center();
    }
    static bool editing(ui::DBGrid* grid) {
        return grid->viewport()->findChild<QLineEdit*>() != nullptr;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        uygulama::olustur();
        fill();
    }
    void cleanup() { kaldir(); }

    // Each row: a cell typed into as a user does (the cell made current, F2, all
    // selected, the text, Return), then the window's "KAYDET" or, with none named, a
    // click on another row. A cell that is not `editable` opens no editor however it is
    // asked (a click on it, F2, a double click, typing), and nothing changes. `query` and
    // `expected` check the file afterwards; an empty `query`: the file is as before. `box` is the
    // error box expected, if any.
    void gridEdit_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("save");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("box");
        const QString kitapDurum = QStringLiteral("SELECT no, durum FROM kitap ORDER BY no");
        auto row = [](const char* name, const char* form, int no, const char* field,
                      const char* typed, bool editable, const char* save, Failure failure,
                      const QString& query, const char* expected, const QString& box = {}) {
            QTest::newRow(name) << QString::fromUtf8(form) << no << QString::fromUtf8(field)
                                << QString::fromUtf8(typed) << editable << QString::fromUtf8(save)
                                << failure << query << QString::fromUtf8(expected) << box;
        };
        // The numbers the system gives and the lend status.
        row("book number", "Form7", 1, "no", "99999", false, "Button5", Failure::None, {}, "");
        row("book status", "Form7", 2, "durum", "1", false, "Button5", Failure::None, {}, "");
        row("member number", "Form8", 1, "no", "99999", false, "Button5", Failure::None, {}, "");
        row("staff number", "Form9", 5, "no", "99999", false, "Button6", Failure::None, {}, "");
        row("loan number", "Form10", 1, "no", "99999", false, "", Failure::None, {}, "");
        // Categories: a used one keeps its number, an unused one may take another, and
        // a used one may be renamed.
        row("used category renumbered", "Form6", 1, "no", "5", true, "Button6", Failure::None, {},
            "", kUsedCategory);
        row("unused category renumbered", "Form6", 2, "no", "7", true, "Button6", Failure::None,
            QStringLiteral("SELECT no, ad FROM kategori ORDER BY no"), "1/Roman;3/Tarih;7/Şiir");
        row("used category renamed", "Form6", 1, "ad", "Polisiye", true, "Button6", Failure::None,
            QStringLiteral("SELECT no, ad FROM kategori ORDER BY no"), "1/Polisiye;2/Şiir;3/Tarih");
        // Loans changed by hand: the books before and after in step.
        row("loan moved to another book", "Form10", 1, "kitap_no", "2", true, "", Failure::None,
            kitapDurum, "1/0;2/1;3/0");
        row("loan closed", "Form10", 1, "iade_tarih", "5.03.2026", true, "", Failure::None,
            QStringLiteral("SELECT i.iade_tarih, k.durum FROM islem i, kitap k WHERE i.no = 1 AND "
                           "k.no = 1"),
            "05.03.2026/0");
        row("loan opened again", "Form10", 2, "iade_tarih", "0", true, "", Failure::None,
            kitapDurum, "1/1;2/-;3/1");
        row("loan moved to a returned book", "Form10", 1, "kitap_no", "3", true, "", Failure::None,
            kitapDurum, "1/0;2/-;3/1");
        // A failed write of a loan leaves its books' status too.
        row("loan moved, commit refused", "Form10", 1, "kitap_no", "2", true, "",
            Failure::CommitRefused, {}, "");
        row("loan moved, file locked", "Form10", 1, "kitap_no", "2", true, "", Failure::Locked, {},
            "");
        row("loan moved, status refused", "Form10", 1, "kitap_no", "2", true, "",
            Failure::StatusRefused, {}, "");
        // Dates in their written form; a text that is not a date as typed.
        row("loan date", "Form10", 2, "islem_tarih", "5.05.2010", true, "", Failure::None,
            QStringLiteral("SELECT islem_tarih FROM islem WHERE no = 2"), "05.05.2010");
        row("book entry date", "Form7", 2, "giris_tarih", " 05.05.2010 ", true, "Button5",
            Failure::None, QStringLiteral("SELECT giris_tarih FROM kitap WHERE no = 2"),
            "05.05.2010");
        row("member date", "Form8", 2, "kayit_tarih", "5.5.2010", true, "Button5", Failure::None,
            QStringLiteral("SELECT kayit_tarih FROM uye WHERE no = 2"), "05.05.2010");
        row("staff date", "Form9", 6, "giris_tarih", "05.5.2010", true, "Button6", Failure::None,
            QStringLiteral("SELECT giris_tarih FROM personel WHERE no = 6"), "05.05.2010");
        row("not a date", "Form7", 2, "giris_tarih", "geçen yıl", true, "Button5", Failure::None,
            QStringLiteral("SELECT giris_tarih FROM kitap WHERE no = 2"), "geçen yıl");
    }
    void gridEdit() {
        QFETCH(QString, form);
        QFETCH(int, no);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, editable);
        QFETCH(QString, save);
        QFETCH(Failure, failure);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QFETCH(QString, box);

        ui::Form* w = window(form);
        QVERIFY(uitest::showActive(w));
        auto* grid = uitest::find<ui::DBGrid>(w, QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        db::DataSet* ds = grid->dataModel()->dataSet();
        const QString before = fileState();
        const QModelIndex target = cell(grid, no, field);
        QVERIFY(target.isValid());
        if (!editable) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, target));
            QCOMPARE(grid->currentIndex(), target);
            QVERIFY(!(grid->model()->flags(target) & Qt::ItemIsEditable));
            // A click on the current row's cell opens no editor after the double-click
            // time either.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QVERIFY(!editing(grid));
            QTest::keyClick(grid, Qt::Key_F2);
            QVERIFY(!editing(grid));
            uitest::doubleClick(grid->viewport(), centre(grid, target));
            QVERIFY(!editing(grid));
            uitest::type(grid, typed);
            QVERIFY(!editing(grid));
            // Nor can anything put a text there through the model, as a paste would.
            QVERIFY(!grid->model()->setData(target, typed, Qt::EditRole));
            QVERIFY(ds->state() != db::State::Edit || !ds->FieldModified(ds->FieldIndex(field)));
            // Nor can code set it (a bound edit, say).
            if (ds->state() == db::State::Browse)
                ds->Edit();
            QVERIFY_THROWS_EXCEPTION(db::Error, ds->FieldByName(field).SetAsString(typed));
            ds->Cancel();
            if (!save.isEmpty())
                QVERIFY(uitest::click(w, save));
            QCOMPARE(fileState(), before);
            return;
        }

        // Where the arrow keys would go; a click on the current row's cell would open
        // the editor only after the double-click time.
        grid->setCurrentIndex(target);
        QCOMPARE(ds->RecNo(), target.row());
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        uitest::type(editor, typed);
        uitest::commitEditor(editor);
        QCOMPARE(ds->state(), db::State::Edit);

        auto store = [&] {
            if (!save.isEmpty()) {
                QVERIFY(uitest::click(w, save));
                return;
            }
            // Another row of the grid: leaving the row stores it.
            const int other = target.row() == 0 ? 1 : 0;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              centre(grid, grid->model()->index(other, 1)));
        };
        {
            std::unique_ptr<RefusedCommits> refused;
            std::unique_ptr<LockHeldElsewhere> lock;
            if (failure == Failure::CommitRefused)
                refused = std::make_unique<RefusedCommits>(*tdb, *bag->baglanti);
            else if (failure == Failure::Locked)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            else if (failure == Failure::StatusRefused)
                refuseStatus(true);
            store();
            if (failure == Failure::StatusRefused) {
                QVERIFY2(boxes->last().text.contains(QStringLiteral("durum reddedildi")),
                         qPrintable(boxes->last().text));
                refuseStatus(false);
            }
        }
        if (failure != Failure::None) {
            // Nothing written, the row still in entry with what was typed; stored once
            // the file takes writes again.
            QCOMPARE(boxes->errors(), 1);
            QCOMPARE(fileState(), before);
            QCOMPARE(ds->state(), db::State::Edit);
            QCOMPARE(ds->FieldByName(field).AsString(), typed);
            store();
            QCOMPARE(boxes->errors(), 1);
            QCOMPARE(tdb->rows(QStringLiteral("SELECT no, durum FROM kitap ORDER BY no")),
                     QStringLiteral("1/0;2/1;3/0"));
            return;
        }
        if (box.isEmpty()) {
            QCOMPARE(boxes->count(), 0);
        } else {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, box);
            // The old number is back in the grid, and nothing is left to save.
            QCOMPARE(grid->model()->data(target).toString(), QString::number(no));
            store();
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(ds->state(), db::State::Browse);
        }
        if (query.isEmpty())
            QCOMPARE(fileState(), before);
        else
            QCOMPARE(tdb->rows(query), expected);
    }

    // A loan's book or member typed in the circulation grid must be one the library
    // has: a number nobody has is refused with what lending says of it, nothing is
    // stored, and the row stays in entry with what was typed. A new row through the
    // grid is held to the same.
    void unknownBookOrMember_data() {
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        const QString kitapYok = QStringLiteral("Bu Numarada Bir Kitap Yok!");
        const QString uyeYok = QStringLiteral("Bu Numarada Bir Üye Yok!");
        QTest::newRow("book") << false << "kitap_no"
                              << "99" << kitapYok;
        QTest::newRow("member") << false << "uye_no"
                                << "99" << uyeYok;
        QTest::newRow("member, blanks around") << false << "uye_no"
                                               << " 42 " << uyeYok;
        QTest::newRow("new row, book") << true << "kitap_no"
                                       << "99" << kitapYok;
        QTest::newRow("new row, member") << true << "uye_no"
                                         << "99" << uyeYok;
        QTest::newRow("member that exists") << false << "uye_no"
                                            << "2"
                                            << "";
    }
    void unknownBookOrMember() {
        QFETCH(bool, newRow);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QVERIFY(uitest::showActive(Form10));
        db::Table& t = *bag->islemtb;
        const auto state = [this] {
            return fileState() +
                   tdb->rows(QStringLiteral("SELECT no, uye_no FROM islem ORDER BY no"));
        };
        const QString before = state();
        t.First();
        if (newRow) {
            t.Insert();
            t.FieldByName(QStringLiteral("islem_tarih")).SetAsString(QStringLiteral("05.03.2026"));
            t.FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
            t.FieldByName(QStringLiteral("personel_no")).SetAsInteger(5);
            t.FieldByName(QStringLiteral("kitap_no")).SetAsInteger(2);
            t.FieldByName(QStringLiteral("uye_no")).SetAsInteger(1);
        } else {
            t.Edit();
        }
        t.FieldByName(field).SetAsString(typed);
        const db::State entry = t.state();
        // Leaving the row stores it, as a click on another row of the grid does.
        ui::app().guard([&] { t.Next(); });
        if (box.isEmpty()) {
            QCOMPARE(boxes->count(), 0);
            QCOMPARE(tdb->rows(QStringLiteral("SELECT uye_no FROM islem WHERE no = 1")), typed);
            return;
        }
        QCOMPARE(boxes->errors(), 1);
        QCOMPARE(boxes->last().text, box);
        QCOMPARE(state(), before);
        QCOMPARE(t.state(), entry);
        QCOMPARE(t.FieldByName(field).AsString(), typed);
        QVERIFY(db::WriteTransaction::openOnThisThread().empty());
    }

    // A used category keeps its number while its new name, typed in the same entry
    // through the change panel, is saved.
    void usedCategoryRenamedAndRenumberedInPanel() {
        QVERIFY(uitest::showActive(Form6));
        bag->kategoritb->First();
        QVERIFY(uitest::click(Form6, QStringLiteral("Button3")));
        Form6->DBEdit1->selectAll();
        uitest::type(Form6->DBEdit1, QStringLiteral("Polisiye"));
        Form6->DBEdit2->selectAll();
        uitest::type(Form6->DBEdit2, QStringLiteral("9"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button1")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, kUsedCategory);
        QVERIFY(Form6->Panel1->isVisible());
        QCOMPARE(Form6->DBEdit2->text(), QStringLiteral("1"));
        QCOMPARE(Form6->DBEdit1->text(), QStringLiteral("Polisiye"));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, ad FROM kategori WHERE no = 1")),
                 QStringLiteral("1/Roman"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button1")));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(!Form6->Panel1->isVisible());
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, ad FROM kategori ORDER BY no")),
                 QStringLiteral("1/Polisiye;2/Şiir;3/Tarih"));
    }

    // The count is the file's at the save: a book another desk filed under the category
    // since this desk read its rows counts.
    void bookFiledByAnotherDeskCounts() {
        QVERIFY(uitest::showActive(Form6));
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, kategori) VALUES (4, 'Kitap 4', 2)"));
        bag->kategoritb->MoveTo(1);
        bag->kategoritb->Edit();
        bag->kategoritb->FieldByName(QStringLiteral("no")).SetAsString(QStringLiteral("8"));
        QVERIFY(uitest::click(Form6, QStringLiteral("Button6")));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text,
                 QStringLiteral("Bu kategoriyi 1 kitap kullanıyor; numarası değiştirilemez. Eski "
                                "numarası (2) geri yazıldı; adını değiştirebilirsiniz."));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no FROM kategori ORDER BY no")),
                 QStringLiteral("1;2;3"));
    }
};

QTEST_MAIN(IzgaraTest)
#include "tst_forms_izgara.moc"
