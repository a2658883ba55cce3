#include "platform/db/table.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QPointer>
#include <QSqlIndex>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

namespace db {

Table::Table(Connection* connection, const QString& tableName, QObject* parent)
    : DataSet(connection, parent), table_(tableName) {}

void Table::Open() {
    if (Active())
        return;
    QSqlQuery q = runStatement(
        connection_, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(engine::quoteName(table_)));
    setColumns(q.record());
    q.finish();
    // Rows are told apart by their key alone, as a database server would.
    const QSqlIndex key = connection_->database().primaryIndex(table_);
    keyColumn_ = key.count() == 1 ? FieldIndex(key.fieldName(0)) : -1;
    if (keyColumn_ < 0 || !isIntegerColumn(keyColumn_))
        throw Error(QStringLiteral("%1 tablosunun satırları ayırt edilemiyor: tablonun tek "
                                   "sütunlu, tam sayı bir birincil anahtarı yok.")
                        .arg(table_));
    engine::ChangeWatch* watch = connection_->changes();
    followed_ = watch && watch->follows(table_, names_.at(keyColumn_));
    readKeys();
    afterOpen();
}

QString Table::keyName() const {
    return engine::quoteName(names_.at(keyColumn_));
}

namespace {
// Keys read at opening and at every refresh that reads them again: a window's first
// screens many times over, and every key of a small table (its categories, its staff, a
// small library's books), which is then read whole in one go as before.
constexpr std::size_t kFirstKeys = 8192;
} // namespace

void Table::readKeys() {
    QSqlDatabase database = connection_->database();
    keysAsRead_ = false;
    ownAdded_.clear();
    dropTail();
    // Taken before the read, so that a commit made during it counts as made after.
    engine::ChangeWatch* watch = connection_->changes();
    mark_ = followed_ && watch ? watch->mark(table_) : engine::ChangeWatch::Mark{};
    const std::size_t first = kFirstKeys;
    // The first keys and the largest one, in one statement and so in one snapshot. The
    // rows past the first keys are not counted, which would cost a read of every row:
    // keys are distinct whole numbers, so there are at most as many as the numbers up to
    // the largest, and with numbers given in turn just as many. The grid takes that for
    // its length until it reads the keys there; RecordCount counts them when asked.
    const QString table = engine::quoteName(table_);
    QSqlQuery q = runStatement(
        connection_,
        QStringLiteral("SELECT %1, (SELECT max(%1) FROM %2) FROM %2 ORDER BY %1 LIMIT ?")
            .arg(keyName(), table),
        {}, {QVariant::fromValue<qlonglong>(static_cast<qlonglong>(first) + 1)});
    std::vector<std::int64_t> keys;
    keys.reserve(first + 1);
    std::int64_t largest = 0;
    while (nextRow(q)) {
        const QVariant key = q.value(0);
        const int type = key.isNull() ? QMetaType::UnknownType : key.typeId();
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Short)
            throw Error(QStringLiteral("%1 tablosunda anahtarı boş ya da tam sayı olmayan bir "
                                       "satır var.")
                            .arg(table_));
        keys.push_back(key.toLongLong());
        largest = q.value(1).toLongLong();
    }
    q.finish();
    allKeys_ = keys.size() <= first;
    counted_ = allKeys_;
    if (allKeys_) {
        rows_ = keys.size();
    } else {
        // Bounded so that a view's row number stays a whole number.
        const std::int64_t more =
            std::clamp<std::int64_t>(largest - keys.back(), 0, std::numeric_limits<int>::max() / 2);
        rows_ = keys.size() + static_cast<std::size_t>(more);
    }
    keys_ = std::move(keys);
    lastRead_ = keys_.empty() ? 0 : keys_.back();
    cache_.clear();
    keysAsRead_ = true;
    connection_->engine().copyLogBack(database);
}

void Table::readMoreKeys(std::size_t wanted, std::optional<std::int64_t> upTo) {
    const QString table = engine::quoteName(table_);
    // With the last keys read already, only those before them are read here.
    std::optional<std::int64_t> bound = upTo;
    if (tailFrom_)
        bound = std::min(upTo.value_or(std::numeric_limits<std::int64_t>::max()), *tailFrom_ - 1);
    QVariantList values{QVariant::fromValue<qlonglong>(lastRead_)};
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 > ?").arg(keyName(), table);
    if (bound) {
        sql += QStringLiteral(" AND %1 <= ?").arg(keyName());
        values << QVariant::fromValue<qlonglong>(*bound);
    }
    sql += QStringLiteral(" ORDER BY %1").arg(keyName());
    if ((!upTo || tailFrom_) && wanted > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << QVariant::fromValue<qlonglong>(static_cast<qlonglong>(wanted));
    }
    QSqlDatabase database = connection_->database();
    const std::size_t expected =
        tailFrom_ ? gap_ : (rows_ > keys_.size() ? rows_ - keys_.size() : 0);
    auto more = connection_->engine().columnValues(
        database, sql, {}, values, 0, 0, wanted > 0 ? std::min(wanted, expected) : expected);
    connection_->engine().copyLogBack(database);
    if (!more)
        throw Error(QStringLiteral("%1 tablosunda anahtarı boş ya da tam sayı olmayan bir satır "
                                   "var.")
                        .arg(table_));
    // Keys past the last one read that this table has placed itself (rows it added or
    // re-keyed, shown where they were entered) are there already.
    std::unordered_set<std::int64_t> placed;
    for (const std::int64_t key : keys_)
        if (key > lastRead_)
            placed.insert(key);
    keys_.reserve(keys_.size() + more->size());
    if (tailFrom_) {
        // Between the first keys and the last ones.
        std::size_t added = 0;
        for (const std::int64_t key : *more)
            if (!placed.count(key)) {
                keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(head_ + added), key);
                ++added;
            }
        head_ += added;
        gap_ -= std::min(gap_, added);
        if (!more->empty())
            lastRead_ = more->back();
        if (wanted > 0 && more->size() >= wanted)
            return;
        if (upTo && *upTo < *tailFrom_)
            return;
        // Every key up to the last ones is read: they are the keys read in turn again,
        // and the keys after them come next.
        mergedAt_ = head_;
        lastRead_ = tailLast_;
        tailFrom_.reset();
        head_ = 0;
        gap_ = 0;
        rows_ = keys_.size();
        readMoreKeys(0);
        return;
    }
    for (const std::int64_t key : *more)
        if (!placed.count(key))
            keys_.push_back(key);
    if (!more->empty())
        lastRead_ = more->back();
    if (upTo || (wanted > 0 && more->size() >= wanted))
        return;
    allKeys_ = true;
    // Rows came or went since the count, or fewer were there than the largest key let
    // be: views learn the true number once this read is over.
    if (keys_.size() != rows_)
        announceRows();
}

// After the read that a view's own painting may have asked for is over: the rows'
// number changed, and a current row past the end moves to the last.
void Table::announceRows() {
    QPointer<Table> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->Active())
                return;
            emit self->dataChanged();
            if (self->current_ >= self->rowCountForView()) {
                const int row = self->current_;
                self->current_ = -1;
                self->setCurrent(row);
            }
        },
        Qt::QueuedConnection);
}

void Table::coverKeys(std::size_t count) {
    // With the last keys held, every index is one of the keys held: a position between
    // them is filled by fillGap before it becomes an index.
    while (!allKeys_ && !tailFrom_ && keys_.size() < count) {
        // Nearby, at least as many keys again as are held, so that a walk through the
        // rows costs few statements; near the end, all the rest in one.
        const std::size_t step = std::max(count - keys_.size() + kFirstKeys, keys_.size());
        readMoreKeys(keys_.size() + step >= rows_ ? 0 : step);
    }
}

void Table::countChange(int delta) {
    if (allKeys_)
        return;
    rows_ = delta < 0 && rows_ == 0 ? 0 : rows_ + static_cast<std::size_t>(delta);
}

void Table::clearRows() {
    DataSet::clearRows();
    insertPos_ = -1;
    allKeys_ = true;
    lastRead_ = 0;
    rows_ = 0;
    counted_ = true;
    tailFrom_.reset();
    head_ = 0;
    gap_ = 0;
}

void Table::Refresh() {
    requireActive();
    CheckBrowseMode();
    if (current_ >= 0)
        coverPosition(static_cast<std::size_t>(current_));
    const bool had = current_ >= 0 && static_cast<std::size_t>(current_) < positions();
    const std::int64_t keep = had ? keys_.at(keyIndex(current_)) : 0;
    // The last keys are read again with the row kept, if it is still among them.
    dropTail();
    if (keysStillRead())
        cache_.clear(); // the same rows: only their values are read again, when shown
    else
        readKeys();
    // A row kept current past the first keys (a loan just entered, which a fresh read
    // puts at the end) is shown where a fresh read puts it: with the keys from it to the
    // end, not every key before it, when those are few.
    if (had && !allKeys_ && keep > lastRead_ && !readTail(keep))
        readMoreKeys(0, keep);
    int row = -1;
    if (had && tailFrom_) {
        const auto it =
            std::find(keys_.begin() + static_cast<std::ptrdiff_t>(head_), keys_.end(), keep);
        if (it != keys_.end())
            row = static_cast<int>(static_cast<std::size_t>(it - keys_.begin()) + gap_);
    } else if (had) {
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), keep);
        if (it != keys_.end() && *it == keep)
            row = static_cast<int>(it - keys_.begin());
    }
    if (row < 0)
        row = std::min(current_, rowCountForView() - 1);
    // The old position means nothing in the new row set: views told of it must not read
    // the row there (one between the first keys and the last ones would read them all).
    current_ = -1;
    emit dataChanged();
    setCurrent(row);
}

bool Table::readTail(std::int64_t keep) {
    QSqlDatabase database = connection_->database();
    auto last = connection_->engine().columnValues(
        database,
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1 LIMIT ?")
            .arg(keyName(), engine::quoteName(table_)),
        {},
        {QVariant::fromValue<qlonglong>(keep),
         QVariant::fromValue<qlonglong>(static_cast<qlonglong>(kFirstKeys) + 1)},
        0, 0);
    connection_->engine().copyLogBack(database);
    if (!last)
        throw Error(QStringLiteral("%1 tablosunda anahtarı boş ya da tam sayı olmayan bir satır "
                                   "var.")
                        .arg(table_));
    // Too far from the end, or gone meanwhile: the keys up to it are read instead.
    if (last->empty() || last->size() > kFirstKeys || last->front() != keep)
        return false;
    head_ = keys_.size();
    // As many rows between as the table was taken to have less those held.
    gap_ = rows_ > head_ + last->size() ? rows_ - head_ - last->size() : 0;
    tailFrom_ = keep;
    tailLast_ = last->back();
    keys_.insert(keys_.end(), last->begin(), last->end());
    return true;
}

// Back to the first keys alone; rows this table added among the last ones stay, after
// them, as rows added where they were entered do until a refresh puts them in place.
void Table::dropTail() {
    if (!tailFrom_)
        return;
    std::vector<std::int64_t> own;
    for (std::size_t i = head_; i < keys_.size(); ++i)
        if (std::find(ownAdded_.begin(), ownAdded_.end(), keys_[i]) != ownAdded_.end())
            own.push_back(keys_[i]);
    keys_.resize(head_);
    keys_.insert(keys_.end(), own.begin(), own.end());
    tailFrom_.reset();
    head_ = 0;
    gap_ = 0;
}

std::size_t Table::positions() const {
    return keys_.size() + gap_;
}

void Table::coverPosition(std::size_t position) {
    if (tailFrom_)
        fillGap(position);
    else
        coverKeys(position + 1);
}

// Reads the keys between the first ones and the last ones until `position` is among
// them; the last rows move by as many rows as there turned out to be more or fewer
// between than taken, and so do the current row and the row in entry among them.
void Table::fillGap(std::size_t position) {
    while (tailFrom_ && position >= head_ && position < head_ + gap_) {
        const std::size_t before = head_ + gap_;
        const std::size_t wanted = position + 1 - head_ + kFirstKeys;
        readMoreKeys(wanted >= gap_ ? 0 : wanted);
        moveLastRows(before, tailFrom_ ? head_ + gap_ : mergedAt_);
    }
}

// The last rows, which began at position `before`, begin at `after` now.
void Table::moveLastRows(std::size_t before, std::size_t after) {
    if (after == before)
        return;
    const auto move = [&](int& row) {
        if (row >= 0 && static_cast<std::size_t>(row) >= before)
            row = static_cast<int>(static_cast<std::size_t>(row) - before + after);
    };
    move(current_);
    if (state_ == State::Insert)
        move(insertPos_);
    announceRows();
}

void Table::insertKey(std::size_t position, std::int64_t key) {
    if (tailFrom_ && position < head_ + gap_) {
        keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(std::min(position, head_)), key);
        ++head_;
        return;
    }
    keys_.insert(
        keys_.begin() + static_cast<std::ptrdiff_t>(std::min(position - gap_, keys_.size())), key);
}

bool Table::eraseKey(std::int64_t key) {
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    if (it == keys_.end())
        return false;
    if (tailFrom_ && static_cast<std::size_t>(it - keys_.begin()) < head_)
        --head_;
    keys_.erase(it);
    return true;
}

// Puts the rows this table added where a fresh read would show them (they show where
// they were entered until then), takes in the rows others added or removed when the
// engine can tell each one, and tells whether keys_ is now what a fresh read would
// give.
bool Table::keysStillRead() {
    engine::ChangeWatch* watch = connection_->changes();
    if (!keysAsRead_ || !followed_ || !watch)
        return false;
    // All of them out first, then each into its place: several entered one after
    // another stand in the order they were entered, not in the keys' order.
    for (const std::int64_t key : ownAdded_) {
        const auto at = std::find(keys_.begin(), keys_.end(), key);
        if (at == keys_.end())
            return false;
        keys_.erase(at);
    }
    for (const std::int64_t key : ownAdded_)
        keys_.insert(std::lower_bound(keys_.begin(), keys_.end(), key), key);
    engine::ChangeWatch::Moves moves;
    if (!watch->keysKept(mark_, table_, keys_, ownAdded_.size(), &moves, allKeys_))
        return false;
    // Rows other desks added or removed one by one, where the engine knows them; while
    // not every key is read, one past the last read comes with the keys after it.
    for (const std::int64_t key : moves.removed) {
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (at != keys_.end() && *at == key) {
            keys_.erase(at);
            countChange(-1);
        }
    }
    for (const std::int64_t key : moves.added) {
        countChange(+1);
        if (allKeys_ || key <= lastRead_)
            keys_.insert(std::lower_bound(keys_.begin(), keys_.end(), key), key);
    }
    if (!allKeys_)
        keys_.erase(std::upper_bound(keys_.begin(), keys_.end(), lastRead_), keys_.end());
    watch->advance(mark_, table_);
    ownAdded_.clear();
    return true;
}

int Table::exactRowCount() {
    if (tailFrom_ && !counted_) {
        // The rows between the first keys and the last ones.
        QSqlQuery q = runStatement(connection_,
                                   QStringLiteral("SELECT count(*) FROM %1 WHERE %2 > ? AND %2 < ?")
                                       .arg(engine::quoteName(table_), keyName()),
                                   {},
                                   {QVariant::fromValue<qlonglong>(lastRead_),
                                    QVariant::fromValue<qlonglong>(*tailFrom_)});
        const qlonglong between = nextRow(q) ? std::max<qlonglong>(q.value(0).toLongLong(), 0) : 0;
        q.finish();
        QSqlDatabase database = connection_->database();
        connection_->engine().copyLogBack(database);
        const std::size_t before = head_ + gap_;
        gap_ = static_cast<std::size_t>(between);
        counted_ = true;
        moveLastRows(before, head_ + gap_);
    } else if (!allKeys_ && !counted_) {
        // The rows past the keys read, counted now that the number itself is wanted;
        // rows this table added there are among them.
        QSqlQuery q = runStatement(connection_,
                                   QStringLiteral("SELECT count(*) FROM %1 WHERE %2 > ?")
                                       .arg(engine::quoteName(table_), keyName()),
                                   {}, {QVariant::fromValue<qlonglong>(lastRead_)});
        const qlonglong past = nextRow(q) ? std::max<qlonglong>(q.value(0).toLongLong(), 0) : 0;
        q.finish();
        QSqlDatabase database = connection_->database();
        connection_->engine().copyLogBack(database);
        const auto read = static_cast<std::size_t>(std::count_if(
            keys_.begin(), keys_.end(), [this](std::int64_t key) { return key <= lastRead_; }));
        const std::size_t rows = read + static_cast<std::size_t>(past);
        counted_ = true;
        if (rows != rows_) {
            rows_ = rows;
            announceRows();
        }
    }
    return rowCountForView();
}

int Table::rowCountForView() {
    const std::size_t rows = tailFrom_  ? positions()
                             : allKeys_ ? keys_.size()
                                        : std::max(rows_, keys_.size());
    return static_cast<int>(rows) + (state_ == State::Insert ? 1 : 0);
}

std::size_t Table::keyIndex(int row) {
    if (state_ == State::Insert && row > insertPos_)
        --row;
    const auto position = static_cast<std::size_t>(row);
    if (!tailFrom_ || row < 0)
        return position;
    fillGap(position);
    return tailFrom_ && position >= head_ + gap_ ? position - gap_ : position;
}

QVariant Table::storedValue(int row, int column) {
    if (state_ == State::Insert && row == insertPos_)
        return buffer_.at(column);
    return keyedRow(keyIndex(row)).at(static_cast<std::size_t>(column));
}

std::unordered_map<std::int64_t, DataSet::Row>
Table::readRows(const std::vector<std::int64_t>& keys) {
    std::unordered_map<std::int64_t, Row> rows;
    if (keys.empty())
        return rows;
    QVariantList values;
    QStringList marks;
    for (std::int64_t k : keys) {
        values << QVariant::fromValue<qlonglong>(k);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                            .arg(engine::quoteName(table_), keyName(), marks.join(','));
    QSqlDatabase database = connection_->database();
    if (auto all = connection_->engine().allRows(database, sql, {}, values)) {
        for (Row& row : *all)
            rows[row.at(static_cast<std::size_t>(keyColumn_)).toLongLong()] = std::move(row);
        return rows;
    }
    QSqlQuery q = runStatement(connection_, sql, {}, values);
    while (nextRow(q)) {
        Row row = readCurrentRow(q);
        const std::int64_t key = row.at(static_cast<std::size_t>(keyColumn_)).toLongLong();
        rows[key] = std::move(row);
    }
    return rows;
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
    // The new row goes among keys read: before the current row's key.
    coverPosition(static_cast<std::size_t>(insertPos_));
    insertPos_ = std::min(insertPos_, static_cast<int>(positions()));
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
    if (keys_.empty()) {
        // Changing an empty table starts a new row, as data-aware forms do.
        Insert();
        return;
    }
    buffer_ = keyedRow(keyIndex(current_));
    if (keyIndex(current_) >= keys_.size())
        throw Error(QStringLiteral("Bu kayıt başka bir kullanıcı tarafından silinmiş (%1). "
                                   "Tabloyu yenileyin.")
                        .arg(table_));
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
    if (BeforePost)
        BeforePost(*this);
    if (!PostInTransaction) {
        writeEntry();
        return;
    }
    std::optional<WriteTransaction> own;
    if (!connection_->transaction())
        own.emplace(connection_);
    bool written = false;
    PostInTransaction(*this, [this, &written] {
        if (written)
            return;
        written = true;
        writeEntry();
    });
    // A hook that stopped nothing and wrote nothing leaves the write to the Post.
    if (!written)
        writeEntry();
    if (own)
        own->Commit();
}

// The row's own statement, and the row back to browsing.
void Table::writeEntry() {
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
    // Each statement runs to its end: when it returns the row is in the file. On any
    // failure the row stays in entry with what was typed.
    if (state_ == State::Insert) {
        QString sql;
        if (columns.isEmpty()) {
            sql =
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, keyName());
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                      .arg(table, columns.join(QStringLiteral(", ")), marks.join(','), keyName());
        }
        const QList<QVariantList> made = runWrite(connection_, sql, {}, values);
        if (made.size() != 1)
            throw Error(QStringLiteral("Yeni kayıt %1 tablosuna eklenemedi.").arg(table_));
        const std::int64_t key = made.first().value(0).toLongLong();
        rememberEntry(key, -1);
        placeNewRow(key);
        return;
    }
    const std::size_t index = keyIndex(current_);
    const std::int64_t key = keys_.at(index);
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& column : columns)
            sets << column + QStringLiteral(" = ?");
        values << QVariant::fromValue<qlonglong>(key);
        // The key comes back: changing the key column changes it.
        const QList<QVariantList> changed =
            runWrite(connection_,
                     QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? RETURNING %3")
                         .arg(table, sets.join(QStringLiteral(", ")), keyName()),
                     {}, values);
        if (changed.isEmpty())
            throw Error(QStringLiteral("Değişiklik kaydedilemedi: bu kayıt başka bir kullanıcı "
                                       "tarafından silinmiş (%1). Tabloyu yenileyin.")
                            .arg(table_));
        const std::int64_t now = changed.first().value(0).toLongLong();
        rememberEntry(key, now);
        if (now != key)
            keysAsRead_ = false;
        cache_.erase(key);
        cache_.erase(now);
        keys_.at(index) = now;
    }
    buffer_.clear();
    modified_ = false;
    setState(State::Browse);
    emit rowChanged(current_);
}

void Table::placeNewRow(std::int64_t key) {
    const int row = insertPos_;
    ownAdded_.push_back(key);
    insertKey(static_cast<std::size_t>(row), key);
    countChange(+1);
    cache_.erase(key); // read as stored, with what the engine filled in, when shown
    insertPos_ = -1;
    buffer_.clear();
    modified_ = false;
    setState(State::Browse);
    emit dataChanged();
    current_ = row;
    emit currentChanged(current_);
}

void Table::ShowStoredEntry(std::int64_t key) {
    requireActive();
    if (state_ != State::Insert)
        throw Error(QStringLiteral("Gösterilecek yeni bir kayıt yok: %1 tablosunda eklenen bir "
                                   "kayıt bulunmuyor.")
                        .arg(table_));
    placeNewRow(key);
}

// Inside a write transaction: should it not commit, the row goes back into entry as
// it was before this Post, with what was typed. `now` is the key after a change (-1
// after adding).
void Table::rememberEntry(std::int64_t key, std::int64_t now) {
    WriteTransaction* tx = connection_->transaction();
    if (!tx)
        return;
    QPointer<Table> self(this);
    tx->onRollback([self, key, now, state = state_, row = current_, insertPos = insertPos_,
                    buffer = buffer_, changed = changed_] {
        if (!self)
            return;
        Table& t = *self;
        t.keysAsRead_ = false;
        // Whatever it shows now, the row it posted goes back to entry.
        if (t.state_ == State::Insert || t.state_ == State::Edit)
            t.Cancel();
        if (state == State::Insert) {
            if (t.eraseKey(key))
                t.countChange(-1);
            t.cache_.erase(key);
            t.insertPos_ = std::min<int>(insertPos, static_cast<int>(t.positions()));
        } else {
            const auto it = std::find(t.keys_.begin(), t.keys_.end(), now);
            if (it != t.keys_.end())
                *it = key;
            t.cache_.erase(key);
            t.cache_.erase(now);
        }
        t.buffer_ = buffer;
        t.changed_ = changed;
        t.modified_ = true;
        t.setState(state);
        emit t.dataChanged();
        t.current_ = -1;
        t.setCurrent(state == State::Insert ? t.insertPos_ : row);
    });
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
    if (rowCountForView() == 0)
        throw Error(QStringLiteral("Silinecek kayıt yok: %1 tablosu boş.").arg(table_));
    coverPosition(static_cast<std::size_t>(current_));
    const std::size_t index = keyIndex(current_);
    if (index >= keys_.size())
        throw Error(QStringLiteral("Bu kayıt başka bir kullanıcı tarafından silinmiş (%1). "
                                   "Tabloyu yenileyin.")
                        .arg(table_));
    const std::int64_t key = keys_.at(index);
    // A row another copy deleted already is simply gone: nothing else is touched.
    runWrite(
        connection_,
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(engine::quoteName(table_), keyName()), {},
        {QVariant::fromValue<qlonglong>(key)});
    if (WriteTransaction* tx = connection_->transaction()) {
        QPointer<Table> self(this);
        tx->onRollback([self, index, key, row = current_] {
            if (!self)
                return;
            self->keysAsRead_ = false;
            self->insertKey(static_cast<std::size_t>(std::max(row, 0)), key);
            self->countChange(+1);
            self->cache_.erase(key);
            emit self->dataChanged();
            self->current_ = -1;
            self->setCurrent(row);
        });
    }
    keysAsRead_ = false;
    if (tailFrom_ && index < head_)
        --head_;
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
    countChange(-1);
    cache_.erase(key);
    const int row = current_;
    emit dataChanged();
    current_ = -1;
    setCurrent(row);
}

} // namespace db
