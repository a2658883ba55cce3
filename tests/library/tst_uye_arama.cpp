// The lending desk's member search, through the index of names kept in memory, on a file
// and on a server: the members a plain scan of every name finds, in the same order and
// with the same limit, and a member added, renamed or deleted by another desk (on a file
// by the engine's own shell, as any other tool would) is found or not at the next search.
#include "library/arama_katlama.h"
#include "library/odunc.h"
#include "library/uye_arama.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// The members as the desk found them before the index: every name read and folded, by
// number, at most `enCok`.
QList<int> duzTarama(db::Connection* baglanti, const QString& metin, int enCok) {
    QList<int> bulunan;
    const std::string desen = arama::katla(metin.trimmed());
    if (desen.empty())
        return bulunan;
    QSqlQuery q =
        db::runStatement(baglanti, QStringLiteral("SELECT no, ad_soyad FROM uye ORDER BY no"));
    while (db::nextRow(q) && bulunan.size() < enCok) {
        const QString ad = q.value(1).toString();
        if (!ad.isEmpty() && arama::icerir(arama::katla(ad), desen))
            bulunan << q.value(0).toInt();
    }
    return bulunan;
}

QList<int> nolar(const QList<odunc::Uye>& uyeler) {
    QList<int> n;
    for (const odunc::Uye& u : uyeler)
        n << u.no;
    return n;
}

} // namespace

class UyeAramaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> tdb;

    std::unique_ptr<db::Connection> baglan() const {
        auto c = std::make_unique<db::Connection>();
        if (tdb->server())
            c->OpenServer(tdb->server()->uri());
        else
            c->Open(tdb->path());
        return c;
    }

    // A statement of another desk: on a server a connection of its own, on a file the
    // engine's shell.
    void baskaMasa(const QString& sql) {
        if (!tdb->server()) {
            OtherProcess kabuk(tdb->path());
            kabuk.run(sql + QLatin1Char(';'));
            QCOMPARE(kabuk.lastErrors(), QString());
            return;
        }
        const QString ad = QStringLiteral("baska-masa");
        {
            QSqlDatabase vt = tdb->server()->open(ad);
            QSqlQuery q(vt);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(ad);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() {
        QString skip;
        tdb = engineDb(false, &skip);
        if (!tdb)
            QSKIP(qPrintable(skip));
        tdb->exec(QStringLiteral(
            "INSERT INTO uye (no, ad_soyad, telefon_no) VALUES (1, 'Şule Işık', '0555 1'), "
            "(2, 'Ömer Gök', '0555 2'), (3, 'Ali Veli', NULL), (4, 'İsmail Çelik', '0555 4'), "
            "(5, 'ismail kaya', '0555 5'), (6, '', '0555 6'), (7, NULL, '0555 7'), "
            "(8, 'ÂLİ Ûmran', '0555 8'), (9, 'IRMAK ılgın', '0555 9'), "
            "(10, 'Kemal Demir', '0555 10')"));
    }
    void cleanup() { tdb.reset(); }

    // What the index finds is what the plain scan finds, numbers and order, up to the
    // limit; each found member comes with the name and telephone as stored.
    void sameAsThePlainScan_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("enCok");
        QTest::addColumn<QList<int>>("beklenen");
        QTest::newRow("lower case") << "şule" << 10 << QList<int>{1};
        QTest::newRow("upper case, dotless I") << "IŞIK" << 10 << QList<int>{1};
        QTest::newRow("dotted i is not ı") << "irmak ILGIN" << 10 << QList<int>{};
        QTest::newRow("I is dotless ı") << "ırmak ILGIN" << 10 << QList<int>{9};
        QTest::newRow("dotted i is another letter") << "isik" << 10 << QList<int>{};
        QTest::newRow("İ is i") << "İSMAİL" << 10 << QList<int>{4, 5};
        QTest::newRow("I is not i") << "ISMAIL" << 10 << QList<int>{};
        QTest::newRow("circumflex folded") << "ali" << 10 << QList<int>{3, 8};
        QTest::newRow("inside a word") << "eli" << 10 << QList<int>{3, 4};
        QTest::newRow("across the blank") << "r g" << 10 << QList<int>{2};
        QTest::newRow("blanks around") << "  ali " << 10 << QList<int>{3, 8};
        QTest::newRow("wildcard") << "m_r" << 10 << QList<int>{2, 10};
        QTest::newRow("percent") << "ş%ış" << 10 << QList<int>{1};
        QTest::newRow("every named member") << "%" << 20 << QList<int>{1, 2, 3, 4, 5, 8, 9, 10};
        QTest::newRow("limit") << "e" << 3 << QList<int>{1, 2, 3};
        QTest::newRow("no limit") << "e" << 0 << QList<int>{};
        QTest::newRow("nothing") << "zzq" << 10 << QList<int>{};
        QTest::newRow("empty") << "" << 10 << QList<int>{};
        QTest::newRow("blanks only") << "   " << 10 << QList<int>{};
    }
    void sameAsThePlainScan() {
        QFETCH(QString, metin);
        QFETCH(int, enCok);
        QFETCH(QList<int>, beklenen);
        auto c = baglan();
        const QList<odunc::Uye> bulunan = odunc::uyeAra(c.get(), metin, enCok);
        QCOMPARE(nolar(bulunan), beklenen);
        QCOMPARE(nolar(bulunan), duzTarama(c.get(), metin, enCok));
        for (const odunc::Uye& u : bulunan) {
            const std::optional<odunc::Uye> kayitli = odunc::uye(c.get(), u.no);
            QVERIFY(kayitli);
            QCOMPARE(u.ad, kayitli->ad);
            QCOMPARE(u.telefon, kayitli->telefon);
        }
    }

    // More members found than one read of rows brings: the first `enCok` by number.
    void manyFound() {
        tdb->exec(QStringLiteral(
            "INSERT INTO uye (no, ad_soyad) SELECT 100 + a.n * 10 + b.n, 'Üye' FROM (SELECT 0 "
            "AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
            "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION "
            "ALL SELECT 9) AS a, (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL "
            "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT "
            "7 UNION ALL SELECT 8 UNION ALL SELECT 9) AS b"));
        auto c = baglan();
        for (int enCok : {30, 75, 200}) {
            const QList<int> bulunan = nolar(odunc::uyeAra(c.get(), QStringLiteral("ÜYE"), enCok));
            QCOMPARE(bulunan.size(), std::min(enCok, 100));
            QCOMPARE(bulunan, duzTarama(c.get(), QStringLiteral("ÜYE"), enCok));
        }
    }

    // A search, another desk's change, a search again on the same connection: the second
    // finds what a plain scan finds now.
    void changeByAnotherDesk_data() {
        QTest::addColumn<QString>("degisiklik");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QList<int>>("once");
        QTest::addColumn<QList<int>>("sonra");
        QTest::newRow("added") << "INSERT INTO uye (no, ad_soyad) VALUES (20, 'Şükrü Işıklı')"
                               << "ışık" << QList<int>{1} << QList<int>{1, 20};
        QTest::newRow("added before the others")
            << "INSERT INTO uye (no, ad_soyad) VALUES (0, 'Işıl Şen')"
            << "ışı" << QList<int>{1} << QList<int>{0, 1};
        QTest::newRow("renamed to match") << "UPDATE uye SET ad_soyad = 'Kemal Işık' WHERE no = 10"
                                          << "ışık" << QList<int>{1} << QList<int>{1, 10};
        QTest::newRow("renamed away") << "UPDATE uye SET ad_soyad = 'Şule Demir' WHERE no = 1"
                                      << "ışık" << QList<int>{1} << QList<int>{};
        QTest::newRow("name emptied")
            << "UPDATE uye SET ad_soyad = '' WHERE no = 1"
            << "%" << QList<int>{1, 2, 3, 4, 5, 8, 9, 10} << QList<int>{2, 3, 4, 5, 8, 9, 10};
        QTest::newRow("name given") << "UPDATE uye SET ad_soyad = 'Yeni Işık' WHERE no = 7"
                                    << "ışık" << QList<int>{1} << QList<int>{1, 7};
        QTest::newRow("renumbered") << "UPDATE uye SET no = 30 WHERE no = 1"
                                    << "ışık" << QList<int>{1} << QList<int>{30};
        QTest::newRow("deleted") << "DELETE FROM uye WHERE no = 4"
                                 << "ismail" << QList<int>{4, 5} << QList<int>{5};
        QTest::newRow("all deleted") << "DELETE FROM uye"
                                     << "e" << QList<int>{1, 2, 3, 4, 10} << QList<int>{};
        QTest::newRow("telephone changed") << "UPDATE uye SET telefon_no = '0000' WHERE no = 2"
                                           << "ömer" << QList<int>{2} << QList<int>{2};
    }
    void changeByAnotherDesk() {
        QFETCH(QString, degisiklik);
        QFETCH(QString, metin);
        QFETCH(QList<int>, once);
        QFETCH(QList<int>, sonra);
        auto c = baglan();
        QCOMPARE(nolar(odunc::uyeAra(c.get(), metin, 30)), once);
        baskaMasa(degisiklik);
        const QList<odunc::Uye> bulunan = odunc::uyeAra(c.get(), metin, 30);
        QCOMPARE(nolar(bulunan), sonra);
        QCOMPARE(nolar(bulunan), duzTarama(c.get(), metin, 30));
        if (!bulunan.isEmpty())
            QCOMPARE(bulunan.first().telefon, odunc::uye(c.get(), bulunan.first().no)->telefon);
    }

    // Two connections on the same database keep an index each: a change through one is
    // found through the other, and a connection closed and opened on another database
    // does not answer from the first one's names.
    void indexPerConnection() {
        auto a = baglan();
        auto b = baglan();
        QCOMPARE(nolar(odunc::uyeAra(a.get(), QStringLiteral("ışık"), 30)), QList<int>{1});
        QCOMPARE(nolar(odunc::uyeAra(b.get(), QStringLiteral("ışık"), 30)), QList<int>{1});
        db::runWrite(a.get(), QStringLiteral("UPDATE uye SET ad_soyad = 'Ayşe Işık' WHERE no = 2"));
        QCOMPARE(nolar(odunc::uyeAra(b.get(), QStringLiteral("ışık"), 30)), (QList<int>{1, 2}));
        QCOMPARE(nolar(odunc::uyeAra(a.get(), QStringLiteral("ışık"), 30)), (QList<int>{1, 2}));
        if (tdb->server())
            return;
        TestDb baska;
        baska.exec(QStringLiteral("INSERT INTO uye (no, ad_soyad) VALUES (5, 'Işık Baş')"));
        a->Open(baska.path());
        QCOMPARE(nolar(odunc::uyeAra(a.get(), QStringLiteral("ışık"), 30)), QList<int>{5});
    }
};

QTEST_GUILESS_MAIN(UyeAramaTest)
#include "tst_uye_arama.moc"
