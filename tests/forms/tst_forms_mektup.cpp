// The letters' command in the admin panel's overdue report panel: beside "Raporu Al"
// without moving the panel's controls; after "Raporu Hazırla" it shows one reminder per
// late member, signed by the staff member signed in, and records them when saved.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "pencere_testi.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "testsupport.h"
#include "uitest.h"

#include <QPushButton>
#include <QTest>

class FormsMektupTest : public PencereTesti {
    Q_OBJECT

    QTemporaryDir pdfDir;

    void loan(int member, int book, const QString& lent) const {
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no, gunu_dolan) VALUES (?, '0', ?, ?, 1, '0')"),
                  {lent, member, book});
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        if (!veritabaniKur(&skip))
            QSKIP(qPrintable(skip));
        tarih::saatiAyarla([] { return QDateTime(QDate(2026, 3, 20), QTime(10, 0)); });
        report::Report::resetPreviews();
        report::Report::setScriptedPdfPath({});
        uygulama::olustur();
        Form3->Show();
        QVERIFY(uitest::click(Form3, QStringLiteral("Button7")));
    }
    void cleanup() {
        kaldir();
        report::Report::setScriptedPdfPath({});
        report::Report::resetPreviews();
    }

    // At the right of "Raporu Al", on its line, inside the panel; the report's own
    // buttons where they were.
    void place() {
        auto* mektup = uitest::find<QPushButton>(Form3, QStringLiteral("ButtonMektup"));
        QVERIFY(mektup && mektup->isVisible());
        QCOMPARE(mektup->parentWidget(), static_cast<QWidget*>(Form3->Panel1));
        QCOMPARE(mektup->text(), QStringLiteral("Mektuplar"));
        QCOMPARE(Form3->Button8->geometry(), QRect(14, 32, 83, 25));
        QCOMPARE(Form3->Button9->geometry(), QRect(14, 8, 83, 25));
        QCOMPARE(Form3->Button10->geometry(), QRect(14, 56, 83, 25));
        QCOMPARE(mektup->y(), Form3->Button8->y());
        QVERIFY(mektup->x() > Form3->Button8->geometry().right());
        QVERIFY(Form3->Panel1->rect().contains(mektup->geometry()));
        QCOMPARE(Form3->Panel1->pos(), QPoint(136, 8));
        QCOMPARE(Form3->Panel2->geometry(), QRect(136, 136, 113, 169));
    }

    // Before "Raporu Hazırla" nothing is flagged: a box says what to do, no preview.
    // After it: one HATIRLATMA page per late member, signed by the staff member, and
    // recorded once saved.
    void afterPrepare() {
        tdb->exec(QStringLiteral("INSERT INTO uye (no, ad_soyad, adres) VALUES (1, 'Gül Ak', "
                                 "'Çarşı 1'), (2, 'Ali Öz', 'Pazar 2'), (3, 'Can Er', 'Su 3')"));
        tdb->exec(QStringLiteral("INSERT INTO kitap (no, ad, durum) VALUES (1, 'Bir', 1), "
                                 "(2, 'İki', 1), (3, 'Üç', 1)"));
        tdb->exec(QStringLiteral("INSERT INTO personel (no, ad_soyad, gorev, nick) VALUES "
                                 "(7, 'Şule Işık', 1, 'sule')"));
        loan(1, 1, QStringLiteral("01.03.2026"));
        loan(2, 2, QStringLiteral("02.02.2026"));
        loan(3, 3, QStringLiteral("18.03.2026")); // not late
        oturum_personel_no = 7;

        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonMektup")));
        QCOMPARE(report::Report::previewCount(), 0);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.contains(QStringLiteral("Raporu Hazırla")));

        const QString pdf = pdfDir.filePath(QStringLiteral("mektup.pdf"));
        report::Report::setScriptedPdfPath(pdf);
        QVERIFY(uitest::click(Form3, QStringLiteral("Button9")));
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonMektup")));
        QCOMPARE(report::Report::previewCount(), 1);
        QCOMPARE(report::Report::lastPreview()->pageCount, 2);
        const QList<PdfPage> pages = readPdf(pdf);
        QCOMPARE(pages.size(), 2);
        const QStringList names{QStringLiteral("Ali"), QStringLiteral("Gül")};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(occurrences(pages[i], QStringLiteral("HATIRLATMA")), 1);
            QVERIFY2(hasText(pages[i], names[i], 23, 48, 1.5), qPrintable(dump(pages[i])));
            QCOMPARE(occurrences(pages[i], QStringLiteral("Işık")), 1); // signed
        }
        QCOMPARE(tdb->rows(QStringLiteral("SELECT uye_no, seviye FROM mektup ORDER BY no")),
                 QStringLiteral("2/1;1/1"));
        QCOMPARE(boxes->count(), 2);
        QVERIFY(boxes->last().text.contains(QStringLiteral("2 mektup")));
    }
};

QTEST_MAIN(FormsMektupTest)
#include "tst_forms_mektup.moc"
