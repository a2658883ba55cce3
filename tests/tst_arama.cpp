// The search's own rules, without a window or a file: the Turkish fold, the pattern with
// its two wildcards, and the index kept in book-number order through changes.
#include "data/arama.h"
#include "platform/db/error.h"

#include <QtTest>

using Kitaplar = std::vector<std::pair<std::int64_t, std::optional<QString>>>;
// The data tables below hold expected book numbers in columns of this type, which Qt Test stores
// through the meta-type system. A column's type and the type its QFETCH names must be the same, or
// the fetch aborts the test.
Q_DECLARE_METATYPE(std::vector<std::int64_t>)

namespace {
// Reads up to the terminating zero, so a title holding U+0000 cannot be made with it; the fold row
// for that case builds its QString from a QChar instead.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// Qt Test calls each slot once per row of its `_data` partner. The tests that need an index build
// it inside the slot, so no row sees another row's changes.
class AramaKuraliTest : public QObject {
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
        QTest::newRow("İ written apart") << u("I\u0307z") << u("iz");
        QTest::newRow("â written apart") << u("ka\u0302r") << u("kar");
        QTest::newRow("Î written apart") << u("I\u0302") << u("i");
        // Only a, i and u lose their circumflex; ê stays a letter of its own.
        QTest::newRow("other circumflex kept") << u("ê") << u("ê");
        QTest::newRow("wildcards and quote kept") << u("%_'") << u("%_'");
        // This letter takes two QChars, a surrogate pair, and must pass whole. Half a pair, as in
        // the last row, becomes U+FFFD.
        QTest::newRow("letter outside the BMP") << u("𝔸x") << u("𝔸x");
        QTest::newRow("zero never reaches the index") << QString(QChar(0)) << u("\uFFFD");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << u("\uFFFD");
    }
    void fold() {
        QFETCH(QString, metin);
        QFETCH(QString, katlanmis);
        QCOMPARE(QString::fromStdString(arama::katla(metin)), katlanmis);
    }

    // Title and pattern go to the matcher as they stand, without the fold, so the rows are written
    // in lower case already. The pattern may match anywhere in the title; it is not tied to the
    // start or end.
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
        // The underscore stands for ı here, which is two bytes in UTF-8, so a matcher that skipped
        // one byte would miss ş.
        QTest::newRow("underscore is one letter") << u("kış") << u("k_ş") << true;
        QTest::newRow("underscore is one two-byte letter") << u("çağ") << u("ç_ğ") << true;
        QTest::newRow("underscore is not two letters") << u("kaış") << u("k_ş") << false;
        QTest::newRow("underscore needs a letter") << u("ab") << u("ab_") << false;
        QTest::newRow("underscore at the end") << u("abc") << u("ab_") << true;
        QTest::newRow("backtracking after a false start") << u("aab") << u("ab") << true;
        // The first a is at index 1, the percent passes over "xbx", and "ab" fits at 5 and 6. The
        // lone b at 3 must not end the attempt.
        QTest::newRow("backtracking over percent") << u("xaxbxab") << u("a%ab") << true;
        QTest::newRow("percent alone fits an empty title") << u("") << u("%") << true;
        QTest::newRow("underscore never fits an empty title") << u("") << u("_") << false;
        QTest::newRow("letter never fits an empty title") << u("") << u("a") << false;
    }
    void pattern() {
        QFETCH(QString, baslik);
        QFETCH(QString, desen);
        QFETCH(bool, icerir);
        QCOMPARE(arama::icerir(baslik.toStdString(), desen.toStdString()), icerir);
    }

    // Hits are found through one scan of the whole buffer: each title once, in book
    // order, whether hits lie next door or far apart, at a title's start or its end.
    void scanFindsEachTitleOnce_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<std::vector<std::int64_t>>("bulunan");
        QTest::newRow("empty text: every title, the empty one too")
            << QString() << std::vector<std::int64_t>{1, 2, 3, 5, 8, 9};
        QTest::newRow("letter in most titles")
            << u("a") << std::vector<std::int64_t>{1, 3, 5, 8, 9};
        QTest::newRow("text twice in one title") << u("ana") << std::vector<std::int64_t>{1, 8};
        QTest::newRow("first title start") << u("anan") << std::vector<std::int64_t>{1};
        QTest::newRow("last title end") << u("sonda") << std::vector<std::int64_t>{9};
        // Book 5 folds to "ka" and book 8 to "ana yurdu", so an a ends one title and another
        // begins the next in book order. A hit here would mean the scan ran over the border
        // between them.
        QTest::newRow("never across two titles") << u("aa") << std::vector<std::int64_t>{};
        QTest::newRow("case folded") << u("IŞIK") << std::vector<std::int64_t>{3};
        QTest::newRow("percent alone: the empty title too")
            << u("%") << std::vector<std::int64_t>{1, 2, 3, 5, 8, 9};
        // Five underscores ask for at least five letters: book 5 has two and book 2 none, so both
        // drop out.
        QTest::newRow("underscores only") << u("_____") << std::vector<std::int64_t>{1, 3, 8, 9};
        QTest::newRow("wildcard with a rare part") << u("ı_ık") << std::vector<std::int64_t>{3};
    }
    void scanFindsEachTitleOnce() {
        QFETCH(QString, metin);
        QFETCH(std::vector<std::int64_t>, bulunan);
        // The numbers have gaps on purpose: a search that returned positions instead of book
        // numbers would fail.
        arama::BaslikDizini dizin;
        dizin.sonaEkle(1, u("anan ana"));
        dizin.sonaEkle(2, u(""));
        dizin.sonaEkle(3, u("Işık ve Ayna"));
        dizin.sonaEkle(5, u("Ka"));
        dizin.sonaEkle(8, u("Ana Yurdu"));
        dizin.sonaEkle(9, u("en sonda"));
        QCOMPARE(dizin.ara(metin), bulunan);
    }

    // Appending needs a number strictly above the last one, so both the equal 5 and the lower 3
    // throw. The refused calls must leave the index as it was, with book 5 alone.
    void outOfOrderAppendRefused() {
        arama::BaslikDizini dizin;
        dizin.sonaEkle(5, u("a"));
        QVERIFY_THROWS_EXCEPTION(db::Error, dizin.sonaEkle(5, u("b")));
        QVERIFY_THROWS_EXCEPTION(db::Error, dizin.sonaEkle(3, u("b")));
        QCOMPARE(dizin.ara(QString()), (std::vector<std::int64_t>{5}));
    }

    // Changes keep book-number order wherever they fall, and a title changed no longer
    // matches what it used to say.
    void changes_data() {
        QTest::addColumn<Kitaplar>("degisen");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<std::vector<std::int64_t>>("bulunan");
        // The changes come with 12 before 11; the list need not be sorted, but the result must be.
        QTest::newRow("added at the end") << Kitaplar{{12, u("Kuş")}, {11, u("Kuşlar")}} << u("kuş")
                                          << std::vector<std::int64_t>{2, 11, 12};
        QTest::newRow("added in the middle and before all")
            << Kitaplar{{5, u("Kuş")}, {1, u("Kuş")}} << u("kuş")
            << std::vector<std::int64_t>{1, 2, 5};
        QTest::newRow("title changed")
            << Kitaplar{{2, u("Yol")}} << u("kuş") << std::vector<std::int64_t>{};
        QTest::newRow("title changed, found by the new one")
            << Kitaplar{{4, u("Göç Yolu")}} << u("yol") << std::vector<std::int64_t>{4, 6};
        QTest::newRow("deleted") << Kitaplar{{6, std::nullopt}} << u("yol")
                                 << std::vector<std::int64_t>{};
        // No value takes the book out of the index, while an empty title keeps it in: book 10 is
        // still listed for the empty search, book 2 is not.
        QTest::newRow("title emptied to none")
            << Kitaplar{{2, std::nullopt}} << QString() << std::vector<std::int64_t>{4, 6, 10};
        QTest::newRow("book without a title gains one")
            << Kitaplar{{3, u("Deniz")}} << QString() << std::vector<std::int64_t>{2, 3, 4, 6, 10};
        QTest::newRow("unknown book deleted")
            << Kitaplar{{7, std::nullopt}} << QString() << std::vector<std::int64_t>{2, 4, 6, 10};
        // Book 2 goes, 4 gains "yol" with its new title, 1 comes in ahead of all, and 20 is added
        // but holds only "kuş". With the untouched 6 that leaves 1, 4 and 6.
        QTest::newRow("all at once")
            << Kitaplar{{2, std::nullopt}, {4, u("Kuş Yolu")}, {20, u("Kuş")}, {1, u("yol")}}
            << u("yol") << std::vector<std::int64_t>{1, 4, 6};
    }
    void changes() {
        QFETCH(Kitaplar, degisen);
        QFETCH(QString, metin);
        QFETCH(std::vector<std::int64_t>, bulunan);
        arama::BaslikDizini dizin;
        dizin.sonaEkle(2, u("Kuş"));
        dizin.sonaEkle(4, u("Dağ"));
        dizin.sonaEkle(6, u("Uzun Yol"));
        dizin.sonaEkle(10, u(""));
        dizin.degistir(degisen);
        QCOMPARE(dizin.ara(metin), bulunan);
        // Every title is still where the scan expects it.
        const std::vector<std::int64_t> hepsi = dizin.ara(QString());
        // Sorted order alone would not show a lost or repeated entry, so the index's own count is
        // compared with the number of titles the empty search finds, whatever text the row looked
        // for.
        QVERIFY(std::is_sorted(hepsi.begin(), hepsi.end()));
        QCOMPARE(dizin.kitapSayisi(), hepsi.size());
    }

    // Numbers beyond four bytes (any tool may write them) keep their value and order.
    void largeBookNumbers() {
        arama::BaslikDizini dizin;
        dizin.sonaEkle(7, u("Kuş"));
        // 5000000000 is above 2^32 and would come back as 705032704 if cut to four bytes; -3 would
        // sort last if read as unsigned.
        dizin.degistir({{5000000000LL, u("Kuş")}, {-3, u("Kuş")}});
        QCOMPARE(dizin.ara(u("kuş")), (std::vector<std::int64_t>{-3, 7, 5000000000LL}));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(AramaKuraliTest)
#include "tst_arama.moc"
