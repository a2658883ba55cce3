// Small things on both engines: a new book's shelf code after deletions and moves, and
// the engine's common refusals said in our own words first.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit7.h"
#include "pencere_testi.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "testsupport.h"
#include "uitest.h"

#include <QAbstractItemView>
#include <QTest>

// Every data row runs as a case of its own between init and cleanup, so rows share no books, and
// each starts with new windows over a new database.
class KucukTest : public PencereTesti {
    Q_OBJECT

    // Picks a category by name from the open list with the mouse.
    static bool choose(QComboBox* combo, const QString& name) {
        // The match is on the whole text, so "Kategori 3" does not pick "Kategori 13"; an absent
        // name gives -1.
        const int index = combo->findText(name);
        if (index < 0)
            return false;
        // The list must be open before the click, since the point clicked comes from the item's
        // place in the laid out view.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(index, 0)).center());
        // A click that missed leaves another text in the box, and the caller's check fails here
        // rather than later on a wrong shelf code.
        return combo->currentText() == name;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        // Fixed before the windows are created, so their creation already runs at this time.
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        uygulama::olustur();
    }
    void cleanup() { kaldir(); }

    // Books of category 3 stored with these shelf codes (and categories), some deleted
    // afterwards; the next book of category 3 gets the count plus one when that code is
    // free, else the next free ordinal above it.
    void shelfCodeNeverTaken_data() {
        QTest::addColumn<QStringList>("stored");  // "category:code"
        QTest::addColumn<QStringList>("deleted"); // codes deleted before the save
        QTest::addColumn<QString>("shelf");
        // Two books are left, so the count plus one is 3; 3-3 is taken, and the next free code is
        // 3-4.
        QTest::newRow("middle one deleted")
            << QStringList{"3:3-1", "3:3-2", "3:3-3"} << QStringList{"3-2"} << "3-4";
        QTest::newRow("last one deleted")
            << QStringList{"3:3-1", "3:3-2", "3:3-3"} << QStringList{"3-3"} << "3-3";
        QTest::newRow("first one deleted, several above taken")
            << QStringList{"3:3-1", "3:3-2", "3:3-3", "3:3-4"} << QStringList{"3-1"} << "3-5";
        // Three books are left, so the search starts at 3-4, which is taken, and stops at 3-5. The
        // gaps at 3-1 and 3-2 are not filled again, and 3-6 is not passed.
        QTest::newRow("two deleted, gap left below")
            << QStringList{"3:3-1", "3:3-2", "3:3-3", "3:3-4", "3:3-6"} << QStringList{"3-1", "3-2"}
            << "3-5";
        // A moved book keeps its code but counts in its new category only.
        QTest::newRow("code kept by a book moved away")
            << QStringList{"1:3-2", "3:3-1"} << QStringList{} << "3-2";
        // The book coded 7-2 counts in category 3: two books give 3, 3-3 is taken, so 3-4.
        QTest::newRow("code of a book moved in")
            << QStringList{"3:7-2", "3:3-3"} << QStringList{} << "3-4";
        // 13-2 ends in the characters 3-2 but belongs to category 13; matching codes by their end
        // would wrongly give 3-3.
        QTest::newRow("another category's code alike in its end")
            << QStringList{"13:13-2", "3:3-1"} << QStringList{} << "3-2";
        QTest::newRow("nothing deleted") << QStringList{"3:3-1", "3:3-2"} << QStringList{} << "3-3";
    }
    void shelfCodeNeverTaken() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, deleted);
        QFETCH(QString, shelf);
        tdb->addCategories({1, 3, 13});
        // "13:13-2" splits at the colon into category 13 and code 13-2.
        for (const QString& s : stored)
            tdb->exec(QStringLiteral("INSERT INTO kitap (ad, kategori, raf) VALUES (?, ?, ?)"),
                      {QStringLiteral("Eski"), s.section(':', 0, 0).toInt(), s.section(':', 1)});
        for (const QString& code : deleted)
            tdb->exec(QStringLiteral("DELETE FROM kitap WHERE raf = ?"), {code});
        // The rows above went straight into the database, so the program's tables are read again
        // before the window is shown.
        bag->kategoritb->Refresh();
        bag->kitaptb->Refresh();
        Form7->Show();
        QVERIFY(uitest::click(Form7, QStringLiteral("Button1")));
        uitest::type(Form7->DBEdit1, QStringLiteral("Yeni"));
        QVERIFY(choose(Form7->DBLookupComboBox1, QStringLiteral("Kategori 3")));
        QVERIFY(uitest::click(Form7, QStringLiteral("Button7")));
        // No box and a closed panel mean the save was accepted; a refused one stops here, before
        // the codes are compared.
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!Form7->Panel1->isVisible());
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT raf FROM kitap WHERE ad = 'Yeni'")).toString(),
                 shelf);
        // The code must be single within category 3 only: a book moved to category 1 may still
        // carry 3-2 while the new book gets it too.
        QCOMPARE(
            tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE raf = ? AND kategori = 3"),
                        {shelf})
                .toInt(),
            1);
    }

    // The refusals a librarian meets most, in Turkish first, the engine's text after
    // them in parentheses; nothing written.
    void refusalsInTurkish_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("words");
        // Starts after the column's name, which differs by table, and ends with the opening
        // parenthesis, so the engine's text has to follow directly.
        const QString unique = QStringLiteral(
            "alanında bu değer başka bir kayıtta zaten var; aynı değer iki kez kullanılamaz. (");
        const QString whole = QStringLiteral("yalnızca tam sayı girilebilir. (");
        QTest::newRow("number already used") << "INSERT INTO kategori (no, ad) VALUES (:p0, :p1)"
                                             << QVariantList{1, "İkinci"} << unique;
        QTest::newRow("book number already used") << "INSERT INTO kitap (no, ad) VALUES (:p0, :p1)"
                                                  << QVariantList{7, "İkinci"} << unique;
        QTest::newRow("text in a number column")
            << "INSERT INTO kitap (ad, kategori) VALUES (:p0, :p1)" << QVariantList{"Yeni", "üç"}
            << whole;
        QTest::newRow("text as a book number") << "INSERT INTO kitap (no, ad) VALUES (:p0, :p1)"
                                               << QVariantList{"yedi", "Yeni"} << whole;
        QTest::newRow("text as a key number") << "INSERT INTO kategori (no, ad) VALUES (:p0, :p1)"
                                              << QVariantList{"bir", "Yeni"} << whole;
        // The cast gives the value a text type of its own. PostgreSQL refuses that for a number
        // column by type, whereas a plain parameter is refused for what it holds; both must end in
        // the same words.
        QTest::newRow("value typed as text for a number")
            << "INSERT INTO kitap (ad, kategori) VALUES (:p0, CAST(:p1 AS TEXT))"
            << QVariantList{"Yeni", "üç"} << whole;
        QTest::newRow("missing value")
            << "INSERT INTO kategori (ad) VALUES (:p0)" << QVariantList{"Numarasız"}
            << "kategori.no alanı boş bırakılamaz. (";
    }
    void refusalsInTurkish() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, words);
        // Category 1 and book 7 are what the "already used" rows collide with, and the single row
        // in each table that the counts at the end expect.
        tdb->addCategories({1});
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (7, 'Eski')"));
        db::Query q(bag->baglanti);
        q.SetCommandText(sql);
        for (int i = 0; i < values.size(); ++i)
            q.SetParam(QStringLiteral("p%1").arg(i), values.at(i));
        // Stays empty when the engine accepts the statement, so a missing refusal fails the first
        // check below.
        QString message;
        try {
            q.ExecSQL();
        } catch (const db::Error& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(words), qPrintable(message));
        // Our words come first, the engine's own after them.
        QVERIFY2(message.indexOf(words) < message.indexOf(QLatin1String(" (")) + 2,
                 qPrintable(message));
        // The piece after the last " (" includes the closing parenthesis, so a size of 1 would
        // mean empty parentheses with no engine text.
        QVERIFY2(message.endsWith(QLatin1Char(')')) &&
                     message.section(QStringLiteral(" ("), -1).size() > 1,
                 qPrintable(message));
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 1);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 1);
    }
};

QTEST_MAIN(KucukTest)
#include "tst_raf_ve_redler.moc"
