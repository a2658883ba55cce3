#pragma once

// Everything that depends on the database engine lives behind this header.

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db::engine {

// Driver name, and the settings that open an existing file shared and read-write,
// never creating it. A writer holding the file makes others wait up to `busyMs`.
QString driverName();
// The same for a database server (PostgreSQL), opened from a libpq URI
// (postgresql://user@host:port/name, a socket folder as host=/path) or key=value words
// such as service=NAME; `busyMs` then bounds the wait for another desk's locks.
QString serverDriverName();
// What names a server database to the user: the conninfo without any password.
QString serverDisplayName(const QString& conninfo);
// What is said of a connection whose server went away, for every later use until it
// has been opened again.
QString serverLost();

// The engine's error turned into a Turkish message that names the table or field,
// with the engine's own text after it.
QString describe(const QSqlError& error);

// Follows, for one open connection, which rows its own statements add, remove or
// change in each table, and whether another program has committed since, so that a
// table can tell without reading them all again whether its keys are still the ones
// it read. Made when the connection opens, ended before it closes. On a file the
// engine reports each row change; on a server the schema's triggers note every row
// added, removed or renumbered with the transaction that did it.
class ChangeWatch {
public:
    explicit ChangeWatch(QSqlDatabase& database);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    struct Mark {
        std::uint64_t watch = 0; // 0: nothing is known
        std::int64_t otherCommits = 0;
        std::uint64_t comings = 0;
        std::size_t changes = 0;
        QString snapshot; // on a server: which transactions the read could see
    };
    // Whether the engine reports this table's row changes by the value of `keyColumn`;
    // only then can marks of the table be trusted.
    bool follows(const QString& table, const QString& keyColumn);
    // Taken just before a table's keys are read.
    Mark mark(const QString& table);
    // Rows others added or removed since a mark, each by its key.
    struct Moves {
        std::vector<std::int64_t> added;
        std::vector<std::int64_t> removed;
    };
    // True when, since `mark`, no other program has added, removed or re-keyed rows of
    // `table` and this connection has added `ownAdded` rows to it (the caller's own,
    // already in `sortedKeys`), removed none and given none a key that is not in
    // `sortedKeys` (the keys read after the mark, with the caller's own additions).
    // With `moves`, an engine that knows each row others added or removed may say true
    // all the same and tell them there: `sortedKeys` with them applied is then what a
    // read now gives. Without `whole`, `sortedKeys` are only the first keys of the
    // table: a row missing from them is not taken as one this connection removed.
    bool keysKept(const Mark& mark, const QString& table,
                  const std::vector<std::int64_t>& sortedKeys, std::size_t ownAdded = 0,
                  Moves* moves = nullptr, bool whole = true);

    // After keysKept said true: the mark then counts what this connection has done so
    // far as seen (the caller's own additions now among its keys as read).
    void advance(Mark& mark, const QString& table);

    // Each engine's own record of changes (engine_parts.h).
    struct Log;

private:
    std::unique_ptr<Log> log_;
};

// The operations that depend on the engine, one implementation for a database file
// (platform/db/sqlite/) and one for a server (platform/db/pg/). A connection's engine is
// chosen once, by its driver, when it is opened (Connection::engine()); `of` gives it
// for a database handle.
class Engine {
public:
    virtual ~Engine() = default;

    // Sets the connection up to open `path`, as driverName and serverDriverName say.
    virtual void configure(QSqlDatabase& database, const QString& path, int busyMs) const = 0;
    // Run right after opening: fails when the file is not a database at all, and puts a
    // file still in the old journal mode into the one that lets several copies of the
    // program read and write at once (or says how to do it, when it cannot).
    virtual void prepareOpened(QSqlDatabase& database, const QString& path) const = 0;

    // The whole-number values of one column of a select's result, in the result's order,
    // read without building a value per cell (the fast path that lets a large result open
    // without reading its rows). At most `limit` rows, 0 for all. Empty when a value of
    // the column is not a whole number.
    virtual std::optional<std::vector<std::int64_t>>
    columnValues(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
                 const QVariantList& positional, int column, int limit,
                 std::size_t expected = 0) const = 0;

    // Every row of a select's result, each value as the driver gives it (a whole number as
    // qlonglong, text as QString, no value as a null QString), read without the driver's
    // per-value bookkeeping. Empty when the connection cannot be read this way; the caller
    // then reads through the driver.
    virtual std::optional<std::vector<std::vector<QVariant>>>
    allRows(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
            const QVariantList& positional) const = 0;

    // Prepares and runs one statement with its values (named ones with or without their
    // colon). On failure `ok` is false and the query holds the engine's error; it is let go
    // only after the failure has been dealt with (undoStatement). On a server the prepared
    // statement is kept for the next run of the same text on the connection.
    virtual QSqlQuery run(QSqlDatabase& database, const QString& sql,
                          const QMap<QString, QVariant>& named, const QVariantList& positional,
                          bool* ok) const = 0;
    // Called just before a connection closes: what the engine keeps for it goes.
    virtual void closing(QSqlDatabase& database) const = 0;

    // A write transaction that holds the write lock from its start; its commit (an Error
    // when it fails, the transaction then still open) and its rollback (never fails).
    virtual void beginWrite(QSqlDatabase& database) const = 0;
    // The same for a write that changes one row of `table` (`keyColumn` = `key`) and rows
    // that hang on it. On a file the whole file is locked all the same; on a server the
    // row is locked before anything is read, and such writes to different rows go on side
    // by side (a plain write transaction still waits for all of them, and they for it).
    virtual void beginRowWrite(QSqlDatabase& database, const QString& table,
                               const QString& keyColumn, qint64 key) const = 0;
    // The same for a write that only adds rows (a list brought in): on a server the row
    // writes go on beside it, plain write transactions wait for it and it for them, and two
    // such writes wait for each other. On a file the whole file is locked.
    virtual void beginAddingWrite(QSqlDatabase& database) const = 0;
    virtual void commitWrite(QSqlDatabase& database) const = 0;
    virtual void rollbackWrite(QSqlDatabase& database) const = 0;

    // On the server a failed statement aborts the whole transaction, where the file engine
    // takes back only the statement and callers that catch its error go on writing. When the
    // engine needs it (guardsStatements, asked once per transaction), the transaction begins
    // with a mark, guardStatement, before a statement when earlier ones may have changed
    // something since the mark, moves the mark past what they have done, and
    // undoStatement takes a failed one back to that mark; it is called while the failed
    // query still exists, since the driver frees it afterwards and an aborted transaction
    // refuses that. The other two are never called on a file.
    virtual bool guardsStatements() const = 0;
    virtual void guardStatement(QSqlDatabase& database) const = 0;
    virtual void undoStatement(QSqlDatabase& database) const = 0;

    // Copies what the write-ahead log holds back into the file, as far as no read of
    // another program still needs the file as it was; never waits. Called when a read has
    // ended (another copy's commit made during the read could not be copied then) and
    // when this program has written and is idle again.
    virtual void copyLogBack(QSqlDatabase& database) const = 0;

    // The statement that reads only the first `rows` rows of the select `sql`: on a server,
    // which sends a result as fast as it can, the select cut to them, so that a large result
    // is not sent whole only to be thrown away. Empty where the engine computes only the
    // rows asked for (a file), or where the statement is no plain select.
    virtual QString firstRows(const QString& sql, int rows) const = 0;
    // Inside a write transaction: the select, with the key bound as its one value, that
    // holds the row of `table` whose `keyColumn` is that key until the transaction ends, so
    // that another write that holds it too waits for this one before reading what it
    // decides on. On a file the write transaction holds the whole file already and it is
    // a plain read.
    virtual QString lockRowStatement(const QString& table, const QString& keyColumn) const = 0;
    // The statement that gives the result column `name`, at `column` of the select `sql`,
    // alone and in the select's order, and the column's position in what it gives.
    virtual std::pair<QString, int> oneColumn(const QString& sql, const QString& name,
                                              int column) const = 0;

    // The position of a result column that is the whole primary key of the table it comes
    // from (so that it tells the result's rows apart), or -1 when there is none. `open` is
    // the statement's result, on its first rows; an engine that must run a statement of
    // its own to tell finishes it (it is then no longer active).
    virtual int resultKeyColumn(QSqlDatabase& database, const QString& sql,
                                QSqlQuery& open) const = 0;

    // How many of the named tables, indexes and triggers the database holds.
    virtual int schemaObjectCount(QSqlDatabase& database, const QStringList& names) const = 0;
    // What the engine notes of row changes, for a ChangeWatch of the connection.
    virtual std::unique_ptr<ChangeWatch::Log> changeLog(QSqlDatabase& database) const = 0;
};

const Engine& of(const QSqlDatabase& database);

// Quotes a table or column name for use in statement text.
QString quoteName(const QString& name);

// ---- A change log read in the order its entries became visible, on a server ----
// A log table with an ascending `id` whose entries also name the transaction that wrote
// them (`yazan`, xid8). On a file writers commit one at a time, so a reader that keeps
// the largest id it has read misses nothing. On a server an id is given when its
// statement runs but the entry is seen only at commit, so a smaller id may become
// visible after a larger one: a reader keeps the snapshot of its read as well and takes
// next the entries that snapshot could not see. The log is cut back by id, and the
// newest transaction among the entries removed is kept in `<table>_budama`. Only for a
// server; each statement is run by the caller.

// The select of where the log `table` stands, one row read in one snapshot: the largest
// id, and that snapshot as text. With `since` (the snapshot of the reader's last read,
// bound as the one value) also whether entries it could not see are there now, and
// whether any such may have been cut away (the reader then reads everything again).
QString serverLogPoint(const QString& table, bool since);
// The condition over the log's columns that an entry was not visible to the snapshot
// `from` and is to `to`, with its values.
std::pair<QString, QVariantList> serverLogBetween(const QString& from, const QString& to);
// The statement that removes the entries up to the id bound as its one value whose
// writers ended before any transaction still running, noting the newest of them.
QString serverLogTrim(const QString& table);

} // namespace db::engine
