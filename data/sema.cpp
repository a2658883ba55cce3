#include "data/sema.h"
#include "data/schema_sql.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include "platform/db/sqlite/dosya.h"
#include "platform/db/transaction.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace sema {

QString metin() {
    return QString::fromUtf8(kSchemaSql);
}

QString sunucuMetni() {
    return QString::fromUtf8(kSchemaPgSql);
}

namespace {

void gorevleriEkle(db::Connection& baglanti) {
    const std::pair<int, const char*> gorevler[] = {
        {1, "Yönetici"}, {2, "Yetkili Personel"}, {3, "Personel"}};
    for (const auto& [no, ad] : gorevler)
        db::runWrite(&baglanti, QStringLiteral("INSERT INTO gorev (no, ad) VALUES (?, ?)"), {},
                     {no, QString::fromUtf8(ad)});
}

bool sunucuda(const QSqlDatabase& vt) {
    return vt.driverName() == db::engine::serverDriverName();
}

// The server prepares only queries and data changes, so the statements that make
// objects (they carry no values) run as they are.
void nesneKomutu(QSqlDatabase& vt, const QString& komut) {
    QSqlQuery q(vt);
    if (!q.exec(komut))
        throw db::Error(db::engine::describe(q.lastError()));
}

// The statements of a script, without its comment lines. A statement ends with a
// semicolon at the end of a line outside a $$-quoted function body.
QStringList komutlar(const QString& betik) {
    QStringList sonuc;
    QString komut;
    bool govdede = false;
    for (const QString& satir : betik.split(QLatin1Char('\n'))) {
        const QString duz = satir.trimmed();
        if (!govdede && (duz.isEmpty() || duz.startsWith(QLatin1String("--"))))
            continue;
        komut += satir + QLatin1Char('\n');
        if (satir.count(QLatin1String("$$")) % 2 == 1)
            govdede = !govdede;
        if (!govdede && duz.endsWith(QLatin1Char(';'))) {
            sonuc << komut.trimmed();
            komut.clear();
        }
    }
    if (!komut.trimmed().isEmpty())
        sonuc << komut.trimmed();
    return sonuc;
}

const QStringList kTablolar = {QStringLiteral("kategori"),    QStringLiteral("kitap"),
                               QStringLiteral("uye"),         QStringLiteral("personel"),
                               QStringLiteral("gorev"),       QStringLiteral("islem"),
                               QStringLiteral("kitap_gunluk")};

} // namespace

bool tablolarVar(db::Connection& baglanti) {
    QSqlDatabase vt = baglanti.database();
    return db::engine::of(vt).schemaObjectCount(vt, kTablolar) > 0;
}

void olustur(const QString& dosya) {
    if (QFileInfo::exists(dosya))
        throw db::Error(
            QStringLiteral("%1 zaten var; var olan veritabanına dokunulmadı.").arg(dosya));
    db::engine::createDatabase(dosya, metin());
    db::Connection baglanti;
    baglanti.Open(dosya);
    gorevleriEkle(baglanti);
}

void sunucudaOlustur(db::Connection& baglanti, const std::function<void(db::Connection&)>& ekle,
                     bool gorevler) {
    QSqlDatabase vt = baglanti.database();
    if (!baglanti.Connected() || !sunucuda(vt))
        throw db::Error(QStringLiteral("Şema yalnızca açık bir sunucu veritabanında kurulur."));
    // Taken before the tables are counted: a second set-up started meanwhile waits here
    // and then finds the tables of the first.
    db::WriteTransaction islem(&baglanti);
    if (tablolarVar(baglanti))
        throw VarOlanVeritabani(
            QStringLiteral("%1 veritabanında kütüphanenin tabloları zaten var; var olan "
                           "veritabanına dokunulmadı.")
                .arg(baglanti.path()));
    for (const QString& komut : komutlar(sunucuMetni()))
        nesneKomutu(vt, komut);
    if (gorevler)
        gorevleriEkle(baglanti);
    if (ekle)
        ekle(baglanti);
    islem.Commit();
}

namespace {

// The schema's statements after this line run on older files too (see schema.sql).
constexpr QLatin1StringView kSonradan("-- Added later:");

struct Nesne {
    QString ad;
    QString komut;
};

// The later statements, each with the name of the object it makes: empty for a
// function, which is not counted (it is made again with its trigger), and for a change
// to an existing table, which runs with the objects added beside it.
QList<Nesne> sonradanEklenenler(bool sunucu) {
    const QString butun = sunucu ? sunucuMetni() : metin();
    const qsizetype bas = butun.indexOf(kSonradan);
    if (bas < 0)
        return {};
    static const QRegularExpression bosSatir(QStringLiteral("\\n\\s*\\n"));
    static const QRegularExpression ad(
        QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?(\\w+)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"
                       "(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QList<Nesne> nesneler;
    for (const QString& parca : butun.mid(bas).split(bosSatir)) {
        const QRegularExpressionMatch m = ad.match(parca);
        if (m.hasMatch())
            nesneler.append(
                {m.captured(1).compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0
                     ? QString()
                     : m.captured(2),
                 parca.trimmed()});
        else if (!komutlar(parca).isEmpty())
            nesneler.append({QString(), parca.trimmed()});
    }
    return nesneler;
}

} // namespace

void yukselt(db::Connection& baglanti) {
    QSqlDatabase vt = baglanti.database();
    const bool sunucu = sunucuda(vt);
    const QList<Nesne> nesneler = sonradanEklenenler(sunucu);
    QStringList adlar;
    for (const Nesne& n : nesneler)
        if (!n.ad.isEmpty())
            adlar << n.ad;
    if (adlar.isEmpty())
        return;
    // Read first: a database that has everything is not locked for writing at each start.
    if (db::engine::of(vt).schemaObjectCount(vt, adlar) == adlar.size())
        return;
    db::WriteTransaction islem(&baglanti);
    // Counted again under the lock: another desk may have added them meanwhile.
    if (db::engine::of(vt).schemaObjectCount(vt, adlar) == adlar.size())
        return;
    for (const Nesne& n : nesneler) {
        if (sunucu)
            nesneKomutu(vt, n.komut);
        else
            db::runWrite(&baglanti, n.komut);
    }
    islem.Commit();
}

} // namespace sema
