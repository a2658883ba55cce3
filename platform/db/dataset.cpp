/*
 * Keeps a cursor over rows, one row in entry and a cache of rows read by key. A Field is a handle
 * on a data set and a column: its reads go through currentValue to valueAt, which takes the entry
 * buffer for the row being inserted or edited and the stored row otherwise, and its writes go
 * through SetValue to setCurrentValue, which needs an entry in progress. Before the cursor leaves
 * a row, CheckBrowseMode posts a changed entry or cancels an untouched one. Insert, Edit, Post and
 * Delete as written here refuse with a read-only error. DataSource passes on the signals of one
 * data set at a time.
 */
#include "platform/db/dataset.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"

#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace db {

// ---- Field ----

QString Field::FieldName() const {
    return ds_->names_.value(index_);
}

QVariant Field::Value() const {
    return ds_->currentValue(index_);
}

bool Field::IsNull() const {
    return Value().isNull();
}

QString Field::AsString() const {
    const QVariant v = Value();
    return v.isNull() ? QString() : v.toString();
}

// Null and empty text read as 0, and anything else that is no 32-bit whole number is an Error. A
// stored fraction takes the text path: 2.5 becomes "2.5", which toInt refuses.
int Field::AsInteger() const {
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: {
        // Whole numbers are 32-bit; a larger stored value must not wrap silently.
        const qlonglong n = v.toLongLong();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw Error(QStringLiteral("%1 değeri 32 bitlik bir tam sayıya sığmıyor (alan: %2).")
                            .arg(n)
                            .arg(FieldName()));
        return static_cast<int>(n);
    }
    default:
        break;
    }
    const QString text = v.toString();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw Error(
            QStringLiteral("'%1' geçerli bir tam sayı değil (alan: %2).").arg(text, FieldName()));
    return n;
}

namespace {

// Names, titles and addresses are one line each: a control character pasted or sent
// into a text (a NUL that would cut it short for other programs, a line break no box
// can show) is never stored. Line breaks and tabs become a space, so the words on
// either side stay apart; the other control characters are dropped.
QVariant withoutControls(const QVariant& value) {
    // Numbers, dates and byte arrays pass untouched. A null string has no characters to find fault
    // with below, so it stays null rather than turning into an empty text.
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const auto breaks = [](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    // The Unicode line and paragraph separators are not in the Other_Control category, so breaks
    // has to be asked as well.
    const auto control = [&](QChar c) { return c.category() == QChar::Other_Control || breaks(c); };
    if (std::none_of(text.begin(), text.end(), control))
        return value;
    QString kept;
    kept.reserve(text.size());
    // "a\r\nb" becomes "a b": the return is skipped and the line feed gives the space. Two line
    // feeds in a row give two spaces.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A Windows line end is one break, not two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (!control(c))
            kept.append(c);
        else if (breaks(c))
            kept.append(u' ');
    }
    return kept;
}

} // namespace

void Field::SetValue(const QVariant& value) {
    ds_->setCurrentValue(index_, withoutControls(value));
}

// Goes through SetValue, so text set this way loses its control characters too.
void Field::SetAsString(const QString& text) {
    SetValue(text);
}

void Field::SetAsInteger(int value) {
    SetValue(value);
}

// ---- DataSet ----

DataSet::DataSet(Connection* connection, QObject* parent)
    : QObject(parent), connection_(connection) {}

DataSet::~DataSet() = default;

// The keys and cached rows of an open set were read on its present connection, so that can be
// changed only while the set is closed.
void DataSet::setConnection(Connection* connection) {
    if (Active())
        throw Error(QStringLiteral("Açık bir veri kümesinin bağlantısı değiştirilemez."));
    connection_ = connection;
}

// An entry in progress is dropped here, not posted. Everything is emptied before the signals go
// out, so a listener that looks at the set finds it closed.
void DataSet::Close() {
    if (!Active())
        return;
    clearRows();
    buffer_.clear();
    changed_.clear();
    modified_ = false;
    current_ = -1;
    bof_ = eof_ = true;
    setState(State::Inactive);
    emit dataChanged();
    emit currentChanged(current_);
}

// Fills names_ and integer_ side by side, so one column index serves both.
void DataSet::setColumns(const QSqlRecord& record) {
    names_.clear();
    integer_.clear();
    for (int i = 0; i < record.count(); ++i) {
        names_ << record.fieldName(i);
        const int type = record.field(i).metaType().id();
        integer_ << (type == QMetaType::Int || type == QMetaType::LongLong ||
                     type == QMetaType::UInt || type == QMetaType::ULongLong);
    }
}

void DataSet::setState(State state) {
    // The reason for a hold belongs to one entry. It is cleared before the early return below, so
    // it goes even when the state stays the same.
    if (state != State::Insert && state != State::Edit)
        holdWhy_.clear();
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void DataSet::afterOpen() {
    // With the cursor at -1 first, setCurrent(0) sees a change and emits currentChanged even if
    // the set stood on row 0 before. In an empty set the cursor stays at -1 and that signal is not
    // sent.
    current_ = -1;
    setState(State::Browse);
    emit dataChanged();
    setCurrent(0);
    bof_ = true;
}

void DataSet::requireActive() const {
    if (!Active())
        throw Error(QStringLiteral("Veri kümesi kapalı: %1").arg(displayName()));
}

void DataSet::readOnly() const {
    throw Error(QStringLiteral("Bu veri kümesi yalnızca okunabilir: %1").arg(displayName()));
}

// Brings any row into range: with 5 rows, -3 lands on 0 and 9 on 4; an empty set gives -1. Both
// end marks are cleared whenever there is a row, so callers that want bof_ or eof_ raised must set
// it after this call.
void DataSet::setCurrent(int row) {
    int target = std::max(row, 0);
    if (!hasRow(target))
        target = rowCountForView() - 1;
    bof_ = eof_ = (target < 0);
    if (target == current_)
        return;
    current_ = target;
    emit currentChanged(current_);
}

// The way out of an entry for every move of the cursor. A hold or a failing Post throws, which
// stops the caller before it changes current_.
void DataSet::CheckBrowseMode() {
    if (state_ != State::Insert && state_ != State::Edit)
        return;
    if (!holdWhy_.isEmpty())
        throw Error(holdWhy_);
    if (modified_)
        Post();
    else
        Cancel();
}

// Until the entry ends, CheckBrowseMode throws `why` instead of posting or cancelling. Without an
// entry the call does nothing.
void DataSet::holdEntry(const QString& why) {
    if (state_ == State::Insert || state_ == State::Edit)
        holdWhy_ = why;
}

void DataSet::First() {
    requireActive();
    CheckBrowseMode();
    setCurrent(0);
    bof_ = true;
}

void DataSet::Last() {
    requireActive();
    CheckBrowseMode();
    setCurrent(rowCountForView() - 1);
    eof_ = true;
}

void DataSet::Next() {
    requireActive();
    CheckBrowseMode();
    // On the last row the cursor stays and eof_ is raised: with 3 rows, two calls after First
    // reach row 2 and the third sets eof_, so a loop that runs until eof_ also visits the last
    // row. In an empty set both marks stay true.
    if (hasRow(current_ + 1)) {
        setCurrent(current_ + 1);
    } else {
        bof_ = current_ < 0;
        eof_ = true;
    }
}

void DataSet::Prior() {
    requireActive();
    CheckBrowseMode();
    if (current_ > 0) {
        setCurrent(current_ - 1);
    } else {
        eof_ = current_ < 0;
        bof_ = true;
    }
}

// A move to the current row leaves its entry open. With an untouched new row at 2, MoveTo(5) aims
// at 4, where the wanted row stands once the new one is gone.
void DataSet::MoveTo(int row) {
    requireActive();
    if (row == current_)
        return;
    // Dropping an untouched new row moves every later row up by one.
    if (state_ == State::Insert && !modified_ && current_ >= 0 && row > current_)
        --row;
    CheckBrowseMode();
    setCurrent(row);
}

int DataSet::RecordCount() {
    requireActive();
    return exactRowCount();
}

bool DataSet::IsEmpty() {
    requireActive();
    return !hasRow(0);
}

// Letter case is ignored without regard to the system's language. Of two columns with the same
// name the first is found; -1 means there is none.
int DataSet::FieldIndex(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::Fields(int index) {
    requireActive();
    if (index < 0 || index >= names_.size())
        throw Error(QStringLiteral("%1 numaralı alan yok: %2").arg(index).arg(displayName()));
    return Field(this, index);
}

Field DataSet::FieldByName(const QString& name) {
    requireActive();
    const int index = FieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Alan bulunamadı: %1 (%2)").arg(name, displayName()));
    return Field(this, index);
}

// A row or column out of range, or a closed set, gives an invalid value rather than an Error. For
// the row in entry the buffer answers, so what was typed shows before it is saved.
QVariant DataSet::valueAt(int row, int column) {
    if (!Active() || row < 0 || column < 0 || column >= names_.size() || !hasRow(row))
        return {};
    if (row == current_ && (state_ == State::Insert || state_ == State::Edit))
        return buffer_.at(column);
    return storedValue(row, column);
}

QVariant DataSet::storedValue(int row, int column) {
    return keyedRow(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

// Resetting readEnd_ and readStreak_ along with the cache keeps the block sizes of an earlier walk
// from carrying over to the new rows.
void DataSet::clearRows() {
    keys_.clear();
    keys_.shrink_to_fit();
    cache_.clear();
    readEnd_ = 0;
    readStreak_ = 0;
}

// Turns a position into a key and the key into a cached row, reading a block around it when it is
// missing. A position past the last key gives emptyRow_, which is shared and filled anew for each
// such call. References end with clearRows, so callers should copy what they keep.
const DataSet::Row& DataSet::keyedRow(std::size_t index) {
    coverKeys(index + 1);
    if (index >= keys_.size()) {
        emptyRow_.assign(static_cast<std::size_t>(FieldCount()), QVariant());
        return emptyRow_;
    }
    if (auto it = cache_.find(keys_[index]); it != cache_.end())
        return it->second;
    // Rounds down to the start of a block: with blocks of 128, row 300 is read from 256 on.
    const std::size_t start = index - index % kBlock;
    // A walk (each read starting where the last ended) reads 128, 128, 256, 512, then
    // 1024 rows at a time: a pass over 100 000 rows costs about a hundred statements,
    // not eight hundred.
    readStreak_ = start == readEnd_ ? readStreak_ + 1 : 0;
    // Streaks of 0 and 1 read one block, 2 reads two, 3 reads four, and 4 or more reads eight. A
    // jump elsewhere resets the streak and is back to one block.
    const std::size_t span = static_cast<std::size_t>(kBlock)
                             << std::min(std::max(readStreak_ - 1, 0), 3);
    coverKeys(start + span);
    if (index >= keys_.size()) { // the keys were read anew, and fewer
        emptyRow_.assign(static_cast<std::size_t>(FieldCount()), QVariant());
        return emptyRow_;
    }
    // The key is taken only now, and the cache asked again, because coverKeys may have put another
    // key at this position.
    const std::int64_t key = keys_[index];
    if (auto it = cache_.find(key); it != cache_.end())
        return it->second;
    const std::size_t end = std::min(start + span, keys_.size());
    readEnd_ = end;
    // Rows already in the cache are left out, so only the gaps of the span are read.
    std::vector<std::int64_t> wanted;
    for (std::size_t i = start; i < end; ++i)
        if (!cache_.count(keys_[i]))
            wanted.push_back(keys_[i]);
    // Nothing is kept of a read that failed: the next look tries again.
    std::unordered_map<std::int64_t, Row> read = readRows(wanted);
    QSqlDatabase database = connection_->database();
    engine::of(database).copyLogBack(database);
    // A key that readRows did not bring back is cached as a row of nulls, so it is not asked for
    // again at every look. The key asked for was not cached and lies within the span, so it is
    // among these and the lookup below finds it.
    for (std::int64_t k : wanted) {
        auto it = read.find(k);
        cache_[k] =
            it != read.end() ? std::move(it->second) : Row(static_cast<std::size_t>(FieldCount()));
    }
    return cache_.at(key);
}

DataSet::Row DataSet::readCurrentRow(const QSqlQuery& query) const {
    Row values(static_cast<std::size_t>(FieldCount()));
    for (int c = 0; c < FieldCount(); ++c)
        values[static_cast<std::size_t>(c)] = query.value(c);
    return values;
}

QVariant DataSet::currentValue(int column) {
    if (current_ < 0)
        return {};
    return valueAt(current_, column);
}

// The checks run in order: an entry must be in progress, the column must not be read-only, then
// the column's input function may change the value. What that function returns is compared and
// stored, not what was passed in.
void DataSet::setCurrentValue(int column, const QVariant& value) {
    if (state_ != State::Insert && state_ != State::Edit)
        throw Error(QStringLiteral("'%1' alanı değiştirilemez: kayıt ekleme ya da düzenleme "
                                   "durumunda değil.")
                        .arg(names_.value(column)));
    const QString name = names_.value(column).toLower();
    if (auto why = readOnly_.constFind(name); why != readOnly_.constEnd())
        throw Error(*why);
    const auto input = inputs_.constFind(name);
    const QVariant kept = input != inputs_.constEnd() ? (*input)(value) : value;
    // Setting the same value again sends no signals. The second test lets a first set through even
    // if the value is equal: null set into a null column still marks it as changed.
    if (buffer_.at(column) == kept && changed_.at(column))
        return;
    buffer_.at(column) = kept;
    changed_.at(column) = true;
    modified_ = true;
    emit fieldChanged(column);
    emit rowChanged(current_);
}

// The name is kept in lower case, as setCurrentValue looks it up, and `why` is the whole text of
// the Error a later set throws.
void DataSet::setFieldReadOnly(const QString& name, const QString& why) {
    readOnly_.insert(name.toLower(), why);
}

bool DataSet::isFieldReadOnly(int column) const {
    return readOnly_.contains(names_.value(column).toLower());
}

// One function per column: a later one replaces it, and an empty one takes it out.
void DataSet::setFieldInput(const QString& name, std::function<QVariant(const QVariant&)> input) {
    if (input)
        inputs_.insert(name.toLower(), std::move(input));
    else
        inputs_.remove(name.toLower());
}

// The value before the entry: the stored one while editing, none for a new row. Outside an entry
// it is the current value.
QVariant DataSet::OldValue(int column) {
    if (column < 0 || column >= names_.size() || current_ < 0)
        return {};
    if (state_ == State::Insert)
        return {};
    if (state_ == State::Edit)
        return storedValue(current_, column);
    return currentValue(column);
}

bool DataSet::FieldModified(int column) const {
    return (state_ == State::Insert || state_ == State::Edit) && column >= 0 &&
           static_cast<std::size_t>(column) < changed_.size() &&
           changed_[static_cast<std::size_t>(column)];
}

// Takes back one column of the entry: to null in a new row, to the stored value in an edited one.
// modified_ is worked out again from the remaining marks, so once the only change is reverted,
// CheckBrowseMode cancels the entry instead of posting it.
void DataSet::RevertField(int column) {
    if (!FieldModified(column))
        return;
    const auto c = static_cast<std::size_t>(column);
    buffer_[c] = state_ == State::Insert ? QVariant() : storedValue(current_, column);
    changed_[c] = false;
    modified_ = std::find(changed_.begin(), changed_.end(), true) != changed_.end();
    emit fieldChanged(column);
    emit rowChanged(current_);
}

void DataSet::Insert() {
    readOnly();
}
void DataSet::Edit() {
    readOnly();
}
void DataSet::Post() {
    readOnly();
}
void DataSet::Delete() {
    readOnly();
}
// Unlike the four above it does not throw: with no entry to begin here, there is nothing to drop.
void DataSet::Cancel() {}

// ---- DataSource ----

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) {
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet) {
    // The old links go first, so signals of the former set no longer arrive and setting the same
    // set twice does not double them. The link to destroyed brings the source back to null before
    // ds_ could point to a set that is gone.
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    ds_ = dataSet;
    if (ds_) {
        links_ << connect(ds_, &DataSet::dataChanged, this, &DataSource::dataChanged)
               << connect(ds_, &DataSet::rowChanged, this, &DataSource::rowChanged)
               << connect(ds_, &DataSet::currentChanged, this, &DataSource::currentChanged)
               << connect(ds_, &DataSet::stateChanged, this, &DataSource::stateChanged)
               << connect(ds_, &DataSet::fieldChanged, this, &DataSource::fieldChanged)
               << connect(ds_, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
    }
    // Sent after the new links are in place, and for a null set too, so listeners can read the
    // source at once.
    emit dataSetReplaced();
}

} // namespace db
