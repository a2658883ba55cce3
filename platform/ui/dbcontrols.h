#pragma once

// Controls bound to a db::DataSource: they follow its dataset's current row and
// state and keep working when the dataset is closed, reopened or replaced.

#include "platform/db/dataset.h"
#include "platform/ui/form.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QValidator>
#include <QVariantList>
#include <exception>

class QPushButton;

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

// First, Prior, Next, Last and Refresh for a dataset. Buttons that cannot act are
// disabled. Refresh re-reads a db::Table; any other dataset is closed and reopened.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Kind { First, Prior, Next, Last, Refresh };

    explicit DBNavigator(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    // objectNames "First", "Prior", "Next", "Last", "Refresh".
    QPushButton* button(Kind kind) const { return buttons_[kind]; }
    void updateButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void act(Kind kind);

    QPointer<db::DataSource> source_;
    QPushButton* buttons_[5] = {};
    QList<QMetaObject::Connection> links_;
};

// Keeps what the user puts into a line edit to `maxChars` characters: typing, a paste
// or a drop that would make the text longer is cut at the end of what was put in, and a
// box says what was cut. A text already longer (set by code, a stored value) is never
// cut, only kept from growing; texts set by code are not limited.
class LengthLimit : public QValidator {
    Q_OBJECT
public:
    LengthLimit(QLineEdit* edit, int maxChars);
    int maxChars() const { return maxChars_; }
    void setMaxChars(int maxChars) { maxChars_ = maxChars; }
    State validate(QString& input, int& pos) const override;

private:
    int maxChars_;
    QString before_;      // the text before the change being validated
    mutable int cut_ = 0; // characters cut from the change, said once it is done
};
// Puts a LengthLimit on `edit`.
LengthLimit* limitLength(QLineEdit* edit, int maxChars);

// An edit of one field of the current row. Shows the field as text; a change typed
// by the user puts a browsing dataset into Edit and stores the whole text with
// SetAsString at once (each keystroke). Text set from code through SetText is written
// the same way, also when the edit is hidden. With the dataset inactive, empty or
// unbound it shows nothing and typed text is only kept in the edit.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return source_; }
    QString dataField() const { return field_; }
    void setPassword(bool on);
    // Shows only what has been typed into the field during the current entry, never
    // the stored value (for a stored secret that must not be shown, even masked).
    void setWriteOnly(bool on);

    QString Text() const { return text(); }
    // Shows `text` and writes it to the field (Edit when browsing), as typing does.
    void SetText(const QString& text);

    // Shows the field's value of the current row again.
    void refresh();

    // The most characters typing or pasting may make (kEditMaxLength unless set); the
    // fields are text of no fixed width, so this is the box's own bound (LengthLimit).
    int maxChars() const { return limit_->maxChars(); }
    void setMaxChars(int maxChars) { limit_->setMaxChars(maxChars); }

private:
    void write(const QString& text);
    LengthLimit* limit_;

    QPointer<db::DataSource> source_;
    QString field_;
    bool writing_ = false;
    bool writeOnly_ = false;
    QList<QMetaObject::Connection> links_;
};

// A drop-down of the rows of a list dataset showing `listField`. Its item is the
// row whose `keyField` equals the bound field; choosing a row puts the bound dataset
// into Edit (when browsing) and sets the bound field to that row's key.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& dataField);
    void setList(db::DataSource* listSource, const QString& keyField, const QString& listField);
    // The key of the shown item; invalid when none.
    QVariant keyValue() const;
    // Reads the list again and shows the bound field's item.
    void reloadList();
    void refresh();

private:
    void choose(int index);

    QPointer<db::DataSource> source_;
    QString field_;
    QPointer<db::DataSource> listSource_;
    QString keyField_;
    QString listField_;
    QVariantList keys_;
    bool updating_ = false;
    QList<QMetaObject::Connection> links_;
    QList<QMetaObject::Connection> listLinks_;
};

// Factories in the style of form.h.
DBGrid* dbGrid(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const Look& look = {});
DBNavigator* dbNavigator(QWidget* parent, const QString& name, const QRect& rect,
                         db::DataSource* source);
DBEdit* dbEdit(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const QString& field, const Look& look = {});
DBLookupComboBox* dbLookupComboBox(QWidget* parent, const QString& name, const QRect& rect,
                                   db::DataSource* source, const QString& dataField,
                                   db::DataSource* listSource, const QString& keyField,
                                   const QString& listField, const Look& look = {});

} // namespace ui
