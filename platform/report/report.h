#pragma once

// A small banded report: a layout given as data, fed by the rows of a dataset, laid
// out on A4 portrait pages and drawn onto a printer, a PDF file or the preview.
// Sizes and positions are millimetres.

#include "platform/db/dataset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace report {

// "Arial" prints as Liberation Sans (the windows' own mapping); black text.
struct Font {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
};

// What an element prints.
enum class Source {
    Label,      // its text
    Field,      // the current row's value of the field named by its text
    Date,       // the report's date text
    PageNumber, // 1 on the first page
    RowNumber,  // running number of the detail row, 1 for the first
};

// One line of text, left-aligned, as wide as its text: the width is the design width
// only. A longer text runs on to the band's right edge and is cut there.
struct Element {
    QString name;
    Source source = Source::Label;
    QString text; // the label's text or the field's name
    Font font = {};
    double left = 0, top = 0, width = 0, height = 0; // from the band's top-left corner
};

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };

// As wide as the printable area.
struct Band {
    QString name;
    BandKind kind = BandKind::Detail;
    double height = 10.58;
    std::vector<Element> elements = {};
};

// Always A4 portrait (210 x 297 mm) with the same margin on all four sides.
struct Layout {
    QString name;
    double margin = 10;
    std::vector<Band> bands = {};
};

// A text as printed on a page.
struct Text {
    QString band; // names of the band and of the element
    QString element;
    QString text;
    QRectF rect; // on the sheet, from its top-left corner: as wide as the text
                 // (cut at the band's right edge), as high as the element
};

// What a preview showed while the application was scripted (see Report::Preview).
struct PreviewRecord {
    QString name; // the layout's
    int pageCount = 0;
    std::vector<std::vector<Text>> pages = {}; // texts of each page, page 1 first
    QString pdfPath = {};                      // the PDF written meanwhile, "" when none
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(Layout layout, QObject* parent = nullptr);
    ~Report() override;

    const Layout& layout() const { return layout_; }
    // Without a dataset the report has no rows.
    void setDataSet(db::DataSet* dataSet);
    db::DataSet* dataSet() const { return dataSet_; }
    // What Source::Date prints; the caller passes the day's date in its own form.
    void setDateText(const QString& text);

    // Reads the dataset from its first row to its end (opening it when closed) and lays
    // out the pages; returns their number, at least 1. Printing and saving lay the
    // pages out themselves when they are not laid out, or when the dataset, its rows or
    // the date have changed since. Failures of the dataset are db::Error.
    int prepare();
    bool isPrepared() const { return prepared_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // The texts of one prepared page (1..pageCount()).
    std::vector<Text> texts(int page) const;
    // Draws one prepared page (1..pageCount()). The device's origin is the sheet's
    // top-left corner; millimetres become device units by its logical resolution.
    void paintPage(QPainter& painter, int page) const;

    // All pages, or the printer's page range, on A4 portrait paper.
    void print(QPrinter* printer);
    // Writes the report as a PDF with real text. A file that cannot be written is a
    // db::Error; the file is then left as it was (none, when there was none).
    void savePdf(const QString& path);

    // The preview window, modal, from which the user prints or saves a PDF. When the
    // application is scripted no window opens: the report is laid out and recorded for
    // lastPreview(), and written as a PDF to the scripted path when one is set, as if
    // "PDF olarak kaydet" had been chosen there. A PDF that cannot be written shows the
    // error box; a failure of the dataset is thrown as by prepare().
    void Preview();

    // ---- scripted mode, for tests ----
    // The last preview recorded since resetPreviews(); nullptr when none.
    static const PreviewRecord* lastPreview();
    static int previewCount();
    static void resetPreviews();
    // Where scripted previews write their PDF; "" for none. Kept until changed.
    static void setScriptedPdfPath(const QString& path);
    static QString scriptedPdfPath();

private:
    struct Placed {
        int band;          // index into layout_.bands
        double top;        // from the top of the printable area
        int rowNumber;     // detail rows laid out up to and with this band
        QStringList field; // texts of the band's field elements, in element order
    };
    struct Metrics;
    // A text of a page with what drawing it needs.
    struct Drawn {
        Text text;
        const Font* font;
        QRectF band; // the band on the sheet, where a long text is cut
        bool cut;
    };

    std::vector<Drawn> drawnTexts(int page) const;
    void paintAll(QPrinter* printer);
    void ensurePrepared();
    void invalidate() { prepared_ = false; }
    const Metrics& metrics(const Font& font) const;

    Layout layout_;
    QPointer<db::DataSet> dataSet_;
    QList<QMetaObject::Connection> dataSetLinks_;
    QString dateText_;
    bool prepared_ = false;
    std::vector<std::vector<Placed>> pages_;
    mutable std::vector<std::pair<QString, std::unique_ptr<Metrics>>> metrics_;
};

// Pages the caller draws itself (labels, cards) rather than bands laid out from a dataset;
// printed, saved and previewed as a Report is.
struct Pages {
    QString name;                     // the document's title
    QSizeF sizeMm = QSizeF(210, 297); // the sheet, portrait, in millimetres
    int count = 0;
    // Draws page `page` (1..count). The device's origin is the sheet's top-left corner;
    // millimetres become device units by its logical resolution.
    std::function<void(QPainter&, int page)> paint = {};
    // Called by the preview once the pages have gone whole to a PDF saved from it or to
    // the printer from it, never for its own drawing; its db::Error is shown as any.
    std::function<void()> output = {};
};

// Writes every page as a PDF: whole, or not at all (a failure is a db::Error and leaves
// the file as it was, none when there was none).
void savePdf(const Pages& pages, const QString& path);
// All pages, or the printer's page range, on the pages' sheet.
void print(const Pages& pages, QPrinter* printer);
// The modal preview titled `caption`, with printing and "PDF olarak kaydet". When the
// application is scripted no window opens: the name and page count are recorded for
// Report::lastPreview() (without texts), and the PDF written to the scripted path (then
// `output` called, as after a save from the window).
void preview(const Pages& pages, const QString& caption);

// Loads Qt's own Turkish texts for its dialogs (the preview, printing, file choice),
// once; returns whether they were found. The program calls it at start.
bool loadTranslations();

} // namespace report
