#pragma once

// The program's objects in their creation order, shared by the program and its tests.

namespace uygulama {

// Creates the sign-in window, the data module (which opens db.mdb in the current
// directory) and the other windows, all hidden. Throws what a failing step throws;
// whatever was made before it is released again.
void olustur();

// Releases every window and the data module. A record still in entry is dropped.
void yokEt();

} // namespace uygulama
