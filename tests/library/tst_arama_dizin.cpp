// The index of folded titles: one scan of its buffer per search, and book-number order
// kept through changes.
#include "library/arama_dizin.h"
#include "platform/db/error.h"

#include <QTest>

using Kitaplar = std::vector<std::pair<std::int64_t, std::optional<QString>>>;
Q_DECLARE_METATYPE(std::vector<std::int64_t>)

namespace {
// Decodes UTF-8 explicitly so that letters such as ı, ş and ğ reach the index as single
// characters, which the case folding and the underscore wildcard rows depend on.
QString u(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// Each slot ending in _data fills a table and Qt Test runs the slot of the same name once per row.
// Every run builds its own index, so no row sees what another one changed.
class AramaDizinTest : public QObject {
    Q_OBJECT

private slots:
    // Hits are found through one scan of the whole buffer: each title once, in book
    // order, whether hits lie next door or far apart, at a title's start or its end.
    void scanFindsEachTitleOnce_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<std::vector<std::int64_t>>("bulunan");
        QTest::newRow("empty text: every title, the empty one too")
            << QString() << std::vector<std::int64_t>{1, 2, 3, 5, 8, 9};
        QTest::newRow("letter in most titles")
            << u("a") << std::vector<std::int64_t>{1, 3, 5, 8, 9};
        // "anan ana" holds the text at offsets 0 and 5, yet book 1 must be listed once.
        QTest::newRow("text twice in one title") << u("ana") << std::vector<std::int64_t>{1, 8};
        QTest::newRow("first title start") << u("anan") << std::vector<std::int64_t>{1};
        QTest::newRow("last title end") << u("sonda") << std::vector<std::int64_t>{9};
        // "Ka" ends in the letter that "Ana Yurdu", the next title added, begins with. Were the
        // two searched as one unbroken run, "aa" would be found where they meet.
        QTest::newRow("never across two titles") << u("aa") << std::vector<std::int64_t>{};
        QTest::newRow("case folded") << u("IŞIK") << std::vector<std::int64_t>{3};
        QTest::newRow("percent alone: the empty title too")
            << u("%") << std::vector<std::int64_t>{1, 2, 3, 5, 8, 9};
        // Each underscore stands for one character, so a title needs at least five: "Ka" drops
        // out, while "anan ana" with its eight stays.
        QTest::newRow("underscores only") << u("_____") << std::vector<std::int64_t>{1, 3, 8, 9};
        // The underscore takes the place of ş in the folded "ışık".
        QTest::newRow("wildcard with a rare part") << u("ı_ık") << std::vector<std::int64_t>{3};
    }
    void scanFindsEachTitleOnce() {
        QFETCH(QString, metin);
        QFETCH(std::vector<std::int64_t>, bulunan);
        arama::BaslikDizini dizin;
        // Numbers must rise from call to call. The gaps after 3 and 5 make a title's position
        // differ from its book number, so returning one for the other would fail.
        dizin.sonaEkle(1, u("anan ana"));
        dizin.sonaEkle(2, u(""));
        dizin.sonaEkle(3, u("Işık ve Ayna"));
        dizin.sonaEkle(5, u("Ka"));
        dizin.sonaEkle(8, u("Ana Yurdu"));
        dizin.sonaEkle(9, u("en sonda"));
        QCOMPARE(dizin.ara(metin), bulunan);
    }

    void outOfOrderAppendRefused() {
        arama::BaslikDizini dizin;
        dizin.sonaEkle(5, u("a"));
        // An equal number is refused just like a smaller one, and the search below shows that
        // neither failed call left a title behind.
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
        // The batch itself need not be sorted: 12 comes before 11 here, and the result is still
        // ascending.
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
        QTest::newRow("title emptied to none")
            << Kitaplar{{2, std::nullopt}} << QString() << std::vector<std::int64_t>{4, 6, 10};
        QTest::newRow("book without a title gains one")
            << Kitaplar{{3, u("Deniz")}} << QString() << std::vector<std::int64_t>{2, 3, 4, 6, 10};
        QTest::newRow("unknown book deleted")
            << Kitaplar{{7, std::nullopt}} << QString() << std::vector<std::int64_t>{2, 4, 6, 10};
        // Book 2 goes, 4 is renamed into a match, 20 is added without matching and 1 lands in
        // front; 6 matches untouched, which gives 1, 4, 6.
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
        QVERIFY(std::is_sorted(hepsi.begin(), hepsi.end()));
        // A book still counted but no longer reachable by the scan, or the reverse, would make
        // these two differ.
        QCOMPARE(dizin.kitapSayisi(), hepsi.size());
    }

    // Numbers beyond four bytes (any tool may write them) keep their value and order.
    void largeBookNumbers() {
        arama::BaslikDizini dizin;
        dizin.sonaEkle(7, u("Kuş"));
        // Cut to 32 bits, 5000000000 would come back as 705032704; compared as unsigned, -3 would
        // sort last instead of first.
        dizin.degistir({{5000000000LL, u("Kuş")}, {-3, u("Kuş")}});
        QCOMPARE(dizin.ara(u("kuş")), (std::vector<std::int64_t>{-3, 7, 5000000000LL}));
    }
};

QTEST_GUILESS_MAIN(AramaDizinTest)
#include "tst_arama_dizin.moc"
