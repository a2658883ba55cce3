#pragma once

#include "platform/db/dataset.h"
#include "platform/db/engine.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace db {

// A whole table with one current row, as it was when opened or last refreshed.
// Opening reads only which rows exist; their values are read a block at a time when
// first needed, from a snapshot of the file taken at that same moment, so a row shows
// what it held then until Refresh. Rows this table writes show what it wrote.
class Table : public DataSet {
    Q_OBJECT
public:
    Table(Connection* connection, const QString& tableName, QObject* parent = nullptr);

    const QString& TableName() const { return table_; }
    void Open() override;
    void Refresh();

    int rowCountForView() override;
    bool hasRow(int row) override { return row >= 0 && row < rowCountForView(); }
    bool CanModify() const override { return true; }
    void Insert() override;
    void Edit() override;
    void Post() override;
    void Delete() override;
    void Cancel() override;

    // Rows whose values are held in memory (for measurements).
    std::size_t cachedRows() const { return cache_.size(); }

protected:
    QVariant storedValue(int row, int column) override;
    void clearRows() override;
    QString displayName() const override { return table_; }

private:
    using Row = std::vector<QVariant>;
    std::int64_t locatorAt(int row) const;
    const Row& rowAt(int row);
    void fetchBlock(int row);
    void rereadRow(std::int64_t locator);
    QVariant bindable(int column, const QVariant& value) const;

    QString table_;
    std::unique_ptr<engine::Snapshot> snapshot_;
    std::vector<std::int64_t> locators_; // positions -> rows of the table
    std::unordered_map<std::int64_t, Row> cache_;
    int insertPos_ = -1;
};

} // namespace db
