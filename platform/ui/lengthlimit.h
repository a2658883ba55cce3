#pragma once

// A line edit's bound on what is typed or pasted.

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace ui {

// Keeps what the user puts into a line edit to `maxChars` characters: typing, a paste
// or a drop that would make the text longer is cut at the end of what was put in, and a
// box says what was cut. A text already longer (set by code, a stored value) is never
// cut, only kept from growing; texts set by code are not limited.
class LengthLimit : public QValidator {
    Q_OBJECT
public:
    LengthLimit(QLineEdit* edit, int maxChars);
    int maxChars() const { return maxChars_; }
    void setMaxChars(int maxChars) { maxChars_ = maxChars; }
    State validate(QString& input, int& pos) const override;

private:
    int maxChars_;
    QString before_;      // the text before the change being validated
    mutable int cut_ = 0; // characters cut from the change, said once it is done
};
// Puts a LengthLimit on `edit`.
LengthLimit* limitLength(QLineEdit* edit, int maxChars);

} // namespace ui
