/*
 * Groundwork shared by the measurement programs: it builds each sample database once, works on
 * copies of it, and supplies clock, memory and median helpers. olcumProgrami is the frame of a
 * whole measurement: it makes the sample in a child process, creates the application, moves into a
 * temporary folder with a copy, runs the caller's function and takes everything down again. The
 * helpers that click buttons and watch windows or previews are for use inside that function,
 * because they need the application object.
 */
#include "bench/ortak.h"
#include "app/olustur.h"
#include "data/Unit2.h"
#include "data/sema.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/report/pagepreview.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace olcum {

// The three counts are part of the name, so each library size has its own file and a changed size
// leads to a new sample.
QString ornekDosyasi(const ornek::Boyut& boyut) {
    return QStringLiteral(KUTUPHANE_BENCH_DIR "/ornek-%1-%2-%3.mdb")
        .arg(boyut.kitap)
        .arg(boyut.uye)
        .arg(boyut.islem);
}

// Returns at once when the sample exists; its contents are not checked, so after a change to how
// samples are filled the old file must be deleted by hand.
bool ornekHazirla(const ornek::Boyut& boyut) {
    const QString dosya = ornekDosyasi(boyut);
    if (QFile::exists(dosya))
        return true;
    std::fprintf(stderr, "Örnek veritabanı yapılıyor: %s\n", qPrintable(dosya));
    std::fflush(stderr);
    const pid_t cocuk = fork();
    if (cocuk < 0)
        return false;
    if (cocuk == 0) {
        int argc = 1;
        char ad[] = "ornek";
        char* argv[] = {ad, nullptr};
        QCoreApplication app(argc, argv);
        // Built under another name and renamed only when complete, so a build that was interrupted
        // is never taken for a finished sample. What such a build left behind is removed first.
        const QString gecici = dosya + QStringLiteral(".yapiliyor");
        QFile::remove(gecici);
        try {
            sema::olustur(gecici);
            QElapsedTimer sure;
            sure.start();
            {
                // The block closes the connection before the file is renamed.
                db::Connection baglanti;
                baglanti.Open(gecici);
                ornek::ekle(baglanti, boyut, QStringLiteral("parola"), QDate(2024, 5, 20));
            }
            std::fprintf(stderr, "Örnek veritabanı %.1f s'de yapıldı.\n", sure.elapsed() / 1000.0);
        } catch (const db::Error& e) {
            std::fprintf(stderr, "Örnek veritabanı yapılamadı: %s\n", qPrintable(e.message()));
            _exit(1);
        }
        // Leaves without running the exit handlers and stdio buffers inherited from the parent.
        _exit(QFile::rename(gecici, dosya) ? 0 : 1);
    }
    int durum = 0;
    waitpid(cocuk, &durum, 0);
    return WIFEXITED(durum) && WEXITSTATUS(durum) == 0;
}

// The kernel gives these values in kB: a VmRSS of 51200 kB gives 50. The colon makes the name
// match as a whole, and an unknown name gives 0.
double bellekMb(const char* alan) {
    const std::string onek = std::string(alan) + ':';
    std::ifstream status("/proc/self/status");
    std::string satir;
    while (std::getline(status, satir))
        if (satir.rfind(onek, 0) == 0)
            return std::stod(satir.substr(onek.size())) / 1024.0;
    return 0;
}

// This clock is common to all processes of the machine and is not moved when the date is set, so
// times taken in parent and child can be compared.
std::int64_t simdiNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Expects an empty folder, since QFile::copy does not overwrite. It also changes the working
// directory of the whole process.
bool buyukOrnegeGec(const QTemporaryDir& klasor, const ornek::Boyut& boyut) {
    const QString hedef = klasor.filePath(QStringLiteral("db.mdb"));
    if (!klasor.isValid() || !QFile::copy(ornekDosyasi(boyut), hedef)) {
        std::fprintf(stderr, "Örnek kopyalanamadı: %s\n", qPrintable(ornekDosyasi(boyut)));
        return false;
    }
    // A copy of a read-only file is read-only too.
    QFile::setPermissions(hedef, QFile::ReadOwner | QFile::WriteOwner);
    return QDir::setCurrent(klasor.path());
}

int olcumProgrami(int argc, char** argv, const char* ad, const ornek::Boyut& boyut,
                  const std::function<bool(const QString& klasor)>& olc) {
    if (argc > 1) {
        std::fprintf(stderr, "Kullanım: %s\n", ad);
        return 2;
    }
    // Before any Qt application object: the sample is made in a child process.
    if (!ornekHazirla(boyut)) {
        std::fprintf(stderr, "Örnek veritabanı hazırlanamadı.\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    report::loadTranslations();
    const QString baslangicKlasoru = QDir::currentPath();
    // Becomes true only through `olc`; an exception leaves it false, and the clean-up below still
    // runs.
    bool basarili = false;
    {
        QTemporaryDir klasor;
        if (!buyukOrnegeGec(klasor, boyut))
            return 1;
        try {
            basarili = olc(klasor.path());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        uygulama::yokEt();
        // Steps out of the temporary folder before the end of the block deletes it.
        QDir::setCurrent(baslangicKlasoru);
    }
    return basarili ? 0 : 1;
}

double ortanca(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double enUzun(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// `adet` is bound to the placeholder in `sql`, and the first column of each row is returned. The
// global `bag` must already be open.
std::vector<int> numaralar(const QString& sql, int adet) {
    QSqlQuery q = db::runStatement(bag->baglanti, sql, {}, {adet});
    std::vector<int> sonuc;
    while (db::nextRow(q))
        sonuc.push_back(q.value(0).toInt());
    return sonuc;
}

double msSince(std::int64_t bas) {
    return static_cast<double>(simdiNs() - bas) / 1e6;
}

// Success means that the click added no message box: the number of boxes is compared before and
// after, and the text of a new one is printed as the error.
bool tikla(QPushButton* dugme) {
    const qsizetype kutular = ui::app().boxes().size();
    if (!dugme->isEnabled()) {
        std::fprintf(stderr, "%s tıklanamıyor.\n", qPrintable(dugme->objectName()));
        return false;
    }
    dugme->click();
    if (ui::app().boxes().size() == kutular)
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(dugme->objectName()),
                 qPrintable(ui::app().boxes().constLast().text));
    return false;
}

// Runs the event loop in short steps until the window system reports the window as exposed, for at
// most 30 s. The last pass handles events still queued then.
bool ekranaGelsin(QWidget* pencere) {
    const QDeadlineTimer sinir(30000);
    while (!(pencere->windowHandle() && pencere->windowHandle()->isExposed())) {
        if (sinir.hasExpired()) {
            std::fprintf(stderr, "%s 30 s içinde ekrana gelmedi.\n",
                         qPrintable(pencere->objectName()));
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

// `ac` does not return while the modal preview is open, so a timer watches from within its event
// loop. Every 2 ms it looks for a visible preview with at least one page drawn, notes time, pages
// and memory growth, and closes it, which lets `ac` return. If no preview appears, the result
// keeps its initial values.
Onizleme onizlemeyiOlc(const std::function<void()>& ac) {
    Onizleme o;
    const double once = bellekMb("VmRSS");
    const std::int64_t bas = simdiNs();
    QTimer bekci;
    bekci.setInterval(2);
    QObject::connect(&bekci, &QTimer::timeout, [&] {
        auto* d = qobject_cast<report::PagePreview*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->pagesDrawn() == 0)
            return;
        o.ms = msSince(bas);
        o.sayfa = d->pageCount();
        o.bellekMb = bellekMb("VmRSS") - once;
        bekci.stop();
        d->reject();
    });
    bekci.start();
    ui::app().setScripted(false);
    ac();
    ui::app().setScripted(true);
    return o;
}

} // namespace olcum
