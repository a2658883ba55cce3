// The large library (100k books, 100k members, 1M loans) on a PostgreSQL server beside
// the same library on the file, in one run and through the same windows: the program's
// opening, a lending and a return, a search keystroke, the overdue pass over 100 000
// open loans and the month's top readers. The server is a private one on this machine,
// syncing every commit to disk as a library's server does; the file's copy is moved into
// it by the set-up tool, which is timed too. Every result is a line of name=value pairs
// that bench/run sums up.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit11.h"
#include "forms/Unit3.h"
#include "pgsunucu.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kCift = 100; // lend-and-return pairs
constexpr int kAcik = 100000;      // open loans the overdue pass walks
constexpr int kTekrar = 5;         // readings of the top readers

struct Olcu {
    double acilis = 0;
    std::vector<double> ver;
    std::vector<double> al;
    std::vector<double> tus;
    double gecikme = 0;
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

// `ornekSon`: the sample's last loan, before the lendings measured here (made today, so
// never overdue).
void raporlar(Olcu& o, qlonglong ornekSon) {
    // The sample's newest 100 000 loans out and unflagged, all others back.
    db::runWrite(bag->baglanti,
                 QStringLiteral("update islem set gunu_dolan = null, iade_tarih = case when no > "
                                "? and no <= ? then '0' else '01.01.2025' end"),
                 {}, {ornekSon - kAcik, ornekSon});
    std::int64_t bas = olcum::simdiNs();
    if (!olcum::tikla(Form3->Button9))
        hata(QStringLiteral("Raporu Hazırla başarısız."));
    o.gecikme = olcum::msSince(bas);
    if (say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'")) != kAcik)
        hata(QStringLiteral("İşaretlenen ödünç sayısı beklenmedik."));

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
                "gecikme_ms=%.0f okur_ortanca_ms=%.0f\n",
                motor, o.acilis, olcum::ortanca(o.ver), olcum::enUzun(o.ver), olcum::ortanca(o.al),
                olcum::enUzun(o.al), olcum::ortanca(o.tus), olcum::enUzun(o.tus), o.gecikme,
                olcum::ortanca(o.okur));
    std::fflush(stdout);
}

double oran(double a, double b) {
    return b > 0 ? a / b : 0;
}

bool calistir(const QString& klasor) {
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

    QDir::setCurrent(klasor);
    const Olcu dosya = olc();
    yaz("dosya", dosya);
    QDir::setCurrent(sunucuKlasoru);
    const Olcu pg = olc();
    yaz("postgresql", pg);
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
    return olcum::olcumProgrami(argc, argv, "kutuphane-sunucu", olcum::kBuyuk, calistir);
}
