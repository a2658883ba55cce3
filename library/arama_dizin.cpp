#include "library/arama_dizin.h"
#include "library/arama_katlama.h"
#include "platform/db/error.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace arama {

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

} // namespace arama
