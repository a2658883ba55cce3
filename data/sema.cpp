#include "data/sema.h"
#include "data/schema_sql.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include "platform/db/transaction.h"

#include <QFileInfo>
#include <QRegularExpression>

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

namespace {

// The schema's statements after this line run on older files too (see schema.sql).
constexpr QLatin1StringView kSonradan("-- Added later:");

struct Nesne {
    QString ad;
    QString komut;
};

// The later statements, each with the name of the object it makes.
QList<Nesne> sonradanEklenenler() {
    const QString butun = metin();
    const qsizetype bas = butun.indexOf(kSonradan);
    if (bas < 0)
        return {};
    static const QRegularExpression bosSatir(QStringLiteral("\\n\\s*\\n"));
    static const QRegularExpression ad(
        QStringLiteral("^\\s*CREATE\\s+\\w+\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QList<Nesne> nesneler;
    for (const QString& parca : butun.mid(bas).split(bosSatir)) {
        const QRegularExpressionMatch m = ad.match(parca);
        if (m.hasMatch())
            nesneler.append({m.captured(1), parca.trimmed()});
    }
    return nesneler;
}

} // namespace

void yukselt(db::Connection& baglanti) {
    const QList<Nesne> nesneler = sonradanEklenenler();
    if (nesneler.isEmpty())
        return;
    QStringList adlar;
    for (const Nesne& n : nesneler)
        adlar << n.ad;
    // Read first: a file that has everything is not locked for writing at each start.
    QSqlDatabase vt = baglanti.database();
    if (db::engine::schemaObjectCount(vt, adlar) == nesneler.size())
        return;
    db::WriteTransaction islem(&baglanti);
    for (const Nesne& n : nesneler)
        db::runWrite(&baglanti, n.komut);
    islem.Commit();
}

} // namespace sema
