#pragma once

// What the two engines behind engine.h share with engine.cpp, which picks one by the
// connection's driver: each engine's Engine, and the few things said of its errors.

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
const Engine& motor();
QString describe(const QSqlError& error);
} // namespace sqlite

namespace pg {
const Engine& motor();
// What is said of a connection whose server went away.
QString unreachable();
// Whether the error came from the server or its client library; only such errors are
// described here.
bool isOwnError(const QSqlError& error);
QString describe(const QSqlError& error);
// `conninfo`: a libpq URI (postgresql://...) or key=value words (service=NAME).
QString displayName(const QString& conninfo);
} // namespace pg

} // namespace db::engine
