#pragma once

// Shared fixtures: a fresh library database in a temporary folder.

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

private:
    QTemporaryDir dir_;
    QString oldCwd_;
};
