#pragma once

// The return date a loan has while the book is still out. The partial indexes on open
// loans (schema.sql: islem_acik, islem_uye_acik, islem_bekleyen) are made with this
// very text, and an engine uses such an index only for a statement that spells it the
// same way: so it is written into each statement's text, never bound as a value.
//   QStringLiteral("select ... where iade_tarih = " ACIK_ODUNC_SQL)

#include <QString>

#define ACIK_ODUNC "0"
#define ACIK_ODUNC_SQL "'" ACIK_ODUNC "'"

namespace acikodunc {
// The mark as a value: what a new loan's return date is set to.
inline QString isaret() {
    return QStringLiteral(ACIK_ODUNC);
}
} // namespace acikodunc
