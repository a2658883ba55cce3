#pragma once

#include "platform/db/dataset.h"
#include "platform/db/engine.h"

namespace db {

// A whole table with one current row, in the order of its key. Opening reads which
// rows exist (their keys); a row's values are read when first needed and then shown
// as they were read until Refresh. Rows this table writes show what it wrote. Every
// write finds its row by the row's key, as it was when read.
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

private:
    void writeEntry();
    void readKeys();
    bool keysStillRead();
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
    bool followed_ = false;              // the connection can tell, for this table
    bool keysAsRead_ = false;            // keys_ is what was read plus ownAdded_
    std::vector<std::int64_t> ownAdded_; // rows this table added since, where shown
    engine::ChangeWatch::Mark mark_;
};

} // namespace db
