// Picks the engine by the connection's driver: a database file or a database server.
#include "platform/db/engine.h"
#include "platform/db/engine_parts.h"

#include <atomic>

namespace db::engine {

namespace {
bool onServer(const QSqlDatabase& database) {
    return database.driverName() == serverDriverName();
}
} // namespace

QString serverDriverName() {
    return QStringLiteral("QPSQL");
}

QString serverDisplayName(const QString& conninfo) {
    return pg::displayName(conninfo);
}

void configure(QSqlDatabase& database, const QString& path, int busyMs) {
    if (onServer(database))
        pg::configure(database, path, busyMs);
    else
        sqlite::configure(database, path, busyMs);
}

void prepareOpened(QSqlDatabase& database, const QString& path) {
    if (onServer(database))
        pg::prepareOpened(database, path);
    else
        sqlite::prepareOpened(database, path);
}

std::optional<std::vector<std::int64_t>> columnValues(QSqlDatabase& database, const QString& sql,
                                                      const QMap<QString, QVariant>& named,
                                                      const QVariantList& positional, int column,
                                                      int limit, std::size_t expected) {
    if (onServer(database))
        return pg::columnValues(database, sql, named, positional, column, limit, expected);
    return sqlite::columnValues(database, sql, named, positional, column, limit, expected);
}

std::optional<std::vector<std::vector<QVariant>>> allRows(QSqlDatabase& database,
                                                          const QString& sql,
                                                          const QMap<QString, QVariant>& named,
                                                          const QVariantList& positional) {
    // On the server the driver's own reading is the only way.
    if (onServer(database))
        return std::nullopt;
    return sqlite::allRows(database, sql, named, positional);
}

QSqlQuery run(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
              const QVariantList& positional, bool* ok) {
    if (onServer(database))
        return pg::run(database, sql, named, positional, ok);
    QSqlQuery q(database);
    q.setForwardOnly(true);
    *ok = q.prepare(sql) && bindAndRun(q, named, positional);
    return q;
}

bool bindAndRun(QSqlQuery& q, const QMap<QString, QVariant>& named,
                const QVariantList& positional) {
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QString key =
            it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        q.bindValue(key, it.value());
    }
    for (int i = 0; i < positional.size(); ++i)
        q.bindValue(i, positional.at(i));
    return q.exec();
}

void closing(QSqlDatabase& database) {
    if (onServer(database))
        pg::closing(database);
}

void beginRowWrite(QSqlDatabase& database, const QString& table, const QString& keyColumn,
                   qint64 key) {
    if (onServer(database))
        pg::beginRowWrite(database, table, keyColumn, key);
    else
        sqlite::beginWrite(database);
}

void beginAddingWrite(QSqlDatabase& database) {
    if (onServer(database))
        pg::beginAddingWrite(database);
    else
        sqlite::beginWrite(database);
}

void beginWrite(QSqlDatabase& database) {
    if (onServer(database))
        pg::beginWrite(database);
    else
        sqlite::beginWrite(database);
}

void commitWrite(QSqlDatabase& database) {
    if (onServer(database))
        pg::commitWrite(database);
    else
        sqlite::commitWrite(database);
}

void rollbackWrite(QSqlDatabase& database) {
    if (onServer(database))
        pg::rollbackWrite(database);
    else
        sqlite::rollbackWrite(database);
}

bool guardsStatements(const QSqlDatabase& database) {
    return onServer(database);
}

void guardStatement(QSqlDatabase& database) {
    pg::guardStatement(database);
}

void undoStatement(QSqlDatabase& database) {
    pg::undoStatement(database);
}

QString serverLost() {
    return pg::unreachable();
}

void copyLogBack(QSqlDatabase& database) {
    // The server keeps its own log.
    if (!onServer(database))
        sqlite::copyLogBack(database);
}

QString firstRows(const QSqlDatabase& database, const QString& sql, int rows) {
    if (onServer(database))
        return pg::firstRows(sql, rows);
    return {};
}

QString lockRowStatement(const QSqlDatabase& database, const QString& table,
                         const QString& keyColumn) {
    QString sql =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(quoteName(table), quoteName(keyColumn));
    if (onServer(database))
        sql += QStringLiteral(" FOR UPDATE");
    return sql;
}

std::pair<QString, int> oneColumn(const QSqlDatabase& database, const QString& sql,
                                  const QString& name, int column) {
    if (onServer(database)) {
        auto alone = pg::oneColumn(sql, name);
        if (alone.second >= 0)
            return alone;
    }
    return {sql, column};
}

int resultKeyColumn(QSqlDatabase& database, const QString& sql, QSqlQuery& open) {
    if (onServer(database))
        return pg::resultKeyColumn(database, open);
    return sqlite::resultKeyColumn(database, sql);
}

QString describe(const QSqlError& error) {
    // An error carries no connection: the server's have a five-character state code
    // (the file engine's codes are plain numbers of at most four digits) or are the
    // client library's words for a lost or refused connection.
    if (pg::isOwnError(error))
        return pg::describe(error);
    return sqlite::describe(error);
}

std::uint64_t newWatchId() {
    static std::atomic<std::uint64_t> ids{0};
    return ++ids;
}

ChangeWatch::ChangeWatch(QSqlDatabase& database)
    : log_(onServer(database) ? pg::changeLog(database) : sqlite::changeLog(database)) {}

ChangeWatch::~ChangeWatch() = default;

bool ChangeWatch::follows(const QString& table, const QString& keyColumn) {
    return log_->follows(table, keyColumn);
}

ChangeWatch::Mark ChangeWatch::mark(const QString& table) {
    return log_->mark(table);
}

bool ChangeWatch::keysKept(const Mark& mark, const QString& table,
                           const std::vector<std::int64_t>& sortedKeys, std::size_t ownAdded,
                           Moves* moves, bool whole) {
    if (moves)
        *moves = {};
    return log_->keysKept(mark, table, sortedKeys, ownAdded, moves, whole);
}

void ChangeWatch::advance(Mark& mark, const QString& table) {
    log_->advance(mark, table);
}

int schemaObjectCount(QSqlDatabase& database, const QStringList& names) {
    if (onServer(database))
        return pg::schemaObjectCount(database, names);
    return sqlite::schemaObjectCount(database, names);
}

} // namespace db::engine
