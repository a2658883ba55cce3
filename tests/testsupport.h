#pragma once

// Shared fixtures: a fresh library database in a temporary folder.

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <memory>
#include <thread>

class PgSunucu;
class QSqlQuery;

class TestDb {
public:
    // Makes db.mdb (tables and roles) in a new temporary folder; with `chdir` the
    // process's current directory moves there too, as the program expects.
    explicit TestDb(bool chdir = false);
    // The same on the server's database, emptied and given the tables and roles anew,
    // with a db.baglanti in the folder naming it, so the program opens the server.
    TestDb(bool chdir, PgSunucu& server);
    ~TestDb();
    // The server the database lives on (to stop and start it); null for a file.
    PgSunucu* server() const { return server_; }
    QString path() const { return dir_.filePath(QStringLiteral("db.mdb")); }
    QString dir() const { return dir_.path(); }
    // Runs statements on the file through a separate connection, as another
    // running copy would.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Every row of a select as text, on either engine: values joined by '/', rows by
    // `rowSeparator`, no value as '-'.
    QString rows(const QString& sql, const QVariantList& values = {},
                 const QString& rowSeparator = QStringLiteral(";")) const;
    // Rows of a table, counted in the file.
    int count(const QString& table) const;
    // Categories with these numbers, named "Kategori N".
    void addCategories(const QList<int>& numbers) const;

private:
    void onServer(const QString& sql, const QVariantList& values,
                  const std::function<void(QSqlQuery&)>& read) const;
    void closeServerConnection() const;

    QTemporaryDir dir_;
    QString oldCwd_;
    PgSunucu* server_ = nullptr;
    mutable QString connection_;
};

// The row name of the two engines every test function runs on ("sqlite",
// "postgresql"), made by an initTestCase_data() with `addEngineRows`. The server is
// made at the first row that needs it and shared by the whole test program.
void addEngineRows();
// The database for the current engine row: a file, or a fresh database on the shared
// server. Null, with the reason in `skip`, when the row cannot run here (no server
// programs installed); throws when the server is installed but does not start.
std::unique_ptr<TestDb> engineDb(bool chdir, QString* skip);

// Another program with the file open: the engine's own shell in a separate process,
// fed statements one batch at a time (a transaction it begins stays open between
// batches).
class OtherProcess {
public:
    explicit OtherProcess(const QString& path);
    ~OtherProcess();
    // Runs the statements and waits until the shell has; returns what it printed.
    // Its error messages are in lastErrors().
    QString run(const QString& sql);
    QString lastErrors() const { return errors_; }

private:
    QProcess process_;
    QString errors_;
};

namespace db {
class Connection;
class Table;
class WriteTransaction;
} // namespace db

// The rows of a table of books as "no=ad", in the table's order.
QStringList bookRows(db::Table& t);

// One write to `kitap` by `writer`, then the checks that a refreshed table shows what a
// fresh read shows, and a later write elsewhere after the next refresh too. Writers:
// "own" runs `statements` through `connection`, "other" through `tdb` as another desk;
// "ownTable" adds a row through a second table on `connection`; "thisTable" and
// "thisTableTwice" enter one or two rows through the refreshed table itself at one
// place, then run `statements` through `connection`; "undone" runs the first statement
// in a write transaction that is taken back. Returns with the failure recorded.
void checkRefreshShowsFreshRead(db::Connection* connection, const TestDb& tdb,
                                const QString& writer, const QStringList& statements);

// Turns every commit of `connection` into a rollback while it lives, as a full disk or
// a failed write of the log would.
class RefusedCommits {
public:
    explicit RefusedCommits(const db::Connection& connection);
    // On the server: a constraint checked at commit that fails for any row written to
    // the library's tables meanwhile (the file's variant when `tdb` is a file).
    RefusedCommits(const TestDb& tdb, const db::Connection& connection);
    ~RefusedCommits();
    RefusedCommits(const RefusedCommits&) = delete;
    RefusedCommits& operator=(const RefusedCommits&) = delete;

private:
    void* raw_ = nullptr;
    const TestDb* server_ = nullptr;
};

// Another program holding the write lock of the file at `path` while it lives. The
// waiting connection is given a short busy wait, so a test does not sit out the full one.
class LockHeldElsewhere {
public:
    LockHeldElsewhere(const QString& path, const db::Connection& waiting);
    // Either engine: on the server, another desk's connection inside a write
    // transaction that holds every table against writes; the waiting connection's lock
    // wait is cut short the same way.
    LockHeldElsewhere(const TestDb& tdb, const db::Connection& waiting);
    ~LockHeldElsewhere();

private:
    std::unique_ptr<OtherProcess> other_;
    std::thread desk_;
    std::promise<void> release_;
};

// Files the tests write and read back: a file's bytes ("(okunamadı)" when it cannot be
// read), a file made with `icerik`, and what a folder holds, hidden names too (a private
// file left behind would be one).
namespace testdosya {
QByteArray oku(const QString& yol);
void dosyaYap(const QString& yol, const QByteArray& icerik);
QStringList icerik(const QString& klasor);
} // namespace testdosya

// A word of a PDF page as pdftotext reads it back, in millimetres from the top-left.
struct Word {
    QString text;
    double left, top, right, bottom;
};
using PdfPage = QList<Word>;
// The words of every page of a PDF; empty when it cannot be read.
QList<PdfPage> readPdf(const QString& path);
// Whether `text` stands on the page with its first word's top-left at (left, top),
// within `tolerance` millimetres, and its other words following on the same line.
bool hasText(const PdfPage& page, const QString& text, double left, double top,
             double tolerance = 0.3);
int occurrences(const PdfPage& page, const QString& word);
// The page's words with their positions, for failure messages.
QString dump(const PdfPage& page);
