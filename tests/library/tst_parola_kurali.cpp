// The password rule: what a staff register save writes, what the box shows again
// after a failed save, and what a sign-in makes of a stored password.
#include "data/parola.h"
#include "library/parola_kurali.h"

#include <QTest>

using Islem = parola::KayitKurali::Islem;

namespace {

// Hashing is slow on purpose; one hash per text serves every case.
QString hashOf(const QString& text) {
    static QHash<QString, QString> hashes;
    if (!hashes.contains(text))
        hashes.insert(text, parola::ozetle(text));
    return hashes.value(text);
}

// In the tables: the hash the rule made at the failed save before.
const QString kKendiOzeti = QStringLiteral("<kendi özeti>");

} // namespace

class ParolaKuraliTest : public QObject {
    Q_OBJECT
private slots:
    // One save, possibly after a failed save of `onceki` (the row still in entry).
    // `dogrulanan`: the text the written hash must verify, for Yaz.
    void save_data() {
        QTest::addColumn<QString>("onceki");
        QTest::addColumn<bool>("degisti");
        QTest::addColumn<QString>("kutudaki");
        QTest::addColumn<Islem>("islem");
        QTest::addColumn<QString>("dogrulanan");
        QTest::newRow("not typed into") << "" << false << "" << Islem::Birak << "";
        QTest::newRow("not typed into, column holds a value")
            << "" << false << hashOf(QStringLiteral("eski")) << Islem::Birak << "";
        QTest::newRow("emptied") << "" << true << "" << Islem::Geri << "";
        QTest::newRow("typed") << "" << true << "Yeni-Şifre 2" << Islem::Yaz << "Yeni-Şifre 2";
        QTest::newRow("Turkish letters and blanks")
            << "" << true << " ğüşıöç İ " << Islem::Yaz << " ğüşıöç İ ";
        QTest::newRow("typed text that looks like a hash")
            << "" << true << hashOf(QStringLiteral("eski")) << Islem::Yaz
            << hashOf(QStringLiteral("eski"));
        QTest::newRow("retried before the typed text came back")
            << "a" << true << kKendiOzeti << Islem::Birak << "";
        QTest::newRow("typed anew after a failed save") << "a" << true << "b" << Islem::Yaz << "b";
        QTest::newRow("retyped the same after a failed save")
            << "a" << true << "a" << Islem::Yaz << "a";
        QTest::newRow("another hash of the same text after a failed save")
            << "a" << true << hashOf(QStringLiteral("a")) << Islem::Yaz
            << hashOf(QStringLiteral("a"));
        QTest::newRow("emptied after a failed save") << "a" << true << "" << Islem::Geri << "";
    }
    void save() {
        QFETCH(QString, onceki);
        QFETCH(bool, degisti);
        QFETCH(QString, kutudaki);
        QFETCH(Islem, islem);
        QFETCH(QString, dogrulanan);
        parola::KayitKurali kural;
        QString kendiOzeti;
        if (!onceki.isEmpty()) {
            const parola::KayitKurali::Karar ilk = kural.kaydetmeden(true, onceki);
            QCOMPARE(ilk.islem, Islem::Yaz);
            kendiOzeti = ilk.deger;
        }
        if (kutudaki == kKendiOzeti)
            kutudaki = kendiOzeti;
        const parola::KayitKurali::Karar karar = kural.kaydetmeden(degisti, kutudaki);
        QCOMPARE(karar.islem, islem);
        if (islem != Islem::Yaz) {
            QVERIFY(karar.deger.isEmpty());
            return;
        }
        // Never the typed text itself: a fresh hash that verifies it alone.
        QVERIFY(karar.deger != kutudaki);
        QVERIFY(karar.deger != kendiOzeti);
        QVERIFY(parola::ozetMi(karar.deger));
        QVERIFY(parola::dogrula(karar.deger, dogrulanan));
        QVERIFY(!parola::dogrula(karar.deger, dogrulanan + QLatin1Char('x')));
    }

    // After a save of "gizli" was handled: what the box gets back. `bitti`: the row
    // left entry first (the save went through, or was given up).
    void afterSave_data() {
        QTest::addColumn<bool>("kaydedildi"); // a save that hashed was made
        QTest::addColumn<bool>("bitti");
        QTest::addColumn<bool>("degisti");
        QTest::addColumn<QString>("kutudaki");
        QTest::addColumn<QString>("geri"); // "" for nothing
        QTest::newRow("write failed") << true << false << true << kKendiOzeti << "gizli";
        QTest::newRow("write went through") << true << true << true << kKendiOzeti << "";
        QTest::newRow("typed again since") << true << false << true << "yeni"
                                           << "";
        QTest::newRow("column put back since") << true << false << false << kKendiOzeti << "";
        QTest::newRow("no hash made") << false << false << true << ""
                                      << "";
    }
    void afterSave() {
        QFETCH(bool, kaydedildi);
        QFETCH(bool, bitti);
        QFETCH(bool, degisti);
        QFETCH(QString, kutudaki);
        QFETCH(QString, geri);
        parola::KayitKurali kural;
        if (kaydedildi) {
            const parola::KayitKurali::Karar karar =
                kural.kaydetmeden(true, QStringLiteral("gizli"));
            if (kutudaki == kKendiOzeti)
                kutudaki = karar.deger;
        }
        if (bitti)
            kural.bitti();
        const std::optional<QString> sonra = kural.sonra(degisti, kutudaki);
        QCOMPARE(sonra.value_or(QStringLiteral("<yok>")),
                 geri.isEmpty() ? QStringLiteral("<yok>") : geri);
    }

    // The whole round: a save fails, the box gets the typed text back, the retry
    // hashes it once more; once through, the rule holds nothing.
    void failedSaveThenRetry() {
        parola::KayitKurali kural;
        const auto ilk = kural.kaydetmeden(true, QStringLiteral("gizli"));
        QCOMPARE(ilk.islem, Islem::Yaz);
        // A retry at once, before the box had its text back, leaves the hash.
        QCOMPARE(kural.kaydetmeden(true, ilk.deger).islem, Islem::Birak);
        QCOMPARE(kural.sonra(true, ilk.deger).value_or(QString()), QStringLiteral("gizli"));
        const auto ikinci = kural.kaydetmeden(true, QStringLiteral("gizli"));
        QCOMPARE(ikinci.islem, Islem::Yaz);
        QVERIFY(parola::dogrula(ikinci.deger, QStringLiteral("gizli")));
        kural.bitti();
        QVERIFY(!kural.sonra(true, ikinci.deger));
        // Forgotten: the same text in the column is now a typed one.
        QCOMPARE(kural.kaydetmeden(true, ikinci.deger).islem, Islem::Yaz);
    }

    // `yeniden`: the stored text is to be replaced by a hash of the typed one.
    void signIn_data() {
        QTest::addColumn<QVariant>("saklanan");
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<bool>("kabul");
        QTest::addColumn<bool>("yeniden");
        const QVariant ozet(hashOf(QStringLiteral("Ağaç-1")));
        QTest::newRow("hash, right") << ozet << "Ağaç-1" << true << false;
        QTest::newRow("hash, wrong") << ozet << "Ağaç-2" << false << false;
        QTest::newRow("hash, case differs") << ozet << "ağaç-1" << false << false;
        QTest::newRow("hash, empty box") << ozet << "" << false << false;
        QTest::newRow("hash typed as the password") << ozet << ozet.toString() << false << false;
        QTest::newRow("no password, empty box") << QVariant() << "" << false << false;
        QTest::newRow("no password, anything") << QVariant() << "x" << false << false;
        QTest::newRow("plain, right") << QVariant("düz metin") << "düz metin" << true << true;
        QTest::newRow("plain, wrong") << QVariant("düz") << "yanlış" << false << false;
        QTest::newRow("plain, case differs") << QVariant("düz") << "DÜZ" << false << false;
        QTest::newRow("plain, trailing blank") << QVariant("düz") << "düz " << false << false;
        QTest::newRow("plain empty text, empty box") << QVariant("") << "" << true << true;
    }
    void signIn() {
        QFETCH(QVariant, saklanan);
        QFETCH(QString, yazilan);
        QFETCH(bool, kabul);
        QFETCH(bool, yeniden);
        const parola::GirisKarari karar = parola::giris(saklanan, yazilan);
        QCOMPARE(karar.kabul, kabul);
        QCOMPARE(karar.yeniOzet.has_value(), yeniden);
        if (yeniden) {
            QVERIFY(parola::ozetMi(*karar.yeniOzet));
            QVERIFY(parola::dogrula(*karar.yeniOzet, yazilan));
        }
    }
};

QTEST_GUILESS_MAIN(ParolaKuraliTest)
#include "tst_parola_kurali.moc"
