#pragma once

// What the measurement programs share: the kept sample libraries, and readings of a
// process's own memory and of a clock that all processes of the machine agree on.

#include "data/ornek.h"

#include <QString>

class QPushButton;
class QWidget;

#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <vector>

namespace olcum {

// The library the figures are taken on, and a small one to compare start-up with.
inline constexpr ornek::Boyut kBuyuk{20, 100000, 100000, 1000000};
inline constexpr ornek::Boyut kKucuk{20, 1000, 1000, 1000};

// Where a sample of this size is kept (build-release/bench); made once, reused.
QString ornekDosyasi(const ornek::Boyut& boyut);

// Makes the sample when it is missing, in a child process so that the generator's
// memory stays out of later readings. Call it before any Qt application object
// exists: the child makes its own.
bool ornekHazirla(const ornek::Boyut& boyut);

// A line of /proc/self/status ("VmRSS", "VmHWM"), in MB; 0 when not there.
double bellekMb(const char* alan);

// CLOCK_MONOTONIC in nanoseconds: one time line for every process of the machine.
std::int64_t simdiNs();

// Copies a kept sample (the large one unless told) into `klasor` as db.mdb, writable,
// and makes that folder the current one, as the program expects; false (said on
// stderr) when it cannot.
bool buyukOrnegeGec(const QTemporaryDir& klasor, const ornek::Boyut& boyut = kBuyuk);

// The frame of a measurement program: it takes no arguments (else its usage on stderr,
// exit status 2), makes the sample when missing, starts a headless application and
// runs `olc` on a copy of the sample in a temporary folder, the current one meanwhile.
// An exception from `olc` is said on stderr; every window the program made is ended
// afterwards. Returns the exit status: 0 when `olc` said all went well.
int olcumProgrami(int argc, char** argv, const char* ad, const ornek::Boyut& boyut,
                  const std::function<bool(const QString& klasor)>& olc);

// The median of `v`, 0 when empty; the largest, 0 when empty.
double ortanca(std::vector<double> v);
double enUzun(const std::vector<double>& v);

// The first column of `sql` (one bound value: `adet`) on bag's connection, as numbers.
std::vector<int> numaralar(const QString& sql, int adet);

// Milliseconds since `bas` (a reading of simdiNs).
double msSince(std::int64_t bas);

// Clicks a button as the user does; false (said on stderr) when it cannot be clicked or
// its handler ended in a box.
bool tikla(QPushButton* dugme);

// Runs events until the window is on the screen; false after 30 s.
bool ekranaGelsin(QWidget* pencere);

// A preview of drawn pages, opened by `ac` as the user opens it (boxes shown for real),
// timed up to its first page drawn on the screen and then closed unsaved: `ms` < 0 when
// none opened; `bellekMb`, what the process grew by until then.
struct Onizleme {
    double ms = -1;
    int sayfa = 0;
    double bellekMb = 0;
};
Onizleme onizlemeyiOlc(const std::function<void()>& ac);

} // namespace olcum
