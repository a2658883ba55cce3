// Date texts: the written form, strict reading, and whole-day ages.
#include "data/tarih.h"
#include "platform/db/error.h"

#include <QtTest>

// Checks the conversions between dates and their dd.mm.yyyy text, and the day counts built on
// them. Most slots are fed by a `_data` partner of the same name. Valid dates go through metin()
// and back through coz(), while texts in any other form must raise a db::Error. The current time
// can be replaced through saatiAyarla(), a setting shared by the whole process, so it is reset
// after each test.
class TarihTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test, failed ones included, so the fixed time of
    // todayFollowsTheClock() cannot leak into the next.
    void cleanup() { tarih::saatiAyarla(nullptr); }

    void writtenForm_data() {
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<QString>("metin");
        QTest::newRow("leading zeros") << QDate(2010, 5, 5) << "05.05.2010";
        QTest::newRow("two digits") << QDate(2026, 12, 31) << "31.12.2026";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "29.02.2024";
    }
    void writtenForm() {
        QFETCH(QDate, gun);
        QFETCH(QString, metin);
        QCOMPARE(tarih::metin(gun), metin);
        QCOMPARE(tarih::coz(metin), gun);
    }

    void todayFollowsTheClock() {
        // One second past midnight on New Year's Day: a date taken in UTC would still be
        // 31.12.2025 wherever local time runs ahead.
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)); });
        QCOMPARE(tarih::bugun(), QStringLiteral("01.01.2026"));
    }

    void strictParse_data() {
        QTest::addColumn<QString>("metin");
        QTest::newRow("one-digit day") << "5.05.2010";
        QTest::newRow("two-digit year") << "05.05.10";
        QTest::newRow("slashes") << "05/05/2010";
        QTest::newRow("iso") << "2010-05-05";
        // Right in form but not in the calendar, so checking the pattern alone is not enough.
        QTest::newRow("no such day") << "30.02.2010";
        QTest::newRow("month 13") << "01.13.2010";
        QTest::newRow("trailing blank") << "05.05.2010 ";
        // In many regular expressions `$` also matches before a final line break, which would let
        // this text through.
        QTest::newRow("trailing line break") << "05.05.2010\n";
        // These are digits to Unicode, so a general digit test would accept them; only 0 to 9 may
        // pass.
        QTest::newRow("other digits") << QStringLiteral("05.05.٢٠١٠");
        // "0" is what a loan holds as its return date until the book is back; it must not be read
        // as a date.
        QTest::newRow("return marker") << "0";
        QTest::newRow("empty") << "";
    }
    void strictParse() {
        QFETCH(QString, metin);
        try {
            tarih::coz(metin);
            QFAIL("accepted a text that is not dd.mm.yyyy");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("gg.aa.yyyy")), qPrintable(e.message()));
        }
    }

    // Lent on 1 March: 14 whole days through 15 March 23:59, 15 from 16 March 00:00.
    void wholeDays_data() {
        QTest::addColumn<QString>("lent");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        const QString mart1 = QStringLiteral("01.03.2026");
        QTest::newRow("same moment") << mart1 << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << 0;
        QTest::newRow("same day evening")
            << mart1 << QDateTime(QDate(2026, 3, 1), QTime(23, 59)) << 0;
        QTest::newRow("15 March 23:59")
            << mart1 << QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59)) << 14;
        QTest::newRow("16 March 00:00")
            << mart1 << QDateTime(QDate(2026, 3, 16), QTime(0, 0)) << 15;
        // 11 days to the end of December and 4 in January make 15; the extra half day is dropped.
        QTest::newRow("across a year")
            << QStringLiteral("20.12.2025") << QDateTime(QDate(2026, 1, 4), QTime(12, 0)) << 15;
        // The date counts from its midnight, 1.5 days ahead, which is cut to 1 and given without a
        // minus sign.
        QTest::newRow("future, no sign")
            << QStringLiteral("03.03.2026") << QDateTime(QDate(2026, 3, 1), QTime(12, 0)) << 1;
        QTest::newRow("future at midnight")
            << QStringLiteral("03.03.2026") << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << 2;
    }
    void wholeDays() {
        QFETCH(QString, lent);
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        QCOMPARE(tarih::gunFarki(lent, now), days);
    }

    void ageOfUnreadableTextIsAnError() {
        // The one-digit day and month make the text unreadable, so the error comes whatever the
        // current time is.
        QVERIFY_THROWS_EXCEPTION(
            db::Error, tarih::gunFarki(QStringLiteral("1.3.2026"), QDateTime::currentDateTime()));
    }
};

// Starts only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TarihTest)
#include "tst_tarih.moc"
