#pragma once

// Date texts (dd.mm.yyyy) and the one clock the system reads.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace tarih {

// The current local date and time. Tests replace the source; nullptr restores the
// system clock.
QDateTime simdi();
void saatiAyarla(std::function<QDateTime()> kaynak);

QString metin(const QDate& gun); // 5 May 2010 -> "05.05.2010"
QString bugun();

// Strict: two-digit day, full stop, two-digit month, full stop, four-digit year, and
// a real calendar day. Anything else is a db::Error naming the text.
QDate coz(const QString& metin);

// Whole days between midnight at the start of the date and `an`, without sign,
// truncated.
int gunFarki(const QString& tarihMetni, const QDateTime& an);

} // namespace tarih
