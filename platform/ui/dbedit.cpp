/*
 * Keeps a line edit in step with one field of the current row. Typing goes through write into the
 * dataset, and changes there come back through refresh. Text set by refresh does not return as
 * typing, because Qt sends textEdited only for the user's own changes.
 */
#include "platform/ui/dbedit.h"
#include "platform/db/error.h"
#include "platform/ui/application.h"
#include "platform/ui/dbsupport.h"
#include "platform/ui/form.h"

namespace ui {

using namespace detail;

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // When the dataset refuses the text, the box is shown and the edit goes back to the value
        // the dataset holds.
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
        // A write-only field stays blank until it has been modified, so its stored value is not
        // displayed.
        if (field >= 0 && ds->RecNo() >= 0 && (!writeOnly_ || ds->FieldModified(field)))
            App::instance().guard([&] { shown = cellText(ds->valueAt(ds->RecNo(), field)); });
    } else {
        setReadOnly(false);
    }
    // Setting even the same text would move the cursor to the end and clear the undo history.
    if (text() != shown)
        setText(shown);
}

void DBEdit::write(const QString& text) {
    db::DataSet* ds = activeSet(source_);
    if (!ds)
        return;
    {
        // Signals raised by Edit or SetAsString would call refresh in the middle of the write; the
        // flag makes it return until this block ends.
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

// setText does not send textEdited, so write is called directly, and without guard: exceptions
// reach the caller.
void DBEdit::SetText(const QString& text) {
    setText(text);
    write(text);
}

} // namespace ui
