/*
 * Fills a library database with made-up categories, books, members, staff and loans. ekle draws
 * from one seeded generator and plans the dates and loans in memory as day numbers and list
 * positions. It then inserts the parent rows first and collects the numbers the database gave
 * them, so that the loans, written last, can refer to real rows. Draws share the generator's
 * state, so adding, dropping or moving one changes what is drawn after it. personeli is separate:
 * it reads staff names and roles back from an existing database file.
 */
#include "data/ornek.h"
#include "data/acik_odunc.h"
#include "data/parola.h"
#include "data/tarih.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/sqlite/dosya.h"
#include "platform/db/statement.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace ornek {

namespace {

// Days are counted from a fixed origin before every date the sample uses, so a date
// is a small integer and its text is looked up, not formatted per row.
constexpr int kGecmis = 11 * 366; // books enter up to ten years back
// In days. An open loan is drawn as new at 0 to 13 days old and as old from 15 up, and the late
// flag is set only when its final age is above this limit.
constexpr int kGecikmeSiniri = 14;

// Draws from mt19937 only: its output is fixed by the standard, while the library's
// distributions and shuffle differ between implementations, and a seed must give the
// same library everywhere.
class Zar {
public:
    explicit Zar(quint32 tohum) : g_(tohum) {}
    // mt19937's result type may be wider than 32 bits on some platforms; the cast brings it to the
    // width that aralik and buyuk count on.
    quint32 ham() { return static_cast<quint32>(g_()); }
    // lo..hi inclusive.
    int aralik(int lo, int hi) {
        // Scales the 32-bit draw by the size of the range and keeps the high half. For 0..99 the
        // size is 100, and a draw of 2147483648 (half of 2^32) gives 50. The product needs 64
        // bits, and hi must not be below lo.
        const std::uint64_t genislik = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<int>((static_cast<std::uint64_t>(ham()) * genislik) >> 32);
    }
    int yuzde() { return aralik(0, 99); }
    // Joins two draws, because sums of loan weights can exceed 32 bits. The remainder requires ust
    // above zero; ekle calls this only when there are books, and each of them adds a positive
    // weight.
    std::uint64_t buyuk(std::uint64_t ust) { // 0..ust-1
        const std::uint64_t r = (static_cast<std::uint64_t>(ham()) << 32) | ham();
        return r % ust;
    }
    // The list must not be empty, since index 0 is read even then. The reference returned points
    // into the caller's list.
    template <typename T> const T& sec(std::span<const T> liste) {
        return liste[static_cast<std::size_t>(aralik(0, static_cast<int>(liste.size()) - 1))];
    }
    // Fisher-Yates from the back: each position is swapped with one at or before it, so lists of
    // zero or one element use no draw.
    template <typename T> void karistir(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[static_cast<std::size_t>(aralik(0, static_cast<int>(i) - 1))]);
    }

private:
    // Advanced by each draw, which is why a Zar is passed by reference: a copy would repeat the
    // same values.
    std::mt19937 g_;
};

using Liste = std::span<const char* const>;

// Reads the bytes of the literals as UTF-8, so the Turkish letters in the tables depend on the
// source being compiled with that encoding.
QString u8(const char* metin) {
    return QString::fromUtf8(metin);
}
QString sec(Zar& zar, Liste liste) {
    return u8(zar.sec(liste));
}

// New categories take these names in this order, not by chance. The names also link to kKaliplar
// by their text, so renaming one here without changing it there loses its special titles.
constexpr const char* kKategoriler[] = {
    "Roman",   "Tarih",      "Bilim", "Çocuk",     "Şiir",   "Felsefe",     "Öykü",
    "Gençlik", "Biyografi",  "Sanat", "Psikoloji", "Gezi",   "Deneme",      "Ekonomi",
    "Sağlık",  "Bilgisayar", "Hukuk", "Eğitim",    "Mutfak", "Din ve İnanç"};

constexpr const char* kSifatlar[] = {
    "Kayıp",  "Sessiz", "Uzak",      "Son",    "Eski",   "Kırık",    "Gizli",
    "Yalnız", "Mavi",   "Derin",     "Küçük",  "Büyük",  "Karanlık", "Işıklı",
    "Sisli",  "Yeşil",  "Beyaz",     "Çılgın", "Soğuk",  "Sıcak",    "Görünmez",
    "Şaşkın", "Gümüş",  "Unutulmuş", "Yorgun", "Öfkeli", "Ürkek",    "İnce"};

constexpr const char* kIsimler[] = {
    "Deniz",   "Şehir",  "Bahçe", "Yol",   "Ada",      "Köprü", "Ev",      "Orman",
    "Yıldız",  "Rüzgâr", "Gölge", "Ayna",  "Kuş",      "Nehir", "Kapı",    "Mektup",
    "Düş",     "Gece",   "Sabah", "Çınar", "Sokak",    "Dağ",   "Gökyüzü", "Saat",
    "Pencere", "Şarkı",  "Göç",   "İz",    "Yolculuk", "Çiçek", "Ülke",    "Işık"};

constexpr const char* kTamlayanlar[] = {
    "Denizin",     "Şehrin",      "Zamanın",     "Rüzgârın",   "Gecenin", "Dağların",
    "Yıldızların", "Kalbin",      "Ormanın",     "Sokakların", "Köyün",   "İstanbul'un",
    "Ankara'nın",  "Çocukluğun",  "Sessizliğin", "Işığın",     "Suyun",   "Ateşin",
    "Toprağın",    "Göçmenlerin", "Öğretmenin",  "Şairin",     "Ülkenin", "Kuşların"};

constexpr const char* kTamlananlar[] = {
    "Sesi",  "Sırrı",   "Işığı",  "Yolu",     "Gölgesi", "Hikâyesi", "Şarkısı",
    "Rengi", "Kokusu",  "Sonu",   "Düşü",     "Kapısı",  "Haritası", "Çığlığı",
    "Yüzü",  "Belleği", "Öyküsü", "Hatırası", "Günlüğü", "Dönüşü",   "İzleri"};

// Forms a title takes in some categories, besides the general ones.
struct KategoriKalibi {
    // Compared as the beginning of the category's name, so that a numbered repeat such as "Tarih
    // 2" still takes the forms of "Tarih".
    const char* kategori;
    const char* kalip; // %1: a noun in the genitive, %2: a bare noun
};
constexpr KategoriKalibi kKaliplar[] = {
    {"Tarih", "%1 Tarihi"},          {"Tarih", "Yüzyıllar Boyunca %2"},
    {"Bilim", "%1 Bilimi"},          {"Bilim", "Evren ve %2"},
    {"Çocuk", "Küçük %2 Masalları"}, {"Çocuk", "%1 Maceraları"},
    {"Şiir", "%2 Şiirleri"},         {"Şiir", "Bütün Şiirler: %2"},
    {"Felsefe", "%1 Felsefesi"},     {"Felsefe", "%2 Üzerine Düşünceler"},
    {"Gezi", "%2 Notları"},          {"Biyografi", "%1 Yaşamı"},
};

constexpr const char* kAdlar[] = {
    "Ahmet",  "Ayşe",    "Mehmet", "Fatma",    "Mustafa", "Zeynep",  "Emine",  "Hüseyin",
    "Elif",   "İbrahim", "Şule",   "Gülşen",   "Çağlar",  "Özge",    "Burak",  "Deniz",
    "Ebru",   "Hakan",   "Gökhan", "İlknur",   "Kemal",   "Leyla",   "Murat",  "Nazlı",
    "Oğuz",   "Pınar",   "Selim",  "Tuğba",    "Ümit",    "Yasemin", "Serkan", "Büşra",
    "Cem",    "Derya",   "Erdem",  "Feride",   "Gül",     "Hülya",   "Işıl",   "Tülay",
    "Çiğdem", "Doğan",   "Ömer",   "Süleyman", "Şükrü",   "Ülkü",    "Yağmur", "Ilgın"};

constexpr const char* kSoyadlar[] = {
    "Yılmaz",  "Kaya",    "Demir",  "Şahin",  "Çelik", "Yıldız",   "Yıldırım", "Öztürk",
    "Aydın",   "Özdemir", "Arslan", "Doğan",  "Kılıç", "Aslan",    "Çetin",    "Kara",
    "Koç",     "Kurt",    "Özkan",  "Şimşek", "Polat", "Korkmaz",  "Güneş",    "Aktaş",
    "Işık",    "Bulut",   "Keskin", "Ünal",   "Uçar",  "Gündoğdu", "Tekin",    "Bozkurt",
    "Sarı",    "Akgül",   "Ekinci", "Acar",   "Güler", "Çakır",    "Turan",    "Başaran",
    "Ağaoğlu", "Gök",     "Özgür",  "Sönmez", "Eren",  "Çağlayan", "İnce",     "Ilgaz"};

constexpr const char* kYayinevleri[] = {
    "Çınaraltı Yayınları", "Kırlangıç Kitap",  "Ilgın Yayınevi",      "Defne Yayıncılık",
    "Söğüt Yayınları",     "Güneşli Yayınevi", "Poyraz Kitap",        "Lale Yayıncılık",
    "Akasya Yayınları",    "Meltem Kitap",     "Ağaçkakan Yayınları", "Işıklı Yol Yayınevi",
    "Gökçe Yayınları",     "Üçüncü Göz Kitap", "Öykücü Yayınevi",     "Şebboy Yayınları"};

constexpr const char* kMahalleler[] = {
    "Cumhuriyet", "Zafer",     "Yenişehir",  "Bahçelievler", "Çamlıca",    "Gülbahçe",  "Bağlar",
    "Yıldıztepe", "Köprübaşı", "Şirinevler", "İnönü",        "Esentepe",   "Güzelyalı", "Hürriyet",
    "Kültür",     "Sakarya",   "Yeşiltepe",  "Ilıca",        "Dumlupınar", "Çiftlik"};

constexpr const char* kSokaklar[] = {"Lale",   "Gül",         "Menekşe", "Çınar",    "Akasya",
                                     "Zambak", "Papatya",     "Söğüt",   "Karanfil", "Ihlamur",
                                     "Sümbül", "Nergis",      "Erguvan", "Manolya",  "Kardelen",
                                     "Başak",  "Öğretmenler", "Okul",    "Değirmen", "Çeşme"};

constexpr const char* kIlceler[] = {
    "Çankaya/Ankara",       "Keçiören/Ankara",    "Kadıköy/İstanbul",  "Üsküdar/İstanbul",
    "Beşiktaş/İstanbul",    "Bornova/İzmir",      "Karşıyaka/İzmir",   "Nilüfer/Bursa",
    "Osmangazi/Bursa",      "Seyhan/Adana",       "Muratpaşa/Antalya", "Tepebaşı/Eskişehir",
    "Odunpazarı/Eskişehir", "Selçuklu/Konya",     "Merkez/Çorum",      "İzmit/Kocaeli",
    "Ortahisar/Trabzon",    "Şahinbey/Gaziantep", "Atakum/Samsun",     "Altındağ/Ankara"};

constexpr const char* kHatOnekleri[] = {"30", "31", "32", "33", "34", "35", "36", "37", "38",
                                        "39", "41", "42", "43", "44", "45", "46", "47", "48",
                                        "49", "05", "06", "07", "51", "52", "53", "54", "55"};

QString adSoyad(Zar& zar) {
    return sec(zar, kAdlar) + QLatin1Char(' ') + sec(zar, kSoyadlar);
}

// Each number is padded with zeros to its width, so a drawn 7 becomes 007 in the group of three
// and the text has the same length for any draw.
QString telefon(Zar& zar) {
    return QStringLiteral("05%1 %2 %3 %4")
        .arg(sec(zar, kHatOnekleri))
        .arg(zar.aralik(0, 999), 3, 10, QLatin1Char('0'))
        .arg(zar.aralik(0, 99), 2, 10, QLatin1Char('0'))
        .arg(zar.aralik(0, 99), 2, 10, QLatin1Char('0'));
}

QString adres(Zar& zar) {
    return QStringLiteral("%1 Mah. %2 Sok. No: %3/%4 %5")
        .arg(sec(zar, kMahalleler), sec(zar, kSokaklar))
        .arg(zar.aralik(1, 120))
        .arg(zar.aralik(1, 16))
        .arg(sec(zar, kIlceler));
}

// Eleven digits with the two check digits of the national identity number; no two
// people of one sample share one.
class TcUretici {
public:
    // Draws nine digits without a leading zero and draws again while they were already used.
    // Uniqueness holds per object, so ekle uses a single one for both staff and members.
    QString operator()(Zar& zar) {
        quint32 govde;
        do
            govde = static_cast<quint32>(zar.aralik(100000000, 999999999));
        while (!kullanilan_.insert(govde).second);
        return tamamla(govde);
    }

private:
    static QString tamamla(std::uint64_t govde);
    std::unordered_set<quint32> kullanilan_;
};

// Splits the nine digits from the right, then derives the last two. For 123456789 the digits in
// odd places add up to 25 and those in even places to 20: 25 * 7 - 20 = 155 gives 5. The ten
// digits then add up to 50, which gives 0, so the result is 12345678950.
QString TcUretici::tamamla(std::uint64_t govde) {
    std::array<int, 11> d{};
    std::uint64_t x = govde;
    for (int i = 8; i >= 0; --i, x /= 10)
        d[static_cast<std::size_t>(i)] = static_cast<int>(x % 10);
    const int tek = d[0] + d[2] + d[4] + d[6] + d[8];
    const int cift = d[1] + d[3] + d[5] + d[7];
    // The difference can be negative and % keeps its sign, so ten is added before the second
    // remainder. For 190909090 the sums are 1 and 36: 7 - 36 = -29, whose remainder -9 becomes 1.
    d[9] = ((tek * 7 - cift) % 10 + 10) % 10;
    int toplam = 0;
    for (int i = 0; i < 10; ++i)
        toplam += d[static_cast<std::size_t>(i)];
    d[10] = toplam % 10;
    QString s;
    s.reserve(11);
    for (int v : d)
        s += QLatin1Char(static_cast<char>('0' + v));
    return s;
}

// Picks one of four general title forms or, where the category has forms of its own in kKaliplar,
// one of those.
QString kitapAdi(Zar& zar, const QString& kategori) {
    std::vector<const KategoriKalibi*> ozel;
    for (const KategoriKalibi& k : kKaliplar)
        if (kategori.startsWith(u8(k.kategori)))
            ozel.push_back(&k);
    // Without special forms the range is 0..3. With them it is 0..5, and both 4 and 5 fall to the
    // default branch, so about one title in three is special. The default branch is thus reached
    // only when ozel has entries.
    const int secim = zar.aralik(0, 3 + (ozel.empty() ? 0 : 2));
    switch (secim) {
    case 0:
        return sec(zar, kSifatlar) + QLatin1Char(' ') + sec(zar, kIsimler);
    case 1:
        return sec(zar, kTamlayanlar) + QLatin1Char(' ') + sec(zar, kTamlananlar);
    case 2:
        return sec(zar, kSifatlar) + QLatin1Char(' ') + sec(zar, kTamlayanlar) + QLatin1Char(' ') +
               sec(zar, kTamlananlar);
    case 3: {
        const QString a = sec(zar, kIsimler);
        QString b = sec(zar, kIsimler);
        if (b == a)
            b = sec(zar, kIsimler);
        return a + QStringLiteral(" ve ") + b;
    }
    default: {
        const KategoriKalibi* k =
            ozel[static_cast<std::size_t>(zar.aralik(0, static_cast<int>(ozel.size()) - 1))];
        const QString tamlayan = sec(zar, kTamlayanlar);
        const QString isim = sec(zar, kIsimler);
        // A form holds only one of the two markers; replace leaves the text alone when the other
        // is absent. Both words are drawn regardless, so the number of draws does not depend on
        // the form.
        return u8(k->kalip)
            .replace(QLatin1String("%1"), tamlayan)
            .replace(QLatin1String("%2"), isim);
    }
    }
}

// `adet` days in [ilk, son], ascending: rows are added in the order they came in, so
// their numbers grow with their dates as they would in real use.
std::vector<int> siraliGunler(Zar& zar, int adet, int ilk, int son) {
    // With adet 0 the result is empty and no draw is made, so the bounds matter only when there
    // are days to pick.
    std::vector<int> gunler(static_cast<std::size_t>(adet));
    for (int& g : gunler)
        g = zar.aralik(ilk, son);
    std::sort(gunler.begin(), gunler.end());
    return gunler;
}

struct Kitap {
    // An index into the table of day texts that ekle builds, as are the days in Odunc.
    int gun = 0;      // entry day
    int kategori = 0; // index into the new categories
    int sira = 0;     // ordinal within the category: the part after '-' in its shelf code
    QString ad, yazar, yayinevi;
    std::uint64_t agirlik = 0; // how often it is borrowed, relative to the others
    int odunc = 0;             // loans it gets
    // Written as NULL for -1. A lent book gets 1 while its last loan is open and 0 once all its
    // loans are returned.
    int durum = -1;            // -1: never lent
};

// The state of a book's last loan: none open, open and recent, open past the limit with the late
// flag set, or open past it with the flag not yet set.
enum class Acik { Yok, Yeni, EskiIsaretli, EskiIsaretsiz };

struct Odunc {
    int gun = 0;
    int iade = -1; // -1: still out
    // Positions in the planned lists, as are uye and personel below, not database numbers; they
    // are translated when the loans are inserted.
    int kitap = 0;
    int uye = 0;
    int personel = 0;
    // Written as NULL for 0, otherwise as the text "0" or "1". Returned loans get '0' whatever
    // their length, so '1' appears only on open ones.
    char gecikme = 0; // 0 for none (an open loan not flagged), else '0' or '1'
    quint32 kura = 0; // orders the loans of one day among books
    int sira = 0;     // position among the loans of its book
};

// The number the insert `q` just made, as its RETURNING hands it back (the server's
// driver knows no last inserted row).
qlonglong eklenenNo(QSqlQuery& q) {
    // Must be called straight after the insert ran. A missing row is treated as a failed insert.
    if (!q.next())
        throw db::Error(db::engine::describe(q.lastError()));
    const qlonglong no = q.value(0).toLongLong();
    // Ends the result set, so that the same prepared statement can be bound and run again for the
    // next row.
    q.finish();
    return no;
}

// A fixed scramble of 32 bits (the finaliser of a well-known hash).
quint32 karistirma(quint32 x) {
    // Each step can be undone, so two different inputs never give the same output.
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// A QVariant without a value is bound as NULL.
QVariant bosYaDa(int deger, bool bos) {
    return bos ? QVariant() : QVariant(deger);
}

} // namespace

// Plans the sample for the given sizes, writes it in one transaction and returns the staff it
// added. Rows already in the database stay: new categories are numbered after the existing ones
// and new sign-in names avoid the taken ones. A size of zero is accepted as long as nothing else
// depends on it: books need categories, and loans need books and members.
QList<Personel> ekle(db::Connection& baglanti, const Boyut& boyut, const QString& personelParolasi,
                     const QDate& bugun, quint32 tohum) {
    if (boyut.kategori < 0 || boyut.kitap < 0 || boyut.uye < 0 || boyut.islem < 0)
        throw db::Error(QStringLiteral("Örnek veri boyutları negatif olamaz."));
    if (boyut.kitap > 0 && boyut.kategori == 0)
        throw db::Error(QStringLiteral("Kategori olmadan örnek kitap eklenemez."));
    if (boyut.islem > 0 && (boyut.kitap == 0 || boyut.uye == 0))
        throw db::Error(QStringLiteral("Kitap ve üye olmadan örnek ödünç işlemi eklenemez."));
    if (!bugun.isValid())
        throw db::Error(QStringLiteral("Örnek veri için geçerli bir tarih gerekli."));

    QSqlDatabase veritabani = baglanti.database();
    Zar zar(tohum);

    // Day 0 lies 4026 days before bugun, and bugun itself is day 4026. The earliest day drawn
    // below is for a book, 3650 days back, which is day 376, so no index falls below zero.
    const QDate baslangic = bugun.addDays(-kGecmis);
    // One entry more than kGecmis, because both day 0 and bugun need a text.
    std::vector<QString> gunMetni(static_cast<std::size_t>(kGecmis) + 1);
    for (int g = 0; g <= kGecmis; ++g)
        gunMetni[static_cast<std::size_t>(g)] = tarih::metin(baslangic.addDays(g));
    auto metin = [&](int gun) { return gunMetni[static_cast<std::size_t>(gun)]; };
    const int sonGun = kGecmis;
    // The first day on which a loan may start, 18 months before bugun. Older books, older members
    // and the staff are all dated before it.
    const int oduncBasi = static_cast<int>(baslangic.daysTo(bugun.addMonths(-18)));

    // What is there already: the set-up adds the administrator first.
    int ilkKategori = 1;
    QSet<QString> nickler;
    {
        QSqlQuery q = db::prepared(veritabani, QStringLiteral("SELECT max(no) FROM kategori"));
        db::execPrepared(q);
        // max over an empty table still returns a row, holding NULL; numbering then starts at 1.
        if (q.next() && !q.value(0).isNull())
            ilkKategori = q.value(0).toInt() + 1;
        QSqlQuery n = db::prepared(veritabani, QStringLiteral("SELECT nick FROM personel"));
        db::execPrepared(n);
        while (n.next())
            nickler.insert(n.value(0).toString());
    }

    // Staff, hashed before the write transaction starts so that it stays short.
    struct Calisan {
        Personel p;
        QString ad, tc, tel, adr, ozet;
        int gun;
    };
    std::vector<Calisan> calisanlar;
    TcUretici tcNo;
    // Two people for each of the roles 2 and 3. The counter runs on past taken names: if yetkili1
    // exists, the two become yetkili2 and yetkili3.
    for (const auto& [onek, gorev] : {std::pair{"yetkili", 2}, std::pair{"personel", 3}}) {
        int n = 1;
        for (int adet = 0; adet < 2; ++adet) {
            QString nick;
            do
                nick = QLatin1String(onek) + QString::number(n++);
            while (nickler.contains(nick));
            nickler.insert(nick);
            // The values in the braces are evaluated from left to right, so the fields draw in
            // this order. The entry day is at least 30 days before lending starts, so whoever is
            // picked for a loan was already employed.
            Calisan c{Personel{nick, gorev},
                      adSoyad(zar),
                      tcNo(zar),
                      telefon(zar),
                      adres(zar),
                      parola::ozetle(personelParolasi),
                      zar.aralik(sonGun - 6 * 365, oduncBasi - 30)};
            calisanlar.push_back(std::move(c));
        }
    }

    std::vector<QString> kategoriAdlari;
    for (int k = 0; k < boyut.kategori; ++k) {
        // Past the end of the table the names start again with a number: with 20 names, k = 20
        // gives "Roman 2" and k = 40 gives "Roman 3".
        constexpr int n = static_cast<int>(std::size(kKategoriler));
        QString ad = u8(kKategoriler[k % n]);
        if (k >= n)
            ad += QStringLiteral(" %1").arg(k / n + 1);
        kategoriAdlari.push_back(ad);
    }

    // Books in order of entry: most came before lending began, some since.
    std::vector<Kitap> kitaplar(static_cast<std::size_t>(boyut.kitap));
    {
        // 100 books split into 85 old and 15 new. The division rounds the new share down, so with
        // six books or fewer all of them are old.
        const int eskiAdet = boyut.kitap - boyut.kitap * 15 / 100;
        std::vector<int> gunler = siraliGunler(zar, eskiAdet, sonGun - 10 * 365, oduncBasi - 1);
        const std::vector<int> yeni =
            siraliGunler(zar, boyut.kitap - eskiAdet, oduncBasi, sonGun - 1);
        // The new days start where the old ones stop, so the joined list is still ascending
        // without another sort.
        gunler.insert(gunler.end(), yeni.begin(), yeni.end());
        // About one author for six books, and at least five, so that authors have several titles
        // each.
        std::vector<QString> yazarlar(static_cast<std::size_t>(std::max(5, boyut.kitap / 6)));
        for (QString& y : yazarlar)
            y = adSoyad(zar);
        std::vector<int> kategoriSayisi(static_cast<std::size_t>(boyut.kategori), 0);
        for (std::size_t i = 0; i < kitaplar.size(); ++i) {
            Kitap& k = kitaplar[i];
            k.gun = gunler[i];
            k.kategori = zar.aralik(0, boyut.kategori - 1);
            // Counts from 1 within the category; with the category's number it forms a shelf code
            // that no other new book has.
            k.sira = ++kategoriSayisi[static_cast<std::size_t>(k.kategori)];
            k.ad = kitapAdi(zar, kategoriAdlari[static_cast<std::size_t>(k.kategori)]);
            k.yazar = zar.sec(std::span<const QString>(yazarlar));
            k.yayinevi = sec(zar, kYayinevleri);
            // A few books are borrowed far more than the rest, and a book lends only
            // after it came in.
            const int p = zar.yuzde();
            // Days in which the book can be lent. The latest entry day is the day before bugun, so
            // this is at least 2 and the weight is never zero.
            const int pencere = sonGun - std::max(k.gun, oduncBasi) + 1;
            // The popularity factor runs from 1 (p below 20) to 25 (p = 99, as 9801 / 400 is 24).
            // Multiplying by the window keeps a recent book from collecting as many loans as one
            // available for the whole period.
            k.agirlik =
                static_cast<std::uint64_t>(1 + p * p / 400) * static_cast<std::uint64_t>(pencere);
        }
    }

    // Members in order of registration; the first ones predate every loan, so each
    // loan finds a member who had registered by its day.
    std::vector<int> uyeGunleri;
    {
        // Three quarters or more are old members, and at least one, which every loan relies on.
        // The min below brings that one back to zero when no members were asked for.
        const int eskiAdet = std::max(1, boyut.uye - boyut.uye / 4);
        uyeGunleri =
            siraliGunler(zar, std::min(eskiAdet, boyut.uye), sonGun - 8 * 365, oduncBasi - 1);
        const std::vector<int> yeni =
            siraliGunler(zar, boyut.uye - static_cast<int>(uyeGunleri.size()), oduncBasi, sonGun);
        uyeGunleri.insert(uyeGunleri.end(), yeni.begin(), yeni.end());
    }

    // How many loans each book gets.
    if (!kitaplar.empty()) {
        std::vector<std::uint64_t> birikimli(kitaplar.size());
        std::uint64_t toplam = 0;
        // Running totals turn the weights into adjoining ranges. Weights 3 and 5 give 3 and 8: a
        // draw of 0..2 falls to the first book and 3..7 to the second.
        for (std::size_t i = 0; i < kitaplar.size(); ++i)
            birikimli[i] = toplam += kitaplar[i].agirlik;
        for (int j = 0; j < boyut.islem; ++j) {
            const std::uint64_t r = zar.buyuk(toplam);
            // Finds the first total above r. As r is below the last total, the search cannot end
            // past the list.
            const auto it = std::upper_bound(birikimli.begin(), birikimli.end(), r);
            ++kitaplar[static_cast<std::size_t>(it - birikimli.begin())].odunc;
        }
    }

    // Each book's loans one after another in time; only its last may still be out.
    // The first books drawn carry one open loan of each kind, so that every kind is
    // there even in a small sample.
    std::vector<Odunc> oduncler;
    oduncler.reserve(static_cast<std::size_t>(boyut.islem));
    {
        std::vector<int> sira(kitaplar.size());
        for (std::size_t i = 0; i < sira.size(); ++i)
            sira[i] = static_cast<int>(i);
        // Without the shuffle the required open loans would go to the books that came in first.
        zar.karistir(sira);
        const Acik zorunlu[] = {Acik::Yeni, Acik::EskiIsaretli, Acik::EskiIsaretsiz};
        std::size_t zorunluSira = 0;
        std::vector<int> sureler, kesimler;
        for (int ki : sira) {
            Kitap& k = kitaplar[static_cast<std::size_t>(ki)];
            // Leaves durum at -1, the mark of a book that was never lent.
            if (k.odunc == 0)
                continue;
            const int ilk = std::max(k.gun, oduncBasi);
            const int pencere = sonGun - ilk;
            Acik acik = Acik::Yok;
            // A required kind waits for a book that can carry it: an old open loan needs a window
            // longer than the limit, a new one fits any. With fewer than three lent books some
            // kinds are left out.
            if (zorunluSira < std::size(zorunlu) &&
                (zorunlu[zorunluSira] == Acik::Yeni || pencere > kGecikmeSiniri)) {
                acik = zorunlu[zorunluSira++];
            } else if (zar.yuzde() < 20) {
                // The second test makes a fresh draw, so the shares are 55% new, 27% old and
                // flagged, and 18% old and not flagged.
                acik = zar.yuzde() < 55   ? Acik::Yeni
                       : zar.yuzde() < 60 ? Acik::EskiIsaretli
                                          : Acik::EskiIsaretsiz;
            }
            int yas = 0;
            if (acik == Acik::Yeni) {
                yas = zar.aralik(0, kGecikmeSiniri - 1);
            } else if (acik != Acik::Yok) {
                const int p = zar.yuzde();
                yas = p < 50   ? zar.aralik(kGecikmeSiniri + 1, 30)
                      : p < 85 ? zar.aralik(31, 90)
                               : zar.aralik(91, 200);
            }
            // A book that came in recently cannot have been out for longer than it has been here.
            yas = std::min(yas, pencere);
            const int acikGun = sonGun - yas;
            // The open loan is one of the book's k.odunc, so the total stays at boyut.islem. The
            // returned ones must all end by the day it begins.
            const int iadeli = k.odunc - (acik == Acik::Yok ? 0 : 1);
            const int son = acik == Acik::Yok ? sonGun : acikGun;

            // Lengths of the returned loans, shortened alike when they do not fit,
            // then the spare days spread between them.
            sureler.assign(static_cast<std::size_t>(iadeli), 0);
            std::int64_t toplam = 0;
            for (int& s : sureler) {
                const int p = zar.yuzde();
                s = p < 10   ? zar.aralik(0, 2)
                    : p < 70 ? zar.aralik(3, 14)
                    : p < 92 ? zar.aralik(15, 21)
                             : zar.aralik(22, 45);
                toplam += s;
            }
            const int aralik = son - ilk;
            // Scales the lengths down with rounding, so their sum cannot exceed the space. Lengths
            // 10, 20 and 30 in 45 days become 7, 15 and 22, together 44, which leaves one spare
            // day. Lengths may shrink to zero, a loan returned on the same day.
            if (toplam > aralik) {
                std::int64_t yeniToplam = 0;
                for (int& s : sureler)
                    yeniToplam += s =
                        static_cast<int>(s * static_cast<std::int64_t>(aralik) / toplam);
                toplam = yeniToplam;
            }
            const int bos = aralik - static_cast<int>(toplam);
            kesimler.assign(static_cast<std::size_t>(iadeli), 0);
            // Each cut is the number of spare days that have passed before that loan starts. Once
            // sorted, they cannot make a loan start before the previous one ended.
            for (int& c : kesimler)
                c = zar.aralik(0, bos);
            std::sort(kesimler.begin(), kesimler.end());
            int gecen = 0;
            for (int i = 0; i < iadeli; ++i) {
                Odunc o;
                // With ilk 3500, cuts 2 and 5 and lengths 7 and 4, the loans run 3502 to 3509 and
                // 3512 to 3516. The last cut is at most bos, so the last return is no later than
                // son.
                o.gun = ilk + kesimler[static_cast<std::size_t>(i)] + gecen;
                o.iade = o.gun + sureler[static_cast<std::size_t>(i)];
                gecen += sureler[static_cast<std::size_t>(i)];
                o.gecikme = '0';
                o.kitap = ki;
                o.sira = i;
                oduncler.push_back(o);
            }
            if (acik != Acik::Yok) {
                Odunc o;
                o.gun = acikGun;
                // Tests the age again, because the window may have shortened it to within the
                // limit after the kind was chosen.
                o.gecikme = (acik == Acik::EskiIsaretli && yas > kGecikmeSiniri) ? '1' : 0;
                o.kitap = ki;
                o.sira = iadeli;
                oduncler.push_back(o);
            }
            k.durum = acik == Acik::Yok ? 0 : 1;
        }
        // One number per book, mixed with the day below, so that loans of the same day are not
        // listed in the order of the books.
        std::vector<quint32> kitapKura(kitaplar.size());
        for (quint32& k : kitapKura)
            k = zar.ham();
        for (Odunc& o : oduncler) {
            // Counts the members registered on or before the loan's day. With registrations on
            // days 100, 200 and 300, a loan on day 200 gives two, so positions 0 and 1 can be
            // drawn. The list must be ascending for this search.
            const auto kayitli = std::upper_bound(uyeGunleri.begin(), uyeGunleri.end(), o.gun);
            o.uye = zar.aralik(0, static_cast<int>(kayitli - uyeGunleri.begin()) - 1);
            o.personel = zar.aralik(0, static_cast<int>(calisanlar.size()) - 1);
            // The same for the loans of one book on one day, which then keep their order.
            o.kura = karistirma(kitapKura[static_cast<std::size_t>(o.kitap)] +
                                static_cast<quint32>(o.gun) * 0x9e3779b9u);
        }
        // Loans are numbered in the order they were made.
        std::sort(oduncler.begin(), oduncler.end(), [](const Odunc& a, const Odunc& b) {
            // kitap separates two books whose kura happens to be equal, and sira keeps one book's
            // loans in sequence. No two loans match in all four, so it does not matter that
            // std::sort is not stable.
            return std::tie(a.gun, a.kura, a.kitap, a.sira) <
                   std::tie(b.gun, b.kura, b.kitap, b.sira);
        });
    }

    // Declared before the transaction starts and destroyed when the function returns, so it lasts
    // until after the commit or rollback.
    const db::engine::BulkFill hizliDoldur(veritabani);
    // Inside a write transaction already running on the connection (a set-up that makes
    // the tables in the same one) the fill is part of it; otherwise it is one of its own.
    const bool kendiIslemi = baglanti.transaction() == nullptr;
    if (kendiIslemi && !veritabani.transaction())
        throw db::Error(db::engine::describe(veritabani.lastError()));
    try {
        QSqlQuery q =
            db::prepared(veritabani, QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"));
        for (int k = 0; k < boyut.kategori; ++k) {
            // The number is set here instead of being read back, because the books below work out
            // their category as ilkKategori plus its position.
            q.bindValue(0, ilkKategori + k);
            q.bindValue(1, kategoriAdlari[static_cast<std::size_t>(k)]);
            db::execPrepared(q);
        }

        // Filled in the order of kitaplar, so that a loan's position finds its book's number;
        // uyeNo and personelNo work the same way for their lists.
        std::vector<qlonglong> kitapNo;
        kitapNo.reserve(kitaplar.size());
        q = db::prepared(
            veritabani,
            QStringLiteral("INSERT INTO kitap (ad, kategori, yazar, yayin_evi, giris_tarih, "
                           "raf, durum) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING no"));
        for (const Kitap& k : kitaplar) {
            const int kategoriNo = ilkKategori + k.kategori;
            q.bindValue(0, k.ad);
            q.bindValue(1, kategoriNo);
            q.bindValue(2, k.yazar);
            q.bindValue(3, k.yayinevi);
            q.bindValue(4, metin(k.gun));
            // The third new book of category 4 gets "4-3".
            q.bindValue(5, QStringLiteral("%1-%2").arg(kategoriNo).arg(k.sira));
            q.bindValue(6, bosYaDa(k.durum, k.durum < 0));
            db::execPrepared(q);
            kitapNo.push_back(eklenenNo(q));
        }

        std::vector<qlonglong> uyeNo;
        uyeNo.reserve(uyeGunleri.size());
        q = db::prepared(veritabani,
                         QStringLiteral("INSERT INTO uye (ad_soyad, tc_no, telefon_no, "
                                        "adres, kayit_tarih) VALUES (?, ?, ?, ?, ?) RETURNING no"));
        for (std::size_t i = 0; i < uyeGunleri.size(); ++i) {
            // Only the registration days of members were planned ahead; their names and details
            // are drawn here, row by row, which avoids holding them all in memory.
            q.bindValue(0, adSoyad(zar));
            q.bindValue(1, tcNo(zar));
            q.bindValue(2, telefon(zar));
            q.bindValue(3, adres(zar));
            q.bindValue(4, metin(uyeGunleri[i]));
            db::execPrepared(q);
            uyeNo.push_back(eklenenNo(q));
        }

        std::vector<qlonglong> personelNo;
        q = db::prepared(veritabani,
                         QStringLiteral("INSERT INTO personel (ad_soyad, gorev, tc_no, telefon_no, "
                                        "adres, nick, sifre, giris_tarih) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING no"));
        for (const Calisan& c : calisanlar) {
            q.bindValue(0, c.ad);
            q.bindValue(1, c.p.gorev);
            q.bindValue(2, c.tc);
            q.bindValue(3, c.tel);
            q.bindValue(4, c.adr);
            q.bindValue(5, c.p.nick);
            q.bindValue(6, c.ozet);
            q.bindValue(7, metin(c.gun));
            db::execPrepared(q);
            personelNo.push_back(eklenenNo(q));
        }

        const QString iadeYok = acikodunc::isaret();
        const QString gecikmeler[] = {QStringLiteral("0"), QStringLiteral("1")};
        q = db::prepared(
            veritabani,
            QStringLiteral("INSERT INTO islem (islem_tarih, iade_tarih, uye_no, kitap_no, "
                           "personel_no, gunu_dolan) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const Odunc& o : oduncler) {
            q.bindValue(0, metin(o.gun));
            // An open loan carries the marker text from acikodunc in place of a return date, not
            // NULL.
            q.bindValue(1, o.iade < 0 ? iadeYok : metin(o.iade));
            q.bindValue(2, uyeNo[static_cast<std::size_t>(o.uye)]);
            q.bindValue(3, kitapNo[static_cast<std::size_t>(o.kitap)]);
            q.bindValue(4, personelNo[static_cast<std::size_t>(o.personel)]);
            // The zero case is tested first, because subtracting '0' gives a valid index only for
            // the two digit characters.
            q.bindValue(5, o.gecikme == 0 ? QVariant() : QVariant(gecikmeler[o.gecikme - '0']));
            db::execPrepared(q);
        }
        // Releases the last prepared statement before the commit. On a failure, leaving the try
        // block destroys q before the rollback runs.
        q = QSqlQuery();
        if (kendiIslemi && !veritabani.commit())
            throw db::Error(db::engine::describe(veritabani.lastError()));
    } catch (...) {
        // A transaction that was already running belongs to the caller, who gets the exception and
        // decides what becomes of it.
        if (kendiIslemi)
            veritabani.rollback();
        throw;
    }

    QList<Personel> eklenen;
    for (const Calisan& c : calisanlar)
        eklenen << c.p;
    return eklenen;
}

// Lists nick and role of the staff in the file, leaving out yonetici, in the order of their
// numbers. The connection is its own and closes on return.
QList<Personel> personeli(const QString& dosya, const QString& yonetici) {
    QList<Personel> personel;
    try {
        db::Connection baglanti;
        baglanti.Open(dosya);
        QSqlQuery sorgu = db::runStatement(
            &baglanti,
            QStringLiteral("SELECT nick, gorev FROM personel WHERE nick <> ? ORDER BY no"), {},
            {yonetici});
        while (db::nextRow(sorgu))
            personel.append({sorgu.value(0).toString(), sorgu.value(1).toInt()});
    } catch (const db::Error&) {
        // A db::Error gives an empty list, even when some rows had been read, so a caller does not
        // see part of the staff; it also cannot tell a failure from a file without other staff.
        personel.clear();
    }
    return personel;
}

} // namespace ornek
