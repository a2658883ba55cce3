#pragma once

#include "platform/db/dataset.h"
#include "platform/db/engine.h"

#include <optional>

namespace db {

// A whole table with one current row, in the order of its key. Opening reads the keys
// of the first rows and, when there are more, how many rows there are; the later keys
// are read in key ranges as rows further on are needed, so opening costs the same
// however long the table. A row's values are read when first needed and then shown as
// they were read until Refresh. Rows this table writes show what it wrote. Every write
// finds its row by the row's key, as it was when read.
class Table : public DataSet {
    Q_OBJECT
public:
    Table(Connection* connection, const QString& tableName, QObject* parent = nullptr);

    const QString& TableName() const { return table_; }
    void Open() override;
    void Refresh();

    int rowCountForView() override;
    // The rows there are, counted when not every key is read yet (the view's length is
    // then an estimate from the largest key).
    int exactRowCount() override;
    bool CanModify() const override { return true; }
    void Insert() override;
    void Edit() override;
    void Post() override;
    void Delete() override;
    void Cancel() override;
    // The row in entry gives way to row `key`, which this program has just stored by a
    // statement of its own (the lending unit's insert, committed): it shows in the
    // entry's place as the current row, read as stored, as a Post of the entry would
    // have left it. Nothing is written.
    void ShowStoredEntry(std::int64_t key);

protected:
    QVariant storedValue(int row, int column) override;
    void clearRows() override;
    QString displayName() const override { return table_; }
    std::unordered_map<std::int64_t, Row> readRows(const std::vector<std::int64_t>& keys) override;

    void coverKeys(std::size_t count) override;

private:
    void writeEntry();
    // A new row of key `key` at the entry's place, the entry done.
    void placeNewRow(std::int64_t key);
    // The keys of the first rows, and how many rows there may be when the keys go on.
    void readKeys();
    // The keys from `keep` to the end, held after the first keys with the rows between
    // them unread, when `keep` is there and near the end; false otherwise.
    bool readTail(std::int64_t keep);
    void dropTail();
    // Positions the keys held and the rows between them take.
    std::size_t positions() const;
    // Reads the keys until the row at `position` has its key held, or all there are.
    void coverPosition(std::size_t position);
    void fillGap(std::size_t position);
    void moveLastRows(std::size_t before, std::size_t after);
    // A key this table placed at `position` of its rows, or took away again.
    void insertKey(std::size_t position, std::int64_t key);
    bool eraseKey(std::int64_t key);
    // The next keys after the last one read: `wanted` of them, or all up to `upTo`, or
    // all (0 and no `upTo`).
    void readMoreKeys(std::size_t wanted, std::optional<std::int64_t> upTo = {});
    bool keysStillRead();
    void announceRows();
    // Rows added (+) or removed (-) by this table while not every key is read.
    void countChange(int delta);
    // Position in keys_ of a shown row (a new row in entry moves the later ones); a row
    // between the first keys and the last ones has its keys read first.
    std::size_t keyIndex(int row);
    QVariant bindable(int column, const QVariant& value) const;
    QString keyName() const;
    void rememberEntry(std::int64_t key, std::int64_t now);

    QString table_;
    int keyColumn_ = -1;
    int insertPos_ = -1;
    // Refresh reads the keys again only when rows may have come, gone or been re-keyed
    // since they were read (by this program or another): over a large table that read
    // is most of the cost of a refresh.
    bool followed_ = false;   // the connection can tell, for this table
    bool keysAsRead_ = false; // keys_ is what was read plus ownAdded_
    // Until every key is read, keys_ holds the keys up to lastRead_ (with this table's own
    // additions where they were entered) and rows_ how many rows the table had when it
    // was counted, as this table changed it since.
    bool allKeys_ = true;
    std::int64_t lastRead_ = 0;
    std::size_t rows_ = 0;
    bool counted_ = true;                // rows_ was counted, not estimated from the largest key
    std::vector<std::int64_t> ownAdded_; // rows this table added since, where shown
    // While a row past the keys read is kept where a fresh read shows it (a refresh keeps
    // a loan just entered current): keys_ holds the first keys, head_ of them, then the
    // table's last keys from tailFrom_ to tailLast_, and about gap_ rows lie between them
    // unread. Reading those joins the two at mergedAt_.
    std::optional<std::int64_t> tailFrom_;
    std::int64_t tailLast_ = 0;
    std::size_t head_ = 0;
    std::size_t gap_ = 0;
    std::size_t mergedAt_ = 0;
    engine::ChangeWatch::Mark mark_;
};

} // namespace db
