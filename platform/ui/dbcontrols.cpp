#include "platform/ui/dbcontrols.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace ui {

namespace {

db::DataSet* activeSet(const QPointer<db::DataSource>& source) {
    db::DataSet* ds = source ? source->dataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

QString cellText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

void disconnectAll(QList<QMetaObject::Connection>& links) {
    for (const auto& link : links)
        QObject::disconnect(link);
    links.clear();
}

// Resets a flag however the scope is left.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace

// ---- DataSetModel ----

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

db::DataSet* DataSetModel::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

void DataSetModel::setDataSource(db::DataSource* source) {
    disconnectAll(links_);
    source_ = source;
    if (source) {
        links_ << connect(source, &db::DataSource::dataSetReplaced, this, &DataSetModel::reset)
               << connect(source, &db::DataSource::dataChanged, this, &DataSetModel::allChanged)
               << connect(source, &db::DataSource::rowChanged, this,
                          [this](int row) {
                              syncRowCount();
                              if (row >= 0 && row < rows_ && !columns_.isEmpty())
                                  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                              emit headerDataChanged(Qt::Vertical, row, row);
                          })
               << connect(source, &db::DataSource::fieldChanged, this,
                          [this](int) {
                              const db::DataSet* ds = dataSet();
                              const int row = ds ? ds->RecNo() : -1;
                              if (row >= 0 && row < rows_ && !columns_.isEmpty())
                                  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                          })
               << connect(source, &db::DataSource::currentChanged, this,
                          &DataSetModel::currentRowChanged)
               << connect(source, &db::DataSource::stateChanged, this,
                          &DataSetModel::currentRowChanged);
    }
    reset();
}

void DataSetModel::setColumns(const QStringList& fieldNames) {
    wanted_ = fieldNames;
    reset();
}

void DataSetModel::setReadOnly(bool on) {
    if (readOnly_ == on)
        return;
    readOnly_ = on;
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

int DataSetModel::fieldIndex(int column) const {
    return columns_.value(column, -1);
}

QList<int> DataSetModel::resolveColumns(QStringList* titles) const {
    QList<int> columns;
    db::DataSet* ds = activeSet(source_);
    if (!ds)
        return columns;
    if (wanted_.isEmpty()) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            columns << i;
        *titles = ds->FieldNames();
    } else {
        // A name the dataset lacks stays as an empty column under its title.
        for (const QString& name : wanted_)
            columns << ds->FieldIndex(name);
        *titles = wanted_;
    }
    return columns;
}

void DataSetModel::reset() {
    beginResetModel();
    columns_ = resolveColumns(&titles_);
    db::DataSet* ds = activeSet(source_);
    rows_ = ds ? ds->rowCountForView() : 0;
    marked_ = ds ? ds->RecNo() : -1;
    readErrorShown_ = false;
    endResetModel();
    emit currentMoved();
}

// The rows changed: keep the model's rows (and the view's editors and selection)
// where possible, so a change made while the view handles a click cannot pull the
// rows from under it.
void DataSetModel::allChanged() {
    QStringList titles;
    const QList<int> columns = resolveColumns(&titles);
    if (columns != columns_ || titles != titles_) {
        reset();
        return;
    }
    syncRowCount();
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    markCurrent();
    emit currentMoved();
}

void DataSetModel::currentRowChanged() {
    syncRowCount();
    markCurrent();
    emit currentMoved();
}

// Only the rows whose indicator may have changed are announced: going over the header
// of a million rows costs milliseconds at every move.
void DataSetModel::markCurrent() {
    const db::DataSet* ds = dataSet();
    const int before = marked_;
    marked_ = ds ? ds->RecNo() : -1;
    for (int row : {before, marked_})
        if (row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
}

void DataSetModel::syncRowCount() {
    db::DataSet* ds = activeSet(source_);
    const int known = ds ? ds->rowCountForView() : 0;
    if (known > rows_) {
        beginInsertRows({}, rows_, known - 1);
        rows_ = known;
        endInsertRows();
    } else if (known < rows_) {
        beginRemoveRows({}, known, rows_ - 1);
        rows_ = known;
        endRemoveRows();
    }
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

void DataSetModel::readFailed(const std::exception& error) const {
    // Painting asks for cells: show the failure once, after painting, not per cell.
    if (readErrorShown_)
        return;
    readErrorShown_ = true;
    const QString message = dynamic_cast<const db::Error*>(&error)
                                ? static_cast<const db::Error&>(error).message()
                                : QString::fromUtf8(error.what());
    QTimer::singleShot(0, &App::instance(),
                       [message] { App::instance().ShowException(db::Error(message)); });
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    db::DataSet* ds = activeSet(source_);
    const int field = fieldIndex(index.column());
    if (!ds || field < 0)
        return {};
    try {
        const QVariant value = ds->valueAt(index.row(), field);
        // Edited as text, whatever the column holds.
        return role == Qt::EditRole ? QVariant(cellText(value)) : value;
    } catch (const std::exception& e) {
        readFailed(e);
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return titles_.value(section);
    const db::DataSet* ds = activeSet(source_);
    if (!ds || section != ds->RecNo())
        return QString();
    switch (ds->state()) {
    case db::State::Insert:
        return QStringLiteral("*");
    case db::State::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("▶");
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const db::DataSet* ds = activeSet(source_);
    const int field = fieldIndex(index.column());
    if (!readOnly_ && ds && ds->CanModify() && field >= 0 && !ds->isFieldReadOnly(field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    db::DataSet* ds = activeSet(source_);
    // Only the current row is edited; an editor left open on a row the dataset has
    // since left (moved by other means) is dropped rather than dragging it back.
    if (!ds || index.row() != ds->RecNo())
        return false;
    const QString text = value.toString();
    if (text == data(index, Qt::EditRole).toString())
        return true;
    const int field = fieldIndex(index.column());
    return App::instance().guard([&] {
        if (ds->state() == db::State::Browse)
            ds->Edit();
        ds->Fields(field).SetAsString(text);
    });
}

// ---- DBGrid ----

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DataSetModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &DataSetModel::currentMoved, this, &DBGrid::syncToDataSet);
}

void DBGrid::setDataSource(db::DataSource* source) {
    model_->setDataSource(source);
}

void DBGrid::setBackgroundColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void DBGrid::setTitleColor(const QColor& color) {
    QPalette p = horizontalHeader()->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    horizontalHeader()->setPalette(p);
}

void DBGrid::setTitleFont(const QFont& font) {
    horizontalHeader()->setFont(font);
}

void DBGrid::setIndicatorColor(const QColor& color) {
    QPalette p = verticalHeader()->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    verticalHeader()->setPalette(p);
}

void DBGrid::syncToDataSet() {
    if (syncing_)
        return;
    FlagScope scope(syncing_);
    model_->syncRowCount();
    const db::DataSet* ds = model_->dataSet();
    const int row = ds && ds->Active() ? ds->RecNo() : -1;
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        if (current.isValid())
            selectionModel()->clear();
        return;
    }
    if (current.isValid() && current.row() != row && state() == EditingState)
        if (QWidget* editor = indexWidget(current))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex target = model_->index(row, column);
    if (current != target)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    else if (!selectionModel()->isRowSelected(row, {}))
        selectionModel()->select(target,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid())
        return;
    db::DataSet* ds = model_->dataSet();
    if (!ds || !ds->Active() || current.row() == ds->RecNo())
        return;
    // Leaving a row may store it; when that fails the error box says why and the
    // selection goes back to the dataset's row.
    App::instance().guard([&] { ds->MoveTo(current.row()); });
    if (ds->RecNo() != current.row())
        QTimer::singleShot(0, this, &DBGrid::syncToDataSet);
}

// The view moves its own selection after telling us of the new current cell; bring
// it back in line with the dataset once it has finished.
void DBGrid::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    syncToDataSet();
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    syncToDataSet();
}

void DBGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    syncToDataSet();
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    // Esc takes back the row's changes (an open cell editor has taken its own back
    // already, and its Esc never reaches here). A row that cannot be stored is left
    // this way too, without storing anything.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        db::DataSet* ds = model_->dataSet();
        if (ds && (ds->state() == db::State::Insert || ds->state() == db::State::Edit) &&
            !ds->entryHeld()) {
            App::instance().guard([ds] { ds->Cancel(); });
            syncToDataSet();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
    syncToDataSet();
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && trigger != NoEditTriggers) {
        const db::DataSet* ds = model_->dataSet();
        if (isReadOnly() || !ds || !ds->Active() || index.row() != ds->RecNo())
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

// ---- DBNavigator ----

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    static const struct {
        const char* name;
        const char* glyph;
        const char* tip;
    } kinds[] = {
        {"First", "|◀", "İlk kayıt"},   {"Prior", "◀", "Önceki kayıt"},
        {"Next", "▶", "Sonraki kayıt"}, {"Last", "▶|", "Son kayıt"},
        {"Refresh", "↻", "Yenile"},
    };
    for (int k = First; k <= Refresh; ++k) {
        auto* b = new QPushButton(QString::fromUtf8(kinds[k].glyph), this);
        b->setObjectName(QString::fromLatin1(kinds[k].name));
        b->setToolTip(QString::fromUtf8(kinds[k].tip));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons_[k] = b;
        onClick(b, this, [this, k] { act(static_cast<Kind>(k)); });
        connect(b, &QPushButton::clicked, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setDataSource(db::DataSource* source) {
    disconnectAll(links_);
    source_ = source;
    if (source) {
        links_ << connect(source, &db::DataSource::dataSetReplaced, this,
                          &DBNavigator::updateButtons)
               << connect(source, &db::DataSource::dataChanged, this, &DBNavigator::updateButtons)
               << connect(source, &db::DataSource::currentChanged, this,
                          &DBNavigator::updateButtons)
               << connect(source, &db::DataSource::stateChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::updateButtons() {
    db::DataSet* ds = activeSet(source_);
    const int row = ds ? ds->RecNo() : -1;
    const bool up = ds && !ds->Bof() && row > 0;
    const bool down = ds && !ds->Eof() && row >= 0 && row + 1 < ds->rowCountForView();
    buttons_[First]->setEnabled(up);
    buttons_[Prior]->setEnabled(up);
    buttons_[Next]->setEnabled(down);
    buttons_[Last]->setEnabled(down);
    buttons_[Refresh]->setEnabled(ds != nullptr);
}

void DBNavigator::act(Kind kind) {
    db::DataSet* ds = activeSet(source_);
    if (!ds)
        return;
    switch (kind) {
    case First:
        ds->First();
        break;
    case Prior:
        ds->Prior();
        break;
    case Next:
        ds->Next();
        break;
    case Last:
        ds->Last();
        break;
    case Refresh:
        if (auto* table = qobject_cast<db::Table*>(ds)) {
            table->Refresh();
        } else {
            ds->Close();
            ds->Open();
        }
        break;
    }
}

void DBNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int n = Refresh + 1;
    const int w = width() / n;
    for (int k = 0; k < n; ++k) {
        const int x = k * w;
        buttons_[k]->setGeometry(x, 0, k == n - 1 ? width() - x : w, height());
    }
}

// ---- DBEdit ----

namespace {
// Every signal after which a control showing one field of the current row may
// have to show something else.
QList<QMetaObject::Connection> followCurrentRow(db::DataSource* source, QObject* receiver,
                                                const std::function<void()>& update) {
    return {QObject::connect(source, &db::DataSource::dataSetReplaced, receiver, update),
            QObject::connect(source, &db::DataSource::dataChanged, receiver, update),
            QObject::connect(source, &db::DataSource::currentChanged, receiver, update),
            QObject::connect(source, &db::DataSource::stateChanged, receiver, update),
            QObject::connect(source, &db::DataSource::rowChanged, receiver, update),
            QObject::connect(source, &db::DataSource::fieldChanged, receiver, update)};
}
} // namespace

LengthLimit::LengthLimit(QLineEdit* edit, int maxChars)
    : QValidator(edit), maxChars_(maxChars), before_(edit->text()) {
    edit->setValidator(this);
    // After the edit's own handlers of the change (a DBEdit has stored it by then).
    connect(edit, &QLineEdit::textEdited, this, [this] {
        const int cut = std::exchange(cut_, 0);
        if (cut > 0)
            MessageBox(QStringLiteral("Bu kutu en çok %1 karakter alır; girilen metnin "
                                      "sığmayan %2 karakteri alınmadı. Kutudaki metni "
                                      "denetleyin.")
                           .arg(maxChars_)
                           .arg(cut),
                       QStringLiteral("DİKKAT"));
    });
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State LengthLimit::validate(QString& input, int& pos) const {
    // Only what the user puts in is limited: a text set by code leaves the edit
    // unmodified.
    const auto* edit = qobject_cast<const QLineEdit*>(parent());
    if (!edit || !edit->isModified())
        return Acceptable;
    const qsizetype allowed = std::max<qsizetype>(maxChars_, before_.size());
    if (input.size() <= allowed)
        return Acceptable;
    // What was put in ends at the cursor: its end goes, as the box would not take it.
    const qsizetype excess = input.size() - allowed;
    const qsizetype from = std::max<qsizetype>(0, pos - excess);
    input.remove(from, excess);
    pos = static_cast<int>(from);
    cut_ += static_cast<int>(excess);
    return Acceptable;
}

LengthLimit* limitLength(QLineEdit* edit, int maxChars) {
    return new LengthLimit(edit, maxChars);
}

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!App::instance().guard([&] { write(text); }))
            refresh();
    });
    limit_ = limitLength(this, kEditMaxLength);
}

void DBEdit::bind(db::DataSource* source, const QString& fieldName) {
    disconnectAll(links_);
    source_ = source;
    field_ = fieldName;
    if (source) {
        links_ = followCurrentRow(source, this, [this] { refresh(); });
    }
    refresh();
}

void DBEdit::setPassword(bool on) {
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void DBEdit::setWriteOnly(bool on) {
    writeOnly_ = on;
    refresh();
}

void DBEdit::refresh() {
    if (writing_)
        return;
    QString shown;
    db::DataSet* ds = activeSet(source_);
    if (ds) {
        setReadOnly(!ds->CanModify());
        const int field = ds->FieldIndex(field_);
        if (field >= 0 && ds->RecNo() >= 0 && (!writeOnly_ || ds->FieldModified(field)))
            App::instance().guard([&] { shown = cellText(ds->valueAt(ds->RecNo(), field)); });
    } else {
        setReadOnly(false);
    }
    if (text() != shown)
        setText(shown);
}

void DBEdit::write(const QString& text) {
    db::DataSet* ds = activeSet(source_);
    if (!ds)
        return;
    {
        FlagScope scope(writing_);
        db::Field field = ds->FieldByName(field_);
        if (ds->state() == db::State::Browse) {
            if (ds->RecNo() >= 0 && field.AsString() == text)
                return;
            ds->Edit();
            field = ds->FieldByName(field_);
        }
        field.SetAsString(text);
    }
    refresh();
}

void DBEdit::SetText(const QString& text) {
    setText(text);
    write(text);
}

// ---- DBLookupComboBox ----

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        App::instance().guard([&] { choose(index); });
        refresh();
    });
}

void DBLookupComboBox::bind(db::DataSource* source, const QString& dataField) {
    disconnectAll(links_);
    source_ = source;
    field_ = dataField;
    if (source) {
        links_ = followCurrentRow(source, this, [this] { refresh(); });
    }
    refresh();
}

void DBLookupComboBox::setList(db::DataSource* listSource, const QString& keyField,
                               const QString& listField) {
    disconnectAll(listLinks_);
    listSource_ = listSource;
    keyField_ = keyField;
    listField_ = listField;
    if (listSource) {
        auto any = [this] { reloadList(); };
        listLinks_ << connect(listSource, &db::DataSource::dataSetReplaced, this, any)
                   << connect(listSource, &db::DataSource::dataChanged, this, any)
                   << connect(listSource, &db::DataSource::rowChanged, this, any);
    }
    reloadList();
}

void DBLookupComboBox::reloadList() {
    {
        FlagScope scope(updating_);
        clear();
        keys_.clear();
        db::DataSet* list = activeSet(listSource_);
        const int key = list ? list->FieldIndex(keyField_) : -1;
        const int shown = list ? list->FieldIndex(listField_) : -1;
        if (key >= 0 && shown >= 0) {
            App::instance().guard([&] {
                const int entering = list->state() == db::State::Insert ? list->RecNo() : -1;
                for (int row = 0; list->hasRow(row); ++row) {
                    if (row == entering) // a new row, not stored yet
                        continue;
                    const QVariant k = list->valueAt(row, key);
                    if (k.isNull())
                        continue;
                    addItem(cellText(list->valueAt(row, shown)));
                    keys_ << k;
                }
            });
        }
    }
    refresh();
}

void DBLookupComboBox::refresh() {
    FlagScope scope(updating_);
    int found = -1;
    db::DataSet* ds = activeSet(source_);
    const int field = ds ? ds->FieldIndex(field_) : -1;
    if (field >= 0 && ds->RecNo() >= 0) {
        App::instance().guard([&] {
            const QVariant value = ds->valueAt(ds->RecNo(), field);
            if (value.isNull())
                return;
            // Keys compare as text: a key column may read as a number on one side
            // and as typed text on the other.
            const QString wanted = value.toString();
            for (int i = 0; i < keys_.size(); ++i)
                if (keys_.at(i).toString() == wanted) {
                    found = i;
                    break;
                }
        });
    }
    if (currentIndex() != found)
        setCurrentIndex(found);
}

QVariant DBLookupComboBox::keyValue() const {
    return keys_.value(currentIndex());
}

void DBLookupComboBox::choose(int index) {
    db::DataSet* ds = activeSet(source_);
    if (!ds || index < 0 || index >= keys_.size())
        return;
    const QVariant key = keys_.at(index);
    db::Field field = ds->FieldByName(field_);
    if (ds->state() == db::State::Browse) {
        if (ds->RecNo() >= 0 && field.AsString() == key.toString())
            return;
        ds->Edit();
        field = ds->FieldByName(field_);
    }
    field.SetValue(key);
}

// ---- factories ----

DBGrid* dbGrid(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const Look& look) {
    auto* w = new DBGrid(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    applyLook(w, look);
    w->setTitleFont(qfont(look.font));
    w->verticalHeader()->setDefaultSectionSize(w->fontMetrics().height() + 4);
    w->setDataSource(source);
    return w;
}

DBNavigator* dbNavigator(QWidget* parent, const QString& name, const QRect& rect,
                         db::DataSource* source) {
    auto* w = new DBNavigator(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    w->setDataSource(source);
    return w;
}

DBEdit* dbEdit(QWidget* parent, const QString& name, const QRect& rect, db::DataSource* source,
               const QString& field, const Look& look) {
    auto* w = new DBEdit(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    w->setPassword(look.password);
    applyLook(w, look);
    w->bind(source, field);
    return w;
}

DBLookupComboBox* dbLookupComboBox(QWidget* parent, const QString& name, const QRect& rect,
                                   db::DataSource* source, const QString& dataField,
                                   db::DataSource* listSource, const QString& keyField,
                                   const QString& listField, const Look& look) {
    auto* w = new DBLookupComboBox(parent);
    w->setObjectName(name);
    w->setGeometry(rect);
    applyLook(w, look);
    w->setList(listSource, keyField, listField);
    w->bind(source, dataField);
    return w;
}

} // namespace ui
