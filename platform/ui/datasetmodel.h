#pragma once

// The rows of a dataset as a table model.

#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <exception>

namespace ui {

// The rows of a dataset as a table model: rows read so far (more on demand, so a
// large query result loads as it is scrolled), columns by field name.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    db::DataSet* dataSet() const;
    // Field names to show, in order; empty: every field of the dataset.
    void setColumns(const QStringList& fieldNames);
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    // Dataset field index of a model column, -1 when there is none.
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits the dataset's current row: Edit when browsing, then SetAsString.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Brings the row count in line with what the dataset has read.
    void syncRowCount();

signals:
    // After the model followed a change of the dataset's rows or current row.
    void currentMoved();

private:
    void reset();
    void allChanged();
    void currentRowChanged();
    void markCurrent();
    QList<int> resolveColumns(QStringList* titles) const;
    void readFailed(const std::exception& error) const;

    QPointer<db::DataSource> source_;
    QStringList wanted_;
    QList<int> columns_; // dataset field index per model column
    QStringList titles_;
    int rows_ = 0;
    int marked_ = -1; // the row whose header shows the current-row indicator
    bool readOnly_ = false;
    mutable bool readErrorShown_ = false;
    QList<QMetaObject::Connection> links_;
};

} // namespace ui
