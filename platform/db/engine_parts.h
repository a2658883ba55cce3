#pragma once

// The engines behind engine.h, one namespace each; engine.cpp picks one by the
// connection's driver. Each function means what its namespace-less twin in engine.h
// says, for that engine.

#include "platform/db/engine.h"

namespace db::engine {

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
} // namespace pg

} // namespace db::engine
