/*
 * Lays the rows of a dataset out as bands on A4 pages and draws those pages onto a printer, a PDF
 * or a preview. prepare() walks the dataset once and keeps each band's position and field texts;
 * drawnTexts() turns one kept page into measured texts, which both texts() and paintPage() use, so
 * recorded and painted positions agree. A changed dataset or date only clears a flag, and the next
 * output prepares again. Pages drawn by a caller share the printing and PDF helpers. In scripted
 * mode a preview opens no window and leaves its record in one static Script.
 */
#include "platform/report/report.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dosya/hedef.h"
#include "platform/report/pagepreview.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <optional>

namespace report {

namespace {

constexpr double kPageWidth = 210; // A4 portrait, millimetres
constexpr double kPageHeight = 297;
// A point is 1/72 inch: a 10 point font is 10 * 25.4 / 72 = 3.53 mm high.
constexpr double kMmPerPoint = 25.4 / 72;
// Texts are measured at this pixel size, unhinted, and scaled down: the widths are
// then those of the font's design, which is what a PDF or a printer uses.
constexpr int kMeasureSize = 1000;
// Band heights are given to a hundredth of a millimetre; sums of them must not lose a
// row to rounding.
constexpr double kEpsilon = 1e-6;

const QString kSaveCaption = QStringLiteral("PDF olarak kaydet");

// No margins here: drawnTexts() adds the layout's own margin to each position, so the origin has
// to be the corner of the sheet.
QPageLayout a4() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

// Why a PDF could not be put at `path`, in words the user can act on.
QString writeFailure(const QString& path, bool opened) {
    const QFileInfo target(path);
    QString reason;
    // Once the file was open, its folder and the permission were good enough, so only the writing
    // is left to blame. Otherwise the causes are tested one after the other, and missing
    // permission is what remains when the name is no folder and its folder exists.
    if (opened)
        reason = QStringLiteral("Dosyaya yazılamadı: disk dolu olabilir.");
    else if (target.isDir())
        reason = QStringLiteral("Bu adda bir klasör var.");
    else if (!target.absoluteDir().exists())
        reason = QStringLiteral("Klasör bulunamadı.");
    else
        reason = QStringLiteral("Bu klasöre yazma izni yok.");
    // Both values go into one arg() call: a "%2" inside the path is then not taken for the place
    // of the reason.
    return QStringLiteral("PDF dosyası kaydedilemedi: %1\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// What scripted previews leave behind, shared by Report::Preview() and the preview() of
// caller-drawn pages. resetPreviews() clears the record and the count but keeps pdfPath.
struct Script {
    std::optional<PreviewRecord> last;
    int count = 0;
    QString pdfPath;
};

Script& script() {
    static Script s;
    return s;
}

} // namespace

// One font in two forms, one to draw with and one to measure with. An advance in `design` times
// mmPerUnit is a width in millimetres: at 10 points mmPerUnit is 3.528 / 1000 = 0.003528, so an
// advance of 5000 is 17.6 mm.
struct Report::Metrics {
    QFont font;           // as drawn: points, resolved by the device
    QFontMetricsF design; // at kMeasureSize pixels
    double mmPerUnit;     // of `design`
};

Report::Report(Layout layout, QObject* parent) : QObject(parent), layout_(std::move(layout)) {}

// Defined here, where Metrics is complete: the header only declares it, and destroying the
// unique_ptrs in metrics_ needs the whole type.
Report::~Report() = default;

void Report::setDataSet(db::DataSet* dataSet) {
    // The former dataset is let go first; otherwise its changes would go on invalidating a report
    // that no longer reads it.
    for (const auto& link : std::as_const(dataSetLinks_))
        disconnect(link);
    dataSetLinks_.clear();
    // A QPointer, so it turns null by itself when the dataset is destroyed. The link to
    // destroyed() below then makes the next output lay out a report without rows instead of
    // repeating the old pages.
    dataSet_ = dataSet;
    invalidate();
    if (dataSet) {
        // New rows or changed values: the laid-out pages no longer show them.
        dataSetLinks_ << connect(dataSet, &db::DataSet::dataChanged, this, [this] { invalidate(); })
                      << connect(dataSet, &db::DataSet::rowChanged, this, [this] { invalidate(); })
                      << connect(dataSet, &QObject::destroyed, this, [this] { invalidate(); });
    }
}

void Report::setDateText(const QString& text) {
    // An equal text keeps the laid-out pages and spares reading the dataset again.
    if (text != dateText_)
        invalidate();
    dateText_ = text;
}

int Report::prepare() {
    // The flag is cleared first and set only at the very end: when opening, finding a field or
    // reading a row throws, the next output starts over instead of using the old pages.
    invalidate();
    // With the default margin of 10 this is 297 - 20 = 277 mm. Positions in `pages` count from the
    // top of this area, not of the sheet.
    const double printableHeight = kPageHeight - 2 * layout_.margin;
    db::DataSet* ds = dataSet_;
    if (ds && !ds->Active())
        ds->Open();

    // Indexes into layout_.bands, sorted by kind. Bands of one kind print in the order the layout
    // gives them, wherever they stand among the other kinds.
    std::vector<int> pageHeaders, titles, columnHeaders, details, summaries, pageFooters;
    double columnHeaderHeight = 0, footerHeight = 0;
    // The field elements of each band, resolved once: an unknown name fails here.
    std::vector<std::vector<db::Field>> fields(layout_.bands.size());
    for (int i = 0; i < static_cast<int>(layout_.bands.size()); ++i) {
        const Band& band = layout_.bands[i];
        switch (band.kind) {
        case BandKind::PageHeader:
            pageHeaders.push_back(i);
            break;
        case BandKind::Title:
            titles.push_back(i);
            break;
        case BandKind::ColumnHeader:
            columnHeaders.push_back(i);
            // Summed, because all column headers are placed together and have to be reserved
            // together.
            columnHeaderHeight += band.height;
            break;
        case BandKind::Detail:
            details.push_back(i);
            break;
        case BandKind::Summary:
            summaries.push_back(i);
            break;
        case BandKind::PageFooter:
            pageFooters.push_back(i);
            footerHeight += band.height;
            break;
        }
        // Holds one entry for each Field element, in element order. drawnTexts() counts through
        // the same elements in the same order, so both loops must agree on which elements count.
        if (ds)
            for (const Element& element : band.elements)
                if (element.source == Source::Field)
                    fields[i].push_back(ds->FieldByName(element.text));
    }
    // With a margin of 10 and one footer of 10.58 mm the body ends at 277 - 10.58 = 266.42.
    const double bodyBottom = printableHeight - footerHeight;

    // Built apart from pages_, which therefore keeps its former content until the whole walk has
    // succeeded.
    std::vector<std::vector<Placed>> pages;
    double y = 0;
    int rowNumber = 0;
    bool columnHeaderOnPage = false;
    bool bodyOnPage = false; // something below the page's headers

    // Appends a band at the current height and moves down by the band's height. The field texts
    // are copied now, because the dataset moves on before anything is drawn; with RecNo() below
    // zero there is no row to read and the list stays empty.
    const auto place = [&](int band) {
        QStringList texts;
        if (ds && ds->RecNo() >= 0)
            for (const db::Field& field : fields[band])
                texts << field.AsString();
        pages.back().push_back({band, y, rowNumber, std::move(texts)});
        y += layout_.bands[band].height;
    };
    const auto startPage = [&] {
        pages.emplace_back();
        y = 0;
        columnHeaderOnPage = bodyOnPage = false;
        for (int band : pageHeaders)
            place(band);
    };
    const auto endPage = [&] {
        // Footers stand at the same height on every page, however little is above them. What was
        // reserved for them is exactly the sum of their heights.
        y = bodyBottom;
        for (int band : pageFooters)
            place(band);
    };
    // Bands that go below the column header; on a new page when they do not fit above
    // the footer, unless the page holds nothing else (they could never fit then).
    const auto placeBody = [&](const std::vector<int>& bands, bool detail) {
        // The heights are summed before anything is placed, so the bands of one row move to the
        // next page together. With a page header, column header, detail and footer of 10.58 mm
        // each and a margin of 10, row 23 ends at 264.50 and fits above 266.42; row 24 would end
        // at 275.08 and opens a new page.
        double needed = columnHeaderOnPage ? 0 : columnHeaderHeight;
        for (int band : bands)
            needed += layout_.bands[band].height;
        // There is at most one break for each call: the fresh page takes the bands without a
        // second test, so a group too high for any page cannot cause endless breaks.
        if (bodyOnPage && y + needed > bodyBottom + kEpsilon) {
            endPage();
            startPage();
        }
        // Column headers wait for the first body band of a page, which puts them below the titles
        // on the first page and below the page headers on the others.
        if (!columnHeaderOnPage) {
            for (int band : columnHeaders)
                place(band);
            columnHeaderOnPage = true;
        }
        // Counted after a possible page break, so the footer closing the old page still carries
        // the number of the last row on it.
        if (detail)
            ++rowNumber;
        for (int band : bands)
            place(band);
        bodyOnPage = true;
    };

    // Must come before startPage(): page headers and titles may hold fields, and place() reads
    // them from the current row.
    if (ds)
        ds->First();
    startPage();
    for (int band : titles)
        place(band);
    // Titles count as content: a first row that does not fit below them may move to a new page.
    // Without titles it stays here, since a new page would offer no more room.
    bodyOnPage = !titles.empty();
    if (ds)
        for (; !ds->Eof(); ds->Next())
            placeBody(details, true);
    // Runs for a report without rows too, and then puts the column headers on the page, so an
    // empty list still shows its headings.
    placeBody(summaries, false);
    endPage();

    pages_ = std::move(pages);
    // Set after the walk: a rowChanged arriving during First() or Next() also runs invalidate(),
    // and would otherwise leave the finished pages marked as out of date.
    prepared_ = true;
    return pageCount();
}

void Report::ensurePrepared() {
    if (!prepared_)
        prepare();
}

// Looks the font up by family, size and weight, as in "Arial/10/0", and builds its metrics at the
// first use. The cache is mutable because measuring happens in const methods.
const Report::Metrics& Report::metrics(const Font& font) const {
    const QString key =
        QStringLiteral("%1/%2/%3").arg(font.family).arg(font.points).arg(font.bold ? 1 : 0);
    for (const auto& [k, m] : metrics_)
        if (k == key)
            return *m;
    QFont drawn(ui::mapFontFamily(font.family));
    drawn.setPointSizeF(font.points);
    drawn.setBold(font.bold);
    // A copy, because setPixelSize() replaces the point size, which the drawn font must keep for
    // the device to resolve.
    QFont design = drawn;
    design.setPixelSize(kMeasureSize);
    design.setHintingPreference(QFont::PreferNoHinting);
    auto m = std::make_unique<Metrics>(
        Metrics{drawn, QFontMetricsF(design), font.points * kMmPerPoint / kMeasureSize});
    // The Metrics object stays where it is on the heap when the vector grows, so references
    // returned earlier remain valid.
    metrics_.emplace_back(key, std::move(m));
    return *metrics_.back().second;
}

// Works on the pages as they were last laid out and does not prepare them itself; the callers see
// to that. A page number outside 1..pageCount() gives no texts, and painting such a page draws
// nothing.
std::vector<Report::Drawn> Report::drawnTexts(int page) const {
    std::vector<Drawn> out;
    if (page < 1 || page > pageCount())
        return out;
    const double width = kPageWidth - 2 * layout_.margin;
    for (const Placed& placed : pages_[page - 1]) {
        const Band& band = layout_.bands[placed.band];
        // The margin is added here and nowhere else: a band placed at 21.16 with a margin of 10
        // starts 31.16 mm below the sheet's edge.
        const QRectF bandRect(layout_.margin, layout_.margin + placed.top, width, band.height);
        int field = 0;
        for (const Element& element : band.elements) {
            QString text;
            switch (element.source) {
            case Source::Label:
                text = element.text;
                break;
            case Source::Field:
                // The counter moves on even when the text is empty and skipped below, which keeps
                // the later fields in step. value() gives an empty string past the end, as for a
                // band placed without a current row.
                text = placed.field.value(field++);
                break;
            case Source::Date:
                text = dateText_;
                break;
            case Source::PageNumber:
                text = QString::number(page);
                break;
            case Source::RowNumber:
                text = QString::number(placed.rowNumber);
                break;
            }
            const double left = bandRect.left() + element.left;
            // What is left up to the band's right edge; the element's own width plays no part.
            // With a margin of 10 the band runs from 10 to 200, so an element at left 180 starts
            // at 190 and has 10 mm: a text of 17.6 mm is cut to 10.
            const double room = bandRect.right() - left;
            if (text.isEmpty() || room <= 0)
                continue;
            const Metrics& m = metrics(element.font);
            const double textWidth = m.design.horizontalAdvance(text) * m.mmPerUnit;
            const bool cut = textWidth > room;
            // The font pointer leads into layout_, so a Drawn is of use only while the report
            // lives.
            out.push_back({{band.name, element.name, text,
                            QRectF(left, bandRect.top() + element.top, cut ? room : textWidth,
                                   element.height)},
                           &element.font,
                           bandRect,
                           cut});
        }
    }
    return out;
}

std::vector<Text> Report::texts(int page) const {
    std::vector<Text> out;
    for (Drawn& drawn : drawnTexts(page))
        out.push_back(std::move(drawn.text));
    return out;
}

void Report::paintPage(QPainter& painter, int page) const {
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    // Units for each millimetre: at 1200 dpi this is 1200 / 25.4 = 47.24. The two directions are
    // kept apart because a device may differ between them.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    const auto toDevice = [&](const QRectF& mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    // Pen, font and clipping change below; the caller gets its painter back as it was.
    painter.save();
    painter.setPen(Qt::black);
    for (const Drawn& drawn : drawnTexts(page)) {
        const Metrics& m = metrics(*drawn.font);
        const QRectF rect = toDevice(drawn.text.rect);
        if (drawn.cut)
            painter.setClipRect(toDevice(drawn.band));
        // A white ground under each text: where elements overlap, the one later in the layout
        // covers the earlier. It is filled after the clip is set, so it stays inside the band too.
        painter.fillRect(rect, Qt::white);
        painter.setFont(m.font);
        // The top of the line at the element's top, as the design places it.
        painter.drawText(QPointF(rect.left(), rect.top() + m.design.ascent() * m.mmPerUnit * sy),
                         drawn.text.text);
        if (drawn.cut)
            painter.setClipping(false);
    }
    painter.restore();
}

namespace {

QPageLayout sheetLayout(const QSizeF& mm) {
    return QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

// Every page, or the printer's page range.
void paintPages(QPrinter* printer, int pageCount,
                const std::function<void(QPainter&, int)>& paintPage) {
    // A printer without a chosen range reports fromPage() 0 and gets all pages. Of 5 pages, the
    // range 2 to 9 prints 2 to 5, and 4 to 2 prints page 4 alone.
    int first = 1, last = pageCount;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::max(first, printer->fromPage());
        last = std::min(last, std::max(first, printer->toPage()));
    }
    QPainter painter;
    if (!painter.begin(printer))
        throw db::Error(QStringLiteral("Yazıcıya yazdırılamadı."));
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is due only before the later
        // pages. The test is against `first`, not 1, because a range may start further on.
        if (page > first)
            printer->newPage();
        paintPage(painter, page);
    }
    painter.end();
}

// Written beside the target (with the user's usual file mode) and put in its place
// only when whole, replacing what is there: the callers have decided that. A failed
// write leaves no half file and keeps an older one.
void writePdf(const QString& path, const QString& title, const QPageLayout& layout, int pageCount,
              const std::function<void(QPainter&, int)>& paintPage) {
    if (QFileInfo(path).isDir())
        throw db::Error(writeFailure(path, false));
    // Optional, so that it can be created inside the try block and still live on after it. Each
    // step has its own try block because each failure gets a different message.
    std::optional<dosya::Hedef> file;
    try {
        file.emplace(path);
    } catch (const db::Error&) {
        throw db::Error(writeFailure(path, false));
    }
    {
        // Writer and painter live in a block of their own: both are finished with the device
        // before kapat() and yerlestir() deal with the file.
        QPdfWriter writer(&file->aygit());
        writer.setPageLayout(layout);
        writer.setTitle(title);
        QPainter painter;
        if (!painter.begin(&writer))
            throw db::Error(writeFailure(path, true));
        for (int page = 1; page <= pageCount; ++page) {
            if (page > 1)
                writer.newPage();
            paintPage(painter, page);
        }
        painter.end();
    }
    try {
        file->kapat();
    } catch (const db::Error&) {
        throw db::Error(writeFailure(path, true));
    }
    try {
        file->yerlestir(true);
    } catch (const db::Error&) {
        throw db::Error(writeFailure(path, false));
    }
}

// Asks where to save, and before replacing anything already there; writes the PDF
// (through `write`) whole beside the target and only then gives it the name: a file
// there is replaced only after the user said yes, and one that turned up after the
// answer never. `done` follows only a PDF that took its place.
void savePdfInteractively(QWidget* parent, const std::function<void(const QString&)>& write,
                          const std::function<void()>& done = {}) {
    // Called before the dialog opens, since a write transaction still open here would stay open
    // for as long as the user takes to choose.
    ui::app().beforeWait(QStringLiteral("PDF kayıt penceresi"));
    // The replacing is asked below, once, also for the name ".pdf" is added to here
    // (which the dialog never saw).
    QString path = QFileDialog::getSaveFileName(parent, kSaveCaption, QString(),
                                                QStringLiteral("PDF dosyası (*.pdf)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // Done before the checks below, so that they and the question concern the final name: "liste"
    // becomes "liste.pdf", while "liste.PDF" stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    ui::guard([&] {
        const QFileInfo target(path);
        if (target.isDir())
            throw db::Error(writeFailure(path, false));
        bool replace = false;
        // exists() follows a link and is false when its target is gone; isSymLink() catches that
        // case, so such a link is not replaced without asking either.
        if (target.exists() || target.isSymLink()) {
            if (ui::MessageBox(QStringLiteral("%1 zaten var.\n\nÜzerine yazılsın mı?")
                                   .arg(QDir::toNativeSeparators(path)),
                               kSaveCaption, ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
                return;
            replace = true;
        }
        std::optional<dosya::Hedef> file;
        try {
            file.emplace(path);
        } catch (const db::Error&) {
            throw db::Error(writeFailure(path, false));
        }
        // The PDF goes to gecici() first, not to `path`. When writing throws, the step that gives
        // it the final name is not reached and guard() shows the error.
        write(file->gecici());
        if (file->yerlestir(replace) == dosya::Hedef::Sonuc::VarOlan)
            throw db::Error(QStringLiteral("PDF dosyası kaydedilemedi: %1\nBu adda bir dosya az "
                                           "önce oluştu; ona dokunulmadı. Yeniden kaydedip "
                                           "başka bir ad seçin.")
                                .arg(QDir::toNativeSeparators(path)));
        // Runs inside the guard and after the file is in place: an error thrown here is shown, but
        // the saved PDF stays.
        if (done)
            done();
    });
}

// The modal preview of `layout`-sized pages with printing and "PDF olarak kaydet".
void showPreview(const QString& name, const QString& caption, const QPageLayout& layout,
                 const std::function<void(QPrinter*)>& paintAll,
                 const std::function<void(const QString&)>& save,
                 const std::function<void()>& printed = {}) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(layout);
    printer.setDocName(name);
    // The connections below capture this function's parameters by reference. That holds because
    // exec() returns only when the dialog has closed, while the parameters still exist.
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    // The preview draws its pages through a recording engine of the picture kind; any
    // other engine is the real printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paintAll, &printed](QPrinter* target) {
                         const bool real = target->paintEngine() &&
                                           target->paintEngine()->type() != QPaintEngine::Picture;
                         // A failure while painting becomes an error box here instead of passing
                         // through Qt's signal code, and printed() is then skipped.
                         ui::guard([&] {
                             paintAll(target);
                             if (real && printed)
                                 printed();
                         });
                     });

    auto* saveAction = new QAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                   kSaveCaption, &dialog);
    saveAction->setObjectName(QStringLiteral("savePdf"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction->setToolTip(kSaveCaption + QStringLiteral(" (Ctrl+S)"));
    QObject::connect(saveAction, &QAction::triggered, &dialog,
                     [&save, &dialog] { savePdfInteractively(&dialog, save); });
    // The print button is the last on the preview's tool bar. The pages are laid out
    // for their sheet: turning or resizing it would only cut them.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        // The actions are recognised by the text they show, so it is translated in the dialog's
        // own context; the match then works with and without the Turkish texts loaded.
        const QStringList sheetActions{
            QCoreApplication::translate("QPrintPreviewDialog", "Portrait"),
            QCoreApplication::translate("QPrintPreviewDialog", "Landscape"),
            QCoreApplication::translate("QPrintPreviewDialog", "Page setup")};
        for (QAction* action : bar->actions())
            if (sheetActions.contains(action->text()))
                action->setVisible(false);
        bar->addAction(saveAction);
    } else {
        // Without a tool bar there is no button, but the dialog still answers the shortcut.
        dialog.addAction(saveAction);
    }

    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace

void Report::paintAll(QPrinter* printer) {
    ensurePrepared();
    paintPages(printer, pageCount(), [this](QPainter& p, int page) { paintPage(p, page); });
}

void Report::print(QPrinter* printer) {
    // Full page puts the painter's origin at the corner of the sheet instead of the printer's
    // printable area, which is what paintPage() counts from.
    printer->setFullPage(true);
    printer->setPageLayout(a4());
    paintAll(printer);
}

void Report::savePdf(const QString& path) {
    ensurePrepared();
    writePdf(path, layout_.name, a4(), pageCount(),
             [this](QPainter& p, int page) { paintPage(p, page); });
}

void Report::Preview() {
    ui::app().beforeWait(QStringLiteral("baskı önizlemesi"));
    // Prepared before any window opens, so a failure of the dataset reaches the caller as an
    // exception. Inside the dialog the guard would catch it and only show a box.
    ensurePrepared();
    if (ui::app().isScripted()) {
        PreviewRecord record{layout_.name, pageCount()};
        for (int page = 1; page <= pageCount(); ++page)
            record.pages.push_back(texts(page));
        const QString path = script().pdfPath;
        // guard() returns false when saving threw, so the record names a PDF only when one was
        // written. The preview itself is recorded and counted in both cases.
        if (!path.isEmpty() && ui::guard([&] { savePdf(path); }))
            record.pdfPath = path;
        script().last = std::move(record);
        ++script().count;
        return;
    }
    showPreview(
        layout_.name, QStringLiteral("Rapor Önizleme"), a4(),
        [this](QPrinter* target) { paintAll(target); },
        [this](const QString& path) { savePdf(path); });
}

void savePdf(const Pages& pages, const QString& path) {
    if (pages.count < 1 || !pages.paint)
        throw db::Error(QStringLiteral("Yazdırılacak sayfa yok."));
    writePdf(path, pages.name, sheetLayout(pages.sizeMm), pages.count, pages.paint);
}

void print(const Pages& pages, QPrinter* printer) {
    printer->setFullPage(true);
    printer->setPageLayout(sheetLayout(pages.sizeMm));
    paintPages(printer, pages.count, pages.paint);
}

void preview(const Pages& pages, const QString& caption) {
    ui::app().beforeWait(QStringLiteral("baskı önizlemesi"));
    if (pages.count < 1 || !pages.paint)
        throw db::Error(QStringLiteral("Yazdırılacak sayfa yok."));
    if (ui::app().isScripted()) {
        PreviewRecord record{pages.name, pages.count};
        const QString path = script().pdfPath;
        if (!path.isEmpty() && ui::guard([&] { savePdf(pages, path); })) {
            record.pdfPath = path;
            // Has a guard of its own: when output() fails, its error is shown, but the PDF is
            // already written and stays in the record.
            if (pages.output)
                ui::guard([&] { pages.output(); });
        }
        script().last = std::move(record);
        ++script().count;
        return;
    }
    // Drawn as the pages come into view; printing and saving draw them all.
    PagePreview* shown = nullptr;
    // Both callbacks need the dialog as parent for their own windows, yet are built before it
    // exists. They capture `shown` by reference, and it is set as soon as the dialog is
    // constructed.
    PagePreview dialog(
        pages, caption,
        [&pages, &shown] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setFullPage(true);
            printer.setPageLayout(sheetLayout(pages.sizeMm));
            printer.setDocName(pages.name);
            QPrintDialog ask(&printer, shown);
            ask.setMinMax(1, pages.count);
            if (ask.exec() != QDialog::Accepted)
                return;
            // print() sets the page layout once more after the dialog, so another paper chosen
            // there does not replace the pages' own sheet. When it throws, output() is not called.
            print(pages, &printer);
            if (pages.output)
                pages.output();
        },
        [&pages, &shown] {
            savePdfInteractively(
                shown, [&pages](const QString& path) { savePdf(pages, path); },
                [&pages] {
                    if (pages.output)
                        pages.output();
                });
        },
        QApplication::activeWindow());
    shown = &dialog;
    dialog.exec();
}

// Points into the static Script: the next scripted preview overwrites the record and
// resetPreviews() ends it, so a caller that needs it longer has to copy it.
const PreviewRecord* Report::lastPreview() {
    return script().last ? &*script().last : nullptr;
}

int Report::previewCount() {
    return script().count;
}

void Report::resetPreviews() {
    script().last.reset();
    script().count = 0;
}

void Report::setScriptedPdfPath(const QString& path) {
    script().pdfPath = path;
}

QString Report::scriptedPdfPath() {
    return script().pdfPath;
}

bool loadTranslations() {
    // The translator belongs to the application object and goes with it. The QPointer then turns
    // null, and a later application in the same process loads the texts again.
    static QPointer<QTranslator> loaded;
    if (loaded)
        return true;
    if (!QCoreApplication::instance())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_tr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted at once, as it would otherwise stay a child of the application after every
        // failed try.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator;
    return true;
}

} // namespace report
