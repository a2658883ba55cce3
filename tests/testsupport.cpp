/*
 * Gives tests a fresh database in a temporary folder, as an SQLite file or on a PostgreSQL server
 * shared by the whole program, and lets them write and read it outside the connection being
 * tested. The engine comes from a global data row: addEngineRows supplies the rows and engineDb
 * builds the matching TestDb. Having a server or not then decides the way in each TestDb call.
 * RefusedCommits and LockHeldElsewhere cause a failure for as long as they live and end it in
 * their destructors. The rest handles files, reads words and positions out of PDFs, and compares a
 * refreshed table with a newly opened one.
 */
#include "testsupport.h"
#include "data/sema.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QXmlStreamReader>
#include <sqlite3.h>
#include <stdexcept>

TestDb::TestDb(bool chdir) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    sema::olustur(path());
    // oldCwd_ stays empty unless the folder is changed, which tells the destructor whether there
    // is anything to go back to.
    if (chdir) {
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
}

TestDb::TestDb(bool chdir, PgSunucu& server) : server_(&server) {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    // The callback builds the tables in a template database. Its connection is local and ends with
    // it, since PostgreSQL refuses to copy a template that others are connected to.
    server.renewDatabase([](const QString& templateUri) {
        db::Connection c;
        c.OpenServer(templateUri);
        sema::sunucudaOlustur(c);
    });
    // The server's address goes into a file in the temporary folder. It is closed explicitly so
    // that the text is written out before the constructor returns.
    QFile file(dir_.filePath(QStringLiteral("db.baglanti")));
    if (!file.open(QIODevice::WriteOnly) || file.write(server.uri().toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write db.baglanti");
    file.close();
    if (chdir) {
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
}

// Members are destroyed after this body, so the process has left the temporary folder by the time
// dir_ goes.
TestDb::~TestDb() {
    closeServerConnection();
    if (!oldCwd_.isEmpty())
        QDir::setCurrent(oldCwd_);
}

// One connection of the fixture's own for its statements on the server, opened again
// when the server was stopped under it: a connection per statement would cost more
// than the statement.
void TestDb::onServer(const QString& sql, const QVariantList& values,
                      const std::function<void(QSqlQuery&)>& read) const {
    // At most two attempts. The second is made only when the connection was lost; another error
    // ends the loop at once and is thrown with the statement and the server's text.
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (connection_.isEmpty()) {
            // Qt registers connections by name, so the counter gives each new one a name of its
            // own, also across several TestDb objects.
            static int counter = 0;
            connection_ = QStringLiteral("testdb-%1").arg(++counter);
            server_->open(connection_);
        }
        QSqlDatabase database = QSqlDatabase::database(connection_, false);
        QSqlQuery q(database);
        if (PgSunucu::execute(q, sql, values)) {
            // The query ends with this call, so results have to be taken out inside `read`. It may
            // be empty for statements that return nothing.
            if (read)
                read(q);
            return;
        }
        failure = q.lastError().text();
        // A lost connection is opened again once.
        const bool lost = PgSunucu::connectionLost(q.lastError());
        // Both objects must let go of the connection before it is removed, or Qt reports it as
        // still in use. The error is read before this, because the reset loses it.
        q = QSqlQuery();
        database = QSqlDatabase();
        closeServerConnection();
        if (!lost)
            break;
    }
    throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, failure).toStdString());
}

// An empty name means that no connection is open, so a second call does nothing and the next
// statement opens a new one.
void TestDb::closeServerConnection() const {
    if (connection_.isEmpty())
        return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

void TestDb::exec(const QString& sql, const QVariantList& values) const {
    if (server_) {
        onServer(sql, values, {});
        return;
    }
    // A new connection for each call on a file, so to the connection under test the write looks
    // like another program's.
    db::Connection other;
    other.Open(path());
    db::runStatement(&other, sql, {}, values);
}

QVariant TestDb::scalar(const QString& sql, const QVariantList& values) const {
    if (server_) {
        QVariant result;
        onServer(sql, values, [&](QSqlQuery& q) {
            // Without a result row the value stays an invalid QVariant, as it does for SQLite
            // below.
            if (q.isSelect() && q.next())
                result = q.value(0);
        });
        return result;
    }
    db::Connection other;
    other.Open(path());
    // Declared after `other`, so the query is released before its connection.
    QSqlQuery q = db::runStatement(&other, sql, {}, values);
    return q.next() ? q.value(0) : QVariant();
}

namespace {
// Fields are joined with a slash and null is written as a dash, which keeps it apart from empty
// text: 3, null and '' give "3/-/".
QString rowsOf(QSqlQuery& q, const QString& rowSeparator) {
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
        out << row.join(QLatin1Char('/'));
    }
    return out.join(rowSeparator);
}
} // namespace

QString TestDb::rows(const QString& sql, const QVariantList& values,
                     const QString& rowSeparator) const {
    if (!server_) {
        db::Connection other;
        other.Open(path());
        QSqlQuery q = db::runStatement(&other, sql, {}, values);
        return rowsOf(q, rowSeparator);
    }
    QString out;
    onServer(sql, values, [&](QSqlQuery& q) { out = rowsOf(q, rowSeparator); });
    return out;
}

namespace {
// Made on first use and handed out by reference, so that engineDb can create the server and the
// exit routine can delete it.
std::unique_ptr<PgSunucu>& sharedServer() {
    static std::unique_ptr<PgSunucu> server;
    return server;
}
} // namespace

// Belongs in the global data (initTestCase_data), because engineDb fetches "motor" with
// QFETCH_GLOBAL. Each test then runs once per engine.
void addEngineRows() {
    QTest::addColumn<QString>("motor");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
    // Stopped while the application object still exists; the server's own watchdog
    // covers a test that dies.
    static bool hooked = false;
    // The routine is registered once, however often the rows are added.
    if (!hooked) {
        hooked = true;
        qAddPostRoutine([] { sharedServer().reset(); });
    }
}

// A server that is not installed gives null and the reason in *skip, so the caller can skip the
// test. One that is installed but will not start throws, which makes it a failure.
std::unique_ptr<TestDb> engineDb(bool chdir, QString* skip) {
    QFETCH_GLOBAL(QString, motor);
    if (motor != QLatin1String("postgresql"))
        return std::make_unique<TestDb>(chdir);
    auto& server = sharedServer();
    if (!server)
        server = std::make_unique<PgSunucu>();
    if (!server->isInstalled()) {
        *skip = server->error();
        return nullptr;
    }
    // The server object is kept between tests, and one that has stopped in the meantime is started
    // again here.
    if (!server->isRunning() && !server->start())
        throw std::runtime_error(server->error().toStdString());
    return std::make_unique<TestDb>(chdir, *server);
}

int TestDb::count(const QString& table) const {
    // A table name cannot be a bound value, so it is joined into the text. Pass only names written
    // in the tests.
    return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

void TestDb::addCategories(const QList<int>& numbers) const {
    for (int n : numbers)
        exec(QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"),
             {n, QStringLiteral("Kategori %1").arg(n)});
}

// A separate program has its own SQLite connection in its own process, so its locks act as those
// of a second running program.
OtherProcess::OtherProcess(const QString& path) {
    process_.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    if (!process_.waitForStarted())
        throw std::runtime_error("the sqlite3 program does not start");
    run(QStringLiteral(".timeout 200"));
}

OtherProcess::~OtherProcess() {
    // Asks the shell to quit and closes its input, then kills it if it is still there after five
    // seconds. The last wait collects a killed process before QProcess is destroyed.
    process_.write(".quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(1000);
}

// Sends the SQL and then a command that prints a mark: what comes before the mark is the answer.
// The SQL must end with a semicolon, or the shell reads the print command as part of the statement
// and the call throws after 30 seconds. SQL errors do not throw; they are kept in errors_.
QString OtherProcess::run(const QString& sql) {
    static const QByteArray mark = "--hazir--";
    process_.write(sql.toUtf8() + "\n.print " + mark + "\n");
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains(mark)) {
        if (timer.elapsed() > 30000)
            throw std::runtime_error("the sqlite3 program does not answer");
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    errors_ = QString::fromUtf8(process_.readAllStandardError());
    return QString::fromUtf8(out.left(out.indexOf(mark))).trimmed();
}

namespace {
// The QVariant holds an sqlite3*, and constData() points at that pointer, hence the extra
// dereference. The connection must be open and use Qt's SQLite driver.
sqlite3* nativeHandle(const db::Connection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}
} // namespace

namespace {
// Constructor and destructor of RefusedCommits both walk this list, so each trigger made is also
// dropped.
const QStringList kWrittenTables = {"kategori", "kitap",   "uye",    "personel",    "gorev",
                                    "islem",    "ayarlar", "mektup", "mektup_islem"};
}

RefusedCommits::RefusedCommits(const db::Connection& connection) : raw_(nativeHandle(connection)) {
    // A commit hook that returns non-zero makes SQLite turn the COMMIT into a rollback. Statements
    // before it succeed, and only this one connection is affected.
    sqlite3_commit_hook(
        static_cast<sqlite3*>(raw_), [](void*) { return 1; }, nullptr);
}

RefusedCommits::RefusedCommits(const TestDb& tdb, const db::Connection& connection) {
    if (!tdb.server()) {
        raw_ = nativeHandle(connection);
        sqlite3_commit_hook(
            static_cast<sqlite3*>(raw_), [](void*) { return 1; }, nullptr);
        return;
    }
    // Only the address is kept: the TestDb must outlive this object, whose destructor runs
    // statements through it.
    server_ = &tdb;
    // A deferred constraint trigger stands in for the commit hook: it runs at COMMIT, and its
    // exception makes the commit fail. Unlike the hook it acts on every connection, and only when
    // rows of the listed tables were changed.
    QString sql = QStringLiteral("CREATE FUNCTION kayit_reddi() RETURNS trigger LANGUAGE plpgsql "
                                 "AS $$ BEGIN RAISE EXCEPTION 'kayit reddedildi'; END; $$;");
    for (const QString& table : kWrittenTables)
        sql += QStringLiteral(" CREATE CONSTRAINT TRIGGER kayit_reddi AFTER INSERT OR UPDATE OR "
                              "DELETE ON %1 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                              "FUNCTION kayit_reddi();")
                   .arg(table);
    tdb.exec(sql);
}

RefusedCommits::~RefusedCommits() {
    if (raw_) {
        // Takes the hook off through the stored handle, so the connection must still be open at
        // this point.
        sqlite3_commit_hook(static_cast<sqlite3*>(raw_), nullptr, nullptr);
        return;
    }
    // The triggers go first, because PostgreSQL does not drop a function that triggers still
    // depend on.
    QString sql;
    for (const QString& table : kWrittenTables)
        sql += QStringLiteral("DROP TRIGGER kayit_reddi ON %1; ").arg(table);
    server_->exec(sql + QStringLiteral("DROP FUNCTION kayit_reddi()"));
}

LockHeldElsewhere::LockHeldElsewhere(const QString& path, const db::Connection& waiting)
    : other_(std::make_unique<OtherProcess>(path)) {
    // The waiting connection gives up after 200 ms, so a blocked write fails quickly. BEGIN
    // IMMEDIATE takes the write lock before anything is written.
    sqlite3_busy_timeout(nativeHandle(waiting), 200);
    other_->run(QStringLiteral("BEGIN IMMEDIATE;"));
}

LockHeldElsewhere::LockHeldElsewhere(const TestDb& tdb, const db::Connection& waiting) {
    if (!tdb.server()) {
        other_ = std::make_unique<OtherProcess>(tdb.path());
        sqlite3_busy_timeout(nativeHandle(waiting), 200);
        other_->run(QStringLiteral("BEGIN IMMEDIATE;"));
        return;
    }
    QSqlQuery wait(waiting.database());
    // The value is in milliseconds and applies to this session, matching the busy timeout used for
    // SQLite.
    if (!wait.exec(QStringLiteral("SET lock_timeout = 200")))
        throw std::runtime_error(wait.lastError().text().toStdString());
    // The other desk works on a thread of its own, as it would in a program of its own: its
    // open transaction is not one of this thread's, which may show boxes meanwhile.
    std::promise<void> held;
    // Two signals cross between the threads: `held` reports that the locks are taken, or why not,
    // and release_ tells the thread to let go.
    std::future<void> ready = held.get_future();
    std::future<void> release = release_.get_future();
    const QString uri = tdb.server()->uri();
    // The address is copied, so the thread does not touch `tdb`. The promise and the future can
    // only be moved, and `mutable` lets the body use them.
    desk_ = std::thread([uri, held = std::move(held), release = std::move(release)]() mutable {
        try {
            db::Connection desk;
            desk.OpenServer(uri);
            db::WriteTransaction transaction(&desk);
            // As the file's write lock: every write waits, reads go on.
            QSqlQuery hold(desk.database());
            // EXCLUSIVE mode conflicts with the lock that INSERT, UPDATE and DELETE take, but not
            // with that of a plain SELECT.
            if (!hold.exec(QStringLiteral("LOCK TABLE kategori, kitap, uye, personel, gorev, "
                                          "islem, kitap_gunluk IN EXCLUSIVE MODE")))
                throw std::runtime_error(hold.lastError().text().toStdString());
            held.set_value();
            release.wait(); // then rolled back: it wrote nothing
        } catch (...) {
            held.set_exception(std::current_exception());
        }
    });
    try {
        // Waits until the locks are really held, so a test cannot write too early. An exception
        // from the thread is thrown again here.
        ready.get();
    } catch (...) {
        // No destructor runs for an object whose constructor throws, and destroying a thread that
        // was not joined would end the program.
        desk_.join();
        throw;
    }
}

LockHeldElsewhere::~LockHeldElsewhere() {
    if (other_)
        other_->run(QStringLiteral("COMMIT;"));
    // Only the server variant started a thread. Joining it means the locks are gone when the
    // destructor returns.
    if (desk_.joinable()) {
        release_.set_value();
        desk_.join();
    }
}

namespace testdosya {

QByteArray oku(const QString& yol) {
    QFile f(yol);
    // An unreadable file gives a text of its own and not an empty one, so a comparison can tell it
    // from an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(okunamadı)");
}

void dosyaYap(const QString& yol, const QByteArray& icerik) {
    QFile f(yol);
    // On failure these macros leave only this function. The calling test is marked as failed but
    // goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(icerik), icerik.size());
}

QStringList icerik(const QString& klasor) {
    // Hidden files are included, so leftovers show up too, and sorting by name lets the list be
    // compared directly.
    return QDir(klasor).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace testdosya

QList<PdfPage> readPdf(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // If the program is missing, too slow or fails, its error text is logged and the list is
    // empty.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "pdftotext:" << p.readAllStandardError();
        return {};
    }
    // pdftotext gives positions in points, 72 to the inch: an xMin of 72 becomes 25.4 mm.
    constexpr double mm = 25.4 / 72;
    QList<PdfPage> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.append(PdfPage());
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const auto a = xml.attributes();
            Word w;
            w.left = a.value(QLatin1String("xMin")).toDouble() * mm;
            w.top = a.value(QLatin1String("yMin")).toDouble() * mm;
            w.right = a.value(QLatin1String("xMax")).toDouble() * mm;
            w.bottom = a.value(QLatin1String("yMax")).toDouble() * mm;
            // Reading the text moves the reader on to the end tag, so the attributes are taken
            // before it.
            w.text = xml.readElementText();
            pages.last().append(w);
        }
    }
    return pages;
}

namespace {
bool near(double a, double b, double tolerance) {
    return qAbs(a - b) <= tolerance;
}
} // namespace

// Finds the first word near the given place, then each next word on the same line just after the
// previous one. With that word ending at 40 mm, the next must start between 39.9 and 43. The text
// needs at least one word.
bool hasText(const PdfPage& page, const QString& text, double left, double top, double tolerance) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const Word& first : page) {
        if (first.text != parts.first() || !near(first.left, left, tolerance) ||
            !near(first.top, top, tolerance))
            continue;
        double right = first.right;
        bool whole = true;
        for (qsizetype i = 1; whole && i < parts.size(); ++i) {
            // Set to false before each search, so a word that is not found ends the loop and the
            // next match of the first word is tried.
            whole = false;
            for (const Word& w : page) {
                if (w.text == parts[i] && near(w.top, first.top, tolerance) &&
                    w.left > right - 0.1 && w.left < right + 3) {
                    right = w.right;
                    whole = true;
                    break;
                }
            }
        }
        if (whole)
            return true;
    }
    return false;
}

int occurrences(const PdfPage& page, const QString& word) {
    return static_cast<int>(
        std::count_if(page.begin(), page.end(), [&](const Word& w) { return w.text == word; }));
}

QString dump(const PdfPage& page) {
    QStringList out;
    for (const Word& w : page)
        out << QStringLiteral("%1@%2,%3").arg(w.text).arg(w.left, 0, 'f', 2).arg(w.top, 0, 'f', 2);
    return out.join(QLatin1Char(' '));
}

// Gives rows as "7000=Sonra". It walks the table itself, so the cursor ends up past the last row.
QStringList bookRows(db::Table& t) {
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(QStringLiteral("no")).AsString() + QLatin1Char('=') +
                   t.FieldByName(QStringLiteral("ad")).AsString();
    return out;
}

// Reads `kitap`, lets `writer` decide who changes it, and expects Refresh to show just what a
// newly opened table shows. The writer is the table itself, a second table, a transaction rolled
// back, another connection ("other") or, for other names, a query on the same connection. "undone"
// needs at least one statement.
void checkRefreshShowsFreshRead(db::Connection* connection, const TestDb& tdb,
                                const QString& writer, const QStringList& statements) {
    const auto run = [connection](const QString& sql) {
        db::Query q(connection);
        q.SetCommandText(sql);
        q.ExecSQL();
    };
    db::Table t(connection, QStringLiteral("kitap"));
    t.Open();
    t.Refresh(); // nothing changed yet
    const QStringList before = bookRows(t);
    if (writer.startsWith(QLatin1String("thisTable"))) {
        // Entered on the third row (or the last but one), shown there until the
        // refresh.
        const bool twice = writer == QLatin1String("thisTableTwice");
        // Row numbers count from 0. With 5 rows and two entries this is 4: the first new row
        // pushes the last one to 5, and the second goes in at 4 before the first.
        const int at = twice ? t.RecordCount() - 1 : 2;
        t.MoveTo(at);
        t.Insert();
        t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yeni"));
        t.Post();
        QCOMPARE(t.RecNo(), at);
        if (twice) {
            // The next one entered at the same place, before the first.
            t.Insert();
            t.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yeni 2"));
            t.Post();
            QCOMPARE(t.RecNo(), at);
        }
        for (const QString& sql : statements)
            run(sql);
    } else if (writer == QLatin1String("ownTable")) {
        db::Table other(connection, QStringLiteral("kitap"));
        other.Open();
        other.Insert();
        other.FieldByName(QStringLiteral("no")).SetAsInteger(6000);
        other.FieldByName(QStringLiteral("ad")).SetAsString(QStringLiteral("Yeni"));
        other.Post();
    } else if (writer == QLatin1String("undone")) {
        db::WriteTransaction tx(connection);
        run(statements.first());
        // leaves without Commit: rolled back
    } else {
        for (const QString& sql : statements) {
            if (writer == QLatin1String("other"))
                tdb.exec(sql);
            else
                run(sql);
        }
    }
    // What a table opened now shows.
    const auto freshRows = [connection] {
        db::Table fresh(connection, QStringLiteral("kitap"));
        fresh.Open();
        return bookRows(fresh);
    };
    // Refreshed before the new table is opened, so that opening cannot be what brings `t` up to
    // date.
    t.Refresh();
    const QStringList expected = freshRows();
    // If the write changed nothing, the comparison below would prove nothing. Only the rolled-back
    // write may leave the rows equal.
    QVERIFY(expected != before || writer == QLatin1String("undone"));
    QCOMPARE(bookRows(t), expected);
    QCOMPARE(t.RecordCount(), expected.size());
    // And a later write elsewhere still shows at the next refresh.
    tdb.exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (7000, 'Sonra')"));
    // A second round, because a table could catch the first change and miss those that come after
    // a refresh.
    t.Refresh();
    QCOMPARE(bookRows(t), freshRows());
    QVERIFY(bookRows(t).contains(QStringLiteral("7000=Sonra")));
}
