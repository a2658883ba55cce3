#pragma once

// The titles the search scans: folded once (arama_katlama.h) and kept in one buffer in
// memory, so that a keystroke scans them in a few milliseconds instead of asking the
// database.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arama {

// The folded titles of every book that has one, in book-number order: one buffer of
// texts and a table of book numbers with their place in it.
class BaslikDizini {
public:
    // Book numbers whose title contains `metin` (a search text as typed, with its
    // wildcards), ascending. The empty text gives every book that has a title, an empty
    // one included; a non-empty text never gives an empty title.
    std::vector<std::int64_t> ara(const QString& metin) const;

    // Starts over empty.
    void temizle();
    // Adds a book after every other: its number must exceed theirs (a Error otherwise).
    void sonaEkle(std::int64_t no, QStringView baslik);
    // Books added, changed or deleted, in any order: a title for a book that has one,
    // none for a book without a title or deleted. Numbers appear at most once.
    void degistir(std::vector<std::pair<std::int64_t, std::optional<QString>>> kitaplar);

    std::size_t kitapSayisi() const { return bas_.size(); }
    // Bytes the index holds (for measurements).
    std::size_t bellek() const;

private:
    // Book numbers in four bytes each while they fit, as they do in any real library.
    class Numaralar {
    public:
        std::int64_t operator[](std::size_t i) const { return genis_ ? buyuk_[i] : kucuk_[i]; }
        std::size_t size() const { return genis_ ? buyuk_.size() : kucuk_.size(); }
        void push_back(std::int64_t no);
        void reserve(std::size_t n);
        void clear();
        std::size_t bellek() const;

    private:
        bool genis_ = false;
        std::vector<std::uint32_t> kucuk_;
        std::vector<std::int64_t> buyuk_;
    };

    void ekle(std::int64_t no, std::string_view katlanmis);
    // The title at position k, without its separator.
    std::string_view baslik(std::size_t k) const {
        const std::size_t son = k + 1 < bas_.size() ? bas_[k + 1] : metin_.size();
        return std::string_view(metin_).substr(bas_[k], son - 1 - bas_[k]);
    }
    template <typename Bulunca> void tara(std::string_view parca, Bulunca bulunca) const;

    std::string metin_;              // titles, each followed by a zero byte
    std::vector<std::uint32_t> bas_; // where each title starts in metin_
    Numaralar no_;                   // each title's book number, ascending
};

} // namespace arama
