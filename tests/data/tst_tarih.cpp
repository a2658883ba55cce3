// Date texts: the written form, reading typed dates, and whole-day ages.
#include "data/tarih.h"
#include "platform/db/error.h"

#include <QTest>

// Turns dates into day.month.year text and back, and counts whole days between a typed date and a
// moment. Most slots are table driven: a slot ending in _data fills the rows, and Qt Test runs the
// slot of the same name once for each row. The clock behind tarih::bugun is shared by the whole
// process, so a test that sets it relies on cleanup to take it away again. The age tests pass
// their own moment and need no clock.
class TarihTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row too, also when a check failed, so a clock set by one test does not
    // reach the next.
    void cleanup() { tarih::saatiAyarla(nullptr); }

    void writtenForm_data() {
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<QString>("metin");
        QTest::newRow("leading zeros") << QDate(2010, 5, 5) << "05.05.2010";
        QTest::newRow("two digits") << QDate(2026, 12, 31) << "31.12.2026";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "29.02.2024";
    }
    // Goes both ways on the same row, so a change of format in metin alone or in coz alone fails
    // here.
    void writtenForm() {
        QFETCH(QDate, gun);
        QFETCH(QString, metin);
        QCOMPARE(tarih::metin(gun), metin);
        QCOMPARE(tarih::coz(metin), gun);
    }

    void todayFollowsTheClock() {
        // One second past midnight on New Year's Day: a day taken from anywhere but this clock, or
        // shifted by an hour, gives another date.
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)); });
        QCOMPARE(tarih::bugun(), QStringLiteral("01.01.2026"));
    }

    // How a typed date is read, and the written form it is stored in; "" in `yazim`
    // for a text that is no date.
    void reading_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("yazim");
        QTest::newRow("written form") << "05.05.2010"
                                      << "05.05.2010";
        QTest::newRow("one-digit day") << "5.05.2010"
                                       << "05.05.2010";
        QTest::newRow("one-digit month") << "05.5.2010"
                                         << "05.05.2010";
        QTest::newRow("both one digit") << "1.1.2010"
                                        << "01.01.2010";
        QTest::newRow("trailing blank") << "05.05.2010 "
                                        << "05.05.2010";
        // Ordinary blanks at the ends are dropped, but the rows below refuse a tab or a line break
        // there. QString::trimmed would strip those as well, so it cannot do this job alone.
        QTest::newRow("blanks around") << "  5.5.2010   "
                                       << "05.05.2010";
        QTest::newRow("leap day") << "29.2.2024"
                                  << "29.02.2024";
        QTest::newRow("last day of the year") << "31.12.2026"
                                              << "31.12.2026";
        QTest::newRow("day 32") << "32.01.2010"
                                << "";
        QTest::newRow("no such day") << "30.02.2010"
                                     << "";
        QTest::newRow("not a leap year") << "29.2.2023"
                                         << "";
        QTest::newRow("month 13") << "01.13.2010"
                                  << "";
        QTest::newRow("day 0") << "0.1.2010"
                               << "";
        // QDate has no year 0, so four digits are not enough to make a year.
        QTest::newRow("year 0") << "01.01.0000"
                                << "";
        // No century is guessed: 10 is neither 2010 nor 1910.
        QTest::newRow("two-digit year") << "1.1.10"
                                        << "";
        QTest::newRow("five-digit year") << "01.01.20100"
                                         << "";
        QTest::newRow("three-digit day") << "005.05.2010"
                                         << "";
        QTest::newRow("hyphens") << "01-01-2010"
                                 << "";
        QTest::newRow("slashes") << "05/05/2010"
                                 << "";
        QTest::newRow("iso") << "2010-05-05"
                             << "";
        QTest::newRow("blank inside") << "05. 05.2010"
                                      << "";
        QTest::newRow("trailing full stop") << "05.05.2010."
                                            << "";
        // In a regular expression a plain $ also matches before a final line break, so a pattern
        // has to be anchored at the very end to refuse this one.
        QTest::newRow("trailing line break") << "05.05.2010\n"
                                             << "";
        QTest::newRow("tab before") << "\t05.05.2010"
                                    << "";
        // These count as digits for QChar::isDigit and for \d with Unicode properties on; only 0
        // to 9 may pass.
        QTest::newRow("other digits") << QStringLiteral("05.05.٢٠١٠") << "";
        QTest::newRow("letters") << "bir mayıs"
                                 << "";
        // The loan table keeps this text as the return date of a loan still out, so it must not
        // read as a day.
        QTest::newRow("return marker") << "0"
                                       << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void reading() {
        QFETCH(QString, metin);
        QFETCH(QString, yazim);
        // duzelt reports a bad text by an empty optional where coz throws; the two must agree on
        // what a date is.
        const std::optional<QString> duzgun = tarih::duzelt(metin);
        if (yazim.isEmpty()) {
            QVERIFY2(!duzgun, qPrintable(duzgun.value_or(QString())));
            try {
                tarih::coz(metin);
                // QFAIL leaves the slot, so a coz that returns normally cannot pass for a refusal.
                QFAIL("read a text that is not a date");
            } catch (const db::Error& e) {
                // The message names the text as it was and the form to write.
                QVERIFY2(e.message().contains(QLatin1Char('\'') + metin + QLatin1Char('\'')),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(QStringLiteral("gg.aa.yyyy")),
                         qPrintable(e.message()));
            }
            return;
        }
        // The placeholder is no possible date, so an empty optional shows up as a plain mismatch.
        QCOMPARE(duzgun.value_or(QStringLiteral("<yok>")), yazim);
        // The reading and the written form agree, and the written form reads back alone.
        QCOMPARE(tarih::metin(tarih::coz(metin)), yazim);
        QCOMPARE(tarih::duzelt(yazim).value_or(QStringLiteral("<yok>")), yazim);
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
        // 14 days, 23 hours and 59 minutes have passed; the begun day is not counted.
        QTest::newRow("15 March 23:59")
            << mart1 << QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59)) << 14;
        QTest::newRow("16 March 00:00")
            << mart1 << QDateTime(QDate(2026, 3, 16), QTime(0, 0)) << 15;
        // 11 days to 31 December and 4 more to 4 January make 15; the half day up to noon is
        // dropped.
        QTest::newRow("across a year")
            << QStringLiteral("20.12.2025") << QDateTime(QDate(2026, 1, 4), QTime(12, 0)) << 15;
        // From 1 March noon to 3 March 00:00 is 1.5 days, so 1. Counting calendar days would give
        // 2.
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

    // The age reads a date as typed, and refuses what is none.
    void ageOfTypedForms() {
        const QDateTime an(QDate(2026, 3, 16), QTime(0, 0));
        QCOMPARE(tarih::gunFarki(QStringLiteral(" 1.3.2026 "), an), 15);
        // A bad date raises an error instead of giving some number that a caller could take for an
        // age.
        QVERIFY_THROWS_EXCEPTION(db::Error, tarih::gunFarki(QStringLiteral("1.3.26"), an));
    }
};

QTEST_GUILESS_MAIN(TarihTest)
#include "tst_tarih.moc"
