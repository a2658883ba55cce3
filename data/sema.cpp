#include "data/sema.h"
#include "data/schema_sql.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QFileInfo>

namespace sema {

QString metin() {
    return QString::fromUtf8(kSchemaSql);
}

void olustur(const QString& dosya) {
    if (QFileInfo::exists(dosya))
        throw db::Error(
            QStringLiteral("%1 zaten var; var olan veritabanına dokunulmadı.").arg(dosya));
    db::engine::createDatabase(dosya, metin());
    db::Connection baglanti;
    baglanti.Open(dosya);
    const std::pair<int, const char*> gorevler[] = {
        {1, "Yönetici"}, {2, "Yetkili Personel"}, {3, "Personel"}};
    for (const auto& [no, ad] : gorevler)
        db::runWrite(&baglanti, QStringLiteral("INSERT INTO gorev (no, ad) VALUES (?, ?)"), {},
                     {no, QString::fromUtf8(ad)});
}

} // namespace sema
