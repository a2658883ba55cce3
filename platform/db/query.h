#pragma once

#include "platform/db/dataset.h"

#include <QMap>

namespace db {

// A statement with named parameters (":name"). As a dataset it holds the rows of a
// select for reading, all read when it opens; ExecSQL runs a statement that returns
// no rows.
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

protected:
    QVariant storedValue(int row, int column) override;
    void clearRows() override;
    QString displayName() const override { return CommandText(); }

private:
    QStringList sql_;
    QMap<QString, QVariant> params_;
    int maxRecords_ = 0;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace db
