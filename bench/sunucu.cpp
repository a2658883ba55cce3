// The large library (100k books, 100k members, 1M loans) on a PostgreSQL server beside
// the same library on the file, in one run and through the same windows: the program's
// opening, a lending and a return, a search keystroke, the overdue pass over 100 000
// open loans and the month's top readers. The server is a private one on this machine,
// syncing every commit to disk as a library's server does; the file's copy is moved into
// it by the set-up tool, which is timed too. First, ten desks lend and take back at once,
// each a process of its own ("kutuphane-sunucu masa ..."), on the file and then on the
// server. Every result is a line of name=value pairs that bench/run sums up.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit11.h"
#include "forms/Unit3.h"
#include "library/gecikme.h"
#include "pgsunucu.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr std::size_t kCift = 100; // lend-and-return pairs
constexpr int kAcik = 100000;      // open loans the overdue pass walks
constexpr int kTekrar = 5;         // readings of the top readers and of the daily pass
constexpr int kGunluk = 1000;      // loans late since the last daily pass

struct Olcu {
    double acilis = 0;
    std::vector<double> ver;
    std::vector<double> al;
    std::vector<double> tus;
    double gecikme = 0;
    double yalin = 0;           // the same flags written by one bare statement
    std::vector<double> gunluk; // the daily pass: a day's newly late loans among the open
    std::vector<double> okur;
};

qlonglong say(const QString& sql) {
    QSqlQuery q = db::runStatement(bag->baglanti, sql);
    return db::nextRow(q) ? q.value(0).toLongLong() : -1;
}

void hata(const QString& metin) {
    throw db::Error(metin);
}

// Through the circulation window's buttons, as in the lending measurement; every book
// lent is checked back again at the end.
void odunc(Olcu& o) {
    const std::vector<int> kitaplar = olcum::numaralar(
        QStringLiteral("select no from kitap where durum is null or durum = 0 order by no limit ?"),
        static_cast<int>(kCift));
    const std::vector<int> uyeler = olcum::numaralar(
        QStringLiteral("select no from uye order by no limit ?"), static_cast<int>(kCift));
    if (kitaplar.size() != kCift || uyeler.size() != kCift)
        hata(QStringLiteral("Örnekte yeterince boşta kitap ya da üye yok."));
    const qlonglong sonOdunc = say(QStringLiteral("select max(no) from islem"));
    const QString odunctekiler = QStringLiteral("select no from kitap where durum = 1 and no <= ?");
    const std::size_t oncedenOduncte = olcum::numaralar(odunctekiler, kitaplar.back()).size();
    oturum_personel_no = 1;
    Form10->Show();
    if (!olcum::ekranaGelsin(Form10))
        hata(QStringLiteral("Ödünç penceresi açılmadı."));
    for (std::size_t i = 0; i < kCift; ++i) {
        const QString kitap = QString::number(kitaplar[i]);
        std::int64_t bas = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button1))
            hata(QStringLiteral("KİTAP ÇIKIŞI tıklanamadı."));
        Form10->DBEdit1->SetText(kitap);
        Form10->DBEdit2->SetText(QString::number(uyeler[i]));
        if (!olcum::tikla(Form10->Button2))
            hata(QStringLiteral("KİTABI VER başarısız."));
        o.ver.push_back(olcum::msSince(bas));
        bas = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button4))
            hata(QStringLiteral("KİTAP GİRİŞİ tıklanamadı."));
        Form10->Edit2->setText(kitap);
        if (!olcum::tikla(Form10->Button3))
            hata(QStringLiteral("KİTABI AL başarısız."));
        o.al.push_back(olcum::msSince(bas));
        QCoreApplication::processEvents();
    }
    Form10->Close();
    // Every pair left one closed loan and the book free again.
    QSqlQuery q = db::runStatement(
        bag->baglanti,
        QStringLiteral("select count(*), sum(case when iade_tarih = '0' then 1 else 0 end) from "
                       "islem where no > ?"),
        {}, {sonOdunc});
    if (!db::nextRow(q) || q.value(0).toLongLong() != static_cast<qlonglong>(kCift) ||
        q.value(1).toLongLong() != 0)
        hata(QStringLiteral("Ödünç kayıtları beklenmedik."));
    if (olcum::numaralar(odunctekiler, kitaplar.back()).size() != oncedenOduncte)
        hata(QStringLiteral("Geri alınan bir kitap ödünçte görünüyor."));
}

// One keystroke: the text changes, the events run, the grid paints its first screen.
double tus(const QString& metin) {
    const std::int64_t bas = olcum::simdiNs();
    Form11->Edit1->setText(metin);
    QCoreApplication::processEvents();
    const QPixmap ekran = Form11->DBGrid1->grab();
    const double ms = olcum::msSince(bas);
    if (ekran.isNull() || !ui::app().boxes().isEmpty())
        hata(QStringLiteral("Arama başarısız."));
    return ms;
}

void arama(Olcu& o) {
    Form11->Show();
    if (!olcum::ekranaGelsin(Form11))
        hata(QStringLiteral("Arama penceresi açılmadı."));
    QCoreApplication::processEvents();
    const std::vector<std::pair<const char*, const char*>> tuslar = {
        {"", "a"}, {"k", "ka"}, {"ka", "kay"}, {"şehr", "şehri"}, {"IŞI", "IŞIK"}, {"zzz", "zzzq"}};
    for (int tur = 0; tur < 3; ++tur)
        for (const auto& [once, sonra] : tuslar) {
            Form11->Edit1->setText(QString::fromUtf8(once));
            QCoreApplication::processEvents();
            o.tus.push_back(tus(QString::fromUtf8(sonra)));
        }
    Form11->Close();
}

void yerles();

// The sample's newest 100 000 loans out and unflagged, all others back. Rewriting every
// loan leaves what no library's database has between two passes: on the server a
// million dead row versions and a log waiting for its checkpoint, on the file a log of
// the same. Both are settled before anything is timed, as the server's autovacuum and
// either engine's checkpoints would have done by the next day.
void acikOdunc(qlonglong ornekSon) {
    db::runWrite(bag->baglanti,
                 QStringLiteral("update islem set gunu_dolan = null, iade_tarih = case when no > "
                                "? and no <= ? then '0' else '01.01.2025' end"),
                 {}, {ornekSon - kAcik, ornekSon});
    yerles();
}

// Dead row versions and the log settled, as by the next day.
void yerles() {
    const QSqlDatabase vt = bag->baglanti->database();
    const QStringList cumleler =
        vt.driverName() == QLatin1String("QPSQL")
            ? QStringList{QStringLiteral("vacuum analyze islem"), QStringLiteral("checkpoint")}
            : QStringList{QStringLiteral("pragma wal_checkpoint(truncate)")};
    QSqlQuery q(vt);
    for (const QString& cumle : cumleler)
        if (!q.exec(cumle))
            hata(cumle + QStringLiteral(": ") + q.lastError().text());
}

// `ornekSon`: the sample's last loan, before the lendings measured here (made today, so
// never overdue).
void raporlar(Olcu& o, qlonglong ornekSon) {
    // The least any pass can take: the engine writing the same flags by one statement,
    // with no date read and nothing decided.
    acikOdunc(ornekSon);
    std::int64_t bas = olcum::simdiNs();
    db::runWrite(bag->baglanti,
                 QStringLiteral("update islem set gunu_dolan = '1' where iade_tarih = '0'"));
    o.yalin = olcum::msSince(bas);
    if (say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'")) != kAcik)
        hata(QStringLiteral("İşaretlenen ödünç sayısı beklenmedik."));

    acikOdunc(ornekSon);
    bas = olcum::simdiNs();
    if (!olcum::tikla(Form3->Button9))
        hata(QStringLiteral("Raporu Hazırla başarısız."));
    o.gecikme = olcum::msSince(bas);
    if (say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'")) != kAcik)
        hata(QStringLiteral("İşaretlenen ödünç sayısı beklenmedik."));

    // The daily pass: all open loans flagged but the newest kGunluk, which became late
    // since the last pass.
    for (int i = 0; i < kTekrar; ++i) {
        db::runWrite(bag->baglanti,
                     QStringLiteral("update islem set gunu_dolan = null where no > ? and no <= ?"),
                     {}, {ornekSon - kGunluk, ornekSon});
        yerles();
        bas = olcum::simdiNs();
        if (gecikme::isaretle(bag->baglanti, tarih::simdi()))
            hata(QStringLiteral("Gecikme taraması bir tarihte durdu."));
        o.gunluk.push_back(olcum::msSince(bas));
        if (say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'")) != kAcik)
            hata(QStringLiteral("Günlük taramada işaretlenen sayı beklenmedik."));
    }

    // The busiest month of the sample.
    QSqlQuery ay = db::runStatement(
        bag->baglanti,
        QStringLiteral("select substr(islem_tarih, 4, 2), substr(islem_tarih, 7, 4), "
                       "count(*) from islem group by 1, 2 order by 3 desc, 1, 2 limit 1"));
    if (!db::nextRow(ay))
        hata(QStringLiteral("Ödünç yok."));
    Form3->Edit2->setText(ay.value(0).toString());
    Form3->Edit1->setText(ay.value(1).toString());
    ay.finish();
    for (int i = 0; i < kTekrar; ++i) {
        bas = olcum::simdiNs();
        if (!olcum::tikla(Form3->Button12))
            hata(QStringLiteral("En çok okuyanlar raporu başarısız."));
        o.okur.push_back(olcum::msSince(bas));
    }
}

// Everything on the database the current folder names.
Olcu olc() {
    Olcu o;
    const std::int64_t bas = olcum::simdiNs();
    uygulama::olustur();
    o.acilis = olcum::msSince(bas);
    const qlonglong ornekSon = say(QStringLiteral("select max(no) from islem"));
    odunc(o);
    arama(o);
    raporlar(o, ornekSon);
    uygulama::yokEt();
    return o;
}

void yaz(const char* motor, const Olcu& o) {
    std::printf("sunucu_%s acilis_ms=%.1f ver_ortanca_ms=%.2f ver_en_uzun_ms=%.2f "
                "al_ortanca_ms=%.2f al_en_uzun_ms=%.2f tus_ortanca_ms=%.2f tus_en_uzun_ms=%.2f "
                "gecikme_ms=%.0f yalin_yazma_ms=%.0f gecikme_yalin_oran=%.2f "
                "gunluk_ortanca_ms=%.1f okur_ortanca_ms=%.0f\n",
                motor, o.acilis, olcum::ortanca(o.ver), olcum::enUzun(o.ver), olcum::ortanca(o.al),
                olcum::enUzun(o.al), olcum::ortanca(o.tus), olcum::enUzun(o.tus), o.gecikme,
                o.yalin, o.yalin > 0 ? o.gecikme / o.yalin : 0, olcum::ortanca(o.gunluk),
                olcum::ortanca(o.okur));
    std::printf("Günlük gecikme taraması, %s (%d açık ödünçten %d yeni gecikmiş): ortanca %.1f "
                "ms; hedef ≤ 100 ms: %s. İlk tarama yalın yazmanın %.2f katı; hedef ≤ 1,2: %s\n",
                motor, kAcik, kGunluk, olcum::ortanca(o.gunluk),
                olcum::ortanca(o.gunluk) <= 100 ? "tuttu" : "TUTMADI",
                o.yalin > 0 ? o.gecikme / o.yalin : 0,
                o.yalin > 0 && o.gecikme <= 1.2 * o.yalin ? "tuttu" : "TUTMADI");
    std::fflush(stdout);
}

double oran(double a, double b) {
    return b > 0 ? a / b : 0;
}

// ---- ten desks at once ----

constexpr int kMasa = 10;
constexpr int kMasaKitap = 200; // free books of one desk, lent by no other desk

// MASA_SURE, seconds the desks work; -1 when it is not a number 1..3600.
int masaSuresi() {
    const QByteArray deger = qgetenv("MASA_SURE");
    if (deger.isEmpty())
        return 10;
    bool sayi = false;
    const int n = deger.toInt(&sayi);
    return sayi && n > 0 && n <= 3600 ? n : -1;
}

double yuzdelik(std::vector<double> v, double oranDegeri) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto sira = static_cast<std::size_t>(oranDegeri * static_cast<double>(v.size() - 1));
    return v[sira];
}

// One desk, a process of its own: the circulation window's handlers on the hidden window
// (ten windows painting on two cores would measure the painting), lending one of its own
// books to any member and taking it back, for `saniye` seconds from the parent's word.
// Any box is a failure.
int masa(const QString& klasor, int saniye, const std::vector<int>& kitaplar) {
    if (!QDir::setCurrent(klasor)) {
        std::fprintf(stderr, "Klasöre geçilemedi: %s\n", qPrintable(klasor));
        return 1;
    }
    uygulama::olustur();
    oturum_personel_no = 1;
    std::vector<int> uyeler;
    {
        QSqlQuery q = db::runStatement(bag->baglanti, QStringLiteral("select no from uye"));
        while (db::nextRow(q))
            uyeler.push_back(q.value(0).toInt());
    }
    if (uyeler.empty())
        hata(QStringLiteral("Örnekte üye yok."));
    std::printf("hazir\n");
    std::fflush(stdout);
    char isaret[16] = {};
    if (!std::fgets(isaret, sizeof isaret, stdin) || std::strcmp(isaret, "basla\n") != 0) {
        std::fprintf(stderr, "Başlama işareti gelmedi.\n");
        return 1;
    }

    const auto kutuVar = [] {
        if (ui::app().boxes().isEmpty())
            return false;
        std::fprintf(stderr, "Masada kutu çıktı: %s\n",
                     qPrintable(ui::app().boxes().constLast().text));
        return true;
    };
    const auto yarim = [](const char* ne) {
        std::fprintf(stderr, "%s sonuna varmadı.\n", ne);
        return 1;
    };
    QRandomGenerator* zar = QRandomGenerator::global();
    std::vector<double> ver;
    std::vector<double> al;
    std::vector<double> bos;
    const std::int64_t bas = olcum::simdiNs();
    const std::int64_t bitis = bas + static_cast<std::int64_t>(saniye) * 1000000000;
    while (olcum::simdiNs() < bitis) {
        const QString kitap = QString::number(
            kitaplar[static_cast<std::size_t>(zar->bounded(static_cast<int>(kitaplar.size())))]);
        const QString uye = QString::number(
            uyeler[static_cast<std::size_t>(zar->bounded(static_cast<int>(uyeler.size())))]);
        std::int64_t t = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button1))
            return 1;
        Form10->DBEdit1->SetText(kitap);
        Form10->DBEdit2->SetText(uye);
        if (!olcum::tikla(Form10->Button2))
            return 1;
        ver.push_back(olcum::msSince(t));
        // The handler ran to its end on the hidden window: the console closed again and
        // the loan stored is this book's.
        if (!Form10->Panel1->isHidden() || bag->islemtb->state() != db::State::Browse ||
            bag->islemtb->FieldByName(QStringLiteral("kitap_no")).AsString() != kitap)
            return yarim("KİTABI VER");

        t = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button4))
            return 1;
        Form10->Edit2->setText(kitap);
        if (!olcum::tikla(Form10->Button3))
            return 1;
        al.push_back(olcum::msSince(t));
        if (!Form10->Panel2->isHidden() || !Form10->Edit2->text().isEmpty())
            return yarim("KİTABI AL");
        // Idle between two lendings, as the running program is; timed apart, as the
        // program does work of its own there (on the file, the log copied back).
        t = olcum::simdiNs();
        QCoreApplication::processEvents();
        bos.push_back(olcum::msSince(t));
        if (kutuVar())
            return 1;
    }
    const double sure = olcum::msSince(bas) / 1000;
    if (Form10->isVisible()) {
        std::fprintf(stderr, "Ödünç penceresi görünür oldu.\n");
        return 1;
    }
    std::printf("masa verme=%zu iade=%zu sure_s=%.3f\n", ver.size(), al.size(), sure);
    for (const auto& [ad, sureler] : {std::pair{"masa_ver_ms", &ver}, std::pair{"masa_al_ms", &al},
                                      std::pair{"masa_bos_ms", &bos}}) {
        std::printf("%s", ad);
        for (const double ms : *sureler)
            std::printf(" %.3f", ms);
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

int masaProgrami(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const QStringList args = app.arguments();
    bool gecerli = args.size() == 5;
    const int saniye = gecerli ? args.at(3).toInt(&gecerli) : 0;
    std::vector<int> kitaplar;
    if (gecerli)
        for (const QString& parca : args.at(4).split(QLatin1Char(','))) {
            bool sayi = false;
            kitaplar.push_back(parca.toInt(&sayi));
            gecerli = gecerli && sayi && kitaplar.back() > 0;
        }
    if (!gecerli || saniye <= 0 || kitaplar.empty()) {
        std::fprintf(stderr, "Kullanım: kutuphane-sunucu masa KLASÖR SANİYE KİTAP,KİTAP,...\n");
        return 2;
    }
    int sonuc = 1;
    try {
        sonuc = masa(args.at(2), saniye, kitaplar);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    uygulama::yokEt();
    return sonuc;
}

struct Masalar {
    int verme = 0;
    int iade = 0;
    double hiz = 0; // lendings a second, the desks' own rates summed
    std::vector<double> ver;
    std::vector<double> al;
    std::vector<double> bos;
};

// The first column of `sql`, as a set.
std::set<int> kume(const QString& sql) {
    QSqlQuery q = db::runStatement(bag->baglanti, sql);
    std::set<int> sonuc;
    while (db::nextRow(q))
        sonuc.insert(q.value(0).toInt());
    return sonuc;
}

bool ikiAcikOduncYok() {
    return kume(QStringLiteral("select kitap_no from islem where iade_tarih = '0' group by "
                               "kitap_no having count(*) > 1"))
        .empty();
}

// The desk processes, ended when something went wrong before they did.
struct Cocuklar {
    std::vector<std::unique_ptr<QProcess>> hepsi;
    ~Cocuklar() {
        for (const auto& p : hepsi)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
    }
};

// Ten desks on the library in `klasor` at once, each with its own free books; then the
// database is checked for what they did, and their loans are removed again and the books
// put back as they were, so that the later figures are taken on the same library.
Masalar masalar(const QString& klasor, int saniye) {
    QDir::setCurrent(klasor);
    uygulama::olustur();
    const qlonglong sonOdunc = say(QStringLiteral("select max(no) from islem"));
    if (!ikiAcikOduncYok())
        hata(QStringLiteral("Masalardan önce bir kitabın iki açık ödüncü var."));
    const std::set<int> acik =
        kume(QStringLiteral("select kitap_no from islem where iade_tarih = '0'"));
    std::vector<int> kitaplar;
    std::set<int> durumuBos; // durum null rather than 0
    {
        QSqlQuery q = db::runStatement(
            bag->baglanti,
            QStringLiteral("select no, case when durum is null then 1 else 0 end "
                           "from kitap where durum is null or durum = 0 order by no"));
        while (db::nextRow(q)) {
            const int no = q.value(0).toInt();
            if (acik.count(no))
                continue;
            kitaplar.push_back(no);
            if (q.value(1).toInt() == 1)
                durumuBos.insert(no);
        }
    }
    uygulama::yokEt();
    if (kitaplar.size() < static_cast<std::size_t>(kMasa * kMasaKitap))
        hata(QStringLiteral("Örnekte yeterince boşta kitap yok."));
    // The same seed on the file and the server, whose libraries are alike here: the same
    // books on both.
    std::mt19937 karistir(20241217);
    std::shuffle(kitaplar.begin(), kitaplar.end(), karistir);
    kitaplar.resize(static_cast<std::size_t>(kMasa * kMasaKitap));

    QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
    ortam.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Cocuklar cocuklar;
    for (int m = 0; m < kMasa; ++m) {
        QStringList dilim;
        for (int i = 0; i < kMasaKitap; ++i)
            dilim << QString::number(kitaplar[static_cast<std::size_t>(m * kMasaKitap + i)]);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(ortam);
        p->setWorkingDirectory(klasor);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("masa"), klasor, QString::number(saniye),
                  dilim.join(QLatin1Char(','))});
        cocuklar.hepsi.push_back(std::move(p));
    }
    // Every desk open and waiting, then all start together.
    const QDeadlineTimer hazirSiniri(10 * 60 * 1000);
    for (std::size_t m = 0; m < cocuklar.hepsi.size(); ++m) {
        QProcess& p = *cocuklar.hepsi[m];
        while (!p.canReadLine())
            if (!p.waitForReadyRead(static_cast<int>(hazirSiniri.remainingTime())))
                hata(QStringLiteral("Masa %1 açılamadı.").arg(m + 1));
        if (p.readLine().trimmed() != "hazir")
            hata(QStringLiteral("Masa %1 açılırken beklenmedik çıktı.").arg(m + 1));
    }
    for (const auto& p : cocuklar.hepsi) {
        p->write("basla\n");
        p->waitForBytesWritten(1000);
        p->closeWriteChannel();
    }
    // Sequential waits cannot hang: a desk blocked on a full pipe goes on once its turn
    // to be read comes, and its times were taken before.
    const QDeadlineTimer bitisSiniri((saniye + 10 * 60) * 1000LL);
    Masalar sonuc;
    for (std::size_t m = 0; m < cocuklar.hepsi.size(); ++m) {
        QProcess& p = *cocuklar.hepsi[m];
        if (!p.waitForFinished(static_cast<int>(bitisSiniri.remainingTime())) ||
            p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            hata(QStringLiteral("Masa %1 başarısız (çıkış %2).").arg(m + 1).arg(p.exitCode()));
        int verme = -1, iade = -1;
        double sure = 0;
        std::vector<double> ver, al, bos;
        for (const QByteArray& satir : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parcalar = satir.split(' ');
            if (parcalar.first() == "masa")
                for (const QByteArray& parca : parcalar.mid(1)) {
                    const QList<QByteArray> ad = parca.split('=');
                    if (ad.size() != 2)
                        continue;
                    if (ad[0] == "verme")
                        verme = ad[1].toInt();
                    else if (ad[0] == "iade")
                        iade = ad[1].toInt();
                    else if (ad[0] == "sure_s")
                        sure = ad[1].toDouble();
                }
            else if (parcalar.first() == "masa_ver_ms" || parcalar.first() == "masa_al_ms" ||
                     parcalar.first() == "masa_bos_ms")
                for (const QByteArray& parca : parcalar.mid(1))
                    (parcalar.first() == "masa_ver_ms"  ? ver
                     : parcalar.first() == "masa_al_ms" ? al
                                                        : bos)
                        .push_back(parca.toDouble());
        }
        if (verme < 0 || iade < 0 || sure <= 0 || ver.size() != static_cast<std::size_t>(verme) ||
            al.size() != static_cast<std::size_t>(iade) || bos.size() != al.size())
            hata(QStringLiteral("Masa %1 sonuçlarını eksik yazdı.").arg(m + 1));
        sonuc.verme += verme;
        sonuc.iade += iade;
        sonuc.hiz += verme / sure;
        sonuc.ver.insert(sonuc.ver.end(), ver.begin(), ver.end());
        sonuc.al.insert(sonuc.al.end(), al.begin(), al.end());
        sonuc.bos.insert(sonuc.bos.end(), bos.begin(), bos.end());
    }

    // What the desks left: no book lent twice, every loan theirs and closed, their books
    // free again.
    uygulama::olustur();
    if (!ikiAcikOduncYok())
        hata(QStringLiteral("Masalardan sonra bir kitabın iki açık ödüncü var."));
    const std::set<int> masaKitaplari(kitaplar.begin(), kitaplar.end());
    int yeni = 0;
    {
        QSqlQuery q = db::runStatement(
            bag->baglanti, QStringLiteral("select kitap_no, iade_tarih from islem where no > ?"),
            {}, {sonOdunc});
        while (db::nextRow(q)) {
            ++yeni;
            if (!masaKitaplari.count(q.value(0).toInt()))
                hata(QStringLiteral("Masaların kitaplarından olmayan bir kitap ödünç verilmiş."));
            if (q.value(1).toString() == QLatin1String("0"))
                hata(QStringLiteral("Masaların bir ödüncü açık kalmış."));
        }
    }
    if (yeni != sonuc.verme)
        hata(QStringLiteral("Yeni ödünç sayısı %1, masaların verdiği %2.")
                 .arg(yeni)
                 .arg(sonuc.verme));
    for (const int no :
         kume(QStringLiteral("select no from kitap where not (durum is null or durum = 0)")))
        if (masaKitaplari.count(no))
            hata(QStringLiteral("Geri alınan %1 numaralı kitap ödünçte görünüyor.").arg(no));
    for (const int no : kume(QStringLiteral("select kitap_no from islem where iade_tarih = '0'")))
        if (masaKitaplari.count(no))
            hata(QStringLiteral("Geri alınan %1 numaralı kitabın açık ödüncü var.").arg(no));

    db::WriteTransaction tx(bag->baglanti);
    int silinen = 0;
    db::runWrite(bag->baglanti, QStringLiteral("delete from islem where no > ?"), {}, {sonOdunc},
                 &silinen);
    if (silinen != sonuc.verme)
        hata(QStringLiteral("Masaların ödünçleri silinemedi."));
    for (const int no : durumuBos)
        if (masaKitaplari.count(no))
            db::runWrite(bag->baglanti,
                         QStringLiteral("update kitap set durum = null where no = ? and durum = 0"),
                         {}, {no});
    tx.Commit();
    uygulama::yokEt();
    return sonuc;
}

void yazMasalar(const char* motor, int saniye, const Masalar& m) {
    std::printf("sunucu_masalar_%s masa=%d sure_s=%.1f verme=%d iade=%d saniyede_verme=%.1f "
                "ver_ortanca_ms=%.2f ver_p95_ms=%.2f ver_en_uzun_ms=%.2f al_ortanca_ms=%.2f "
                "al_p95_ms=%.2f al_en_uzun_ms=%.2f bos_ortanca_ms=%.2f bos_p95_ms=%.2f "
                "bos_en_uzun_ms=%.2f\n",
                motor, kMasa, static_cast<double>(saniye), m.verme, m.iade, m.hiz,
                olcum::ortanca(m.ver), yuzdelik(m.ver, 0.95), olcum::enUzun(m.ver),
                olcum::ortanca(m.al), yuzdelik(m.al, 0.95), olcum::enUzun(m.al),
                olcum::ortanca(m.bos), yuzdelik(m.bos, 0.95), olcum::enUzun(m.bos));
    std::fflush(stdout);
}

// ---- opening on a longer history ----

constexpr int kAcilisTekrar = 5; // openings timed per history

struct Acilis {
    qlonglong odunc = 0;
    double program = 0; // the program, up to its windows made (median)
    double tablo = 0;   // the loans table alone (median)
    double sayim = 0;   // what counting every loan costs, which opening no longer does
};

// The program's opening and the loans table's, on the library in the current folder.
Acilis acilisOlc() {
    Acilis a;
    std::vector<double> program, tablo, sayim;
    for (int i = 0; i < kAcilisTekrar; ++i) {
        std::int64_t bas = olcum::simdiNs();
        uygulama::olustur();
        program.push_back(olcum::msSince(bas));
        bas = olcum::simdiNs();
        {
            db::Table t(bag->baglanti, QStringLiteral("islem"));
            t.Open();
            tablo.push_back(olcum::msSince(bas));
            if (t.rowCountForView() <= 0)
                hata(QStringLiteral("Ödünç tablosu boş açıldı."));
        }
        bas = olcum::simdiNs();
        a.odunc = say(QStringLiteral("select count(*) from islem"));
        sayim.push_back(olcum::msSince(bas));
        uygulama::yokEt();
    }
    a.program = olcum::ortanca(program);
    a.tablo = olcum::ortanca(tablo);
    a.sayim = olcum::ortanca(sayim);
    return a;
}

void yazAcilis(const char* motor, const Acilis& a) {
    std::printf("sunucu_acilis_%s odunc=%lld program_ms=%.1f tablo_ms=%.2f sayim_ms=%.1f\n", motor,
                a.odunc, a.program, a.tablo, a.sayim);
    std::fflush(stdout);
}

// The opening at 1M loans, then at 5M: the history made five times as long by copies of
// the loans there (numbered on), timed too.
void acilislar(const QString& klasor, const QString& sunucuKlasoru, bool dosyaDa = true) {
    for (const auto& [motor, yer] :
         {std::pair{"dosya", klasor}, std::pair{"postgresql", sunucuKlasoru}}) {
        if (!dosyaDa && QString::fromLatin1(motor) == QLatin1String("dosya"))
            continue;
        QDir::setCurrent(yer);
        yazAcilis(motor, acilisOlc());
        uygulama::olustur();
        const std::int64_t bas = olcum::simdiNs();
        // A copy per transaction: the server holds each row's trigger event until commit.
        for (int kat = 1; kat <= 4; ++kat) {
            db::WriteTransaction tx(bag->baglanti);
            db::runWrite(bag->baglanti,
                         QStringLiteral("insert into islem (islem_tarih, iade_tarih, uye_no, "
                                        "kitap_no, personel_no, gunu_dolan) select "
                                        "islem_tarih, '01.01.2025', uye_no, kitap_no, "
                                        "personel_no, gunu_dolan from islem where no <= ?"),
                         {}, {QVariant::fromValue<qlonglong>(1000000)});
            tx.Commit();
        }
        if (QString::fromLatin1(motor) == QLatin1String("postgresql")) {
            QSqlQuery q(bag->baglanti->database());
            if (!q.exec(QStringLiteral("analyze islem")))
                hata(q.lastError().text());
        }
        std::printf("sunucu_acilis_yap_%s sure_s=%.1f\n", motor, olcum::msSince(bas) / 1000);
        uygulama::yokEt();
        yazAcilis(motor, acilisOlc());
    }
}

bool calistir(const QString& klasor) {
    const int masaSaniye = masaSuresi();
    if (masaSaniye < 0) {
        std::fprintf(stderr, "MASA_SURE 1 ile 3600 arasında bir saniye sayısı olmalı.\n");
        return false;
    }
    PgSunucu sunucu(QStringLiteral("/usr/lib/postgresql/15/bin"), true);
    if (!sunucu.isRunning()) {
        std::fprintf(stderr, "Sunucu başlatılamadı: %s\n", qPrintable(sunucu.error()));
        return false;
    }
    // The file's copy moved into the server by the set-up tool, all in one transaction.
    QProcess kur;
    kur.setWorkingDirectory(klasor);
    kur.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::int64_t bas = olcum::simdiNs();
    kur.start(QStringLiteral(KUTUPHANE_KUR),
              {QStringLiteral("--postgresql"), sunucu.uri(), QStringLiteral("--aktar")});
    if (!kur.waitForFinished(60 * 60 * 1000) || kur.exitStatus() != QProcess::NormalExit ||
        kur.exitCode() != 0) {
        std::fprintf(stderr, "Aktarma başarısız (çıkış durumu %d).\n", kur.exitCode());
        return false;
    }
    const double aktar = olcum::msSince(bas);
    std::printf("sunucu_aktar sure_s=%.1f\n", aktar / 1000);
    std::fflush(stdout);

    const QString sunucuKlasoru = klasor + QStringLiteral("/sunucu");
    QFile baglanti(sunucuKlasoru + QStringLiteral("/db.baglanti"));
    if (!QDir().mkpath(sunucuKlasoru) || !baglanti.open(QIODevice::WriteOnly) ||
        baglanti.write((sunucu.uri() + QLatin1Char('\n')).toUtf8()) < 0)
        return false;
    baglanti.close();

    // SUNUCU_ACILIS=yalniz: the server's openings at 1M and 5M loans alone.
    if (qgetenv("SUNUCU_ACILIS") == "yalniz") {
        acilislar(klasor, sunucuKlasoru, false);
        return true;
    }
    // The desks first: they leave the library as they found it, and the figures below
    // are taken on it as before.
    const Masalar masaDosya = masalar(klasor, masaSaniye);
    yazMasalar("dosya", masaSaniye, masaDosya);
    const Masalar masaPg = masalar(sunucuKlasoru, masaSaniye);
    yazMasalar("postgresql", masaSaniye, masaPg);
    std::printf("sunucu_masalar_oran saniyede_verme=%.2f ver=%.2f al=%.2f bos=%.2f\n",
                oran(masaPg.hiz, masaDosya.hiz),
                oran(olcum::ortanca(masaPg.ver), olcum::ortanca(masaDosya.ver)),
                oran(olcum::ortanca(masaPg.al), olcum::ortanca(masaDosya.al)),
                oran(olcum::ortanca(masaPg.bos), olcum::ortanca(masaDosya.bos)));
    std::fflush(stdout);

    QDir::setCurrent(klasor);
    const Olcu dosya = olc();
    yaz("dosya", dosya);
    QDir::setCurrent(sunucuKlasoru);
    const Olcu pg = olc();
    yaz("postgresql", pg);
    QDir::setCurrent(klasor);
    // Last, as it makes the history five times as long.
    if (qEnvironmentVariableIsSet("SUNUCU_ACILIS"))
        acilislar(klasor, sunucuKlasoru);
    QDir::setCurrent(klasor);
    std::printf(
        "sunucu_oran acilis=%.2f ver=%.2f al=%.2f tus=%.2f gecikme=%.2f okur=%.2f\n",
        oran(pg.acilis, dosya.acilis), oran(olcum::ortanca(pg.ver), olcum::ortanca(dosya.ver)),
        oran(olcum::ortanca(pg.al), olcum::ortanca(dosya.al)),
        oran(olcum::ortanca(pg.tus), olcum::ortanca(dosya.tus)), oran(pg.gecikme, dosya.gecikme),
        oran(olcum::ortanca(pg.okur), olcum::ortanca(dosya.okur)));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "masa") == 0)
        return masaProgrami(argc, argv);
    return olcum::olcumProgrami(argc, argv, "kutuphane-sunucu", olcum::kBuyuk, calistir);
}
