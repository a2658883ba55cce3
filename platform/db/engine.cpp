// Picks the engine by the connection's driver: a database file or a database server.
#include "platform/db/engine.h"
#include "platform/db/engine_parts.h"

#include <atomic>

namespace db::engine {

QString serverDriverName() {
    return QStringLiteral("QPSQL");
}

const Engine& of(const QSqlDatabase& database) {
    return database.driverName() == serverDriverName() ? pg::motor() : sqlite::motor();
}

QString serverDisplayName(const QString& conninfo) {
    return pg::displayName(conninfo);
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

QString serverLost() {
    return pg::unreachable();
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

ChangeWatch::ChangeWatch(QSqlDatabase& database) : log_(of(database).changeLog(database)) {}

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

} // namespace db::engine
