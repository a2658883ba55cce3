#pragma once

// What the tools that work on the library in the current folder share: opening it as
// the program does, and running with no display.

#include "platform/db/connection.h"

#include <memory>

namespace araclar {

// The library as the program opens it: db.baglanti's server, else db.mdb, with the
// objects of the latest version added to an older file. Failures are db::Error with
// what to do.
std::unique_ptr<db::Connection> kutuphaneyiAc();

// Before the application object: a scheduled job has no display, so the offscreen
// platform is used unless one is named, and its note about a missing runtime folder
// (nothing a user can act on) is kept out of the tool's messages.
void ekransizHazirla();

} // namespace araclar
