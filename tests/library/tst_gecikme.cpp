// The overdue marking pass on both engines: the engine flags the loans in the written
// form by their text and the pass the others by number, and together they give exactly
// the rule's answer for every date form, every hour and every flag a loan may carry; a
// date in the written form that is no day stops the pass there as any other.
#include "data/Unit2.h"
#include "data/tarih.h"
#include "library/gecikme.h"
#include "platform/db/error.h"
#include "testsupport.h"

#include <QTest>

namespace {

// Every form a date is read in: day and month of one or two digits, blanks around.
QStringList bicimler(const QDate& gun) {
    const QString d = QString::number(gun.day());
    const QString m = QString::number(gun.month());
    const QString dd = QStringLiteral("%1").arg(gun.day(), 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(gun.month(), 2, 10, QLatin1Char('0'));
    const QString y = QString::number(gun.year());
    QStringList out;
    for (const QString& gunu : {d, dd})
        for (const QString& ayi : {m, mm}) {
            const QString t = gunu + QLatin1Char('.') + ayi + QLatin1Char('.') + y;
            out << t << QLatin1Char(' ') + t << t + QStringLiteral("  ");
        }
    out.removeDuplicates();
    return out;
}

struct Odunc {
    QString verildi;
    QString iade;    // "0" while out
    QVariant bayrak; // the flag before the pass
};

void ekle(const TestDb& tdb, const QList<Odunc>& oduncler) {
    QStringList yerler;
    QVariantList degerler;
    for (const Odunc& o : oduncler) {
        yerler << QStringLiteral("(?, ?, 1, 1, 1, ?)");
        degerler << o.verildi << o.iade << o.bayrak;
    }
    tdb.exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                            "personel_no, gunu_dolan) VALUES ") +
                 yerler.join(QStringLiteral(", ")),
             degerler);
}

QString bayraklar(const TestDb& tdb) {
    return tdb.rows(QStringLiteral("SELECT gunu_dolan FROM islem ORDER BY no"), {},
                    QStringLiteral(" "));
}

} // namespace

class GecikmeTest : public QObject {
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

    // Days from 40 before to 40 after the pass, in every form, some out and some back,
    // some flagged before either way: afterwards every open loan the rule finds late is
    // flagged, and every other loan keeps its flag.
    void kuralinCevabi_data() {
        QTest::addColumn<QDateTime>("simdi");
        QTest::newRow("midnight") << QDateTime(QDate(2010, 3, 16), QTime(0, 0));
        QTest::newRow("a second after midnight") << QDateTime(QDate(2010, 3, 16), QTime(0, 0, 1));
        QTest::newRow("just before midnight") << QDateTime(QDate(2010, 3, 15), QTime(23, 59, 59));
        QTest::newRow("across the new year") << QDateTime(QDate(2012, 1, 5), QTime(10, 0));
        QTest::newRow("after a leap day") << QDateTime(QDate(2012, 3, 1), QTime(0, 0));
    }
    void kuralinCevabi() {
        QFETCH(QDateTime, simdi);
        QList<Odunc> oduncler;
        int i = 0;
        for (int fark = -40; fark <= 40; ++fark)
            for (const QString& t : bicimler(simdi.date().addDays(fark))) {
                ++i;
                const QVariant bayrak = i % 5 == 0   ? QVariant(QStringLiteral("0"))
                                        : i % 7 == 0 ? QVariant(QStringLiteral("1"))
                                                     : QVariant();
                oduncler << Odunc{t, i % 11 == 0 ? QStringLiteral("01.01.2000") : "0", bayrak};
            }
        // Years far from today, in both forms.
        for (const char* t : {"01.01.0001", "31.12.9999", "29.02.2000", "29.2.2000", "29.02.2012",
                              "29.02.1600", "31.12.2010", "30.11.2010", "28.02.1900"})
            oduncler << Odunc{QString::fromLatin1(t), QStringLiteral("0"), {}};
        ekle(*tdb, oduncler);
        QStringList beklenen;
        int gecikmis = 0;
        for (const Odunc& o : oduncler) {
            const bool gec = o.iade == QLatin1String("0") && gecikme::gecikmis(o.verildi, simdi);
            gecikmis += gec;
            beklenen << (gec                 ? QStringLiteral("1")
                         : o.bayrak.isNull() ? QStringLiteral("-")
                                             : o.bayrak.toString());
        }
        QVERIFY(gecikmis > 100 && gecikmis < oduncler.size() - 100);
        Tbag veri(nullptr, tdb->path());
        QCOMPARE(gecikme::isaretle(veri.baglanti, simdi), std::nullopt);
        QCOMPARE(bayraklar(*tdb), beklenen.join(QLatin1Char(' ')));
        // Once more: nothing changes.
        QCOMPARE(gecikme::isaretle(veri.baglanti, simdi), std::nullopt);
        QCOMPARE(bayraklar(*tdb), beklenen.join(QLatin1Char(' ')));
    }

    // Texts of the written form's length and shape that are no day stop the pass at
    // their loan: those before are flagged, those after (in the written form too) not.
    void yaziliAmaGunDegil_data() {
        QTest::addColumn<QString>("verildi");
        QTest::newRow("year 0") << "01.01.0000";
        QTest::newRow("29 February of a common year") << "29.02.2011";
        QTest::newRow("29 February of a common century") << "29.02.1900";
        QTest::newRow("31 February") << "31.02.2012";
        QTest::newRow("30 February") << "30.02.2012";
        QTest::newRow("31 November") << "31.11.2010";
        QTest::newRow("day 32") << "32.01.2010";
        QTest::newRow("month 13") << "01.13.2010";
        QTest::newRow("Arabic-Indic digit")
            << QStringLiteral("01.0") + QChar(0x0661) + QStringLiteral(".2010");
        QTest::newRow("no date") << QString();
        QTest::newRow("empty text") << QStringLiteral("");
        QTest::newRow("31 April") << "31.04.2010";
        QTest::newRow("day 0") << "00.01.2010";
        QTest::newRow("month 0") << "01.00.2010";
        QTest::newRow("a letter") << "0a.01.2010";
        QTest::newRow("a blank inside") << "01. 1.2010";
        QTest::newRow("other stops") << "01-01-2010";
        QTest::newRow("full-width digit") << QStringLiteral("01.01.201") + QChar(0xFF10);
    }
    void yaziliAmaGunDegil() {
        QFETCH(QString, verildi);
        const Odunc gec{QStringLiteral("01.01.2010"), QStringLiteral("0"), {}};
        const Odunc tek{QStringLiteral("1.1.2010"), QStringLiteral("0"), {}};
        ekle(*tdb, {gec, tek, gec, {verildi, QStringLiteral("0"), {}}, gec, tek});
        const int bozuk =
            (verildi.isNull()
                 ? tdb->scalar(QStringLiteral("SELECT no FROM islem WHERE islem_tarih IS NULL"))
                 : tdb->scalar(QStringLiteral("SELECT no FROM islem WHERE islem_tarih = ?"),
                               {verildi}))
                .toInt();
        QVERIFY(bozuk > 0);
        Tbag veri(nullptr, tdb->path());
        const std::optional<QString> hata =
            gecikme::isaretle(veri.baglanti, QDateTime(QDate(2010, 3, 16), QTime(9, 0)));
        QVERIFY(hata);
        QVERIFY2(hata->contains(QStringLiteral("%1 numaralı").arg(bozuk)), qPrintable(*hata));
        QVERIFY2(hata->contains(QStringLiteral("'%1'").arg(verildi)), qPrintable(*hata));
        QCOMPARE(bayraklar(*tdb), QStringLiteral("1 1 1 - - -"));
    }

    // A pass that cannot write (another desk holds the lock, or the commit is refused)
    // is an error, with no loan flagged by either of its statements; the next pass
    // flags them all.
    void yazilamayanTarama_data() {
        QTest::addColumn<bool>("kilitli");
        QTest::newRow("lock held elsewhere") << true;
        QTest::newRow("commit refused") << false;
    }
    void yazilamayanTarama() {
        QFETCH(bool, kilitli);
        ekle(*tdb, {{QStringLiteral("01.01.2010"), QStringLiteral("0"), {}},
                    {QStringLiteral("1.1.2010"), QStringLiteral("0"), {}},
                    {QStringLiteral("15.03.2010"), QStringLiteral("0"), {}}});
        const QDateTime simdi(QDate(2010, 3, 16), QTime(9, 0));
        Tbag veri(nullptr, tdb->path());
        {
            std::unique_ptr<LockHeldElsewhere> kilit;
            std::unique_ptr<RefusedCommits> ret;
            if (kilitli)
                kilit = std::make_unique<LockHeldElsewhere>(*tdb, *veri.baglanti);
            else
                ret = std::make_unique<RefusedCommits>(*tdb, *veri.baglanti);
            QVERIFY_THROWS_EXCEPTION(db::Error, gecikme::isaretle(veri.baglanti, simdi));
        }
        QCOMPARE(bayraklar(*tdb), QStringLiteral("- - -"));
        QCOMPARE(gecikme::isaretle(veri.baglanti, simdi), std::nullopt);
        QCOMPARE(bayraklar(*tdb), QStringLiteral("1 1 -"));
    }
};

QTEST_MAIN(GecikmeTest)
#include "tst_gecikme.moc"
