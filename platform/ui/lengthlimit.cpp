#include "platform/ui/lengthlimit.h"
#include "platform/ui/application.h"

#include <QTimer>

namespace ui {

using namespace detail;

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

} // namespace ui
