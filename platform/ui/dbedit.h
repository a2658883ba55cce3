#pragma once

// An edit of one field of the current row.

#include "platform/db/dataset.h"
#include "platform/ui/lengthlimit.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>

namespace ui {

// An edit of one field of the current row. Shows the field as text; a change typed
// by the user puts a browsing dataset into Edit and stores the whole text with
// SetAsString at once (each keystroke). Text set from code through SetText is written
// the same way, also when the edit is hidden. With the dataset inactive, empty or
// unbound it shows nothing and typed text is only kept in the edit.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return source_; }
    QString dataField() const { return field_; }
    void setPassword(bool on);
    // Shows only what has been typed into the field during the current entry, never
    // the stored value (for a stored secret that must not be shown, even masked).
    void setWriteOnly(bool on);

    QString Text() const { return text(); }
    // Shows `text` and writes it to the field (Edit when browsing), as typing does.
    void SetText(const QString& text);

    // Shows the field's value of the current row again.
    void refresh();

    // The most characters typing or pasting may make (kEditMaxLength unless set); the
    // fields are text of no fixed width, so this is the box's own bound (LengthLimit).
    int maxChars() const { return limit_->maxChars(); }
    void setMaxChars(int maxChars) { limit_->setMaxChars(maxChars); }

private:
    void write(const QString& text);
    LengthLimit* limit_;

    QPointer<db::DataSource> source_;
    QString field_;
    bool writing_ = false;
    bool writeOnly_ = false;
    QList<QMetaObject::Connection> links_;
};

} // namespace ui
