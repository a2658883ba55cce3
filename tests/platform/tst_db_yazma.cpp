// Writes that reach the file or fail loudly, and a file shared with other running
// copies: a refused commit, another program's lock, a file in the old journal mode,
// the file itself kept up to date while tables are open, a copy killed mid-work.
#include "data/Unit2.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "testsupport.h"

#include <QTest>

namespace {

QString scalarOf(db::Connection& connection, const QString& sql) {
    QSqlQuery q = db::runStatement(&connection, sql);
    return db::nextRow(q) ? q.value(0).toString() : QString();
}

// Lines the writer printed so far: the numbers of the loans it has saved.
QList<int> savedLoans(QProcess& writer, QByteArray& pending) {
    QList<int> saved;
    pending += writer.readAllStandardOutput();
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        bool number = false;
        const int no = pending.left(end).trimmed().toInt(&number);
        if (number)
            saved << no;
        pending.remove(0, end + 1);
    }
    return saved;
}

} // namespace

class WriteTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<db::Connection> conn;

    QString nameInFile(int no) const {
        return tdb->scalar(QStringLiteral("SELECT ad FROM kategori WHERE no = ?"), {no}).toString();
    }
    // A file made as the engine's own shell makes it from the schema: in the old
    // journal mode.
    static void makeWithShell(const QString& path) {
        OtherProcess maker(path);
        maker.run(sema::metin());
        maker.run(QStringLiteral("INSERT INTO gorev (no, ad) VALUES (1, 'Yönetici');"));
        QCOMPARE(maker.run(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
    }

private slots:
    void init() {
        tdb = std::make_unique<TestDb>();
        conn = std::make_unique<db::Connection>();
        conn->Open(tdb->path());
    }
    void cleanup() {
        conn.reset();
        tdb.reset();
    }

    // A commit the engine refuses is an error, never a save: the file keeps what it
    // held, the row stays in entry with what was typed, and it saves once the
    // engine takes it.
    void refusedCommitIsAnError_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("new row") << "insert";
        QTest::newRow("changed row") << "edit";
        QTest::newRow("changed key") << "key";
        QTest::newRow("deletion") << "delete";
        QTest::newRow("update statement") << "statement";
    }
    void refusedCommitIsAnError() {
        QFETCH(QString, write);
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        db::Query update(conn.get());
        update.SetCommandText(QStringLiteral("update kategori set ad = 'güncel' where no = 1"));
        auto attempt = [&] {
            if (write == QLatin1String("delete"))
                t.Delete();
            else if (write == QLatin1String("statement"))
                update.ExecSQL();
            else
                t.Post();
        };
        if (write == QLatin1String("insert")) {
            t.Insert();
            t.FieldByName(QStringLiteral("no")).SetAsInteger(3);
            t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Şiir"));
        } else if (write == QLatin1String("edit") || write == QLatin1String("key")) {
            t.Edit();
            t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Şiir"));
            if (write == QLatin1String("key"))
                t.FieldByName(QStringLiteral("no")).SetAsInteger(3);
        }
        const db::State entry = t.state();
        {
            RefusedCommits refused(*conn);
            QVERIFY_THROWS_EXCEPTION(db::Error, attempt());
        }
        QCOMPARE(t.state(), entry);
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 2);
        QCOMPARE(nameInFile(1), QStringLiteral("Kategori 1"));
        QCOMPARE(t.RecordCount(), write == QLatin1String("insert") ? 3 : 2);
        if (entry != db::State::Browse)
            QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Şiir"));

        attempt();
        if (write == QLatin1String("insert") || write == QLatin1String("key"))
            QCOMPARE(nameInFile(3), QStringLiteral("Şiir"));
        else if (write == QLatin1String("edit"))
            QCOMPARE(nameInFile(1), QStringLiteral("Şiir"));
        else if (write == QLatin1String("delete"))
            QCOMPARE(tdb->count(QStringLiteral("kategori")), 1);
        else
            QCOMPARE(nameInFile(1), QStringLiteral("güncel"));
    }

    // Writes inside a transaction are all or nothing. Not committed, or refused at
    // the commit, the file keeps what it held and every dataset that wrote in it is
    // back as before: the rows in entry again with what was typed, a deleted row back.
    void transactionAllOrNothing_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("committed") << "commit";
        QTest::newRow("left without commit") << "none";
        QTest::newRow("commit refused") << "refused";
    }
    void transactionAllOrNothing() {
        QFETCH(QString, end);
        tdb->addCategories({1, 2});
        db::Table t(conn.get(), QStringLiteral("kategori"));
        db::Table k(conn.get(), QStringLiteral("kitap"));
        t.Open();
        k.Open();
        try {
            db::WriteTransaction tx(conn.get());
            QCOMPARE(conn->transaction(), &tx);
            t.Insert();
            t.FieldByName(QStringLiteral("no")).SetAsInteger(3);
            t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Üç"));
            t.Post();
            k.Insert();
            k.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Kuyucaklı Yusuf"));
            k.Post();
            t.First();
            t.Edit();
            t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Bir"));
            t.Post();
            t.Next();
            t.Delete();
            if (end == QLatin1String("commit")) {
                tx.Commit();
            } else if (end == QLatin1String("refused")) {
                RefusedCommits refused(*conn);
                tx.Commit();
            }
        } catch (const db::Error&) {
            QCOMPARE(end, QStringLiteral("refused"));
        }
        QVERIFY(!conn->transaction());
        if (end == QLatin1String("commit")) {
            // The new row came first: it was changed, the next one deleted.
            QCOMPARE(tdb->count(QStringLiteral("kategori")), 2);
            QCOMPARE(nameInFile(3), QStringLiteral("Bir"));
            QCOMPARE(nameInFile(1), QString());
            QCOMPARE(tdb->count(QStringLiteral("kitap")), 1);
            QCOMPARE(t.state(), db::State::Browse);
            return;
        }
        QCOMPARE(tdb->count(QStringLiteral("kategori")), 2);
        QCOMPARE(nameInFile(1), QStringLiteral("Kategori 1"));
        QCOMPARE(nameInFile(2), QStringLiteral("Kategori 2"));
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 0);
        // The first write of each table is back in entry; the others are undone.
        QCOMPARE(k.state(), db::State::Insert);
        QCOMPARE(k.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Kuyucaklı Yusuf"));
        QCOMPARE(t.state(), db::State::Insert);
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString(), QStringLiteral("Üç"));
        QCOMPARE(t.RecordCount(), 3);
        t.Post();
        QCOMPARE(nameInFile(3), QStringLiteral("Üç"));
        t.Refresh();
        QCOMPARE(t.RecordCount(), 3);
    }

    // Another program writing: the transaction waits for it, then fails as any write
    // does, and leaves nothing begun.
    void transactionWaitsForOtherWriter() {
        conn->Close();
        conn->setBusyTimeout(300);
        conn->Open(tdb->path());
        OtherProcess other(tdb->path());
        other.run(QStringLiteral("BEGIN IMMEDIATE;"));
        try {
            db::WriteTransaction tx(conn.get());
            QFAIL("a transaction began while another program was writing");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("başka bir kullanıcı")),
                     qPrintable(e.message()));
        }
        QVERIFY(!conn->transaction());
        other.run(QStringLiteral("COMMIT;"));
        db::WriteTransaction tx(conn.get());
        db::runWrite(conn.get(), QStringLiteral("INSERT INTO kategori (no, ad) VALUES (5, 'Beş')"));
        tx.Commit();
        QCOMPARE(nameInFile(5), QStringLiteral("Beş"));
    }

    // A full disk: the save fails with a message that says so, nothing reaches the
    // file, and what was typed stays in entry.
    void fullDiskIsAnError() {
        db::Table t(conn.get(), QStringLiteral("kitap"));
        t.Open();
        const QString pages = scalarOf(*conn, QStringLiteral("PRAGMA page_count"));
        scalarOf(*conn, QStringLiteral("PRAGMA max_page_count = ") + pages);
        t.Insert();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("ş").repeated(100000));
        try {
            t.Post();
            QFAIL("a save was reported on a full disk");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("disk dolu")), qPrintable(e.message()));
        }
        QCOMPARE(t.state(), db::State::Insert);
        QCOMPARE(t.FieldByName(QStringLiteral("ad")).AsString().size(), 100000);
        QCOMPARE(tdb->count(QStringLiteral("kitap")), 0);
    }

    // Another program holding the write lock: the save waits for it, then fails with a
    // message that says so and keeps what was typed; after the lock it goes through.
    void lockHeldElsewhereIsAnError() {
        tdb->addCategories({1});
        conn->Close();
        conn->setBusyTimeout(300);
        conn->Open(tdb->path());
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        t.Edit();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Roman"));
        OtherProcess other(tdb->path());
        other.run(QStringLiteral("BEGIN IMMEDIATE;"));
        try {
            t.Post();
            QFAIL("a save was reported while another program held the file");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("başka bir kullanıcı")),
                     qPrintable(e.message()));
        }
        QCOMPARE(t.state(), db::State::Edit);
        QCOMPARE(other.run(QStringLiteral("SELECT ad FROM kategori;")),
                 QStringLiteral("Kategori 1"));
        other.run(QStringLiteral("COMMIT;"));
        t.Post();
        QCOMPARE(nameInFile(1), QStringLiteral("Roman"));
    }

    // A file in the old journal mode is switched when opened: from then on another
    // program's open read no longer keeps this copy from saving.
    void oldJournalFileIsSwitched() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        makeWithShell(path);
        Tbag bag(nullptr, path);
        QCOMPARE(scalarOf(*bag.baglanti, QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("wal"));
        QCOMPARE(bag.gorevtb->FieldByName(QStringLiteral("ad")).AsString(),
                 QStringLiteral("Yönetici"));
        OtherProcess reader(path);
        reader.run(QStringLiteral("BEGIN; SELECT count(*) FROM gorev;"));
        bag.kategoritb->Insert();
        bag.kategoritb->FieldByName(QStringLiteral("no")).SetAsInteger(1);
        bag.kategoritb->FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Roman"));
        bag.kategoritb->Post();
        reader.run(QStringLiteral("COMMIT;"));
        QCOMPARE(reader.run(QStringLiteral("SELECT ad FROM kategori;")), QStringLiteral("Roman"));
    }

    // When it cannot be switched (another program is reading it the old way) the file
    // is refused with a message that says how to convert it, and left as it was.
    void oldJournalFileInUseIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        makeWithShell(path);
        OtherProcess reader(path);
        reader.run(QStringLiteral("BEGIN; SELECT count(*) FROM gorev;"));
        db::Connection c;
        c.setBusyTimeout(200);
        try {
            c.Open(path);
            QFAIL("opened a file it could not switch");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("PRAGMA journal_mode=WAL")),
                     qPrintable(e.message()));
        }
        QVERIFY(!c.Connected());
        reader.run(QStringLiteral("COMMIT;"));
        QCOMPARE(reader.run(QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
    }

    // While this copy has every table and a large query open and keeps reading, what
    // another copy saves reaches db.mdb itself (a copy of that file alone holds it)
    // and the log stays short.
    void fileItselfKeepsUpWhileTablesAreOpen() {
        tdb->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, personel_no) "
            "SELECT '01.03.2026', '0', i, i, 1 FROM n"));
        Tbag bag(nullptr, tdb->path());
        for (db::Table* t :
             {bag.kategoritb, bag.kitaptb, bag.uyetb, bag.personeltb, bag.islemtb, bag.gorevtb})
            t->valueAt(0, 0);
        db::Query loans(bag.baglanti);
        loans.SetCommandText(QStringLiteral("select * from islem"));
        loans.Open();
        QCOMPARE(loans.valueAt(1500, 0).toInt(), 1501);

        constexpr int kLoans = 300;
        QProcess writer;
        writer.start(QStringLiteral(KUTUPHANE_YAZICI),
                     {tdb->path(), QString::number(kLoans), QStringLiteral("--bekle")});
        QVERIFY(writer.waitForStarted());
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains("bitti")) {
            QVERIFY2(timer.elapsed() < 120000, writer.readAllStandardError().constData());
            QVERIFY(writer.state() == QProcess::Running);
            writer.waitForReadyRead(20);
            out += writer.readAllStandardOutput();
            // Reading on meanwhile, as a user paging through the loans.
            bag.islemtb->Refresh();
            bag.islemtb->Last();
            bag.islemtb->FieldByName(QStringLiteral("uye_no")).AsInteger();
        }
        const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
        const int last = lines.at(lines.indexOf(QStringLiteral("bitti")) - 1).toInt();
        QCOMPARE(last, 2000 + kLoans);

        const QFileInfo log(tdb->path() + QStringLiteral("-wal"));
        // The loans fill about 5 MB of log when it is never begun again from its start;
        // kept up with, it stays at a few hundred kB, more on a busy machine.
        QVERIFY2(log.size() < 2 * 1024 * 1024, qPrintable(QString::number(log.size())));
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(QStringLiteral("db.mdb"));
        QVERIFY(QFile::copy(tdb->path(), copy));
        {
            db::Connection c;
            c.Open(copy);
            QCOMPARE(scalarOf(c, QStringLiteral("SELECT count(*) FROM islem")).toInt(),
                     2000 + kLoans);
            QCOMPARE(scalarOf(c, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        }
        writer.write("\n");
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
    }

    // What this copy writes reaches db.mdb itself once the program is idle again (back
    // in its event loop), not with every write of a busy loop.
    void writesReachFileWhenIdle() {
        db::Table t(conn.get(), QStringLiteral("kategori"));
        t.Open();
        auto inFileAlone = [&] {
            QTemporaryDir dir;
            const QString copy = dir.filePath(QStringLiteral("db.mdb"));
            QFile::copy(tdb->path(), copy);
            db::Connection c;
            c.Open(copy);
            return scalarOf(c, QStringLiteral("SELECT count(*) FROM kategori")).toInt();
        };
        for (int no = 1; no <= 3; ++no) {
            t.Insert();
            t.FieldByName(QStringLiteral("no")).SetAsInteger(no);
            t.Post();
        }
        QCOMPARE(inFileAlone(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(inFileAlone(), 3);
    }

    // A copy killed in the middle of its work: every loan it reported saved is in the
    // file, the file is sound, and this copy goes on working with it.
    void killedWriterLosesNothingSaved() {
        QProcess writer;
        writer.start(QStringLiteral(KUTUPHANE_YAZICI), {tdb->path(), QStringLiteral("0")});
        QVERIFY(writer.waitForStarted());
        QList<int> saved;
        QByteArray pending;
        QElapsedTimer timer;
        timer.start();
        while (saved.size() < 60) {
            QVERIFY2(timer.elapsed() < 120000, writer.readAllStandardError().constData());
            writer.waitForReadyRead(50);
            saved << savedLoans(writer, pending);
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        saved << savedLoans(writer, pending);

        QCOMPARE(tdb->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        for (int no : saved)
            QVERIFY2(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE no = ?"), {no})
                             .toInt() == 1,
                     qPrintable(QString::number(no)));
        db::Table t(conn.get(), QStringLiteral("islem"));
        t.Open();
        QVERIFY(t.RecordCount() >= saved.size());
        t.Last();
        t.Insert();
        t.FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
        t.Post();
        QCOMPARE(t.RecordCount(), tdb->count(QStringLiteral("islem")));
    }
};

QTEST_GUILESS_MAIN(WriteTest)
#include "tst_db_yazma.moc"
