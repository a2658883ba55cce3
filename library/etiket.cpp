/*
 * Describes the label sheets and picks the books and members whose labels or cards are printed.
 * Sheets come from a fixed shipped list and from settings entries under one key prefix, which are
 * JSON texts. Reading and saving such an entry both go through the same geometry check, so a sheet
 * that cannot fit its page is neither stored nor listed. Looking a sheet up by name searches the
 * merged list, shipped sheets first. The row selection becomes SQL conditions for numbers and
 * category, while the date condition is tested on each row after it is read.
 */
#include "library/etiket.h"
#include "data/tarih.h"
#include "library/ayarlar.h"
#include "platform/db/statement.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace etiket {

namespace {

// Settings key prefix of the library's own sheets; the rest of the key is the sheet's name.
// Changing it would hide the sheets already saved.
const QString kOnek = QStringLiteral("etiket.sayfa.");
// A sheet's measures are rounded to this when compared with the page: the printed
// millimetres carry two decimals at most.
constexpr double kPay = 0.005;
// Counted in characters of the name after trimming; exactly 40 still passes.
constexpr int kAdEnUzun = 40;
constexpr double kEnBuyuk = 1000; // mm: no printer takes a larger page

// Up to six significant digits with the Turkish decimal comma and no padding zeros: 42.3 gives
// "42,3" and 70 gives "70".
QString mm(double deger) {
    return QLocale(QLocale::Turkish).toString(deger, 'g', 6);
}

QString tarihMetni(const QDate& gun) {
    return tarih::metin(gun);
}

} // namespace

// Builds the one-line text from the sheet's own numbers. The page counts as A4 only upright: 297 ×
// 210 is written out in millimetres.
QString Sayfa::aciklama() const {
    QString kagit = QStringLiteral("%1 × %2 mm").arg(mm(sayfaEn), mm(sayfaBoy));
    if (std::abs(sayfaEn - 210) < kPay && std::abs(sayfaBoy - 297) < kPay)
        kagit = QStringLiteral("A4");
    // The cut-mark note takes precedence over the library's-own note, so at most one suffix
    // appears. A sheet read from the settings has no cut marks, because its JSON does not carry
    // that field.
    return QStringLiteral("%1, %2 × %3 etiket, %4 × %5 mm%6")
        .arg(kagit)
        .arg(sutun)
        .arg(satir)
        .arg(mm(en), mm(boy),
             kesimIzi    ? QStringLiteral(", kesim izli")
             : kullanici ? QStringLiteral(", kütüphanenin")
                         : QString());
}

// Page sizes left out here take the struct's default of 210 × 297. The list is not passed through
// denetle, so whoever edits it must keep the sums within the page themselves. For 4x10 the width
// is 8 + 4 × 48.5 = 202, which leaves the same 8 mm on the right.
QList<Sayfa> hazirSayfalar() {
    return {
        {.ad = QStringLiteral("3x8"), .ust = 0.5, .sutun = 3, .satir = 8, .en = 70, .boy = 37},
        {.ad = QStringLiteral("3x7"), .ust = 0.45, .sutun = 3, .satir = 7, .en = 70, .boy = 42.3},
        {.ad = QStringLiteral("2x7"),
         .sol = 4.65,
         .ust = 15.15,
         .sutun = 2,
         .satir = 7,
         .en = 99.1,
         .boy = 38.1,
         .araYatay = 2.5},
        {.ad = QStringLiteral("4x10"),
         .sol = 8,
         .ust = 21.5,
         .sutun = 4,
         .satir = 10,
         .en = 48.5,
         .boy = 25.4},
        {.ad = QStringLiteral("kart-2x5"),
         .sol = 19.4,
         .ust = 13.5,
         .sutun = 2,
         .satir = 5,
         .en = 85.6,
         .boy = 54,
         .kesimIzi = true},
    };
}

namespace {

// The name is left out because the settings key holds it. The field names must stay the same as
// those jsondan reads: a renamed one would read back as 0 from entries already saved.
QString json(const Sayfa& s) {
    const QJsonObject o{{QStringLiteral("sayfaEn"), s.sayfaEn},
                        {QStringLiteral("sayfaBoy"), s.sayfaBoy},
                        {QStringLiteral("sol"), s.sol},
                        {QStringLiteral("ust"), s.ust},
                        {QStringLiteral("sutun"), s.sutun},
                        {QStringLiteral("satir"), s.satir},
                        {QStringLiteral("en"), s.en},
                        {QStringLiteral("boy"), s.boy},
                        {QStringLiteral("araYatay"), s.araYatay},
                        {QStringLiteral("araDikey"), s.araDikey}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Rebuilds a sheet from its key's name and its JSON text. A missing number reads as 0, which
// denetle refuses for sizes and counts but accepts for margins and gaps. Text that is not a JSON
// object gives nothing.
std::optional<Sayfa> jsondan(const QString& ad, const QString& metin) {
    const QJsonDocument belge = QJsonDocument::fromJson(metin.toUtf8());
    if (!belge.isObject())
        return std::nullopt;
    const QJsonObject o = belge.object();
    Sayfa s{.ad = ad,
            .sayfaEn = o.value(QStringLiteral("sayfaEn")).toDouble(),
            .sayfaBoy = o.value(QStringLiteral("sayfaBoy")).toDouble(),
            .sol = o.value(QStringLiteral("sol")).toDouble(),
            .ust = o.value(QStringLiteral("ust")).toDouble(),
            .sutun = o.value(QStringLiteral("sutun")).toInt(),
            .satir = o.value(QStringLiteral("satir")).toInt(),
            .en = o.value(QStringLiteral("en")).toDouble(),
            .boy = o.value(QStringLiteral("boy")).toDouble(),
            .araYatay = o.value(QStringLiteral("araYatay")).toDouble(),
            .araDikey = o.value(QStringLiteral("araDikey")).toDouble(),
            .kullanici = true};
    // A failed check becomes "no sheet" here, so one bad entry does not stop the others from being
    // listed.
    try {
        denetle(s);
    } catch (const db::Error&) {
        return std::nullopt;
    }
    return s;
}

} // namespace

// Reads the settings afresh on each call, so a sheet just added or deleted shows at once. The
// prefix is cut off the key to get the name: "etiket.sayfa.3x9" gives "3x9".
QList<Sayfa> sayfalar(db::Connection* baglanti) {
    QList<Sayfa> hepsi = hazirSayfalar();
    const auto kayitli = ayarlar::hepsi(baglanti, kOnek);
    for (auto i = kayitli.cbegin(); i != kayitli.cend(); ++i)
        if (const auto s = jsondan(i.key().mid(kOnek.size()), i.value()))
            hepsi.append(*s);
    return hepsi;
}

// Returns the first match whatever the case, so "KART-2X5" finds kart-2x5. Shipped sheets stand
// first in the list and win over a saved one of the same name.
std::optional<Sayfa> sayfaBul(db::Connection* baglanti, const QString& ad) {
    for (const Sayfa& s : sayfalar(baglanti))
        if (s.ad.compare(ad.trimmed(), Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

// Throws at the first rule broken, in a fixed order: name, sizes, margins, counts, then fit. The
// later sums rely on the earlier range checks, and the messages after the name checks can quote a
// usable name.
void denetle(const Sayfa& s) {
    const QString ad = s.ad.trimmed();
    if (ad.isEmpty())
        throw db::Error(
            QStringLiteral("Sayfanın adı boş. Sayfaya kısa bir ad verin, örneğin 3x9."));
    if (ad.size() > kAdEnUzun)
        throw db::Error(
            QStringLiteral("Sayfanın adı çok uzun (en çok %1 karakter).").arg(kAdEnUzun));
    if (std::any_of(ad.begin(), ad.end(), [](QChar c) { return c.isSpace(); }))
        throw db::Error(QStringLiteral("Sayfanın adında boşluk olamaz (%1): komut satırında "
                                       "--sayfa ile yazılabilmesi için boşluksuz bir ad verin.")
                            .arg(ad));
    const QString neresi = QStringLiteral("\"%1\" sayfası").arg(ad);
    // Written as !(d > 0) rather than d <= 0 so that a NaN, which fails every comparison, is
    // refused as well.
    for (double d : {s.sayfaEn, s.sayfaBoy, s.en, s.boy})
        if (!(d > 0) || d > kEnBuyuk)
            throw db::Error(QStringLiteral("%1: sayfanın ve etiketin eni ile boyu 0'dan büyük, "
                                           "en çok %2 mm olmalı.")
                                .arg(neresi, mm(kEnBuyuk)));
    // Zero is allowed here, unlike for the sizes: labels may start at the page edge and touch each
    // other.
    for (double d : {s.sol, s.ust, s.araYatay, s.araDikey})
        if (!(d >= 0) || d > kEnBuyuk)
            throw db::Error(QStringLiteral("%1: kenar boşlukları ve etiketler arası boşluklar 0 ya "
                                           "da daha büyük olmalı.")
                                .arg(neresi));
    // At least one of each is needed, since Sayfa::solu and Sayfa::ustu divide by the column
    // count.
    if (s.sutun < 1 || s.satir < 1 || s.sutun > 50 || s.satir > 50)
        throw db::Error(
            QStringLiteral("%1: sütun ve satır sayısı 1 ile 50 arasında olmalı.").arg(neresi));
    // Right edge of the last column; there is one gap fewer than there are columns. For 2x7 this
    // is 4.65 + 2 × 99.1 + 1 × 2.5 = 205.35, within 210. The tolerance keeps a floating-point
    // remainder from refusing a sheet that fills the page exactly.
    const double sag = s.sol + s.sutun * s.en + (s.sutun - 1) * s.araYatay;
    if (sag > s.sayfaEn + kPay)
        throw db::Error(QStringLiteral("%1 sayfaya sığmıyor: sol kenar %2 mm, %3 sütun × %4 mm "
                                       "ve aradaki boşluklarla etiketler %5 mm'ye uzanıyor, sayfa "
                                       "ise %6 mm geniş. Sütun sayısını, etiketin enini ya da "
                                       "boşlukları küçültün.")
                            .arg(neresi, mm(s.sol))
                            .arg(s.sutun)
                            .arg(mm(s.en), mm(sag), mm(s.sayfaEn)));
    // The same sum downwards: for 3x7 it is 0.45 + 7 × 42.3 + 6 × 0 = 296.55, within 297.
    const double alt = s.ust + s.satir * s.boy + (s.satir - 1) * s.araDikey;
    if (alt > s.sayfaBoy + kPay)
        throw db::Error(QStringLiteral("%1 sayfaya sığmıyor: üst kenar %2 mm, %3 satır × %4 mm "
                                       "ve aradaki boşluklarla etiketler %5 mm'ye uzanıyor, sayfa "
                                       "ise %6 mm uzun. Satır sayısını, etiketin boyunu ya da "
                                       "boşlukları küçültün.")
                            .arg(neresi, mm(s.ust))
                            .arg(s.satir)
                            .arg(mm(s.boy), mm(alt), mm(s.sayfaBoy)));
}

// Takes the sheet by value so the name can be trimmed before it becomes part of the key. All
// refusals come before the write, so a refused sheet leaves the settings as they were.
void sayfaEkle(db::Connection* baglanti, Sayfa sayfa) {
    sayfa.ad = sayfa.ad.trimmed();
    denetle(sayfa);
    // A saved sheet with a shipped name could never be reached, because sayfaBul would return the
    // shipped one first.
    for (const Sayfa& h : hazirSayfalar())
        if (h.ad.compare(sayfa.ad, Qt::CaseInsensitive) == 0)
            throw db::Error(QStringLiteral("\"%1\" programla gelen bir sayfanın adı; kendi "
                                           "sayfanıza başka bir ad verin.")
                                .arg(sayfa.ad));
    // One key per name whatever its case, since --sayfa finds them so.
    for (const Sayfa& k : sayfalar(baglanti))
        if (k.kullanici && k.ad != sayfa.ad && k.ad.compare(sayfa.ad, Qt::CaseInsensitive) == 0)
            throw db::Error(QStringLiteral("\"%1\" adında bir sayfa zaten var; başka bir ad "
                                           "verin ya da önce onu silin.")
                                .arg(k.ad));
    // A name equal to a saved one in every letter passes the loop above and is written under the
    // same key.
    ayarlar::yaz(baglanti, kOnek + sayfa.ad, json(sayfa));
}

// Touches only the settings, so a shipped sheet's name removes nothing from the shipped list.
void sayfaSil(db::Connection* baglanti, const QString& ad) {
    ayarlar::sil(baglanti, kOnek + ad.trimmed());
}

// Joins the parts with commas and ends with the noun for the kind. Numbers 1 to 50 with category 3
// give "1–50 numaralı, 3 numaralı kategorideki kitaplar"; equal bounds of 7 give "7 numaralı
// kitaplar".
QString Secim::aciklama(Kip kip) const {
    QStringList parcalar;
    if (bas && son)
        parcalar << (*bas == *son ? QStringLiteral("%1 numaralı").arg(*bas)
                                  : QStringLiteral("%1–%2 numaralı").arg(*bas).arg(*son));
    if (kategori)
        parcalar << QStringLiteral("%1 numaralı kategorideki").arg(*kategori);
    if (tarihten)
        parcalar << QStringLiteral("%1 ve sonrasında %2")
                        .arg(tarihMetni(*tarihten), kip == Kip::Kitap
                                                        ? QStringLiteral("girilmiş")
                                                        : QStringLiteral("kaydolmuş"));
    const QString ne = kip == Kip::Kitap ? QStringLiteral("kitaplar") : QStringLiteral("üyeler");
    if (parcalar.isEmpty())
        return QStringLiteral("bütün ") + ne;
    return parcalar.join(QStringLiteral(", ")) + QLatin1Char(' ') + ne;
}

namespace {

// The statement's conditions and their values, in order.
QString kosullar(const Secim& s, const QString& tablo, QVariantList& degerler) {
    // Each condition adds its placeholder and its value together, because the values are bound by
    // position. With 1 and 50 the result is " WHERE no >= ? AND no <= ?" and the values 1, 50. The
    // leading space matters, since callers join the text straight onto the table name.
    QStringList k;
    if (s.bas) {
        k << QStringLiteral("no >= ?");
        degerler << *s.bas;
    }
    if (s.son) {
        k << QStringLiteral("no <= ?");
        degerler << *s.son;
    }
    // The category applies to the book table alone; for members it is passed over without an
    // error.
    if (s.kategori && tablo == QLatin1String("kitap")) {
        k << QStringLiteral("kategori = ?");
        degerler << *s.kategori;
    }
    return k.isEmpty() ? QString() : QStringLiteral(" WHERE ") + k.join(QStringLiteral(" AND "));
}

// Dates are texts in the table (dd.mm.yyyy as typed), so they are compared here.
bool tarihUyar(const Secim& s, const QString& metin) {
    // Without a date condition the text is not parsed at all, so rows with an unreadable date are
    // still taken.
    if (!s.tarihten)
        return true;
    try {
        // Compared as days, not as text: "02.01.2024" sorts before "31.12.2023" as text although
        // it is the later day.
        return tarih::coz(metin) >= *s.tarihten;
    } catch (const db::Error&) {
        return false;
    }
}

} // namespace

// Numbers and category are narrowed by the engine, the date by tarihUyar on each row. The entry
// date is selected only for that test and is not part of the result.
std::vector<Kitap> kitaplar(db::Connection* baglanti, const Secim& secim) {
    QVariantList degerler;
    const QString sql = QStringLiteral("SELECT no, ad, yazar, raf, giris_tarih FROM kitap") +
                        kosullar(secim, QStringLiteral("kitap"), degerler) +
                        QStringLiteral(" ORDER BY no");
    QSqlQuery q = db::runStatement(baglanti, sql, {}, degerler);
    std::vector<Kitap> sonuc;
    while (db::nextRow(q)) {
        if (!tarihUyar(secim, q.value(4).toString()))
            continue;
        // Values are taken by column position and fill Kitap in field order, so the SELECT list
        // and the struct must change together.
        sonuc.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString()});
    }
    return sonuc;
}

// Works like kitaplar, but the registration date is also kept in the result, as the text the table
// holds.
std::vector<Uye> uyeler(db::Connection* baglanti, const Secim& secim) {
    QVariantList degerler;
    // The card carries no identity number: it is not even read.
    const QString sql = QStringLiteral("SELECT no, ad_soyad, kayit_tarih FROM uye") +
                        kosullar(secim, QStringLiteral("uye"), degerler) +
                        QStringLiteral(" ORDER BY no");
    QSqlQuery q = db::runStatement(baglanti, sql, {}, degerler);
    std::vector<Uye> sonuc;
    while (db::nextRow(q)) {
        const QString kayit = q.value(2).toString();
        if (!tarihUyar(secim, kayit))
            continue;
        sonuc.push_back({q.value(0).toInt(), q.value(1).toString(), kayit});
    }
    return sonuc;
}

} // namespace etiket
