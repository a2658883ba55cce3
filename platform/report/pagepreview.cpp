/*
 * Shows a caller's pages in a scrolling dialog, drawing a page only when it comes into view. The
 * strip is one tall widget whose fixed size follows from page size, zoom and page count; its paint
 * event asks image() for the pages touched, which come from a small cache or are painted anew. The
 * dialog stores no current page: it works it out from the scroll bar, so buttons, scrolling and
 * zooming cannot disagree about it. Page numbers are 1-based throughout.
 */
#include "platform/report/pagepreview.h"
#include "platform/db/error.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QAction>
#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace report {

namespace detail {

// All pages one under the other at the zoom's size; paints only those in view.
class PageStrip : public QWidget {
public:
    // The pages are held by reference, not copied, so they must outlive the strip and with it the
    // dialog.
    explicit PageStrip(const Pages& pages) : pages_(pages), cache_(kKept) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize();
    }

    static constexpr int kGap = 16;
    // Pages kept drawn: scrolling back over them costs nothing.
    static constexpr int kKept = 12;

    double zoom() const { return zoom_; } // screen pixels per millimetre
    void setZoom(double zoom) {
        zoom_ = std::clamp(zoom, 0.5, 12.0);
        // Kept images have the old zoom's size, so they must go before anything is painted at the
        // new one.
        cache_.clear();
        resize();
        update();
    }
    int drawn() const { return drawn_; }
    QSize pageSize() const {
        return QSize(std::max(1, int(std::lround(pages_.sizeMm.width() * zoom_))),
                     std::max(1, int(std::lround(pages_.sizeMm.height() * zoom_))));
    }
    // For a page of 210 x 297 mm at zoom 2, the height is 594 pixels and the step 610, so page 1
    // starts at 16 and page 2 at 626.
    int pageTop(int page) const { return kGap + (page - 1) * (pageSize().height() + kGap); }
    // The border between two pages lies in the middle of the gap: with a step of 610, y 617 still
    // gives page 1 and y 618 gives page 2. With no pages the answer is 1, as the upper bound must
    // not fall below the lower.
    int pageAt(int y) const {
        const int step = pageSize().height() + kGap;
        return std::clamp((y - kGap / 2) / step + 1, 1, std::max(1, pages_.count));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // The widget is marked opaque, so Qt clears nothing beforehand and the whole exposed area
        // has to be filled here, gaps included.
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QSize size = pageSize();
        const int left = std::max(kGap, (width() - size.width()) / 2);
        // Starts at the page nearest the top of the exposed area and stops at the first one below
        // it, so the cost does not grow with the number of pages.
        for (int page = pageAt(event->rect().top()); page <= pages_.count; ++page) {
            const QRect where(QPoint(left, pageTop(page)), size);
            if (where.top() > event->rect().bottom())
                break;
            if (where.intersects(event->rect()))
                p.drawImage(where.topLeft(), image(page));
        }
    }

private:
    void resize() {
        const QSize size = pageSize();
        setFixedSize(size.width() + 2 * kGap, kGap + pages_.count * (size.height() + kGap));
    }

    // The cache owns the image, so the reference holds only until a later insert pushes the page
    // out or a zoom clears it; use it at once.
    const QImage& image(int page) {
        if (QImage* kept = cache_.object(page))
            return *kept;
        auto* img = new QImage(pageSize(), QImage::Format_RGB32);
        img->fill(Qt::white);
        // The pages measure in millimetres by the device's resolution.
        const int perMetre = int(std::lround(zoom_ * 1000.0));
        img->setDotsPerMeterX(perMetre);
        img->setDotsPerMeterY(perMetre);
        {
            // The inner block ends the painter before the image is handed to the cache.
            QPainter painter(img);
            try {
                pages_.paint(painter, page);
            } catch (const db::Error& e) {
                // A box from inside a paint would come again with every repaint.
                painter.setPen(Qt::red);
                painter.drawText(img->rect().adjusted(8, 8, -8, -8), Qt::TextWordWrap, e.message());
            }
        }
        ++drawn_;
        // Each image costs 1 by default, so the limit of 12 counts pages, and the new one always
        // fits and stays valid for the return.
        cache_.insert(page, img);
        return *img;
    }

    const Pages& pages_;
    double zoom_ = 2.0;
    int drawn_ = 0;
    QCache<int, QImage> cache_;
};

} // namespace detail

namespace {
// Looks the text up in the context of Qt's own preview dialog, so Qt's translations serve here;
// without one the English text comes back.
QString qtText(const char* text) {
    return QCoreApplication::translate("QPrintPreviewDialog", text);
}
} // namespace

PagePreview::PagePreview(const Pages& pages, const QString& caption, std::function<void()> print,
                         std::function<void()> save, QWidget* parent)
    : QDialog(parent), count_(pages.count) {
    setObjectName(QStringLiteral("sayfaOnizleme"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    strip_ = new detail::PageStrip(pages);
    scroll_ = new QScrollArea(this);
    // The scroll area takes ownership of the strip, which is why it was made without a parent.
    scroll_->setWidget(strip_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll_);

    const auto add = [&](const QString& text, QStyle::StandardPixmap icon, const QKeySequence& key,
                         const char* name, auto&& fn) {
        auto* action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setToolTip(text + QStringLiteral(" (") +
                               key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        }
        connect(action, &QAction::triggered, this, fn);
        return action;
    };
    add(qtText("Previous page"), QStyle::SP_ArrowUp, QKeySequence(Qt::Key_PageUp), "oncekiSayfa",
        [this] { showPage(currentPage() - 1); });
    counter_ = new QLabel(bar);
    counter_->setObjectName(QStringLiteral("sayfaSayaci"));
    counter_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(counter_);
    add(qtText("Next page"), QStyle::SP_ArrowDown, QKeySequence(Qt::Key_PageDown), "sonrakiSayfa",
        [this] { showPage(currentPage() + 1); });
    bar->addSeparator();
    // The two factors undo each other: 2.0 goes to 2.5 and back to 2.0, except where setZoom() has
    // clamped the value.
    add(qtText("Zoom in"), QStyle::SP_ArrowRight, QKeySequence(QKeySequence::ZoomIn), "yakinlastir",
        [this] { zoomBy(1.25); });
    add(qtText("Zoom out"), QStyle::SP_ArrowLeft, QKeySequence(QKeySequence::ZoomOut), "uzaklastir",
        [this] { zoomBy(0.8); });
    bar->addSeparator();
    add(qtText("Print"), QStyle::SP_DialogApplyButton, QKeySequence(Qt::CTRL | Qt::Key_P), "yazdir",
        [print] { ui::guard(print); });
    add(QStringLiteral("PDF olarak kaydet"), QStyle::SP_DialogSaveButton,
        QKeySequence(Qt::CTRL | Qt::Key_S), "savePdf", [save] { ui::guard(save); });

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateCounter(); });
    // No scroll has happened yet, so the first text has to be set by hand.
    updateCounter();
    setWindowState(windowState() | Qt::WindowMaximized);
}

int PagePreview::pageCount() const {
    return count_;
}

int PagePreview::pagesDrawn() const {
    return strip_->drawn();
}

int PagePreview::currentPage() const {
    // Looks one gap below the view's top edge, so that the position showPage() scrolls to reads
    // back as the same page: for page 2 above, 618 + 16 = 634, which pageAt() gives as 2.
    return strip_->pageAt(scroll_->verticalScrollBar()->value() + detail::PageStrip::kGap);
}

void PagePreview::showPage(int page) {
    page = std::clamp(page, 1, std::max(1, pageCount()));
    scroll_->verticalScrollBar()->setValue(strip_->pageTop(page) - detail::PageStrip::kGap / 2);
    // The scroll bar sends no signal when its value stays the same, so the counter is refreshed
    // here as well.
    updateCounter();
}

double PagePreview::zoom() const {
    return strip_->zoom();
}

void PagePreview::zoomBy(double factor) {
    // Read before the zoom changes, because the same scroll value would mean another page at the
    // new size. The view returns to the top of that page, not to the exact spot within it.
    const int page = currentPage();
    strip_->setZoom(strip_->zoom() * factor);
    showPage(page);
}

void PagePreview::updateCounter() {
    counter_->setText(QStringLiteral("%1 / %2").arg(currentPage()).arg(pageCount()));
}

} // namespace report
