// Texts set on a field are one line of printable characters, whichever way they come in
// (a handler, a grid's cell, a paste into a box), on either engine.
#include "data/Unit2.h"
#include "platform/db/error.h"
#include "platform/ui/dbcontrols.h"
#include "testsupport.h"
#include "uitest.h"

#include <QClipboard>
#include <QTest>

// Sends sample texts into a member's ad_soyad by three routes: SetAsString on the field, setData
// on a grid's model, and a clipboard paste into an edit box. The data function crosses the three
// ways with eight texts, so each engine row gives 24 cases. Whatever the route, the cleaned text
// must already stand in the field before Post, and the table must hold the same after it.
class TestAlanMetni : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void controlCharactersNeverStored_data();
    void controlCharactersNeverStored();
};

void TestAlanMetni::controlCharactersNeverStored_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // The NUL text gives its length of 8 because fromUtf8 would otherwise stop at the NUL and test
    // plain "Ali". Breaks and tabs turn into one space, CR LF included, while other controls
    // vanish: the escape sequence loses its first byte but keeps the printable "[1m".
    const QList<std::tuple<const char*, QString, QString>> texts = {
        {"NUL", QString::fromUtf8("Ali\0Veli", 8), "AliVeli"},
        {"line break", "Ayşe\nYılmaz", "Ayşe Yılmaz"},
        {"Windows line end", "Ayşe\r\nYılmaz", "Ayşe Yılmaz"},
        {"tab", "Kürk\tMantolu", "Kürk Mantolu"},
        {"escape and delete", "x\x1b[1m\x7fy", "x[1my"},
        {"C1 control", QStringLiteral("a\u0085\u009bb"), "ab"},
        {"Unicode line separator", QStringLiteral("a\u2028b"), "a b"},
        {"Turkish letters kept", "Çağrı Öztürk ğüşıİ", "Çağrı Öztürk ğüşıİ"}};
    for (const char* way : {"field", "grid", "paste"})
        for (const auto& [name, given, stored] : texts)
            QTest::newRow((QByteArray(way) + ", " + name).constData())
                << QString::fromLatin1(way) << given << stored;
}

void TestAlanMetni::controlCharactersNeverStored() {
    QFETCH(QString, way);
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QString skip;
    const auto tdb = engineDb(false, &skip);
    if (!tdb)
        QSKIP(qPrintable(skip));
    // The only member: the table's current row, the grid's row 0 and the final SELECT without a
    // WHERE all mean this one.
    tdb->exec("INSERT INTO uye (ad_soyad) VALUES ('Eski Ad')");
    Tbag veri(nullptr, tdb->path());
    uitest::Boxes boxes;
    QWidget window;
    if (way == "field") {
        veri.uyetb->Edit();
        veri.uyetb->FieldByName("ad_soyad").SetAsString(given);
    } else if (way == "grid") {
        ui::DBGrid* grid = ui::dbGrid(&window, "DBGrid1", {0, 0, 400, 200}, veri.uye);
        grid->setColumns({"ad_soyad"});
        QVERIFY(grid->dataModel()->setData(grid->dataModel()->index(0, 0), given, Qt::EditRole));
    } else {
        ui::DBEdit* edit = ui::dbEdit(&window, "DBEdit1", {0, 0, 200, 21}, veri.uye, "ad_soyad");
        edit->selectAll();
        QGuiApplication::clipboard()->setText(given);
        edit->paste();
        QCOMPARE(edit->text(), stored);
    }
    QCOMPARE(veri.uyetb->FieldByName("ad_soyad").AsString(), stored);
    veri.uyetb->Post();
    QCOMPARE(tdb->scalar("SELECT ad_soyad FROM uye").toString(), stored);
    QCOMPARE(boxes.count(), 0);
}

QTEST_MAIN(TestAlanMetni)
#include "tst_alan_metni.moc"
