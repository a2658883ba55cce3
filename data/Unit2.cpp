#include "data/Unit2.h"
#include "data/sema.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

Tbag* bag = nullptr;

std::optional<QString> baglantiBilgisi(const QString& dosya) {
    const QString yol = QFileInfo(dosya).dir().filePath(QStringLiteral("db.baglanti"));
    if (!QFileInfo::exists(yol))
        return std::nullopt;
    QFile dosyaBaglanti(yol);
    if (!dosyaBaglanti.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 okunamadı (%2). Dosyanın okunabilir "
                                       "olduğunu denetleyin.")
                            .arg(QDir::toNativeSeparators(yol), dosyaBaglanti.errorString()));
    QStringList satirlar;
    for (const QString& satir : QString::fromUtf8(dosyaBaglanti.readAll()).split(QLatin1Char('\n')))
        if (!satir.trimmed().isEmpty())
            satirlar << satir.trimmed();
    if (satirlar.isEmpty())
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 boş. Dosyaya veritabanı sunucusunun "
                                       "bağlantı bilgisini tek satır olarak yazın, örneğin "
                                       "postgresql://kutuphane@sunucu/kutuphane")
                            .arg(QDir::toNativeSeparators(yol)));
    if (satirlar.size() > 1)
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 birden çok satır içeriyor; yalnızca "
                                       "bağlantı bilgisini tek satır olarak yazın.")
                            .arg(QDir::toNativeSeparators(yol)));
    return satirlar.first();
}

Tbag::Tbag(QObject* parent, const QString& dosya)
    : QObject(parent), baglanti_(std::make_unique<db::Connection>()), baglanti(baglanti_.get()) {
    // The connection file wins over a db.mdb beside it: a desk set up for the server
    // never falls back to an old file unnoticed.
    if (const auto bilgi = baglantiBilgisi(dosya)) {
        baglanti->OpenServer(*bilgi);
        veritabani_ = QStringLiteral("PostgreSQL sunucusu, %1").arg(baglanti->path());
    } else {
        baglanti->Open(dosya);
        veritabani_ = QDir::toNativeSeparators(QFileInfo(dosya).absoluteFilePath());
    }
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
