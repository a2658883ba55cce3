#pragma once

// The command column the three menus share: an olive group box whose bold font its
// buttons take, with buttons of 121 x 25 pixels at x 8.

#include "platform/ui/form.h"

#include <QGroupBox>
#include <QPushButton>

namespace komut {

inline QGroupBox* sutun(QWidget* menu, int height, const QString& caption) {
    return ui::groupBox(menu, QStringLiteral("GroupBox1"), {0, 0, 137, height}, caption,
                        {.font = {.bold = true}, .background = ui::color::olive});
}

inline QPushButton* dugme(QGroupBox* sutun, const char* name, int y, const QString& caption) {
    return ui::button(sutun, QString::fromLatin1(name), {8, y, 121, 25}, caption,
                      {.font = {.bold = true}});
}

} // namespace komut
