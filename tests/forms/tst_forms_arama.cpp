// The book search window: a search per change of the text, the text bound as a
// value, titles compared by the Turkish rules of case, changes by any writer found at
// the next keystroke, and a grid that only shows.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit1.h"
#include "forms/Unit11.h"
#include "pencere_testi.h"
#include "platform/db/table.h"
#include "testsupport.h"
#include "uitest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Who writes a book between two keystrokes.
enum class Yazan { BaskaBaglanti, Sqlite3, KitapTablosu };
// Declared before the first use in a test's table: an optimising build refuses it later.
Q_DECLARE_METATYPE(Yazan)

class AramaTest : public PencereTesti {
    Q_OBJECT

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
    // Every case runs on a file and on a server database.
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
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
    void cleanup() { kaldir(); }

    void layout() {
        if (tdb->server())
            QSKIP("widgets only: the same on either engine");
        QVERIFY(Form11->windowState() & Qt::WindowMaximized);
        QVERIFY(Form11->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form11->windowTitle(), QStringLiteral("Form11"));
        QCOMPARE(Form11->DBGrid1->geometry(), QRect(175, 100, 929, 545));
        QCOMPARE(Form11->Edit1->geometry(), QRect(447, 8, 386, 21));
        QCOMPARE(Form11->Button1->text(), QStringLiteral("FORMU KAPAT"));
        QCOMPARE(Form11->Image1->pixmap().size(), QSize(107, 96));
    }

    // The titles are read once the window is up, before the first keystroke; the
    // grid stays empty until then, and a failure there is the standard error box.
    void indexReadyWhenShown() {
        QTRY_COMPARE(Form11->dizin.dizin().kitapSayisi(), std::size_t{5});
        QVERIFY(!Form11->arama->Active());
        QCOMPARE(boxes->count(), 0);
        Form11->Close();
        tdb->exec(QStringLiteral("ALTER TABLE kitap RENAME TO kitap_eski"));
        Form11->dizin.unut();
        Form11->Show();
        QTRY_COMPARE(boxes->errors(), 1);
        QVERIFY(Form11->isVisible());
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

    // Books with every Turkish letter in both cases, circumflexes, and the I/İ pairs.
    void turkishCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QStringList istanbul{"İSTANBUL", "İstanbul"};
        QTest::newRow("istanbul: İ and i, not I") << "istanbul" << istanbul;
        QTest::newRow("İSTANBUL typed") << "İSTANBUL" << istanbul;
        QTest::newRow("ıstanbul: I and ı") << "ıstanbul" << QStringList{"ISTANBUL"};
        QTest::newRow("ışık") << "ışık" << QStringList{"IŞIK", "Işık"};
        QTest::newRow("IŞIK typed") << "IŞIK" << QStringList{"IŞIK", "Işık"};
        QTest::newRow("çocuk") << "çocuk" << QStringList{"Derin Çocukluğun Sonu"};
        QTest::newRow("iz finds İz") << "iz" << QStringList{"Deniz ve İz"};
        QTest::newRow("lower finds upper") << "çğöşü" << QStringList{"ÇĞÖŞÜ Büyük", "çğöşü küçük"};
        QTest::newRow("upper finds lower") << "ÇĞÖŞÜ" << QStringList{"ÇĞÖŞÜ Büyük", "çğöşü küçük"};
        QTest::newRow("ASCII case") << "BÜYÜK" << QStringList{"ÇĞÖŞÜ Büyük"};
        QTest::newRow("a finds â") << "kağıt" << QStringList{"Kâğıt Ev", "Kağıt Gemi"};
        QTest::newRow("â finds a") << "KÂĞIT" << QStringList{"Kâğıt Ev", "Kağıt Gemi"};
        QTest::newRow("i and u find î and û") << "imanlı uslup" << QStringList{"Îmanlı Ûslup"};
        QTest::newRow("s is not ş") << "asık" << QStringList{};
        QTest::newRow("underscore is one letter")
            << "k_ğıt" << QStringList{"Kâğıt Ev", "Kağıt Gemi"};
        QTest::newRow("underscore is not two letters") << "k_ıt" << QStringList{};
        QTest::newRow("percent across Turkish letters")
            << "derin%sonu" << QStringList{"Derin Çocukluğun Sonu"};
    }
    void turkishCase() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        tdb->exec(QStringLiteral("DELETE FROM kitap"));
        for (const char* ad : {"İSTANBUL", "İstanbul", "ISTANBUL", "IŞIK", "Işık",
                               "Derin Çocukluğun Sonu", "Deniz ve İz", "ÇĞÖŞÜ Büyük", "çğöşü küçük",
                               "Kâğıt Ev", "Kağıt Gemi", "Îmanlı Ûslup", "Âşık"})
            tdb->exec(QStringLiteral("INSERT INTO kitap (ad) VALUES (?)"), {QString::fromUtf8(ad)});
        uitest::type(Form11->Edit1, text);
        QCOMPARE(titles(), found);
        QCOMPARE(boxes->errors(), 0);
    }

    // Rows come in book-number order, whatever order titles were written in.
    void rowsInBookNumberOrder() {
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (100, 'Kuş 100'), (50, 'Kuş "
                                 "50'), (75, 'Kuş 75')"));
        uitest::type(Form11->Edit1, QStringLiteral("ku"));
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (60, 'Kuş 60')"));
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Kuş 2' WHERE no = 2"));
        uitest::type(Form11->Edit1, QStringLiteral("ş"));
        QCOMPARE(titles(), (QStringList{"Kuş 2", "Kuş 50", "Kuş 60", "Kuş 75", "Kuş 100"}));
    }

    // A book added, renamed or deleted by any writer is found or left out from the next
    // keystroke on; rows already shown never turn into another book.
    void changesFoundAtNextKeystroke_data() {
        QTest::addColumn<Yazan>("yazan");
        QTest::newRow("another connection") << Yazan::BaskaBaglanti;
        QTest::newRow("the sqlite3 program") << Yazan::Sqlite3;
        QTest::newRow("the book table of this program") << Yazan::KitapTablosu;
    }
    void changesFoundAtNextKeystroke() {
        QFETCH(Yazan, yazan);
        // The other program is the file engine's shell; on the server "another
        // connection" is the other program.
        if (yazan == Yazan::Sqlite3 && tdb->server())
            QSKIP("sqlite3 writes only a file");
        std::unique_ptr<OtherProcess> kabuk;
        if (yazan == Yazan::Sqlite3)
            kabuk = std::make_unique<OtherProcess>(tdb->path());
        auto yaz = [&](const QString& sql) {
            if (kabuk) {
                kabuk->run(sql + QLatin1Char(';'));
                QCOMPARE(kabuk->lastErrors(), QString());
            } else {
                tdb->exec(sql);
            }
        };
        uitest::type(Form11->Edit1, QStringLiteral("kuzgu"));
        QCOMPARE(titles(), QStringList{});

        if (yazan == Yazan::KitapTablosu) {
            db::Table* t = bag->kitaptb;
            t->Insert();
            t->FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("KUZGUN"));
            t->Post();
        } else {
            yaz(QStringLiteral("INSERT INTO kitap (ad) VALUES ('KUZGUN')"));
        }
        uitest::type(Form11->Edit1, QStringLiteral("n"));
        QCOMPARE(titles(), QStringList{"KUZGUN"});

        if (yazan == Yazan::KitapTablosu) {
            bag->kitaptb->Edit();
            bag->kitaptb->FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Karga"));
            bag->kitaptb->Post();
        } else {
            yaz(QStringLiteral("UPDATE kitap SET ad = 'Karga' WHERE ad = 'KUZGUN'"));
        }
        QTest::keyClick(Form11->Edit1, Qt::Key_Backspace);
        QCOMPARE(titles(), QStringList{});
        Form11->Edit1->setText(QStringLiteral("karga"));
        QCOMPARE(titles(), QStringList{"Karga"});

        if (yazan == Yazan::KitapTablosu)
            bag->kitaptb->Delete();
        else
            yaz(QStringLiteral("DELETE FROM kitap WHERE ad = 'Karga'"));
        uitest::type(Form11->Edit1, QStringLiteral(" "));
        QTest::keyClick(Form11->Edit1, Qt::Key_Backspace);
        QCOMPARE(titles(), QStringList{});
        QCOMPARE(boxes->errors(), 0);
    }

    // A row shown and then deleted by another program reads as empty when it is first
    // read after that; it never shows another book's values.
    void rowDeletedAfterTheKeystrokeShowsEmpty() {
        for (int i = 0; i < 300; ++i)
            tdb->exec(QStringLiteral("INSERT INTO kitap (ad) VALUES (?)"),
                      {QStringLiteral("Uzun Liste %1").arg(i, 3, 10, QLatin1Char('0'))});
        Form11->Edit1->setText(QStringLiteral("uzun liste"));
        db::DataSet* ds = Form11->arama;
        QCOMPARE(ds->RecordCount(), 300);
        QCOMPARE(ds->valueAt(0, 1).toString(), QStringLiteral("Uzun Liste 000"));
        // The last block has not been read yet.
        tdb->exec(QStringLiteral("DELETE FROM kitap WHERE ad = 'Uzun Liste 299'"));
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Değişti' WHERE ad = 'Uzun Liste 298'"));
        QCOMPARE(ds->RecordCount(), 300);
        QVERIFY(ds->valueAt(299, 1).isNull());
        QVERIFY(ds->valueAt(299, 0).isNull());
        QCOMPARE(ds->valueAt(298, 1).toString(), QStringLiteral("Değişti"));
        QCOMPARE(ds->valueAt(297, 1).toString(), QStringLiteral("Uzun Liste 297"));
    }

    // The file the program wrote stays whole and fully usable by the engine's own program:
    // its triggers call nothing of ours, and what it writes is found.
    void fileStaysUsableBySqlite3() {
        if (tdb->server())
            QSKIP("a file's check: the server has no file of ours");
        uitest::type(Form11->Edit1, QStringLiteral("a"));
        bag->kitaptb->Insert();
        bag->kitaptb->FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yeni Kitap"));
        bag->kitaptb->Post();
        OtherProcess kabuk(tdb->path());
        QCOMPARE(kabuk.run(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        kabuk.run(QStringLiteral("INSERT INTO kitap (ad) VALUES ('Sqlite Eklendi');"
                                 "UPDATE kitap SET ad = 'Sqlite Değişti' WHERE ad = 'Yeni Kitap';"
                                 "DELETE FROM kitap WHERE ad = 'Kürk Mantolu Madonna';"));
        QCOMPARE(kabuk.lastErrors(), QString());
        QCOMPARE(kabuk.run(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        Form11->Edit1->setText(QStringLiteral("sqlite"));
        QCOMPARE(titles(), (QStringList{"Sqlite Değişti", "Sqlite Eklendi"}));
        Form11->Edit1->setText(QStringLiteral("madonna"));
        QCOMPARE(titles(), QStringList{});
        QCOMPARE(boxes->errors(), 0);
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

    // More changes than are worth reading one by one: the next keystroke reads the
    // titles anew and finds them all.
    void farBehindReadsAnew() {
        uitest::type(Form11->Edit1, QStringLiteral("kürk"));
        QCOMPARE(titles(), QStringList{QStringLiteral("Kürk Mantolu Madonna")});
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            "INSERT INTO kitap (ad) SELECT 'KÜRK ' || i FROM n"));
        Form11->Edit1->clear();
        uitest::type(Form11->Edit1, QStringLiteral("kürk 5999"));
        QCOMPARE(titles(), (QStringList{QStringLiteral("KÜRK 5999"), QStringLiteral("KÜRK 59990"),
                                        QStringLiteral("KÜRK 59991"), QStringLiteral("KÜRK 59992"),
                                        QStringLiteral("KÜRK 59993"), QStringLiteral("KÜRK 59994"),
                                        QStringLiteral("KÜRK 59995"), QStringLiteral("KÜRK 59996"),
                                        QStringLiteral("KÜRK 59997"), QStringLiteral("KÜRK 59998"),
                                        QStringLiteral("KÜRK 59999")}));
        QCOMPARE(boxes->count(), 0);
    }

    // A long change log is cut back when the titles are read anew, keeping enough for
    // a copy that is behind; a file another program holds is left for another time,
    // without a box and without holding up the search.
    void longLogCutBack_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("free") << false;
        QTest::newRow("held by another program") << true;
    }
    void longLogCutBack() {
        QFETCH(bool, locked);
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 210000) "
            "INSERT INTO kitap_gunluk (kitap_no) SELECT 1 + i % 5 FROM n"));
        const qlonglong last =
            tdb->scalar(QStringLiteral("SELECT max(id) FROM kitap_gunluk")).toLongLong();
        const qlonglong before =
            tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap_gunluk")).toLongLong();
        {
            std::unique_ptr<LockHeldElsewhere> lock;
            if (locked)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            Form11->dizin.unut();
            uitest::type(Form11->Edit1, QStringLiteral("madonna"));
            QCOMPARE(titles(), QStringList{QStringLiteral("Kürk Mantolu Madonna")});
            QCOMPARE(boxes->count(), 0);
        }
        if (locked) {
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap_gunluk")).toLongLong(),
                     before);
        } else {
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT min(id) FROM kitap_gunluk")).toLongLong(),
                     last - 100000 + 1);
            QCOMPARE(tdb->scalar(QStringLiteral("SELECT max(id) FROM kitap_gunluk")).toLongLong(),
                     last);
        }
        // Changes after it are still found.
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Madonna Yeni' WHERE ad LIKE 'Kürk%'"));
        Form11->Edit1->clear();
        uitest::type(Form11->Edit1, QStringLiteral("madonna"));
        QCOMPARE(titles(), QStringList{QStringLiteral("Madonna Yeni")});
    }
};

QTEST_MAIN(AramaTest)
#include "tst_forms_arama.moc"
