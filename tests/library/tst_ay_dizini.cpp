// The month index of the top readers report, on both engines: it finds the same loans
// as the month pattern for every date text the program reads, the engines use it for
// the report's statement, and a database made before it gets it at the program's start.
#include "data/Unit2.h"
#include "data/tarih.h"
#include "library/ay_dizini.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// Every form a date is read in: day and month of one or two digits, blanks around.
QStringList bicimler(const QDate& gun) {
    const QString d = QString::number(gun.day());
    const QString m = QString::number(gun.month());
    const QString dd = QStringLiteral("%1").arg(gun.day(), 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(gun.month(), 2, 10, QLatin1Char('0'));
    const QString y = QStringLiteral("%1").arg(gun.year(), 4, 10, QLatin1Char('0'));
    QStringList out;
    for (const QString& gunu : {d, dd})
        for (const QString& ayi : {m, mm}) {
            const QString t = gunu + QLatin1Char('.') + ayi + QLatin1Char('.') + y;
            out << t << QLatin1Char(' ') + t << t + QStringLiteral("  ")
                << QStringLiteral("  ") + t + QLatin1Char(' ');
        }
    out.removeDuplicates();
    return out;
}

// The loans of a sample: days at the edges of every month of 2010 to 2012 (a leap
// year) and of two far years, in every form; returns the texts in the order inserted.
QStringList ornekTarihler() {
    QStringList out;
    for (int yil : {1010, 2009, 2010, 2011, 2012, 2109})
        for (int ay = 1; ay <= 12; ++ay) {
            const QDate bas(yil, ay, 1);
            for (int gun : {1, 9, 10, 28, bas.daysInMonth()})
                out << bicimler(QDate(yil, ay, gun));
        }
    out.removeDuplicates();
    return out;
}

// Adds a loan for each text, in one statement.
void oduncEkle(const TestDb& tdb, const QStringList& tarihler) {
    QStringList yerler;
    QVariantList degerler;
    for (const QString& t : tarihler) {
        yerler << QStringLiteral("(?, '0', 1, 1, 1)");
        degerler << t;
    }
    tdb.exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                            "personel_no) VALUES ") +
                 yerler.join(QStringLiteral(", ")),
             degerler);
}

QStringList bulunan(db::Connection* baglanti, const aydizini::Kosul& k) {
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("select islem_tarih from islem where ") + k.sql + " order by no",
        k.degerler);
    QStringList out;
    while (db::nextRow(q))
        out << q.value(0).toString();
    return out;
}

// The condition with its keys written in, for EXPLAIN (which the server takes only
// as a plain statement); the keys are digits and full stops.
QString yazilmis(const aydizini::Kosul& k) {
    QString sql = k.sql;
    QStringList adlar = k.degerler.keys();
    // Longest first: ":a1" is a prefix of ":a10".
    std::sort(adlar.begin(), adlar.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    static const QRegularExpression guvenli(QStringLiteral("^[0-9.]+$"));
    for (const QString& ad : adlar) {
        const QString deger = k.degerler.value(ad).toString();
        if (!guvenli.match(deger).hasMatch())
            qFatal("unexpected key %s", qPrintable(deger));
        sql.replace(QLatin1Char(':') + ad, QLatin1Char('\'') + deger + QLatin1Char('\''));
    }
    return sql;
}

} // namespace

class AyDiziniTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
    }
    void cleanup() { tdb.reset(); }

    // Which typed texts the index stands for; any other is matched as a pattern.
    void dizindenMi_data() {
        QTest::addColumn<QString>("ay");
        QTest::addColumn<QString>("yil");
        QTest::addColumn<bool>("dizinden");
        QTest::newRow("5") << "5"
                           << "2010" << true;
        QTest::newRow("05") << "05"
                            << "2010" << true;
        QTest::newRow("12") << "12"
                            << "2010" << true;
        QTest::newRow("no month") << ""
                                  << "2010" << true;
        QTest::newRow("0") << "0"
                           << "2010" << false;
        QTest::newRow("00") << "00"
                            << "2010" << false;
        QTest::newRow("13") << "13"
                            << "2010" << false;
        QTest::newRow("005") << "005"
                             << "2010" << false;
        QTest::newRow("percent month") << "%"
                                       << "2010" << false;
        QTest::newRow("underscore month") << "_5"
                                          << "2010" << false;
        QTest::newRow("blank after month") << "5 "
                                           << "2010" << false;
        QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0665)) << "2010" << false;
        QTest::newRow("short year") << "5"
                                    << "201" << false;
        QTest::newRow("no year") << "5"
                                 << "" << false;
        QTest::newRow("five-digit year") << "5"
                                         << "20100" << false;
        QTest::newRow("percent in year") << "05"
                                         << "20%" << false;
    }
    void dizindenMi() {
        QFETCH(QString, ay);
        QFETCH(QString, yil);
        QFETCH(bool, dizinden);
        const aydizini::Kosul k = aydizini::kosul(ay, yil);
        QCOMPARE(k.dizinden, dizinden);
        if (!dizinden) {
            const aydizini::Kosul d = aydizini::desen(ay, yil);
            QCOMPARE(k.sql, d.sql);
            QCOMPARE(k.degerler, d.degerler);
        }
    }

    // Through the index, the same loans as the pattern finds, and those the date reader
    // puts in that month: for every month in both of its forms, and whole years.
    void ayniOduncler_data() {
        QTest::addColumn<QString>("ay");
        QTest::addColumn<QString>("yil");
        for (const char* yil : {"2010", "2012"})
            for (int ay = 1; ay <= 12; ++ay) {
                const QString bir = QString::number(ay);
                QTest::addRow("%s/%s", qPrintable(bir), yil) << bir << QString::fromLatin1(yil);
                if (ay < 10)
                    QTest::addRow("0%s/%s", qPrintable(bir), yil)
                        << QStringLiteral("0") + bir << QString::fromLatin1(yil);
            }
        for (const char* yil : {"1010", "2009", "2011", "2109"})
            QTest::addRow("2/%s", yil) << "2" << QString::fromLatin1(yil);
        for (const char* yil : {"2010", "2011", "2012", "1010", "2109"})
            QTest::addRow("year %s", yil) << "" << QString::fromLatin1(yil);
        QTest::newRow("a year without loans") << ""
                                              << "2013";
        QTest::newRow("a month without loans") << "5"
                                               << "1999";
    }
    void ayniOduncler() {
        QFETCH(QString, ay);
        QFETCH(QString, yil);
        const QStringList tarihler = ornekTarihler();
        oduncEkle(*tdb, tarihler);
        Tbag veri(nullptr, tdb->path());
        const aydizini::Kosul k = aydizini::kosul(ay, yil);
        QVERIFY(k.dizinden);
        QStringList beklenen;
        for (const QString& t : tarihler) {
            const QDate gun = tarih::coz(t);
            if (gun.year() == yil.toInt() && (ay.isEmpty() || gun.month() == ay.toInt()))
                beklenen << t;
        }
        const QStringList dizinden = bulunan(veri.baglanti, k);
        QCOMPARE(dizinden, beklenen);
        QCOMPARE(bulunan(veri.baglanti, aydizini::desen(ay, yil)), beklenen);
    }

    // The engines find the month's loans through the index, with the report's very
    // statement, on a table of many months.
    void plan_data() {
        QTest::addColumn<QString>("ay");
        QTest::newRow("one month") << "3";
        QTest::newRow("two-digit month") << "11";
        QTest::newRow("whole year") << "";
    }
    void plan() {
        QFETCH(QString, ay);
        // 24 000 loans over 20 years, 100 a month, in the written form.
        QStringList tarihler;
        for (int i = 0; i < 24000; ++i)
            tarihler << tarih::metin(QDate(1995 + (i / 100) / 12, 1 + (i / 100) % 12, 1 + i % 28));
        for (qsizetype bas = 0; bas < tarihler.size(); bas += 8000)
            oduncEkle(*tdb, tarihler.mid(bas, 8000));
        tdb->exec(QStringLiteral("ANALYZE"));
        const aydizini::Kosul k = aydizini::kosul(ay, QStringLiteral("2010"));
        QVERIFY(k.dizinden);
        const QString sorgu = QStringLiteral("select uye_no, count(*) as toplam from islem "
                                             "where ") +
                              yazilmis(k) + QStringLiteral(" group by uye_no");
        const QString plan = tdb->rows((tdb->server() ? QStringLiteral("EXPLAIN ")
                                                      : QStringLiteral("EXPLAIN "
                                                                       "QUERY PLAN ")) +
                                           sorgu,
                                       {}, QStringLiteral("\n"));
        QVERIFY2(plan.contains(QLatin1String("islem_ay")), qPrintable(plan));
        // The plan is of this statement: it finds the month's loans.
        Tbag veri(nullptr, tdb->path());
        QCOMPARE(bulunan(veri.baglanti, k).size(), ay.isEmpty() ? 1200 : 100);
    }

    // A database made before the index gets it at the program's start, and the report
    // finds the same loans on it.
    void eskiVeritabani() {
        tdb->exec(QStringLiteral("DROP INDEX islem_ay"));
        oduncEkle(*tdb, {QStringLiteral("05.03.2010"), QStringLiteral(" 5.3.2010"),
                         QStringLiteral("05.04.2010")});
        const QString say =
            tdb->server()
                ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = 'islem_ay'")
                : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'islem_ay'");
        QCOMPARE(tdb->scalar(say).toInt(), 0);
        Tbag veri(nullptr, tdb->path());
        QCOMPARE(tdb->scalar(say).toInt(), 1);
        QCOMPARE(
            bulunan(veri.baglanti, aydizini::kosul(QStringLiteral("3"), QStringLiteral("2010"))),
            (QStringList{QStringLiteral("05.03.2010"), QStringLiteral(" 5.3.2010")}));
    }
};

QTEST_MAIN(AyDiziniTest)
#include "tst_ay_dizini.moc"
