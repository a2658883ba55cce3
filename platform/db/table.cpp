#include "platform/db/table.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace db {

namespace {
constexpr int kBlock = 128; // rows read per round trip when a grid or a move needs them
} // namespace

Table::Table(Connection* connection, const QString& tableName, QObject* parent)
    : DataSet(connection, parent), table_(tableName) {}

void Table::Open() {
    if (Active())
        return;
    QSqlQuery q = runStatement(
        connection_, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(engine::quoteName(table_)));
    setColumns(q.record());
    snapshot_ = std::make_unique<engine::Snapshot>(connection_->path());
    QSqlDatabase database = snapshot_->database();
    locators_ = engine::tableLocators(database, table_);
    cache_.clear();
    afterOpen();
}

void Table::clearRows() {
    snapshot_.reset();
    locators_.clear();
    locators_.shrink_to_fit();
    cache_.clear();
    insertPos_ = -1;
}

void Table::Refresh() {
    requireActive();
    CheckBrowseMode();
    const std::int64_t keep = current_ >= 0 ? locatorAt(current_) : -1;
    snapshot_->Renew();
    QSqlDatabase database = snapshot_->database();
    locators_ = engine::tableLocators(database, table_);
    cache_.clear();
    emit dataChanged();
    const auto it = std::lower_bound(locators_.begin(), locators_.end(), keep);
    const int row = (it != locators_.end() && *it == keep)
                        ? static_cast<int>(it - locators_.begin())
                        : std::min(current_, static_cast<int>(locators_.size()) - 1);
    current_ = -1; // the old position means nothing in the new row set
    setCurrent(row);
}

int Table::rowCountForView() {
    return static_cast<int>(locators_.size()) + (state_ == State::Insert ? 1 : 0);
}

std::int64_t Table::locatorAt(int row) const {
    if (state_ == State::Insert) {
        if (row == insertPos_)
            return -1;
        if (row > insertPos_)
            --row;
    }
    return locators_.at(static_cast<std::size_t>(row));
}

QVariant Table::storedValue(int row, int column) {
    if (state_ == State::Insert && row == insertPos_)
        return buffer_.at(column);
    return rowAt(row).at(column);
}

const Table::Row& Table::rowAt(int row) {
    const std::int64_t locator = locatorAt(row);
    auto it = cache_.find(locator);
    if (it == cache_.end()) {
        fetchBlock(row);
        it = cache_.find(locator);
    }
    return it->second;
}

// Reads the block of rows around `row` that is not in memory yet.
void Table::fetchBlock(int row) {
    const int start = row - row % kBlock;
    const int end = std::min(start + kBlock, rowCountForView());
    QVariantList wanted;
    QStringList marks;
    for (int r = start; r < end; ++r) {
        const std::int64_t locator = locatorAt(r);
        if (locator < 0 || cache_.count(locator))
            continue;
        wanted << QVariant::fromValue<qlonglong>(locator);
        marks << QStringLiteral("?");
    }
    if (wanted.isEmpty())
        return;
    const QString loc = engine::rowLocator();
    QSqlQuery q = runStatement(snapshot_->database(),
                               QStringLiteral("SELECT %1, * FROM %2 WHERE %1 IN (%3)")
                                   .arg(loc, engine::quoteName(table_), marks.join(',')),
                               {}, wanted);
    const int columns = FieldCount();
    while (q.next()) {
        Row values(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            values[static_cast<std::size_t>(c)] = q.value(c + 1);
        cache_[q.value(0).toLongLong()] = std::move(values);
    }
    // A row another program deleted since opening shows as empty until Refresh.
    for (const QVariant& locator : wanted)
        cache_.try_emplace(locator.toLongLong(), Row(static_cast<std::size_t>(columns)));
}

void Table::rereadRow(std::int64_t locator) {
    cache_.erase(locator);
    const QString loc = engine::rowLocator();
    QSqlQuery q = runStatement(
        connection_,
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(engine::quoteName(table_), loc), {},
        {QVariant::fromValue<qlonglong>(locator)});
    Row values(static_cast<std::size_t>(FieldCount()));
    if (q.next())
        for (int c = 0; c < FieldCount(); ++c)
            values[static_cast<std::size_t>(c)] = q.value(c);
    cache_[locator] = std::move(values);
}

// What goes to the engine for a typed value: an empty text is no value in a number
// column, a whole-number text becomes the number, anything else is left for the
// engine to refuse.
QVariant Table::bindable(int column, const QVariant& value) const {
    if (!integer_.value(column) || value.isNull())
        return value;
    qlonglong n = 0;
    bool number = false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.isEmpty())
            return QVariant();
        n = text.toLongLong(&number);
    } else {
        n = value.toLongLong(&number);
    }
    if (!number)
        return value;
    // Whole numbers are 32-bit: refuse here what would wrap when read back.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("%1.%2 alanına -2147483648 ile 2147483647 arasında bir tam "
                                   "sayı girilebilir.")
                        .arg(table_, names_.at(column)));
    return n;
}

void Table::Insert() {
    requireActive();
    CheckBrowseMode();
    insertPos_ = std::max(current_, 0);
    buffer_.assign(static_cast<std::size_t>(FieldCount()), QVariant());
    changed_.assign(static_cast<std::size_t>(FieldCount()), false);
    modified_ = false;
    setState(State::Insert);
    current_ = insertPos_;
    bof_ = eof_ = false;
    emit dataChanged();
    emit currentChanged(current_);
}

void Table::Edit() {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (locators_.empty()) {
        // Changing an empty table starts a new row, as data-aware forms do.
        Insert();
        return;
    }
    const Row& row = rowAt(current_);
    buffer_ = row;
    changed_.assign(static_cast<std::size_t>(FieldCount()), false);
    modified_ = false;
    setState(State::Edit);
    emit rowChanged(current_);
}

void Table::Post() {
    requireActive();
    if (state_ != State::Insert && state_ != State::Edit)
        throw Error(QStringLiteral("Kaydedilecek bir kayıt yok: %1 tablosunda eklenen ya da "
                                   "düzenlenen bir kayıt bulunmuyor.")
                        .arg(table_));
    QStringList columns;
    QVariantList values;
    for (int c = 0; c < FieldCount(); ++c) {
        if (!changed_.at(static_cast<std::size_t>(c)))
            continue;
        columns << engine::quoteName(names_.at(c));
        values << bindable(c, buffer_.at(static_cast<std::size_t>(c)));
    }
    const QString table = engine::quoteName(table_);
    if (state_ == State::Insert) {
        QSqlQuery q;
        if (columns.isEmpty()) {
            q = runStatement(connection_,
                             QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            q = runStatement(connection_,
                             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, columns.join(QStringLiteral(", ")), marks.join(',')),
                             {}, values);
        }
        const std::int64_t locator = q.lastInsertId().toLongLong();
        locators_.insert(locators_.begin() + insertPos_, locator);
        const int row = insertPos_;
        insertPos_ = -1;
        rereadRow(locator);
        buffer_.clear();
        modified_ = false;
        setState(State::Browse);
        emit dataChanged();
        current_ = row;
        emit currentChanged(current_);
        return;
    }
    const std::int64_t locator = locatorAt(current_);
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& column : columns)
            sets << column + QStringLiteral(" = ?");
        values << QVariant::fromValue<qlonglong>(locator);
        // The row's locator comes back: changing a key column may change it.
        QSqlQuery q =
            runStatement(connection_,
                         QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? RETURNING %3")
                             .arg(table, sets.join(QStringLiteral(", ")), engine::rowLocator()),
                         {}, values);
        if (!q.next())
            throw Error(QStringLiteral("Değişiklik kaydedilemedi: bu kayıt başka bir kullanıcı "
                                       "tarafından silinmiş (%1). Tabloyu yenileyin.")
                            .arg(table_));
        const std::int64_t now = q.value(0).toLongLong();
        q.finish();
        if (now != locator) {
            cache_.erase(locator);
            locators_.at(static_cast<std::size_t>(current_)) = now;
        }
        rereadRow(now);
    }
    buffer_.clear();
    modified_ = false;
    setState(State::Browse);
    emit rowChanged(current_);
}

void Table::Cancel() {
    if (state_ == State::Insert) {
        const int row = insertPos_;
        insertPos_ = -1;
        buffer_.clear();
        modified_ = false;
        setState(State::Browse);
        emit dataChanged();
        current_ = -1;
        setCurrent(row);
    } else if (state_ == State::Edit) {
        buffer_.clear();
        modified_ = false;
        setState(State::Browse);
        emit rowChanged(current_);
    }
}

void Table::Delete() {
    requireActive();
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    if (state_ == State::Edit)
        Cancel();
    if (locators_.empty())
        throw Error(QStringLiteral("Silinecek kayıt yok: %1 tablosu boş.").arg(table_));
    const std::int64_t locator = locatorAt(current_);
    runStatement(connection_,
                 QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                     .arg(engine::quoteName(table_), engine::rowLocator()),
                 {}, {QVariant::fromValue<qlonglong>(locator)});
    locators_.erase(locators_.begin() + current_);
    cache_.erase(locator);
    const int row = current_;
    emit dataChanged();
    current_ = -1;
    setCurrent(row);
}

} // namespace db
