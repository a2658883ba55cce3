#pragma once

// A grid of a dataset.

#include "platform/ui/datasetmodel.h"

#include <QTableView>

namespace ui {

// A grid of a dataset. Selecting a row moves the dataset there, and the dataset's
// current row is always the selected one. Cells edit the current row in place;
// leaving the row stores it.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return model_->dataSource(); }
    void setColumns(const QStringList& fieldNames) { model_->setColumns(fieldNames); }
    void setReadOnly(bool on) { model_->setReadOnly(on); }
    bool isReadOnly() const { return model_->isReadOnly(); }
    DataSetModel* dataModel() const { return model_; }

    void setBackgroundColor(const QColor& color);
    void setTitleColor(const QColor& color);
    void setTitleFont(const QFont& font);
    void setIndicatorColor(const QColor& color);
    // The cell font is the widget's font (setFont).

    // Selects the dataset's current row.
    void syncToDataSet();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    DataSetModel* model_;
    bool syncing_ = false;
};

} // namespace ui
