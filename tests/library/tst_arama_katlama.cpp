// The search's case rules and its pattern with the two wildcards, on texts alone.
#include "library/arama_katlama.h"

#include <QTest>

namespace {
// The literals hold UTF-8 bytes, so each passes through fromUtf8 to become real letters; read as
// Latin-1, ı or ğ would turn into two wrong characters.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// Qt Test runs fold() and pattern() once for each row of the _data slot of the same name, so a new
// case needs only a new row there.
class AramaKatlamaTest : public QObject {
    Q_OBJECT

private slots:
    void fold_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("katlanmis");
        QTest::newRow("dotless capital I is ı") << u("ISTANBUL") << u("ıstanbul");
        QTest::newRow("dotted capital İ is i") << u("İSTANBUL") << u("istanbul");
        QTest::newRow("mixed case") << u("İstanbul'un Işığı") << u("istanbul'un ışığı");
        QTest::newRow("ı and i stay apart") << u("ıi") << u("ıi");
        QTest::newRow("Turkish capitals") << u("ÇĞÖŞÜ") << u("çğöşü");
        QTest::newRow("Turkish small letters") << u("çğıöşü") << u("çğıöşü");
        QTest::newRow("ASCII letters") << u("ABCXYZ abc") << u("abcxyz abc");
        QTest::newRow("circumflex small")
            << u("kâğıt hikâye îman ûslup") << u("kağıt hikaye iman uslup");
        QTest::newRow("circumflex capital") << u("ÂÎÛ") << u("aiu");
        // Here the dot is a code point of its own after I. The pair must fold like the single İ,
        // to "iz", with neither ı nor a loose mark left over.
        QTest::newRow("İ written apart") << u("I\u0307z") << u("iz");
        QTest::newRow("â written apart") << u("ka\u0302r") << u("kar");
        QTest::newRow("Î written apart") << u("I\u0302") << u("i");
        QTest::newRow("other circumflex kept") << u("ê") << u("ê");
        QTest::newRow("wildcards and quote kept") << u("%_'") << u("%_'");
        QTest::newRow("letter outside the BMP") << u("𝔸x") << u("𝔸x");
        // QString(QChar(0)) is a text of one NUL character, not an empty one, and exactly one
        // U+FFFD is expected in its place.
        QTest::newRow("zero never reaches the index") << QString(QChar(0)) << u("\uFFFD");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << u("\uFFFD");
    }
    void fold() {
        QFETCH(QString, metin);
        QFETCH(QString, katlanmis);
        QCOMPARE(QString::fromStdString(arama::katla(metin)), katlanmis);
    }

    void pattern_data() {
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("desen");
        QTest::addColumn<bool>("icerir");
        QTest::newRow("middle") << u("deniz ve iz") << u("iz") << true;
        QTest::newRow("whole") << u("iz") << u("iz") << true;
        QTest::newRow("absent") << u("deniz") << u("zz") << false;
        QTest::newRow("longer than the title") << u("iz") << u("izler") << false;
        QTest::newRow("percent spans") << u("saatleri ayarlama") << u("saat%ayar") << true;
        QTest::newRow("percent keeps the order")
            << u("saatleri ayarlama") << u("ayar%saat") << false;
        QTest::newRow("percent spans nothing") << u("ab") << u("a%b") << true;
        // ı takes two bytes in UTF-8, so a matcher that moved on by one byte for the underscore
        // would meet the second half of ı where it wants ş.
        QTest::newRow("underscore is one letter") << u("kış") << u("k_ş") << true;
        QTest::newRow("underscore is one two-byte letter") << u("çağ") << u("ç_ğ") << true;
        QTest::newRow("underscore is not two letters") << u("kaış") << u("k_ş") << false;
        QTest::newRow("underscore needs a letter") << u("ab") << u("ab_") << false;
        QTest::newRow("underscore at the end") << u("abc") << u("ab_") << true;
        QTest::newRow("backtracking after a false start") << u("aab") << u("ab") << true;
        // The first a is at index 1, the percent takes "xbx" and the final "ab" fits at index 5;
        // the b at index 3 has no a before it and must not end the search.
        QTest::newRow("backtracking over percent") << u("xaxbxab") << u("a%ab") << true;
        QTest::newRow("percent alone fits an empty title") << u("") << u("%") << true;
        QTest::newRow("underscore never fits an empty title") << u("") << u("_") << false;
        QTest::newRow("letter never fits an empty title") << u("") << u("a") << false;
    }
    void pattern() {
        QFETCH(QString, baslik);
        QFETCH(QString, desen);
        QFETCH(bool, icerir);
        // Both texts go in as UTF-8 and unfolded, so this checks the matching alone. The arama::
        // prefix is needed because the fetched bool of the same name hides the function.
        QCOMPARE(arama::icerir(baslik.toStdString(), desen.toStdString()), icerir);
    }
};

QTEST_GUILESS_MAIN(AramaKatlamaTest)
#include "tst_arama_katlama.moc"
