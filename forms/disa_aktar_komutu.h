#pragma once

// The "take this list out to a spreadsheet" command every window with a list offers:
// a Turkish save dialog, then the file, written from what the list shows. It only
// reads.

#include "files/disa_aktar.h"

#include <QString>
#include <functional>

class QWidget;
namespace ui {
class DBGrid;
}

// The rows of the grid's dataset under its columns (a staff member's password never).
disa::Tablo izgaradan(ui::DBGrid* izgara);

// Asks where to save (suggesting `onerilenAd`, .xlsx or .csv), asks before replacing
// a file already there (and replaces it only on yes), writes, and says where the file
// went (and how many cells were cut) or why it could not be written. Returns the path
// written, or "".
QString disaAktar(QWidget* parent, ui::DBGrid* izgara, const QString& onerilenAd);
QString disaAktar(QWidget* parent, const disa::Tablo& tablo, const QString& onerilenAd);

// Asks for the path to save to; a test puts its own answer here.
extern std::function<QString(QWidget* parent, const QString& onerilenAd)> disaAktarmaYeri;
