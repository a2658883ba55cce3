#pragma once

// The shared base of the window tests: each case gets a library database of its own (a
// file, or the engine row's database on the shared server), scripted boxes, and the
// program's windows over it; after the case all of it goes, in the reverse order, with
// the program's clock and signed-in staff member put back.

#include "testsupport.h"
#include "uitest.h"

#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

class PencereTesti : public QObject {
protected:
    std::unique_ptr<TestDb> tdb;
    std::unique_ptr<uitest::Boxes> boxes;

    // The database, with the current folder moved to it as the program expects, and the
    // scripted boxes. With `motorSatiri` the database is on the current engine row's
    // engine (addEngineRows); false, with the reason in `skip`, when that row cannot run
    // here. Without it, a file.
    bool veritabaniKur(QString* skip, bool motorSatiri = true);
    // The program's windows over the database: the clock fixed at `saat` first when
    // given, then the windows, then staff member `personel` signed in when not 0.
    void pencereleriKur(const std::optional<QDateTime>& saat = {}, int personel = 0);
    // Everything of the case taken down.
    void kaldir();
};
