#pragma once

// Running one statement with bound values; every failure becomes a db::Error.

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

} // namespace db
