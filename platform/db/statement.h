#pragma once

// Running one statement with bound values; every failure becomes a db::Error.

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace db {

class Connection;

QSqlQuery runStatement(Connection* connection, const QString& sql,
                       const QMap<QString, QVariant>& named = {},
                       const QVariantList& positional = {});
QSqlQuery runStatement(const QSqlDatabase& database, const QString& sql,
                       const QMap<QString, QVariant>& named = {},
                       const QVariantList& positional = {});

// A statement prepared once and run many times with new values (bulk inserts): forward
// only; a statement the engine refuses is an Error.
QSqlQuery prepared(const QSqlDatabase& database, const QString& sql);
// Runs a prepared statement with the values bound to it; a failure is an Error.
void execPrepared(QSqlQuery& query);

// Steps to the next row of a result; false at its end. A failure on the way is an
// Error, never a result that merely looks shorter.
bool nextRow(QSqlQuery& query);

// Runs a statement that changes the file to its very end, so that when this returns
// its change has been committed, or it has failed with an Error (a busy file, a full
// disk, a refused commit). Returns the rows it hands back (RETURNING) and, through
// `affected`, the number of rows it changed.
QList<QVariantList> runWrite(Connection* connection, const QString& sql,
                             const QMap<QString, QVariant>& named = {},
                             const QVariantList& positional = {}, int* affected = nullptr);

} // namespace db
