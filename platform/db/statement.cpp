#include "platform/db/statement.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace db {

namespace {

// Prepares and runs the statement; `failed` runs before its error is thrown, while the
// query still exists.
template <typename Failed>
QSqlQuery execute(const QSqlDatabase& database, const QString& sql,
                  const QMap<QString, QVariant>& named, const QVariantList& positional,
                  Failed failed) {
    // A closing semicolon is common in typed statements; the engine would take what
    // follows it, nothing, for a second statement.
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    QSqlDatabase handle = database;
    bool ok = false;
    QSqlQuery q = engine::of(handle).run(handle, text, named, positional, &ok);
    if (!ok) {
        const QString message = engine::describe(q.lastError());
        failed();
        throw Error(message);
    }
    return q;
}

// A plain select without row locks changes nothing a rollback to a mark would take
// back; anything else may.
bool onlyReads(const QString& sql) {
    static const QRegularExpression select(QStringLiteral(R"(^\s*select\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression locks(
        QStringLiteral(R"(\bfor\s+(update|share|no\s+key|key)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch() && !locks.match(sql).hasMatch();
}

} // namespace

QSqlQuery runStatement(Connection* connection, const QString& sql,
                       const QMap<QString, QVariant>& named, const QVariantList& positional) {
    if (!connection)
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    QSqlDatabase database = connection->database();
    if (!database.isOpen())
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    try {
        WriteTransaction* transaction = connection->transaction();
        if (!transaction || !transaction->guardsStatements())
            return execute(database, sql, named, positional, [] {});
        // Inside a write transaction a failed statement takes back only itself, and the
        // caller may go on, as on a file: the mark it goes back to is moved past what
        // the statements before have changed. Reads change nothing, so one mark serves
        // every read after it.
        if (transaction->changedSinceMark()) {
            engine::of(database).guardStatement(database);
            transaction->marked();
        }
        QSqlQuery q = execute(database, sql, named, positional, [&] {
            engine::of(database).undoStatement(database);
            transaction->marked();
        });
        if (!onlyReads(sql))
            transaction->changed();
        return q;
    } catch (const Error& e) {
        connection->failed(e);
        throw;
    }
}

QSqlQuery runStatement(const QSqlDatabase& database, const QString& sql,
                       const QMap<QString, QVariant>& named, const QVariantList& positional) {
    return execute(database, sql, named, positional, [] {});
}

} // namespace db

namespace db {

QSqlQuery prepared(const QSqlDatabase& database, const QString& sql) {
    QSqlQuery q(database);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw Error(engine::describe(q.lastError()));
    return q;
}

void execPrepared(QSqlQuery& query) {
    if (!query.exec())
        throw Error(engine::describe(query.lastError()));
}

bool nextRow(QSqlQuery& query) {
    if (query.next())
        return true;
    if (query.lastError().isValid())
        throw Error(engine::describe(query.lastError()));
    return false;
}

QList<QVariantList> runWrite(Connection* connection, const QString& sql,
                             const QMap<QString, QVariant>& named, const QVariantList& positional,
                             int* affected) {
    QSqlQuery q = runStatement(connection, sql, named, positional);
    QList<QVariantList> rows;
    if (q.isSelect()) {
        // The commit happens when the last row has been handed back: read them all.
        const int columns = q.record().count();
        while (nextRow(q)) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << q.value(c);
            rows << row;
        }
    }
    if (affected)
        *affected = q.isSelect() ? static_cast<int>(rows.size()) : q.numRowsAffected();
    if (!connection->transaction())
        connection->wrote();
    return rows;
}

} // namespace db
