// The numbers the server gives out on its own after a number was typed by hand: the
// file engine gives the next number after the largest ever used, and so must the server,
// or the next new book, member, staff member or loan would be refused as a duplicate.
#include "data/sema.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"

#include <QTest>
#include <memory>

class PgNumaraTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgSunucu> server;

    int scalar(const QString& sql, const QVariantList& values = {}) const {
        return server->scalar(sql, values).toInt();
    }
    // A row the server numbers itself; returns its number.
    int addNumbered(const QString& table) const {
        return scalar(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING no").arg(table));
    }

private slots:
    void initTestCase() {
        server = std::make_unique<PgSunucu>();
        if (!server->isInstalled())
            QSKIP(qPrintable(server->error()));
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
    }
    void init() {
        db::Connection c;
        c.OpenServer(server->uri());
        sema::sunucudaOlustur(c);
    }
    void cleanup() {
        server->exec(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    }

    void nextNumberIsNew_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("next");
        for (const char* table : {"kitap", "uye", "personel", "islem"}) {
            const QString t = QString::fromLatin1(table);
            QTest::addRow("%s: typed above", table)
                << t << QStringLiteral("INSERT INTO %1 (no) VALUES (500)").arg(t) << 501;
            QTest::addRow("%s: renumbered above", table)
                << t << QStringLiteral("UPDATE %1 SET no = 900 WHERE no = 2").arg(t) << 901;
        }
        // Below the counter: it does not move back, so numbers never come round again.
        QTest::newRow("typed below") << "kitap"
                                     << "INSERT INTO kitap (no) VALUES (0)" << 4;
        QTest::newRow("renumbered below") << "kitap"
                                          << "UPDATE kitap SET no = -5 WHERE no = 3" << 4;
        QTest::newRow("several typed") << "uye"
                                       << "INSERT INTO uye (no) VALUES (70), (40), (60)" << 71;
        // A number typed in a transaction that was undone leaves a gap, never a duplicate.
        QTest::newRow("typed and undone")
            << "islem"
            << "BEGIN; INSERT INTO islem (no) VALUES (300); ROLLBACK" << 301;
    }
    void nextNumberIsNew() {
        QFETCH(QString, table);
        QFETCH(QString, write);
        QFETCH(int, next);
        for (int i = 0; i < 3; ++i)
            addNumbered(table);
        server->exec(write);
        QCOMPARE(addNumbered(table), next);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) - count(DISTINCT no) FROM ") + table), 0);
    }

    // Through the program's own table: a book saved with a number typed in the register,
    // then one left to the server.
    void programsTableAfterATypedNumber() {
        db::Connection c;
        c.OpenServer(server->uri());
        db::Table t(&c, QStringLiteral("kitap"));
        t.Open();
        t.Insert();
        t.FieldByName(QStringLiteral("no")).SetAsString(QStringLiteral("1000"));
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Elle numaralı"));
        t.Post();
        t.Insert();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Sunucu numaralı"));
        t.Post();
        QCOMPARE(t.FieldByName(QStringLiteral("no")).AsInteger(), 1001);
        QCOMPARE(scalar(QStringLiteral("SELECT no FROM kitap WHERE ad = ?"),
                        {QStringLiteral("Sunucu numaralı")}),
                 1001);
    }
};

QTEST_GUILESS_MAIN(PgNumaraTest)
#include "tst_pg_numara.moc"
