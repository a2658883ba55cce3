// Circulation from real second processes: two desks lending and taking back the same
// books at once, and a desk killed at random moments. Either way every book has at most
// one open loan, and its lend status says exactly whether it has one.
#include "testsupport.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int kKitaplar = 5;

// Lines of a desk as they arrive, with the time the first and the last came.
struct Masa {
    QProcess surec;
    QByteArray tampon;
    QStringList satirlar;
    qint64 ilk = -1;
    qint64 son = -1;

    void basla(const QString& dosya, int saniye, bool eski = false) {
        QStringList args{QStringLiteral("--odunc"), dosya, QString::number(kKitaplar),
                         QString::number(saniye)};
        if (eski)
            args << QStringLiteral("--eski");
        surec.start(QStringLiteral(KUTUPHANE_YAZICI), args);
    }
    void oku(const QElapsedTimer& saat) {
        tampon += surec.readAllStandardOutput();
        qsizetype n;
        while ((n = tampon.indexOf('\n')) >= 0) {
            satirlar << QString::fromUtf8(tampon.left(n));
            tampon.remove(0, n + 1);
            if (ilk < 0)
                ilk = saat.elapsed();
            son = saat.elapsed();
        }
    }
};

} // namespace

class IkiMasaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;

    // Books 1..kKitaplar and member 1.
    void doldur() const {
        for (int no = 1; no <= kKitaplar; ++no)
            tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad) VALUES (?, ?)"),
                      {no, QStringLiteral("Kitap %1").arg(no)});
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (1, 'Üye 1')"));
    }
    // Books lent twice, and books whose status is out of step with their loans.
    QString tutarsizlik() const {
        const QString ikiKez =
            tdb->scalar(QStringLiteral("SELECT group_concat(kitap_no) FROM (SELECT kitap_no "
                                       "FROM islem WHERE iade_tarih = '0' GROUP BY "
                                       "kitap_no HAVING count(*) > 1)"))
                .toString();
        const QString durum =
            tdb->scalar(
                   QStringLiteral("SELECT group_concat(no || '=' || ifnull(durum, '-')) FROM kitap "
                                  "WHERE ifnull(durum = 1, 0) <> EXISTS (SELECT 1 FROM islem "
                                  "WHERE islem.kitap_no = kitap.no AND iade_tarih = '0')"))
                .toString();
        const QString garip =
            tdb->scalar(QStringLiteral("SELECT group_concat(no) FROM kitap WHERE durum IS "
                                       "NOT NULL AND durum NOT IN (0, 1, '')"))
                .toString();
        if (ikiKez.isEmpty() && durum.isEmpty() && garip.isEmpty())
            return {};
        return QStringLiteral("iki kez verilen: [%1], durumu uymayan: [%2], garip durum: [%3]")
            .arg(ikiKez, durum, garip);
    }
    void tutarli() const { QCOMPARE(tutarsizlik(), QString()); }
    int sayi(const QString& sql) const { return tdb->scalar(sql).toInt(); }

private slots:
    void init() {
        tdb = std::make_unique<TestDb>();
        doldur();
    }
    void cleanup() { tdb.reset(); }

    // Both desks work on the same five books for a few seconds; each of their checks
    // and writes must see the other's.
    void ikiMasa() {
        Masa masalar[2];
        for (Masa& m : masalar)
            m.basla(tdb->path(), 4);
        for (Masa& m : masalar)
            QVERIFY(m.surec.waitForStarted());
        QElapsedTimer saat;
        saat.start();
        while (masalar[0].surec.state() != QProcess::NotRunning ||
               masalar[1].surec.state() != QProcess::NotRunning) {
            QVERIFY(saat.elapsed() < 40000);
            for (Masa& m : masalar) {
                m.surec.waitForReadyRead(10);
                m.oku(saat);
            }
        }
        int ver = 0;
        int al = 0;
        QSet<int> numaralar;
        for (Masa& m : masalar) {
            m.oku(saat);
            QVERIFY2(m.surec.exitStatus() == QProcess::NormalExit && m.surec.exitCode() == 0,
                     m.surec.readAllStandardError().constData());
            QVERIFY2(!m.satirlar.isEmpty(), "bir masa hiç iş yapmadı");
            for (const QString& satir : m.satirlar) {
                const QStringList p = satir.split(QLatin1Char(' '));
                if (p.value(0) == QLatin1String("VER") && p.size() == 3) {
                    ++ver;
                    // Every loan a desk reported is its own row.
                    QVERIFY2(!numaralar.contains(p[2].toInt()), qPrintable(satir));
                    numaralar.insert(p[2].toInt());
                    QCOMPARE(tdb->scalar(QStringLiteral("SELECT kitap_no FROM islem WHERE no = ?"),
                                         {p[2].toInt()})
                                 .toInt(),
                             p[1].toInt());
                } else {
                    QVERIFY2(p.value(0) == QLatin1String("AL") && p.size() == 2, qPrintable(satir));
                    ++al;
                }
            }
        }
        qInfo("masalar: %lld ve %lld satır, %d verme, %d alma",
              static_cast<long long>(masalar[0].satirlar.size()),
              static_cast<long long>(masalar[1].satirlar.size()), ver, al);
        // The two worked at the same time, not one after the other.
        QVERIFY(masalar[0].ilk < masalar[1].son && masalar[1].ilk < masalar[0].son);
        // Nothing written that was not reported, nor reported that was not written.
        QCOMPARE(sayi(QStringLiteral("SELECT count(*) FROM islem")), ver);
        QCOMPARE(sayi(QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih <> '0'")), al);
        tutarli();
    }

    // The same two desks the old way, without a transaction around each operation:
    // the checks above must find what goes wrong then (tried a few times, as two
    // desks may by chance never meet in one short run).
    void ikiMasaIslemsiz() {
        QString bulunan;
        for (int tur = 0; tur < 4 && bulunan.isEmpty(); ++tur) {
            if (tur > 0) {
                tdb = std::make_unique<TestDb>();
                doldur();
            }
            Masa masalar[2];
            for (Masa& m : masalar)
                m.basla(tdb->path(), 3, true);
            for (Masa& m : masalar) {
                QVERIFY(m.surec.waitForStarted());
                // A desk of the old way may stop on the engine's refusal; what it left
                // behind is what is looked at.
                QVERIFY(m.surec.waitForFinished(40000));
            }
            bulunan = tutarsizlik();
        }
        qInfo("işlemsiz iki masa: %s", qPrintable(bulunan));
        QVERIFY2(!bulunan.isEmpty(), "işlemsiz çalışan iki masada hiçbir tutarsızlık bulunamadı");
    }

    // A desk killed anywhere (in a check, between the loan and the status, in the
    // commit) leaves the file whole and in step, with everything it reported.
    void oldurulenMasa() {
        // Loans reported lent and not reported back, by book.
        QHash<int, int> acik;
        int oncekiSon = 0;
        int kesik = 0;
        int satirToplam = 0;
        for (int tur = 0; tur < 15; ++tur) {
            Masa m;
            m.basla(tdb->path(), 0);
            QVERIFY(m.surec.waitForStarted());
            QElapsedTimer saat;
            saat.start();
            while (m.satirlar.isEmpty()) {
                QVERIFY2(saat.elapsed() < 20000, m.surec.readAllStandardError().constData());
                QVERIFY2(m.surec.state() == QProcess::Running,
                         m.surec.readAllStandardError().constData());
                m.surec.waitForReadyRead(10);
                m.oku(saat);
            }
            const qint64 bitis = saat.elapsed() + QRandomGenerator::global()->bounded(50, 401);
            while (saat.elapsed() < bitis) {
                m.surec.waitForReadyRead(5);
                m.oku(saat);
            }
            m.surec.kill();
            QVERIFY(m.surec.waitForFinished(10000));
            m.oku(saat);
            QVERIFY2(m.surec.exitStatus() == QProcess::CrashExit, "masa öldürülmeden bitti");
            for (const QString& satir : std::as_const(m.satirlar)) {
                const QStringList p = satir.split(QLatin1Char(' '));
                if (p.value(0) == QLatin1String("VER"))
                    acik.insert(p.value(1).toInt(), p.value(2).toInt());
                else
                    acik.remove(p.value(1).toInt());
            }

            QCOMPARE(tdb->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            tutarli();
            if (QTest::currentTestFailed())
                return;
            // The one operation cut short by the kill may have reached the file without
            // its line: a loan returned that was reported open, or a new open loan not
            // reported. Nothing else may differ.
            int eksik = 0;
            for (auto it = acik.begin(); it != acik.end();) {
                if (tdb->scalar(QStringLiteral("SELECT iade_tarih FROM islem WHERE no = ?"),
                                {it.value()})
                        .toString() == QLatin1String("0")) {
                    ++it;
                } else {
                    ++eksik;
                    it = acik.erase(it);
                }
            }
            QList<int> bilinen = acik.values();
            std::sort(bilinen.begin(), bilinen.end());
            const int yeniAcik =
                sayi(QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih = '0' AND no > "
                                    "%1")
                         .arg(oncekiSon)) -
                static_cast<int>(std::count_if(bilinen.begin(), bilinen.end(),
                                               [&](int no) { return no > oncekiSon; }));
            eksik += yeniAcik;
            QVERIFY2(eksik <= 1, qPrintable(QStringLiteral("tur %1: %2 fark").arg(tur).arg(eksik)));
            kesik += eksik;
            satirToplam += static_cast<int>(m.satirlar.size());
            // An unreported loan is still in the file: take it as the desk's own.
            const QVariant yeni = tdb->scalar(
                QStringLiteral("SELECT group_concat(kitap_no || ':' || no) FROM islem WHERE "
                               "iade_tarih = '0' AND no > ?"),
                {oncekiSon});
            for (const QString& kn : yeni.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                acik.insert(kn.section(QLatin1Char(':'), 0, 0).toInt(),
                            kn.section(QLatin1Char(':'), 1, 1).toInt());
            oncekiSon = sayi(QStringLiteral("SELECT ifnull(max(no), 0) FROM islem"));
        }
        qInfo("%d satır, %d tur bir işlemin ortasında kesildi", satirToplam, kesik);
        // Every open loan in the file is one the desks reported (or the one cut short).
        QCOMPARE(sayi(QStringLiteral("SELECT count(*) FROM islem WHERE iade_tarih = '0'")),
                 acik.size());
    }
};

QTEST_GUILESS_MAIN(IkiMasaTest)
#include "tst_islem_iki_masa.moc"
