#include "platform/db/query.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <limits>

namespace db {

namespace {
constexpr int kFirstBlock = 200; // enough for a first screen of any grid
constexpr int kLargestBlock = 50000;
} // namespace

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
    complete_ = true;
    chunked_ = false;
}

void Query::Open() {
    if (Active())
        return;
    const QString text = CommandText();
    // A select without its own limit can be read block by block with limit/offset.
    static const QRegularExpression selectRe(QStringLiteral(R"(^\s*select\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limitRe(QStringLiteral(R"(\blimit\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    chunked_ = selectRe.match(text).hasMatch() && !limitRe.match(text).hasMatch();
    rows_.clear();
    complete_ = false;
    nextBlock_ = kFirstBlock;
    const int first = maxRecords_ > 0 ? std::min(maxRecords_, kFirstBlock) : kFirstBlock;
    readBlock(0, chunked_ ? first : -1, true);
    afterOpen();
}

// Reads `count` rows from `offset` (all rows when count < 0) and appends them.
int Query::readBlock(int offset, int count, bool firstRead) {
    QString text = CommandText();
    QMap<QString, QVariant> params = params_;
    if (count >= 0) {
        // One more row than wanted tells whether anything follows.
        text += QStringLiteral("\nLIMIT :kutuphane_limit OFFSET :kutuphane_offset");
        params[QStringLiteral("kutuphane_limit")] = count + 1;
        params[QStringLiteral("kutuphane_offset")] = offset;
    }
    QSqlQuery q = runStatement(connection_, text, params);
    if (firstRead) {
        const QSqlRecord record = q.record();
        QStringList names;
        QList<bool> integer;
        for (int i = 0; i < record.count(); ++i) {
            names << record.fieldName(i);
            const int type = record.field(i).metaType().id();
            integer << (type == QMetaType::Int || type == QMetaType::LongLong);
        }
        setColumns(names, integer);
    }
    const int columns = FieldCount();
    int read = 0;
    while (q.next()) {
        if (maxRecords_ > 0 && static_cast<int>(rows_.size()) >= maxRecords_) {
            complete_ = true;
            return read;
        }
        if (count >= 0 && read == count)
            return read; // more rows follow
        std::vector<QVariant> values(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            values[static_cast<std::size_t>(c)] = q.value(c);
        rows_.push_back(std::move(values));
        ++read;
    }
    complete_ = true;
    return read;
}

void Query::fetchUntil(int row) {
    while (!complete_ && static_cast<int>(rows_.size()) <= row) {
        int count = nextBlock_;
        nextBlock_ = std::min(nextBlock_ * 4, kLargestBlock);
        count = std::min(std::max(count, row + 1 - static_cast<int>(rows_.size())), kLargestBlock);
        if (maxRecords_ > 0)
            count = std::min(count, maxRecords_ - static_cast<int>(rows_.size()));
        readBlock(static_cast<int>(rows_.size()), count, false);
    }
}

bool Query::hasRow(int row) {
    if (row < 0)
        return false;
    fetchUntil(row);
    return row < static_cast<int>(rows_.size());
}

void Query::fetchMore() {
    fetchUntil(static_cast<int>(rows_.size()) + nextBlock_ - 1);
}

int Query::rowCountForView() {
    fetchUntil(std::numeric_limits<int>::max() - 1);
    return static_cast<int>(rows_.size());
}

QVariant Query::storedValue(int row, int column) {
    fetchUntil(row);
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    return rows_[static_cast<std::size_t>(row)].at(static_cast<std::size_t>(column));
}

int Query::ExecSQL() {
    QSqlQuery q = runStatement(connection_, CommandText(), params_);
    return q.numRowsAffected();
}

} // namespace db
