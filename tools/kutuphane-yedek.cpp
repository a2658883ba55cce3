// Copies the db.mdb of the current directory to a new file, consistent even while
// running copies of the program write to it, and checks the copy.
#include "data/Unit2.h"
#include "platform/db/connection.h"
#include "platform/db/engine.h"
#include "platform/db/error.h"
#include "platform/db/sqlite/dosya.h"
#include "tools/secenekler.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

using secenekler::kHata;
using secenekler::kVarOlan;
using secenekler::var;

// The signals that ask a program to stop. They are kept blocked for the whole run and
// taken between the copy's steps (sigtimedwait), so no handler runs amid the engine's
// work and the partial copy is always removed before the program ends.
sigset_t durdurmaSinyalleri() {
    sigset_t kume;
    sigemptyset(&kume);
    for (int sinyal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&kume, sinyal);
    return kume;
}

QString sinyalAdi(int sinyal) {
    switch (sinyal) {
    case SIGINT:
        return QStringLiteral("SIGINT, Ctrl+C");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGQUIT:
        return QStringLiteral("SIGQUIT");
    default:
        return QString::number(sinyal);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else, so that every thread started later blocks them too and a
    // signal stays waiting for the process until it is taken below.
    const sigset_t sinyaller = durdurmaSinyalleri();
    pthread_sigmask(SIG_BLOCK, &sinyaller, nullptr);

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
    const QString kaynak = QStringLiteral("db.mdb");
    if (!var(kaynak)) {
        secenekler::yaz(QStringLiteral("Bu klasörde db.mdb yok; yedeklenecek veritabanı "
                                       "bulunamadı.\n"));
        return kHata;
    }
    // A file that is not the library's would make a backup that opens and checks out
    // and holds nothing: refused, read only, before a copy is begun.
    try {
        db::Connection::checkFile(kaynak, bagTablolari(), false);
    } catch (const db::FileRefused& e) {
        secenekler::yaz(QStringLiteral("Yedek alınmadı: %1 %2\n")
                            .arg(e.message(), dosyaIcinYapilacak(e.kind())));
        return kHata;
    } catch (const db::Error& e) {
        secenekler::yaz(QStringLiteral("Yedek alınmadı: %1\n").arg(e.message()));
        return kHata;
    }

    // For the tests alone: a wait between the copy's steps, so that a copy of a small
    // file can be stopped halfway. A signal ends the wait at once.
    const long bekleme = qEnvironmentVariableIntValue("KUTUPHANE_YEDEK_TEST_ADIM_MS");
    int gelen = 0;
    const auto durdurulsun = [&] {
        if (gelen)
            return true;
        timespec sure{bekleme / 1000, (bekleme % 1000) * 1000000L};
        int sinyal;
        do
            sinyal = sigtimedwait(&sinyaller, nullptr, &sure);
        while (sinyal < 0 && errno == EINTR);
        if (sinyal > 0)
            gelen = sinyal;
        return gelen != 0;
    };

    try {
        db::engine::backup(kaynak, hedef, durdurulsun);
    } catch (const db::Error& e) {
        secenekler::yaz(e.message() + QLatin1Char('\n'));
        if (gelen) {
            secenekler::yaz(QStringLiteral("Yedek alma bir durdurma isteğiyle (%1) kesildi; "
                                           "yedeği yeniden almak için komutu yeniden "
                                           "çalıştırın.\n")
                                .arg(sinyalAdi(gelen)));
            return kHata;
        }
        // The engine removes its own partial copy, so a target there now was made by
        // someone else meanwhile.
        return var(hedef) ? kVarOlan : kHata;
    }
    secenekler::yaz(QStringLiteral("Yedek alındı ve denetlendi: %1\n").arg(hedef));
    return 0;
}
