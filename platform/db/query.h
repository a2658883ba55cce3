#pragma once

#include "platform/db/dataset.h"

#include <QMap>

namespace db {

// A statement with named parameters (":name"). As a dataset it holds the rows of a
// select for reading; ExecSQL runs a statement that returns no rows.
// Rows are read in growing blocks as they are needed, so a large result costs only
// what is looked at.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);

    QString CommandText() const { return sql_.join(QLatin1Char('\n')); }
    void SetCommandText(const QString& text);
    // The statement as lines; a line break counts as a blank.
    QStringList& SQL() { return sql_; }

    void SetParam(const QString& name, const QVariant& value);
    void ClearParams() { params_.clear(); }

    // 0: no limit.
    int MaxRecords() const { return maxRecords_; }
    void SetMaxRecords(int max) { maxRecords_ = max; }

    void Open() override;
    // Runs a statement without a result; returns the number of rows it changed.
    int ExecSQL();

    int rowCountForView() override;
    bool hasRow(int row) override;
    int knownRowCount() override { return static_cast<int>(rows_.size()); }
    bool canFetchMore() const override { return Active() && !complete_; }
    void fetchMore() override;

protected:
    QVariant storedValue(int row, int column) override;
    void clearRows() override;
    QString displayName() const override { return CommandText(); }

private:
    void fetchUntil(int row);
    int readBlock(int offset, int count, bool firstRead);

    QStringList sql_;
    QMap<QString, QVariant> params_;
    int maxRecords_ = 0;
    bool chunked_ = false;
    bool complete_ = true;
    int nextBlock_ = 0;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace db
