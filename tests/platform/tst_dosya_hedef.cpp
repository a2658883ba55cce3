// A file written for the user beside its target and then given its name: never over
// something already there (a file, a link to nothing, a folder, one that turned up while
// writing) unless the user said yes, with the user's usual file mode, and no private
// file left behind whatever happens.
#include "platform/db/error.h"
#include "platform/dosya/hedef.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using namespace testdosya;

int dosyaKipi(const QString& yol) {
    struct stat st {};
    if (::lstat(QFile::encodeName(yol).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

class Maske {
public:
    explicit Maske(mode_t m) : eski_(::umask(m)) {}
    ~Maske() { ::umask(eski_); }

private:
    mode_t eski_;
};

} // namespace

class DosyaHedefTest : public QObject {
    Q_OBJECT

private slots:
    // What is at the target, made before the Hedef or between the writing and the
    // placing, and whether the user said yes to replacing it.
    void yerlestir_data() {
        QTest::addColumn<QString>("onceki"); // "", "dosya", "bag" (to nothing), "klasor"
        QTest::addColumn<bool>("arada");
        QTest::addColumn<bool>("ustuneYaz");
        QTest::addColumn<QString>("beklenen"); // "yerlesti", "varolan", or the error's words
        QTest::newRow("yeni") << "" << false << false << "yerlesti";
        QTest::newRow("var olan dosya") << "dosya" << false << false << "varolan";
        QTest::newRow("boşa giden bağ") << "bag" << false << false << "varolan";
        QTest::newRow("klasör") << "klasor" << false << false << "varolan";
        QTest::newRow("yazarken oluşan dosya") << "dosya" << true << false << "varolan";
        QTest::newRow("yazarken oluşan bağ") << "bag" << true << false << "varolan";
        QTest::newRow("onaylı, yeni") << "" << false << true << "yerlesti";
        QTest::newRow("onaylı, var olan dosya") << "dosya" << false << true << "yerlesti";
        QTest::newRow("onaylı, yazarken oluşan") << "dosya" << true << true << "yerlesti";
        QTest::newRow("onaylı, bağın yerine") << "bag" << false << true << "yerlesti";
        QTest::newRow("onaylı, klasör") << "klasor" << false << true << "bu adda bir klasör var";
    }
    void yerlestir() {
        QFETCH(QString, onceki);
        QFETCH(bool, arada);
        QFETCH(bool, ustuneYaz);
        QFETCH(QString, beklenen);
        QTemporaryDir d;
        const QString yol = d.filePath(QStringLiteral("liste.csv"));
        const QString bagHedefi = d.filePath(QStringLiteral("hic-yok"));
        const auto hazirla = [&] {
            if (onceki == QLatin1String("dosya"))
                dosyaYap(yol, "eski");
            else if (onceki == QLatin1String("bag"))
                QVERIFY(QFile::link(bagHedefi, yol));
            else if (onceki == QLatin1String("klasor"))
                QVERIFY(QDir(d.path()).mkdir(QStringLiteral("liste.csv")));
        };
        if (!arada)
            hazirla();
        QString hata;
        {
            dosya::Hedef h(yol);
            QCOMPARE(QFileInfo(h.gecici()).absolutePath(), QFileInfo(yol).absolutePath());
            h.yaz("yeni");
            if (arada)
                hazirla();
            try {
                const auto sonuc = h.yerlestir(ustuneYaz);
                QCOMPARE(sonuc == dosya::Hedef::Sonuc::Yerlesti ? QStringLiteral("yerlesti")
                                                                : QStringLiteral("varolan"),
                         beklenen);
                // Refused: the private file goes at once, not only with the Hedef.
                QCOMPARE(icerik(d.path()).size(), 1);
            } catch (const db::Error& e) {
                hata = e.message();
            }
        }
        if (beklenen == QLatin1String("yerlesti")) {
            QVERIFY2(hata.isEmpty(), qPrintable(hata));
            QVERIFY(!QFileInfo(yol).isSymLink());
            QCOMPARE(oku(yol), QByteArray("yeni"));
        } else if (beklenen == QLatin1String("varolan")) {
            QVERIFY2(hata.isEmpty(), qPrintable(hata));
            if (onceki == QLatin1String("dosya"))
                QCOMPARE(oku(yol), QByteArray("eski"));
            else if (onceki == QLatin1String("bag"))
                QCOMPARE(QFileInfo(yol).symLinkTarget(), bagHedefi);
            else
                QVERIFY(QFileInfo(yol).isDir());
        } else {
            QVERIFY2(hata.contains(beklenen), qPrintable(hata));
            QVERIFY(hata.contains(QStringLiteral("yazılamadı")));
        }
        // A link's target is never made, and nothing but the target is left.
        QVERIFY(!QFileInfo::exists(bagHedefi));
        QCOMPARE(icerik(d.path()), QStringList{QStringLiteral("liste.csv")});
    }

    // The mode a new file of the user's gets, whether the file was written through the
    // Hedef, by name (as a library that opens its own file does) or over an older file
    // of another mode.
    void kip_data() {
        QTest::addColumn<int>("maske");
        QTest::addColumn<QString>("nasil"); // "hedef", "adiyla", "ustune"
        QTest::addColumn<int>("beklenen");
        QTest::newRow("022") << 022 << "hedef" << 0644;
        QTest::newRow("077") << 077 << "hedef" << 0600;
        QTest::newRow("002") << 002 << "hedef" << 0664;
        QTest::newRow("022, adıyla") << 022 << "adiyla" << 0644;
        QTest::newRow("022, 0600 bir dosyanın üstüne") << 022 << "ustune" << 0644;
        QTest::newRow("077, 0644 bir dosyanın üstüne") << 077 << "ustune" << 0600;
    }
    void kip() {
        QFETCH(int, maske);
        QFETCH(QString, nasil);
        QFETCH(int, beklenen);
        QTemporaryDir d;
        const QString yol = d.filePath(QStringLiteral("a.pdf"));
        if (nasil == QLatin1String("ustune")) {
            dosyaYap(yol, "eski");
            QVERIFY(QFile::setPermissions(yol, beklenen == 0644
                                                   ? QFile::ReadOwner | QFile::WriteOwner
                                                   : QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther));
        }
        const Maske m(static_cast<mode_t>(maske));
        dosya::Hedef h(yol);
        if (nasil == QLatin1String("adiyla")) {
            QFile f(h.gecici());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("adıyla");
        } else {
            h.aygit().write("aygıttan");
        }
        QCOMPARE(h.yerlestir(nasil == QLatin1String("ustune")), dosya::Hedef::Sonuc::Yerlesti);
        QCOMPARE(QString::number(dosyaKipi(yol), 8), QString::number(beklenen, 8));
    }

    // A run that cannot record what it wrote takes its file back, but never a file put
    // at the name by someone else since.
    void geriAl_data() {
        QTest::addColumn<QString>("sonra"); // what happens at the target after placing
        QTest::addColumn<bool>("gider");
        QTest::newRow("dokunulmamış") << "" << true;
        QTest::newRow("yerine başka dosya konmuş") << "degisti" << false;
        QTest::newRow("silinmiş, aynı adla yenisi yazılmış") << "yeniden" << false;
        QTest::newRow("silinmiş") << "silindi" << false;
    }
    void geriAl() {
        QFETCH(QString, sonra);
        QFETCH(bool, gider);
        QTemporaryDir d;
        const QString yol = d.filePath(QStringLiteral("m.pdf"));
        dosya::Hedef h(yol);
        h.yaz("bizim");
        QVERIFY(!h.geriAl()); // nothing placed yet
        QCOMPARE(h.yerlestir(), dosya::Hedef::Sonuc::Yerlesti);
        const QString baska = d.filePath(QStringLiteral("baska"));
        if (sonra == QLatin1String("degisti")) {
            dosyaYap(baska, "onların");
            QVERIFY(::rename(QFile::encodeName(baska).constData(),
                             QFile::encodeName(yol).constData()) == 0);
        } else if (sonra == QLatin1String("yeniden")) {
            QVERIFY(QFile::remove(yol));
            dosyaYap(yol, "onların");
        } else if (sonra == QLatin1String("silindi")) {
            QVERIFY(QFile::remove(yol));
        }
        QCOMPARE(h.geriAl(), gider);
        QVERIFY(!h.yerlesti() || !gider);
        if (sonra.isEmpty())
            QVERIFY(!QFileInfo::exists(yol));
        else if (sonra != QLatin1String("silindi"))
            QCOMPARE(oku(yol), QByteArray("onların"));
    }

    // A Hedef never placed leaves nothing; one in a folder that is not there says so.
    void birakilan() {
        QTemporaryDir d;
        {
            dosya::Hedef h(d.filePath(QStringLiteral("x.xlsx")));
            h.yaz("yarım");
            QCOMPARE(icerik(d.path()).size(), 1);
        }
        QVERIFY(icerik(d.path()).isEmpty());
        try {
            dosya::Hedef h(d.filePath(QStringLiteral("yok/x.xlsx")));
            QFAIL("a private file in a missing folder");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("klasör yok")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(DosyaHedefTest)
#include "tst_dosya_hedef.moc"
