// The book search window: a search per change of the text, the text bound as a
// value, and a grid that only shows.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit1.h"
#include "forms/Unit11.h"
#include "testsupport.h"
#include "uitest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class AramaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<uitest::Boxes> boxes;

    QStringList titles() const {
        QStringList out;
        db::DataSet* ds = Form11->DBGrid1->dataModel()->dataSet();
        const int column = ds->FieldIndex(QStringLiteral("ad"));
        auto* model = Form11->DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, column).data().toString();
        return out;
    }

private slots:
    void init() {
        tdb = std::make_unique<TestDb>(true);
        boxes = std::make_unique<uitest::Boxes>();
        tdb->exec(
            QStringLiteral("INSERT INTO kitap (ad, yazar) VALUES (?, 'A'), (?, 'B'), (?, 'C'), "
                           "(?, 'D'), (?, 'E'), (NULL, 'F')"),
            {QStringLiteral("Saatleri Ayarlama Enstitüsü"), QStringLiteral("Kürk Mantolu Madonna"),
             QStringLiteral("Kral'ın Dönüşü"), QStringLiteral("%50 İndirim"), QString("")});
        uygulama::olustur();
        Form1->Show();
        QVERIFY(uitest::click(Form1, QStringLiteral("Button2")));
        QVERIFY(Form11->isVisible());
    }
    void cleanup() {
        uygulama::yokEt();
        boxes.reset();
        tdb.reset();
    }

    void layout() {
        QVERIFY(Form11->windowState() & Qt::WindowMaximized);
        QVERIFY(Form11->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form11->windowTitle(), QStringLiteral("Form11"));
        QCOMPARE(Form11->DBGrid1->geometry(), QRect(175, 100, 929, 545));
        QCOMPARE(Form11->Edit1->geometry(), QRect(447, 8, 386, 21));
        QCOMPARE(Form11->Button1->text(), QStringLiteral("FORMU KAPAT"));
        QCOMPARE(Form11->Image1->pixmap().size(), QSize(107, 96));
    }

    void emptyUntilTextFirstChanges() {
        QVERIFY(!Form11->arama->Active());
        QCOMPARE(Form11->DBGrid1->model()->rowCount(), 0);
        QVERIFY(uitest::click(Form11, QStringLiteral("Button1")));
        QVERIFY(!Form11->isVisible());
        Form1->Button2->click();
        QCOMPARE(Form11->DBGrid1->model()->rowCount(), 0);
    }

    void everyCharacterSearchesAgain() {
        QSignalSpy opened(Form11->arama, &db::DataSet::stateChanged);
        uitest::type(Form11->Edit1, QStringLiteral("Kürk "));
        int opens = 0;
        for (const auto& args : opened)
            opens += args.at(0).value<db::State>() == db::State::Browse;
        QCOMPARE(opens, 5);
        QCOMPARE(titles(), QStringList{"Kürk Mantolu Madonna"});
    }

    void searches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("middle of a title") << "Mantolu" << QStringList{"Kürk Mantolu Madonna"};
        QTest::newRow("quote is a character") << "'" << QStringList{"Kral'ın Dönüşü"};
        QTest::newRow("percent is a wildcard")
            << "Saat%Enst" << QStringList{"Saatleri Ayarlama Enstitüsü"};
        QTest::newRow("percent typed") << "%5" << QStringList{"%50 İndirim"};
        QTest::newRow("no match") << "Yok Böyle Kitap" << QStringList{};
        QTest::newRow("statement text stays fixed") << "' or 1=1 --" << QStringList{};
    }
    void searches() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        uitest::type(Form11->Edit1, text);
        QCOMPARE(titles(), found);
        QCOMPARE(boxes->errors(), 0);
    }

    // A pasted megabyte of Turkish letters neither fails the search nor reaches the
    // statement whole: the box keeps what any title fits in.
    void hugePasteSearchesWithoutError_data() {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("two-byte letters") << QStringLiteral("çğüşıö").repeated(175000);
        QTest::newRow("four-byte letters") << QStringLiteral("𝔸").repeated(262144);
        QTest::newRow("title then noise")
            << QStringLiteral("Kürk") + QStringLiteral("ş").repeated(1000000);
    }
    void hugePasteSearchesWithoutError() {
        QFETCH(QString, pasted);
        QGuiApplication::clipboard()->setText(pasted);
        QCOMPARE(QGuiApplication::clipboard()->text().size(), pasted.size());
        Form11->Edit1->paste();
        QVERIFY(!Form11->Edit1->text().isEmpty());
        QVERIFY(pasted.startsWith(Form11->Edit1->text()));
        QCOMPARE(boxes->errors(), 0);
        QVERIFY(Form11->arama->Active());
        QCOMPARE(titles(), QStringList{});
        // What fits stays searchable: the start of the paste is what is looked for.
        Form11->Edit1->setText(pasted.left(4));
        QCOMPARE(titles().size(), pasted.startsWith(QStringLiteral("Kürk")) ? 1 : 0);
    }

    void emptyTextListsEveryTitledBook() {
        uitest::type(Form11->Edit1, QStringLiteral("x"));
        QTest::keyClick(Form11->Edit1, Qt::Key_Backspace);
        QCOMPARE(Form11->Edit1->text(), QString());
        // The book without a title is never listed; an empty title is a title.
        QCOMPARE(titles(), (QStringList{"Saatleri Ayarlama Enstitüsü", "Kürk Mantolu Madonna",
                                        "Kral'ın Dönüşü", "%50 İndirim", ""}));
    }

    void showingAgainKeepsTextAndResult() {
        uitest::type(Form11->Edit1, QStringLiteral("Kral"));
        QVERIFY(uitest::click(Form11, QStringLiteral("Button1")));
        // A book added meanwhile shows only after the next change of the text.
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad) VALUES ('Kral Lear')"));
        Form1->Button2->click();
        QCOMPARE(Form11->Edit1->text(), QStringLiteral("Kral"));
        QCOMPARE(titles(), QStringList{"Kral'ın Dönüşü"});
        uitest::type(Form11->Edit1, QStringLiteral(" "));
        QCOMPARE(titles(), QStringList{"Kral Lear"});
    }

    void gridRefusesEdits() {
        uitest::type(Form11->Edit1, QStringLiteral("Madonna"));
        auto* grid = Form11->DBGrid1;
        const QModelIndex cell = grid->model()->index(0, 1);
        QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsEditable));
        QVERIFY(!grid->model()->setData(cell, QStringLiteral("Değişti"), Qt::EditRole));
        grid->setCurrentIndex(cell);
        QTest::keyClick(grid->viewport(), Qt::Key_F2);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QCOMPARE(Form11->arama->state(), db::State::Browse);
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap WHERE ad = 'Kürk Mantolu "
                                            "Madonna'"))
                     .toInt(),
                 1);
    }

    void columnsAreTheTablesInOrder() {
        uitest::type(Form11->Edit1, QStringLiteral("a"));
        auto* model = Form11->DBGrid1->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"no", "ad", "kategori", "yazar", "yayin_evi", "giris_tarih",
                                       "raf", "durum"}));
    }

    void failingSearchShowsErrorBox() {
        tdb->exec(QStringLiteral("DROP TABLE kitap"));
        uitest::type(Form11->Edit1, QStringLiteral("a"));
        QCOMPARE(boxes->errors(), 1);
        QVERIFY(boxes->last().text.contains(QStringLiteral("kitap")));
        QVERIFY(!Form11->arama->Active());
        QVERIFY(Form11->isVisible());
    }
};

QTEST_MAIN(AramaTest)
#include "tst_forms_arama.moc"
