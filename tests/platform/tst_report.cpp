// The banded report engine: pages, bands and texts as they come out of the PDF it
// writes, the failures of that write, and the preview (scripted and real).
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/report/pagepreview.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QXmlStreamReader>
#include <csignal>
#include <sys/resource.h>

namespace {

// In millimetres. The sheet leaves 277 mm between its margins, room for 26 such bands. Page 1
// spends four on the page header, title, column header and footer, which leaves 22 for rows. Later
// pages have no title and so hold 23. Changing this height changes every page count the tests
// expect.
constexpr double kH = 10.58;   // every band of the test layout
// In millimetres, on all sides. Elements are placed relative to their band, so a position expected
// on the sheet is this margin plus the heights of the bands above plus the element's own offset.
constexpr double kMargin = 10; // the sheet's margin
// The Turkish letters outside ASCII, dotted and dotless i included. The page header carries them,
// so a font or encoding that loses one shows up on every page checked.
const QString kTurkish = QStringLiteral("çğıİöşüÇĞÖŞÜ");

// Overdue-list shaped: a running number, a name and a date per row.
report::Layout testLayout() {
    using report::BandKind;
    using report::Source;
    // Used by the column header only. Elements with an empty font take the layout's default, which
    // fonts() expects to be regular at 10 pt.
    const report::Font bold{.points = 10, .bold = true};
    // The last four numbers of an element are left, top, width and height in millimetres, measured
    // from its band's corner. The order of the bands matters to unknownField(), which reaches the
    // detail band and its name field by index.
    return {.name = QStringLiteral("deneme"),
            .bands = {
                {QStringLiteral("ustBilgi"),
                 BandKind::PageHeader,
                 kH,
                 {{QStringLiteral("baslikYazisi"),
                   Source::Label,
                   QStringLiteral("Geciken Kitaplar ") + kTurkish,
                   {.points = 12, .bold = true},
                   53.98,
                   2.65,
                   82.29,
                   5.29}}},
                {QStringLiteral("baslik"),
                 BandKind::Title,
                 kH,
                 {{QStringLiteral("gunYazisi"),
                   Source::Label,
                   QStringLiteral("Raporun Alındığı Gün"),
                   {},
                   116.42,
                   2.12,
                   32.54,
                   4.5},
                  {QStringLiteral("gun"), Source::Date, {}, {}, 154.52, 2.12, 9.53, 4.5}}},
                {QStringLiteral("sutunBasligi"),
                 BandKind::ColumnHeader,
                 kH,
                 {{QStringLiteral("siraYazisi"), Source::Label, QStringLiteral("Sıra"), bold, 2.12,
                   4.23, 10, 4.5},
                  {QStringLiteral("adYazisi"), Source::Label, QStringLiteral("Üyenin  Adı Soyadı"),
                   bold, 44.45, 4.23, 32.28, 4.5},
                  {QStringLiteral("tarihYazisi"), Source::Label, QStringLiteral("Aldığı Gün"), bold,
                   154.52, 4.23, 17.99, 4.5}}},
                {QStringLiteral("detay"),
                 BandKind::Detail,
                 kH,
                 {{QStringLiteral("sira"), Source::RowNumber, {}, {}, 2.12, 2.12, 15.88, 4.5},
                  {QStringLiteral("ad"),
                   Source::Field,
                   QStringLiteral("ad"),
                   {},
                   44.45,
                   2.12,
                   15.08,
                   4.5},
                  {QStringLiteral("tarih"),
                   Source::Field,
                   QStringLiteral("tarih"),
                   {},
                   154.52,
                   2.12,
                   16.93,
                   4.5}}},
                {QStringLiteral("ozet"),
                 BandKind::Summary,
                 kH,
                 {{QStringLiteral("son"),
                   Source::Label,
                   QStringLiteral("Rapor sonu"),
                   {},
                   0,
                   2.12,
                   20,
                   4.5}}},
                {QStringLiteral("altBilgi"),
                 BandKind::PageFooter,
                 kH,
                 {{QStringLiteral("sayfaYazisi"),
                   Source::Label,
                   QStringLiteral("Sayfa"),
                   {},
                   160,
                   4.23,
                   10,
                   4.5},
                  {QStringLiteral("sayfa"), Source::PageNumber, {}, {}, 175.68, 4.23, 12.17, 4.5}}},
            }};
}

// Each name holds "Çağrı" once and no label of the layout does, so counting that word on a page
// counts its rows.
QString rowName(int n) {
    return QStringLiteral("Üye %1 Çağrı Işık").arg(n);
}
// The day runs from 01 to 28 and is padded to two digits: row 1 gives 02.03.2010, row 27 gives
// 28.03.2010 and row 28 starts over at 01.03.2010.
QString rowDate(int n) {
    return QStringLiteral("%1.03.2010").arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
}

// Looks for ink in a rectangle given in millimetres. An empty range, such as one with equal left
// and right edges, visits no pixel and gives false. Only x is held inside the image, so the bottom
// must not lie below the sheet.
bool anyDark(const QImage& image, double fromMm, double toMm, double topMm, double bottomMm) {
    // Pixels per millimetre, taken from the horizontal resolution and used for both axes, so the
    // image needs the same resolution in each direction. At 150 dpi this is about 5.9.
    const double px = image.dotsPerMeterX() / 1000.0;
    for (int y = qRound(topMm * px); y < qRound(bottomMm * px); ++y)
        for (int x = qRound(fromMm * px); x < qRound(toMm * px) && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    // Paler pixels than mid grey do not count, so the faint edge of a smoothed letter is not taken
    // for ink.
    return false;
}

// Keeps the size of the files this process may write below `bytes` while it lives, as a
// full disk would: a write past it fails instead of ending the process.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not just for the file under test, so an object of
    // this class should live only around the write that is meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        // Read first, because the destructor needs the old values and the new limit is built from
        // them.
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default this signal ends the process. With it ignored, a write past the limit returns
        // an error that the writing code can report.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit goes down. The hard limit stays, because an ordinary process could
        // not raise it again and the destructor could then not restore the old state.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler does. The other way round, there would be a
        // moment in which a long write could end the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

} // namespace

class ReportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;
    // The query is built on a raw pointer to this connection, so the query has to go first;
    // cleanup() resets them in that order.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Query> query;
    // A fresh folder for each test and each data row. It is removed with its contents when the
    // pointer is reset, so no file from one case is seen by the next.
    std::unique_ptr<QTemporaryDir> out;

    // Replaces the whole table with rows numbered 1 to n; 0 leaves it empty. It writes through the
    // test database and not through the query, so a test whose dataset is already open closes and
    // reopens it to see the change.
    void rows(int n) {
        tdb->exec(QStringLiteral("DELETE FROM satir"));
        for (int i = 1; i <= n; ++i)
            tdb->exec(QStringLiteral("INSERT INTO satir (no, ad, tarih) VALUES (?, ?, ?)"),
                      {i, rowName(i), rowDate(i)});
    }
    // A report on the rows, its dataset not opened yet.
    std::unique_ptr<report::Report> makeReport(report::Layout layout = testLayout()) {
        // The layout is taken by value and moved in, so a test can alter its own copy of
        // testLayout() first, as unknownField() does.
        auto r = std::make_unique<report::Report>(std::move(layout));
        // The report gets a raw pointer to the shared query. Tests keep their report in a local
        // variable, so it is gone before cleanup() destroys the query.
        r->setDataSet(query.get());
        r->setDateText(QStringLiteral("17.12.2024"));
        return r;
    }
    QString pdfPath(const QString& name = QStringLiteral("rapor.pdf")) const {
        return out->filePath(name);
    }

private slots:
    // Most tests rely on scripted mode, in which no window opens. The two that show real windows
    // switch it off and must switch it on again for those that follow.
    void initTestCase() { QVERIFY(ui::app().isScripted()); }
    void init() {
        tdb = std::make_unique<TestDb>();
        tdb->exec(
            QStringLiteral("CREATE TABLE satir (no INTEGER PRIMARY KEY, ad TEXT, tarih TEXT)"));
        conn = std::make_unique<db::Connection>();
        conn->Open(tdb->path());
        query = std::make_unique<db::Query>(conn.get());
        // The order by is needed: the tests expect running number n beside the name and date made
        // for n.
        query->SetCommandText(QStringLiteral("select no, ad, tarih from satir order by no"));
        out = std::make_unique<QTemporaryDir>();
        // The preview records and the scripted PDF path belong to the class and not to one report,
        // so they would carry over from an earlier test. The previews are counted from zero in
        // each test.
        report::Report::resetPreviews();
        report::Report::setScriptedPdfPath({});
        ui::app().resetScript();
    }
    void cleanup() {
        report::Report::setScriptedPdfPath({});
        // Torn down from user to used: the query, then its connection, then the database under it.
        query.reset();
        conn.reset();
        tdb.reset();
        out.reset();
    }

    // Page by page: the page header everywhere, the title on page 1 only, the column
    // header above each page's rows (also on a page that holds only the summary), rows
    // numbered on across pages, the summary once after the last row, and the footer
    // with the page number at the bottom of every page. 22 rows fill page 1 under the
    // title, 23 fill any later page.
    void pages_data() {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // An empty dataset still makes a page with its headers, summary and footer.
        QTest::newRow("no rows: one page") << 0 << QList<int>{0};
        QTest::newRow("one row") << 1 << QList<int>{1};
        // The summary takes a place like a row does: 21 rows and the summary fill the 22 places of
        // page 1.
        QTest::newRow("page 1 full, summary still fits") << 21 << QList<int>{21};
        // The rows take all 22 places, so the summary moves on to a page with no rows.
        QTest::newRow("summary alone on page 2") << 22 << QList<int>{22, 0};
        QTest::newRow("one row over") << 23 << QList<int>{22, 1};
        // 22 + 23 = 45 rows fill both pages, which pushes the summary to a third.
        QTest::newRow("page 2 full to the footer") << 45 << QList<int>{22, 23, 0};
        // 22 + 3 x 23 = 91 rows lie on the first four pages, leaving 9 for the fifth.
        QTest::newRow("five pages") << 100 << QList<int>{22, 23, 23, 23, 9};
    }
    void pages() {
        QFETCH(int, rowCount);
        QFETCH(QList<int>, rowsPerPage);
        rows(rowCount);
        auto r = makeReport();
        QCOMPARE(r->prepare(), rowsPerPage.size());
        r->savePdf(pdfPath());
        const QList<PdfPage> pdf = readPdf(pdfPath());
        QCOMPARE(pdf.size(), rowsPerPage.size());

        // Runs on across the pages and is never set back, so a report that restarted its numbering
        // on page 2 would fail there.
        int row = 0;
        for (int p = 0; p < pdf.size(); ++p) {
            const PdfPage& page = pdf[p];
            const QString where = QStringLiteral("page %1: %2").arg(p + 1).arg(dump(page));
            // A QVERIFY in a lambda would leave only the lambda. This one records the failure and
            // hands back the result, and each caller returns on false so that one fault does not
            // set off a chain of others.
            const auto check = [&](bool ok, const QString& what) {
                if (!ok)
                    QTest::qFail(qPrintable(what + QStringLiteral(" missing on ") + where),
                                 __FILE__, __LINE__);
                return ok;
            };
            if (!check(hasText(page, QStringLiteral("Geciken Kitaplar ") + kTurkish,
                               kMargin + 53.98, kMargin + 2.65),
                       QStringLiteral("page header")))
                return;
            const bool first = p == 0;
            // hasText() shows that a text is in its place; the counts show that it is nowhere
            // else. On later pages both title texts must be absent.
            QCOMPARE(occurrences(page, QStringLiteral("Alındığı")), first ? 1 : 0);
            QCOMPARE(occurrences(page, QStringLiteral("17.12.2024")), first ? 1 : 0);
            if (first && !check(hasText(page, QStringLiteral("Raporun Alındığı Gün"),
                                        kMargin + 116.42, kMargin + kH + 2.12) &&
                                    hasText(page, QStringLiteral("17.12.2024"), kMargin + 154.52,
                                            kMargin + kH + 2.12),
                                QStringLiteral("title")))
                return;

            // The column header moves up where there is no title: its top is at 10 + 2 x 10.58 =
            // 31.16 mm on page 1 and at 20.58 mm on the others.
            const double columnHeader = kMargin + (first ? 2 : 1) * kH;
            QCOMPARE(occurrences(page, QStringLiteral("Soyadı")), 1);
            if (!check(hasText(page, QStringLiteral("Sıra"), kMargin + 2.12, columnHeader + 4.23) &&
                           hasText(page, QStringLiteral("Üyenin Adı Soyadı"), kMargin + 44.45,
                                   columnHeader + 4.23) &&
                           hasText(page, QStringLiteral("Aldığı Gün"), kMargin + 154.52,
                                   columnHeader + 4.23),
                       QStringLiteral("column header")))
                return;

            double y = columnHeader + kH;
            // The loop below only proves that the expected rows are there. This count catches a
            // row too many or one printed twice.
            QCOMPARE(occurrences(page, QStringLiteral("Çağrı")), rowsPerPage[p]);
            // y moves down one band per row and so ends just below the last one, where the summary
            // is expected. On a page without rows it stays right under the column header.
            for (int i = 0; i < rowsPerPage[p]; ++i, y += kH) {
                ++row;
                if (!check(hasText(page, QString::number(row), kMargin + 2.12, y + 2.12) &&
                               hasText(page, rowName(row), kMargin + 44.45, y + 2.12) &&
                               hasText(page, rowDate(row), kMargin + 154.52, y + 2.12),
                           QStringLiteral("row %1").arg(row)))
                    return;
            }

            const bool last = p == pdf.size() - 1;
            QCOMPARE(occurrences(page, QStringLiteral("sonu")), last ? 1 : 0);
            if (last && !check(hasText(page, QStringLiteral("Rapor sonu"), kMargin, y + 2.12),
                               QStringLiteral("summary")))
                return;

            // The footer is fixed to the bottom margin and does not follow the rows: 10 + 277 -
            // 10.58 = 276.42 mm, even on a page holding a single row.
            const double footer = kMargin + 277 - kH;
            QCOMPARE(occurrences(page, QStringLiteral("Sayfa")), 1);
            if (!check(hasText(page, QStringLiteral("Sayfa"), kMargin + 160, footer + 4.23) &&
                           hasText(page, QString::number(p + 1), kMargin + 175.68, footer + 4.23),
                       QStringLiteral("page footer")))
                return;
        }
        // Guards the test data as well: the rows listed per page must add up to the row count.
        QCOMPARE(row, rowCount);
    }

    // Turkish letters in a label, a field and the date text come back from the PDF as
    // they went in: the PDF carries text, not pictures of it.
    void turkishLettersStayText() {
        tdb->exec(QStringLiteral("INSERT INTO satir (no, ad, tarih) VALUES (1, ?, ?)"),
                  {QStringLiteral("ığdır Şükrü ÇÖĞÜŞİ"), QStringLiteral("çarşamba")});
        auto r = makeReport();
        // Replaces the date set by makeReport(), so the date element is tested with letters too.
        r->setDateText(QStringLiteral("Perşembe"));
        r->savePdf(pdfPath());
        QProcess p;
        // The last argument, "-", makes pdftotext write to its standard output, which is read
        // below.
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath(), QStringLiteral("-")});
        // Also fails when the tool is not installed, since a process that could not start never
        // finishes.
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& expected :
             {QStringLiteral("Geciken Kitaplar ") + kTurkish, QStringLiteral("ığdır Şükrü ÇÖĞÜŞİ"),
              QStringLiteral("çarşamba"), QStringLiteral("Perşembe")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    }

    // "Arial" prints as Liberation Sans, regular and bold as designed, at its size.
    void fonts() {
        // No rows are needed: the labels printed on an empty report already use both the regular
        // and the bold face.
        auto r = makeReport();
        r->savePdf(pdfPath());
        QProcess p;
        p.start(QStringLiteral("pdffonts"), {pdfPath()});
        QVERIFY(p.waitForFinished(60000));
        const QString fonts = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(fonts.contains(QLatin1String("LiberationSans-Bold")), qPrintable(fonts));
        // The space after the name keeps this from matching "LiberationSans-Bold", so the regular
        // face has to be listed in its own right.
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("LiberationSans\\s"))),
                 qPrintable(fonts));
        // A letter taken from a substitute font would add that font to the list.
        QVERIFY2(!fonts.contains(QLatin1String("DejaVu")), qPrintable(fonts));

        // A line of Liberation Sans is 1.117 em high: 12 pt is 4.73 mm, 10 pt 3.94 mm.
        const QList<PdfPage> pdf = readPdf(pdfPath());
        QCOMPARE(pdf.size(), 1);
        // Gives 0 for a word that is not on the page, which is far from both expected heights and
        // so fails the comparison.
        const auto height = [&](const QString& word) {
            for (const Word& w : pdf[0])
                if (w.text == word)
                    return w.bottom - w.top;
            return 0.0;
        };
        QVERIFY(qAbs(height(QStringLiteral("Geciken")) - 4.73) < 0.2);
        // This label names no font, so its height also checks the default size. The tolerance of
        // 0.2 mm is well below the 0.79 mm between the two sizes.
        QVERIFY(qAbs(height(QStringLiteral("Sayfa")) - 3.94) < 0.2);
    }

    // An element is as wide as its text, whatever its design width; past the band's
    // right edge it is cut, and an element that starts there prints nothing.
    void elementsSizeToTheirText_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("designWidth");
        QTest::addColumn<double>("minWidth"); // of the printed text, mm
        QTest::addColumn<double>("maxWidth");
        QTest::newRow("shorter than designed") << 20.0 << "İz" << 40.0 << 2.0 << 5.0;
        QTest::newRow("longer than designed")
            << 20.0 << "Aldığı Kitabı Gününde Teslim Etmeyenler" << 10.0 << 60.0 << 80.0;
        // The band is 210 - 2 x 10 = 190 mm wide. Starting at 180 leaves exactly 10 mm, so the
        // smallest and largest width are the same.
        QTest::newRow("cut at the band's edge")
            << 180.0 << "Aldığı Kitabı Gününde Teslim Etmeyenler" << 10.0 << 10.0 << 10.0;
        // 195 lies beyond the 190 mm band. A largest width of 0 tells the test to expect no text
        // at all.
        QTest::newRow("starting past the band") << 195.0 << "Yok" << 10.0 << 0.0 << 0.0;
    }
    void elementsSizeToTheirText() {
        QFETCH(double, left);
        QFETCH(QString, text);
        QFETCH(double, designWidth);
        QFETCH(double, minWidth);
        QFETCH(double, maxWidth);
        report::Report r({.name = QStringLiteral("genislik"),
                          .bands = {{QStringLiteral("ozet"),
                                     report::BandKind::Summary,
                                     kH,
                                     {{QStringLiteral("yazi"),
                                       report::Source::Label,
                                       text,
                                       {},
                                       left,
                                       2,
                                       designWidth,
                                       4.5}}}}});
        // A layout with only a summary needs no dataset and makes one page, with the band directly
        // under the top margin.
        QCOMPARE(r.prepare(), 1);
        const std::vector<report::Text> texts = r.texts(1);
        if (maxWidth == 0) {
            QVERIFY(texts.empty());
        } else {
            QCOMPARE(texts.size(), std::size_t(1));
            // Cutting changes the rectangle, not the string: the text is still whole in the case
            // cut at the band's edge.
            QCOMPARE(texts[0].text, text);
            QCOMPARE(texts[0].rect.left(), kMargin + left);
            QCOMPARE(texts[0].rect.top(), kMargin + 2);
            // The tiny allowance absorbs floating-point rounding, which matters where the width
            // must be exactly 10.
            QVERIFY2(texts[0].rect.width() >= minWidth - 1e-9 &&
                         texts[0].rect.width() <= maxWidth + 1e-9,
                     qPrintable(QString::number(texts[0].rect.width())));
        }

        // Drawn on a sheet at 150 dpi: ink where the text is, none past the band.
        QImage sheet(qRound(210 / 25.4 * 150), qRound(297 / 25.4 * 150), QImage::Format_RGB32);
        // Without a resolution of its own the image could not be measured in millimetres. It is
        // set before the painter starts, and anyDark() reads it back later.
        sheet.setDotsPerMeterX(qRound(150 / 0.0254));
        sheet.setDotsPerMeterY(qRound(150 / 0.0254));
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        r.paintPage(painter, 1);
        // The painter must be finished with the image before its pixels are read.
        painter.end();
        const double top = kMargin + 2, bottom = kMargin + kH;
        // With a largest width of 0 the range is empty and anyDark() gives false, so the same line
        // covers the case that prints nothing.
        QCOMPARE(anyDark(sheet, kMargin + left, kMargin + left + maxWidth, top, bottom),
                 maxWidth > 0);
        // The half millimetre leaves room for letter edges and rounding. These two checks cover
        // the full height of the sheet, so ink above or below the band would be found as well.
        QVERIFY(!anyDark(sheet, kMargin + left + maxWidth + 0.5, 210, 0, 297));
        QVERIFY(!anyDark(sheet, 0, kMargin + left - 0.5, 0, 297));
    }

    // A failed write throws a Turkish message and leaves the path as it was: no file,
    // no half file, an older file untouched, no temporary file beside it.
    void unwritablePdf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QByteArray>("before"); // what the path held, "" for nothing
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder")
            << "yok/rapor.pdf" << false << QByteArray() << "Klasör bulunamadı.";
        QTest::newRow("a folder's name")
            << "klasor" << false << QByteArray() << "Bu adda bir klasör var.";
        QTest::newRow("disk full, new file")
            << "rapor.pdf" << true << QByteArray() << "Dosyaya yazılamadı: disk dolu olabilir.";
        QTest::newRow("disk full over an older file")
            << "rapor.pdf" << true << QByteArray("eski rapor")
            << "Dosyaya yazılamadı: disk dolu olabilir.";
    }
    void unwritablePdf() {
        QFETCH(QString, name);
        QFETCH(bool, diskFull);
        QFETCH(QByteArray, before);
        QFETCH(QString, reason);
        // The folder is made for every case, though only "a folder's name" tries to write over it.
        QVERIFY(QDir(out->path()).mkdir(QStringLiteral("klasor")));
        if (!before.isEmpty()) {
            QFile old(pdfPath(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        // Taken after the folder and the older file are in place, so that any later difference
        // comes from the failed write.
        const QStringList entriesBefore =
            QDir(out->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        // 22 + 23 + 15 rows make three pages, and the summary still fits on the last.
        rows(60);
        auto r = makeReport();
        QCOMPARE(r->prepare(), 3);
        QString message;
        {
            // Optional, so that the limit exists only in the disk-full cases. The block ends it
            // before the checks, which may write output or files of their own.
            std::optional<FileSizeLimit> full;
            if (diskFull)
                full.emplace(2000);
            try {
                // If nothing is thrown the message stays empty, and the comparison below fails.
                r->savePdf(pdfPath(name));
            } catch (const db::Error& e) {
                message = e.message();
            }
        }
        QCOMPARE(message, QStringLiteral("PDF dosyası kaydedilemedi: %1\n%2")
                              .arg(QDir::toNativeSeparators(pdfPath(name)), reason));
        // Compares names only, which finds a leftover or missing file. The older file's content is
        // compared separately below.
        QCOMPARE(QDir(out->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 entriesBefore);
        if (!before.isEmpty()) {
            QFile old(pdfPath(name));
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), before);
        }
        // The same report is written once the disk has room again.
        if (diskFull) {
            // The same report object is used again, so a failed write must not leave it in a state
            // that blocks the next one.
            r->savePdf(pdfPath(name));
            QCOMPARE(readPdf(pdfPath(name)).size(), 3);
        }
    }

    // The pages follow the data: new rows after a reopen, and a new date, are laid out
    // again before the next write.
    void layoutFollowsTheData() {
        rows(5);
        auto r = makeReport();
        QVERIFY(!query->Active());
        QCOMPARE(r->prepare(), 1); // opens the closed dataset
        QVERIFY(query->Active());
        QVERIFY(r->isPrepared());

        // Changing the table is not enough: the report becomes unprepared through the close and
        // reopen of its dataset.
        rows(30);
        query->Close();
        query->Open();
        QVERIFY(!r->isPrepared());
        r->setDateText(QStringLiteral("01.01.2025"));
        // No prepare() comes before this; savePdf() has to notice the outdated layout and redo it.
        r->savePdf(pdfPath());
        const QList<PdfPage> pdf = readPdf(pdfPath());
        QCOMPARE(pdf.size(), 2);
        // Page 1 takes 22 of the 30 rows, so row 30 is the eighth on page 2: two header bands and
        // seven rows lie above it.
        QVERIFY(hasText(pdf[1], rowName(30), kMargin + 44.45, kMargin + 2 * kH + 7 * kH + 2.12));
        QCOMPARE(occurrences(pdf[0], QStringLiteral("01.01.2025")), 1);
    }

    // A field the dataset does not have fails the layout with the data layer's error,
    // and nothing is written.
    void unknownField() {
        rows(3);
        auto good = makeReport();
        // The sound layout goes first, which shows that the query and its rows work and that the
        // failure below comes from the field name alone.
        QCOMPARE(good->prepare(), 1);
        report::Layout layout = testLayout();
        // Band 3 is the detail band and its element 1 the name field; the query selects no column
        // called "soyad".
        layout.bands[3].elements[1].text = QStringLiteral("soyad");
        auto bad = makeReport(layout);
        QVERIFY_THROWS_EXCEPTION(db::Error, bad->prepare());
        QVERIFY(!bad->isPrepared());
        // A layout that fails part of the way leaves no pages behind.
        QCOMPARE(bad->pageCount(), 0);
        QVERIFY_THROWS_EXCEPTION(db::Error, bad->savePdf(pdfPath()));
        QVERIFY(!QFile::exists(pdfPath()));
    }

    // Printing sends all pages, or the range chosen in the print dialog, each with its
    // own page number.
    void printRange_data() {
        QTest::addColumn<int>("from"); // 0: all pages
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("all") << 0 << 0 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("2 to 3") << 2 << 3 << QList<int>{2, 3};
        // The range may reach beyond the report: with five pages, 4 to 9 prints 4 and 5.
        QTest::newRow("past the end") << 4 << 9 << QList<int>{4, 5};
    }
    void printRange() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        rows(100);
        auto r = makeReport();
        // The printer writes to a PDF file, so what would have gone to paper can be read back.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath());
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        r->print(&printer);
        const QList<PdfPage> pdf = readPdf(pdfPath());
        QCOMPARE(pdf.size(), printed.size());
        // The footer must show the page's number in the report and not its place in the print job:
        // the first sheet of "2 to 3" says 2.
        for (int i = 0; i < pdf.size(); ++i)
            QVERIFY2(hasText(pdf[i], QString::number(printed[i]), kMargin + 175.68,
                             kMargin + 277 - kH + 4.23),
                     qPrintable(dump(pdf[i])));
        // The first page printed starts with its page header, wherever it lies.
        QVERIFY(hasText(pdf[0], QStringLiteral("Geciken Kitaplar ") + kTurkish, kMargin + 53.98,
                        kMargin + 2.65));
    }

    // Scripted, the preview opens no window: it records the pages it would have shown,
    // and writes the PDF when a test asked for one.
    void scriptedPreview_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("no PDF asked for") << "" << false;
        QTest::newRow("PDF asked for") << "onizleme.pdf" << true;
        QTest::newRow("PDF cannot be written") << "yok/onizleme.pdf" << false;
    }
    void scriptedPreview() {
        QFETCH(QString, name);
        QFETCH(bool, written);
        // 22 rows on page 1, and 3 with the summary on page 2.
        rows(25);
        const QString path = name.isEmpty() ? QString() : pdfPath(name);
        report::Report::setScriptedPdfPath(path);
        auto r = makeReport();
        bool modalSeen = false;
        // Should Preview() open a window after all, this runs inside that window's event loop and
        // closes it, so the test fails instead of hanging.
        QTimer::singleShot(0, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalSeen = true;
                modal->close();
            }
        });
        r->Preview();
        // When no window ran an event loop the timer is still waiting; this gives it its turn
        // while the local variables it refers to exist.
        QCoreApplication::processEvents();
        QVERIFY(!modalSeen);

        // The preview is counted even when its PDF could not be written.
        QCOMPARE(report::Report::previewCount(), 1);
        const report::PreviewRecord* shown = report::Report::lastPreview();
        QVERIFY(shown);
        QCOMPARE(shown->name, QStringLiteral("deneme"));
        QCOMPARE(shown->pageCount, 2);
        QCOMPARE(shown->pages.size(), std::size_t(2));
        const auto has = [](const std::vector<report::Text>& page, const QString& element,
                            const QString& text) {
            return std::any_of(page.begin(), page.end(), [&](const report::Text& t) {
                return t.element == element && t.text == text;
            });
        };
        QVERIFY(has(shown->pages[0], QStringLiteral("ad"), rowName(22)));
        QVERIFY(has(shown->pages[1], QStringLiteral("sira"), QStringLiteral("25")));
        QVERIFY(has(shown->pages[1], QStringLiteral("sayfa"), QStringLiteral("2")));
        // The record names a PDF only if it was really written; after a failure the path is empty.
        QCOMPARE(shown->pdfPath, written ? path : QString());
        if (!path.isEmpty())
            QCOMPARE(QFile::exists(path), written);
        if (written)
            QCOMPARE(readPdf(path).size(), 2);
        const QList<ui::BoxRecord>& boxes = ui::app().boxes();
        if (name.isEmpty() || written) {
            QVERIFY(boxes.isEmpty());
        } else {
            // Unlike savePdf(), which throws, Preview() turns the failed write into an error box
            // for the user.
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].kind, ui::BoxRecord::Kind::Error);
            QVERIFY(boxes[0].text.startsWith(QStringLiteral("PDF dosyası kaydedilemedi")));
        }

        r->Preview();
        QCOMPARE(report::Report::previewCount(), 2);
        report::Report::resetPreviews();
        QVERIFY(!report::Report::lastPreview());
        QCOMPARE(report::Report::previewCount(), 0);
    }

    void turkishDialogTexts() {
        QVERIFY(report::loadTranslations());
        QVERIFY(report::loadTranslations()); // once is enough; again does no harm
        // The lookup gives back the English source text when no translation is loaded, so the
        // check below would fail.
        const QString title = QCoreApplication::translate("QPrintPreviewDialog", "Print Preview");
        QVERIFY2(title.contains(QStringLiteral("Önizleme")), qPrintable(title));
    }

    // The real preview, in Turkish: its title, all pages, and "PDF olarak kaydet"
    // (Ctrl+S) beside the print button, which asks for a name and adds ".pdf" to it.
    void realPreview() {
        rows(30);
        auto r = makeReport();
        // Filled in while the windows are open and checked after they have closed. A failing check
        // inside the timer would leave only the lambda, with the preview still open.
        QString title, failure;
        int previewPages = -1;
        bool saveBesidePrint = false;
        QKeySequence shortcut;
        QStringList filters, visible;
        QVERIFY(report::loadTranslations());
        ui::app().setScripted(false);
        // Whatever happens, no window stays open to hang the test.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] {
            failure = QStringLiteral("a window stayed open");
            // The file dialog can lie over the preview, so this goes on until no modal window is
            // left.
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(60000);
        // Queued before Preview() blocks, so it runs in the dialog's own event loop once that has
        // started.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                failure = QStringLiteral("no preview");
                return;
            }
            title = dialog->windowTitle();
            if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
                previewPages = widget->pageCount();
            auto* save = dialog->findChild<QAction*>(QStringLiteral("savePdf"));
            auto* bar = dialog->findChild<QToolBar*>();
            if (!save || !bar) {
                failure = QStringLiteral("no save action");
                dialog->reject();
                return;
            }
            shortcut = save->shortcut();
            const QList<QAction*> actions = bar->actions();
            const qsizetype at = actions.indexOf(save);
            // The position is -1 if the action is not on the bar and 0 if nothing stands before
            // it; neither may be used to look at a left neighbour.
            saveBesidePrint = at > 0 && actions[at - 1]->text() == QStringLiteral("Yazdır");
            for (QAction* action : actions)
                if (action->isVisible() && !action->isSeparator())
                    visible << action->text();
            // Must be queued before the action is triggered, because the trigger does not return
            // until the file dialog has closed.
            QTimer::singleShot(0, this, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!files) {
                    failure = QStringLiteral("no file dialog");
                    return;
                }
                filters = files->nameFilters();
                // Chosen without an extension; the file is read back below as "secilen.pdf".
                files->selectFile(pdfPath(QStringLiteral("secilen")));
                // The slot is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(files, "accept");
            });
            save->trigger();
            dialog->reject();
        });
        r->Preview();
        // Set back before the first check, since a failing check leaves the function and would
        // leave later tests with real windows.
        ui::app().setScripted(true);
        watchdog.stop();

        // Checked first, because it explains why the values below may still have their starting
        // values.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(title, QStringLiteral("Rapor Önizleme"));
        QCOMPARE(previewPages, 2);
        QCOMPARE(shortcut, QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(saveBesidePrint);
        // A4 portrait only: the sheet cannot be turned or changed from the preview.
        for (const char* hidden : {"Portre", "Manzara", "Sayfa ayarı"})
            QVERIFY2(!visible.contains(QString::fromUtf8(hidden)), qPrintable(visible.join(", ")));
        // Also shows that the list was filled, without which the checks for hidden actions would
        // prove nothing.
        QVERIFY(visible.contains(QStringLiteral("Sonraki sayfa")));
        QCOMPARE(filters, QStringList{QStringLiteral("PDF dosyası (*.pdf)")});
        QCOMPARE(readPdf(pdfPath(QStringLiteral("secilen.pdf"))).size(), 2);
        // Only scripted previews are recorded.
        QCOMPARE(report::Report::previewCount(), 0);
    }

    // Pages a caller draws (labels, letters) open at once however many there are: only
    // the pages in view are drawn, a page scrolled to is drawn then, and a PDF saved from
    // the preview holds all of them and is announced once.
    void pagesPreviewDrawsOnlyWhatIsSeen() {
        constexpr int kPages = 1000;
        QList<int> painted;
        int announced = 0;
        report::Pages pages{.name = QStringLiteral("Mektuplar"),
                            .count = kPages,
                            .paint =
                                [&painted](QPainter& p, int page) {
                                    // Notes each page as it is drawn, counting from 1, so the test
                                    // can tell which pages were asked for and in what order.
                                    painted << page;
                                    p.drawText(QPointF(20, 40),
                                               QStringLiteral("Sayfa %1").arg(page));
                                },
                            .output = [&announced] { ++announced; }};
        QVERIFY(report::loadTranslations());
        QString failure, title, counter, next;
        int drawnAtOpen = -1, drawnAfterJump = -1, pageAfterJump = -1;
        QList<int> paintedAtOpen;
        ui::app().setScripted(false);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&] {
            failure = QStringLiteral("a window stayed open");
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(60000);
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<report::PagePreview*>(QApplication::activeModalWidget());
            if (!dialog) {
                failure = QStringLiteral("no preview");
                return;
            }
            // Drawing happens after the window is up, so this keeps events running until the first
            // page is done. On a timeout it leaves the lambda only, and the watchdog then closes
            // the window.
            QTRY_VERIFY_WITH_TIMEOUT(dialog->pagesDrawn() > 0, 10000);
            title = dialog->windowTitle();
            drawnAtOpen = dialog->pagesDrawn();
            // A copy, because the list goes on growing with the jump and the save.
            paintedAtOpen = painted;
            dialog->showPage(500);
            QTRY_VERIFY_WITH_TIMEOUT(painted.contains(500), 10000);
            drawnAfterJump = dialog->pagesDrawn();
            pageAfterJump = dialog->currentPage();
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("sayfaSayaci")))
                counter = label->text();
            if (auto* action = dialog->findChild<QAction*>(QStringLiteral("sonrakiSayfa")))
                next = action->text();
            auto* save = dialog->findChild<QAction*>(QStringLiteral("savePdf"));
            if (!save) {
                failure = QStringLiteral("no save action");
                dialog->reject();
                return;
            }
            QTimer::singleShot(0, this, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!files) {
                    failure = QStringLiteral("no file dialog");
                    return;
                }
                files->selectFile(pdfPath(QStringLiteral("mektuplar")));
                QMetaObject::invokeMethod(files, "accept");
            });
            save->trigger();
            dialog->reject();
        });
        // Blocks until the timer above has closed the dialog, so everything it collects is ready
        // afterwards.
        report::preview(pages, QStringLiteral("Mektup Önizleme"));
        ui::app().setScripted(true);
        watchdog.stop();

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(title, QStringLiteral("Mektup Önizleme"));
        // A handful of pages may be in view at once; drawing all 1000 at the start would go far
        // past the limit.
        QVERIFY2(drawnAtOpen >= 1 && drawnAtOpen <= 5, qPrintable(QString::number(drawnAtOpen)));
        QCOMPARE(paintedAtOpen.first(), 1);
        // The difference shows that jumping to page 500 did not draw the pages passed over.
        QVERIFY2(drawnAfterJump - drawnAtOpen <= 5, qPrintable(QString::number(drawnAfterJump)));
        QCOMPARE(pageAfterJump, 500);
        QCOMPARE(counter, QStringLiteral("500 / 1000"));
        QCOMPARE(next, QStringLiteral("Sonraki sayfa"));
        QCOMPARE(readPdf(pdfPath(QStringLiteral("mektuplar.pdf"))).size(), kPages);
        // Once for the whole PDF, not once for each of its pages.
        QCOMPARE(announced, 1);
    }
};

// Supplies a main() with a widget application, which the dialogs need. The generated moc file is
// included below because the test class is declared in this source file and not in a header.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
