#pragma once

// The month's top readers: the ten members who borrowed most in a month and year.

#include <QMap>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace okurlar {

// The report's statement (each member's name and count, in the report's order) with its
// values. The texts go into the month pattern as typed (a percent sign stays a
// wildcard), save that a month of one digit means that month: "1" is January, not
// January and November. Members are counted one by one: two members of the same name
// are two lines. Equal counts go by name in Turkish alphabetical order, then by number.
struct Sorgu {
    QString sql;
    QMap<QString, QVariant> degerler;
};
Sorgu enCokOkuyanlar(db::Connection* baglanti, const QString& ay, const QString& yil);

// The month the report is of, as a list of it says it: "03.2026" (a month of one digit
// as two), a whole year "2026"; other texts as typed ("%.2026").
QString donem(const QString& ay, const QString& yil);
// The same for a file's name: "2026-03", "2026"; nothing but letters, digits and '-'.
QString dosyaDonemi(const QString& ay, const QString& yil);

} // namespace okurlar
