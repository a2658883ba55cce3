#include "platform/db/query.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlRecord>
#include <algorithm>
#include <functional>

namespace db {

Query::Query(Connection* connection, QObject* parent) : DataSet(connection, parent) {}

void Query::SetCommandText(const QString& text) {
    sql_ = QStringList{text};
}

void Query::SetParam(const QString& name, const QVariant& value) {
    params_[name] = value;
}

namespace {
bool allDistinct(const std::vector<std::int64_t>& keys) {
    if (std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end())
        return true; // ascending, the usual case
    std::vector<std::int64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}
} // namespace

// A result without keys is held whole, each row under its position.
void Query::keepWhole(std::vector<Row> rows) {
    keyColumn_ = -1;
    keys_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        keys_[i] = static_cast<std::int64_t>(i);
        cache_[keys_[i]] = std::move(rows[i]);
    }
}

void Query::Open() {
    if (Active())
        return;
    openSql_ = CommandText();
    openParams_ = params_;
    readResult(restWhenNeeded_);
    afterOpen();
}

int Query::rowCountForView() {
    if (restToRead_)
        readRest();
    return static_cast<int>(keys_.size());
}

// A row of the first block is there without the rest being read.
bool Query::hasRow(int row) {
    if (restToRead_ && row >= 0 && static_cast<std::size_t>(row) < keys_.size())
        return true;
    return DataSet::hasRow(row);
}

void Query::coverKeys(std::size_t count) {
    if (restToRead_ && count > keys_.size())
        readRest();
}

void Query::clearRows() {
    DataSet::clearRows();
    restToRead_ = false;
}

// The whole result now, in place of its first block; the current row stays where it is.
void Query::readRest() {
    // A read that fails leaves the first block as it was: the next look tries again.
    std::vector<std::int64_t> keys = keys_;
    std::unordered_map<std::int64_t, Row> cache = cache_;
    const int keyColumn = keyColumn_;
    restToRead_ = false;
    try {
        readResult(false);
    } catch (...) {
        keys_ = std::move(keys);
        cache_ = std::move(cache);
        keyColumn_ = keyColumn;
        restToRead_ = true;
        throw;
    }
    readEnd_ = 0;
    readStreak_ = 0;
}

void Query::readResult(bool firstOnly) {
    const std::size_t limit = maxRecords_ > 0 ? static_cast<std::size_t>(maxRecords_) : 0;
    auto full = [&](std::size_t n) { return limit > 0 && n >= limit; };
    QSqlDatabase database = connection_->database();
    // The first block, and the one row after it that says there is more, is all that
    // is read of the result here.
    const QString first = connection_->engine().firstRows(openSql_, kBlock + 1);
    QSqlQuery q;
    if (!first.isEmpty()) {
        try {
            q = runStatement(connection_, first, openParams_);
        } catch (const Error&) {
            // A select that cannot be cut is read as it is.
        }
    }
    const bool cut = q.isActive();
    if (!cut)
        q = runStatement(connection_, openSql_, openParams_);
    setColumns(q.record());
    cache_.clear();
    // The first block, which a window shows at once, is read in this same pass.
    std::vector<Row> rows;
    bool more = false;
    while (!full(rows.size()) && nextRow(q)) {
        if (rows.size() == static_cast<std::size_t>(kBlock)) {
            more = true;
            break;
        }
        rows.push_back(readCurrentRow(q));
    }
    if (more && firstOnly) {
        q.finish();
        connection_->engine().copyLogBack(database);
        keepWhole(std::move(rows));
        restToRead_ = true;
        return;
    }
    if (more) {
        keyColumn_ = connection_->engine().resultKeyColumn(database, openSql_, q);
        std::optional<std::vector<std::int64_t>> keys;
        if (keyColumn_ >= 0) {
            q.finish();
            const auto [sql, column] =
                connection_->engine().oneColumn(openSql_, names_.at(keyColumn_), keyColumn_);
            keys = connection_->engine().columnValues(database, sql, openParams_, {}, column,
                                                      static_cast<int>(limit));
        }
        if (keys && allDistinct(*keys)) {
            keys_ = std::move(*keys);
            for (Row& row : rows) {
                const std::int64_t key = row.at(static_cast<std::size_t>(keyColumn_)).toLongLong();
                cache_[key] = std::move(row);
            }
            connection_->engine().copyLogBack(database);
            return;
        }
        if (keyColumn_ >= 0 || !q.isActive() || cut) {
            // No key after all (a join repeating it), or the result was ended to look
            // for one or cut to its first rows: read the whole result again.
            rows.clear();
            q = runStatement(connection_, openSql_, openParams_);
        } else {
            rows.push_back(readCurrentRow(q));
        }
        while (!full(rows.size()) && nextRow(q))
            rows.push_back(readCurrentRow(q));
    }
    q.finish();
    connection_->engine().copyLogBack(database);
    keepWhole(std::move(rows));
}

std::unordered_map<std::int64_t, DataSet::Row>
Query::readRows(const std::vector<std::int64_t>& keys) {
    std::unordered_map<std::int64_t, Row> rows;
    if (keys.empty() || keyColumn_ < 0)
        return rows;
    // Keys go by position where the statement has no named values of its own: the
    // driver finds a named value by walking all the names, once per name.
    QMap<QString, QVariant> params = openParams_;
    QVariantList positional;
    QStringList marks;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (openParams_.isEmpty()) {
            positional << QVariant::fromValue<qlonglong>(keys[i]);
            marks << QStringLiteral("?");
            continue;
        }
        const QString name = QStringLiteral("okunacak_anahtar_%1").arg(i);
        params.insert(name, QVariant::fromValue<qlonglong>(keys[i]));
        marks << QLatin1Char(':') + name;
    }
    QString inner = openSql_.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    // The statement itself, narrowed to the wanted rows: what a row shows is what the
    // statement gives for it now. The line break ends a comment closing the statement.
    const QString sql =
        QStringLiteral("SELECT * FROM (%1\n) AS okunan WHERE okunan.%2 IN (%3)")
            .arg(inner, engine::quoteName(names_.at(keyColumn_)), marks.join(QStringLiteral(", ")));
    QSqlDatabase database = connection_->database();
    if (auto all = connection_->engine().allRows(database, sql, params, positional)) {
        for (Row& row : *all)
            rows[row.at(static_cast<std::size_t>(keyColumn_)).toLongLong()] = std::move(row);
        return rows;
    }
    QSqlQuery q = runStatement(connection_, sql, params, positional);
    while (nextRow(q)) {
        Row row = readCurrentRow(q);
        rows[row.at(static_cast<std::size_t>(keyColumn_)).toLongLong()] = std::move(row);
    }
    return rows;
}

int Query::ExecSQL() {
    int affected = 0;
    runWrite(connection_, CommandText(), params_, {}, &affected);
    return affected;
}

} // namespace db
