#pragma once

#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace db {

class Connection;
class DataSet;

enum class State { Inactive, Browse, Insert, Edit };

// A column of a dataset, seen through its current row.
class Field {
public:
    Field(DataSet* dataSet, int index) : ds_(dataSet), index_(index) {}

    QString FieldName() const;

    QVariant Value() const;
    bool IsNull() const;
    // An empty cell reads as "" and as 0; a text that is not a whole number is an Error.
    QString AsString() const;
    int AsInteger() const;

    // Only while the dataset is adding or changing a row.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& text);
    void SetAsInteger(int value);

private:
    DataSet* ds_;
    int index_;
};

// Rows with one current row. Rows are addressed by position 0..RowCount()-1; the
// grid reads any row, the handlers work on the current one.
//
// A dataset knows which rows it holds by their keys; a row's values are read a block
// at a time when first needed and then kept until the dataset is refreshed or
// reopened. No read of the file outlasts the call that needs it, so the engine can
// always copy its log back into the file.
class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(Connection* connection, QObject* parent = nullptr);
    ~DataSet() override;

    Connection* connection() const { return connection_; }
    void setConnection(Connection* connection);

    virtual void Open() = 0;
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Navigation. Leaving a row that is being added or changed stores it when it was
    // changed and drops it when it is an untouched new row.
    void First();
    void Prior();
    void Next();
    void Last();
    void MoveTo(int row);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // Position of the current row, -1 when there is none.
    int RecNo() const { return current_; }

    // Rows the dataset holds, including a new row in entry.
    int RecordCount();
    // The same, for datasets whose view length may be an estimate: counted exactly.
    virtual int exactRowCount() { return rowCountForView(); }
    bool IsEmpty();

    int FieldCount() const { return static_cast<int>(names_.size()); }
    QStringList FieldNames() const { return names_; }
    int FieldIndex(const QString& name) const;
    Field Fields(int index);
    Field FieldByName(const QString& name);
    bool isIntegerColumn(int index) const { return integer_.value(index); }

    // Any row by position, for grids. Row values are read on demand.
    virtual int rowCountForView() { return static_cast<int>(keys_.size()); }
    virtual bool hasRow(int row) { return row >= 0 && row < rowCountForView(); }
    QVariant valueAt(int row, int column);
    // Rows whose values are held in memory, and rows whose keys are (for measurements).
    std::size_t cachedRows() const { return cache_.size(); }
    std::size_t keysRead() const { return keys_.size(); }

    // Changing rows; a read-only dataset refuses.
    virtual bool CanModify() const { return false; }
    virtual void Insert();
    virtual void Edit();
    virtual void Post();
    virtual void Delete();
    virtual void Cancel();
    // Puts a row in entry back to browsing: posts a changed row, drops an untouched one.
    // While the entry is held, refuses instead, with the hold's reason.
    void CheckBrowseMode();
    // Holds the row in entry (a window's entry panel owns it): nothing but Post and
    // Cancel ends it; moving, refreshing or a new entry is an Error saying `why`. The
    // hold ends with the entry.
    void holdEntry(const QString& why);
    bool entryHeld() const { return !holdWhy_.isEmpty(); }

    // Whether a field of the row in entry has been set since the entry began.
    bool FieldModified(int column) const;
    // Gives a field of the row in entry back the value it had when the entry began, as
    // if it had never been set: a save leaves it as stored.
    void RevertField(int column);
    // Runs at the start of every Post of a row in entry, whoever posts it: may change
    // fields of the row, or throw to stop the Post with the row still in entry.
    std::function<void(DataSet&)> BeforePost;
    // When set, every Post (after BeforePost) runs in one write transaction, the
    // caller's when one is open: the hook reads what it needs, calls `write` to store
    // the row, and may write more after it; all of it is kept or none. Throwing leaves
    // nothing written and the row in entry with what was typed.
    std::function<void(DataSet&, const std::function<void()>& write)> PostInTransaction;

    // A field that is never set here (a number the system gives, a status only its own
    // operations write): setting it is an Error saying `why`, and grids open no editor
    // on it. Kept by name across Close and Open.
    void setFieldReadOnly(const QString& name, const QString& why);
    bool isFieldReadOnly(int column) const;
    // Turns every value set into the field into the one kept for it (a typed date into
    // its written form, say).
    void setFieldInput(const QString& name, std::function<QVariant(const QVariant&)> input);
    // A field of the row in entry as it was when the entry began (no value for a new
    // row); of the current row otherwise.
    QVariant OldValue(int column);

signals:
    void dataChanged();       // the set of rows or all values changed
    void rowChanged(int row); // values of one row changed
    void currentChanged(int row);
    void stateChanged(db::State state);
    void fieldChanged(int column); // a value of the current row was set

protected:
    friend class Field;
    // Names and number types of the columns a statement delivers.
    void setColumns(const QSqlRecord& record);
    void setState(State state);
    using Row = std::vector<QVariant>;
    // Rows read at once when a block is needed.
    static constexpr int kBlock = 128;

    // A cell of a row that is not in entry.
    virtual QVariant storedValue(int row, int column);
    // Releases the rows on close.
    virtual void clearRows();
    virtual QString displayName() const = 0;
    // Derived classes: read the rows with these keys from the file, whole, each under
    // its key. A key without a row (deleted meanwhile) is left out. Any failure is an
    // Error.
    virtual std::unordered_map<std::int64_t, Row>
    readRows(const std::vector<std::int64_t>& keys) = 0;
    // The row at `index` of keys_, read with its block when it is not in memory yet.
    // A row deleted meanwhile reads as empty: never as another row; so does a position
    // past the rows there turned out to be.
    const Row& keyedRow(std::size_t index);
    // A dataset that reads its keys as they are needed reads here until keys_ holds at
    // least `count` of them, or all there are. The others hold every key from the start.
    virtual void coverKeys(std::size_t count) { (void)count; }
    Row readCurrentRow(const QSqlQuery& query) const;

    void setCurrent(int row); // clamps, updates Bof/Eof flags, emits
    void afterOpen();

    QVariant currentValue(int column);
    void setCurrentValue(int column, const QVariant& value);
    void requireActive() const;
    [[noreturn]] void readOnly() const;

    Connection* connection_;
    State state_ = State::Inactive;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    QString holdWhy_;              // why the row in entry may not be left; "" when free
    std::vector<QVariant> buffer_; // the row in entry
    std::vector<bool> changed_;    // columns of buffer_ set since entry began
    QStringList names_;
    QList<bool> integer_;
    QHash<QString, QString> readOnly_; // lower-case field name -> why
    QHash<QString, std::function<QVariant(const QVariant&)>> inputs_;
    std::vector<std::int64_t> keys_;              // the rows held, in their order
    std::unordered_map<std::int64_t, Row> cache_; // values of the rows read so far
    Row emptyRow_;                                // what a position without a row shows
    // Where the last read of rows ended, and how many reads in a row each began there:
    // a walk through the rows reads ahead in growing blocks, a look here and there
    // reads only the block it needs.
    std::size_t readEnd_ = 0;
    int readStreak_ = 0;
};

// Notifies bound controls about one dataset; controls bind to this, not to the dataset.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);
    DataSet* dataSet() const { return ds_; }
    void setDataSet(DataSet* dataSet);

signals:
    void dataChanged();
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(db::State state);
    void fieldChanged(int column);
    void dataSetReplaced();

private:
    DataSet* ds_ = nullptr;
    QList<QMetaObject::Connection> links_;
};

} // namespace db
