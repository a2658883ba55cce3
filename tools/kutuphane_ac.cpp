/*
 * Opens the current folder's library, on a server or in db.mdb, and prepares Qt to run without a
 * display. Either way the schema is upgraded before the caller gets the connection, which it then
 * owns.
 */
#include "tools/kutuphane_ac.h"
#include "data/Unit2.h"
#include "data/sema.h"
#include "platform/db/error.h"

#include <QString>
#include <QtGlobal>

namespace araclar {

std::unique_ptr<db::Connection> kutuphaneyiAc() {
    const QString dosya = QStringLiteral("db.mdb");
    auto baglanti = std::make_unique<db::Connection>();
    if (const auto bilgi = baglantiBilgisi(dosya)) {
        baglanti->OpenServer(*bilgi);
    } else {
        try {
            baglanti->Open(dosya, bagTablolari());
        } catch (const db::FileRefused& e) {
            const QString ne = dosyaIcinYapilacak(e.kind());
            // Rethrown as a plain db::Error with the advice joined to its text, so callers need no
            // handler for refusals.
            throw db::Error(ne.isEmpty() ? e.message() : e.message() + QLatin1Char(' ') + ne);
        }
    }
    sema::yukselt(*baglanti);
    return baglanti;
}

namespace {
QtMessageHandler oncekiYazici = nullptr;
void iletiYaz(QtMsgType tur, const QMessageLogContext& yer, const QString& ileti) {
    if (ileti.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    oncekiYazici(tur, yer, ileti);
}
} // namespace

void ekransizHazirla() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Call this once: a second call would make iletiYaz its own predecessor, and it would call
    // itself without end.
    oncekiYazici = qInstallMessageHandler(iletiYaz);
}

} // namespace araclar
