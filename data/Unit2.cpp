#include "data/Unit2.h"
#include "data/sema.h"

Tbag* bag = nullptr;

Tbag::Tbag(QObject* parent, const QString& dosya)
    : QObject(parent), baglanti_(std::make_unique<db::Connection>()), baglanti(baglanti_.get()) {
    baglanti->Open(dosya);
    auto tablo = [this](const char* ad) {
        return new db::Table(baglanti, QString::fromLatin1(ad), this);
    };
    kategoritb = tablo("kategori");
    kitaptb = tablo("kitap");
    uyetb = tablo("uye");
    personeltb = tablo("personel");
    islemtb = tablo("islem");
    gorevtb = tablo("gorev");
    kategori = new db::DataSource(kategoritb, this);
    kitap = new db::DataSource(kitaptb, this);
    uye = new db::DataSource(uyetb, this);
    personel = new db::DataSource(personeltb, this);
    islem = new db::DataSource(islemtb, this);
    gorev = new db::DataSource(gorevtb, this);
    for (db::Table* t : {kategoritb, kitaptb, uyetb, personeltb, islemtb, gorevtb})
        t->Open();
    // A file made by an earlier version gets the objects the program now relies on; after
    // the tables, so that a file lacking one is refused by its name first.
    sema::yukselt(*baglanti);
}

// Datasets go before the connection they read through.
Tbag::~Tbag() {
    for (db::Table* t : {kategoritb, kitaptb, uyetb, personeltb, islemtb, gorevtb})
        delete t;
}
