#pragma once

#include "platform/db/dataset.h"

#include <QMap>

namespace db {

// A statement with named parameters (":name"). As a dataset it holds the rows of a
// select for reading; ExecSQL runs a statement that changes the file.
//
// Opening runs the select and keeps which rows it gave. A small result is read whole
// there and then; a larger one whose rows carry the key of the table they come from
// is read a block at a time when first shown, each row with its values at that
// moment; a row gone meanwhile shows empty. Other large results are read whole.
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

    // Opening reads only the first block of a large result; the rest of it (which rows
    // it holds, or the whole of it) is read when first needed, by the statement run
    // again then. For a statement opened early in case it is needed: a failure past the
    // first block then comes where the rest is read, not at Open.
    bool RestWhenNeeded() const { return restWhenNeeded_; }
    void SetRestWhenNeeded(bool on) { restWhenNeeded_ = on; }

    void Open() override;
    // Runs a statement that changes the file, to its end; returns the number of rows
    // it changed. A failure, its commit's included, is an Error.
    int ExecSQL();

    int rowCountForView() override;
    bool hasRow(int row) override;

protected:
    QString displayName() const override { return CommandText(); }
    std::unordered_map<std::int64_t, Row> readRows(const std::vector<std::int64_t>& keys) override;
    void coverKeys(std::size_t count) override;
    void clearRows() override;

private:
    void keepWhole(std::vector<Row> rows);
    // Runs the statement as opened; with `firstOnly`, a result larger than the first
    // block is left at it, with the rest to be read.
    void readResult(bool firstOnly);
    void readRest();

    QStringList sql_;
    QMap<QString, QVariant> params_;
    int maxRecords_ = 0;
    // The statement as it was opened: later rows are read with it.
    QString openSql_;
    QMap<QString, QVariant> openParams_;
    int keyColumn_ = -1;
    bool restWhenNeeded_ = false;
    bool restToRead_ = false; // only the first block of the result is held
};

} // namespace db
