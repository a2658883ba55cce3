// Lists taken out to a spreadsheet: no cell a spreadsheet would run as a formula, cells
// too long for a workbook cut (and said so) instead of the whole file refused, a full
// disk said as such, the user's usual file mode, and a file already there replaced only
// after the user said yes.
#include "files/disa_aktar.h"
#include "files/tablo_oku.h"
#include "forms/disa_aktar_komutu.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/report/pagepreview.h"
#include "platform/report/report.h"
#include "platform/ui/form.h"
#include "testsupport.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using namespace testdosya;

// Builds the table the exports take: headings, a row count and a function that hands out one cell
// at a time.
disa::Tablo liste(const QStringList& basliklar, const QList<QVariantList>& satirlar) {
    disa::Tablo t;
    t.basliklar = basliklar;
    t.satirSayisi = static_cast<int>(satirlar.size());
    // The rows are captured by value, so the table may outlive the caller's list. A column past
    // the end of a short row gives an empty QVariant, but the row is not checked and must stay
    // below satirSayisi.
    t.deger = [satirlar](int r, int c) { return satirlar[r].value(c); };
    return t;
}

// Sets the process-wide file mode mask for one scope. The destructor puts the old one back even
// when an export throws, so later tests do not create files under it.
class Maske {
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit Maske(mode_t m) : eski_(::umask(m)) {}
    ~Maske() { ::umask(eski_); }

private:
    mode_t eski_;
};

// Random letters, so that neither a zip nor a PDF squeezes them small.
QString rastgele(QRandomGenerator& r, int boy) {
    QString s;
    // bounded(26) gives 0 to 25, so the letters run from a to z.
    for (int i = 0; i < boy; ++i)
        s += QChar(u'a' + r.bounded(26));
    return s;
}

// Run in a mount namespace of its own (see doluDisk): a 32 KiB file system over the
// folder in argv[1], then the export of `tur` into it. Prints the error and what the
// folder holds afterwards; 0 when the export failed, 3 when it did not, 77 when the
// file system could not be made.
int doluDiskteYaz(int argc, char** argv) {
    // The parent skips on 77 or on unshare's own error, so a 2 from here counts as a failure
    // there.
    if (argc < 2)
        return 2;
    // Copied before the application object exists, since Qt may take arguments out of argv.
    const QByteArray klasor = argv[1];
    // Covers the test's folder only inside this namespace. The mount goes away with the process,
    // so nothing unmounts it.
    if (::mount("kutuphane-deneme", klasor.constData(), "tmpfs", 0, "size=32k") != 0)
        return 77;
    // Drawing text into a PDF needs the fonts of a GUI application, so a core application would
    // not do.
    QGuiApplication app(argc, argv);
    const QString tur = qEnvironmentVariable("KUTUPHANE_DENEME_DOLU");
    const QString dizin = QFile::decodeName(klasor);
    QRandomGenerator r(42);
    QList<QVariantList> satirlar;
    // 3000 rows of 60 random letters are 180,000 letters. Even packed at under 5 bits a letter
    // they take about 105 KB, well over the 32 KiB there is.
    for (int i = 0; i < 3000; ++i)
        satirlar.append({i, rastgele(r, 30), rastgele(r, 30)});
    const disa::Tablo t =
        liste({QStringLiteral("No"), QStringLiteral("A"), QStringLiteral("B")}, satirlar);
    QString mesaj;
    try {
        if (tur == QLatin1String("pdf")) {
            report::Pages p;
            p.name = QStringLiteral("dolu");
            // 40 pages of 60 lines, so about 2400 different rows are drawn; the remainder keeps
            // the index inside the 3000 rows whatever the page number.
            p.count = 40;
            p.paint = [&](QPainter& painter, int sayfa) {
                for (int y = 0; y < 60; ++y)
                    painter.drawText(QPointF(20, 20 + y * 12),
                                     satirlar[(sayfa * 60 + y) % 3000][1].toString());
            };
            report::savePdf(p, QDir(dizin).filePath(QStringLiteral("liste.pdf")));
        } else {
            // The extension put on the name picks the format, so csv and xlsx share this branch.
            disa::yaz(QDir(dizin).filePath(QStringLiteral("liste.") + tur), t);
        }
    } catch (const db::Error& e) {
        // Another kind of exception is not caught: it ends the child abnormally, and the parent
        // reports that as a failure.
        mesaj = e.message();
    }
    // The folder is listed after the export has given up and unwound. The list comes last in the
    // output because the parent checks that nothing follows KALAN:.
    std::printf("%s\nKALAN:%s\n", mesaj.toUtf8().constData(),
                icerik(dizin).join(QLatin1Char(',')).toUtf8().constData());
    return mesaj.isEmpty() ? 3 : 0;
}

} // namespace

// Exports small tables through disa, report and the windows, then checks the result by raw bytes,
// by reading it back with tablo::oku, or by file mode. init gives each row an empty folder, and
// many tests end by listing it to prove that no temporary file stayed behind. Window tests put a
// function in disaAktarmaYeri in place of the file dialog and read the message boxes through
// uitest::Boxes; pdfKaydet drives the real windows with timers. doluDisk starts this same program
// again as a child, which main sends to doluDiskteYaz.
class DisaAktarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // The function put here captures the test object or locals of a slot that has already
        // returned, so it must not stay for the next test.
        disaAktarmaYeri = nullptr;
        dir.reset();
    }

    // A text cell that a spreadsheet would run as a formula goes out behind an
    // apostrophe; numbers stay numbers. `diger` is the column's other value: it makes
    // the column one of numbers or of texts.
    void formul_data() {
        QTest::addColumn<QVariant>("deger");
        QTest::addColumn<QVariant>("diger");
        QTest::addColumn<bool>("turler");
        QTest::addColumn<QByteArray>("beklenen");
        // The two companions for the column: a word makes it a column of texts, a 7 one of
        // numbers.
        const QVariant metin = QStringLiteral("Çalıkuşu");
        const QVariant sayi = qlonglong(7);
        QTest::newRow("=") << QVariant(QStringLiteral("=1+1")) << metin << true
                           << QByteArray("'=1+1");
        QTest::newRow("= komut") << QVariant(QStringLiteral("=cmd|' /C calc'!A0")) << metin << true
                                 << QByteArray("'=cmd|' /C calc'!A0");
        QTest::newRow("+") << QVariant(QStringLiteral("+90 555 1234")) << metin << true
                           << QByteArray("'+90 555 1234");
        QTest::newRow("-") << QVariant(QStringLiteral("-2+3")) << metin << true
                           << QByteArray("'-2+3");
        QTest::newRow("@") << QVariant(QStringLiteral("@SUM(A1:A2)")) << metin << true
                           << QByteArray("'@SUM(A1:A2)");
        QTest::newRow("sekme") << QVariant(QStringLiteral("\t=1+1")) << metin << true
                               << QByteArray("'\t=1+1");
        // A carriage return forces quotes around the field, and the apostrophe goes inside them.
        // Outside, the quotes would no longer open the field.
        QTest::newRow("satır başı")
            << QVariant(QStringLiteral("\r=1+1")) << metin << true << QByteArray("\"'\r=1+1\"");
        // The semicolon separates the fields, so a text holding one is quoted as well.
        QTest::newRow("; ile tırnaklı")
            << QVariant(QStringLiteral("=A1;B1")) << metin << true << QByteArray("\"'=A1;B1\"");
        // A text that already starts with an apostrophe before a formula sign gets a second one,
        // so it can be told from a guarded =1. The next row has no sign after its apostrophe and
        // stays as it is.
        QTest::newRow("kesmeyle =")
            << QVariant(QStringLiteral("'=1")) << metin << true << QByteArray("''=1");
        QTest::newRow("yalnız kesme")
            << QVariant(QStringLiteral("'ad'")) << metin << true << QByteArray("'ad'");
        QTest::newRow("ortada =") << QVariant(QStringLiteral("a=b")) << metin << true
                                  << QByteArray("a=b");
        // The value is a number by type, so its minus sign starts no formula even in a column of
        // texts.
        QTest::newRow("sayı") << QVariant(qlonglong(-5)) << metin << true << QByteArray("-5");
        // The CSV writes a decimal comma, which needs no quotes because the separator is a
        // semicolon.
        QTest::newRow("kesirli sayı") << QVariant(-1.5) << sayi << true << QByteArray("-1,5");
        QTest::newRow("sayılar sütununda -5")
            << QVariant(QStringLiteral("-5")) << sayi << true << QByteArray("-5");
        // Both values are texts here, but both read as numbers, so the column counts as one of
        // numbers and -5 stays bare.
        QTest::newRow("sayı metinleri sütununda -5")
            << QVariant(QStringLiteral("-5")) << QVariant(QStringLiteral("12")) << true
            << QByteArray("-5");
        // The same -5 beside a word is a text in a column of texts and gets the apostrophe.
        QTest::newRow("metinler sütununda -5")
            << QVariant(QStringLiteral("-5")) << metin << true << QByteArray("'-5");
        // A numeric neighbour does not help a text that is no number itself.
        QTest::newRow("sayılar sütununda -5a")
            << QVariant(QStringLiteral("-5a")) << sayi << true << QByteArray("'-5a");
        // With the last argument of csvYaz false the formula guard still works.
        QTest::newRow("türsüz, =")
            << QVariant(QStringLiteral("=1+1")) << metin << false << QByteArray("'=1+1");
        QTest::newRow("türsüz, sayı") << QVariant(-5) << sayi << false << QByteArray("-5");
    }
    void formul() {
        QFETCH(QVariant, deger);
        QFETCH(QVariant, diger);
        QFETCH(bool, turler);
        QFETCH(QByteArray, beklenen);
        const QString yol = dir->filePath(QStringLiteral("liste.csv"));
        // The tested value goes in the first data row, the companion in the second, so the
        // expected bytes follow the heading directly.
        disa::csvYaz(yol, liste({QStringLiteral("A")}, {{deger}, {diger}}), turler);
        const QByteArray dosya = oku(yol);
        // The literal is split because \xBF followed by A would be read as one longer hex escape.
        QVERIFY(dosya.startsWith("\xEF\xBB\xBF"
                                 "A\r\n"));
        // Skips 3 bytes of byte order mark and 3 of heading line. Taking 2 bytes more than
        // expected includes the line end, so a cell with extra text after the right start fails.
        QCOMPARE(dosya.mid(3 + 3, beklenen.size() + 2), beklenen + "\r\n");
    }

    // Headings are texts too (a rejected list takes them from the user's file), and
    // a workbook's cells are always texts: its formulas are never written.
    void formulBasliktaVeKitapta() {
        const disa::Tablo t =
            liste({QStringLiteral("=BAŞLIK()"), QStringLiteral("B")},
                  {{QStringLiteral("=1+1"), QStringLiteral("@A1")}, {qlonglong(-5), 2.5}});
        const QString csv = dir->filePath(QStringLiteral("l.csv"));
        disa::yaz(csv, t);
        QVERIFY(oku(csv).startsWith("\xEF\xBB\xBF'=BAŞLIK();B\r\n"));
        const QString xlsx = dir->filePath(QStringLiteral("l.xlsx"));
        // yaz returns how many cells it had to shorten, none here.
        QCOMPARE(disa::yaz(xlsx, t), 0);
        QStringList satirlar;
        // Read back from the workbook, the texts carry no apostrophe, and 2.5 has a point where
        // the CSV would have a comma.
        for (const tablo::Satir& s : tablo::oku(xlsx).satirlar)
            satirlar << s.hucreler.join(QLatin1Char('|'));
        QCOMPARE(satirlar, (QStringList{QStringLiteral("=BAŞLIK()|B"), QStringLiteral("=1+1|@A1"),
                                        QStringLiteral("-5|2.5")}));
    }

    // A workbook cell holds 32 767 characters: a longer text is cut there (never
    // between the halves of a character) and counted, instead of the whole list
    // refused; the window says how many were cut.
    void uzunHucre() {
        // One character to the reader but two UTF-16 units in a QString, which is what the limit
        // counts.
        const QString emoji = QStringLiteral("\U0001F600");
        // Over the limit, exactly on it, one unit over, and short. The third is 32,766 letters
        // plus 2 units, or 32,768: a cut at 32,767 would leave half of the emoji, so the whole of
        // it goes and 32,766 letters remain.
        const QList<QVariantList> satirlar{
            {QString(40000, QLatin1Char('a'))},
            {QString(disa::kHucreSiniri, QLatin1Char('b'))},
            {QString(disa::kHucreSiniri - 1, QLatin1Char('c')) + emoji},
            {QStringLiteral("kısa")},
        };
        const disa::Tablo t = liste({QStringLiteral("Adres")}, satirlar);
        const QString yol = dir->filePath(QStringLiteral("uzun.xlsx"));
        // No count can be -1, so a value never assigned cannot pass for a result.
        int kisaltilan = -1;
        try {
            kisaltilan = disa::xlsxYaz(yol, t);
        } catch (const db::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        // Only the first and third rows are cut; a text exactly on the limit is neither changed
        // nor counted.
        QCOMPARE(kisaltilan, 2);
        const tablo::Sayfa s = tablo::oku(yol);
        // The heading row and the four data rows; the checks below therefore start at index 1.
        QCOMPARE(static_cast<int>(s.satirlar.size()), 5);
        QCOMPARE(s.satirlar[1].hucreler.value(0), QString(disa::kHucreSiniri, QLatin1Char('a')));
        QCOMPARE(s.satirlar[2].hucreler.value(0), satirlar[1][0].toString());
        QCOMPARE(s.satirlar[3].hucreler.value(0),
                 QString(disa::kHucreSiniri - 1, QLatin1Char('c')));
        QCOMPARE(s.satirlar[4].hucreler.value(0), QStringLiteral("kısa"));

        uitest::Boxes boxes;
        disaAktarmaYeri = [this](QWidget*, const QString&) {
            return dir->filePath(QStringLiteral("pencere.xlsx"));
        };
        QCOMPARE(disaAktar(nullptr, t, QStringLiteral("uyeler")),
                 dir->filePath(QStringLiteral("pencere.xlsx")));
        // The row count takes in all 4 rows, shortened or not, and the note about the 2 cells
        // follows in the same box.
        QCOMPARE(boxes.last().text,
                 QStringLiteral("4 satır kaydedildi: %1\n\n2 hücre bir hücrenin alabileceği "
                                "32.767 karakterden uzun olduğu için kısaltıldı.")
                     .arg(dir->filePath(QStringLiteral("pencere.xlsx"))));
    }

    // More than a sheet holds: said in Turkish with what to do, and no file left.
    void sayfayaSigmaz() {
        QStringList basliklar;
        // One column more than the 16,384 a sheet holds.
        for (int c = 0; c < 16385; ++c)
            basliklar << QStringLiteral("S%1").arg(c + 1);
        disa::Tablo t;
        t.basliklar = basliklar;
        t.satirSayisi = 1;
        // The cell is made up from its column number, so the wide row needs no list behind it.
        t.deger = [](int, int c) { return QVariant(c); };
        const QString yol = dir->filePath(QStringLiteral("genis.xlsx"));
        QString hata;
        try {
            disa::xlsxYaz(yol, t);
        } catch (const db::Error& e) {
            hata = e.message();
        }
        QCOMPARE(hata, QStringLiteral("%1 yazılamadı: liste bir çalışma sayfasına sığmıyor (en çok "
                                      "1.048.575 satır ve 16.384 sütun); .csv olarak kaydedin.")
                           .arg(yol));
        // A refused export must not leave a partly written workbook either.
        QVERIFY(icerik(dir->path()).isEmpty());
    }

    // A full disk, for real: a small file system of the test's own, in a namespace of
    // its own (no root needed where the system allows user namespaces; skipped where
    // not). Said in Turkish as a full disk, and no file nor private file left.
    void doluDisk_data() {
        // The wording differs because a PDF goes out through report::savePdf and the other two
        // through disa::yaz.
        QTest::addColumn<QString>("tur");
        QTest::addColumn<QString>("beklenen");
        QTest::newRow("csv") << "csv"
                             << "diskte yer kalmadı; yer açıp yeniden deneyin.";
        QTest::newRow("xlsx") << "xlsx"
                              << "diskte yer kalmadı; yer açıp yeniden deneyin.";
        QTest::newRow("pdf") << "pdf"
                             << "Dosyaya yazılamadı: disk dolu olabilir.";
    }
    void doluDisk() {
        QFETCH(QString, tur);
        QFETCH(QString, beklenen);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable does two jobs: its presence sends the child's main to doluDiskteYaz, and
        // its value names the format.
        env.insert(QStringLiteral("KUTUPHANE_DENEME_DOLU"), tur);
        // The child makes a GUI application, which would fail to start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // -U and -r give the child a user namespace where it counts as root, and -m a mount
        // namespace, which together let it mount. The folder arrives as its argv[1].
        p.start(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("--"),
                                            QCoreApplication::applicationFilePath(), dir->path()});
        if (!p.waitForStarted())
            QSKIP("unshare is not there");
        QVERIFY(p.waitForFinished(120000));
        const QString cikti = QString::fromUtf8(p.readAllStandardOutput());
        const QString hata = QString::fromUtf8(p.readAllStandardError());
        // 77 means the mount was refused, and an error text starting with unshare means the
        // namespace was. Any other code goes on to the check below, so a 3, an export that wrongly
        // succeeded, fails the test.
        if (p.exitCode() == 77 || (p.exitCode() != 0 && hata.startsWith(QStringLiteral("unshare"))))
            QSKIP(qPrintable(QStringLiteral("no file system of our own here: ") + hata));
        QVERIFY2(p.exitCode() == 0, qPrintable(cikti + hata));
        QVERIFY2(cikti.contains(beklenen), qPrintable(cikti));
        // Either of these words fails the row even when the expected sentence is there too.
        QVERIFY2(!cikti.contains(QStringLiteral("Bilinmeyen")) &&
                     !cikti.contains(QStringLiteral("Zip")),
                 qPrintable(cikti));
        // With an empty folder nothing follows the colon but the line break, which trimmed
        // removes; a leftover name would stand there.
        QVERIFY2(cikti.trimmed().endsWith(QStringLiteral("KALAN:")), qPrintable(cikti));
    }

    // An exported file has the mode the user's other new files get, not a private one.
    void kip_data() {
        QTest::addColumn<QString>("uzanti");
        QTest::addColumn<int>("maske");
        QTest::addColumn<int>("beklenen");
        // New files start from 0666 and lose the bits of the mask: 0666 without 022 is 0644,
        // without 027 it is 0640, without 077 it is 0600. A file left at a private 0600 would pass
        // only the last row.
        QTest::newRow("csv, 022") << ".csv" << 022 << 0644;
        QTest::newRow("xlsx, 022") << ".xlsx" << 022 << 0644;
        QTest::newRow("xlsx, 027") << ".xlsx" << 027 << 0640;
        QTest::newRow("csv, 077") << ".csv" << 077 << 0600;
    }
    void kip() {
        QFETCH(QString, uzanti);
        QFETCH(int, maske);
        QFETCH(int, beklenen);
        const QString yol = dir->filePath(QStringLiteral("liste") + uzanti);
        {
            // Lives only in this inner block, so the mask is back before a failing check can leave
            // the slot.
            const Maske m(static_cast<mode_t>(maske));
            disa::yaz(yol, liste({QStringLiteral("A")}, {{1}}));
        }
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(yol).constData(), &st), 0);
        // The mask 0777 drops the file type bits, and octal text makes a failure read as 600
        // against 644.
        QCOMPARE(QString::number(st.st_mode & 0777, 8), QString::number(beklenen, 8));
    }

    // A file already there is replaced only when the caller says the user agreed.
    void varOlan_data() {
        QTest::addColumn<QString>("uzanti");
        QTest::addColumn<bool>("ustuneYaz");
        QTest::newRow("csv") << ".csv" << false;
        QTest::newRow("xlsx") << ".xlsx" << false;
        QTest::newRow("csv, onaylı") << ".csv" << true;
        QTest::newRow("xlsx, onaylı") << ".xlsx" << true;
    }
    void varOlan() {
        QFETCH(QString, uzanti);
        QFETCH(bool, ustuneYaz);
        const QString yol = dir->filePath(QStringLiteral("liste") + uzanti);
        // These bytes are no workbook and no list, so finding them unchanged proves that nothing
        // was written.
        dosyaYap(yol, "başkasının");
        QString hata;
        try {
            disa::yaz(yol, liste({QStringLiteral("A")}, {{QStringLiteral("yeni")}}), ustuneYaz);
        } catch (const db::Error& e) {
            hata = e.message();
        }
        if (ustuneYaz) {
            QVERIFY2(hata.isEmpty(), qPrintable(hata));
            // The last row is the data row, below the heading; the same reader serves both
            // formats.
            QCOMPARE(tablo::oku(yol).satirlar.back().hucreler, QStringList{QStringLiteral("yeni")});
        } else {
            QVERIFY2(hata.contains(QStringLiteral("zaten var")), qPrintable(hata));
            QCOMPARE(oku(yol), QByteArray("başkasının"));
        }
        // Exactly one name in both outcomes: neither a refused nor a finished export leaves a
        // second file beside it.
        QCOMPARE(icerik(dir->path()), QStringList{QStringLiteral("liste") + uzanti});
    }

    // The window asks before replacing a file, and replaces it only on yes.
    void pencere_data() {
        QTest::addColumn<QString>("onceki"); // "", "dosya", "klasor"
        QTest::addColumn<int>("cevap");      // the answer to the question, if one comes
        QTest::addColumn<bool>("yazildi");
        // The answer is set to No although no question should come: if one did, the file would not
        // be written and the row would fail.
        QTest::newRow("yeni") << "" << int(ui::Answer::No) << true;
        QTest::newRow("var, hayır") << "dosya" << int(ui::Answer::No) << false;
        QTest::newRow("var, evet") << "dosya" << int(ui::Answer::Yes) << true;
        // Yes is ready here, but a folder brings no question, only the error box.
        QTest::newRow("klasör") << "klasor" << int(ui::Answer::Yes) << false;
    }
    void pencere() {
        QFETCH(QString, onceki);
        QFETCH(int, cevap);
        QFETCH(bool, yazildi);
        const QString yol = dir->filePath(QStringLiteral("liste.csv"));
        if (onceki == QLatin1String("dosya"))
            dosyaYap(yol, "eski");
        else if (onceki == QLatin1String("klasor"))
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("liste.csv")));
        uitest::Boxes boxes;
        boxes.answer(static_cast<ui::Answer>(cevap));
        disaAktarmaYeri = [&](QWidget*, const QString&) { return yol; };
        const QString sonuc =
            disaAktar(nullptr, liste({QStringLiteral("A")}, {{QStringLiteral("yeni")}}),
                      QStringLiteral("liste"));
        QCOMPARE(sonuc, yazildi ? yol : QString());
        const bool soruldu = onceki == QLatin1String("dosya");
        // A question followed by the saved message makes 2 boxes and a refused question 1. A new
        // file shows only the saved message and a folder only the error, so 1 again.
        QCOMPARE(boxes.count(), soruldu ? (yazildi ? 2 : 1) : 1);
        if (soruldu) {
            QCOMPARE(boxes.all().first().text,
                     QStringLiteral("%1 zaten var.\n\nÜzerine yazılsın mı?").arg(yol));
            QCOMPARE(boxes.all().first().buttons, ui::Buttons::YesNo);
            // Pressing Enter without reading must not replace the file.
            QCOMPARE(boxes.all().first().defaultButton, ui::Answer::No);
        }
        if (yazildi) {
            QCOMPARE(boxes.last().text, QStringLiteral("1 satır kaydedildi: %1").arg(yol));
            QCOMPARE(tablo::oku(yol).satirlar.back().hucreler, QStringList{QStringLiteral("yeni")});
        } else if (onceki == QLatin1String("dosya")) {
            QCOMPARE(oku(yol), QByteArray("eski"));
        } else {
            QVERIFY(boxes.last().text.startsWith(QStringLiteral("Liste kaydedilemedi.")));
            QVERIFY(QFileInfo(yol).isDir());
        }
        QCOMPARE(icerik(dir->path()), QStringList{QStringLiteral("liste.csv")});
    }

    // "PDF olarak kaydet" in a preview: the name chosen gets ".pdf" (which the file
    // dialog never saw), so the question about a file there is ours; the file is
    // replaced only on yes, and only a PDF that took its place counts as given out.
    // A loan still out has no return date in the file: its date column is empty, where a
    // returned loan's holds the date. The open-loan mark is no date.
    void acikOduncunIadeTarihiBos_data() {
        QTest::addColumn<QString>("uzanti");
        QTest::newRow("csv") << QStringLiteral("csv");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
    }
    void acikOduncunIadeTarihiBos() {
        QFETCH(QString, uzanti);
        TestDb tdb;
        // The first loan is still out, marked by 0 in iade_tarih; the second came back on 5 March.
        tdb.exec(QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                                "personel_no) VALUES ('01.03.2026', '0', 1, 1, 1), "
                                "('02.03.2026', '05.03.2026', 1, 2, 1)"));
        // Declared before the table, which holds a pointer to it, so it is destroyed after the
        // table.
        db::Connection baglanti;
        baglanti.Open(tdb.path());
        db::Table islem(&baglanti, QStringLiteral("islem"));
        islem.Open();
        const disa::Tablo t =
            disa::veriKumesinden(islem,
                                 {QStringLiteral("islem_tarih"), QStringLiteral("iade_tarih"),
                                  QStringLiteral("kitap_no")},
                                 QStringLiteral("islem"));
        const QString yol = dir->filePath(QStringLiteral("odunc.") + uzanti);
        disa::yaz(yol, t);
        const tablo::Sayfa okunan = tablo::oku(yol);
        QCOMPARE(okunan.satirlar.size(), std::size_t{3});
        // A row may come back with fewer cells than the heading, and QStringList::at must not be
        // called past the end, so an absent cell counts as empty.
        const auto hucre = [&](std::size_t satir, int sutun) {
            const QStringList& h = okunan.satirlar[satir].hucreler;
            return sutun < h.size() ? h.at(sutun) : QString();
        };
        QCOMPARE(hucre(0, 1), QStringLiteral("İade Tarihi"));
        QCOMPARE(hucre(1, 0), QStringLiteral("01.03.2026"));
        QCOMPARE(hucre(1, 1), QString());
        // The book number still stands in the third column: the empty date keeps its place and
        // does not pull the later cells to the left.
        QCOMPARE(hucre(1, 2), QStringLiteral("1"));
        QCOMPARE(hucre(2, 1), QStringLiteral("05.03.2026"));
    }

    void pdfKaydet_data() {
        // The answer matters only where a file is already there; a new file brings no question.
        QTest::addColumn<bool>("varOlan");
        QTest::addColumn<bool>("evet");
        QTest::newRow("yeni") << false << false;
        QTest::newRow("var, hayır") << true << false;
        QTest::newRow("var, evet") << true << true;
    }
    // report::preview blocks until its window closes, so the steps are queued beforehand as
    // timers. The first runs in the preview's event loop and presses save, the second runs in the
    // file dialog's loop and picks the name, and a repeating one answers the question if it comes.
    // What they see is kept in hata and soru and checked at the end.
    void pdfKaydet() {
        QFETCH(bool, varOlan);
        QFETCH(bool, evet);
        const QString yol = dir->filePath(QStringLiteral("mektuplar.pdf"));
        if (varOlan)
            dosyaYap(yol, "eski");
        // Counts how often the preview reports the letters as given out.
        int verildi = 0;
        report::Pages pages{.name = QStringLiteral("Mektuplar"),
                            .count = 2,
                            .paint =
                                [](QPainter& p, int page) {
                                    p.drawText(QPointF(20, 40),
                                               QStringLiteral("Sayfa %1").arg(page));
                                },
                            .output = [&verildi] { ++verildi; }};
        QString hata, soru;
        // The windows have to open for real here. The old value is kept so that it can be put back
        // after the preview.
        const bool betikli = ui::app().isScripted();
        ui::app().setScripted(false);
        // A window nobody answers would hang the run, so after 60 seconds this closes the modal
        // windows one by one and leaves a reason in hata.
        QTimer bekci;
        bekci.setSingleShot(true);
        connect(&bekci, &QTimer::timeout, this, [&] {
            hata = QStringLiteral("a window stayed open");
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        bekci.start(60000);
        // Answers the question as soon as it is there.
        QTimer cevapla;
        // The moment the question opens is not known, so the timer looks every 20 ms.
        cevapla.setInterval(20);
        connect(&cevapla, &QTimer::timeout, this, [&] {
            // The cast gives null for the file dialog or when no window is modal, and that tick
            // then does nothing.
            auto* kutu = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!kutu)
                return;
            // Kept for the check at the end; it stays empty when no question came.
            soru = kutu->text();
            for (QAbstractButton* b : kutu->buttons())
                if (b->text() == (evet ? QStringLiteral("Evet") : QStringLiteral("Hayır")))
                    b->click();
        });
        QTimer::singleShot(0, this, [&] {
            auto* onizleme = qobject_cast<report::PagePreview*>(QApplication::activeModalWidget());
            auto* kaydet =
                onizleme ? onizleme->findChild<QAction*>(QStringLiteral("savePdf")) : nullptr;
            if (!kaydet) {
                hata = QStringLiteral("no preview with a save action");
                // Without this the preview would stay open and report::preview would not return.
                if (onizleme)
                    onizleme->reject();
                return;
            }
            // Queued before the action is triggered, because trigger returns only once the file
            // dialog has closed.
            QTimer::singleShot(0, this, [&] {
                auto* dosyalar = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dosyalar) {
                    hata = QStringLiteral("no file dialog");
                    return;
                }
                // Chosen without an extension, so the dialog cannot know that mektuplar.pdf exists
                // and the question has to come afterwards, for the full name.
                dosyalar->selectFile(dir->filePath(QStringLiteral("mektuplar")));
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dosyalar, "accept");
            });
            // Runs only while trigger blocks, which covers the time the question can be on screen.
            cevapla.start();
            kaydet->trigger();
            cevapla.stop();
            onizleme->reject();
        });
        report::preview(pages, QStringLiteral("Mektup Önizleme"));
        // Put back before the first check, since a failing QVERIFY leaves the slot at once and
        // would skip it.
        ui::app().setScripted(betikli);
        bekci.stop();

        QVERIFY2(hata.isEmpty(), qPrintable(hata));
        QCOMPARE(soru, varOlan ? QStringLiteral("%1 zaten var.\n\nÜzerine yazılsın mı?").arg(yol)
                               : QString());
        // A refused replacement does not count as given out; the other two rows must count exactly
        // once.
        if (varOlan && !evet) {
            QCOMPARE(oku(yol), QByteArray("eski"));
            QCOMPARE(verildi, 0);
        } else {
            QVERIFY(oku(yol).startsWith("%PDF-"));
            QCOMPARE(verildi, 1);
        }
        QCOMPARE(icerik(dir->path()), QStringList{QStringLiteral("mektuplar.pdf")});
    }
};

// Written out instead of using QTEST_MAIN because the child has to branch off first: it makes its
// own application object, and a process may hold only one.
int main(int argc, char** argv) {
    // The child of doluDisk, inside its own mount namespace.
    if (qEnvironmentVariableIsSet("KUTUPHANE_DENEME_DOLU"))
        return doluDiskteYaz(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    DisaAktarTest test;
    // The exit code is the number of failed tests, so 0 means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_disa_aktar.moc"
