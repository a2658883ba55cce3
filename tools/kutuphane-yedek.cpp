// Copies the db.mdb of the current directory to a new file, consistent even while
// running copies of the program write to it, and checks the copy.
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "tools/secenekler.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr int kHata = 1;
constexpr int kVarOlan = 2;

bool var(const QString& yol) {
    const QFileInfo bilgi(yol);
    return bilgi.exists() || bilgi.isSymLink();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    secenekler::Ayristirici secenek(
        QStringLiteral("kutuphane-yedek"),
        QStringLiteral("Bulunulan klasördeki db.mdb'nin yedeğini HEDEF dosyasına alır ve yedeği\n"
                       "denetler. Program çalışırken ve kayıt yazılırken de alınabilir.\n"));
    secenek.konumsalEkle(QStringLiteral("HEDEF"),
                         QStringLiteral("yedeğin yazılacağı yeni dosya (var olan bir dosyanın "
                                        "üzerine yazılmaz)"));
    if (const auto cikis = secenek.ayristir(app.arguments()))
        return *cikis;
    const QString hedef = secenek.konumsallar().constFirst();

    for (const char* ek : {"", "-wal", "-journal"}) {
        if (var(hedef + QLatin1String(ek))) {
            secenekler::yaz(
                QStringLiteral("%1 zaten var; yedek alınmadı, var olan dosyaya dokunulmadı.\n")
                    .arg(hedef + QLatin1String(ek)));
            return kVarOlan;
        }
    }
    if (!QFileInfo(QStringLiteral("db.mdb")).isFile()) {
        secenekler::yaz(QStringLiteral("Bu klasörde db.mdb yok; yedeklenecek veritabanı "
                                       "bulunamadı.\n"));
        return kHata;
    }

    try {
        db::engine::backup(QStringLiteral("db.mdb"), hedef);
    } catch (const db::Error& e) {
        secenekler::yaz(e.message() + QLatin1Char('\n'));
        // The engine removes its own partial copy, so a target there now was made by
        // someone else meanwhile.
        return var(hedef) ? kVarOlan : kHata;
    }
    secenekler::yaz(QStringLiteral("Yedek alındı ve denetlendi: %1\n").arg(hedef));
    return 0;
}
