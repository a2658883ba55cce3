#include "data/kurulum.h"
#include "data/ornek.h"
#include "data/parola.h"
#include "data/sema.h"
#include "data/tarih.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <optional>

namespace kurulum {

void yoneticiYaz(db::Connection& baglanti, const QString& kullanici, const QString& parolaMetni) {
    db::runWrite(
        &baglanti,
        QStringLiteral("INSERT INTO personel (ad_soyad, gorev, nick, sifre, "
                       "giris_tarih) VALUES (?, ?, ?, ?, ?)"),
        {},
        {QStringLiteral("Yönetici"), 1, kullanici, parola::ozetle(parolaMetni), tarih::bugun()});
}

namespace {

QString varOlanMesaji(const QString& dosya) {
    return QStringLiteral("%1 zaten var; var olan veritabanına dokunulmadı.").arg(dosya);
}

// Beside the target, so that the final rename stays on one file system.
QString geciciAd(const QString& dosya) {
    static std::atomic<int> sayac{0};
    const QFileInfo hedef(dosya);
    return hedef.absoluteDir().filePath(QStringLiteral(".%1.kurulum-%2-%3")
                                            .arg(hedef.fileName())
                                            .arg(QCoreApplication::applicationPid())
                                            .arg(sayac++));
}

void sil(const QString& gecici) {
    for (const char* ek : {"", "-wal", "-shm", "-journal"})
        QFile::remove(gecici + QLatin1String(ek));
}

} // namespace

void yeniDosya(const QString& dosya, const QString& kullanici, const QString& parolaMetni,
               bool ornekVeri) {
    if (kullanici.isEmpty())
        throw db::Error(QStringLiteral("Kullanıcı adı boş olamaz."));
    if (parolaMetni.isEmpty())
        throw db::Error(QStringLiteral("Parola boş olamaz."));
    if (QFileInfo::exists(dosya))
        throw sema::VarOlanVeritabani(varOlanMesaji(dosya));

    // Built under another name and renamed at the end, so that a failure never leaves a
    // half-made database where the program would open it.
    const QString gecici = geciciAd(dosya);
    sil(gecici);
    try {
        sema::olustur(gecici);
        {
            db::Connection baglanti;
            baglanti.Open(gecici);
            yoneticiYaz(baglanti, kullanici, parolaMetni);
            if (ornekVeri)
                ornek::ekle(baglanti, ornek::Boyut{}, parolaMetni, tarih::simdi().date());
        }
        // rename refuses to replace a file, so one made meanwhile is left alone.
        if (!QFile::rename(gecici, dosya)) {
            if (QFileInfo::exists(dosya))
                throw sema::VarOlanVeritabani(varOlanMesaji(dosya));
            throw YerlestirilemediHatasi(QStringLiteral("%1 yazılamadı.").arg(dosya));
        }
    } catch (const db::Error&) {
        sil(gecici);
        throw;
    } catch (const std::exception& e) {
        sil(gecici);
        throw db::Error(
            QStringLiteral("Beklenmeyen hata: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // The closed database has put its log back into the file; what is left is empty.
    sil(gecici);
}

namespace {

struct Tablo {
    QString ad;
    QStringList sutunlar;
    bool numarali;                       // `no` is numbered by the database
    QString sira = QStringLiteral("no"); // the key the rows are copied in the order of
    bool sonradan = false;               // added later: a file older than it has none (and no rows)
};

const QList<Tablo> kAktarilan = {
    {QStringLiteral("gorev"), {QStringLiteral("no"), QStringLiteral("ad")}, false},
    {QStringLiteral("kategori"), {QStringLiteral("no"), QStringLiteral("ad")}, false},
    {QStringLiteral("kitap"),
     {QStringLiteral("no"), QStringLiteral("ad"), QStringLiteral("kategori"),
      QStringLiteral("yazar"), QStringLiteral("yayin_evi"), QStringLiteral("giris_tarih"),
      QStringLiteral("raf"), QStringLiteral("durum")},
     true},
    {QStringLiteral("uye"),
     {QStringLiteral("no"), QStringLiteral("ad_soyad"), QStringLiteral("tc_no"),
      QStringLiteral("telefon_no"), QStringLiteral("adres"), QStringLiteral("kayit_tarih")},
     true},
    {QStringLiteral("personel"),
     {QStringLiteral("no"), QStringLiteral("ad_soyad"), QStringLiteral("gorev"),
      QStringLiteral("tc_no"), QStringLiteral("telefon_no"), QStringLiteral("adres"),
      QStringLiteral("nick"), QStringLiteral("sifre"), QStringLiteral("giris_tarih")},
     true},
    {QStringLiteral("islem"),
     {QStringLiteral("no"), QStringLiteral("islem_tarih"), QStringLiteral("iade_tarih"),
      QStringLiteral("uye_no"), QStringLiteral("kitap_no"), QStringLiteral("personel_no"),
      QStringLiteral("gunu_dolan")},
     true},
    {QStringLiteral("ayarlar"),
     {QStringLiteral("anahtar"), QStringLiteral("deger")},
     false,
     QStringLiteral("anahtar"),
     true},
    {QStringLiteral("mektup"),
     {QStringLiteral("no"), QStringLiteral("uye_no"), QStringLiteral("tarih"),
      QStringLiteral("seviye")},
     true,
     QStringLiteral("no"),
     true},
    {QStringLiteral("mektup_islem"),
     {QStringLiteral("no"), QStringLiteral("mektup_no"), QStringLiteral("islem_no")},
     true,
     QStringLiteral("no"),
     true},
};

// Rows sent to the server in one statement: one round trip per batch instead of per row,
// well under the server's limit on the values of one statement.
constexpr int kToplu = 500;

QString dosyaHatasi(const QString& dosya, const QString& neden) {
    return QStringLiteral("%1 okunamadı: %2").arg(dosya, neden);
}

// An INSERT of `satir` rows of the table's columns.
QString eklemeKomutu(const Tablo& t, int satir) {
    QString yer = QStringLiteral("(?") + QStringLiteral(", ?").repeated(t.sutunlar.size() - 1) +
                  QLatin1Char(')');
    QStringList yerler;
    yerler.fill(yer, satir);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(t.ad, t.sutunlar.join(QStringLiteral(", ")), yerler.join(QStringLiteral(", ")));
}

qint64 tabloyuAktar(const QString& dosya, QSqlDatabase& kaynak, QSqlDatabase& hedef,
                    const Tablo& t) {
    // A file older than a later table has no rows of it: the server's stays empty.
    if (t.sonradan && db::engine::of(kaynak).schemaObjectCount(kaynak, {t.ad}) == 0)
        return 0;
    QSqlQuery oku(kaynak);
    oku.setForwardOnly(true);
    if (!oku.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                         .arg(t.sutunlar.join(QStringLiteral(", ")), t.ad, t.sira)) ||
        !oku.exec())
        throw db::Error(dosyaHatasi(dosya, db::engine::describe(oku.lastError())));

    const int sutun = static_cast<int>(t.sutunlar.size());
    QSqlQuery toplu = db::prepared(hedef, eklemeKomutu(t, kToplu));
    QVariantList bekleyen;
    bekleyen.reserve(sutun * kToplu);
    qint64 sayi = 0;
    auto gonder = [&](QSqlQuery& q) {
        for (qsizetype i = 0; i < bekleyen.size(); ++i)
            q.bindValue(static_cast<int>(i), bekleyen.at(i));
        db::execPrepared(q);
        bekleyen.clear();
    };
    while (oku.next()) {
        for (int i = 0; i < sutun; ++i)
            bekleyen.append(oku.value(i));
        ++sayi;
        if (bekleyen.size() == sutun * kToplu)
            gonder(toplu);
    }
    if (oku.lastError().isValid())
        throw db::Error(dosyaHatasi(dosya, db::engine::describe(oku.lastError())));
    if (!bekleyen.isEmpty()) {
        QSqlQuery kalan =
            db::prepared(hedef, eklemeKomutu(t, static_cast<int>(bekleyen.size() / sutun)));
        gonder(kalan);
    }
    return sayi;
}

// The largest number the file's table ever gave, deleted rows included, so that the server
// does not give it again; 0 when the file does not say.
qint64 dosyaSayaci(QSqlDatabase& kaynak, const QString& tablo) {
    QSqlQuery q(kaynak);
    if (!q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?")))
        return 0;
    q.addBindValue(tablo);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// Moves the numbering of the table's `no` past the largest number copied.
void sayaciIlerlet(QSqlDatabase& kaynak, QSqlDatabase& hedef, const QString& tablo) {
    QSqlQuery enBuyuk = db::prepared(hedef, QStringLiteral("SELECT max(no) FROM %1").arg(tablo));
    db::execPrepared(enBuyuk);
    const qint64 son =
        std::max(enBuyuk.next() ? enBuyuk.value(0).toLongLong() : 0, dosyaSayaci(kaynak, tablo));
    if (son < 1)
        return;
    QSqlQuery q =
        db::prepared(hedef, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"));
    q.addBindValue(tablo);
    q.addBindValue(QStringLiteral("no"));
    q.addBindValue(son);
    db::execPrepared(q);
}

} // namespace

QList<std::pair<QString, qint64>> sunucuyaAktar(const QString& dosya, db::Connection& sunucu) {
    if (!QFileInfo(dosya).isFile())
        throw db::Error(QStringLiteral("%1 bulunamadı.").arg(dosya));
    db::Connection kaynakBaglanti;
    try {
        kaynakBaglanti.Open(dosya);
    } catch (const db::Error& e) {
        throw db::Error(dosyaHatasi(dosya, e.message()));
    }
    // The file's write lock, held to the end and never committed: no desk changes the file
    // while it is read, so the copy is of one moment.
    std::optional<db::WriteTransaction> okuma;
    try {
        okuma.emplace(&kaynakBaglanti);
    } catch (const db::Error& e) {
        throw db::Error(dosyaHatasi(dosya, e.message()));
    }
    QSqlDatabase kaynak = kaynakBaglanti.database();

    QList<std::pair<QString, qint64>> sayilar;
    sema::sunucudaOlustur(
        sunucu,
        [&](db::Connection& b) {
            QSqlDatabase hedef = b.database();
            // The tables' own triggers are off while the rows come in, inside this
            // transaction only: the change log is for desks that read the books before
            // (none has read these), and the counters are set once at the end, not per row.
            // Per row, they made a large copy about twice as slow.
            auto tetikleyiciler = [&](const QLatin1StringView durum) {
                for (const Tablo& t : kAktarilan) {
                    QSqlQuery q(hedef);
                    if (!q.exec(QStringLiteral("ALTER TABLE %1 %2 TRIGGER USER").arg(t.ad, durum)))
                        throw db::Error(db::engine::describe(q.lastError()));
                }
            };
            tetikleyiciler(QLatin1StringView("DISABLE"));
            for (const Tablo& t : kAktarilan)
                sayilar.append({t.ad, tabloyuAktar(dosya, kaynak, hedef, t)});
            tetikleyiciler(QLatin1StringView("ENABLE"));
            for (const Tablo& t : kAktarilan)
                if (t.numarali)
                    sayaciIlerlet(kaynak, hedef, t.ad);
        },
        false);
    return sayilar;
}

} // namespace kurulum
