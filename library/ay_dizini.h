#pragma once

// The loans of a month as the top readers report counts them: the month and year typed
// into its panel, matched against the loans' date texts.

#include <QMap>
#include <QString>
#include <QVariant>

namespace aydizini {

// A condition on the loans table (islem) and the named values it binds.
struct Kosul {
    QString sql;
    QMap<QString, QVariant> degerler;
    bool dizinden = false; // found through the month index, not by reading every loan
};

// The month index's expression (islem_ay in both schemas): a date text's last seven
// characters, blanks around it left out ("03.2010" for "05.03.2010", ".3.2010" for
// "5.3.2010"). An engine uses the index only for this very expression.
QString ifade();

// The loans the month pattern finds: "%.%<ay>.<yil>%" with the texts as typed (a
// percent sign stays a wildcard), save that a month of one digit means that month
// ("1" is January, not January and November), and that a month of one digit written
// by hand ("5.5.2010") counts in it too.
Kosul desen(const QString& ay, const QString& yil);

// The same loans among the dates the program reads, through the month index when the
// texts name one month (1 to 12, of one or two digits) of a four-digit year, or with no
// month that whole year; otherwise `desen`, which reads every loan.
Kosul kosul(const QString& ay, const QString& yil);

} // namespace aydizini
