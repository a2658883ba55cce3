#pragma once

// The preview of pages a caller draws itself. Unlike Qt's preview, which records every
// page before it shows the first, it draws only the pages in view (and keeps a few):
// a thousand letters open as fast as one.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QScrollArea;

namespace report {

struct Pages;

namespace detail {
class PageStrip;
}

class PagePreview : public QDialog {
    Q_OBJECT
public:
    // `print` asks for a printer and prints; `save` asks for a file and writes it. Both
    // run guarded: their errors become boxes.
    PagePreview(const Pages& pages, const QString& caption, std::function<void()> print,
                std::function<void()> save, QWidget* parent = nullptr);

    int pageCount() const;
    // Pages drawn so far (a page scrolled back to is not counted twice while kept).
    int pagesDrawn() const;
    // The page at the top of the view, 1-based.
    int currentPage() const;
    void showPage(int page);
    double zoom() const;

private:
    void zoomBy(double factor);
    void updateCounter();

    int count_;
    detail::PageStrip* strip_;
    QScrollArea* scroll_;
    QLabel* counter_;
};

} // namespace report
