#include "data/arama.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"

#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <limits>

namespace arama {

namespace {

void utf8Ekle(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Bytes of the character that starts at `i`; a stray byte counts as one.
std::size_t harfBoyu(std::string_view t, std::size_t i) {
    const auto b = static_cast<unsigned char>(t[i]);
    const std::size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, t.size() - i);
}

constexpr char32_t kNoktaliI = 0x130;  // İ
constexpr char32_t kNoktasizI = 0x131; // ı
constexpr char32_t kUstNokta = 0x307;  // combining dot above: I + it is İ written apart
constexpr char32_t kSapka = 0x302;     // combining circumflex: a + it is â written apart

} // namespace

std::string katla(QStringView metin) {
    std::string out;
    out.reserve(static_cast<std::size_t>(metin.size()) +
                static_cast<std::size_t>(metin.size()) / 4);
    const qsizetype n = metin.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = metin[i].unicode();
        if (c < 0x80 && c != 'I' && c != 0) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && metin[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(metin[i], metin[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0) {
            c = QChar::ReplacementCharacter; // the zero byte separates titles in the index
        }
        const char32_t sonraki = i + 1 < n ? metin[i + 1].unicode() : 0;
        if (c == 'I') {
            // The dotted capital may come as I with a combining dot (the dot is dropped)
            // or with a combining circumflex (Î: the circumflex goes below).
            if (sonraki == kUstNokta) {
                c = 'i';
                ++i;
            } else {
                c = sonraki == kSapka ? U'i' : kNoktasizI;
            }
        } else if (c == kNoktaliI) {
            c = 'i';
        } else {
            c = QChar::toLower(c);
        }
        switch (c) {
        case U'â':
            c = 'a';
            break;
        case U'î':
            c = 'i';
            break;
        case U'û':
            c = 'u';
            break;
        case kSapka:
            if (!out.empty() && (out.back() == 'a' || out.back() == 'i' || out.back() == 'u'))
                continue;
            break;
        default:
            break;
        }
        utf8Ekle(out, c);
    }
    return out;
}

bool icerir(std::string_view t, std::string_view p) {
    // A percent sign stands before and after the pattern: the title contains it.
    std::size_t ti = 0, pi = 0, yildizP = 0, yildizT = 0;
    for (;;) {
        if (pi == p.size())
            return true;
        if (p[pi] == '%') {
            yildizP = ++pi;
            yildizT = ti;
            continue;
        }
        if (ti < t.size()) {
            if (p[pi] == '_') {
                ti += harfBoyu(t, ti);
                ++pi;
                continue;
            }
            if (p[pi] == t[ti]) {
                ++ti;
                ++pi;
                continue;
            }
        }
        // Back to the last percent sign, which now takes one more character.
        if (yildizT >= t.size())
            return false;
        yildizT += harfBoyu(t, yildizT);
        ti = yildizT;
        pi = yildizP;
    }
}

// ---- BaslikDizini ----

void BaslikDizini::Numaralar::push_back(std::int64_t no) {
    if (!genis_ && (no < 0 || no > std::numeric_limits<std::uint32_t>::max())) {
        buyuk_.assign(kucuk_.begin(), kucuk_.end());
        kucuk_ = {};
        genis_ = true;
    }
    if (genis_)
        buyuk_.push_back(no);
    else
        kucuk_.push_back(static_cast<std::uint32_t>(no));
}

void BaslikDizini::Numaralar::reserve(std::size_t n) {
    if (genis_)
        buyuk_.reserve(n);
    else
        kucuk_.reserve(n);
}

void BaslikDizini::Numaralar::clear() {
    genis_ = false;
    kucuk_ = {};
    buyuk_ = {};
}

std::size_t BaslikDizini::Numaralar::bellek() const {
    return kucuk_.capacity() * sizeof(std::uint32_t) + buyuk_.capacity() * sizeof(std::int64_t);
}

void BaslikDizini::temizle() {
    metin_ = {};
    bas_ = {};
    no_.clear();
}

void BaslikDizini::ekle(std::int64_t no, std::string_view katlanmis) {
    if (metin_.size() + katlanmis.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        throw db::Error(QStringLiteral("Kitap adları arama için belleğe sığmıyor."));
    bas_.push_back(static_cast<std::uint32_t>(metin_.size()));
    no_.push_back(no);
    metin_.append(katlanmis);
    metin_ += '\0';
}

void BaslikDizini::sonaEkle(std::int64_t no, QStringView baslik) {
    if (no_.size() > 0 && no_[no_.size() - 1] >= no)
        throw db::Error(
            QStringLiteral("Kitap numaraları arama dizinine sırasız geldi (%1).").arg(no));
    ekle(no, katla(baslik));
}

void BaslikDizini::degistir(std::vector<std::pair<std::int64_t, std::optional<QString>>> kitaplar) {
    if (kitaplar.empty())
        return;
    std::sort(kitaplar.begin(), kitaplar.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t n = no_.size();
    // New books after every other, the usual case, go at the end as they are.
    if (n == 0 || kitaplar.front().first > no_[n - 1]) {
        for (const auto& [no, yeniBaslik] : kitaplar)
            if (yeniBaslik)
                ekle(no, katla(*yeniBaslik));
        return;
    }
    // Otherwise the buffer is laid out anew, so that places keep the book-number order
    // the scan relies on.
    BaslikDizini yeni;
    yeni.metin_.reserve(metin_.size() + metin_.size() / 64 + 64);
    yeni.bas_.reserve(n + kitaplar.size());
    yeni.no_.reserve(n + kitaplar.size());
    std::size_t i = 0;
    for (const auto& [no, yeniBaslik] : kitaplar) {
        for (; i < n && no_[i] < no; ++i)
            yeni.ekle(no_[i], baslik(i));
        if (i < n && no_[i] == no)
            ++i;
        if (yeniBaslik)
            yeni.ekle(no, katla(*yeniBaslik));
    }
    for (; i < n; ++i)
        yeni.ekle(no_[i], baslik(i));
    *this = std::move(yeni);
}

std::size_t BaslikDizini::bellek() const {
    return metin_.capacity() + bas_.capacity() * sizeof(std::uint32_t) + no_.bellek();
}

// Calls `bulunca` with the position of every title that contains the literal `parca`,
// once each, in order: one pass of memmem over the whole buffer.
template <typename Bulunca> void BaslikDizini::tara(std::string_view parca, Bulunca bulunca) const {
    const char* const bas = metin_.data();
    const std::size_t n = metin_.size();
    const std::size_t m = parca.size();
    std::size_t konum = 0;
    std::size_t k = 0;
    while (konum < n) {
        const void* bulunan = m == 1 ? std::memchr(bas + konum, parca[0], n - konum)
                                     : memmem(bas + konum, n - konum, parca.data(), m);
        if (!bulunan)
            return;
        const auto yer = static_cast<std::uint32_t>(static_cast<const char*>(bulunan) - bas);
        // The title that holds the hit: galloping forward from the last one, since hits
        // may lie next door (a common letter) or far apart (a rare text).
        std::size_t adim = 1;
        std::size_t alt = k;
        while (alt + adim < bas_.size() && bas_[alt + adim] <= yer) {
            alt += adim;
            adim *= 2;
        }
        const auto ust =
            bas_.begin() + static_cast<std::ptrdiff_t>(std::min(alt + adim, bas_.size()));
        k = static_cast<std::size_t>(
                std::upper_bound(bas_.begin() + static_cast<std::ptrdiff_t>(alt), ust, yer) -
                bas_.begin()) -
            1;
        bulunca(k);
        // The rest of this title says nothing new.
        ++k;
        konum = k < bas_.size() ? bas_[k] : n;
    }
}

std::vector<std::int64_t> BaslikDizini::ara(const QString& metin) const {
    const std::string desen = katla(metin);
    std::vector<std::int64_t> bulunan;
    if (desen.empty()) {
        bulunan.resize(no_.size());
        for (std::size_t k = 0; k < no_.size(); ++k)
            bulunan[k] = no_[k];
        return bulunan;
    }
    if (desen.find_first_of("%_") == std::string::npos) {
        tara(desen, [&](std::size_t k) { bulunan.push_back(no_[k]); });
        return bulunan;
    }
    // With wildcards, the longest plain run narrows the titles down to those the whole
    // pattern is then tried on.
    std::string_view enUzun;
    std::string_view kalan(desen);
    while (!kalan.empty()) {
        const std::size_t son = std::min(kalan.find_first_of("%_"), kalan.size());
        if (son > enUzun.size())
            enUzun = kalan.substr(0, son);
        kalan.remove_prefix(std::min(son + 1, kalan.size()));
    }
    auto dene = [&](std::size_t k) {
        if (icerir(baslik(k), desen))
            bulunan.push_back(no_[k]);
    };
    if (enUzun.empty()) {
        for (std::size_t k = 0; k < no_.size(); ++k)
            dene(k);
    } else {
        tara(enUzun, dene);
    }
    return bulunan;
}

// ---- KitapAramasi ----

namespace {

// Changes beyond this many log entries are read faster as the whole table.
constexpr std::int64_t kYetisme = 50000;
// The log is cut back when it holds four times that, keeping twice that: a copy that
// is still behind by no more than kYetisme finds every entry it needs.
constexpr std::int64_t kGunlukSiniri = 4 * kYetisme;

// The last log entry; none when the file has no log (it is then read whole each time).
std::optional<std::int64_t> sonGunluk(db::Connection* baglanti) {
    try {
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("SELECT max(id) FROM kitap_gunluk"));
        return db::nextRow(q) ? q.value(0).toLongLong() : 0;
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

// Housekeeping only: a copy that cannot write now (the file busy, or read-only) cuts the
// log back another time.
void gunluguKis(db::Connection* baglanti, std::int64_t son) {
    try {
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("SELECT min(id) FROM kitap_gunluk"));
        if (!db::nextRow(q) || q.value(0).isNull() || son - q.value(0).toLongLong() < kGunlukSiniri)
            return;
        q.finish();
        db::runWrite(baglanti, QStringLiteral("DELETE FROM kitap_gunluk WHERE id <= ?"), {},
                     {QVariant::fromValue<qlonglong>(son - 2 * kYetisme)});
    } catch (const db::Error&) {
    }
}

} // namespace

void KitapAramasi::bastanKur(db::Connection* baglanti) {
    son_.reset();
    dizin_.temizle();
    // The log's end is read first: whatever is written meanwhile comes again later.
    const std::optional<std::int64_t> son = sonGunluk(baglanti);
    {
        QSqlQuery q = db::runStatement(
            baglanti, QStringLiteral("SELECT no, ad FROM kitap WHERE ad IS NOT NULL ORDER BY no"));
        while (db::nextRow(q))
            dizin_.sonaEkle(q.value(0).toLongLong(), q.value(1).toString());
    }
    QSqlDatabase veritabani = baglanti->database();
    db::engine::copyLogBack(veritabani);
    son_ = son;
    if (son)
        gunluguKis(baglanti, *son);
}

void KitapAramasi::guncelle(db::Connection* baglanti) {
    const std::optional<std::int64_t> son = sonGunluk(baglanti);
    if (!son || !son_ || *son < *son_ || *son - *son_ > kYetisme) {
        bastanKur(baglanti);
        return;
    }
    if (*son == *son_)
        return;
    std::vector<std::pair<std::int64_t, std::optional<QString>>> degisen;
    {
        // A book's values now, whatever the entries say happened to it on the way.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT g.kitap_no, k.no, k.ad FROM (SELECT DISTINCT kitap_no FROM "
                           "kitap_gunluk WHERE id > ? AND id <= ?) AS g LEFT JOIN kitap AS k "
                           "ON k.no = g.kitap_no"),
            {}, {QVariant::fromValue<qlonglong>(*son_), QVariant::fromValue<qlonglong>(*son)});
        while (db::nextRow(q)) {
            const bool var = !q.value(1).isNull() && !q.value(2).isNull();
            degisen.emplace_back(q.value(0).toLongLong(),
                                 var ? std::optional<QString>(q.value(2).toString())
                                     : std::nullopt);
        }
    }
    QSqlDatabase veritabani = baglanti->database();
    db::engine::copyLogBack(veritabani);
    son_.reset(); // a failure below leaves the index to be built anew
    dizin_.degistir(std::move(degisen));
    son_ = son;
}

} // namespace arama
