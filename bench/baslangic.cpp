// The program's start-up, timed: what app/Project1.cpp does up to the first window on
// the screen, then what the lending and overdue windows will do when they are made
// (a query on the books and one on the loans, their first screen read). Prints the
// time since the process started and the memory it holds, and ends. Runs in a folder
// whose db.mdb is the library to measure; kutuphane-olcum runs it.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "forms/Unit1.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"

#include <QDeadlineTimer>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEkran = 40; // rows a list window shows at once

// When the process started, on the clock of olcum::simdiNs: the measuring parent
// says when it started this program; run by hand, the kernel's start time (10 ms
// steps) stands in.
std::int64_t baslamaNs() {
    if (const char* verilen = std::getenv("KUTUPHANE_BASLATMA_NS"))
        return std::strtoll(verilen, nullptr, 10);
    std::ifstream stat("/proc/self/stat");
    std::string satir;
    std::getline(stat, satir);
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream alanlar(satir.substr(satir.rfind(')') + 2));
    std::string alan;
    long long tik = 0;
    for (int i = 3; i <= 22 && alanlar >> alan; ++i)
        if (i == 22)
            tik = std::stoll(alan);
    timespec acilis{};
    clock_gettime(CLOCK_BOOTTIME, &acilis);
    const std::int64_t acilistanBeri =
        static_cast<std::int64_t>(acilis.tv_sec) * 1000000000 + acilis.tv_nsec;
    const std::int64_t basladiktanBeri = acilistanBeri - tik * (1000000000 / sysconf(_SC_CLK_TCK));
    return olcum::simdiNs() - basladiktanBeri;
}

// Opens a query as a list window does and reads its first screen, every field.
std::unique_ptr<db::Query> ilkEkran(const QString& sql, int& satir) {
    auto q = std::make_unique<db::Query>(bag->baglanti);
    q->SetCommandText(sql);
    q->Open();
    const QStringList alanlar = q->FieldNames();
    satir = 0;
    for (q->First(); satir < kEkran && !q->Eof(); q->Next(), ++satir)
        for (const QString& alan : alanlar)
            q->FieldByName(alan).AsString();
    return q;
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t ilkSatir = olcum::simdiNs();
    ui::Application application(argc, argv);
    try {
        uygulama::olustur();
    } catch (const std::exception& e) {
        return ui::app().fatalStartupError(e);
    }
    Form1->Show();
    const QDeadlineTimer sinir(30000);
    while (!(Form1->windowHandle() && Form1->windowHandle()->isExposed())) {
        if (sinir.hasExpired()) {
            std::fprintf(stderr, "Ana pencere 30 s içinde ekrana gelmedi.\n");
            uygulama::yokEt();
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The paint the exposure asked for.
    QCoreApplication::processEvents();

    std::vector<std::unique_ptr<db::Query>> acik;
    int kitapSatir = 0;
    int islemSatir = 0;
    try {
        acik.push_back(ilkEkran(QStringLiteral("select * from kitap"), kitapSatir));
        acik.push_back(ilkEkran(QStringLiteral("select * from islem"), islemSatir));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "İlk ekranlar okunamadı: %s\n", e.what());
        uygulama::yokEt();
        return 1;
    }
    const std::int64_t bitis = olcum::simdiNs();

    std::printf("baslangic sure_ms=%.1f main_ms=%.1f vmrss_mb=%.1f vmhwm_mb=%.1f kitap_satir=%d "
                "islem_satir=%d\n",
                (bitis - baslamaNs()) / 1e6, (bitis - ilkSatir) / 1e6, olcum::bellekMb("VmRSS"),
                olcum::bellekMb("VmHWM"), kitapSatir, islemSatir);
    std::fflush(stdout);
    acik.clear();
    uygulama::yokEt();
    return 0;
}
