// The two reports of the admin panel: their panels, the overdue marking pass, the
// report query, the monthly top readers, and the printed pages read back from the PDF
// the preview writes.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "files/tablo_oku.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit12.h"
#include "forms/Unit13.h"
#include "forms/Unit3.h"
#include "forms/disa_aktar_komutu.h"
#include "pencere_testi.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "testsupport.h"
#include "uitest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Added to each expected left and top in the page cases, which are otherwise counted from the
// margins, and taken off 297 with one band height to find the foot.
constexpr double kMargin = 10;
const QString kOverdueHeader = QStringLiteral("Aldığı Kitabı Gününde Teslim Etmeyenler");
// The dots are part of the printed text. topReadersPages looks for this exact string after asking
// for month 5 of 2010, so it must not turn into a pattern to fill in.
const QString kTopHeader =
    QStringLiteral("....... YILI .......... AYINDA EN ÇOK KİTAP OKUYAN 10 ÜYEMİZ");

// A report's detail lines as printed: the texts of each detail band, joined by " | ".
QStringList lines(const report::PreviewRecord& record) {
    // The preview keeps loose texts with their positions, so the lines are put together again
    // here: texts of one page with the same top belong to one line, in the order the page holds
    // them. Pages are handled one at a time because the same top comes back on the next page.
    QStringList out;
    for (const auto& page : record.pages) {
        // A QMap walks its keys in ascending order, which gives the lines from the top of the page
        // down. A text whose top differs even slightly from its neighbours' would come out as a
        // line of its own.
        QMap<double, QStringList> rows;
        for (const report::Text& t : page)
            if (t.band == QLatin1String("DetailBand1"))
                rows[t.rect.top()] << t.text;
        for (const QStringList& row : rows)
            out << row.join(QStringLiteral(" | "));
    }
    return out;
}

// Takes its list by value, so a braced list of expected lines can be sorted in place within the
// comparison. Meant for cases that do not fix the order of the lines.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

// Drives the two reports through the admin panel's own buttons. init() builds a fresh database, a
// fixed clock and the forms, and opens the panels; a case then stores rows straight through tdb,
// clicks, and reads the outcome from three places: the flags in islem, the boxes counted by boxes,
// and the last preview or its PDF. The clock and the report settings are static, so init() and
// cleanup() have to put them back around each data row.
class RaporTest : public PencereTesti {
    Q_OBJECT

    QTemporaryDir pdfDir;

    // The lambda holds its own copy of the time, so the clock stands still at it after this call
    // returns. A case that needs another day calls this again after init(), before its click.
    void setClock(const QDateTime& when) {
        tarih::saatiAyarla([when] { return when; });
    }
    // A loan stored as another desk or an earlier run left it.
    int loan(const QString& lent, const QVariant& flag = {},
             const QString& returned = QStringLiteral("0"), int member = 1, int book = 1) const {
        // The bound values follow the columns, not the parameters: the flag is second in the
        // signature but last here. With the defaults the loan is open ('0' as return date), has a
        // NULL flag and belongs to member 1 and book 1.
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no, gunu_dolan) VALUES (?, ?, ?, ?, 1, ?)"),
                  {lent, returned, member, book, flag});
        // The highest number is the loan just stored as long as numbers rise and nothing else
        // inserts in between. brokenDate needs it to find the number that the error box must name.
        return tdb->scalar(QStringLiteral("SELECT max(no) FROM islem")).toInt();
    }
    // The number is given rather than left to the database, so that loans can point at a member
    // before or without its row being there.
    void member(int no, const QString& name) const {
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (?, ?)"), {no, name});
    }
    // Stored with durum 1; the report cases need the row for its title, which a flagged loan must
    // find to be printed.
    void book(int no, const QString& title) const {
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, durum) VALUES (?, ?, 1)"),
                  {no, title});
    }
    // One mark per loan in the order of their numbers, parted by blanks, with "-" for a NULL flag.
    // Three loans flagged, untouched and 0 read "1 - 0", so the position in the string tells which
    // loan it was.
    QString flags() const {
        return tdb->rows(QStringLiteral("SELECT gunu_dolan FROM islem ORDER BY no"), {},
                         QStringLiteral(" "));
    }
    const report::PreviewRecord& preview() const {
        // The record belongs to the report class and a later click on a report button brings
        // another, so callers fetch it anew after each report.
        const report::PreviewRecord* r = report::Report::lastPreview();
        // QVERIFY returns without a value and cannot stand in a function that returns a reference,
        // hence the hard stop when no report has been taken.
        if (!r)
            qFatal("no preview");
        return *r;
    }
    // Edit2 takes the month and Edit1 the year, the reverse of what their numbers suggest. A
    // failed QVERIFY in here leaves this helper alone; the calling case runs on to its own checks.
    void topReaders(const QString& month, const QString& year) {
        uitest::type(Form3->Edit2, month);
        uitest::type(Form3->Edit1, year);
        QVERIFY(uitest::click(Form3, QStringLiteral("Button12")));
    }

private slots:
    // Every case runs on a file and on a server database.
    void initTestCase_data() { addEngineRows(); }
    // Runs before each data row, not once per case, so every row starts from its own database and
    // newly created forms.
    void init() {
        QString skip;
        // The base class says why in skip when it cannot set up the row's database; the row is
        // then skipped with that text instead of failing.
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        // Set before the forms are created, so that nothing in their creation sees the real date.
        // The page cases look for this day, 20.03.2010, as the day the report was taken.
        setClock(QDateTime(QDate(2010, 3, 20), QTime(10, 0)));
        report::Report::resetPreviews();
        report::Report::setScriptedPdfPath({});
        uygulama::olustur();
        Form3->Show();
        // Opens both report panels. The cases click buttons and type into boxes on them, and
        // panels() expects them visible without any step of its own.
        QVERIFY(uitest::click(Form3, QStringLiteral("Button7")));
    }
    // The forms and the database go first, then the static report state. A scripted PDF path left
    // standing would make the next row's preview write a file too.
    void cleanup() {
        kaldir();
        report::Report::setScriptedPdfPath({});
        report::Report::resetPreviews();
    }

    void createdAtStart() {
        QVERIFY(Form12 && Form13);
        QVERIFY(!Form12->isVisible() && !Form13->isVisible());
        QCOMPARE(Form12->size(), QSize(1082, 500));
        QCOMPARE(Form13->size(), QSize(1158, 500));
        // The overdue form has its two queries open from the start. The loans query begins with no
        // condition; the marking pass narrows it later to the loans not returned, which
        // markingPass() checks.
        QVERIFY(Form12->sorgusonuc->Active());
        QVERIFY(Form12->rapor->Active());
        QCOMPARE(Form12->rapor->CommandText(), QStringLiteral("select * from islem"));
        // The top readers query stays closed until a month and a year are asked for. Its cap of
        // ten records is what keeps the list to ten lines in ranking().
        QVERIFY(!Form13->cokcul->Active());
        QCOMPARE(Form13->cokcul->MaxRecords(), 10);
        // Ties each printed report to the query its detail lines come from: the overdue report
        // prints from sorgusonuc and not from rapor, the query the marking pass sets.
        QCOMPARE(Form12->QuickRep1->dataSet(), Form12->sorgusonuc);
        QCOMPARE(Form13->QuickRep1->dataSet(), Form13->cokcul);
    }

    void panels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("caption");
        // The type is spelled out because auto cannot deduce it from nested braces. Each entry
        // holds the widget, the panel it must sit on, its place within that panel and its text.
        const auto rows =
            std::initializer_list<std::tuple<const char*, const char*, QRect, const char*>>{
                {"Button9", "Panel1", {14, 8, 83, 25}, "Raporu Hazırla"},
                {"Button8", "Panel1", {14, 32, 83, 25}, "Raporu Al"},
                {"Button10", "Panel1", {14, 56, 83, 25}, "Paneli Kapat"},
                {"Label1", "Panel1", {8, 88, 94, 13}, "15 gün iade süresini"},
                {"Label2", "Panel1", {3, 104, 107, 13}, "geçiren üyelerin raporu"},
                {"Label3", "Panel2", {14, 10, 85, 13}, "Alınacak Raporun"},
                {"Label4", "Panel2", {5, 24, 38, 13}, "Ayı(ör:5)"},
                {"Edit2", "Panel2", {64, 24, 33, 21}, ""},
                {"Label5", "Panel2", {5, 48, 55, 13}, "Yılı(ör:2010)"},
                {"Edit1", "Panel2", {64, 48, 33, 21}, ""},
                {"Button12", "Panel2", {16, 72, 81, 25}, "Raporu Al"},
                {"Button13", "Panel2", {16, 96, 81, 25}, "Paneli Kapat"},
                {"Label16", "Panel2", {8, 128, 98, 13}, "En çok kitap okuyan"},
                {"Label17", "Panel2", {20, 144, 69, 13}, "üyelerin raporu"},
            };
        // Widget and panel names are plain ASCII, but the captions hold Turkish letters and have
        // to be read as UTF-8. The widget's name serves as the row's name too, so a failure tells
        // at once which one moved.
        for (const auto& [name, panel, rect, caption] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(panel) << rect
                                << QString::fromUtf8(caption);
    }
    void panels() {
        if (tdb->server())
            QSKIP("widgets only: the same on either engine");
        QFETCH(QString, name);
        QFETCH(QString, panel);
        QFETCH(QRect, rect);
        QFETCH(QString, caption);
        // Searched from the form by object name; the parent check after it then proves that the
        // widget sits directly on the expected panel, since its geometry only means something
        // relative to that parent.
        QWidget* w = uitest::find(Form3, name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), panel);
        QCOMPARE(w->geometry(), rect);
        QVERIFY(w->isVisible());
        // Buttons and edit boxes are cast to their Qt classes; whatever is left, here the labels,
        // is read through the "text" property, so the case need not know the label's class.
        if (auto* b = qobject_cast<QPushButton*>(w))
            QCOMPARE(b->text(), caption);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            QCOMPARE(e->text(), caption);
        else
            QCOMPARE(w->property("text").toString(), caption);
    }

    void panelsShowAndHide_data() {
        QTest::addColumn<QString>("closer");
        QTest::newRow("overdue panel's Paneli Kapat") << QStringLiteral("Button10");
        QTest::newRow("top readers panel's Paneli Kapat") << QStringLiteral("Button13");
    }
    // Either closing button must hide both panels, not just the one it sits on, which is why each
    // row runs the same steps with another closer.
    void panelsShowAndHide() {
        QFETCH(QString, closer);
        QCOMPARE(Form3->Panel1->geometry(), QRect(136, 8, 193, 129));
        QCOMPARE(Form3->Panel2->geometry(), QRect(136, 136, 113, 169));
        QVERIFY(Form3->Panel1->isVisible() && Form3->Panel2->isVisible());
        QVERIFY(uitest::click(Form3, QStringLiteral("Button7"))); // twice changes nothing
        QVERIFY(Form3->Panel1->isVisible() && Form3->Panel2->isVisible());
        // Typed before the panels are hidden so that the check after reopening can tell a panel
        // that was merely hidden from one that was built or cleared anew.
        uitest::type(Form3->Edit2, QStringLiteral("5"));
        QVERIFY(uitest::click(Form3, closer));
        QVERIFY(!Form3->Panel1->isVisible() && !Form3->Panel2->isVisible());
        QVERIFY(uitest::click(Form3, QStringLiteral("Button7")));
        QCOMPARE(Form3->Edit2->text(), QStringLiteral("5")); // kept while hidden
        QCOMPARE(boxes->count(), 0);
    }

    void tabOrders_data() {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("overdue panel") << QStringList{"Button8", "Button9", "Button10"};
        QTest::newRow("top readers panel") << QStringList{"Button12", "Button13", "Edit1", "Edit2"};
    }
    void tabOrders() {
        if (tdb->server())
            QSKIP("widgets only: the same on either engine");
        QFETCH(QStringList, order);
        // Qt gives keyboard focus only within an active window, so the form is brought up and
        // activated before the focus is set.
        QVERIFY(uitest::showActive(Form3));
        QWidget* w = uitest::find(Form3, order.first());
        w->setFocus();
        // Follows the focus chain as the Tab key would: widgets that take no Tab focus, such as
        // labels, and hidden ones are passed over, and the next one left must be the next name in
        // the list. A new control placed between two of these would break the order here.
        for (qsizetype i = 1; i < order.size(); ++i) {
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
                w = w->nextInFocusChain();
            QCOMPARE(w->objectName(), order.at(i));
        }
    }

    // A loan lent on 1 March 2010 is 14 whole days old all through 15 March and 15
    // from 16 March on; a date ahead counts the same, without sign.
    void markingPass_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("lent");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QVariant>("flagBefore");
        QTest::addColumn<QString>("flagAfter");
        // The last second of 15 March and the first of 16 March stand on either side of the limit:
        // 14 days 23:59:59 after 1 March counts as 14 and leaves the loan alone, one second later
        // it is 15 and the loan is flagged.
        const QDateTime m15(QDate(2010, 3, 15), QTime(23, 59, 59));
        const QDateTime m16(QDate(2010, 3, 16), QTime(0, 0));
        const QDateTime m1(QDate(2010, 3, 1), QTime(0, 0));
        QTest::newRow("15 March 23:59") << m15 << "01.03.2010"
                                        << "0" << QVariant() << "-";
        QTest::newRow("16 March 00:00") << m16 << "01.03.2010"
                                        << "0" << QVariant() << "1";
        QTest::newRow("years back") << m16 << "01.03.2001"
                                    << "0" << QVariant() << "1";
        QTest::newRow("lent today") << m16 << "16.03.2010"
                                    << "0" << QVariant() << "-";
        // From 1 March to 16 March is 15 days, the same distance as backwards, so the loan is
        // flagged although its date is still to come; 15 March, 14 days ahead, is not.
        QTest::newRow("15 days ahead") << m1 << "16.03.2010"
                                       << "0" << QVariant() << "1";
        QTest::newRow("14 days ahead") << m1 << "15.03.2010"
                                       << "0" << QVariant() << "-";
        QTest::newRow("flagged already") << m16 << "01.03.2010"
                                         << "0" << QVariant("1") << "1";
        // A flag of 0 does not shield an open loan: with '0' as return date it is judged by age
        // alone and turns to 1.
        QTest::newRow("flag 0 on an open loan") << m16 << "01.03.2010"
                                                << "0" << QVariant("0") << "1";
        // A return date takes the loan out of the pass whatever its age. The flag stays exactly as
        // it was, 0 here and NULL in the next row.
        QTest::newRow("returned, never flagged") << m16 << "01.01.2010"
                                                 << "10.03.2010" << QVariant("0") << "0";
        QTest::newRow("returned, no flag") << m16 << "01.01.2010"
                                           << "10.03.2010" << QVariant() << "-";
        // Dates typed by hand into the loans grid are read as written.
        QTest::newRow("one-digit day and month") << m16 << "1.3.2010"
                                                 << "0" << QVariant() << "1";
        QTest::newRow("one-digit day, 14 days") << m15 << "1.03.2010"
                                                << "0" << QVariant() << "-";
        QTest::newRow("trailing blank") << m16 << "01.03.2010 "
                                        << "0" << QVariant() << "1";
        QTest::newRow("blanks around, young") << m16 << " 5.3.2010 "
                                              << "0" << QVariant() << "-";
    }
    void markingPass() {
        QFETCH(QDateTime, now);
        QFETCH(QString, lent);
        QFETCH(QString, returned);
        QFETCH(QVariant, flagBefore);
        QFETCH(QString, flagAfter);
        // The forms exist already, created under init()'s date. The pass must read the clock when
        // the button is clicked, or the rows set at the limit would give wrong flags.
        setClock(now);
        loan(lent, flagBefore, returned);
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(flags(), flagAfter);
        // Once more: the same flags.
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QCOMPARE(flags(), flagAfter);
        // The pass leaves the loans query narrowed to open loans, in place of the unconditional
        // one that createdAtStart() sees.
        QCOMPARE(Form12->rapor->CommandText(),
                 QStringLiteral("select * from islem where iade_tarih='0'"));
    }

    void markingPassMix() {
        // At 16 March the limit falls between the first two dates of the list: 1 March is 15 days
        // back and flagged, 2 March is 14 and not.
        setClock(QDateTime(QDate(2010, 3, 16), QTime(9, 0)));
        const QStringList dates = {"01.03.2010", "02.03.2010", "20.02.2010", "10.03.2010",
                                   "28.02.2010", "16.03.2010", "01.01.2009"};
        // Loans taken back lie among the overdue ones: they are left as they are.
        loan(QStringLiteral("01.01.2009"));
        // A returned loan between two overdue ones, with a NULL flag. If the pass lost its place
        // when skipping it, the loan after it would miss its flag.
        loan(QStringLiteral("01.01.2009"), {}, QStringLiteral("05.01.2009"));
        loan(QStringLiteral("01.01.2009"));
        for (const QString& d : dates)
            loan(d);
        loan(QStringLiteral("01.01.2009"), QStringLiteral("0"), QStringLiteral("05.01.2009"));
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        // In the order stored: overdue, returned, overdue; then the seven dates, 15 days old, 14,
        // 24, 6, 16, 0 and over a year; last the returned loan that keeps its 0.
        const QString expected = QStringLiteral("1 - 1 1 - 1 - 1 - 1 0");
        QCOMPARE(flags(), expected);
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QCOMPARE(flags(), expected);
        QCOMPARE(boxes->count(), 0);
    }

    // A lending date that cannot be read stops the pass at its loan: the loans before
    // it keep their new flags, the ones after are not looked at, and the box names the
    // loan and its text.
    void brokenDate_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << "32.13.2010"
                               << "- - - -";
        // A year of two digits is not read, although one-digit days and months are. The first loan
        // is dated 01.01.2010 and gets its flag; the pass ends at the second.
        QTest::newRow("second") << 1 << "1.1.10"
                                << "1 - - -";
        QTest::newRow("hyphens") << 2 << "01-01-2010"
                                 << "1 1 - -";
        // Well formed but no day of the calendar: the date has to exist, not just fit the pattern.
        QTest::newRow("day 32") << 1 << "32.01.2010"
                                << "1 - - -";
        QTest::newRow("last") << 3 << ""
                              << "1 1 1 -";
        QTest::newRow("letters") << 2 << "bir mart"
                                 << "1 1 - -";
    }
    void brokenDate() {
        QFETCH(int, at);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        int broken = 0;
        // The other loans date from 1 January, 78 days before init()'s 20 March, so any loan left
        // without a flag is one the pass did not reach.
        for (int i = 0; i < 4; ++i) {
            const int no = loan(i == at ? text : QStringLiteral("01.01.2010"));
            if (i == at)
                broken = no;
        }
        // When the box comes up, the flags before the loan are in the database already,
        // as another desk sees it, and no write is open.
        QString flagsAtBox;
        // Starts out as true so that the check below fails if the box never comes up and the
        // handler never runs.
        bool writeOpenAtBox = true;
        QObject watch;
        // watch is the connection's context: when it goes out of scope the connection ends with
        // it, and the handler can no longer touch this case's locals. Looking from inside the
        // signal matters, because after the click returns one could not tell whether the flags
        // were stored before the box or after it.
        connect(&ui::app(), &ui::App::boxShown, &watch, [&] {
            flagsAtBox = flags();
            writeOpenAtBox = !db::WriteTransaction::openOnThisThread().empty();
        });
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QCOMPARE(boxes->errors(), 1);
        const QString message = boxes->last().text;
        // The box has to give the user enough to mend the loan: its number, the text as stored,
        // within quotes, and the form a date should have.
        QVERIFY2(message.contains(QStringLiteral("%1 numaralı").arg(broken)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("'%1'").arg(text)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("gg.aa.yyyy")), qPrintable(message));
        QCOMPARE(flagsAtBox, expected);
        QVERIFY(!writeOpenAtBox);
        QCOMPARE(flags(), expected);
    }

    // Many overdue loans among young ones, flagged a batch of numbers at a time: the
    // batches' edges lose or add nothing, and a date that cannot be read in a later
    // batch keeps every flag before it.
    void markingPassManyLoans_data() {
        QTest::addColumn<int>("loans");
        QTest::addColumn<int>("brokenAt"); // 0-based; -1 for none
        QTest::newRow("one") << 1 << -1;
        // Loans 3, 10, 17 and so on are young. Of 583 that makes 83, leaving 500 overdue; of 1405
        // it is 201, leaving 1204.
        QTest::newRow("500 overdue") << 583 << -1;
        QTest::newRow("1204 overdue") << 1405 << -1;
        // Before position 1300 lie 186 young loans, so 1114 flags must already be stored when the
        // pass stops there.
        QTest::newRow("stopped after 1114 overdue") << 1405 << 1300;
        QTest::newRow("stopped at the very first") << 1405 << 0;
    }
    void markingPassManyLoans() {
        QFETCH(int, loans);
        QFETCH(int, brokenAt);
        // At this date the young loans of 10.3.2010 are 6 days old and the ones of 1.1.2010 are
        // 74, both far from the limit, so only their place in the batches is tested. A brokenAt of
        // -1 matches no position in the insert.
        setClock(QDateTime(QDate(2010, 3, 16), QTime(9, 0)));
        // Every seventh loan is young; one, if any, has a date that is none.
        tdb->exec(QStringLiteral(
                      "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 "
                      "< ?) INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                      "personel_no) SELECT CASE WHEN i = ? THEN '1.1.10' WHEN i % 7 = 3 THEN "
                      "'10.3.2010' ELSE '1.1.2010' END, '0', 1, 1, 1 FROM s"),
                  {loans, brokenAt});
        // Built position by position as flags() will read it. From the broken loan on everything
        // is "-", before it every seventh; this holds only if the loans were numbered in the order
        // the insert made them.
        QStringList expected;
        for (int i = 0; i < loans; ++i)
            expected << ((brokenAt >= 0 && i >= brokenAt) || i % 7 == 3 ? QStringLiteral("-")
                                                                        : QStringLiteral("1"));
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QCOMPARE(boxes->errors(), brokenAt >= 0 ? 1 : 0);
        QCOMPARE(flags(), expected.join(QLatin1Char(' ')));
    }

    // The pass writes nothing when it cannot write all it found.
    void markingPassFailedWrite_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("loans");
        // Two ways to fail: the lock stands in the way of the write itself, while a refused commit
        // lets the statements through and fails at the end. The last row has 1100 loans so that
        // more than one statement has to be undone.
        QTest::newRow("file held by another desk") << true << 3;
        QTest::newRow("commit refused") << false << 3;
        QTest::newRow("commit refused after several statements") << false << 1100;
    }
    void markingPassFailedWrite() {
        QFETCH(bool, locked);
        QFETCH(int, loans);
        // Counts from 1 up to the bound number, so exactly that many loans are stored. At 78 days
        // old they are all overdue, which makes the two possible outcomes plain: no flag at all,
        // or a flag on each.
        tdb->exec(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                 "WHERE i < ?) INSERT INTO islem (islem_tarih, iade_tarih, uye_no, "
                                 "kitap_no, personel_no) SELECT '01.01.2010', '0', 1, 1, 1 FROM s"),
                  {loans});
        const QString none = QStringList(loans, QStringLiteral("-")).join(QLatin1Char(' '));
        const QString all = QStringList(loans, QStringLiteral("1")).join(QLatin1Char(' '));
        {
            // Only one of the two obstacles is made per row. Holding them by pointer in this block
            // lets either be chosen at run time and lifts it at the closing brace, before the
            // flags are read and the second click is made.
            std::unique_ptr<LockHeldElsewhere> lock;
            std::unique_ptr<RefusedCommits> refused;
            if (locked)
                lock = std::make_unique<LockHeldElsewhere>(*tdb, *bag->baglanti);
            else
                refused = std::make_unique<RefusedCommits>(*tdb, *bag->baglanti);
            QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
            QCOMPARE(boxes->errors(), 1);
            // Only the lock can be laid to another user; the refused commit just has to bring up
            // one error box.
            if (locked)
                QVERIFY2(boxes->last().text.contains(QStringLiteral("başka bir kullanıcı")),
                         qPrintable(boxes->last().text));
        }
        // Not even the loans whose statements had gone through may keep a flag, which sets this
        // apart from a broken date, where the flags before it stay.
        QCOMPARE(flags(), none);
        // The same click with the obstacle gone flags everything, so the failed attempt must leave
        // neither an open transaction nor a notion that the loans are done.
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QCOMPARE(flags(), all);
    }

    // "Raporu Al" lists the flagged loans whose member and book still exist, one line
    // per loan, whether or not a pass ran in this run; a loan taken back drops off.
    void overdueLines() {
        // Member 3 and book 3 exist only to be deleted further down.
        member(1, QStringLiteral("Ayşe Yılmaz"));
        member(2, QStringLiteral("Çağlar Öztürk"));
        member(3, QStringLiteral("Silinen Üye"));
        book(1, QStringLiteral("İnce Memed"));
        book(2, QStringLiteral("Şu Çılgın Türkler"));
        book(3, QStringLiteral("Silinen Kitap"));
        // Seven loans, of which the first three are to be printed. The fourth loses its member,
        // the fifth its book, the sixth has no flag, and the seventh was returned and carries a 0.
        loan(QStringLiteral("01.02.2010"), QStringLiteral("1"), QStringLiteral("0"), 1, 1);
        loan(QStringLiteral("02.02.2010"), QStringLiteral("1"), QStringLiteral("0"), 1, 2);
        loan(QStringLiteral("03.02.2010"), QStringLiteral("1"), QStringLiteral("0"), 2, 2);
        loan(QStringLiteral("04.02.2010"), QStringLiteral("1"), QStringLiteral("0"), 3, 1);
        loan(QStringLiteral("05.02.2010"), QStringLiteral("1"), QStringLiteral("0"), 2, 3);
        loan(QStringLiteral("06.02.2010"), {}, QStringLiteral("0"), 2, 1);
        loan(QStringLiteral("07.02.2010"), QStringLiteral("0"), QStringLiteral("08.03.2010"), 1, 1);
        // Deleted after the loans are stored, so that the fourth and fifth still carry their flag
        // but point at rows that are gone.
        tdb->exec(QStringLiteral("DELETE FROM uye WHERE no = 3"));
        tdb->exec(QStringLiteral("DELETE FROM kitap WHERE no = 3"));
        // Button9 is not clicked first: the report goes by the flags already in the database and
        // works out no ages itself.
        QVERIFY(uitest::click(Form3, QStringLiteral("Button8")));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(report::Report::previewCount(), 1);
        // Both sides are sorted before they are compared, so this case says nothing about the
        // order in which the overdue lines are printed.
        QStringList got = lines(preview());
        got.sort();
        QCOMPARE(got, sorted({"Ayşe Yılmaz | Şu Çılgın Türkler | 02.02.2010",
                              "Ayşe Yılmaz | İnce Memed | 01.02.2010",
                              "Çağlar Öztürk | Şu Çılgın Türkler | 03.02.2010"}));

        // Book 2 comes back through the circulation window: its oldest open loan (the
        // second above) is closed and leaves the report.
        Form10->Show();
        // The return goes through the other window's own controls instead of an UPDATE, so the
        // case also shows that what that window stores is enough to take the loan off the report.
        QVERIFY(uitest::click(Form10, QStringLiteral("Button4")));
        uitest::type(Form10->Edit2, QStringLiteral("2"));
        QVERIFY(uitest::click(Form10, QStringLiteral("Button3")));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(uitest::click(Form3, QStringLiteral("Button8")));
        // Read from the preview of the second click. Book 2 was out twice; only the loan of
        // 02.02.2010 is gone, and the one of 03.02.2010 still stands.
        got = lines(preview());
        got.sort();
        QCOMPARE(got, sorted({"Ayşe Yılmaz | İnce Memed | 01.02.2010",
                              "Çağlar Öztürk | Şu Çılgın Türkler | 03.02.2010"}));
    }

    // The month pattern: one digit means that month; otherwise the texts go in as typed.
    void monthPattern_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("counted"); // "" for no line
        // The stored loans include one each in months 10, 11 and 12. A loose match on "1" would
        // count these too and print 4 instead of 1.
        QTest::newRow("1 is January alone") << "1"
                                            << "2010"
                                            << "1";
        QTest::newRow("01") << "01"
                            << "2010"
                            << "1";
        QTest::newRow("2 is February alone") << "2"
                                             << "2010"
                                             << "1";
        QTest::newRow("5") << "5"
                           << "2010"
                           << "2";
        QTest::newRow("05 as 5") << "05"
                                 << "2010"
                                 << "2";
        QTest::newRow("10") << "10"
                            << "2010"
                            << "1";
        QTest::newRow("12") << "12"
                            << "2010"
                            << "1";
        // A single digit is read as a month number, so 0 does not fall back to matching the months
        // 01 to 09.
        QTest::newRow("0 matches no month") << "0"
                                            << "2010"
                                            << "";
        QTest::newRow("13") << "13"
                            << "2010"
                            << "";
        QTest::newRow("empty month") << ""
                                     << "2010"
                                     << "7";
        QTest::newRow("empty year") << "5"
                                    << ""
                                    << "6";
        // The year is matched from its start: 201 takes the two loans of May 2010 and those of
        // 2011 and 2019, but not 2109.
        QTest::newRow("year prefix 201") << "5"
                                         << "201"
                                         << "4";
        // Matched at the start of the year and not at its end: 10 finds 15.05.1010 and leaves 2010
        // out.
        QTest::newRow("year 10 is 1000-1099") << "5"
                                              << "10"
                                              << "1";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "11";
        // The percent sign works as a wildcard and is not looked for as a character, so the seven
        // loans of 2010 count whatever their month.
        QTest::newRow("percent as month") << "%"
                                          << "2010"
                                          << "7";
        // 20% takes in 2010 twice, 2011 and 2019; 2109 and 1010 do not begin with 20.
        QTest::newRow("percent in the year") << "05"
                                             << "20%"
                                             << "4";
        // A quote must stay part of the value and not end the SQL text: the report comes out
        // without lines, and monthPattern() also checks that no box appeared.
        QTest::newRow("a quote") << "0'5"
                                 << "2010"
                                 << "";
    }
    void monthPattern() {
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, counted);
        member(1, QStringLiteral("Ayşe Yılmaz"));
        // One member holds the whole set, so the report is either a single line, whose last number
        // is how many of these eleven dates matched, or empty.
        for (const char* d :
             {"15.01.2010", "15.11.2010", "15.02.2010", "15.12.2010", "15.05.2010", "16.05.2010",
              "15.10.2010", "15.05.2011", "15.05.2019", "15.05.1010", "15.05.2109"})
            loan(QString::fromLatin1(d), {}, QStringLiteral("0"), 1, 1);
        topReaders(month, year);
        QCOMPARE(boxes->count(), 0);
        // A line reads rank, name, count: for month 5 of 2010 it is "1 | Ayşe Yılmaz | 2".
        QCOMPARE(lines(preview()),
                 counted.isEmpty() ? QStringList()
                                   : QStringList{QStringLiteral("1 | Ayşe Yılmaz | ") + counted});
    }

    // Dates typed by hand with a one-digit day or month, or spaces around, count in the
    // month they are read as, and in no other.
    void handTypedMonth_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("counted"); // "" for no line
        // Four of the six dates fall in May, each written differently: 5.5, 05.5, 5.05 within
        // blanks, and 15.5.
        QTest::newRow("5") << "5"
                           << "4";
        QTest::newRow("05") << "05"
                            << "4";
        QTest::newRow("1") << "1"
                           << "1";
        // "5.12.2010" contains "2.2010", so a search by bare text would count it for February. The
        // month has to be taken from between the dots.
        QTest::newRow("2 takes no twelfth month") << "2"
                                                  << "";
        QTest::newRow("12") << "12"
                            << "1";
        // The day of 15.5.2010 must not pass for a month.
        QTest::newRow("15 is no month") << "15"
                                        << "";
    }
    void handTypedMonth() {
        QFETCH(QString, month);
        QFETCH(QString, counted);
        member(1, QStringLiteral("Ayşe Yılmaz"));
        // The blanks around the third date are stored as they stand; it is the query that has to
        // see past them, not the insert.
        for (const char* d :
             {"5.5.2010", "05.5.2010", " 5.05.2010 ", "15.5.2010", "5.12.2010", "1.1.2010"})
            loan(QString::fromLatin1(d), {}, QStringLiteral("0"), 1, 1);
        topReaders(month, QStringLiteral("2010"));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(lines(preview()),
                 counted.isEmpty() ? QStringList()
                                   : QStringList{QStringLiteral("1 | Ayşe Yılmaz | ") + counted});
    }

    // Counted per member, printed with the name; most loans first, equal counts by name
    // and then member number; at most ten lines; loans of deleted members not counted.
    void ranking_data() {
        QTest::addColumn<QList<int>>("loans");     // per member 1..n
        QTest::addColumn<QStringList>("names");    // per member 1..n
        QTest::addColumn<QStringList>("expected"); // printed lines
        // The same name twice stays two lines with their own counts. Grouping by name would print
        // one line with 5.
        QTest::newRow("two members of one name")
            << QList<int>{2, 3} << QStringList{"Ayşe Yılmaz", "Ayşe Yılmaz"}
            << QStringList{"1 | Ayşe Yılmaz | 3", "2 | Ayşe Yılmaz | 2"};
        QTest::newRow("fewer than ten")
            << QList<int>{1, 4, 2} << QStringList{"Can", "Deniz", "Ece"}
            << QStringList{"1 | Deniz | 4", "2 | Ece | 2", "3 | Can | 1"};
        QTest::newRow("ties by name, then number")
            << QList<int>{2, 2, 2, 3} << QStringList{"Zeynep", "Ali", "Zeynep", "Veli"}
            << QStringList{"1 | Veli | 3", "2 | Ali | 2", "3 | Zeynep | 2", "4 | Zeynep | 2"};
        // Turkish alphabetical order, not the bytes' (which put Ç, Ş, İ and ı after Z).
        QTest::newRow("ties in Turkish order")
            << QList<int>{2, 2, 2, 2, 2, 2, 2}
            << QStringList{"Şule", "Sema", "Çınar", "Cem", "İpek", "Ilgın", "Zeynep"}
            << QStringList{"1 | Cem | 2",  "2 | Çınar | 2", "3 | Ilgın | 2", "4 | İpek | 2",
                           "5 | Sema | 2", "6 | Şule | 2",  "7 | Zeynep | 2"};
        // Turkish has ı and i as two letters, ı coming first, and Ö after O; capitals and small
        // letters share a place, so "ılgın" comes before "İnci".
        QTest::newRow("dotless ı before i")
            << QList<int>{1, 1, 1, 1} << QStringList{"İnci", "ılgın", "Ozan", "Ödül"}
            << QStringList{"1 | ılgın | 1", "2 | İnci | 1", "3 | Ozan | 1", "4 | Ödül | 1"};
        // Eleven members with one loan each, so the order decides who is cut. It must be Zafer; by
        // the bytes Ş comes last of all and Şeyma would be missing instead. The sorting therefore
        // has to come before the cut to ten.
        QTest::newRow("tie at the tenth place in Turkish order")
            << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
            << QStringList{"Zafer", "Ümit",  "Şeyma", "Selin", "Ömer", "Gül",
                           "Ege",   "Deniz", "Çağla", "Can",   "Ali"}
            << QStringList{"1 | Ali | 1",   "2 | Can | 1",  "3 | Çağla | 1", "4 | Deniz | 1",
                           "5 | Ege | 1",   "6 | Gül | 1",  "7 | Ömer | 1",  "8 | Selin | 1",
                           "9 | Şeyma | 1", "10 | Ümit | 1"};
        // Member i has i loans, so the ranks run against the numbers: member 12 is first with 12,
        // member 3 is tenth with 3, and members 1 and 2 fall off.
        QList<int> twelve;
        QStringList twelveNames;
        QStringList topTen;
        for (int i = 1; i <= 12; ++i) {
            twelve << i;
            twelveNames << QStringLiteral("Üye %1").arg(i, 2, 10, QLatin1Char('0'));
        }
        // The rank is 13 - i, from 1 for member 12 to 10 for member 3. Names are padded to two
        // digits in both loops, as in "Üye 03".
        for (int i = 12; i >= 3; --i)
            topTen << QStringLiteral("%1 | Üye %2 | %3")
                          .arg(13 - i)
                          .arg(i, 2, 10, QLatin1Char('0'))
                          .arg(i);
        QTest::newRow("more than ten") << twelve << twelveNames << topTen;
        // The eleventh has as many as the tenth: the name decides.
        QTest::newRow("tie at the tenth place")
            << QList<int>{5, 5, 5, 5, 5, 5, 5, 5, 5, 1, 1}
            << QStringList{"K", "J", "I", "H", "G", "F", "E", "D", "C", "B", "A"}
            << QStringList{"1 | C | 5", "2 | D | 5", "3 | E | 5", "4 | F | 5", "5 | G | 5",
                           "6 | H | 5", "7 | I | 5", "8 | J | 5", "9 | K | 5", "10 | A | 1"};
    }
    void ranking() {
        QFETCH(QList<int>, loans);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        // The lists count from 0 and the members from 1, hence m + 1 both for the member and for
        // the loans.
        for (int m = 0; m < loans.size(); ++m) {
            member(m + 1, names.at(m));
            for (int i = 0; i < loans.at(m); ++i)
                loan(QStringLiteral("10.05.2010"), {}, QStringLiteral("0"), m + 1, 1);
            // Other months do not count.
            loan(QStringLiteral("10.06.2010"), {}, QStringLiteral("0"), m + 1, 1);
        }
        // A deleted member's loans are left out.
        for (int i = 0; i < 20; ++i)
            loan(QStringLiteral("10.05.2010"), {}, QStringLiteral("0"), 99, 1);
        topReaders(QStringLiteral("5"), QStringLiteral("2010"));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(lines(preview()), expected);
        // The query itself holds no more records than were printed: the cut to ten is not left to
        // the report's layout.
        QCOMPARE(Form13->cokcul->RecordCount(), expected.size());
    }

    // The top readers out to a file: headed as the report is, the month the report was
    // taken for in the count's heading and in the file's name, whatever the boxes hold
    // by the time of the export.
    void topReadersOut_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("name");
        // The month is padded in both texts but the parts are turned round: "05.2010" in the
        // heading, "2010-05" in the file name.
        QTest::newRow("a month of one digit") << "5"
                                              << "2010"
                                              << "05.2010"
                                              << "2010-05";
        QTest::newRow("a month of two") << "11"
                                        << "2010"
                                        << "11.2010"
                                        << "2010-11";
        QTest::newRow("a whole year") << ""
                                      << "2010"
                                      << "2010"
                                      << "2010";
        // The heading shows the percent sign as typed. In the file name a hyphen takes its place,
        // which after the one between year and month gives "2010--".
        QTest::newRow("a wildcard") << "%"
                                    << "2010"
                                    << "%.2010"
                                    << "2010--";
    }
    void topReadersOut() {
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, period);
        QFETCH(QString, name);
        member(1, QStringLiteral("Ayşe Öztürk"));
        // One loan in May and one in November, so each row of the data finds the same single
        // member, by one of the loans or by both.
        loan(QStringLiteral("10.05.2010"));
        loan(QStringLiteral("10.11.2010"));
        QTemporaryDir out;
        QString offered;
        // Stands in for asking the user where to save: it notes the name offered and answers with
        // a path in the temporary directory. It refers to this case's locals, so it is taken out
        // again as soon as the export has run.
        disaAktarmaYeri = [&](QWidget*, const QString& ad) {
            offered = ad;
            return out.filePath(QStringLiteral("liste.csv"));
        };
        topReaders(month, year);
        // Typed over after the report: the export is still of the report's month.
        Form3->Edit2->setText(QStringLiteral("7"));
        // The export goes by the month and year the report was run with. Had it read the box, the
        // heading would say 07.2010.
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonOkurlar")));
        disaAktarmaYeri = nullptr;
        QCOMPARE(offered, QStringLiteral("en-cok-okuyanlar-") + name);
        const tablo::Sayfa file = tablo::oku(out.filePath(QStringLiteral("liste.csv")));
        QVERIFY(!file.satirlar.empty());
        // The first row of the file is the headings, with the period filled in after the count's
        // title.
        QCOMPARE(file.satirlar.front().hucreler,
                 (QStringList{QStringLiteral("Üyenin Adı Soyadı"),
                              QStringLiteral("Okuduğu Kitap Sayısı (%1)").arg(period)}));
        // The headings and one reader, nothing before or after them.
        QCOMPARE(file.satirlar.size(), std::size_t{2});
        QCOMPARE(file.satirlar.back().hucreler.value(0), QStringLiteral("Ayşe Öztürk"));
    }

    // The pages themselves, from the PDF the preview writes.
    void overduePages_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // A report without loans still prints a page with its header and headings, rather than
        // none.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("three") << 3 << 1;
        QTest::newRow("sixty") << 60 << 3;
    }
    void overduePages() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        // The one title that every loan prints; counting it over the pages gives the number of
        // detail lines.
        book(1, QStringLiteral("Çalıkuşu"));
        for (int i = 1; i <= rows; ++i) {
            // Each loan gets a member of its own, numbered like the loan, so that the lines differ
            // and the first can be looked up by name.
            member(i, QStringLiteral("Işıl Güneş %1").arg(i));
            loan(QStringLiteral("01.01.2010"), QStringLiteral("1"), QStringLiteral("0"), i, 1);
        }
        const QString pdf = pdfDir.filePath(QStringLiteral("gecikme-%1.pdf").arg(rows));
        // Has to be set before the click, because the file is written while the preview opens. The
        // directory lasts for the whole run and the name holds the row count, so the rows do not
        // overwrite each other.
        report::Report::setScriptedPdfPath(pdf);
        QVERIFY(uitest::click(Form3, QStringLiteral("Button8")));
        QCOMPARE(boxes->count(), 0);
        const QList<PdfPage> read = readPdf(pdf);
        QCOMPARE(read.size(), pages);
        // The height of one band. Tops are worked out as so many bands below the margin plus the
        // text's own offset within its band.
        const double h = 10.58;
        int printed = 0;
        for (int p = 0; p < read.size(); ++p) {
            const PdfPage& page = read.at(p);
            const double top = kMargin;
            QVERIFY2(hasText(page, kOverdueHeader, kMargin + 53.98, top + 2.65, 1.5),
                     qPrintable(dump(page)));
            // The title and its date on the first page alone, under the header.
            QCOMPARE(hasText(page, QStringLiteral("Raporun Alındığı Gün"), kMargin + 116.42,
                             top + h + 2.12, 1.5),
                     p == 0);
            // The day of the fixed clock, not of the machine the test runs on.
            QCOMPARE(
                hasText(page, QStringLiteral("20.03.2010"), kMargin + 154.52, top + h + 2.12, 1.5),
                p == 0);
            // The title band pushes the headings down on the first page only: 10 + 2 * 10.58 +
            // 2.12 = 33.28 there, and 10 + 10.58 + 2.12 = 22.70 on later pages. The headings
            // themselves are repeated on each page.
            const double headings = top + (p == 0 ? 2 : 1) * h + 2.12;
            QVERIFY2(hasText(page, QStringLiteral("Üyenin Adı Soyadı"), kMargin + 0, headings, 1.5),
                     qPrintable(dump(page)));
            QVERIFY(hasText(page, QStringLiteral("Kitabın Adı"), kMargin + 76.20, headings, 1.5));
            QVERIFY(hasText(page, QStringLiteral("Aldığı Gün"), kMargin + 154.52, headings, 1.5));
            // The page number at the foot of the page.
            QVERIFY2(hasText(page, QString::number(p + 1), kMargin + 175.68,
                             297 - kMargin - h + 4.23, 1.5),
                     qPrintable(dump(page)));
            printed += occurrences(page, QStringLiteral("Çalıkuşu"));
        }
        // No loan may be lost or printed twice where one page ends and the next begins, so the
        // lines are summed over the pages.
        QCOMPARE(printed, rows);
        // The first line lies under header, title and headings, three bands down: 10 + 3 * 10.58 +
        // 4.23 = 45.97.
        if (rows > 0)
            QVERIFY(hasText(read.first(), QStringLiteral("Işıl Güneş 1"), kMargin + 14.82,
                            kMargin + 3 * h + 4.23, 1.5));
    }

    void topReadersPages_data() {
        QTest::addColumn<int>("members");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
    }
    void topReadersPages() {
        QFETCH(int, members);
        // One loan each makes a tie, which is settled by name. As the names differ only in their
        // closing number, member i comes out at rank i, and the loop over the lines can use i for
        // both.
        for (int i = 1; i <= members; ++i) {
            member(i, QStringLiteral("Şükrü Öğüt %1").arg(i));
            loan(QStringLiteral("10.05.2010"), {}, QStringLiteral("0"), i, 1);
        }
        const QString pdf = pdfDir.filePath(QStringLiteral("okur-%1.pdf").arg(members));
        report::Report::setScriptedPdfPath(pdf);
        topReaders(QStringLiteral("5"), QStringLiteral("2010"));
        QCOMPARE(boxes->count(), 0);
        const QList<PdfPage> read = readPdf(pdf);
        QCOMPARE(read.size(), 1);
        const PdfPage& page = read.first();
        const double h = 10.58;
        // The header never shows what was typed.
        QVERIFY2(hasText(page, kTopHeader, kMargin + 45.24, kMargin + 3.18, 1.5),
                 qPrintable(dump(page)));
        // The date stands in the second band, just below the header, and is the fixed clock's day
        // again.
        QVERIFY(
            hasText(page, QStringLiteral("20.03.2010"), kMargin + 158.75, kMargin + h + 4.23, 1.5));
        QVERIFY(hasText(page, QStringLiteral("ÜYENİN ADI SOYADI"), kMargin + 44.45,
                        kMargin + 2 * h + 4.23, 1.5));
        QVERIFY(hasText(page, QStringLiteral("OKUDUĞU KİTAP SAYISI"), kMargin + 114.30,
                        kMargin + 2 * h + 4.23, 1.5));
        for (int i = 1; i <= members; ++i) {
            // Header, date and headings fill three bands, so line i starts 2 + i bands down: 43.86
            // for the first line and 65.02 for the third.
            const double top = kMargin + (2 + i) * h + 2.12;
            QVERIFY(hasText(page, QString::number(i), kMargin + 2.12, top, 1.5));
            QVERIFY(
                hasText(page, QStringLiteral("Şükrü Öğüt %1").arg(i), kMargin + 44.45, top, 1.5));
        }
        // No page number: nothing stands in the footer band.
        for (const Word& w : page)
            QVERIFY2(w.top < 297 - kMargin - h, qPrintable(dump(page)));
    }

    // A failing query shows the error box and opens no preview.
    void topReadersQueryFails() {
        // The members' names come from this table, so under another name the query has nothing to
        // read and fails when the button runs it. The forms were created before the rename and are
        // not affected by it.
        tdb->exec(QStringLiteral("ALTER TABLE uye RENAME TO uye_eski"));
        topReaders(QStringLiteral("5"), QStringLiteral("2010"));
        QCOMPARE(boxes->errors(), 1);
        // init() cleared the previews, so 0 means that the failed query led to no report at all,
        // not even an empty one.
        QCOMPARE(report::Report::previewCount(), 0);
    }

    // "OTOMASYONU KAPAT" of the admin panel closes the overdue report window too.
    void closeAll() {
        // The window is hidden after start, so it has to be shown first for its closing to be
        // seen.
        Form12->Show();
        QVERIFY(Form12->isVisible());
        QVERIFY(uitest::click(Form3, QStringLiteral("Button6")));
        QVERIFY(!Form12->isVisible());
        // The button merely requests the end of the program; the test goes on running and can look
        // at the request afterwards.
        QVERIFY(ui::app().isQuitRequested());
    }
};

// Brings its own main() with the Qt application that the widgets need. The moc include has to
// follow the class because the class is declared in this source and not in a header.
QTEST_MAIN(RaporTest)
#include "tst_forms_rapor.moc"
