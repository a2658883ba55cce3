#pragma once

// Shared fixtures: a fresh library database in a temporary folder.

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestDb {
public:
    // Makes db.mdb (tables and roles) in a new temporary folder; with `chdir` the
    // process's current directory moves there too, as the program expects.
    explicit TestDb(bool chdir = false);
    ~TestDb();
    QString path() const { return dir_.filePath(QStringLiteral("db.mdb")); }
    QString dir() const { return dir_.path(); }
    // Runs statements on the file through a separate connection, as another
    // running copy would.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Rows of a table, counted in the file.
    int count(const QString& table) const;
    // Categories with these numbers, named "Kategori N".
    void addCategories(const QList<int>& numbers) const;

private:
    QTemporaryDir dir_;
    QString oldCwd_;
};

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
}

// Turns every commit of `connection` into a rollback while it lives, as a full disk or
// a failed write of the log would.
class RefusedCommits {
public:
    explicit RefusedCommits(const db::Connection& connection);
    ~RefusedCommits();
    RefusedCommits(const RefusedCommits&) = delete;
    RefusedCommits& operator=(const RefusedCommits&) = delete;

private:
    void* raw_;
};

// Another program holding the write lock of the file at `path` while it lives. The
// waiting connection is given a short busy wait, so a test does not sit out the full one.
class LockHeldElsewhere {
public:
    LockHeldElsewhere(const QString& path, const db::Connection& waiting);
    ~LockHeldElsewhere();

private:
    OtherProcess other_;
};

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
