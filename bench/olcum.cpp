// Measurements of the whole program as separate processes (bench/run runs them):
//
//   kutuphane-olcum baslangic [tekrar]  start-up (kutuphane-baslangic) on the large and
//                                       on the small library, each run a new process
//   kutuphane-olcum gunluk [saniye]     the write-ahead log and the database file itself
//                                       while two programs post loans and a third one
//                                       sits open
//
// The latter starts this program again as its children: "yazici" and "okuyucu".
// Every result is a line of name=value pairs that bench/run sums up.
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// POSIX leaves this declaration to the program. baslat copies the environment from it.
extern char** environ;

namespace {

using Ns = std::int64_t;
// All times in this program are whole nanoseconds, so 5 * kSaniye is five seconds.
constexpr Ns kSaniye = 1000000000;

// ---- child processes ----

struct Cocuk {
    // Whoever holds this struct must close the descriptors and wait for the process itself;
    // nothing here does it on destruction. -1 marks a member that has not been filled in.
    pid_t pid = -1;
    int cikti = -1; // its stdout, read end
    int girdi = -1; // its stdin, write end (when asked for)
};

// readlink does not end its result with a zero byte, so the string is built from the returned
// length. An empty string means the link could not be read.
std::string buProgram() {
    char yol[4096];
    const ssize_t n = readlink("/proc/self/exe", yol, sizeof yol - 1);
    return n > 0 ? std::string(yol, static_cast<std::size_t>(n)) : std::string();
}

// Keeps everything up to the last slash of this program's path and puts `ad` after it:
// /a/b/kutuphane-olcum gives /a/b/ plus `ad`. Without a slash, npos + 1 wraps to 0 and `ad` alone
// is left.
std::string kardesProgram(const char* ad) {
    const std::string ben = buProgram();
    return ben.substr(0, ben.rfind('/') + 1) + ad;
}

// Starts `arguman` in `klasor` (empty: this one) with the offscreen platform and
// KUTUPHANE_BASLATMA_NS, the moment just before it started, added to the environment.
// Its stdout (with `hatalarDaBoruya` its stderr too) comes back through a pipe, and
// with `girdiBorusu` its stdin goes through one. Every pipe end is close-on-exec, so a
// child holds only its own ends: closing the stdin of one child is seen by it alone.
Cocuk baslat(const std::vector<std::string>& arguman, const std::string& klasor = {},
             bool girdiBorusu = false, bool hatalarDaBoruya = false) {
    // The time stays empty until just before the fork, but its name is needed now so that an
    // inherited value is filtered out below.
    std::vector<std::pair<std::string, std::string>> ek = {{"QT_QPA_PLATFORM", "offscreen"},
                                                           {"KUTUPHANE_BASLATMA_NS", ""}};
    std::vector<std::string> ortam;
    for (char** e = environ; *e; ++e) {
        const std::string satir(*e);
        const std::string ad = satir.substr(0, satir.find('='));
        // An inherited entry of the same name is dropped, so the child sees one value for each
        // name and it is the one set here.
        if (std::none_of(ek.begin(), ek.end(), [&](const auto& p) { return p.first == ad; }))
            ortam.push_back(satir);
    }
    int cikti[2];
    int girdi[2] = {-1, -1};
    if (pipe2(cikti, O_CLOEXEC) != 0 || (girdiBorusu && pipe2(girdi, O_CLOEXEC) != 0)) {
        std::perror("pipe2");
        std::exit(1);
    }
    // The argument and environment arrays are finished before fork because the log measurement
    // starts its writers while its sampling thread runs. In the child of a threaded process,
    // allocating memory could block on a lock that a vanished thread held, so the child makes
    // plain system calls only.
    std::vector<char*> argv;
    for (const std::string& a : arguman)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Taken as late as possible, so that copying the environment is not counted as start-up time.
    // The clock is the monotonic one, which the child can read on the same scale.
    ek[1].second = std::to_string(olcum::simdiNs());
    for (const auto& [ad, deger] : ek)
        ortam.push_back(ad + '=' + deger);
    // These pointers go into the strings of `ortam`, so they are collected after its last
    // push_back; a later growth of the vector could leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : ortam)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        // The copy made by dup2 does not inherit close-on-exec, so it survives execve while the
        // original pipe ends close there.
        dup2(cikti[1], STDOUT_FILENO);
        if (hatalarDaBoruya)
            dup2(cikti[1], STDERR_FILENO);
        if (girdiBorusu)
            dup2(girdi[0], STDIN_FILENO);
        // The folder changes before execve, so a relative program path would be looked up in
        // `klasor`. Exit code 126 means that the folder could not be entered, 127 that the program
        // could not be started.
        if (!klasor.empty() && chdir(klasor.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // _exit rather than exit: the child holds a copy of the parent's stdio buffers, and
        // flushing them here would print the parent's text twice.
        _exit(127);
    }
    // The parent must give up its write end, or reading the child's output would never reach the
    // end of the file.
    close(cikti[1]);
    Cocuk c;
    c.pid = pid;
    c.cikti = cikti[0];
    if (girdiBorusu) {
        close(girdi[0]);
        c.girdi = girdi[1];
    }
    return c;
}

// One line (without its end) or, with `satirSonu` false, everything up to the end.
std::string oku(int fd, bool satirSonu) {
    std::string s;
    char c;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (satirSonu && c == '\n'))
            break;
        s += c;
    }
    return s;
}

// Exit status; -1 when it did not end by itself.
int bekle(pid_t pid) {
    int durum = 0;
    while (waitpid(pid, &durum, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
}

// The name=value pairs of the first line that starts with `etiket`.
std::map<std::string, double> degerler(const std::string& cikti, const std::string& etiket) {
    std::map<std::string, double> d;
    std::size_t bas = 0;
    while (bas < cikti.size()) {
        std::size_t son = cikti.find('\n', bas);
        if (son == std::string::npos)
            son = cikti.size();
        const std::string satir = cikti.substr(bas, son - bas);
        bas = son + 1;
        // The blank is part of the comparison, so a longer word that merely begins with the label
        // does not match.
        if (satir.rfind(etiket + ' ', 0) != 0)
            continue;
        std::size_t i = etiket.size();
        while (i < satir.size()) {
            const std::size_t bosluk = std::min(satir.find(' ', i + 1), satir.size());
            const std::string cift = satir.substr(i + 1, bosluk - i - 1);
            const std::size_t esit = cift.find('=');
            if (esit != std::string::npos)
                d[cift.substr(0, esit)] = std::atof(cift.c_str() + esit + 1);
            i = bosluk;
        }
        break;
    }
    return d;
}

// Takes its own copy because it sorts. An even count averages the two middle values: 1, 3, 4, 10
// gives 3.5. No values give 0.
double medyan(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A plain byte copy, as a backup that knows nothing of the engine would make.
bool baytKopyala(const std::string& kaynak, const std::string& hedef) {
    const int giris = open(kaynak.c_str(), O_RDONLY | O_CLOEXEC);
    if (giris < 0)
        return false;
    // O_EXCL makes the copy fail if the target already exists, so an older file is never partly
    // overwritten.
    const int cikis = open(hedef.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (cikis < 0) {
        close(giris);
        return false;
    }
    std::vector<char> tampon(1 << 20);
    bool tamam = true;
    for (;;) {
        const ssize_t n = read(giris, tampon.data(), tampon.size());
        if (n == 0)
            break;
        // A short write counts as a failure too, for instance on a full disk; the rest is not
        // retried.
        if (n < 0 || write(cikis, tampon.data(), static_cast<std::size_t>(n)) != n) {
            tamam = false;
            break;
        }
    }
    close(giris);
    // close comes first in the expression so that it runs even after a failed copy. An error it
    // reports makes the copy fail as well.
    return close(cikis) == 0 && tamam;
}

// A file that does not exist counts as 0 bytes, which is the normal case for a log that has not
// been created yet.
std::int64_t dosyaBoyu(const std::string& yol) {
    struct stat s {};
    return stat(yol.c_str(), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : 0;
}

constexpr double kMb = 1024.0 * 1024.0;

// ---- start-up ----

int baslangicOlc(int tekrar) {
    const std::string program = kardesProgram("kutuphane-baslangic");
    const struct {
        const char* ad;
        ornek::Boyut boyut;
    } ornekler[] = {{"1M", olcum::kBuyuk}, {"1k", olcum::kKucuk}};
    for (const auto& o : ornekler) {
        QTemporaryDir klasor;
        if (!klasor.isValid() ||
            !QFile::copy(olcum::ornekDosyasi(o.boyut), klasor.filePath(QStringLiteral("db.mdb")))) {
            std::fprintf(stderr, "Örnek kopyalanamadı: %s\n",
                         qPrintable(olcum::ornekDosyasi(o.boyut)));
            return 1;
        }
        std::vector<double> sure, mainMs, rss, hwm;
        for (int i = 1; i <= tekrar; ++i) {
            // Its stderr (the platform's notes) is shown only when it fails.
            const Cocuk c = baslat({program}, klasor.path().toStdString(), false, true);
            // The output is read to its end before waiting. The other way round, a child with more
            // output than the pipe holds would block on writing while this program waited for it
            // to exit.
            const std::string cikti = oku(c.cikti, false);
            close(c.cikti);
            const int durum = bekle(c.pid);
            const auto d = degerler(cikti, "baslangic");
            // An exit code of 0 is not enough: the run must also have printed its result line with
            // a time in it.
            if (durum != 0 || !d.count("sure_ms")) {
                std::fprintf(stderr, "kutuphane-baslangic başarısız (çıkış %d): %s\n", durum,
                             cikti.c_str());
                return 1;
            }
            sure.push_back(d.at("sure_ms"));
            mainMs.push_back(d.at("main_ms"));
            rss.push_back(d.at("vmrss_mb"));
            hwm.push_back(d.at("vmhwm_mb"));
            std::printf("baslangic_calisma ornek=%s sira=%d sure_ms=%.1f main_ms=%.1f "
                        "vmrss_mb=%.1f vmhwm_mb=%.1f\n",
                        o.ad, i, sure.back(), mainMs.back(), rss.back(), hwm.back());
            // Flushed after each run so that the results appear at once even when stdout is a pipe
            // or a file.
            std::fflush(stdout);
        }
        std::printf("baslangic_medyan ornek=%s islem=%d tekrar=%d sure_ms=%.1f main_ms=%.1f "
                    "vmrss_mb=%.1f vmhwm_mb=%.1f\n",
                    o.ad, o.boyut.islem, tekrar, medyan(sure), medyan(mainMs), medyan(rss),
                    medyan(hwm));
        std::fflush(stdout);
    }
    return 0;
}

// ---- the log under load ----

struct Kayit {
    Ns zaman; // when its Post returned
    qint64 no;
};

struct Kopya {
    Ns zaman = 0; // when the copying began
    // Set for the copy taken after the writers have stopped.
    bool son = false;
    // True only when quick_check answered with the single line "ok". A copy that could not be made
    // or opened keeps false.
    bool butun = false;
    std::string hata;
    std::vector<qint64> nolar; // the new loans it holds, sorted
    double kopyaMs = 0;
    std::int64_t wal = 0; // the log's size then
};

// Copies db.mdb alone and reads which of the loans after `taban` the copy holds.
Kopya kopyaAl(const std::string& veritabani, qint64 taban, bool son) {
    Kopya k;
    k.son = son;
    QTemporaryDir klasor;
    const std::string hedef = klasor.filePath(QStringLiteral("db.mdb")).toStdString();
    // Taken before the first byte is read: a loan recorded earlier than this was committed before
    // the copying began, so its absence from the copy is a real delay.
    k.zaman = olcum::simdiNs();
    k.wal = dosyaBoyu(veritabani + "-wal");
    if (!baytKopyala(veritabani, hedef)) {
        k.hata = "kopyalanamadı";
        return k;
    }
    k.kopyaMs = (olcum::simdiNs() - k.zaman) / 1e6;
    try {
        db::Connection baglanti;
        baglanti.Open(QString::fromStdString(hedef));
        {
            // The inner block ends this query before the check below runs on the same connection.
            QSqlQuery q = db::runStatement(&baglanti,
                                           QStringLiteral("select no from islem where no > ? "
                                                          "order by no"),
                                           {}, {taban});
            while (q.next())
                k.nolar.push_back(q.value(0).toLongLong());
        }
        // A copy taken while a checkpoint writes the file can be torn: its pages from
        // before and after that write.
        QSqlQuery kontrol = db::runStatement(&baglanti, QStringLiteral("pragma quick_check"));
        QStringList sonuc;
        // A damaged file can give a long list of complaints; three are enough for the result line.
        while (kontrol.next() && sonuc.size() < 3)
            sonuc << kontrol.value(0).toString().simplified();
        k.butun = sonuc == QStringList{QStringLiteral("ok")};
        if (!k.butun)
            k.hata = sonuc.join(QStringLiteral(" / ")).toStdString();
    } catch (const db::Error& e) {
        k.hata = e.message().toStdString();
        // A list that broke off halfway is thrown away, so an unreadable copy counts as holding
        // none of the new loans.
        k.nolar.clear();
    }
    return k;
}

// Reads what yazici wrote: monotonic time, wall-clock time and loan number. The wall-clock time is
// read only to step over it. Reading stops at the first line without three numbers, and a file
// that cannot be opened gives an empty list.
std::vector<Kayit> kayitlariOku(const std::string& yol) {
    std::vector<Kayit> v;
    std::FILE* f = std::fopen(yol.c_str(), "r");
    if (!f)
        return v;
    long long mono = 0, duvar = 0, no = 0;
    while (std::fscanf(f, "%lld %lld %lld", &mono, &duvar, &no) == 3)
        v.push_back({mono, no});
    std::fclose(f);
    return v;
}

// The order matters: sample copy, highest old loan number, reader, log sampler, writers, regular
// copies, quiet time, last copy. Only then are the sampler and the reader stopped and the writers'
// records compared with the copies. The comparison works because every process takes its times
// from the same monotonic clock.
int gunlukOlc(int saniye) {
    constexpr int kYazici = 2;
    // Also the width of the stretches in which the log sizes are summed up at the end.
    constexpr Ns kKopyaAraligi = 5 * kSaniye;
    constexpr Ns kOlcumAraligi = kSaniye / 2;
    // A loan missing from a copy counts as `eksik` only when it was committed more than this long
    // before the copy began.
    constexpr Ns kEskiSiniri = 3 * kSaniye;

    QTemporaryDir klasor;
    const QString veritabaniQ = klasor.filePath(QStringLiteral("db.mdb"));
    const std::string veritabani = veritabaniQ.toStdString();
    const std::string wal = veritabani + "-wal";
    if (!klasor.isValid() || !QFile::copy(olcum::ornekDosyasi(olcum::kBuyuk), veritabaniQ)) {
        std::fprintf(stderr, "Örnek kopyalanamadı.\n");
        return 1;
    }
    // New loans are recognised by a number above this one. An empty table gives a null maximum,
    // which reads as 0.
    qint64 taban = 0;
    try {
        db::Connection baglanti;
        baglanti.Open(veritabaniQ);
        QSqlQuery q = db::runStatement(&baglanti, QStringLiteral("select max(no) from islem"));
        if (q.next())
            taban = q.value(0).toLongLong();
    } catch (const db::Error& e) {
        std::fprintf(stderr, "Örnek okunamadı: %s\n", qPrintable(e.message()));
        return 1;
    }

    const std::string program = buProgram();
    Cocuk okuyucu = baslat({program, "okuyucu", veritabani}, {}, true);
    // Waits until the reader has its tables open and its first rows read, so that the writers'
    // load starts with the reader already in place.
    if (oku(okuyucu.cikti, true) != "hazir") {
        std::fprintf(stderr, "Okuyucu açılamadı.\n");
        return 1;
    }

    // The log's size, sampled on its own thread so that copying does not hold it up.
    std::atomic<bool> bitti{false};
    std::mutex kilit;
    std::vector<std::pair<Ns, std::int64_t>> walOlcumleri;
    const Ns t0 = olcum::simdiNs();
    std::thread olcer([&] {
        // The due time moves by fixed half seconds instead of being set from the current time, so
        // small delays do not add up. A round that is late goes on without sleeping. `bitti` is
        // looked at once a round, so stopping can take up to about half a second.
        for (Ns sonraki = t0; !bitti; sonraki += kOlcumAraligi) {
            const std::int64_t boy = dosyaBoyu(wal);
            {
                std::lock_guard<std::mutex> l(kilit);
                walOlcumleri.emplace_back(olcum::simdiNs() - t0, boy);
            }
            const Ns bekleme = sonraki + kOlcumAraligi - olcum::simdiNs();
            if (bekleme > 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(bekleme));
        }
    });

    std::vector<Cocuk> yazicilar;
    std::vector<std::string> kayitDosyalari;
    for (int i = 0; i < kYazici; ++i) {
        // Each writer records into its own file, so the two never mix their lines.
        kayitDosyalari.push_back(
            klasor.filePath(QStringLiteral("yazici-%1.txt").arg(i)).toStdString());
        yazicilar.push_back(baslat({program, "yazici", veritabani, kayitDosyalari.back(),
                                    std::to_string(saniye), std::to_string(i)}));
    }

    std::vector<Kopya> kopyalar;
    // -2 means still running, -1 ended by a signal, and any other value is the exit code.
    std::vector<int> yaziciDurumu(kYazici, -2);
    // Collects writers that have ended, without waiting, and returns how many still run. The test
    // for -2 keeps a process that was already collected from being waited for again, since its
    // number may by then belong to another one.
    auto suren = [&] {
        int n = 0;
        for (int i = 0; i < kYazici; ++i) {
            int durum = 0;
            if (yaziciDurumu[static_cast<std::size_t>(i)] == -2 &&
                waitpid(yazicilar[static_cast<std::size_t>(i)].pid, &durum, WNOHANG) > 0)
                yaziciDurumu[static_cast<std::size_t>(i)] =
                    WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
            n += yaziciDurumu[static_cast<std::size_t>(i)] == -2;
        }
        return n;
    };
    // The first copy is due 5 s after t0, then at 10 s, 15 s and so on; a slow copy does not shift
    // the later ones. The 50 ms sleep limits how late the end of the writers is noticed.
    for (Ns sonraki = t0 + kKopyaAraligi; suren() > 0;) {
        if (olcum::simdiNs() >= sonraki) {
            kopyalar.push_back(kopyaAl(veritabani, taban, false));
            sonraki += kKopyaAraligi;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A backup taken in the quiet after the writers stopped, the reader still open.
    const Ns yazmaBitti = olcum::simdiNs();
    // The limit plus one second, 4 s in all: by then every recorded loan is older than 3 s, so
    // each one the last copy lacks counts as missing.
    std::this_thread::sleep_for(std::chrono::nanoseconds(kEskiSiniri + kSaniye));
    kopyalar.push_back(kopyaAl(veritabani, taban, true));

    bitti = true;
    // After the join no thread adds to the samples any more.
    olcer.join();
    // The end of its stdin is what makes the reader finish. Reading its output to the end before
    // closing this would wait forever.
    close(okuyucu.girdi);
    const std::string okuyucuCikti = oku(okuyucu.cikti, false);
    const int okuyucuDurum = bekle(okuyucu.pid);

    // ---- results ----
    std::vector<Kayit> kayitlar;
    int yazilan = 0, hata = 0, basarisiz = 0;
    double enUzunPost = 0;
    for (int i = 0; i < kYazici; ++i) {
        const Cocuk& y = yazicilar[static_cast<std::size_t>(i)];
        // The writers have ended by now. Their single result line waited in the pipe, which is far
        // larger than such a line.
        const std::string cikti = oku(y.cikti, false);
        close(y.cikti);
        const auto d = degerler(cikti, "yazici");
        // A writer also counts as failed when it exited with 0 but left no result line.
        if (yaziciDurumu[static_cast<std::size_t>(i)] != 0 || d.empty())
            ++basarisiz;
        std::printf("%s\n", cikti.substr(0, cikti.find('\n')).c_str());
        hata += d.count("hata") ? static_cast<int>(d.at("hata")) : 0;
        enUzunPost = std::max(enUzunPost, d.count("en_uzun_post_ms") ? d.at("en_uzun_post_ms") : 0);
        const auto v = kayitlariOku(kayitDosyalari[static_cast<std::size_t>(i)]);
        kayitlar.insert(kayitlar.end(), v.begin(), v.end());
    }
    // Counted from the record files, not from the numbers the writers report.
    yazilan = static_cast<int>(kayitlar.size());
    std::printf("%s\n", okuyucuCikti.substr(0, okuyucuCikti.find('\n')).c_str());
    if (okuyucuDurum != 0)
        ++basarisiz;

    std::int64_t enBuyukWal = 0;
    {
        // The largest size in each stretch of 5 s, then over all.
        std::lock_guard<std::mutex> l(kilit);
        std::map<Ns, std::int64_t> dilimler;
        for (const auto& [t, boy] : walOlcumleri) {
            // A sample at 7.5 s falls in stretch 7.5 / 5 = 1 and is printed with t_s=10, the end
            // of that stretch. A new map entry starts at 0, so the first sample simply replaces
            // it.
            auto& d = dilimler[t / kKopyaAraligi];
            d = std::max(d, boy);
            enBuyukWal = std::max(enBuyukWal, boy);
        }
        for (const auto& [dilim, boy] : dilimler)
            std::printf("wal t_s=%lld en_buyuk_mb=%.1f\n",
                        static_cast<long long>((dilim + 1) * kKopyaAraligi / kSaniye), boy / kMb);
    }

    int eksikToplam = 0, eksikEnCok = 0, bozuk = 0;
    double enBuyukGecikme = 0;
    for (std::size_t i = 0; i < kopyalar.size(); ++i) {
        const Kopya& k = kopyalar[i];
        int kayitli = 0, eksik = 0;
        Ns gecikme = 0;
        // For a copy begun at 20 s that lacks loans committed at 15 s and 18 s, gecikme is 5 s,
        // the age of the oldest missing one. eksik is 1, because the second is only 2 s old. A
        // failed copy has an empty list, so every loan recorded before it counts as missing.
        for (const Kayit& r : kayitlar) {
            if (r.zaman >= k.zaman)
                continue;
            ++kayitli;
            // The search relies on the "order by no" of the query that filled the list.
            if (std::binary_search(k.nolar.begin(), k.nolar.end(), r.no))
                continue;
            gecikme = std::max(gecikme, k.zaman - r.zaman);
            if (r.zaman < k.zaman - kEskiSiniri)
                ++eksik;
        }
        bozuk += !k.butun;
        eksikToplam += eksik;
        eksikEnCok = std::max(eksikEnCok, eksik);
        enBuyukGecikme = std::max(enBuyukGecikme, gecikme / 1e9);
        // `icinde` counts all new loans in the copy, including those committed while it was being
        // made, so it can be larger than `kayitli`.
        std::printf("kopya sira=%zu t_s=%.1f son=%d butun=%d kayitli=%d icinde=%zu eksik_3s=%d "
                    "gecikme_s=%.1f wal_mb=%.1f kopya_ms=%.0f%s%s\n",
                    i + 1, (k.zaman - t0) / 1e9, k.son ? 1 : 0, k.butun ? 1 : 0, kayitli,
                    k.nolar.size(), eksik, gecikme / 1e9, k.wal / kMb, k.kopyaMs,
                    k.hata.empty() ? "" : " hata=", k.hata.c_str());
    }
    // Runs from t0, so the start of the writer processes is part of the time the rate is based on.
    const double yazmaSuresi = (yazmaBitti - t0) / 1e9;
    std::printf("gunluk sure_s=%d yazici=%d kayit=%d hata=%d kayit_hizi=%.1f en_uzun_post_ms=%.1f "
                "en_buyuk_wal_mb=%.1f son_wal_mb=%.1f kopya=%zu eksik_3s_toplam=%d "
                "eksik_3s_en_cok=%d en_buyuk_gecikme_s=%.1f bozuk_kopya=%d basarisiz_surec=%d\n",
                saniye, kYazici, yazilan, hata, yazmaSuresi > 0 ? yazilan / yazmaSuresi : 0,
                enUzunPost, enBuyukWal / kMb, kopyalar.back().wal / kMb, kopyalar.size(),
                eksikToplam, eksikEnCok, enBuyukGecikme, bozuk, basarisiz);
    std::fflush(stdout);
    // Only failed processes make the measurement fail. Missing loans and damaged copies are
    // results and leave the exit code at 0.
    return basarisiz == 0 ? 0 : 1;
}

// ---- the children of the log measurement ----

// Posts loans one at a time through the program's own tables for `saniye` seconds,
// each its own commit, and logs when each one was committed.
int yazici(const QString& veritabani, const char* kayitDosyasi, int saniye, int sira) {
    std::FILE* kayit = std::fopen(kayitDosyasi, "w");
    if (!kayit) {
        std::fprintf(stderr, "Kayıt dosyası açılamadı: %s\n", kayitDosyasi);
        return 1;
    }
    int yazilan = 0, hata = 0;
    Ns enUzun = 0;
    std::string sonHata;
    try {
        Tbag bag(nullptr, veritabani);
        db::Table* t = bag.islemtb;
        t->Last();
        const Ns bitis = olcum::simdiNs() + saniye * kSaniye;
        // The second writer starts at n = 50000 instead of 0, so the two begin at different points
        // of the sequence. The remainder keeps the member and book numbers within 1 to the
        // sample's counts, starting again at 1 after the last.
        for (int n = sira * 50000; olcum::simdiNs() < bitis; ++n) {
            const Ns bas = olcum::simdiNs();
            qint64 no = 0;
            try {
                t->Insert();
                t->FieldByName(QStringLiteral("islem_tarih"))
                    .SetAsString(QStringLiteral("20.05.2024"));
                t->FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
                t->FieldByName(QStringLiteral("uye_no")).SetAsInteger(1 + n % olcum::kBuyuk.uye);
                t->FieldByName(QStringLiteral("kitap_no"))
                    .SetAsInteger(1 + n % olcum::kBuyuk.kitap);
                t->FieldByName(QStringLiteral("personel_no")).SetAsInteger(1);
                t->Post();
                // The loan number is never set here; it is read back from the row after Post.
                no = t->FieldByName(QStringLiteral("no")).AsString().toLongLong();
            } catch (const db::Error& e) {
                // A refused loan is counted and its pending row cancelled, and the loop goes on
                // with the next n. It leaves no line in the record file and does not enter the
                // longest time.
                ++hata;
                sonHata = e.message().toStdString();
                t->Cancel();
                continue;
            }
            // Taken directly after the commit, before the record is written, so that writing it is
            // not measured. The span covers everything since Insert, not Post alone.
            const Ns son = olcum::simdiNs();
            enUzun = std::max(enUzun, son - bas);
            timespec duvar{};
            clock_gettime(CLOCK_REALTIME, &duvar);
            std::fprintf(kayit, "%lld %lld %lld\n", static_cast<long long>(son),
                         static_cast<long long>(duvar.tv_sec) * 1000000000 + duvar.tv_nsec,
                         static_cast<long long>(no));
            // Flushed line by line, so the loans already committed stay on record even if the
            // process is killed.
            std::fflush(kayit);
            ++yazilan;
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "Yazıcı %d durdu: %s\n", sira, qPrintable(e.message()));
        std::fclose(kayit);
        return 1;
    }
    std::fclose(kayit);
    if (!sonHata.empty())
        std::fprintf(stderr, "Yazıcı %d, son hata: %s\n", sira, sonHata.c_str());
    // The parent finds this line by its first word and reads the names in it, so both sides must
    // change together.
    std::printf("yazici sira=%d kayit=%d hata=%d en_uzun_post_ms=%.1f\n", sira, yazilan, hata,
                enUzun / 1e6);
    return 0;
}

// The program as it sits open at a desk: every table open, and the two lists the
// lending and overdue windows keep open (a query on the books, one on the loans);
// their first screens read, then every second a few rows further down, as someone
// scrolling. Closes nothing; ends when its stdin closes.
int okuyucu(const QString& veritabani) {
    constexpr int kEkran = 40;
    int adim = 0;
    try {
        Tbag bag(nullptr, veritabani);
        // Both queries use the connection of `bag` and are declared after it, so they are
        // destroyed before it.
        db::Query kitaplar(bag.baglanti);
        kitaplar.SetCommandText(QStringLiteral("select * from kitap"));
        kitaplar.Open();
        db::Query islemler(bag.baglanti);
        islemler.SetCommandText(QStringLiteral("select * from islem"));
        islemler.Open();
        const std::vector<db::DataSet*> hepsi = {bag.kategoritb, bag.kitaptb, bag.uyetb,
                                                 bag.personeltb, bag.islemtb, bag.gorevtb,
                                                 &kitaplar,      &islemler};
        // The text is thrown away; the point is that every field of the row is really read, as a
        // list on the screen would do.
        auto satirOku = [](db::DataSet* d) {
            for (const QString& alan : d->FieldNames())
                d->FieldByName(alan).AsString();
        };
        for (db::DataSet* d : hepsi) {
            d->First();
            for (int i = 0; i < kEkran && !d->Eof(); ++i, d->Next())
                satirOku(d);
        }
        const std::vector<db::DataSet*> kayanlar = {bag.islemtb, bag.kitaptb, bag.uyetb, &kitaplar,
                                                    &islemler};
        // The parent waits for exactly this as the first line. Without the flush it would stay in
        // the buffer, since stdout is a pipe here, and both sides would wait.
        std::printf("hazir\n");
        std::fflush(stdout);
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            // The timeout is also the pace: 0 after one second without input means the next
            // scrolling step. Any other result leads to a read, where the end of the file or an
            // error ends the loop and stray bytes are ignored.
            const int n = poll(&p, 1, 1000);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 0) {
                char c;
                if (read(STDIN_FILENO, &c, 1) <= 0)
                    break;
                continue;
            }
            for (db::DataSet* d : kayanlar) {
                for (int i = 0; i < 5; ++i) {
                    d->Next();
                    // At the end of a table the scrolling starts again from the first row, so the
                    // reading goes on however long the measurement lasts.
                    if (d->Eof())
                        d->First();
                    satirOku(d);
                }
            }
            ++adim;
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "Okuyucu durdu: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("okuyucu adim=%d\n", adim);
    return 0;
}

int kullanim() {
    std::fprintf(stderr, "Kullanım: kutuphane-olcum baslangic [tekrar]\n"
                         "          kutuphane-olcum gunluk [saniye]\n");
    return 2;
}

// A whole number 0..99999 from an argument; -1 for anything else.
int sayi(const char* metin, int varsayilan) {
    if (!metin)
        return varsayilan;
    char* son = nullptr;
    const long n = std::strtol(metin, &son, 10);
    return (son != metin && *son == '\0' && n >= 0 && n < 100000) ? static_cast<int>(n) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return kullanim();
    const std::string komut = argv[1];
    if (komut == "baslangic" || komut == "gunluk") {
        // Without a number it makes 5 runs per library, or 60 seconds of writing. The -1 of a bad
        // number is caught below together with 0.
        const int n = sayi(argc > 2 ? argv[2] : nullptr, komut == "baslangic" ? 5 : 60);
        if (n <= 0 || argc > 3)
            return kullanim();
        // Before any Qt application object: the samples are made in child processes.
        if (!olcum::ornekHazirla(olcum::kBuyuk) ||
            (komut == "baslangic" && !olcum::ornekHazirla(olcum::kKucuk))) {
            std::fprintf(stderr, "Örnek veritabanı hazırlanamadı.\n");
            return 1;
        }
        QCoreApplication app(argc, argv);
        return komut == "baslangic" ? baslangicOlc(n) : gunlukOlc(n);
    }
    // The writer's place in the order may be 0, but its running time may not. Both were checked
    // here, so the defaults in the call below are never used.
    if (komut == "yazici" && argc == 6 && sayi(argv[4], -1) > 0 && sayi(argv[5], -1) >= 0) {
        QCoreApplication app(argc, argv);
        return yazici(QString::fromLocal8Bit(argv[2]), argv[3], sayi(argv[4], 0), sayi(argv[5], 0));
    }
    if (komut == "okuyucu" && argc == 3) {
        QCoreApplication app(argc, argv);
        return okuyucu(QString::fromLocal8Bit(argv[2]));
    }
    return kullanim();
}
