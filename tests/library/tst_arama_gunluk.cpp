// The search's index kept in step with the database through its log of changed books,
// on a file and on a server: every committed change reaches a running reader whatever
// the order of the commits, a change taken back never does, and cutting back a long log
// loses no change a reader has not read yet.
#include "library/arama.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using Numaralar = std::vector<std::int64_t>;
Q_DECLARE_METATYPE(Numaralar)

namespace {

// Another desk with a transaction of its own: on a server a connection of its own, on a
// file the engine's shell (a transaction it begins stays open between statements).
class Masa {
public:
    explicit Masa(const TestDb& tdb) {
        if (tdb.server())
            db_ = tdb.server()->open(kAd);
        else
            kabuk_ = std::make_unique<OtherProcess>(tdb.path());
    }
    ~Masa() {
        if (!db_.isValid())
            return;
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(kAd);
    }
    void run(const QString& sql) {
        if (kabuk_) {
            kabuk_->run(sql + QLatin1Char(';'));
            QCOMPARE(kabuk_->lastErrors(), QString());
            return;
        }
        QSqlQuery q(db_);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }

private:
    static inline const QString kAd = QStringLiteral("masa");
    QSqlDatabase db_;
    std::unique_ptr<OtherProcess> kabuk_;
};

Numaralar bul(const arama::KitapAramasi& arama, const char* metin) {
    return arama.ara(QString::fromUtf8(metin));
}

} // namespace

class AramaGunlukTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;

    // A desk's own connection, as the program opens it.
    std::unique_ptr<db::Connection> baglan() const {
        auto c = std::make_unique<db::Connection>();
        if (tdb->server())
            c->OpenServer(tdb->server()->uri());
        else
            c->Open(tdb->path());
        return c;
    }

    // What a reader holds is what a reader started now reads.
    void tazeOkumaylaAyni(const arama::KitapAramasi& arama) {
        auto c = baglan();
        arama::KitapAramasi taze;
        taze.guncelle(c.get());
        for (const char* metin : {"", "başlık", "kitap"})
            QCOMPARE(arama.ara(QString::fromUtf8(metin)), taze.ara(QString::fromUtf8(metin)));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (1, ?), (2, ?)"),
                  {QStringLiteral("Eski Başlık"), QStringLiteral("Diğer Kitap")});
    }
    void cleanup() { tdb.reset(); }

    // Desk A changes a book in a transaction, desk B adds one and commits, a keystroke
    // on this desk, then A ends: from the next keystroke on A's change is found if it
    // was committed and never if it was taken back. On a server B's log entry has the
    // larger number but is seen first; a file takes one writer at a time, so there B
    // writes once A has ended.
    void changeEndedAfterALaterOne_data() {
        QTest::addColumn<QString>("degisiklik");
        QTest::addColumn<bool>("kabul");
        QTest::addColumn<Numaralar>("yeni");
        QTest::addColumn<Numaralar>("eski");
        const QString ad = QStringLiteral("UPDATE kitap SET ad = 'Yeni Başlık' WHERE no = 1");
        const QString ekle =
            QStringLiteral("INSERT INTO kitap (no, ad) VALUES (10, 'Yeni Başlık')");
        const QString sil = QStringLiteral("DELETE FROM kitap WHERE no = 1");
        QTest::newRow("renamed, committed last") << ad << true << Numaralar{1} << Numaralar{};
        QTest::newRow("renamed, rolled back") << ad << false << Numaralar{} << Numaralar{1};
        QTest::newRow("added, committed last") << ekle << true << Numaralar{10} << Numaralar{1};
        QTest::newRow("added, rolled back") << ekle << false << Numaralar{} << Numaralar{1};
        QTest::newRow("deleted, committed last") << sil << true << Numaralar{} << Numaralar{};
        QTest::newRow("deleted, rolled back") << sil << false << Numaralar{} << Numaralar{1};
    }
    void changeEndedAfterALaterOne() {
        QFETCH(QString, degisiklik);
        QFETCH(bool, kabul);
        QFETCH(Numaralar, yeni);
        QFETCH(Numaralar, eski);
        auto c = baglan();
        arama::KitapAramasi arama;
        arama.guncelle(c.get());
        const QString b = QStringLiteral("INSERT INTO kitap (no, ad) VALUES (3, 'Üçüncü Kitap')");

        Masa a(*tdb);
        a.run(QStringLiteral("BEGIN"));
        a.run(degisiklik);
        if (tdb->server())
            tdb->exec(b);
        arama.guncelle(c.get());
        QCOMPARE(bul(arama, "eski başlık"), Numaralar{1});
        QCOMPARE(bul(arama, "yeni başlık"), Numaralar{});
        QCOMPARE(bul(arama, "üçüncü"), tdb->server() ? Numaralar{3} : Numaralar{});

        a.run(kabul ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        if (!tdb->server())
            tdb->exec(b);
        arama.guncelle(c.get());
        QCOMPARE(bul(arama, "yeni başlık"), yeni);
        QCOMPARE(bul(arama, "eski başlık"), eski);
        QCOMPARE(bul(arama, "üçüncü"), Numaralar{3});
        // Later keystrokes with nothing new keep it so.
        arama.guncelle(c.get());
        QCOMPARE(bul(arama, "yeni başlık"), yeni);
        tazeOkumaylaAyni(arama);
    }

    // A desk read while another desk's change was still open; the change is committed,
    // and a third desk's start cuts the long log back past its entry before the first
    // desk's next keystroke. That desk reads every title again and finds the change.
    void logCutPastAnUnreadChange() {
        if (!tdb->server())
            QSKIP("a file takes one writer at a time: no change commits while another desk "
                  "reads past it");
        Masa a(*tdb);
        a.run(QStringLiteral("BEGIN"));
        a.run(QStringLiteral("UPDATE kitap SET ad = 'Yeni Başlık' WHERE no = 1"));
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 210000) "
            "INSERT INTO kitap_gunluk (kitap_no) SELECT 2 FROM n"));
        auto c = baglan();
        arama::KitapAramasi arama;
        arama.guncelle(c.get());
        QCOMPARE(bul(arama, "eski başlık"), Numaralar{1});
        a.run(QStringLiteral("COMMIT"));

        auto d = baglan();
        arama::KitapAramasi ucuncu;
        ucuncu.guncelle(d.get());
        QCOMPARE(bul(ucuncu, "yeni başlık"), Numaralar{1});
        // A's entry is gone from the log.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap_gunluk WHERE kitap_no = "
                                            "1"))
                     .toInt(),
                 0);

        arama.guncelle(c.get());
        QCOMPARE(bul(arama, "yeni başlık"), Numaralar{1});
        QCOMPARE(bul(arama, "eski başlık"), Numaralar{});
    }

    // While a transaction older than the log's entries stays open, cutting the log back
    // leaves the entries written since it began, and a reader goes on reading only what
    // changed: it is not sent back to read every title at each keystroke.
    void cutLeavesEntriesAnOpenTransactionMayNeed() {
        if (!tdb->server())
            QSKIP("a file takes one writer at a time");
        Masa a(*tdb);
        a.run(QStringLiteral("BEGIN"));
        a.run(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (9, 'Açık')"));
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 210000) "
            "INSERT INTO kitap_gunluk (kitap_no) SELECT 2 FROM n"));
        auto c = baglan();
        arama::KitapAramasi arama;
        arama.guncelle(c.get());
        // Only the two entries written before the open transaction began are gone.
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM kitap_gunluk")).toInt(), 210000);

        // A keystroke with nothing new does not read the books at all.
        tdb->exec(QStringLiteral("ALTER TABLE kitap RENAME TO kitap_saklı"));
        try {
            arama.guncelle(c.get());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        tdb->exec(QStringLiteral("ALTER TABLE kitap_saklı RENAME TO kitap"));
        tdb->exec(QStringLiteral("UPDATE kitap SET ad = 'Yeni Başlık' WHERE no = 1"));
        arama.guncelle(c.get());
        QCOMPARE(bul(arama, "yeni başlık"), Numaralar{1});
        a.run(QStringLiteral("ROLLBACK"));
        tazeOkumaylaAyni(arama);
    }
};

QTEST_GUILESS_MAIN(AramaGunlukTest)
#include "tst_arama_gunluk.moc"
