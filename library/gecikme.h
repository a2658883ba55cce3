#pragma once

// Overdue loans: the library's one rule for when a loan is late, and the marking pass
// that writes the flag the overdue report and its letters read.

#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace gecikme {

// A loan is late once more than this many whole days have passed since its lending.
constexpr int kIadeGunu = 14;

// Whether a loan lent on `verildi` (a date text as the loans table holds it) is late at
// `simdi`. A date that cannot be read is a db::Error.
bool gecikmis(const QString& verildi, const QDateTime& simdi);

// The marking pass: every open loan late at `simdi` gets the overdue flag, in one write
// transaction that holds the write lock from the start, so a loan another desk takes
// back meanwhile is never flagged after its return. Loans flagged already are not looked
// at again. A lending date that cannot be read stops the pass there: the loans before it
// are flagged and committed, and the Turkish text saying so is returned (after the
// commit). Any other failure is a db::Error and
// nothing is written.
std::optional<QString> isaretle(db::Connection* baglanti, const QDateTime& simdi);

} // namespace gecikme
