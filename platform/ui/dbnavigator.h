#pragma once

// The navigator of a dataset.

#include "platform/db/dataset.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace ui {

// First, Prior, Next, Last and Refresh for a dataset. Buttons that cannot act are
// disabled. Refresh re-reads a db::Table; any other dataset is closed and reopened.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Kind { First, Prior, Next, Last, Refresh };

    explicit DBNavigator(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    // objectNames "First", "Prior", "Next", "Last", "Refresh".
    QPushButton* button(Kind kind) const { return buttons_[kind]; }
    void updateButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void act(Kind kind);

    QPointer<db::DataSource> source_;
    QPushButton* buttons_[5] = {};
    QList<QMetaObject::Connection> links_;
};

} // namespace ui
