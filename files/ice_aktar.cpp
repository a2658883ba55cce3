/*
 * Takes a spreadsheet's rows into the library's books or members. ayir finds the header row,
 * eslestir ties each column to a field index, and onizle gives each row a fate (new, repeated in
 * the file, already held, refused) without writing anything. yaz reaches the same onizle through
 * planla, so the preview and the import follow one set of rules, and then inserts inside one write
 * transaction. That field index is shared by the header lists, alanlar and a row's `deger`, so
 * their orders must stay the same. Refused rows can afterwards be written to a .csv of their own
 * with reddedilenleriYaz.
 */
#include "files/ice_aktar.h"
#include "data/tarih.h"
#include "files/disa_aktar.h"
#include "library/arama_katlama.h"
#include "library/raf.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/sqlite/dosya.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/dosya/hedef.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace iceaktar {

namespace {

constexpr int kAdim = 500;       // rows between two calls of the progress callback
// With the number column a book row binds 7 values, so a full statement binds 700. Engines limit
// the values one statement may bind; keep that in mind before raising this or adding columns.
constexpr int kTopluSatir = 100; // rows written by one statement
// Names tried for the list of refused rows beside its file before giving up.
constexpr int kEnCokReddedilenDosyasi = 99;

// Header texts each field answers to, besides its own column name.
const std::vector<QStringList>& kitapBasliklari() {
    // The position in the outer list is the field index and must agree with alanlar(Tur::Kitap).
    // The first text of each inner list is also the name shown to the user, through alanAdlari, so
    // it cannot be reordered freely.
    static const std::vector<QStringList> b{
        {QStringLiteral("Numara"), QStringLiteral("No"), QStringLiteral("Kitap No"),
         QStringLiteral("Kitap Numarası")},
        {QStringLiteral("Kitap Adı"), QStringLiteral("Ad"), QStringLiteral("Adı"),
         QStringLiteral("Kitap"), QStringLiteral("Başlık")},
        {QStringLiteral("Yazar"), QStringLiteral("Yazarı"), QStringLiteral("Yazar Adı")},
        {QStringLiteral("Yayınevi"), QStringLiteral("Yayın Evi"), QStringLiteral("Yayinevi")},
        {QStringLiteral("Kategori"), QStringLiteral("Kategorisi"), QStringLiteral("Tür")},
        {QStringLiteral("Giriş Tarihi"), QStringLiteral("Tarih"), QStringLiteral("Giris Tarih")},
    };
    return b;
}

// The same layout as kitapBasliklari, in the order of alanlar(Tur::Uye). Number, name and date
// stand at the same indexes in both lists, which lets kNumara, kAd and kTarih serve both kinds.
const std::vector<QStringList>& uyeBasliklari() {
    static const std::vector<QStringList> b{
        {QStringLiteral("Numara"), QStringLiteral("No"), QStringLiteral("Üye No"),
         QStringLiteral("Üye Numarası")},
        {QStringLiteral("Ad Soyad"), QStringLiteral("Adı Soyadı"), QStringLiteral("Ad"),
         QStringLiteral("Üye"), QStringLiteral("İsim")},
        {QStringLiteral("TC Kimlik No"), QStringLiteral("TC No"), QStringLiteral("TC"),
         QStringLiteral("T.C. Kimlik No"), QStringLiteral("Kimlik No")},
        {QStringLiteral("Telefon"), QStringLiteral("Telefon No"), QStringLiteral("Tel"),
         QStringLiteral("Telefon Numarası")},
        {QStringLiteral("Adres"), QStringLiteral("Adresi")},
        {QStringLiteral("Kayıt Tarihi"), QStringLiteral("Tarih"), QStringLiteral("Kayit Tarih")},
    };
    return b;
}

// A header as compared: every Turkish letter plain and every letter small, without
// blanks, dots and underscores ("KITAP ADI", "Kitap Adı" and "kitap_adi" are one, as
// are "T.C. Kimlik No" and "TC KIMLIK NO").
std::string baslikAnahtari(const QString& baslik) {
    // A header made of blanks and signs alone gives an empty key, which eslestir passes over.
    QString s;
    for (const QChar c : baslik)
        if (c.isLetterOrNumber())
            s += c;
    return arama::sadelestir(s);
}

// The significant digits of a number as a spreadsheet writes it ("00123": 3, "1,5": 2,
// "1.2e20": 2); -1 for a text that is not one.
int anlamliBasamak(const QString& metin) {
    // Works on the text, not on a converted number, because a conversion would already have lost
    // the digits being counted.
    QStringView t = QStringView(metin).trimmed();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    // The exponent is cut off and not checked. A text that begins with "e" is left whole, so that
    // the loop below meets the letter and answers -1.
    if (const qsizetype e = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive); e > 0)
        t = t.left(e);
    int basamak = 0;
    bool bas = true;
    bool rakamVar = false;
    for (const QChar c : t) {
        // Points and commas are skipped wherever they stand, whether they group digits or mark
        // decimals.
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        rakamVar = true;
        // Only leading zeros are free; later ones count. "0,050" gives 2: the zeros before the 5
        // are skipped, then 5 and 0 are counted. A plain "0" gives 0, not -1, since a digit was
        // seen.
        if (bas && c == QLatin1Char('0'))
            continue;
        bas = false;
        ++basamak;
    }
    return rakamVar ? basamak : -1;
}

// A text cell our .csv export wrote with an apostrophe before it, so that no spreadsheet
// takes it for a formula: the apostrophe goes and the cell is as it was (a text of
// its own starting with apostrophes before such a sign went out with one more). Any
// other apostrophe is the text's own.
QString kesmesiz(const QString& hucre) {
    // Counts the apostrophes at the start and looks at the character after them. "'=1" becomes
    // "=1" and "''=1" becomes "'=1", while "'abc" and a lone "'" stay as they are.
    qsizetype i = 0;
    while (i < hucre.size() && hucre[i] == QLatin1Char('\''))
        ++i;
    if (i >= 1 && i < hucre.size() && QStringView(u"=+-@\t\r").contains(hucre[i]))
        return hucre.mid(1);
    return hucre;
}

// The key by which two books count as the same. The zero character keeps the two parts apart, so
// "a b" by "c" and "a" by "b c" differ. It also means the key is never empty, even for a book with
// no title and no author.
std::string kitapAnahtari(const QString& ad, const QString& yazar) {
    return arama::katla(ad.simplified()) + '\0' + arama::katla(yazar.simplified());
}

// Reduces a phone to its digits without leading zeros, so that "0 (555) 12" and "555 12" compare
// equal. A country code is not removed: "+90 555 12" stays a different number.
QString telefonRakamlari(const QString& telefon) {
    QString s;
    for (const QChar c : telefon)
        if (c.isDigit())
            s += c;
    while (s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

// Name and phone, as one member is known by when the identity number is missing.
std::string adTelefon(const QString& ad, const QString& telefon) {
    const QString rakam = telefonRakamlari(telefon);
    // Without a phone there is no key at all: a name alone must not make two members one. Callers
    // treat the empty key as "unknown", never as a match.
    if (rakam.isEmpty())
        return {};
    return arama::katla(ad.simplified()) + '\0' + rakam.toStdString();
}

// What the library holds, as the fates need it.
struct Kutuphane {
    // Books: title and author; members: the identity number and name with phone.
    std::unordered_set<std::string> anahtar;
    // Used for members alone; for books it stays empty.
    std::unordered_set<std::string> anahtar2;
    struct Kayitli {
        std::string a, b;
    };
    // Number to the keys of the record holding it. This lets a row that brings a number already in
    // use be told apart: the same record again, or another one under the same number.
    std::unordered_map<qint64, Kayitli> numaralar;
    std::unordered_map<qint64, QString> kategoriAdi;
    std::unordered_map<std::string, int> kategoriNo; // by folded name
    int enBuyukKategori = 0;
};

// Reads the whole table once into memory, so that judging a row needs no query of its own. The
// result is a snapshot: yaz has to make sure that it still holds when the rows are written.
Kutuphane kutuphaneyiOku(db::Connection* baglanti, Tur tur) {
    Kutuphane k;
    if (tur == Tur::Kitap) {
        QSqlQuery q = db::runStatement(baglanti, QStringLiteral("select no, ad, yazar from kitap"));
        while (db::nextRow(q)) {
            std::string a = kitapAnahtari(q.value(1).toString(), q.value(2).toString());
            // The key is copied into the set first and moved into the number map after; the other
            // order would insert an emptied string.
            k.anahtar.insert(a);
            k.numaralar[q.value(0).toLongLong()] = {std::move(a), {}};
        }
        QSqlQuery kq = db::runStatement(baglanti, QStringLiteral("select no, ad from kategori"));
        while (db::nextRow(kq)) {
            const int no = kq.value(0).toInt();
            k.kategoriAdi[no] = kq.value(1).toString();
            // emplace keeps the first entry, so when two categories fold to the same name, the one
            // read first is the one that name leads to.
            k.kategoriNo.emplace(arama::katla(kq.value(1).toString().simplified()), no);
            k.enBuyukKategori = std::max(k.enBuyukKategori, no);
        }
    } else {
        QSqlQuery q = db::runStatement(
            baglanti, QStringLiteral("select no, ad_soyad, tc_no, telefon_no from uye"));
        while (db::nextRow(q)) {
            const std::string tc = q.value(2).toString().trimmed().toStdString();
            std::string at = adTelefon(q.value(1).toString(), q.value(3).toString());
            // Empty keys stay out of the sets, or members without an identity number would all
            // look like one another. They are still kept under the member's number below, where
            // the comparison skips empty keys itself.
            if (!tc.empty())
                k.anahtar.insert(tc);
            if (!at.empty())
                k.anahtar2.insert(at);
            k.numaralar[q.value(0).toLongLong()] = {tc, std::move(at)};
        }
    }
    return k;
}

// A date as a person or a spreadsheet writes it: dd.mm.yyyy (the register's own),
// yyyy-mm-dd, or dd/mm/yyyy.
std::optional<QString> tarihCoz(const QString& metin) {
    // The register's own form is tried first, the two others only when it does not fit. Whatever
    // the form read, the result comes back in the register's own; an impossible day such as
    // 2020-02-30 gives nullopt. With slashes the day comes first: 5/3/2020 is 5 March.
    if (auto d = tarih::duzelt(metin))
        return d;
    const QString t = metin.trimmed();
    for (const QString& bicim : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy")}) {
        const QDate gun = QDate::fromString(t, bicim);
        if (gun.isValid())
            return tarih::metin(gun);
    }
    return std::nullopt;
}

// Numbers in messages are grouped the Turkish way: 32767 reads "32.767".
QString sayiMetni(qint64 n) {
    return QLocale(QLocale::Turkish).toString(n);
}

} // namespace

// Tells the user what happens to each field no column is mapped to. The name field is passed over
// because onizle refuses to start without it. Each sentence here has to follow what onizle and
// planla really do with an empty value.
QStringList eksikAlanlar(Tur tur, const std::vector<int>& eslesme) {
    const QStringList adlar = alanAdlari(tur);
    QStringList eksik;
    for (int a = 0; a < adlar.size(); ++a) {
        if (std::find(eslesme.begin(), eslesme.end(), a) != eslesme.end() || a == kAd)
            continue;
        QString ne;
        // Index 4 is the category for books but the address for members, hence the test of `tur`
        // in that branch below.
        if (a == kNumara)
            ne = QStringLiteral("numaraları kütüphane verir");
        else if (a == kTarih)
            ne = QStringLiteral("bugünün tarihi yazılır");
        else if (tur == Tur::Kitap && a == 4)
            ne = QStringLiteral("her satır reddedilir");
        else
            ne = QStringLiteral("boş kalır");
        eksik << QStringLiteral("%1: %2").arg(adlar[a], ne);
    }
    return eksik;
}

// The switch has no default, so a compiler can warn when a new fate is left out; the empty text
// after it is reached only by a value outside the enum.
QString akibetAdi(Akibet akibet) {
    switch (akibet) {
    case Akibet::Yeni:
        return QStringLiteral("Yeni");
    case Akibet::DosyadaTekrar:
        return QStringLiteral("Dosyada tekrar");
    case Akibet::KutuphanedeVar:
        return QStringLiteral("Kütüphanede var");
    case Akibet::Reddedildi:
        return QStringLiteral("Reddedildi");
    }
    return {};
}

// Column names of the tables, in field index order. onizle and planla reach author or identity
// number, publisher or phone, and category or address as 2, 3 and 4, so a change of order here
// must be carried there and to the header lists.
QStringList alanlar(Tur tur) {
    if (tur == Tur::Kitap)
        return {QStringLiteral("no"),       QStringLiteral("ad"),
                QStringLiteral("yazar"),    QStringLiteral("yayin_evi"),
                QStringLiteral("kategori"), QStringLiteral("giris_tarih")};
    return {QStringLiteral("no"),    QStringLiteral("ad_soyad"),
            QStringLiteral("tc_no"), QStringLiteral("telefon_no"),
            QStringLiteral("adres"), QStringLiteral("kayit_tarih")};
}

// The display names come from the header lists, so a message names a field with a header text that
// eslestir also recognises.
QStringList alanAdlari(Tur tur) {
    QStringList adlar;
    for (const QStringList& b : tur == Tur::Kitap ? kitapBasliklari() : uyeBasliklari())
        adlar << b.constFirst();
    return adlar;
}

// Result has one entry per column: a field index, or -1 for a column that is not imported. Columns
// are taken from left to right and a field goes to the first column that fits. With the headers
// "No" and "Numara" the result is 0 and -1, as the number field is already taken when the second
// is looked at.
std::vector<int> eslestir(const QStringList& basliklar, Tur tur) {
    const auto& tanim = tur == Tur::Kitap ? kitapBasliklari() : uyeBasliklari();
    const QStringList sutunAdlari = alanlar(tur);
    std::vector<int> eslesme(static_cast<std::size_t>(basliklar.size()), -1);
    std::vector<bool> alindi(tanim.size(), false);
    for (qsizetype s = 0; s < basliklar.size(); ++s) {
        const std::string b = baslikAnahtari(basliklar[s]);
        if (b.empty())
            continue;
        for (std::size_t a = 0; a < tanim.size() && eslesme[s] < 0; ++a) {
            if (alindi[a])
                continue;
            // The table's own column name is accepted too, so a list whose headers are raw column
            // names maps without help.
            bool tutar = b == baslikAnahtari(sutunAdlari[static_cast<qsizetype>(a)]);
            for (const QString& ad : tanim[a])
                tutar = tutar || b == baslikAnahtari(ad);
            if (tutar) {
                eslesme[s] = static_cast<int>(a);
                alindi[a] = true;
            }
        }
    }
    return eslesme;
}

// Splits a sheet into its header and its data rows. The sheet is taken by value because its rows
// are moved out of it.
Tablo ayir(tablo::Sayfa sayfa, Tur tur) {
    Tablo t;
    t.sayfa = sayfa.ad;
    t.kodlama = sayfa.kodlama;
    std::size_t baslik = 0;
    // Titles or blank lines may stand above the headers, so the first ten rows are searched for
    // one with at least one known header. If none has one, the first row is taken as the header.
    // Rows above the chosen one are dropped.
    for (std::size_t i = 0; i < sayfa.satirlar.size() && i < 10; ++i) {
        const std::vector<int> e = eslestir(sayfa.satirlar[i].hucreler, tur);
        if (std::any_of(e.begin(), e.end(), [](int a) { return a >= 0; })) {
            baslik = i;
            break;
        }
    }
    // Must come before the header row is looked up: an empty sheet has no row 0. The result then
    // carries just the sheet's name and encoding.
    if (sayfa.satirlar.empty())
        return t;
    t.baslikSatiri = sayfa.satirlar[baslik].numara;
    t.basliklar = sayfa.satirlar[baslik].hucreler;
    // The header cells were copied out above, and only the rows after them are moved.
    t.satirlar.assign(std::make_move_iterator(sayfa.satirlar.begin() + baslik + 1),
                      std::make_move_iterator(sayfa.satirlar.end()));
    // A column with no header but values below still shows, as an empty header.
    for (const tablo::Satir& s : t.satirlar)
        while (t.basliklar.size() < s.hucreler.size())
            t.basliklar << QString();
    return t;
}

// Judges the rows in file order, and order matters: of two equal rows the earlier is new and the
// later is the repeat. Nothing is written. The result has one entry per row of `tablo`, at the
// same index, which planla and reddedilenleriYaz rely on.
Onizleme onizle(db::Connection* baglanti, Tur tur, const Tablo& tablo,
                const std::vector<int>& eslesme, const Secenekler& secenekler) {
    // Checked before the library is read: with no name column each row would be refused for the
    // same reason, so one error says it once.
    if (std::find(eslesme.begin(), eslesme.end(), kAd) == eslesme.end())
        throw db::Error(
            QStringLiteral("Hiçbir sütun \"%1\" alanına eşlenmedi; her satırın %2 gerekir. "
                           "Sütun başlığını \"%1\" yapın ya da sütunu eşleyin.")
                .arg(alanAdlari(tur)[kAd], tur == Tur::Kitap ? QStringLiteral("kitap adı")
                                                             : QStringLiteral("adı soyadı")));
    const Kutuphane kutuphane = kutuphaneyiOku(baglanti, tur);
    const bool kitap = tur == Tur::Kitap;

    Onizleme o;
    o.satirlar.resize(tablo.satirlar.size());
    // What the rows taken as new so far have brought. These grow during the loop, while
    // `kutuphane` stays as it was read.
    std::unordered_set<std::string> dosyaAnahtar, dosyaAnahtar2;
    std::unordered_map<qint64, Kutuphane::Kayitli> dosyaNumara;
    std::unordered_map<std::string, int> yeniKategori; // folded name -> number given
    // New categories are numbered here in advance: with 8 as the highest number, the first new
    // name gets 9 and the next 10. yaz inserts them under the same numbers.
    int sonrakiKategori = kutuphane.enBuyukKategori + 1;

    for (std::size_t i = 0; i < tablo.satirlar.size(); ++i) {
        const QStringList& hucreler = tablo.satirlar[i].hucreler;
        SatirSonucu& s = o.satirlar[i];
        // A row may be shorter than the header; its missing cells leave their fields empty. If the
        // mapping sends two columns to one field, the right one wins whenever the row has a cell
        // there.
        for (std::size_t c = 0; c < eslesme.size(); ++c)
            if (eslesme[c] >= 0 && static_cast<qsizetype>(c) < hucreler.size())
                s.deger[static_cast<std::size_t>(eslesme[c])] = kesmesiz(hucreler[c]).trimmed();
        const auto reddet = [&](const QString& neden) {
            s.akibet = Akibet::Reddedildi;
            s.neden = neden;
        };
        // Runs the checks in order and leaves at the first that decides, so a refused row carries
        // one reason. Format checks come before the comparisons because the keys are built from
        // values already checked. The row's keys are recorded only at the very end, so a refused
        // or repeated row reserves nothing.
        const auto sonuc = [&]() -> Akibet {
            for (std::size_t a = 0; a < s.deger.size(); ++a) {
                if (s.deger[a].size() <= kEnUzunMetin)
                    continue;
                reddet(QStringLiteral("%1 %2 karakter; bir alana en çok %3 karakter yazılır.")
                           .arg(alanAdlari(tur)[static_cast<qsizetype>(a)],
                                sayiMetni(s.deger[a].size()), sayiMetni(kEnUzunMetin)));
                return s.akibet;
            }
            if (s.deger[kAd].isEmpty()) {
                reddet(kitap ? QStringLiteral("Kitap adı boş.") : QStringLiteral("Ad soyad boş."));
                return s.akibet;
            }
            if (const QString& n = s.deger[kNumara]; !n.isEmpty()) {
                // Counted before converting: a spreadsheet may have rounded a long number, which
                // would then read as a valid but wrong one. A text that is not a number gives -1,
                // gets past this and is refused below.
                if (anlamliBasamak(n) > kEnCokBasamak) {
                    reddet(QStringLiteral("Numara %1 %2 basamaktan uzun; hesap tablosu bu "
                                          "sayıyı yuvarlamış olabilir. En büyük numara %3.")
                               .arg(n, QString::number(kEnCokBasamak), sayiMetni(kEnBuyukNumara)));
                    return s.akibet;
                }
                bool sayi = false;
                const qint64 no = n.toLongLong(&sayi);
                // Already refused at this point; the double only chooses the message. "1e30" is
                // too big, "0.5" is below 1, and "2.5" or "abc" is not a whole number.
                if (!sayi) {
                    const double d = n.toDouble(&sayi);
                    if (sayi && d > static_cast<double>(kEnBuyukNumara)) {
                        reddet(QStringLiteral("Numara %1 çok büyük; en büyük numara %2.")
                                   .arg(n, sayiMetni(kEnBuyukNumara)));
                        return s.akibet;
                    }
                    if (sayi && d < 1) {
                        reddet(QStringLiteral("Numara %1 olamaz; numaralar 1'den başlar.").arg(n));
                        return s.akibet;
                    }
                    reddet(QStringLiteral("Numara \"%1\" bir tam sayı değil.").arg(n));
                    return s.akibet;
                }
                if (no > kEnBuyukNumara) {
                    reddet(QStringLiteral("Numara %1 çok büyük; en büyük numara %2.")
                               .arg(n, sayiMetni(kEnBuyukNumara)));
                    return s.akibet;
                }
                if (no < 1) {
                    reddet(QStringLiteral("Numara %1 olamaz; numaralar 1'den başlar.").arg(n));
                    return s.akibet;
                }
                // 0 stays the mark for "brought no number", which is free to use because numbers
                // below 1 were refused above.
                s.numara = no;
            }
            // A reference, so that the date is replaced by its normal form and planla writes it as
            // it stands. An empty date stays empty here and becomes today's in planla.
            if (QString& t = s.deger[kTarih]; !t.isEmpty()) {
                const std::optional<QString> d = tarihCoz(t);
                if (!d) {
                    reddet(QStringLiteral("\"%1\" bir tarih değil; tarihi gg.aa.yyyy olarak "
                                          "yazın (örneğin 05.05.2010).")
                               .arg(t));
                    return s.akibet;
                }
                t = *d;
            }
            if (kitap) {
                const QString& k = s.deger[4];
                if (k.isEmpty()) {
                    reddet(QStringLiteral("Kategori boş; kitabın kategorisinin adını ya da "
                                          "numarasını yazın."));
                    return s.akibet;
                }
                if (anlamliBasamak(k) > kEnCokBasamak) {
                    reddet(QStringLiteral("Kategori %1 %2 basamaktan uzun bir sayı; kategorinin "
                                          "adını ya da numarasını yazın.")
                               .arg(k, QString::number(kEnCokBasamak)));
                    return s.akibet;
                }
                bool sayi = false;
                const qint64 kno = k.toLongLong(&sayi);
                // Tried in order: a number the library has, a name it has, a name an earlier row
                // of this file made. A category named "12" is therefore found by its name as long
                // as no category is numbered 12. A number that fits none of these is refused,
                // never made into a category called by that number.
                const std::string katli = arama::katla(k.simplified());
                if (sayi && kutuphane.kategoriAdi.contains(kno)) {
                    s.kategori = static_cast<int>(kno);
                } else if (auto it = kutuphane.kategoriNo.find(katli);
                           it != kutuphane.kategoriNo.end()) {
                    s.kategori = it->second;
                } else if (auto yeni = yeniKategori.find(katli); yeni != yeniKategori.end()) {
                    s.kategori = yeni->second;
                } else if (sayi) {
                    reddet(QStringLiteral("%1 numaralı bir kategori yok; önce kategoriyi ekleyin "
                                          "ya da kategorinin adını yazın.")
                               .arg(k));
                    return s.akibet;
                } else if (!secenekler.yeniKategoriler) {
                    reddet(QStringLiteral("\"%1\" diye bir kategori yok; önce kategoriyi ekleyin "
                                          "ya da yeni kategorilerin eklenmesini seçin.")
                               .arg(k));
                    return s.akibet;
                } else {
                    // Made only when the row is taken; a row refused later makes none.
                    s.kategori = -1;
                }
            }

            Kutuphane::Kayitli anahtar;
            if (kitap)
                anahtar.a = kitapAnahtari(s.deger[kAd], s.deger[2]);
            else {
                anahtar.a = s.deger[2].toStdString();
                anahtar.b = adTelefon(s.deger[kAd], s.deger[3]);
            }
            // Members match on either key, the identity number or name with phone, but an empty
            // key matches nothing. Books have one key, and `b` stays empty for them.
            const auto ayni = [&](const Kutuphane::Kayitli& k) {
                if (kitap)
                    return k.a == anahtar.a;
                return (!anahtar.a.empty() && k.a == anahtar.a) ||
                       (!anahtar.b.empty() && k.b == anahtar.b);
            };
            const QString kim = kitap ? QStringLiteral("kitabın") : QStringLiteral("üyenin");
            // The number is judged before the keys. Suppose an earlier new row brought number 7
            // for book A: a second 7 for A is a repeat, while 7 for B is refused, since two
            // records cannot share a number. A record already known under a different number falls
            // through to the key check below.
            if (s.numara) {
                if (auto it = kutuphane.numaralar.find(s.numara); it != kutuphane.numaralar.end()) {
                    if (ayni(it->second))
                        return Akibet::KutuphanedeVar;
                    reddet(QStringLiteral("Numara %1 kütüphanede başka bir %2 numarası.")
                               .arg(s.numara)
                               .arg(kim));
                    return s.akibet;
                }
                if (auto it = dosyaNumara.find(s.numara); it != dosyaNumara.end()) {
                    if (ayni(it->second))
                        return Akibet::DosyadaTekrar;
                    reddet(QStringLiteral("Numara %1 dosyada daha önce başka bir %2 verilmiş.")
                               .arg(s.numara)
                               .arg(kitap ? QStringLiteral("kitaba") : QStringLiteral("üyeye")));
                    return s.akibet;
                }
            }
            const auto varMi = [&](const std::unordered_set<std::string>& a,
                                   const std::unordered_set<std::string>& b) {
                return (!anahtar.a.empty() && a.contains(anahtar.a)) ||
                       (!anahtar.b.empty() && b.contains(anahtar.b));
            };
            if (varMi(kutuphane.anahtar, kutuphane.anahtar2))
                return Akibet::KutuphanedeVar;
            if (varMi(dosyaAnahtar, dosyaAnahtar2))
                return Akibet::DosyadaTekrar;
            if (!anahtar.a.empty())
                dosyaAnahtar.insert(anahtar.a);
            if (!anahtar.b.empty())
                dosyaAnahtar2.insert(anahtar.b);
            // Last use of `anahtar`, so it may be moved; the two inserts above needed it whole.
            if (s.numara)
                dosyaNumara.emplace(s.numara, std::move(anahtar));
            return Akibet::Yeni;
        };
        s.akibet = sonuc();
        // A row taken (new, or a duplicate added as a copy) with a new category name
        // makes the category.
        if (kitap && s.kategori == -1) {
            // The same condition as `al` in planla. If the two drift apart, a row could be written
            // without its category, or a category made for no row.
            if (s.akibet == Akibet::Yeni ||
                (s.akibet != Akibet::Reddedildi && secenekler.kopyaEkle)) {
                const std::string katli = arama::katla(s.deger[4].simplified());
                auto [it, eklendi] = yeniKategori.emplace(katli, sonrakiKategori);
                if (eklendi) {
                    ++sonrakiKategori;
                    // The list's order is the order of numbering, and yaz counts up along it;
                    // sorting or thinning it would give books the wrong category.
                    o.yeniKategoriler << s.deger[4].simplified();
                }
                s.kategori = it->second;
            } else {
                s.kategori = 0;
            }
        }
        ++o.sayilar[static_cast<int>(s.akibet)];
    }
    return o;
}

namespace {

// An empty text is bound as a null of string type, so an absent author or phone is stored as NULL
// and not as ''.
QVariant bosIse(const QString& metin) {
    return metin.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(metin);
}

} // namespace

namespace {

// What the write needs, all of it read or worked out before anything is written: the
// fates, the rows to write in their order, the shelf codes and the categories' numbers.
struct Plan {
    Onizleme onizleme;
    std::vector<std::size_t> sira;
    std::size_t numarali = 0;           // the first rows of `sira` bring their own numbers
    std::vector<QVariantList> degerler; // each row of `sira` as it is bound
    int enBuyukKategori = 0;
};

// Turns the fates into rows ready to bind, reading the database but not writing. It may run twice
// in one import, so it builds the whole plan afresh and keeps nothing from an earlier call.
Plan planla(db::Connection* baglanti, Tur tur, const Tablo& tablo, const std::vector<int>& eslesme,
            const Secenekler& secenekler) {
    Plan p;
    p.onizleme = onizle(baglanti, tur, tablo, eslesme, secenekler);
    const Onizleme& o = p.onizleme;
    // The rows to write: those with their own number first, so that no number the
    // engine gives meanwhile can take one of theirs.
    p.sira.reserve(o.satirlar.size());
    // Two passes over the rows, each keeping file order. If of three rows only the middle one
    // brings a number, `sira` is 1, 0, 2.
    for (int numarali = 1; numarali >= 0; --numarali) {
        for (std::size_t i = 0; i < o.satirlar.size(); ++i) {
            const SatirSonucu& s = o.satirlar[i];
            const bool al = s.akibet == Akibet::Yeni ||
                            (s.akibet != Akibet::Reddedildi && secenekler.kopyaEkle);
            if (!al)
                continue;
            // A copy never takes the number of the book it copies.
            const bool kendiNumarasi = s.akibet == Akibet::Yeni && s.numara != 0;
            if (kendiNumarasi == (numarali == 1))
                p.sira.push_back(i);
        }
    }
    raf::Sayac raflar;
    if (tur == Tur::Kitap) {
        raflar.oku(baglanti);
        // Needed only when categories will be made; otherwise it stays 0 and yaz does not look at
        // it.
        if (!o.yeniKategoriler.isEmpty()) {
            QSqlQuery m =
                db::runStatement(baglanti, QStringLiteral("select max(no) from kategori"));
            p.enBuyukKategori = db::nextRow(m) ? m.value(0).toInt() : 0;
        }
    }
    // The values each row is written with, shelf codes given in the order of writing.
    const QString bugun = tarih::bugun();
    p.degerler.reserve(p.sira.size());
    for (const std::size_t i : p.sira) {
        const SatirSonucu& s = o.satirlar[i];
        QVariantList d;
        d.reserve(7);
        // The same test as `kendiNumarasi` above, so the rows counted here are exactly the first
        // ones of `sira`. Such a row has one value more at its front, which is why yaz writes the
        // two groups with different statements.
        if (s.akibet == Akibet::Yeni && s.numara != 0) {
            d << s.numara;
            ++p.numarali;
        }
        const QString gun = s.deger[kTarih].isEmpty() ? bugun : s.deger[kTarih];
        // The order of the values must be that of `sutunlar` in yaz: they are bound by position,
        // and a swap would put texts into the wrong columns without an error.
        if (tur == Tur::Kitap)
            d << s.deger[kAd] << s.kategori << bosIse(s.deger[2]) << bosIse(s.deger[3]) << gun
              << raflar.sonraki(s.kategori);
        else
            d << s.deger[kAd] << bosIse(s.deger[2]) << bosIse(s.deger[3]) << bosIse(s.deger[4])
              << gun;
        p.degerler.push_back(std::move(d));
    }
    return p;
}

// Where the tables a plan reads stood: the same marks before the plan was made and
// inside the transaction mean no other program and no statement of this connection
// has written to them in between, and the plan still holds. A server's marks are never
// the same (they name the transactions running), nor are those of an engine that
// cannot tell.
std::vector<db::engine::ChangeWatch::Mark> isaretler(db::Connection* baglanti, Tur tur) {
    std::vector<db::engine::ChangeWatch::Mark> m;
    db::engine::ChangeWatch* izleyen = baglanti->changes();
    // No marks means "cannot tell"; ayniYerde answers false for an empty list, which leads to a
    // fresh plan inside the transaction.
    if (!izleyen)
        return m;
    const QStringList tablolar =
        tur == Tur::Kitap ? QStringList{QStringLiteral("kitap"), QStringLiteral("kategori")}
                          : QStringList{QStringLiteral("uye")};
    for (const QString& t : tablolar)
        m.push_back(izleyen->mark(t));
    return m;
}

// Leans towards false: an empty list, an unusable mark or any difference counts as a change. A
// needless false costs a second plan, a wrong true would write rows judged on old data.
bool ayniYerde(const std::vector<db::engine::ChangeWatch::Mark>& once,
               const std::vector<db::engine::ChangeWatch::Mark>& simdi) {
    if (once.empty() || once.size() != simdi.size())
        return false;
    for (std::size_t i = 0; i < once.size(); ++i) {
        const auto& a = once[i];
        const auto& b = simdi[i];
        if (a.watch == 0 || !a.snapshot.isEmpty() || a.watch != b.watch ||
            a.otherCommits != b.otherCommits || a.comings != b.comings || a.changes != b.changes)
            return false;
    }
    return true;
}

} // namespace

// Plans, opens the transaction, makes sure of the plan, then writes categories and rows and
// commits. Leaving before Commit, by cancelling or by an exception, rolls the whole import back,
// so there is no half-imported list.
Sonuc yaz(db::Connection* baglanti, Tur tur, const Tablo& tablo, const std::vector<int>& eslesme,
          const Secenekler& secenekler, const Ilerleme& ilerleme) {
    Sonuc sonuc;
    const bool kitap = tur == Tur::Kitap;
    // Everything that only reads is done first, outside the transaction: on a file the
    // other desks cannot write while it is open. Checked again once it is open.
    const std::vector<db::engine::ChangeWatch::Mark> once = isaretler(baglanti, tur);
    // Comparing the marks with themselves asks whether they can be relied on at all. If not,
    // planning now would be wasted, since it would have to be done again in the transaction.
    const bool onceden = ayniYerde(once, once);
    std::optional<Plan> plan;
    if (onceden)
        plan = planla(baglanti, tur, tablo, eslesme, secenekler);
    // The first call comes before the transaction, so a cancel here has locked nothing. The total
    // is 0 when the plan has not been made yet.
    if (ilerleme && !ilerleme(0, plan ? static_cast<int>(plan->sira.size()) : 0)) {
        sonuc.iptal = true;
        return sonuc;
    }

    // On a server, loans and returns go on beside the import; other writes wait for it.
    db::WriteTransaction tx(baglanti, db::WriteTransaction::addingRows);
    // From here on the plan matches what the transaction sees. After a new plan the totals and
    // fates may differ from the ones shown before, so the result carries this plan's own preview.
    if (!plan || !ayniYerde(once, isaretler(baglanti, tur)))
        plan = planla(baglanti, tur, tablo, eslesme, secenekler);
    // The preview is moved out of the plan; from here on it must be read through `o`, not through
    // `plan->onizleme`.
    sonuc.onizleme = std::move(plan->onizleme);
    const Onizleme& o = sonuc.onizleme;
    const int toplam = static_cast<int>(plan->sira.size());

    QSqlDatabase veritabani = baglanti->database();
    const db::engine::BulkFill hizli(veritabani);
    // Categories go in before the books, whose rows already carry the new numbers.
    if (kitap && !o.yeniKategoriler.isEmpty()) {
        QSqlQuery q =
            db::prepared(veritabani, QStringLiteral("INSERT INTO kategori (no, ad) VALUES (?, ?)"));
        // The numbers the preview gave, in the order it gave them.
        int no = plan->enBuyukKategori;
        for (const QString& ad : o.yeniKategoriler) {
            q.bindValue(0, ++no);
            q.bindValue(1, ad);
            db::execPrepared(q);
        }
        sonuc.yeniKategori = static_cast<int>(o.yeniKategoriler.size());
    }

    const QString tabloAdi = kitap ? QStringLiteral("kitap") : QStringLiteral("uye");
    const QString sutunlar =
        kitap ? QStringLiteral("ad, kategori, yazar, yayin_evi, giris_tarih, raf")
              : QStringLiteral("ad_soyad, tc_no, telefon_no, adres, kayit_tarih");
    const int sutunSayisi = kitap ? 6 : 5;
    // Many rows to a statement: the write, which every other desk on a file waits for,
    // is then mostly the engine's own work.
    const auto ekleme = [&](bool numarali, int satir) {
        QString yer = QStringLiteral("(");
        for (int c = 0; c < sutunSayisi + (numarali ? 1 : 0); ++c)
            yer += c ? QStringLiteral(", ?") : QStringLiteral("?");
        yer += QLatin1Char(')');
        QStringList yerler;
        for (int r = 0; r < satir; ++r)
            yerler << yer;
        return db::prepared(veritabani,
                            QStringLiteral("INSERT INTO %1 (%2%3) VALUES %4")
                                .arg(tabloAdi, numarali ? QStringLiteral("no, ") : QString(),
                                     sutunlar, yerler.join(QStringLiteral(", "))));
    };
    int yapilan = 0;
    // Numbered rows are all written before the first row that gets its number from the engine. The
    // groups meet at `plan->numarali`, and either may be empty.
    for (const bool numarali : {true, false}) {
        const std::size_t bas = numarali ? 0 : plan->numarali;
        const std::size_t son = numarali ? plan->numarali : plan->degerler.size();
        // The statement for a full batch is prepared once per group and used again; the remainder
        // gets its own. 250 rows go as 100, 100 and 50 with two statements prepared.
        std::optional<QSqlQuery> tam;
        for (std::size_t i = bas; i < son; i += kTopluSatir) {
            const int n = static_cast<int>(std::min<std::size_t>(kTopluSatir, son - i));
            std::optional<QSqlQuery> artan;
            if (n == kTopluSatir && !tam)
                tam = ekleme(numarali, n);
            else if (n < kTopluSatir)
                artan = ekleme(numarali, n);
            QSqlQuery& q = n == kTopluSatir ? *tam : *artan;
            // Placeholders are numbered straight through the batch: with 7 columns the third row
            // starts at 14. As each placeholder is bound again, nothing is left over from the
            // batch before.
            int p = 0;
            for (std::size_t r = i; r < i + static_cast<std::size_t>(n); ++r)
                for (const QVariant& v : plan->degerler[r])
                    q.bindValue(p++, v);
            db::execPrepared(q);
            tx.changed();
            const int onceki = yapilan;
            yapilan += n;
            // Calls when a multiple of kAdim was reached or passed, not when it is hit exactly,
            // because a short batch can shift the count. If the numbered group ends at 250, the
            // count runs 350, 450, 550, and the call comes at 550.
            if (ilerleme && yapilan / kAdim != onceki / kAdim && !ilerleme(yapilan, toplam)) {
                sonuc.iptal = true;
                return sonuc; // the transaction is rolled back on the way out
            }
        }
    }
    // The last chance to cancel: after the commit below the rows stay.
    if (ilerleme && !ilerleme(toplam, toplam)) {
        sonuc.iptal = true;
        return sonuc;
    }
    tx.Commit();
    sonuc.eklenen = yapilan;
    // Rows of the plan that are not new can only be duplicates taken in with `kopyaEkle`. They are
    // part of `eklenen` as well.
    for (const std::size_t i : plan->sira)
        if (o.satirlar[i].akibet != Akibet::Yeni)
            ++sonuc.kopya;
    sonuc.reddedilen = o.sayi(Akibet::Reddedildi);
    sonuc.atlanan =
        secenekler.kopyaEkle ? 0 : o.sayi(Akibet::DosyadaTekrar) + o.sayi(Akibet::KutuphanedeVar);
    return sonuc;
}

// Writes the refused rows with their reason and returns the path really used, which may differ
// from `yol`. `tablo` and `onizleme` must belong together, since rows are matched by index.
QString reddedilenleriYaz(const QString& yol, const Tablo& tablo, const Onizleme& onizleme) {
    std::vector<std::size_t> satirlar;
    for (std::size_t i = 0; i < onizleme.satirlar.size(); ++i)
        if (onizleme.satirlar[i].akibet == Akibet::Reddedildi)
            satirlar.push_back(i);
    disa::Tablo t;
    t.basliklar << QStringLiteral("Satır") << QStringLiteral("Neden");
    // An empty header gets its place as a name, counted from 1: the third column becomes "Sütun
    // 3".
    for (qsizetype c = 0; c < tablo.basliklar.size(); ++c)
        t.basliklar << (tablo.basliklar[c].isEmpty() ? QStringLiteral("Sütun %1").arg(c + 1)
                                                     : tablo.basliklar[c]);
    t.satirSayisi = static_cast<int>(satirlar.size());
    // Captures by reference, which holds because `t` is used only within this function.
    t.deger = [&](int satir, int sutun) -> QVariant {
        const std::size_t i = satirlar[static_cast<std::size_t>(satir)];
        if (sutun == 0)
            return tablo.satirlar[i].numara;
        if (sutun == 1)
            return onizleme.satirlar[i].neden;
        // Cells go out as the text they were, never turned into numbers or dates.
        return tablo.satirlar[i].hucreler.value(sutun - 2);
    };
    // Written once under a private name, then given the first free name.
    const QFileInfo bilgi(yol);
    const QString ad = bilgi.completeBaseName();
    const QString uzanti = bilgi.suffix().isEmpty() ? QString() : QLatin1Char('.') + bilgi.suffix();
    // An optional, so that emplace can end one target and begin the next in the same place.
    std::optional<dosya::Hedef> hedef;
    hedef.emplace(yol);
    disa::csvYaz(hedef->gecici(), t, false, /*ustuneYaz=*/true);
    // Tries `yol` itself, then "-2", "-3" and so on before the ending. With the limit at 99 the
    // last name is "-99"; when that is refused too, n is 100 and the error is thrown, after 99
    // names in all.
    for (int n = 2;; ++n) {
        if (hedef->yerlestir() == dosya::Hedef::Sonuc::Yerlesti)
            return hedef->yol();
        if (n > kEnCokReddedilenDosyasi)
            throw db::Error(QStringLiteral("%1 yazılamadı: yanında %2 tane aynı adlı dosya var; "
                                           "eskilerini silip yeniden deneyin.")
                                .arg(QDir::toNativeSeparators(yol))
                                .arg(kEnCokReddedilenDosyasi));
        // The private file went with the refusal: written again for the next name.
        hedef.emplace(bilgi.dir().filePath(QStringLiteral("%1-%2%3").arg(ad).arg(n).arg(uzanti)));
        disa::csvYaz(hedef->gecici(), t, false, /*ustuneYaz=*/true);
    }
}

// Keeps the list beside its source: "liste.xlsx" gives "liste-reddedilenler.csv". Only the last
// ending is dropped, so "a.b.xlsx" gives "a.b-reddedilenler.csv".
QString reddedilenDosyasi(const QString& kaynak) {
    const QFileInfo bilgi(kaynak);
    return bilgi.dir().filePath(bilgi.completeBaseName() + QStringLiteral("-reddedilenler.csv"));
}

} // namespace iceaktar
