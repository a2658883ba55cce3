#pragma once

// Everything that depends on the database engine lives behind this header.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace db::engine {

// Driver name, and the settings that open an existing file shared, read-write (or
// read-only), never creating it.
QString driverName();
void configure(QSqlDatabase& database, const QString& path, bool readOnly = false);
// Run right after opening; fails when the file is not a database at all.
void checkOpened(QSqlDatabase& database, const QString& path);

// Name of the hidden column that identifies a row for updates and deletes.
QString rowLocator();

// Row locators of a whole table in ascending order, read without building a
// value per cell (the fast path that lets a table open without reading rows).
std::vector<std::int64_t> tableLocators(QSqlDatabase& database, const QString& table);

// The engine's error turned into a Turkish message that names the table or field,
// with the engine's own text after it.
QString describe(const QSqlError& error);

// Makes a new database file from a script of statements. Refuses an existing file.
void createDatabase(const QString& path, const QString& script);

// For the span of a bulk fill, gives the connection a page cache large enough that
// the fill does not spill to the journal and read it back again.
class BulkFill {
public:
    explicit BulkFill(QSqlDatabase& database);
    ~BulkFill();
    BulkFill(const BulkFill&) = delete;
    BulkFill& operator=(const BulkFill&) = delete;

private:
    QSqlDatabase database_;
    QVariant oldSize_;
};

// A separate, read-only view of a database file as it was at one moment: rows read
// through it keep the values they had then, whatever is written meanwhile, until
// Renew moves the moment to now. Readers never hold up writers.
class Snapshot {
public:
    explicit Snapshot(const QString& path);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    void Renew();
    QSqlDatabase database() const;

private:
    void begin();
    QString name_;
};

// Quotes a table or column name for use in statement text.
QString quoteName(const QString& name);

} // namespace db::engine
