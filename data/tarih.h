#pragma once

// Date texts (dd.mm.yyyy) and the one clock the system reads.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace tarih {

// The current local date and time. Tests replace the source; nullptr restores the
// system clock.
QDateTime simdi();
void saatiAyarla(std::function<QDateTime()> kaynak);

QString metin(const QDate& gun); // 5 May 2010 -> "05.05.2010"
QString bugun();

// Reads a date as people type it: day and month of one or two digits, full stops
// between, a four-digit year, blanks before and after allowed ("5.5.2010",
// " 05.05.2010 "), and a real calendar day. Anything else (other separators, a short
// year, letters, an empty text, a line break) is a db::Error naming the text.
QDate coz(const QString& metin);

// The written form (dd.mm.yyyy) of any text `coz` reads, e.g. "5.5.2010 " ->
// "05.05.2010"; nothing when the text is not a date. For storing a typed date.
std::optional<QString> duzelt(const QString& metin);

// Whole days between midnight at the start of the date and `an`, without sign,
// truncated.
int gunFarki(const QString& tarihMetni, const QDateTime& an);

} // namespace tarih
