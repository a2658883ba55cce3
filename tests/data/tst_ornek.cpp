// The sample library: what the rest of the program relies on when it reads it.
#include "data/ornek.h"
#include "data/parola.h"
#include "data/tarih.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "testsupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

namespace {

// Builds sample libraries with ornek::ekle in temporary databases and reads them back through SQL
// to check their counts, links, dates, staff accounts and rollback. One default sample is made in
// initTestCase and shared by several tests, which only read it; tests that need another size, seed
// or starting state open a database of their own. tutarliMi holds the checks that do not depend on
// size, so the default sample and the odd-sized ones both pass through it. "Today" is fixed here
// and handed to the generator, so the age limits checked below do not move with the clock.
const QDate kBugun(2024, 5, 20);
// Given to each ornek::ekle call here, so this one text must verify against the hash of every
// staff member in the shared sample.
const QString kParola = QStringLiteral("Gizli-Şifre 42");

using Satirlar = QList<QVariantList>;

// A date the sample wrote: the written form alone (dd.mm.yyyy), though the reader
// takes typed forms too.
QDate yazili(const QString& metin) {
    // A text that normalising would change was not in the written form. The failure is thrown
    // because QVERIFY leaves by a plain return, which a function returning a date cannot use.
    if (tarih::duzelt(metin) != metin)
        throw db::Error(QStringLiteral("'%1' gg.aa.yyyy biçiminde değil").arg(metin));
    return tarih::coz(metin);
}

// Copies the whole result into memory, so callers can loop over it while running other statements.
// Values stay QVariant, which keeps NULL apart from 0 and from empty text.
Satirlar oku(db::Connection& c, const QString& sql, const QVariantList& degerler = {}) {
    QSqlQuery q = db::runStatement(&c, sql, {}, degerler);
    Satirlar out;
    while (q.next()) {
        QVariantList satir;
        for (int i = 0; i < q.record().count(); ++i)
            satir << q.value(i);
        out << satir;
    }
    return out;
}

int sayi(db::Connection& c, const QString& sql) {
    // value(0) gives a default-made element when the index is out of range, so a query without
    // rows counts as 0 instead of failing on an index.
    return oku(c, sql).value(0).value(0).toInt();
}

// A sample in its own temporary database.
struct Ornek {
    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, the database under it after.
    TestDb dosya;
    db::Connection baglanti;
    QList<ornek::Personel> personel;

    explicit Ornek(const ornek::Boyut& boyut = {}, quint32 tohum = 1) {
        baglanti.Open(dosya.path());
        // The returned staff list is kept so that personelRolleriVeParolalar can compare it with
        // the rows actually stored.
        personel = ornek::ekle(baglanti, boyut, kParola, kBugun, tohum);
    }
};

// Every table but the password hashes, whose salt is random by design.
QStringList dokum(db::Connection& c) {
    // Becomes one line of text per row, in a fixed table order and sorted by number, so two dumps
    // are equal only if the rows match one by one.
    QStringList out;
    const QString sorgular[] = {
        QStringLiteral("SELECT * FROM kategori ORDER BY no"),
        QStringLiteral("SELECT * FROM kitap ORDER BY no"),
        QStringLiteral("SELECT * FROM uye ORDER BY no"),
        QStringLiteral("SELECT no, ad_soyad, gorev, tc_no, telefon_no, adres, nick, giris_tarih "
                       "FROM personel ORDER BY no"),
        QStringLiteral("SELECT * FROM islem ORDER BY no")};
    for (const QString& sql : sorgular)
        for (const QVariantList& satir : oku(c, sql)) {
            // NULL gets its own mark because toString() would turn it into empty text, and a book
            // never lent (durum NULL) must not look like one with an empty value.
            QStringList alanlar;
            for (const QVariant& v : satir)
                alanlar << (v.isNull() ? QStringLiteral("<NULL>") : v.toString());
            out << alanlar.join(QLatin1Char('|'));
        }
    return out;
}

} // namespace

// QtTest runs initTestCase before the other slots, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TstOrnek : public QObject {
    Q_OBJECT

private:
    // Empty until initTestCase has run; c() dereferences it unchecked, so it may be used only from
    // the test slots that follow.
    std::unique_ptr<Ornek> varsayilan_;
    db::Connection& c() { return varsayilan_->baglanti; }

    // Properties every sample has, whatever its size.
    void tutarliMi(db::Connection& c, const ornek::Boyut& boyut) {
        // A failed check returns from this function alone, not from the calling slot, so callers
        // keep this call as their last step.
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM kategori")), boyut.kategori);
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM kitap")), boyut.kitap);
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM uye")), boyut.uye);
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM islem")), boyut.islem);
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(DISTINCT ad) FROM kategori")),
                 boyut.kategori);

        // Lend status against the loans: 1 with exactly one open loan, 0 with loans all
        // returned, no value for a book never lent.
        const Satirlar durumlar = oku(
            c, QStringLiteral("SELECT k.no, k.durum, count(i.no), "
                              "coalesce(sum(CASE WHEN i.iade_tarih = '0' THEN 1 ELSE 0 END), 0) "
                              "FROM kitap k LEFT JOIN islem i ON i.kitap_no = k.no "
                              "GROUP BY k.no, k.durum"));
        QCOMPARE(durumlar.size(), boyut.kitap);
        for (const QVariantList& r : durumlar) {
            const int odunc = r[2].toInt();
            const int acik = r[3].toInt();
            const QString neden =
                QStringLiteral("kitap %1: durum %2, %3 ödünç, %4 açık")
                    .arg(r[0].toString(), r[1].isNull() ? "NULL" : r[1].toString())
                    .arg(odunc)
                    .arg(acik);
            // With at most one open loan, acik itself is the expected durum: three loans with one
            // open give 1, three returned give 0. NULL is tested separately below, since toInt()
            // would read it as 0 and let it pass for a returned book.
            QVERIFY2(acik <= 1, qPrintable(neden));
            if (odunc == 0)
                QVERIFY2(r[1].isNull(), qPrintable(neden));
            else
                QVERIFY2(!r[1].isNull() && r[1].toInt() == acik, qPrintable(neden));
        }

        // Shelf codes: category number, then the book's ordinal within its category.
        QHash<int, int> sira;
        QSet<QString> raflar;
        const QSet<int> kategoriler = [&] {
            QSet<int> s;
            for (const QVariantList& r : oku(c, QStringLiteral("SELECT no FROM kategori")))
                s.insert(r[0].toInt());
            return s;
        }();
        for (const QVariantList& r :
             oku(c, QStringLiteral("SELECT no, kategori, raf FROM kitap ORDER BY no"))) {
            const int kategori = r[1].toInt();
            QVERIFY2(kategoriler.contains(kategori), qPrintable(r[0].toString()));
            // A category's counter starts at 0 when first looked up, so its first book gets 1. The
            // third book by number in category 2 must carry "2-3", which is why the rows are read
            // in order of no.
            const QString beklenen = QStringLiteral("%1-%2").arg(kategori).arg(++sira[kategori]);
            QCOMPARE(r[2].toString(), beklenen);
            QVERIFY2(!raflar.contains(beklenen), qPrintable(beklenen));
            raflar.insert(beklenen);
        }

        // Time: a loan starts after the book came in and the member registered, within
        // the last 18 months; it ends by today; loans of a book never overlap; loan
        // numbers follow their dates.
        const QDate ilkGun = kBugun.addMonths(-18);
        // End date of the latest loan seen for each book. An invalid date means that loan is still
        // open; a missing key means no loan has been seen yet.
        QHash<qlonglong, QDate> kitapSonu;
        QDate onceki;
        // Text in dd.mm.yyyy does not sort by time, so substr (counting from 1) takes it apart:
        // 20.05.2024 sorts as 2024, 05, 20. Loans thus come grouped by book and oldest first,
        // which the overlap check below needs. The inner joins drop a loan whose book or member is
        // missing.
        const Satirlar islemler =
            oku(c, QStringLiteral("SELECT i.no, i.islem_tarih, i.iade_tarih, k.giris_tarih, "
                                  "u.kayit_tarih, i.kitap_no, i.personel_no IN (SELECT no FROM "
                                  "personel) FROM islem i JOIN kitap k ON k.no = i.kitap_no "
                                  "JOIN uye u ON u.no = i.uye_no ORDER BY i.kitap_no, "
                                  "substr(i.islem_tarih, 7, 4), substr(i.islem_tarih, 4, 2), "
                                  "substr(i.islem_tarih, 1, 2), i.no"));
        QCOMPARE(islemler.size(), boyut.islem); // every loan names a book and a member
        for (const QVariantList& r : islemler) {
            const QString neden = QStringLiteral("işlem %1").arg(r[0].toString());
            const QDate verilis = yazili(r[1].toString());
            const bool acik = r[2].toString() == QLatin1String("0");
            const QDate iade = acik ? QDate() : yazili(r[2].toString());
            QVERIFY2(verilis >= ilkGun && verilis <= kBugun, qPrintable(neden));
            // A return on the day of lending is allowed.
            QVERIFY2(acik || (iade >= verilis && iade <= kBugun), qPrintable(neden));
            QVERIFY2(yazili(r[3].toString()) <= verilis, qPrintable(neden));
            QVERIFY2(yazili(r[4].toString()) <= verilis, qPrintable(neden));
            QVERIFY2(r[6].toBool(), qPrintable(neden));
            const qlonglong kitap = r[5].toLongLong();
            if (kitapSonu.contains(kitap)) {
                const QDate oncekiSon = kitapSonu.value(kitap);
                // The book's earlier loan never ended, so any later loan of it is an overlap.
                // Lending again on the very day of return passes the next check.
                QVERIFY2(oncekiSon.isValid(), qPrintable(neden + " (kitap hâlâ ödünçteyken)"));
                QVERIFY2(verilis >= oncekiSon, qPrintable(neden));
            }
            kitapSonu[kitap] = iade;
        }
        // A second pass in order of loan number, since the first one went book by book. Loans of
        // the same day may follow each other in any order.
        for (const QVariantList& r :
             oku(c, QStringLiteral("SELECT no, islem_tarih FROM islem ORDER BY no"))) {
            const QDate gun = yazili(r[1].toString());
            QVERIFY2(!onceki.isValid() || gun >= onceki, qPrintable(r[0].toString()));
            onceki = gun;
        }
    }

private slots:
    void initTestCase() { varsayilan_ = std::make_unique<Ornek>(); }

    // The size here must be the one Ornek uses by default, because the counts are compared with
    // it.
    void varsayilanBoyutTutarli() { tutarliMi(c(), ornek::Boyut{}); }

    void boyutlar_data() {
        QTest::addColumn<int>("kategori");
        QTest::addColumn<int>("kitap");
        QTest::addColumn<int>("uye");
        QTest::addColumn<int>("islem");
        // The loans of one book must follow one another: 40 of them share 547 days, under 14 days
        // each on average, and at least 39 must be returned.
        QTest::newRow("tek kitap çok ödünç") << 1 << 1 << 1 << 40;
        QTest::newRow("ödünçsüz") << 2 << 15 << 4 << 0;
        QTest::newRow("kitapsız") << 3 << 0 << 5 << 0;
        QTest::newRow("ad listesinden çok kategori") << 45 << 90 << 10 << 200;
        // An average of 45 loans per book, so about 12 days for each within the 18 months.
        QTest::newRow("az kitap çok ödünç") << 3 << 20 << 8 << 900;
    }
    void boyutlar() {
        QFETCH(int, kategori);
        QFETCH(int, kitap);
        QFETCH(int, uye);
        QFETCH(int, islem);
        const ornek::Boyut boyut{kategori, kitap, uye, islem};
        Ornek o(boyut, 3);
        tutarliMi(o.baglanti, boyut);
    }

    void oduncTurleriVeGecikmeIsareti() {
        // Every loan falls into one of these four groups, and the sample must contain all of them,
        // including overdue loans that do not carry the flag yet.
        int yeniAcik = 0, isaretli = 0, isaretsizEski = 0, iadeli = 0;
        for (const QVariantList& r :
             oku(c(),
                 QStringLiteral("SELECT no, islem_tarih, iade_tarih, gunu_dolan FROM islem"))) {
            const QString neden = QStringLiteral("işlem %1").arg(r[0].toString());
            // Counted from the day of lending: a loan of 06.05.2024 is 14 days old and not yet
            // late, one of 05.05.2024 is 15 and late.
            const int yas = static_cast<int>(yazili(r[1].toString()).daysTo(kBugun));
            const QVariant gecikme = r[3];
            if (r[2].toString() != QLatin1String("0")) {
                ++iadeli;
                QCOMPARE(gecikme.toString(), QStringLiteral("0"));
            } else if (gecikme.isNull()) {
                // The conditional picks which counter to raise; both are open loans without a
                // flag, told apart by age alone.
                ++(yas > 14 ? isaretsizEski : yeniAcik);
            } else {
                // Only an open loan past its 14 days carries the flag.
                QCOMPARE(gecikme.toString(), QStringLiteral("1"));
                QVERIFY2(yas > 14, qPrintable(neden));
                ++isaretli;
            }
        }
        QVERIFY(yeniAcik > 0);
        QVERIFY(isaretli > 0);
        QVERIFY(isaretsizEski > 0);
        QVERIFY2(iadeli > (yeniAcik + isaretli + isaretsizEski),
                 "ödünçlerin çoğu iade edilmiş olmalı");
    }

    void personelRolleriVeParolalar() {
        const Satirlar satirlar =
            oku(c(), QStringLiteral("SELECT nick, gorev, sifre FROM personel ORDER BY no"));
        // Checked first because the loop uses the same index in both lists. Comparing them by
        // position also requires that the returned order follows the staff numbers.
        QCOMPARE(satirlar.size(), varsayilan_->personel.size());
        QSet<int> roller;
        QSet<QString> nickler;
        for (int i = 0; i < satirlar.size(); ++i) {
            const QVariantList& r = satirlar[i];
            QCOMPARE(r[0].toString(), varsayilan_->personel[i].nick);
            QCOMPARE(r[1].toInt(), varsayilan_->personel[i].gorev);
            // The sample adds no one with gorev 1, the role the administrator has in the test
            // below.
            QVERIFY(r[1].toInt() == 2 || r[1].toInt() == 3);
            roller.insert(r[1].toInt());
            nickler.insert(r[0].toString());
            const QString sifre = r[2].toString();
            QVERIFY(sifre != kParola);
            QVERIFY(parola::ozetMi(sifre));
            QVERIFY(parola::dogrula(sifre, kParola));
        }
        QVERIFY(
            !parola::dogrula(satirlar.value(0).value(2).toString(), kParola + QLatin1Char('x')));
        QCOMPARE(roller, (QSet<int>{2, 3}));
        QCOMPARE(nickler.size(), satirlar.size());
    }

    // The set-up tool adds the administrator first, under any user name.
    void varOlanKullaniciAdinaDokunmaz() {
        TestDb dosya;
        dosya.exec(QStringLiteral("INSERT INTO personel (ad_soyad, gorev, nick, sifre) "
                                  "VALUES ('Yönetici', 1, 'yetkili1', 'x')"));
        db::Connection c;
        c.Open(dosya.path());
        const auto personel = ornek::ekle(c, ornek::Boyut{1, 2, 2, 3}, kParola, kBugun);
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM personel WHERE nick = 'yetkili1'")),
                 1);
        // The one account already there plus those just added: a shared nick would make the
        // distinct count smaller.
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(DISTINCT nick) FROM personel")),
                 personel.size() + 1);
        QCOMPARE(oku(c, QStringLiteral("SELECT sifre FROM personel WHERE nick = 'yetkili1'"))
                     .value(0)
                     .value(0)
                     .toString(),
                 QStringLiteral("x"));
    }

    void uyeBilgileriBicimli() {
        static const QRegularExpression telefon(QStringLiteral(R"(^05\d\d \d{3} \d{2} \d{2}$)"));
        QSet<QString> tcler;
        // UNION ALL keeps repeated rows, so the uniqueness check sees a number used twice, even
        // across members and staff; a plain UNION would merge identical rows.
        for (const QVariantList& r :
             oku(c(), QStringLiteral("SELECT tc_no, telefon_no, ad_soyad, "
                                     "adres, kayit_tarih FROM uye UNION ALL "
                                     "SELECT tc_no, telefon_no, ad_soyad, "
                                     "adres, giris_tarih FROM personel"))) {
            const QString tc = r[0].toString();
            QVERIFY2(tc.size() == 11 && tc[0] != QLatin1Char('0'), qPrintable(tc));
            int d[11];
            for (int i = 0; i < 11; ++i) {
                QVERIFY2(tc[i].isDigit(), qPrintable(tc));
                d[i] = tc[i].digitValue();
            }
            const int tek = d[0] + d[2] + d[4] + d[6] + d[8];
            const int cift = d[1] + d[3] + d[5] + d[7];
            // The tenth digit depends on the first nine. The difference can be negative and %
            // keeps the sign in C++, hence the added 10: tek 1 and cift 9 give -2, which becomes
            // 8. The eleventh digit is then (1 + 9 + 8) % 10 = 8.
            QVERIFY2(((tek * 7 - cift) % 10 + 10) % 10 == d[9], qPrintable(tc));
            QVERIFY2((tek + cift + d[9]) % 10 == d[10], qPrintable(tc));
            QVERIFY2(!tcler.contains(tc), qPrintable(tc));
            tcler.insert(tc);
            QVERIFY2(telefon.match(r[1].toString()).hasMatch(), qPrintable(r[1].toString()));
            QVERIFY(r[2].toString().contains(QLatin1Char(' ')));
            QVERIFY(!r[3].toString().isEmpty());
            QVERIFY(yazili(r[4].toString()) <= kBugun);
        }
    }

    void ayniTohumAyniVeri() {
        // Seed, size, day and password all equal those of the shared sample, so any difference
        // would come from the generator itself.
        Ornek ayni({}, 1);
        QCOMPARE(dokum(ayni.baglanti), dokum(c()));
        Ornek baska({}, 2);
        QVERIFY(dokum(baska.baglanti) != dokum(c()));
    }

    void gecersizBoyutReddedilir_data() {
        QTest::addColumn<int>("kategori");
        QTest::addColumn<int>("kitap");
        QTest::addColumn<int>("uye");
        QTest::addColumn<int>("islem");
        // Each row breaks one rule: a negative count, books without a category, loans without a
        // book, loans without a member.
        QTest::newRow("negatif") << 2 << -1 << 3 << 0;
        QTest::newRow("kategorisiz kitap") << 0 << 5 << 3 << 0;
        QTest::newRow("kitapsız ödünç") << 2 << 0 << 3 << 4;
        QTest::newRow("üyesiz ödünç") << 2 << 5 << 0 << 4;
    }
    void gecersizBoyutReddedilir() {
        QFETCH(int, kategori);
        QFETCH(int, kitap);
        QFETCH(int, uye);
        QFETCH(int, islem);
        TestDb dosya;
        db::Connection c;
        c.Open(dosya.path());
        QVERIFY_THROWS_EXCEPTION(
            db::Error, ornek::ekle(c, ornek::Boyut{kategori, kitap, uye, islem}, kParola, kBugun));
        // Some of the refused sizes ask for valid categories, so an empty table shows that nothing
        // was kept from them either.
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM kategori")), 0);
        QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM personel")), 0);
    }

    // A failure part way leaves nothing behind, not a library without loans.
    void yarimKalanEklemeGeriAlinir() {
        TestDb dosya;
        // Only the loans lose their table; rows for the other four can still be written before the
        // failure, so those four are counted afterwards.
        dosya.exec(QStringLiteral("DROP TABLE islem"));
        db::Connection c;
        c.Open(dosya.path());
        QVERIFY_THROWS_EXCEPTION(db::Error, ornek::ekle(c, ornek::Boyut{}, kParola, kBugun));
        for (const char* tablo : {"kategori", "kitap", "uye", "personel"})
            QCOMPARE(sayi(c, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tablo))),
                     0);
        // The connection is usable afterwards: no transaction was left open.
        db::runStatement(&c, QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"), {},
                         {1, QStringLiteral("Roman")});
        // Transactions do not nest, so starting one would fail if the failed call had left its own
        // open.
        QVERIFY(c.database().transaction());
        QVERIFY(c.database().rollback());
    }
};

// Needs no display, as the tests use no widgets. The moc file is included after it because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstOrnek)
#include "tst_ornek.moc"
