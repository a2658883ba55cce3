/*
 * Opens the library's database for the rest of the program and keeps six tables open over one
 * shared connection. The folder of the given database file is first searched for a connection
 * file. If there is one, its single line selects a server; otherwise the local file itself is
 * opened and checked against the list of required tables. A refused local file is reported again
 * with advice on what to do next. The constructor then builds a dataset and a data source per
 * table, opens the datasets and finally upgrades the schema, so the connection has to be open
 * before that and outlive the datasets.
 */
#include "data/Unit2.h"
#include "data/sema.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Starts as null, and constructing a Tbag does not set it; whoever creates the object has to
// assign it before code that reads through this pointer runs.
Tbag* bag = nullptr;

// Gives no value when db.baglanti is absent from the folder of dosya, the trimmed line when it
// holds one usable line, and throws db::Error otherwise. For veri/db.mdb it looks at
// veri/db.baglanti, whether or not db.mdb itself exists.
std::optional<QString> baglantiBilgisi(const QString& dosya) {
    const QString yol = QFileInfo(dosya).dir().filePath(QStringLiteral("db.baglanti"));
    if (!QFileInfo::exists(yol))
        return std::nullopt;
    QFile dosyaBaglanti(yol);
    if (!dosyaBaglanti.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 okunamadı (%2). Dosyanın okunabilir "
                                       "olduğunu denetleyin.")
                            .arg(QDir::toNativeSeparators(yol), dosyaBaglanti.errorString()));
    // Blank lines are dropped and the rest trimmed, so a trailing newline or a carriage return
    // does not count as a second line.
    QStringList satirlar;
    for (const QString& satir : QString::fromUtf8(dosyaBaglanti.readAll()).split(QLatin1Char('\n')))
        if (!satir.trimmed().isEmpty())
            satirlar << satir.trimmed();
    // An empty connection file is an error, not a reason to return no value, since that would make
    // the constructor open the local file.
    if (satirlar.isEmpty())
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 boş. Dosyaya veritabanı sunucusunun "
                                       "bağlantı bilgisini tek satır olarak yazın, örneğin "
                                       "postgresql://kutuphane@sunucu/kutuphane")
                            .arg(QDir::toNativeSeparators(yol)));
    if (satirlar.size() > 1)
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 birden çok satır içeriyor; yalnızca "
                                       "bağlantı bilgisini tek satır olarak yazın.")
                            .arg(QDir::toNativeSeparators(yol)));
    // Sent on as it is, a line of anything else would come back from the client library
    // as a server it cannot reach. Keys are words; a value is a run without spaces or
    // quotes, or quoted with ' (a \ escapes the next character).
    static const QRegularExpression kelimeler(QStringLiteral(
        R"(^(\s*[A-Za-z_][A-Za-z0-9_]*\s*=\s*('([^'\\]|\\.)*'|([^\s'\\]|\\.)+))+\s*$)"));
    const QString satir = satirlar.first();
    // An address is accepted by its prefix alone; what follows is left to the connection. Other
    // text must match the pattern from end to end: "host=sunucu dbname=kutuphane" passes as two
    // pairs, while a bare "sunucu" has no equals sign and is refused.
    const bool adres = satir.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                       satir.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (!adres && !kelimeler.match(satir).hasMatch())
        throw db::Error(QStringLiteral("Bağlantı dosyası %1 bir veritabanı bağlantısı içermiyor: "
                                       "satırı bir postgresql:// (ya da postgres://) adresi de, "
                                       "anahtar=değer sözcükleri (service=AD ya da host=sunucu "
                                       "dbname=kutuphane gibi) de değil. Satırı düzeltin, örneğin "
                                       "postgresql://kutuphane@sunucu/kutuphane; bu masa "
                                       "db.mdb dosyasıyla çalışacaksa bağlantı dosyasını "
                                       "silin.")
                            .arg(QDir::toNativeSeparators(QFileInfo(yol).absoluteFilePath())));
    return satir;
}

QStringList bagTablolari() {
    return {QStringLiteral("kategori"), QStringLiteral("kitap"), QStringLiteral("uye"),
            QStringLiteral("personel"), QStringLiteral("islem"), QStringLiteral("gorev")};
}

// Returns the advice to append for a refusal, or an empty string for the kinds where the original
// message stands alone. The switch has no default, so a kind added later also ends at the empty
// return unless it gets a case.
QString dosyaIcinYapilacak(db::FileRefused::Kind neden) {
    using Kind = db::FileRefused::Kind;
    const QString yedek = QStringLiteral(
        "kutuphane-yedek ile alınmış bir yedeğiniz varsa onu yerine koyun: programın bütün "
        "kopyalarını kapatın, db.mdb'yi yanındaki db.mdb-wal ve db.mdb-shm dosyalarıyla "
        "birlikte bir kenara taşıyın ve yedeği db.mdb adıyla kopyalayın (README, \"Backups\" "
        "bölümü).");
    switch (neden) {
    case Kind::Missing:
        return QStringLiteral("Programı db.mdb'nin bulunduğu klasörde başlatın; yeni bir "
                              "kütüphane için bu klasörde kutuphane-kur'u çalıştırın.");
    case Kind::Folder:
    case Kind::NotAFile:
        return QStringLiteral("Ona dokunulmadı. Onu başka bir ada ya da yere taşıyın, sonra "
                              "kütüphanenin veritabanı dosyasını (ya da kutuphane-yedek ile "
                              "alınmış bir yedeğini) db.mdb adıyla buraya koyun.");
    case Kind::Empty:
    case Kind::Foreign:
    case Kind::NotOurs:
        return QStringLiteral("Dosyaya dokunulmadı. Doğru klasörde olduğunuzu denetleyin; "
                              "kütüphanenin veritabanı başka bir yerdeyse onu (ya da "
                              "kutuphane-yedek ile alınmış bir yedeğini) db.mdb adıyla buraya "
                              "koyun. Yeni bir kütüphane için bu dosyayı silin ya da başka "
                              "bir ada taşıyın, sonra kutuphane-kur'u çalıştırın.");
    case Kind::Damaged:
    case Kind::MissingTable:
        return QStringLiteral("Dosyaya dokunulmadı. ") + yedek;
    case Kind::Unreadable:
    case Kind::ReadOnly:
    case Kind::FolderReadOnly:
        break;
    }
    return QString();
}

// The raw pointer baglanti is taken from baglanti_, and members are initialised in declaration
// order, so the class must declare baglanti_ first.
Tbag::Tbag(QObject* parent, const QString& dosya)
    : QObject(parent), baglanti_(std::make_unique<db::Connection>()), baglanti(baglanti_.get()) {
    // The connection file wins over a db.mdb beside it: a desk set up for the server
    // never falls back to an old file unnoticed.
    if (const auto bilgi = baglantiBilgisi(dosya)) {
        baglanti->OpenServer(*bilgi);
        veritabani_ = QStringLiteral("PostgreSQL sunucusu, %1").arg(baglanti->path());
    } else {
        try {
            baglanti->Open(dosya, bagTablolari());
        } catch (const db::FileRefused& e) {
            // The new exception keeps the original kind, so callers can still tell refusals apart;
            // only the message grows.
            const QString ne = dosyaIcinYapilacak(e.kind());
            throw db::FileRefused(e.kind(),
                                  ne.isEmpty() ? e.message() : e.message() + QLatin1Char(' ') + ne);
        }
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
    // Members are destroyed before the QObject base deletes its children, so leaving the tables to
    // their parent would free the connection first.
    for (db::Table* t : {kategoritb, kitaptb, uyetb, personeltb, islemtb, gorevtb})
        delete t;
}
