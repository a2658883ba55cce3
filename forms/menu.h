#pragma once

// The command column the three menus share: an olive group box whose bold font its
// buttons take, with buttons of 121 x 25 pixels at x 8.

#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "platform/ui/form.h"

#include <QGroupBox>
#include <QPushButton>
#include <initializer_list>

namespace menu {

inline QGroupBox* sutun(QWidget* menu, int height, const QString& caption) {
    return ui::groupBox(menu, QStringLiteral("GroupBox1"), {0, 0, 137, height}, caption,
                        {.font = {.bold = true}, .background = ui::color::olive});
}

inline QPushButton* dugme(QGroupBox* sutun, const char* name, int y, const QString& caption) {
    return ui::button(sutun, QString::fromLatin1(name), {8, y, 121, 25}, caption,
                      {.font = {.bold = true}});
}

// The tools column at the right of a menu, for commands added after the menu's own:
// none of those moves for it.
inline QGroupBox* araclar(QWidget* menu, int height) {
    QGroupBox* grup = sutun(menu, height, QStringLiteral("ARAÇLAR"));
    grup->setObjectName(QStringLiteral("GroupBoxAraclar"));
    grup->move(720, 0);
    return grup;
}

// Under the command column: which database this desk works on, so that a desk set up
// for the server is never taken for one on a local file, or the other way round.
inline ui::Label* veritabani(QWidget* menu, int y, const QString& ad) {
    return ui::label(menu, QStringLiteral("LabelVeritabani"), {8, y, 600, 13},
                     QStringLiteral("Veritabanı: ") + ad,
                     {.font = {.color = ui::color::white}, .autoSize = true});
}

// "OTOMASYONU KAPAT": before anything closes, each window with a record in entry asks
// whether to save it, drop it, or stay. False: stay.
inline bool kapatmadanSor() {
    return ui::settlePendingEntries({Form6, Form7, Form8, Form9, Form10});
}

// "OTOMASYONU KAPAT" itself: after that question, the work windows close, then `dahasi`
// (windows of this menu only), then the sign-in window (which ends the program once the
// handler returns), then the menu.
inline void otomasyonuKapat(ui::Form* menu, std::initializer_list<ui::Form*> dahasi = {}) {
    if (!kapatmadanSor())
        return;
    for (ui::Form* pencere : std::initializer_list<ui::Form*>{Form6, Form7, Form8, Form9, Form10})
        pencere->Close();
    for (ui::Form* pencere : dahasi)
        pencere->Close();
    Form1->Close();
    menu->Close();
}

} // namespace menu
