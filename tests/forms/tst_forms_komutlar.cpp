// The commands added to the landed windows: each lies where no other control is, and
// does its work through the real window: labels and cards from the registers, every
// list out to a file, the admin panel's settings, imports and report rows.
#include "app/olustur.h"
#include "data/Unit2.h"
#include "forms/Unit10.h"
#include "forms/Unit11.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "forms/Unit5.h"
#include "forms/Unit6.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "forms/Unit9.h"
#include "forms/ayar_penceresi.h"
#include "forms/disa_aktar_komutu.h"
#include "forms/etiket_penceresi.h"
#include "forms/ice_aktar_penceresi.h"
#include "forms/odunc_masasi.h"
#include "pencere_testi.h"
#include "testsupport.h"
#include "uitest.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

ui::Form* windowNamed(const QString& name) {
    for (ui::Form* w :
         QList<ui::Form*>{Form3, Form4, Form5, Form6, Form7, Form8, Form9, Form10, Form11})
        if (w && w->objectName() == name)
            return w;
    return nullptr;
}

// The visible windows of a kind, made on first use by a command.
template <typename T> T* shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

} // namespace

class KomutlarTest : public PencereTesti {
    Q_OBJECT

    QTemporaryDir out;
    QString written;

private slots:
    void init() {
        veritabaniKur(nullptr, false);
        uygulama::olustur();
        tdb->addCategories({1});
        tdb->exec(QStringLiteral("INSERT INTO kitap (ad, kategori, raf, yazar) VALUES "
                                 "('Çalıkuşu', 1, '1-1', 'Reşat Nuri')"));
        tdb->exec(QStringLiteral("INSERT INTO uye (ad_soyad, kayit_tarih) VALUES ('Şule Işık', "
                                 "'01.02.2026')"));
        tdb->exec(QStringLiteral("INSERT INTO personel (ad_soyad, nick, sifre) VALUES ('Ömer "
                                 "Gök', 'omer', 'gizli-ozet')"));
        tdb->exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                 "personel_no, gunu_dolan) VALUES ('01.01.2026', '0', 1, 1, 1, "
                                 "'1')"));
        for (db::Table* t :
             {bag->kategoritb, bag->kitaptb, bag->uyetb, bag->personeltb, bag->islemtb})
            t->Refresh();
        written.clear();
        disaAktarmaYeri = [this](QWidget*, const QString& ad) {
            written = out.filePath(ad + QStringLiteral(".csv"));
            QFile::remove(written);
            return written;
        };
    }
    void cleanup() {
        disaAktarmaYeri = nullptr;
        kaldir();
    }

    // No new command covers a control that was there before it.
    void commandsCoverNothing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        const QList<std::pair<const char*, const char*>> rows = {
            {"Form6", "ButtonDisaAktar"},  {"Form7", "ButtonEtiket"},
            {"Form7", "ButtonDisaAktar"},  {"Form8", "ButtonEtiket"},
            {"Form8", "ButtonDisaAktar"},  {"Form9", "ButtonDisaAktar"},
            {"Form10", "ButtonDisaAktar"}, {"Form11", "ButtonDisaAktar"},
            {"Form3", "GroupBoxAraclar"},  {"Form4", "GroupBoxAraclar"},
            {"Form5", "GroupBoxAraclar"}};
        for (const auto& [w, b] : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(w, b))) << w << b;
    }
    void commandsCoverNothing() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        ui::Form* w = windowNamed(window);
        QVERIFY(w);
        w->Show();
        auto* added = uitest::find<QWidget>(w, button);
        QVERIFY(added && added->isVisible());
        const QRect mine = added->geometry();
        for (QObject* o : w->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            // Only what was there before: the other new commands are checked in their row.
            if (!other || other == added || other->isWindow() || !other->isVisible() ||
                other->objectName().contains(QLatin1String("DisaAktar")) ||
                other->objectName().contains(QLatin1String("Etiket")))
                continue;
            QVERIFY2(!mine.intersects(other->geometry()),
                     qPrintable(QStringLiteral("%1 covers %2").arg(button, other->objectName())));
        }
    }

    // "DIŞA AKTAR" writes the grid's rows with their headers, Turkish letters intact;
    // the staff list never carries the passwords.
    void exportEveryList_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("expect");
        QTest::newRow("categories") << "Form6"
                                    << "Kategori 1";
        QTest::newRow("books") << "Form7"
                               << "Çalıkuşu";
        QTest::newRow("members") << "Form8"
                                 << "Şule Işık";
        QTest::newRow("staff") << "Form9"
                               << "Ömer Gök";
        QTest::newRow("loans") << "Form10"
                               << "01.01.2026";
    }
    void exportEveryList() {
        QFETCH(QString, window);
        QFETCH(QString, expect);
        ui::Form* w = windowNamed(window);
        w->Show();
        QVERIFY(uitest::click(w, QStringLiteral("ButtonDisaAktar")));
        QCOMPARE(boxes->errors(), 0);
        QFile f(written);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(written));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(expect), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("sifre")));
        QVERIFY(!text.contains(QStringLiteral("gizli-ozet")));
    }

    // While a panel is up its record is the panel's: the commands beside the grid are
    // shut with the bar.
    void commandsShutUnderPanel() {
        Form7->Show();
        QVERIFY(uitest::click(Form7, QStringLiteral("Button1")));
        QVERIFY(!uitest::click(Form7, QStringLiteral("ButtonDisaAktar")));
        QVERIFY(!uitest::click(Form7, QStringLiteral("ButtonEtiket")));
        QVERIFY(written.isEmpty());
    }

    // The registers open the label window on their current row, books or members.
    void labelsFromRegisters_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("kind");
        QTest::newRow("books") << "Form7" << int(etiket::Kip::Kitap);
        QTest::newRow("members") << "Form8" << int(etiket::Kip::Uye);
    }
    void labelsFromRegisters() {
        QFETCH(QString, window);
        QFETCH(int, kind);
        ui::Form* w = windowNamed(window);
        w->Show();
        QVERIFY(uitest::click(w, QStringLiteral("ButtonEtiket")));
        TEtiketPenceresi* labels = shown<TEtiketPenceresi>();
        QVERIFY(labels);
        QCOMPARE(int(labels->kip()), kind);
        QCOMPARE(labels->secim().bas, std::optional<int>(1));
        QCOMPARE(boxes->count(), 0);
    }

    // The admin panel's tools: settings, the two imports, the reports' rows.
    void adminTools() {
        Form3->Show();
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonAyarlar")));
        QVERIFY(shown<TAyarPenceresi>());
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonKitapAl")));
        TIceAktarPenceresi* import = shown<TIceAktarPenceresi>();
        QVERIFY(import);
        QCOMPARE(import->tur(), iceaktar::Tur::Kitap);
        import->Close();
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonUyeAl")));
        QVERIFY(shown<TIceAktarPenceresi>() &&
                shown<TIceAktarPenceresi>()->tur() == iceaktar::Tur::Uye);

        // Overdue rows: the loan flagged late goes out.
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonGecikenler")));
        QCOMPARE(boxes->errors(), 0);
        QFile f(written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Çalıkuşu")));

        // Top readers before the report was taken: a box says what to do first.
        written.clear();
        const int before = boxes->count();
        QVERIFY(uitest::click(Form3, QStringLiteral("ButtonOkurlar")));
        QCOMPARE(boxes->count(), before + 1);
        QVERIFY(boxes->last().text.contains(QStringLiteral("Raporu Al")));
        QVERIFY(written.isEmpty());
    }

    // "ÖDÜNÇ MASASI" in every role's menu opens the lending desk.
    void lendingDeskFromEveryMenu_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("admin") << "Form3";
        QTest::newRow("authorised staff") << "Form4";
        QTest::newRow("staff") << "Form5";
    }
    void lendingDeskFromEveryMenu() {
        QFETCH(QString, window);
        ui::Form* w = windowNamed(window);
        w->Show();
        QVERIFY(!shown<TOduncMasasi>());
        QVERIFY(uitest::click(w, QStringLiteral("ButtonMasa")));
        QVERIFY(shown<TOduncMasasi>());
        QCOMPARE(boxes->count(), 0);
    }
};

QTEST_MAIN(KomutlarTest)
#include "tst_forms_komutlar.moc"
