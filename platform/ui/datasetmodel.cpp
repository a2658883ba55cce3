/*
 * Shows a dataset as a Qt table, reading cells live and keeping only the column mapping, titles,
 * row count and marked row. The source's signals drive it: a replaced dataset or changed columns
 * rebuild everything through reset, while other changes adjust the row count at the end and
 * announce the rows to repaint. Edits go the other way, from setData into the dataset's current
 * row.
 */
#include "platform/ui/datasetmodel.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"
#include "platform/ui/dbsupport.h"

#include <algorithm>

namespace ui {

using namespace detail;

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

db::DataSet* DataSetModel::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

// The old links go first, so a source given up earlier can no longer drive this model. A null
// source is allowed and leaves an empty table after the reset.
void DataSetModel::setDataSource(db::DataSource* source) {
    disconnectAll(links_);
    source_ = source;
    if (source) {
        links_ << connect(source, &db::DataSource::dataSetReplaced, this, &DataSetModel::reset)
               << connect(source, &db::DataSource::dataChanged, this, &DataSetModel::allChanged)
               << connect(source, &db::DataSource::rowChanged, this,
                          [this](int row) {
                              // The count is brought up to date before the range check, since the
                              // changed row may be one the model has not announced yet.
                              syncRowCount();
                              if (row >= 0 && row < rows_ && !columns_.isEmpty())
                                  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                              emit headerDataChanged(Qt::Vertical, row, row);
                          })
               << connect(source, &db::DataSource::fieldChanged, this,
                          [this](int) {
                              // The signal's argument is ignored and the whole current row is
                              // announced, so no search from field back to column is needed.
                              const db::DataSet* ds = dataSet();
                              const int row = ds ? ds->RecNo() : -1;
                              if (row >= 0 && row < rows_ && !columns_.isEmpty())
                                  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                          })
               << connect(source, &db::DataSource::currentChanged, this,
                          &DataSetModel::currentRowChanged)
               << connect(source, &db::DataSource::stateChanged, this,
                          &DataSetModel::currentRowChanged);
    }
    reset();
}

void DataSetModel::setColumns(const QStringList& fieldNames) {
    wanted_ = fieldNames;
    reset();
}

void DataSetModel::setReadOnly(bool on) {
    if (readOnly_ == on)
        return;
    readOnly_ = on;
    // The model interface has no signal for changed flags, so every cell is announced as changed
    // instead.
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

int DataSetModel::fieldIndex(int column) const {
    // A column outside the list gives -1, so callers need one test, field < 0, for this case and
    // for a name the dataset lacks.
    return columns_.value(column, -1);
}

// With fields A and B and wanted names B and X, the result is 1 and a negative index, and both
// names become titles. Without an active dataset the list is empty and titles is not touched.
QList<int> DataSetModel::resolveColumns(QStringList* titles) const {
    QList<int> columns;
    db::DataSet* ds = activeSet(source_);
    if (!ds)
        return columns;
    if (wanted_.isEmpty()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            columns << i;
        *titles = ds->FieldNames();
    } else {
        // A name the dataset lacks stays as an empty column under its title.
        for (const QString& name : wanted_)
            columns << ds->FieldIndex(name);
        *titles = wanted_;
    }
    return columns;
}

// Views drop their indexes, selection and open editors here, so allChanged comes this way only
// when the columns differ. The marked row is stored without a header signal, because a reset makes
// views read everything again. This is also the only place that lets a read failure be reported
// anew.
void DataSetModel::reset() {
    beginResetModel();
    columns_ = resolveColumns(&titles_);
    db::DataSet* ds = activeSet(source_);
    rows_ = ds ? ds->rowCountForView() : 0;
    marked_ = ds ? ds->RecNo() : -1;
    readErrorShown_ = false;
    endResetModel();
    emit currentMoved();
}

// The rows changed: keep the model's rows (and the view's editors and selection)
// where possible, so a change made while the view handles a click cannot pull the
// rows from under it.
void DataSetModel::allChanged() {
    QStringList titles;
    const QList<int> columns = resolveColumns(&titles);
    // Indexes alone are not enough: another dataset with two fields gives 0 and 1 again, under
    // different titles.
    if (columns != columns_ || titles != titles_) {
        reset();
        return;
    }
    syncRowCount();
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    markCurrent();
    emit currentMoved();
}

void DataSetModel::currentRowChanged() {
    syncRowCount();
    markCurrent();
    emit currentMoved();
}

// Only the rows whose indicator may have changed are announced: going over the header
// of a million rows costs milliseconds at every move.
void DataSetModel::markCurrent() {
    // A move from row 3 to row 7 announces 3, to clear its sign, and 7, to draw it. When only the
    // state changed both values are the same row, which must still be announced because its sign
    // differs. The range test drops -1 and rows removed meanwhile.
    const db::DataSet* ds = dataSet();
    const int before = marked_;
    marked_ = ds ? ds->RecNo() : -1;
    for (int row : {before, marked_})
        if (row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
}

// Growth and shrinkage are both reported at the end of the table: from 100 rows to 150 inserts 100
// to 149, from 100 to 40 removes 40 to 99. Changed contents of the remaining rows are for the
// caller to announce. Qt requires rows_ to change between the begin and end calls.
void DataSetModel::syncRowCount() {
    db::DataSet* ds = activeSet(source_);
    const int known = ds ? ds->rowCountForView() : 0;
    if (known > rows_) {
        beginInsertRows({}, rows_, known - 1);
        rows_ = known;
        endInsertRows();
    } else if (known < rows_) {
        beginRemoveRows({}, known, rows_ - 1);
        rows_ = known;
        endRemoveRows();
    }
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void DataSetModel::readFailed(const std::exception& error) const {
    // Painting asks for cells: show the failure once, after painting, not per cell.
    if (readErrorShown_)
        return;
    readErrorShown_ = true;
    const QString message = dynamic_cast<const db::Error*>(&error)
                                ? static_cast<const db::Error&>(error).message()
                                : QString::fromUtf8(error.what());
    // The zero timer runs once control is back in the event loop. The text is copied because the
    // exception is gone by then, and App as context lets the box appear even if this model has
    // been destroyed.
    QTimer::singleShot(0, &App::instance(),
                       [message] { App::instance().ShowException(db::Error(message)); });
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    db::DataSet* ds = activeSet(source_);
    const int field = fieldIndex(index.column());
    if (!ds || field < 0)
        return {};
    // Views call this while painting, so a failed read must not escape; the cell stays empty and
    // the failure is reported later.
    try {
        const QVariant value = ds->valueAt(index.row(), field);
        // Edited as text, whatever the column holds.
        return role == Qt::EditRole ? QVariant(cellText(value)) : value;
    } catch (const std::exception& e) {
        readFailed(e);
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return titles_.value(section);
    const db::DataSet* ds = activeSet(source_);
    // Rows carry no numbers; only the current one has a sign, chosen by the dataset's state.
    if (!ds || section != ds->RecNo())
        return QString();
    switch (ds->state()) {
    case db::State::Insert:
        return QStringLiteral("*");
    case db::State::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("▶");
    }
}

// Worked out afresh at every call, so a dataset that stops being modifiable makes its cells
// read-only at once. setData relies on the same answer.
Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const db::DataSet* ds = activeSet(source_);
    const int field = fieldIndex(index.column());
    if (!readOnly_ && ds && ds->CanModify() && field >= 0 && !ds->isFieldReadOnly(field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    db::DataSet* ds = activeSet(source_);
    // Only the current row is edited; an editor left open on a row the dataset has
    // since left (moved by other means) is dropped rather than dragging it back.
    if (!ds || index.row() != ds->RecNo())
        return false;
    const QString text = value.toString();
    // Closing an editor without changing its text counts as success and must not put the dataset
    // into edit state.
    if (text == data(index, Qt::EditRole).toString())
        return true;
    const int field = fieldIndex(index.column());
    // An exception shows the error box and makes the result false, which tells the view the edit
    // failed. Edit is called only from Browse, so a row already being inserted or edited simply
    // continues. No dataChanged is emitted here; that is left to the links made in setDataSource.
    return App::instance().guard([&] {
        if (ds->state() == db::State::Browse)
            ds->Edit();
        ds->Fields(field).SetAsString(text);
    });
}

} // namespace ui
