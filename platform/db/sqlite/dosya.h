#pragma once

// What only a database file has: checking a file before it is opened, making a new one,
// a bulk fill's cache, and the online backup. The engine-neutral operations are in
// engine.h.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db::engine {

// Reads the file at `path` (never writing to it, nor making a file beside it) and
// throws a FileRefused (connection.h) when it is not a sound database of this engine
// holding every one of `tables`: saying what it is instead.
void checkFile(const QString& path, const QStringList& tables);

// Makes a new database file from a script of statements. Refuses an existing file.
void createDatabase(const QString& path, const QString& script);

// For the span of a bulk fill, gives the connection a page cache large enough that
// the fill does not spill to the journal and read it back again. On a server it does
// nothing: the server keeps its own cache.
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

// Copies the database file `source` to the new file `target` through the engine's
// online backup (consistent while other programs write to the source), then checks
// the copy. The copy is made under a passing name beside `target` and given its name
// only once checked, never over a file that appeared meanwhile. Refuses an existing
// target; on any failure the partial copy is removed. `stop` is asked between steps
// (and now and then during the check): once it says true the copy is given up.
void backup(const QString& source, const QString& target, const std::function<bool()>& stop = {});

} // namespace db::engine
