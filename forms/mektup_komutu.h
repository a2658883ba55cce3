#pragma once

// The admin panel's letters command: the overdue letters for the present flags in the
// preview, from which they are printed or saved as a PDF; recorded when they go out.

namespace db {
class Connection;
}

// Chooses the letters (signed by the staff member numbered `personelNo`), shows them
// in the preview and records them after the first print or PDF save from it, then says
// what was recorded. With no letter to write, says why instead.
void mektupKomutu(db::Connection* baglanti, int personelNo);
