// A file made before the search's logs of changed books and members gets the logs and
// their triggers at the program's start, all or nothing, its data untouched; a file that
// has them is only read.
#include "data/Unit2.h"
#include "data/sema.h"
#include "library/arama.h"
#include "library/uye_arama.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/sqlite/dosya.h"
#include "platform/db/statement.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kYeniNesneler{"kitap_gunluk",        "kitap_gunluk_ekle", "kitap_gunluk_degistir",
                                "kitap_gunluk_sil",    "uye_gunluk",        "uye_gunluk_ekle",
                                "uye_gunluk_degistir", "uye_gunluk_sil"};

// Every row of every table the file had before, and the definitions of its objects.
QStringList icerik(const QString& dosya) {
    db::Connection baglanti;
    baglanti.Open(dosya);
    QStringList out;
    QSqlQuery nesneler = db::runStatement(
        &baglanti,
        QStringLiteral(
            "SELECT type, name, sql FROM sqlite_master WHERE name NOT "
            "LIKE 'kitap_gunluk%' AND name NOT LIKE 'uye_gunluk%' AND name "
            "NOT LIKE '%ayarlar%' AND name NOT "
            "LIKE 'mektup%' AND name NOT IN ('islem_ay', 'islem_uye_acik', 'islem_bekleyen') "
            "ORDER BY name"));
    QStringList tablolar;
    while (db::nextRow(nesneler)) {
        out << nesneler.value(0).toString() + QLatin1Char(' ') + nesneler.value(2).toString();
        if (nesneler.value(0).toString() == QLatin1String("table"))
            tablolar << nesneler.value(1).toString();
    }
    for (const QString& t : tablolar) {
        QSqlQuery q = db::runStatement(
            &baglanti, QStringLiteral("SELECT * FROM %1%2 ORDER BY 1")
                           .arg(t, t == QLatin1String("sqlite_sequence")
                                       ? QStringLiteral(" WHERE name NOT IN ('kitap_gunluk', "
                                                        "'uye_gunluk')")
                                       : QString()));
        while (db::nextRow(q)) {
            QStringList row{t};
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

int yeniNesneSayisi(const QString& dosya) {
    db::Connection baglanti;
    baglanti.Open(dosya);
    QSqlQuery q = db::runStatement(
        &baglanti,
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)")
            .arg(QStringList(kYeniNesneler.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        {}, QVariantList(kYeniNesneler.begin(), kYeniNesneler.end()));
    return db::nextRow(q) ? q.value(0).toInt() : -1;
}

} // namespace

class AramaSemaTest : public QObject {
    Q_OBJECT

    QTemporaryDir klasor;
    QString dosya;

private slots:
    // An old-style file: the schema as it was before the log, with some data in it.
    void init() {
        dosya = klasor.filePath(QStringLiteral("db-%1.mdb").arg(QTest::currentTestFunction()));
        QFile::remove(dosya);
        const QString sema = sema::metin();
        const qsizetype sonradan = sema.indexOf(QLatin1String("-- Added later:"));
        QVERIFY(sonradan > 0);
        db::engine::createDatabase(dosya, sema.left(sonradan));
        db::Connection baglanti;
        baglanti.Open(dosya);
        for (const QString& sql :
             {QStringLiteral("INSERT INTO gorev (no, ad) VALUES (1, 'Yönetici')"),
              QStringLiteral("INSERT INTO kategori (no, ad) VALUES (3, 'Roman')"),
              QStringLiteral("INSERT INTO kitap (ad, kategori, raf) VALUES ('Işık', 3, '3-1'), "
                             "(NULL, 3, '3-2'), ('', 3, '3-3')"),
              QStringLiteral("DELETE FROM kitap WHERE no = 2"),
              QStringLiteral("INSERT INTO uye (ad_soyad) VALUES ('Ayşe Yılmaz')"),
              QStringLiteral("INSERT INTO islem (kitap_no, uye_no, iade_tarih) VALUES (1, 1, "
                             "'0')")})
            db::runWrite(&baglanti, sql);
        QCOMPARE(yeniNesneSayisi(dosya), 0);
    }

    void oldFileGetsTheLogAtStart() {
        const QStringList once = icerik(dosya);
        {
            Tbag bag(nullptr, dosya);
            QCOMPARE(bag.kitaptb->RecordCount(), 2);
        }
        QCOMPARE(yeniNesneSayisi(dosya), kYeniNesneler.size());
        QCOMPARE(icerik(dosya), once);
        // The triggers log writes of any program, the engine's own included, from now on.
        OtherProcess kabuk(dosya);
        kabuk.run(QStringLiteral("INSERT INTO kitap (ad) VALUES ('Yeni');"
                                 "UPDATE kitap SET ad = 'Eski' WHERE no = 1;"
                                 "DELETE FROM kitap WHERE no = 3;"
                                 "INSERT INTO uye (ad_soyad) VALUES ('Ali Işık');"
                                 "UPDATE uye SET ad_soyad = 'Ayşe Kaya' WHERE no = 1;"));
        QCOMPARE(kabuk.lastErrors(), QString());
        QCOMPARE(kabuk.run(QStringLiteral("SELECT group_concat(uye_no) FROM (SELECT uye_no "
                                          "FROM uye_gunluk ORDER BY id);")),
                 QStringLiteral("2,1"));
        QCOMPARE(kabuk.run(QStringLiteral("SELECT group_concat(kitap_no) FROM (SELECT kitap_no "
                                          "FROM kitap_gunluk ORDER BY id);")),
                 QStringLiteral("4,1,3"));
        QCOMPARE(kabuk.run(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    }

    // A file that has the log is only read: a start succeeds while another program holds
    // the write lock, and nothing is made twice.
    void fileWithTheLogIsOnlyRead() {
        { Tbag bag(nullptr, dosya); }
        const QStringList once = icerik(dosya);
        OtherProcess kilit(dosya);
        kilit.run(QStringLiteral("BEGIN IMMEDIATE;"));
        QElapsedTimer sure;
        sure.start();
        { Tbag bag(nullptr, dosya); }
        QVERIFY(sure.elapsed() < 2000);
        kilit.run(QStringLiteral("COMMIT;"));
        QCOMPARE(yeniNesneSayisi(dosya), kYeniNesneler.size());
        QCOMPARE(icerik(dosya), once);
    }

    // A migration that cannot finish leaves the file as it was: none of the objects, the
    // data untouched, and the error for the start-up to show.
    void failedMigrationLeavesTheFileAsItWas_data() {
        QTest::addColumn<bool>("kilitli");
        QTest::newRow("file locked by another program") << true;
        QTest::newRow("commit refused") << false;
    }
    void failedMigrationLeavesTheFileAsItWas() {
        QFETCH(bool, kilitli);
        const QStringList once = icerik(dosya);
        {
            db::Connection baglanti;
            baglanti.Open(dosya);
            std::unique_ptr<LockHeldElsewhere> kilit;
            std::unique_ptr<RefusedCommits> ret;
            if (kilitli)
                kilit = std::make_unique<LockHeldElsewhere>(dosya, baglanti);
            else
                ret = std::make_unique<RefusedCommits>(baglanti);
            QVERIFY_THROWS_EXCEPTION(db::Error, sema::yukselt(baglanti));
            QVERIFY(!baglanti.transaction());
        }
        QCOMPARE(yeniNesneSayisi(dosya), 0);
        QCOMPARE(icerik(dosya), once);
        // The next start completes it.
        { Tbag bag(nullptr, dosya); }
        QCOMPARE(yeniNesneSayisi(dosya), kYeniNesneler.size());
    }

    // A new file made by the set-up has the log from the start, the same as a migrated one.
    void newFileHasTheSameObjects() {
        const QString yeni = klasor.filePath(QStringLiteral("yeni.mdb"));
        sema::olustur(yeni);
        QCOMPARE(yeniNesneSayisi(yeni), kYeniNesneler.size());
        { Tbag bag(nullptr, dosya); }
        db::Connection a;
        a.Open(yeni);
        db::Connection b;
        b.Open(dosya);
        const QString sql = QStringLiteral(
            "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE name LIKE "
            "'kitap_gunluk%' OR name LIKE 'uye_gunluk%' ORDER BY name)");
        QSqlQuery qa = db::runStatement(&a, sql);
        QSqlQuery qb = db::runStatement(&b, sql);
        QVERIFY(db::nextRow(qa) && db::nextRow(qb));
        QCOMPARE(qa.value(0).toString(), qb.value(0).toString());
    }

    // A server database made before the log's entries named their writers gets the
    // column (its old entries counting as seen), its index and the note of cuts at the
    // program's start; the search then reads it by commit.
    void oldServerDatabaseGetsTheWriters() {
        PgSunucu sunucu;
        if (!sunucu.isInstalled())
            QSKIP(qPrintable(sunucu.error()));
        QVERIFY2(sunucu.isRunning(), qPrintable(sunucu.error()));
        db::Connection baglanti;
        baglanti.OpenServer(sunucu.uri());
        sema::sunucudaOlustur(baglanti);
        sunucu.exec(QStringLiteral("DROP TABLE kitap_gunluk_budama"));
        sunucu.exec(QStringLiteral("ALTER TABLE kitap_gunluk DROP COLUMN yazan"));
        sunucu.exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (1, 'Eski')"));
        QSqlDatabase vt = baglanti.database();
        const QStringList yeni{"kitap_gunluk_yazan", "kitap_gunluk_budama"};
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, yeni), 0);

        sema::yukselt(baglanti);
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, yeni), 2);
        QCOMPARE(sunucu.scalar(QStringLiteral("SELECT CAST(yazan AS text) FROM kitap_gunluk"))
                     .toString(),
                 QStringLiteral("0"));
        arama::KitapAramasi arama;
        arama.guncelle(&baglanti);
        QCOMPARE(arama.ara(QStringLiteral("eski")), (std::vector<std::int64_t>{1}));
        sunucu.exec(QStringLiteral("UPDATE kitap SET ad = 'Yeni' WHERE no = 1"));
        QCOMPARE(sunucu
                     .scalar(QStringLiteral("SELECT count(*) FROM kitap_gunluk WHERE "
                                            "yazan = CAST('0' AS xid8)"))
                     .toInt(),
                 1);
        arama.guncelle(&baglanti);
        QCOMPARE(arama.ara(QStringLiteral("yeni")), (std::vector<std::int64_t>{1}));
        QCOMPARE(arama.ara(QStringLiteral("eski")), (std::vector<std::int64_t>{}));
    }

    // A server database made before the members' log gets it, with its triggers, at the
    // program's start; the desk's member search then follows other desks' changes.
    void oldServerDatabaseGetsTheMembersLog() {
        PgSunucu sunucu;
        if (!sunucu.isInstalled())
            QSKIP(qPrintable(sunucu.error()));
        QVERIFY2(sunucu.isRunning(), qPrintable(sunucu.error()));
        db::Connection baglanti;
        baglanti.OpenServer(sunucu.uri());
        sema::sunucudaOlustur(baglanti);
        for (const char* sql :
             {"DROP TRIGGER uye_gunluk_ekle ON uye", "DROP TRIGGER uye_gunluk_degistir ON uye",
              "DROP TRIGGER uye_gunluk_sil ON uye", "DROP TRIGGER uye_gunluk_bosalt ON uye",
              "DROP TABLE uye_gunluk", "DROP TABLE uye_gunluk_budama",
              "INSERT INTO uye (no, ad_soyad) VALUES (1, 'Eski Işık')"})
            sunucu.exec(QString::fromUtf8(sql));
        QSqlDatabase vt = baglanti.database();
        const QStringList yeni{"uye_gunluk",       "uye_gunluk_budama",   "uye_gunluk_yazan",
                               "uye_gunluk_ekle",  "uye_gunluk_degistir", "uye_gunluk_sil",
                               "uye_gunluk_bosalt"};
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, yeni), 0);

        sema::yukselt(baglanti);
        QCOMPARE(db::engine::of(vt).schemaObjectCount(vt, yeni), yeni.size());
        QCOMPARE(odunc::uyeAra(&baglanti, QStringLiteral("ışık"), 10).size(), 1);
        sunucu.exec(QStringLiteral("UPDATE uye SET ad_soyad = 'Yeni Kaya' WHERE no = 1"));
        QCOMPARE(odunc::uyeAra(&baglanti, QStringLiteral("ışık"), 10).size(), 0);
        QCOMPARE(odunc::uyeAra(&baglanti, QStringLiteral("kaya"), 10).size(), 1);
        // Emptying the table names no member; the index is read anew after it.
        arama::UyeAramasi uyeler;
        uyeler.guncelle(&baglanti);
        QCOMPARE(uyeler.uyeSayisi(), 1u);
        sunucu.exec(QStringLiteral("TRUNCATE uye"));
        uyeler.guncelle(&baglanti);
        QCOMPARE(uyeler.uyeSayisi(), 0u);
    }
};

QTEST_GUILESS_MAIN(AramaSemaTest)
#include "tst_arama_sema.moc"
