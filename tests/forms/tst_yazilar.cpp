// Every caption of every window is shown whole: each label and button, at the place
// and with the font its window gives it, has room for all of its text.
#include "app/olustur.h"
#include "forms/Unit3.h"
#include "pencere_testi.h"
#include "platform/ui/form.h"
#include "testsupport.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// The text as drawn: a single '&' marks the shortcut letter and takes no room.
QString shown(const QString& text, bool mnemonics) {
    if (!mnemonics)
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Where the button's style draws its caption.
QRect textArea(QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (auto* push = qobject_cast<QPushButton*>(b)) {
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // The style keeps a margin around the label inside the bevel.
        const int m = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
        return r.adjusted(m / 2, 0, -(m / 2), 0);
    }
    if (qobject_cast<QCheckBox*>(b))
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    if (qobject_cast<QRadioButton*>(b))
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    return b->contentsRect();
}

// Why `text` in `font` does not fit `area`; empty when it fits.
QString misfit(const QString& text, const QFont& font, const QRect& area, bool wrap) {
    const QFontMetrics fm(font);
    if (wrap) {
        const QRect need = fm.boundingRect(QRect(0, 0, area.width(), 100000),
                                           Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        if (need.width() > area.width() || need.height() > area.height())
            return QStringLiteral("needs %1x%2 (wrapped), has %3x%4")
                .arg(need.width())
                .arg(need.height())
                .arg(area.width())
                .arg(area.height());
        return {};
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, fm.horizontalAdvance(line));
    const int tall = int(lines.size()) * fm.height();
    if (widest > area.width() || tall > area.height())
        return QStringLiteral("needs %1x%2, has %3x%4")
            .arg(widest)
            .arg(tall)
            .arg(area.width())
            .arg(area.height());
    return {};
}

// The cut captions in `form`, one line each: window, widget, text and the shortfall.
QStringList cutCaptions(QWidget* form) {
    QStringList out;
    const auto report = [&](QWidget* w, const QString& text, const QString& why) {
        out << QStringLiteral("%1 / %2 \"%3\": %4")
                   .arg(form->objectName(), w->objectName(), text, why);
    };
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (l->text().isEmpty() || l->objectName().isEmpty())
            continue; // pictures and the unnamed parts of composite controls
        const QRect area =
            l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QString text = shown(l->text(), l->buddy() != nullptr);
        QString why = misfit(text, l->font(), area, l->wordWrap());
        // Grown past its parent's edge, the caption is cut all the same.
        const QWidget* parent = l->parentWidget();
        if (why.isEmpty() && !parent->rect().contains(l->geometry()))
            why = QStringLiteral("reaches past its parent (%1,%2 %3x%4 in %5x%6)")
                      .arg(l->x())
                      .arg(l->y())
                      .arg(l->width())
                      .arg(l->height())
                      .arg(parent->width())
                      .arg(parent->height());
        if (!why.isEmpty())
            report(l, l->text(), why);
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (b->text().isEmpty() || b->objectName().isEmpty())
            continue;
        const QString why = misfit(shown(b->text(), true), b->font(), textArea(b), false);
        if (!why.isEmpty())
            report(b, b->text(), why);
    }
    return out;
}

QList<ui::Form*> windows() {
    QList<ui::Form*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<ui::Form*>(w))
            out << f;
    std::sort(out.begin(), out.end(),
              [](ui::Form* a, ui::Form* b) { return a->objectName() < b->objectName(); });
    return out;
}

} // namespace

class YazilarTest : public PencereTesti {
    Q_OBJECT

private slots:
    void init() {
        veritabaniKur(nullptr, false);
        uygulama::olustur();
    }
    void cleanup() { kaldir(); }

    // The checker itself: a caption one letter too wide is caught, one that fits is not.
    void checkerCatchesACutCaption() {
        ui::Form form;
        form.setObjectName(QStringLiteral("Deneme"));
        const QString text = QStringLiteral("Yılı(ör:2010)");
        const int need = QFontMetrics(ui::qfont({})).horizontalAdvance(text);
        auto* cut = new QLabel(text, &form);
        cut->setObjectName(QStringLiteral("Kesik"));
        cut->setFont(ui::qfont({}));
        cut->setGeometry(0, 0, need - 1, 20);
        auto* whole = new QLabel(text, &form);
        whole->setObjectName(QStringLiteral("Tam"));
        whole->setFont(ui::qfont({}));
        whole->setGeometry(0, 30, need, 20);
        auto* low = new QLabel(text, &form);
        low->setObjectName(QStringLiteral("Basik"));
        low->setFont(ui::qfont({}));
        low->setGeometry(0, 60, need, QFontMetrics(ui::qfont({})).height() - 1);
        auto* button = new QPushButton(text, &form);
        button->setObjectName(QStringLiteral("Dugme"));
        button->setFont(ui::qfont({}));
        button->setGeometry(0, 90, need, 25);
        const QStringList found = cutCaptions(&form);
        QCOMPARE(found.size(), 3);
        QVERIFY(found[0].startsWith(QStringLiteral("Deneme / Kesik \"Yılı(ör:2010)\"")));
        QVERIFY(found[1].startsWith(QStringLiteral("Deneme / Basik")));
        QVERIFY(found[2].startsWith(QStringLiteral("Deneme / Dugme")));
    }

    // A label sized to its caption keeps its top-left corner and follows a new caption.
    void autoSizeKeepsCorner_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("short") << QStringLiteral("Ay:");
        QTest::newRow("long") << QStringLiteral("geçiren üyelerin raporu");
        QTest::newRow("two lines") << QStringLiteral("En çok kitap\nokuyan üyelerin raporu");
    }
    void autoSizeKeepsCorner() {
        QFETCH(QString, caption);
        ui::Form form;
        form.setObjectName(QStringLiteral("Deneme"));
        ui::Label* l = ui::label(&form, QStringLiteral("Etiket"), {7, 9, 20, 13},
                                 QStringLiteral("x"), {.autoSize = true});
        l->SetCaption(caption);
        QCOMPARE(l->pos(), QPoint(7, 9));
        QVERIFY2(cutCaptions(&form).isEmpty(), qPrintable(cutCaptions(&form).join('\n')));
    }

    // A fixed label too small for its caption grows right and down from its corner;
    // one with room to spare keeps its size.
    void fixedLabelGrowsOnlyWhenCut_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("grows");
        QTest::newRow("narrow") << QRect(5, 24, 20, 13) << QStringLiteral("Yılı(ör:2010)") << true;
        QTest::newRow("low") << QRect(5, 24, 200, 4) << QStringLiteral("Ay:") << true;
        QTest::newRow("roomy") << QRect(5, 24, 200, 40) << QStringLiteral("Ay:") << false;
    }
    void fixedLabelGrowsOnlyWhenCut() {
        QFETCH(QRect, rect);
        QFETCH(QString, caption);
        QFETCH(bool, grows);
        ui::Form form;
        form.setObjectName(QStringLiteral("Deneme"));
        form.resize(400, 300);
        ui::Label* l = ui::label(&form, QStringLiteral("Etiket"), rect, caption);
        QCOMPARE(l->pos(), rect.topLeft());
        QCOMPARE(l->size() != rect.size(), grows);
        QVERIFY(l->width() >= rect.width() && l->height() >= rect.height());
        QVERIFY2(cutCaptions(&form).isEmpty(), qPrintable(cutCaptions(&form).join('\n')));
        // A longer caption later grows it again.
        l->SetCaption(caption + QStringLiteral(" ve devamı"));
        QCOMPARE(l->pos(), rect.topLeft());
        QVERIFY2(cutCaptions(&form).isEmpty(), qPrintable(cutCaptions(&form).join('\n')));
    }

    // A button keeps its place and size; a caption too wide takes a smaller font.
    void buttonShrinksFontNotItself_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("roomy") << 200 << false;
        QTest::newRow("tight") << 100 << true;
    }
    void buttonShrinksFontNotItself() {
        QFETCH(int, width);
        QFETCH(bool, smaller);
        ui::Form form;
        form.setObjectName(QStringLiteral("Deneme"));
        const QRect rect(8, 300, width, 25);
        QPushButton* b = ui::button(&form, QStringLiteral("Dugme"), rect,
                                    QStringLiteral("OTOMASYONU &KAPAT"), {.font = {.bold = true}});
        QCOMPARE(b->geometry(), rect);
        QCOMPARE(b->text(), QStringLiteral("OTOMASYONU &KAPAT"));
        QVERIFY(b->font().bold());
        QCOMPARE(b->font().pixelSize() < ui::qfont({.bold = true}).pixelSize(), smaller);
        QVERIFY2(cutCaptions(&form).isEmpty(), qPrintable(cutCaptions(&form).join('\n')));
    }

    // Every window as the program makes it, the admin panel's report panels shown too.
    void everyCaptionWhole() {
        QVERIFY(Form3);
        for (ui::Panel* p : {Form3->Panel1, Form3->Panel2, Form3->Panel3})
            p->setVisible(true);
        const QList<ui::Form*> forms = windows();
        QVERIFY(forms.size() >= 10);
        QStringList cut;
        for (ui::Form* f : forms)
            cut << cutCaptions(f);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("\n") + cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(YazilarTest)
#include "tst_yazilar.moc"
