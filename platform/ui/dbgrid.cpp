/*
 * Keeps the selected row of a table view and the current row of a dataset the same, in both
 * directions. A move made in the view arrives in currentChanged, which moves the dataset; a move
 * of the dataset arrives through the model's currentMoved signal in syncToDataSet, which moves the
 * selection. syncing_ marks the second path, so that a selection set from the dataset is not sent
 * back as a move. After a mouse or key event the view has had its turn and syncToDataSet runs
 * again: where the two differ, the dataset's row wins.
 */
#include "platform/ui/dbgrid.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/dbsupport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace ui {

using namespace detail;

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DataSetModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height comes from the font the grid has now; a font set later does not change it
    // here.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &DataSetModel::currentMoved, this, &DBGrid::syncToDataSet);
}

void DBGrid::setDataSource(db::DataSource* source) {
    model_->setDataSource(source);
}

void DBGrid::setBackgroundColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void DBGrid::setTitleColor(const QColor& color) {
    QPalette p = horizontalHeader()->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    horizontalHeader()->setPalette(p);
}

void DBGrid::setTitleFont(const QFont& font) {
    horizontalHeader()->setFont(font);
}

void DBGrid::setIndicatorColor(const QColor& color) {
    QPalette p = verticalHeader()->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    verticalHeader()->setPalette(p);
}

void DBGrid::syncToDataSet() {
    if (syncing_)
        return;
    FlagScope scope(syncing_);
    // The row count is brought up to date first, because RecNo is checked against it below and
    // index() gives an invalid index for a row the model does not have yet.
    model_->syncRowCount();
    const db::DataSet* ds = model_->dataSet();
    const int row = ds && ds->Active() ? ds->RecNo() : -1;
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        if (current.isValid())
            selectionModel()->clear();
        return;
    }
    // An editor open on another row is closed before the selection moves, since cells are edited
    // only on the dataset's row (see edit).
    if (current.isValid() && current.row() != row && state() == EditingState)
        if (QWidget* editor = indexWidget(current))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The column stays where the user was; column 0 is taken when there was no current cell.
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex target = model_->index(row, column);
    if (current != target)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    else if (!selectionModel()->isRowSelected(row, {}))
        selectionModel()->select(target,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // When the dataset goes from row 2 to row 5, syncToDataSet makes row 5 current and this runs
    // inside that call; syncing_ ends it here, before a second MoveTo.
    if (syncing_ || !current.isValid())
        return;
    db::DataSet* ds = model_->dataSet();
    if (!ds || !ds->Active() || current.row() == ds->RecNo())
        return;
    // Leaving a row may store it; when that fails the error box says why and the
    // selection goes back to the dataset's row.
    App::instance().guard([&] { ds->MoveTo(current.row()); });
    // The selection is still changing at this point, so putting it back waits for the event loop.
    // With the grid as context the call is dropped if the grid is gone by then.
    if (ds->RecNo() != current.row())
        QTimer::singleShot(0, this, &DBGrid::syncToDataSet);
}

// The view moves its own selection after telling us of the new current cell; bring
// it back in line with the dataset once it has finished.
void DBGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    syncToDataSet();
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    syncToDataSet();
}

void DBGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    syncToDataSet();
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    // Esc takes back the row's changes (an open cell editor has taken its own back
    // already, and its Esc never reaches here). A row that cannot be stored is left
    // this way too, without storing anything.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        db::DataSet* ds = model_->dataSet();
        if (ds && (ds->state() == db::State::Insert || ds->state() == db::State::Edit) &&
            !ds->entryHeld()) {
            App::instance().guard([ds] { ds->Cancel(); });
            syncToDataSet();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
    syncToDataSet();
}

// Lets a cell editor open only on the dataset's current row. With the dataset held on row 3 after
// a failed move, a double click on row 4 opens nothing.
bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && trigger != NoEditTriggers) {
        const db::DataSet* ds = model_->dataSet();
        if (isReadOnly() || !ds || !ds->Active() || index.row() != ds->RecNo())
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

} // namespace ui
