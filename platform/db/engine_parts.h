#pragma once

// The engines behind engine.h, one namespace each; engine.cpp picks one by the
// connection's driver. Each function means what its namespace-less twin in engine.h
// says, for that engine.

#include "platform/db/engine.h"

namespace db::engine {

// What ChangeWatch asks of an engine; each method means what its ChangeWatch twin says.
struct ChangeWatch::Log {
    virtual ~Log() = default;
    virtual bool follows(const QString& table, const QString& keyColumn) = 0;
    virtual ChangeWatch::Mark mark(const QString& table) = 0;
    virtual bool keysKept(const ChangeWatch::Mark& mark, const QString& table,
                          const std::vector<std::int64_t>& sortedKeys, std::size_t ownAdded,
                          ChangeWatch::Moves* moves, bool whole) = 0;
    virtual void advance(ChangeWatch::Mark& mark, const QString& table) = 0;
};

// Binds the values to the prepared query (named ones with or without their colon) and
// runs it.
bool bindAndRun(QSqlQuery& q, const QMap<QString, QVariant>& named, const QVariantList& positional);

// Tells logs apart, so that a mark taken by one is never trusted by another (a
// connection opened again gets a new one).
std::uint64_t newWatchId();

namespace sqlite {
void configure(QSqlDatabase& database, const QString& path, int busyMs);
void prepareOpened(QSqlDatabase& database, const QString& path);
std::optional<std::vector<std::int64_t>> columnValues(QSqlDatabase& database, const QString& sql,
                                                      const QMap<QString, QVariant>& named,
                                                      const QVariantList& positional, int column,
                                                      int limit, std::size_t expected);
std::optional<std::vector<std::vector<QVariant>>> allRows(QSqlDatabase& database,
                                                          const QString& sql,
                                                          const QMap<QString, QVariant>& named,
                                                          const QVariantList& positional);
void beginWrite(QSqlDatabase& database);
void commitWrite(QSqlDatabase& database);
void rollbackWrite(QSqlDatabase& database);
void copyLogBack(QSqlDatabase& database);
int resultKeyColumn(QSqlDatabase& database, const QString& sql);
QString describe(const QSqlError& error);
int schemaObjectCount(QSqlDatabase& database, const QStringList& names);
std::unique_ptr<ChangeWatch::Log> changeLog(QSqlDatabase& database);
} // namespace sqlite

namespace pg {
// `conninfo`: a libpq URI (postgresql://...) or key=value words (service=NAME).
void configure(QSqlDatabase& database, const QString& conninfo, int busyMs);
void prepareOpened(QSqlDatabase& database, const QString& conninfo);
std::optional<std::vector<std::int64_t>> columnValues(QSqlDatabase& database, const QString& sql,
                                                      const QMap<QString, QVariant>& named,
                                                      const QVariantList& positional, int column,
                                                      int limit, std::size_t expected);
void beginWrite(QSqlDatabase& database);
void beginRowWrite(QSqlDatabase& database, const QString& table, const QString& keyColumn,
                   qint64 key);
void beginAddingWrite(QSqlDatabase& database);
void commitWrite(QSqlDatabase& database);
void rollbackWrite(QSqlDatabase& database);
void guardStatement(QSqlDatabase& database);
void undoStatement(QSqlDatabase& database);
QString unreachable();
int resultKeyColumn(QSqlDatabase& database, QSqlQuery& open);
// Whether the error came from the server or its client library; only such errors are
// described here.
bool isOwnError(const QSqlError& error);
QString describe(const QSqlError& error);
int schemaObjectCount(QSqlDatabase& database, const QStringList& names);
QString displayName(const QString& conninfo);
std::unique_ptr<ChangeWatch::Log> changeLog(QSqlDatabase& database);
QSqlQuery run(QSqlDatabase& database, const QString& sql, const QMap<QString, QVariant>& named,
              const QVariantList& positional, bool* ok);
void closing(QSqlDatabase& database);
QString firstRows(const QString& sql, int rows);
std::pair<QString, int> oneColumn(const QString& sql, const QString& name);
} // namespace pg

} // namespace db::engine
