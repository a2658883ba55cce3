/*
 * Lays out five buttons that move a dataset's current row or read its data again, and enables them
 * by where that row stands. A click runs act and then updateButtons; the source's signals run
 * updateButtons as well, so moves made elsewhere are followed. Kind serves as the index into the
 * kinds table and buttons_ and sets the order from left to right, so these must change together.
 */
#include "platform/ui/dbnavigator.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/dbsupport.h"

#include <QPushButton>

namespace ui {

using namespace detail;

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    static const struct {
        const char* name;
        const char* glyph;
        const char* tip;
    } kinds[] = {
        {"First", "|◀", "İlk kayıt"},   {"Prior", "◀", "Önceki kayıt"},
        {"Next", "▶", "Sonraki kayıt"}, {"Last", "▶|", "Son kayıt"},
        {"Refresh", "↻", "Yenile"},
    };
    for (int k = First; k <= Refresh; ++k) {
        auto* b = new QPushButton(QString::fromUtf8(kinds[k].glyph), this);
        b->setObjectName(QString::fromLatin1(kinds[k].name));
        b->setToolTip(QString::fromUtf8(kinds[k].tip));
        b->setAutoDefault(false);
        // A click leaves the keyboard focus in the control the user was working in.
        b->setFocusPolicy(Qt::NoFocus);
        buttons_[k] = b;
        onClick(b, this, [this, k] { act(static_cast<Kind>(k)); });
        // Qt runs slots in the order they were connected, so this one has to come after the action
        // to see the row it led to.
        connect(b, &QPushButton::clicked, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setDataSource(db::DataSource* source) {
    disconnectAll(links_);
    source_ = source;
    if (source) {
        links_ << connect(source, &db::DataSource::dataSetReplaced, this,
                          &DBNavigator::updateButtons)
               << connect(source, &db::DataSource::dataChanged, this, &DBNavigator::updateButtons)
               << connect(source, &db::DataSource::currentChanged, this,
                          &DBNavigator::updateButtons)
               << connect(source, &db::DataSource::stateChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::updateButtons() {
    db::DataSet* ds = activeSet(source_);
    const int row = ds ? ds->RecNo() : -1;
    const bool up = ds && !ds->Bof() && row > 0;
    // With 3 rows and row 2 current, 2 + 1 < 3 fails and Next and Last go off; row 0 does the same
    // to First and Prior.
    const bool down = ds && !ds->Eof() && row >= 0 && row + 1 < ds->rowCountForView();
    buttons_[First]->setEnabled(up);
    buttons_[Prior]->setEnabled(up);
    buttons_[Next]->setEnabled(down);
    buttons_[Last]->setEnabled(down);
    buttons_[Refresh]->setEnabled(ds != nullptr);
}

void DBNavigator::act(Kind kind) {
    db::DataSet* ds = activeSet(source_);
    if (!ds)
        return;
    switch (kind) {
    case First:
        ds->First();
        break;
    case Prior:
        ds->Prior();
        break;
    case Next:
        ds->Next();
        break;
    case Last:
        ds->Last();
        break;
    case Refresh:
        if (auto* table = qobject_cast<db::Table*>(ds)) {
            table->Refresh();
        } else {
            // The row that was current is not looked up again here after the reopening.
            ds->Close();
            ds->Open();
        }
        break;
    }
}

void DBNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int n = Refresh + 1;
    const int w = width() / n;
    for (int k = 0; k < n; ++k) {
        // The last button takes the pixels the division leaves over: at width 103 four buttons are
        // 20 wide and the fifth, from x = 80, is 23.
        const int x = k * w;
        buttons_[k]->setGeometry(x, 0, k == n - 1 ? width() - x : w, height());
    }
}

} // namespace ui
