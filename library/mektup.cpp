/*
 * Prepares reminder letters for members with overdue loans and records the ones that were issued.
 * Preparing only reads: it gathers the open loans already flagged overdue, groups them by member,
 * and sets each letter's level from the member's earlier letters. Members without an address or
 * written to too recently get no letter and are reported separately. Recording writes the letters
 * and the loans they name in one transaction. The newest letter number seen while preparing
 * travels with the result, and recording refuses when that number has changed since.
 */
#include "library/mektup.h"
#include "data/acik_odunc.h"
#include "data/tarih.h"
#include "library/ayarlar.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace mektup {

namespace {

// The value the marking pass writes into gunu_dolan. Loans it has not flagged yet get no letter,
// so it has to run before hazirla.
const QString kIsaretli = QStringLiteral("1");
const QString kAcik = acikodunc::isaret();

// Loans named per statement when a letter is recorded: one round trip for many rows,
// well under either engine's limit on the values of one statement.
constexpr int kDemet = 200;

// What the earlier letters of one member say.
struct Gecmis {
    // Starts at 0, so the first letter with a positive number replaces it.
    qint64 sonNo = 0; // the member's newest letter
    QString sonTarih;
    QHash<int, int> seviye; // loan -> the highest level a letter naming it had
};

} // namespace

// Any level other than the two named ones gets the plain reminder heading.
QString baslik(int seviye) {
    switch (seviye) {
    case IkinciUyari:
        return QStringLiteral("İKİNCİ UYARI");
    case SonUyari:
        return QStringLiteral("SON UYARI");
    default:
        return QStringLiteral("HATIRLATMA");
    }
}

// Counts only letters that will go out; members held back or without an address are not in this
// list.
int Hazirlik::sayi(int seviye) const {
    return static_cast<int>(
        std::count_if(mektuplar.begin(), mektuplar.end(),
                      [seviye](const Mektup& m) { return m.seviye == seviye; }));
}

// A number of 0 or below means no query and an empty name; an unknown number gives an empty name
// too.
QString personelAdi(db::Connection* baglanti, int personelNo) {
    if (personelNo <= 0)
        return {};
    QSqlQuery q = db::runStatement(
        baglanti, QStringLiteral("SELECT ad_soyad FROM personel WHERE no = ?"), {}, {personelNo});
    return db::nextRow(q) ? q.value(0).toString().simplified() : QString();
}

// Each query runs once for all members and the rows are matched in memory by member number, so the
// number of statements does not grow with the number of letters.
Hazirlik hazirla(db::Connection* baglanti, const QDateTime& simdi, const QString& imza) {
    Hazirlik h;
    h.tarih = simdi.date();
    h.kutuphane = ayarlar::kutuphaneAdi(baglanti);
    h.imza = imza.simplified();
    h.iadeGunu = ayarlar::mektupIadeGunu(baglanti);
    // Counted from the day of the letter: with 7 days, a letter of 1 March asks for the books by 8
    // March.
    h.iadeTarihi = h.tarih.addDays(h.iadeGunu);
    h.gecikmedeVerme = ayarlar::oduncKurallari(baglanti).gecikmedeVerme;
    const int araGunu = ayarlar::mektupAraGunu(baglanti);

    // Read first: a letter recorded after this is one these letters do not know of.
    {
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("SELECT coalesce(max(no), 0) FROM mektup"));
        // An empty table gives 0. kayitYaz runs the same query and compares the two, so both must
        // stay alike.
        h.sonKayit = db::nextRow(q) ? q.value(0).toLongLong() : 0;
    }

    // The members' earlier letters and the loans they named.
    QHash<int, Gecmis> gecmis;
    {
        // One row per letter and loan. The left join keeps a letter that names no loan, which
        // still counts as the member's latest. The subquery limits the read to members who have a
        // flagged open loan now.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT mektup.no, mektup.uye_no, mektup.tarih, mektup.seviye, "
                           "mektup_islem.islem_no FROM mektup LEFT JOIN mektup_islem ON "
                           "mektup_islem.mektup_no = mektup.no WHERE mektup.uye_no IN (SELECT "
                           "uye_no FROM islem WHERE gunu_dolan = ? AND iade_tarih = ?)"),
            {}, {kIsaretli, kAcik});
        while (db::nextRow(q)) {
            Gecmis& g = gecmis[q.value(1).toInt()];
            const qint64 no = q.value(0).toLongLong();
            // The rows come in no set order, so the newest letter is found by its number; further
            // rows of the same letter change nothing.
            if (no > g.sonNo) {
                g.sonNo = no;
                g.sonTarih = q.value(2).toString();
            }
            if (!q.value(4).isNull()) {
                // A loan seen for the first time starts at 0 here, and the highest level of any
                // letter naming it remains.
                int& s = g.seviye[q.value(4).toInt()];
                s = std::max(s, q.value(3).toInt());
            }
        }
    }

    // The flagged open loans, by member; the identity number is not even read.
    struct Uye {
        // The phone is kept beside the letter because only the list of members without an address
        // uses it.
        Mektup mektup;
        QString telefon;
    };
    std::vector<Uye> uyeler;
    {
        // Holds positions in the vector rather than pointers, since growing the vector moves its
        // elements.
        QHash<int, std::size_t> yeri;
        // A loan whose book record is gone still appears, with empty title and author; a loan
        // whose member record is gone is dropped by the inner join.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT islem.no, islem.uye_no, islem.kitap_no, islem.islem_tarih, "
                           "kitap.ad, kitap.yazar, uye.ad_soyad, uye.adres, uye.telefon_no FROM "
                           "islem JOIN uye ON uye.no = islem.uye_no LEFT JOIN kitap ON kitap.no "
                           "= islem.kitap_no WHERE islem.gunu_dolan = ? AND islem.iade_tarih = ? "
                           "ORDER BY islem.uye_no, islem.no"),
            {}, {kIsaretli, kAcik});
        while (db::nextRow(q)) {
            const int uyeNo = q.value(1).toInt();
            auto it = yeri.constFind(uyeNo);
            if (it == yeri.constEnd()) {
                Uye u;
                u.mektup.uyeNo = uyeNo;
                u.mektup.adSoyad = q.value(6).toString().simplified();
                u.mektup.adres = q.value(7).toString().trimmed();
                u.telefon = q.value(8).toString().simplified();
                uyeler.push_back(std::move(u));
                it = yeri.insert(uyeNo, uyeler.size() - 1);
            }
            Kitap k;
            k.islemNo = q.value(0).toInt();
            k.kitapNo = q.value(2).toInt();
            k.ad = q.value(4).toString().simplified();
            k.yazar = q.value(5).toString().simplified();
            k.verildi = q.value(3).toString().trimmed();
            try {
                k.gun = tarih::gunFarki(k.verildi, simdi);
            } catch (const db::Error&) {
                k.gun = -1; // printed as unknown; the date is printed as it is
            }
            uyeler[*it].mektup.kitaplar.push_back(std::move(k));
        }
    }

    // Names in Turkish alphabetical order (the engines compare bytes, which puts Ç after
    // Z), then numbers.
    QCollator harfSirasi{QLocale(QLocale::Turkish, QLocale::Turkey)};
    // Sorting moves the entries, so the positions in yeri no longer fit; that map has gone out of
    // scope by now.
    std::sort(uyeler.begin(), uyeler.end(), [&](const Uye& a, const Uye& b) {
        if (const int c = harfSirasi.compare(a.mektup.adSoyad, b.mektup.adSoyad))
            return c < 0;
        return a.mektup.uyeNo < b.mektup.uyeNo;
    });

    for (Uye& u : uyeler) {
        Mektup& m = u.mektup;
        // Decided before the earlier letters are looked at, so such a member is listed with a
        // phone number and a book count even if a recent letter exists.
        if (m.adres.isEmpty()) {
            h.adressiz.push_back(
                {m.uyeNo, m.adSoyad, u.telefon, static_cast<int>(m.kitaplar.size())});
            continue;
        }
        const auto g = gecmis.constFind(m.uyeNo);
        // Only loans still flagged and open count, so a past letter about books since returned
        // does not raise the level. If loan 12 was named at level 1 and loan 15 never, the highest
        // is 1 and the new letter, naming both, asks for level 2.
        int enYuksek = 0;
        if (g != gecmis.constEnd())
            for (const Kitap& k : m.kitaplar)
                enYuksek = std::max(enYuksek, g->seviye.value(k.islemNo, 0));
        if (enYuksek > 0) {
            // A later letter about the same books waits for the set days.
            int gecen = araGunu;
            try {
                // Measured from the member's newest letter, whichever loans that one named.
                gecen = tarih::gunFarki(g->sonTarih, simdi);
            } catch (const db::Error&) {
                // an unreadable day of the last letter does not hold the next one back
            }
            // With a wait of 7 days, a letter 5 days old holds this one back and one 7 days old
            // does not. Each member held back counts once, however many books they have.
            if (gecen < araGunu) {
                ++h.bekleyen;
                continue;
            }
            // Stops at the last level, so later letters repeat the final warning.
            m.seviye = std::min<int>(enYuksek + 1, SonUyari);
        }
        h.mektuplar.push_back(std::move(m));
    }
    return h;
}

namespace {

// The transaction opens before the check, so no other desk can record a letter between the
// comparison and the inserts. An exception on the way leaves without reaching the commit.
void kayitYaz(db::Connection* baglanti, const Hazirlik& h) {
    db::WriteTransaction tx(baglanti);
    {
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("SELECT coalesce(max(no), 0) FROM mektup"));
        const qint64 son = db::nextRow(q) ? q.value(0).toLongLong() : 0;
        // If the letters were prepared when 41 was the newest and another desk has since recorded
        // 42, the levels and waits worked out here may be out of date.
        if (son != h.sonKayit)
            throw db::Error(QStringLiteral(
                "Bu mektuplar hazırlandıktan sonra başka bir masa da mektup kaydetti; aynı "
                "mektuplar iki kez gönderilmesin diye kaydedilmedi. Mektupları yeniden "
                "hazırlayın."));
    }
    // The day the letters were prepared, not the day they are recorded; hazirla later measures the
    // wait from it.
    const QString gun = tarih::metin(h.tarih);
    std::vector<std::pair<qint64, int>> adlar; // letter, loan
    for (const Mektup& m : h.mektuplar) {
        // Inserted one at a time because the loan rows below need the number the database gives
        // each letter.
        const QList<QVariantList> no = db::runWrite(
            baglanti,
            QStringLiteral("INSERT INTO mektup (uye_no, tarih, seviye) VALUES (?, ?, ?) "
                           "RETURNING no"),
            {}, {m.uyeNo, gun, m.seviye});
        if (no.isEmpty() || no.first().isEmpty())
            throw db::Error(QStringLiteral("Mektubun numarası okunamadı."));
        const qint64 mektupNo = no.first().first().toLongLong();
        for (const Kitap& k : m.kitaplar)
            adlar.emplace_back(mektupNo, k.islemNo);
    }
    // Writes the pairs in batches: 450 pairs go as 200, 200 and 50. Each pair binds two values, so
    // a statement carries at most 400.
    for (std::size_t bas = 0; bas < adlar.size(); bas += kDemet) {
        const std::size_t son = std::min(adlar.size(), bas + kDemet);
        QVariantList degerler;
        degerler.reserve(static_cast<qsizetype>(2 * (son - bas)));
        for (std::size_t i = bas; i < son; ++i)
            degerler << adlar[i].first << adlar[i].second;
        // One "(?, ?)" per pair, in the order the values were added above.
        QStringList yerler(static_cast<qsizetype>(son - bas), QStringLiteral("(?, ?)"));
        db::runWrite(baglanti,
                     QStringLiteral("INSERT INTO mektup_islem (mektup_no, islem_no) VALUES %1")
                         .arg(yerler.join(QStringLiteral(", "))),
                     {}, degerler);
    }
    tx.Commit();
}

} // namespace

// With no letters it returns before opening a transaction. Otherwise any database error is passed
// on with a text telling the user that none of the letters were recorded.
void kaydet(db::Connection* baglanti, const Hazirlik& hazirlik) {
    if (hazirlik.mektuplar.empty())
        return;
    try {
        kayitYaz(baglanti, hazirlik);
    } catch (const db::Error& e) {
        throw db::Error(
            QStringLiteral("Mektuplar kaydedilemedi; hiçbiri kaydedilmedi: %1").arg(e.message()));
    }
}

} // namespace mektup
