#include "library/uye_arama.h"
#include "library/arama_katlama.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace arama {

const Gunluk& uyeGunlugu() {
    static const Gunluk gunluk{QStringLiteral("uye_gunluk"), QStringLiteral("uye_no"),
                               QStringLiteral("uye"), QStringLiteral("ad_soyad")};
    return gunluk;
}

std::vector<std::int64_t> UyeAramasi::ara(const QString& metin) const {
    if (katla(metin).empty())
        return {};
    return dizin_.ara(metin);
}

namespace {

// The indexes of the connections searched lately, the newest first: a connection keeps
// its index while it stays open, and one no longer used gives its place up in time.
constexpr std::size_t kEnCokBaglanti = 4;

struct Kayit {
    QString anahtar; // the connection's name and the database it is open on
    std::mutex kilit;
    UyeAramasi arama;
};

std::shared_ptr<Kayit> kayit(db::Connection* baglanti) {
    static std::mutex kilit;
    static std::list<std::shared_ptr<Kayit>> kayitlar;
    const QString anahtar =
        baglanti->database().connectionName() + QLatin1Char('\n') + baglanti->path();
    const std::lock_guard<std::mutex> tut(kilit);
    auto it = std::find_if(kayitlar.begin(), kayitlar.end(),
                           [&](const auto& k) { return k->anahtar == anahtar; });
    if (it != kayitlar.end()) {
        kayitlar.splice(kayitlar.begin(), kayitlar, it);
    } else {
        auto yeni = std::make_shared<Kayit>();
        yeni->anahtar = anahtar;
        kayitlar.push_front(std::move(yeni));
        if (kayitlar.size() > kEnCokBaglanti)
            kayitlar.pop_back();
    }
    return kayitlar.front();
}

// Members read per statement while the results are filled.
constexpr std::size_t kDemet = 50;

} // namespace

QList<odunc::Uye> uyeleriAra(db::Connection* baglanti, const QString& metin, int enCok) {
    QList<odunc::Uye> bulunan;
    const QString aranan = metin.trimmed();
    const std::string desen = katla(aranan);
    if (desen.empty() || enCok <= 0)
        return bulunan;
    std::vector<std::int64_t> nolar;
    {
        const std::shared_ptr<Kayit> k = kayit(baglanti);
        const std::lock_guard<std::mutex> tut(k->kilit);
        k->arama.guncelle(baglanti);
        nolar = k->arama.ara(aranan);
    }
    // The rows as they are now: a member renamed since the index was read is left out.
    for (std::size_t bas = 0; bas < nolar.size() && bulunan.size() < enCok; bas += kDemet) {
        const std::size_t son = std::min(nolar.size(), bas + kDemet);
        QVariantList degerler;
        for (std::size_t i = bas; i < son; ++i)
            degerler << QVariant::fromValue<qlonglong>(nolar[i]);
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("SELECT no, ad_soyad, telefon_no FROM uye WHERE no IN (%1) ORDER BY no")
                .arg(QStringList(degerler.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            {}, degerler);
        while (db::nextRow(q) && bulunan.size() < enCok) {
            const QString ad = q.value(1).toString();
            if (ad.isEmpty() || !icerir(katla(ad), desen))
                continue;
            bulunan << odunc::Uye{q.value(0).toInt(), ad, q.value(2).toString()};
        }
    }
    return bulunan;
}

} // namespace arama
