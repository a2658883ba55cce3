#pragma once

#include "platform/db/dataset.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace db {

// The rows of one table whose keys the caller found by other means, in the caller's
// order, for reading. Opening reads the first block of rows at once; the others are
// read a block at a time when first shown, each with its values at that moment. A row
// deleted meanwhile shows empty, never as another row.
class KeyedRows : public DataSet {
    Q_OBJECT
public:
    // `table` and its whole-number key column `keyColumn`.
    KeyedRows(Connection* connection, const QString& table, const QString& keyColumn,
              QObject* parent = nullptr);

    // The rows the next Open shows, each key once; that Open takes them.
    void SetKeys(std::vector<std::int64_t> keys) { wanted_ = std::move(keys); }

    void Open() override;

protected:
    QString displayName() const override { return table_; }
    std::unordered_map<std::int64_t, Row> readRows(const std::vector<std::int64_t>& keys) override;

private:
    // Every column of the rows with these keys (none: only the columns).
    QSqlQuery select(const std::vector<std::int64_t>& keys) const;

    QString table_;
    QString keyColumn_;
    int keyIndex_ = -1;
    std::vector<std::int64_t> wanted_;
};

} // namespace db
