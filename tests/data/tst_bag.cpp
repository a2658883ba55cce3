// The data module: opening order, and failing on a missing file or table.
#include "data/Unit2.h"
#include "data/parola.h"
#include "platform/db/error.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

// Builds the data module Tbag over temporary databases and checks what its constructor does: it
// opens the tables when the file is sound, and throws db::Error when the file is missing, is no
// database or lacks a table. The remaining database cases write through the tables Tbag exposes
// and read back after Refresh. The last slot needs no database and checks the password functions.
// The slots share no members, so they can run in any order.
class BagTest : public QObject {
    Q_OBJECT
private slots:
    void opensEveryTableFromCurrentDirectory() {
        TestDb tdb(true);
        tdb.exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (1, 'Roman')"));
        Tbag veri;
        QVERIFY(veri.baglanti->Connected());
        // pairs and names run in the same order, since the loop matches them by index; a table
        // added to one needs its name at the same place in the other.
        const QList<std::pair<db::Table*, db::DataSource*>> pairs = {
            {veri.kategoritb, veri.kategori}, {veri.kitaptb, veri.kitap},
            {veri.uyetb, veri.uye},           {veri.personeltb, veri.personel},
            {veri.islemtb, veri.islem},       {veri.gorevtb, veri.gorev}};
        const QStringList names = {"kategori", "kitap", "uye", "personel", "islem", "gorev"};
        for (int i = 0; i < pairs.size(); ++i) {
            QVERIFY(pairs[i].first->Active());
            QCOMPARE(pairs[i].first->TableName(), names[i]);
            QCOMPARE(pairs[i].second->dataSet(), pairs[i].first);
        }
        QCOMPARE(veri.kategoritb->FieldByName(QStringLiteral("ad")).AsString(),
                 QStringLiteral("Roman"));
        // Nothing is inserted into gorev here, so its three rows come with the TestDb fixture;
        // folderNameWithAnyCharacters counts them again in a copied file.
        QCOMPARE(veri.gorevtb->RecordCount(), 3);
    }

    void missingFileFails() {
        QTemporaryDir empty;
        const QString old = QDir::currentPath();
        QDir::setCurrent(empty.path());
        try {
            Tbag veri;
            // The current directory belongs to the whole process, and QFAIL returns at once, so
            // the old one is put back first, here and in the handler.
            QDir::setCurrent(old);
            QFAIL("opened without db.mdb");
        } catch (const db::Error& e) {
            QDir::setCurrent(old);
            QVERIFY2(e.message().contains(QStringLiteral("db.mdb")), qPrintable(e.message()));
        }
        // The engine must not have created the file on the way.
        QVERIFY(!QFile::exists(empty.filePath(QStringLiteral("db.mdb"))));
    }

    void folderNameWithAnyCharacters() {
        TestDb tdb;
        // In a file URI '#' would start a fragment, '?' a query, and %20 would become a space; the
        // path has to be taken literally to reach this folder.
        const QString folder = tdb.dir() + QStringLiteral("/Kütüphane #1 ?yedek%20");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(tdb.path(), folder + QStringLiteral("/db.mdb")));
        Tbag veri(nullptr, folder + QStringLiteral("/db.mdb"));
        veri.kategoritb->Insert();
        veri.kategoritb->FieldByName(QStringLiteral("no")).SetAsInteger(3);
        veri.kategoritb->Post();
        veri.kategoritb->Refresh();
        QCOMPARE(veri.kategoritb->RecordCount(), 1);
        QCOMPARE(veri.gorevtb->RecordCount(), 3);
    }

    void notADatabaseFails() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("db.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        // Closing writes out the buffered bytes, so that Tbag meets 4096 of them and not an empty
        // file.
        f.close();
        QVERIFY_THROWS_EXCEPTION(db::Error, Tbag(nullptr, f.fileName()));
    }

    void missingTableFails_data() {
        QTest::addColumn<QString>("table");
        for (const char* t : {"kategori", "kitap", "uye", "personel", "islem", "gorev"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void missingTableFails() {
        QFETCH(QString, table);
        TestDb tdb;
        tdb.exec(QStringLiteral("DROP TABLE ") + table);
        try {
            Tbag veri(nullptr, tdb.path());
            QFAIL("opened a database without a table");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Tablo bulunamadı: ") + table),
                     qPrintable(e.message()));
        }
    }

    void twoCopiesShareTheFile() {
        TestDb tdb;
        Tbag bir(nullptr, tdb.path());
        Tbag iki(nullptr, tdb.path());
        bir.kategoritb->Insert();
        bir.kategoritb->FieldByName(QStringLiteral("no")).SetAsInteger(4);
        bir.kategoritb->Post();
        // iki read its rows before bir posted, so it still shows none; the new row appears with
        // its own Refresh.
        QVERIFY(iki.kategoritb->IsEmpty());
        iki.kategoritb->Refresh();
        QCOMPARE(iki.kategoritb->FieldByName(QStringLiteral("no")).AsInteger(), 4);
    }

    void passwordHashes() {
        const QString ozet = parola::ozetle(QStringLiteral("gizli şifre"));
        QVERIFY(parola::ozetMi(ozet));
        QVERIFY(!ozet.contains(QStringLiteral("gizli")));
        QVERIFY(parola::dogrula(ozet, QStringLiteral("gizli şifre")));
        // One letter differs, s for ş, so a comparison that folded Turkish letters would fail
        // here.
        QVERIFY(!parola::dogrula(ozet, QStringLiteral("gizli sifre")));
        QVERIFY(!parola::dogrula(ozet, QString()));
        // Same password, new salt.
        QVERIFY(parola::ozetle(QStringLiteral("gizli şifre")) != ozet);
        // A plain stored text (a database filled by other means) compares exactly.
        QVERIFY(!parola::ozetMi(QStringLiteral("1234")));
        QVERIFY(parola::dogrula(QStringLiteral("1234"), QStringLiteral("1234")));
        QVERIFY(!parola::dogrula(QStringLiteral("1234"), QStringLiteral("12345")));
    }
};

QTEST_GUILESS_MAIN(BagTest)
#include "tst_bag.moc"
