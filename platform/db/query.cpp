#include "platform/db/query.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlRecord>

namespace db {

Query::Query(Connection* connection, QObject* parent) : DataSet(connection, parent) {}

void Query::SetCommandText(const QString& text) {
    sql_ = QStringList{text};
}

void Query::SetParam(const QString& name, const QVariant& value) {
    params_[name] = value;
}

void Query::clearRows() {
    rows_.clear();
    rows_.shrink_to_fit();
}

// The whole result is read here, once: a static snapshot that later changes to the
// tables or to the statement cannot shift.
void Query::Open() {
    if (Active())
        return;
    QSqlQuery q = runStatement(connection_, CommandText(), params_);
    setColumns(q.record());
    std::vector<std::vector<QVariant>> rows;
    const int columns = FieldCount();
    while ((maxRecords_ <= 0 || static_cast<int>(rows.size()) < maxRecords_) && q.next()) {
        std::vector<QVariant> values(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            values[static_cast<std::size_t>(c)] = q.value(c);
        rows.push_back(std::move(values));
    }
    rows_ = std::move(rows);
    afterOpen();
}

bool Query::hasRow(int row) {
    return row >= 0 && row < static_cast<int>(rows_.size());
}

int Query::rowCountForView() {
    return static_cast<int>(rows_.size());
}

QVariant Query::storedValue(int row, int column) {
    if (!hasRow(row))
        return {};
    return rows_[static_cast<std::size_t>(row)].at(static_cast<std::size_t>(column));
}

int Query::ExecSQL() {
    QSqlQuery q = runStatement(connection_, CommandText(), params_);
    return q.numRowsAffected();
}

} // namespace db
