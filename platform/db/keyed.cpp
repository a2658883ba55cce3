/*
 * Shows a table's rows for a list of keys found elsewhere, in the order of that list. Open takes
 * the wanted keys, reads the first block together with the columns and fills the cache; readRows
 * serves later blocks. Both go through select, whose answer comes in no set order, so each row is
 * matched to its key by the key column's value.
 */
#include "platform/db/keyed.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlRecord>
#include <algorithm>

namespace db {

KeyedRows::KeyedRows(Connection* connection, const QString& table, const QString& keyColumn,
                     QObject* parent)
    : DataSet(connection, parent), table_(table), keyColumn_(keyColumn) {}

QSqlQuery KeyedRows::select(const std::vector<std::int64_t>& keys) const {
    QVariantList values;
    QStringList marks;
    values.reserve(static_cast<qsizetype>(keys.size()));
    for (std::int64_t key : keys) {
        values << QVariant::fromValue<qlonglong>(key);
        marks << QStringLiteral("?");
    }
    // With no keys the condition is false for every row, so Open still learns the columns from an
    // empty result.
    const QString where =
        keys.empty() ? QStringLiteral("1 = 0")
                     : QStringLiteral("%1 IN (%2)")
                           .arg(engine::quoteName(keyColumn_), marks.join(QStringLiteral(", ")));
    return runStatement(
        connection_,
        QStringLiteral("SELECT * FROM %1 WHERE %2").arg(engine::quoteName(table_), where), {},
        values);
}

void KeyedRows::Open() {
    if (Active())
        return;
    cache_.clear();
    // The first block comes with the columns, in one statement: a window shows it at once.
    const std::size_t first = std::min(wanted_.size(), static_cast<std::size_t>(kBlock));
    const std::vector<std::int64_t> head(wanted_.begin(),
                                         wanted_.begin() + static_cast<std::ptrdiff_t>(first));
    std::unordered_map<std::int64_t, Row> rows;
    {
        QSqlQuery q = select(head);
        setColumns(q.record());
        keyIndex_ = FieldIndex(keyColumn_);
        if (keyIndex_ < 0)
            throw Error(QStringLiteral("Alan bulunamadı: %1 (%2)").arg(keyColumn_, table_));
        while (nextRow(q)) {
            Row row = readCurrentRow(q);
            const std::int64_t key = row.at(static_cast<std::size_t>(keyIndex_)).toLongLong();
            rows[key] = std::move(row);
        }
    }
    QSqlDatabase database = connection_->database();
    engine::of(database).copyLogBack(database);
    for (std::int64_t key : head) {
        auto it = rows.find(key);
        // A key whose row is gone gets a row of empty values, so the rows after it keep their
        // places.
        cache_[key] =
            it != rows.end() ? std::move(it->second) : Row(static_cast<std::size_t>(FieldCount()));
    }
    // Reached only when the read succeeded, so a throw above leaves the wanted keys for another
    // try; a further Open without SetKeys would show no rows.
    keys_ = std::move(wanted_);
    wanted_.clear();
    afterOpen();
}

std::unordered_map<std::int64_t, DataSet::Row>
KeyedRows::readRows(const std::vector<std::int64_t>& keys) {
    std::unordered_map<std::int64_t, Row> rows;
    if (keys.empty())
        return rows;
    QSqlQuery q = select(keys);
    while (nextRow(q)) {
        Row row = readCurrentRow(q);
        const std::int64_t key = row.at(static_cast<std::size_t>(keyIndex_)).toLongLong();
        rows[key] = std::move(row);
    }
    return rows;
}

} // namespace db
