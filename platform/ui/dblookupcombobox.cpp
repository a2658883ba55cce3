/*
 * Fills a combo box from the rows of one dataset and uses it to show and set a key field of
 * another. reloadList builds the items and keys_ in step, so item i stands for keys_[i]; refresh
 * looks up the bound field's value in keys_, and choose writes a key back. Signals of the list
 * source lead to reloadList, which ends in refresh; signals of the bound source lead to refresh
 * alone.
 */
#include "platform/ui/dblookupcombobox.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"
#include "platform/ui/dbsupport.h"

namespace ui {

using namespace detail;

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated comes from the user's choice and not from setCurrentIndex, so refresh cannot set
    // off choose. The refresh after it also puts back the field's own item when the choice was not
    // stored.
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
        // The list's currentChanged is not followed: moving within the list changes none of the
        // items.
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
                    // A row without a key gets no item, as refresh shows nothing for a null field.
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
            // The first match wins: with keys 10, 20, 20 and a field of 20 the item is 1. Without
            // a match found stays -1, which leaves the box with no item shown.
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
    // With no item shown the index is -1, for which value() returns an invalid QVariant instead of
    // failing.
    return keys_.value(currentIndex());
}

void DBLookupComboBox::choose(int index) {
    db::DataSet* ds = activeSet(source_);
    if (!ds || index < 0 || index >= keys_.size())
        return;
    const QVariant key = keys_.at(index);
    db::Field field = ds->FieldByName(field_);
    if (ds->state() == db::State::Browse) {
        // Choosing the key the field already holds must not put a browsing dataset into Edit.
        if (ds->RecNo() >= 0 && field.AsString() == key.toString())
            return;
        ds->Edit();
        field = ds->FieldByName(field_);
    }
    field.SetValue(key);
}

} // namespace ui
