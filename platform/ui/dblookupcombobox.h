#pragma once

// A drop-down of the rows of a list dataset.

#include "platform/db/dataset.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QVariantList>

namespace ui {

// A drop-down of the rows of a list dataset showing `listField`. Its item is the
// row whose `keyField` equals the bound field; choosing a row puts the bound dataset
// into Edit (when browsing) and sets the bound field to that row's key.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& dataField);
    void setList(db::DataSource* listSource, const QString& keyField, const QString& listField);
    // The key of the shown item; invalid when none.
    QVariant keyValue() const;
    // Reads the list again and shows the bound field's item.
    void reloadList();
    void refresh();

private:
    void choose(int index);

    QPointer<db::DataSource> source_;
    QString field_;
    QPointer<db::DataSource> listSource_;
    QString keyField_;
    QString listField_;
    QVariantList keys_;
    bool updating_ = false;
    QList<QMetaObject::Connection> links_;
    QList<QMetaObject::Connection> listLinks_;
};

} // namespace ui
