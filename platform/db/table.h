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
    bool CanModify() const override { return true; }
    void Insert() override;
    void Edit() override;
    void Post() override;
    void Delete() override;
    void Cancel() override;

protected:
    QVariant storedValue(int row, int column) override;
    void clearRows() override;
    QString displayName() const override { return table_; }
    std::unordered_map<std::int64_t, Row> readRows(const std::vector<std::int64_t>& keys) override;

    void coverKeys(std::size_t count) override;

private:
    void writeEntry();
    // The keys of the first rows, and how many rows there are when the keys go on;
    // with `every`, every key in one statement instead.
    void readKeys(bool every = false);
    // The next keys after the last one read: `wanted` of them, or all up to `upTo`, or
    // all (0 and no `upTo`).
    void readMoreKeys(std::size_t wanted, std::optional<std::int64_t> upTo = {});
    bool keysStillRead();
    // Rows added (+) or removed (-) by this table while not every key is read.
    void countChange(int delta);
    // Position in keys_ of a shown row (a new row in entry moves the later ones).
    std::size_t keyIndex(int row) const;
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
    std::vector<std::int64_t> ownAdded_; // rows this table added since, where shown
    engine::ChangeWatch::Mark mark_;
};

} // namespace db
