#pragma once

// What the data-aware controls share: the dataset a source shows when it is open,
// following its current row, and their signal links.

#include "platform/db/dataset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace ui::detail {

inline db::DataSet* activeSet(const QPointer<db::DataSource>& source) {
    db::DataSet* ds = source ? source->dataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

inline QString cellText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

inline void disconnectAll(QList<QMetaObject::Connection>& links) {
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

// Every signal after which a control showing one field of the current row may
// have to show something else.
inline QList<QMetaObject::Connection> followCurrentRow(db::DataSource* source, QObject* receiver,
                                                       const std::function<void()>& update) {
    return {QObject::connect(source, &db::DataSource::dataSetReplaced, receiver, update),
            QObject::connect(source, &db::DataSource::dataChanged, receiver, update),
            QObject::connect(source, &db::DataSource::currentChanged, receiver, update),
            QObject::connect(source, &db::DataSource::stateChanged, receiver, update),
            QObject::connect(source, &db::DataSource::rowChanged, receiver, update),
            QObject::connect(source, &db::DataSource::fieldChanged, receiver, update)};
}

} // namespace ui::detail
