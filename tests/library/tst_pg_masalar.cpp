// Ten circulation desks, each a running copy of the program, lending and taking back the
// same fifty books on one server database at once: no book is ever lent twice, its lend
// status follows its loans, every loan a desk was told of is stored, and the server
// keeps up with the desks.
#include "pgsunucu.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

constexpr int kMasalar = 10;
constexpr int kKitaplar = 50;
constexpr int kSaniye = 10;

// A desk's lines as they arrive.
struct Masa {
    QProcess surec;
    QByteArray tampon;
    QStringList satirlar;

    void oku() {
        tampon += surec.readAllStandardOutput();
        qsizetype n;
        while ((n = tampon.indexOf('\n')) >= 0) {
            satirlar << QString::fromUtf8(tampon.left(n));
            tampon.remove(0, n + 1);
        }
    }
};

} // namespace

class PgMasalarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgSunucu> server;
    std::unique_ptr<TestDb> tdb;

private slots:
    void initTestCase() {
        server = std::make_unique<PgSunucu>();
        if (!server->isInstalled())
            QSKIP(qPrintable(server->error()));
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
        tdb = std::make_unique<TestDb>(false, *server);
        for (int no = 1; no <= kKitaplar; ++no)
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (?, ?)"),
                      {no, QStringLiteral("Kitap %1").arg(no)});
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (1, 'Üye 1')"));
    }
    void cleanupTestCase() {
        tdb.reset();
        server.reset();
    }

    void onMasa() {
        Masa masalar[kMasalar];
        // db.mdb need not exist: the db.baglanti beside it sends the desk to the server.
        const QString dosya = tdb->dir() + QStringLiteral("/db.mdb");
        for (Masa& m : masalar)
            m.surec.start(QStringLiteral(KUTUPHANE_YAZICI),
                          {QStringLiteral("--odunc"), dosya, QString::number(kKitaplar),
                           QString::number(kSaniye)});
        for (Masa& m : masalar)
            QVERIFY(m.surec.waitForStarted());
        QElapsedTimer saat;
        saat.start();
        qint64 ilk = -1;
        qint64 son = -1;
        for (bool calisan = true; calisan;) {
            QVERIFY(saat.elapsed() < 120000);
            calisan = false;
            for (Masa& m : masalar) {
                m.surec.waitForReadyRead(5);
                const qsizetype once = m.satirlar.size();
                m.oku();
                if (m.satirlar.size() > once) {
                    if (ilk < 0)
                        ilk = saat.elapsed();
                    son = saat.elapsed();
                }
                calisan = calisan || m.surec.state() != QProcess::NotRunning;
            }
        }

        // What the desks were told, checked against the database.
        QSet<int> numaralar;
        QHash<int, int> acikSayisi; // per book: lent minus taken back, as told
        int ver = 0;
        int al = 0;
        for (Masa& m : masalar) {
            m.oku();
            QVERIFY2(m.surec.exitStatus() == QProcess::NormalExit && m.surec.exitCode() == 0,
                     m.surec.readAllStandardError().constData());
            QVERIFY2(!m.satirlar.isEmpty(), "bir masa hiç iş yapmadı");
            for (const QString& satir : std::as_const(m.satirlar)) {
                const QStringList p = satir.split(QLatin1Char(' '));
                if (p.value(0) == QLatin1String("VER") && p.size() == 3) {
                    ++ver;
                    QVERIFY2(!numaralar.contains(p[2].toInt()), qPrintable(satir));
                    numaralar.insert(p[2].toInt());
                    ++acikSayisi[p[1].toInt()];
                } else {
                    QVERIFY2(p.value(0) == QLatin1String("AL") && p.size() == 2, qPrintable(satir));
                    ++al;
                    --acikSayisi[p[1].toInt()];
                }
            }
        }
        // Every loan told is stored, for its book, and nothing else is.
        QStringList verilen;
        for (Masa& m : masalar)
            for (const QString& satir : std::as_const(m.satirlar))
                if (satir.startsWith(QLatin1String("VER ")))
                    verilen << satir.section(QLatin1Char(' '), 2, 2) + QLatin1Char('/') +
                                   satir.section(QLatin1Char(' '), 1, 1);
        std::sort(verilen.begin(), verilen.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('/'), 0, 0).toInt() <
                   b.section(QLatin1Char('/'), 0, 0).toInt();
        });
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, kitap_no FROM islem ORDER BY no")),
                 verilen.join(QLatin1Char(';')));
        QCOMPARE(tdb->scalar(QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih <> '0'"))
                     .toInt(),
                 al);
        // As told, no book was taken back more often than lent, nor lent twice without
        // a return between.
        for (auto it = acikSayisi.cbegin(); it != acikSayisi.cend(); ++it)
            QVERIFY2(it.value() == 0 || it.value() == 1,
                     qPrintable(QStringLiteral("kitap %1: %2").arg(it.key()).arg(it.value())));
        // The same in the database: at most one open loan a book, the one the desks were
        // told of, and the lend status saying whether there is one.
        QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no FROM islem WHERE iade_tarih = '0' "
                                          "GROUP BY kitap_no HAVING count(*) > 1")),
                 QString());
        QStringList acikKitaplar;
        for (int no = 1; no <= kKitaplar; ++no)
            if (acikSayisi.value(no) == 1)
                acikKitaplar << QString::number(no);
        QCOMPARE(tdb->rows(QStringLiteral("SELECT kitap_no FROM islem WHERE iade_tarih = '0' "
                                          "ORDER BY kitap_no")),
                 acikKitaplar.join(QLatin1Char(';')));
        QCOMPARE(tdb->rows(QStringLiteral("SELECT no, durum FROM kitap WHERE (coalesce(durum, "
                                          "0) = 1) <> EXISTS (SELECT 1 FROM islem WHERE "
                                          "islem.kitap_no = kitap.no AND iade_tarih = '0') OR "
                                          "durum NOT IN (0, 1)")),
                 QString());

        const double sure = (son - ilk) / 1000.0;
        qInfo("%d masa, %.1f s: %d verme, %d alma; saniyede %.0f verme, %.0f işlem", kMasalar, sure,
              ver, al, ver / sure, (ver + al) / sure);
        QVERIFY(ver > 0 && al > 0);
    }
};

QTEST_GUILESS_MAIN(PgMasalarTest)
#include "tst_pg_masalar.moc"
