// The book search on a library of a million books, through the search window itself:
// each keystroke timed from the change of the text until the grid's first screen is
// painted, for the empty text, one letter, two letters, longer texts, a rare text and a
// text that matches nothing; beside it the same keystrokes the old way (the pattern
// match over the table, its whole result read) in the same grid. Then the empty text's
// last row, the memory the window holds over all the books, and a keystroke after
// another program added a book. Works on a copy of the kept sample in a temporary
// folder. Every result is a line of name=value pairs that bench/run sums up.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "forms/Unit11.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

// A million books; members and loans as in the other measurements.
constexpr ornek::Boyut kArama{20, 1000000, 100000, 1000000};
constexpr int kTur = 5; // rounds over each case's keystrokes

struct Vaka {
    const char* ad;
    // Keystrokes: the text before (not timed) and the text it becomes.
    std::vector<std::pair<const char*, const char*>> tuslar;
};

const std::vector<Vaka>& vakalar() {
    static const std::vector<Vaka> v = {
        {"bos", {{"a", ""}, {"k", ""}, {"ş", ""}, {"d", ""}}},
        {"tek_harf", {{"", "a"}, {"", "k"}, {"", "ş"}, {"", "i"}, {"", "I"}, {"", "ö"}}},
        {"iki_harf", {{"a", "ay"}, {"k", "ka"}, {"ş", "şe"}, {"d", "de"}, {"ı", "ış"}}},
        {"uc_ve_fazla",
         {{"ka", "kay"}, {"den", "deni"}, {"şehr", "şehri"}, {"IŞI", "IŞIK"}, {"gölg", "gölge"}}},
        {"nadir", {{"yorgun ç", "yorgun çı"}, {"mavi gö", "mavi gök"}, {"öfkeli a", "öfkeli ay"}}},
        {"bulunmayan", {{"zzz", "zzzq"}, {"xw", "xwq"}, {"kitapçı", "kitapçık"}}},
    };
    return v;
}

double yuzde95(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto sira = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(sira, 1) - 1];
}

// One keystroke: the text changes, the events run, the grid paints its first screen.
double tus(const QString& metin) {
    const std::int64_t bas = olcum::simdiNs();
    Form11->Edit1->setText(metin);
    QCoreApplication::processEvents();
    const QPixmap ekran = Form11->DBGrid1->grab();
    const double ms = olcum::msSince(bas);
    if (ekran.isNull() || !ui::app().boxes().isEmpty())
        throw db::Error(QStringLiteral("Arama başarısız: %1")
                            .arg(ui::app().boxes().isEmpty() ? QStringLiteral("boş ekran")
                                                             : ui::app().boxes().constLast().text));
    return ms;
}

// The search the window ran before, over the same grid: the pattern match over the table.
struct EskiYol {
    db::Query sorgu{bag->baglanti};
    db::DataSource* kaynak = Form11->DataSource1;

    EskiYol() {
        sorgu.SetCommandText(QStringLiteral("select * from kitap where ad like :desen"));
        kaynak->setDataSet(&sorgu);
        QObject::disconnect(Form11->Edit1, nullptr, Form11, nullptr);
        QObject::connect(Form11->Edit1, &QLineEdit::textChanged, &sorgu, [this](const QString& t) {
            sorgu.Close();
            sorgu.SetParam(QStringLiteral("desen"), QStringLiteral("%") + t + QStringLiteral("%"));
            sorgu.Open();
        });
    }
    ~EskiYol() { kaynak->setDataSet(Form11->arama); }
};

struct Sonuc {
    std::vector<double> ms;
    int satir = 0;
};

std::vector<Sonuc> olc() {
    std::vector<Sonuc> sonuclar(vakalar().size());
    for (int tur = 0; tur < kTur; ++tur)
        for (std::size_t v = 0; v < vakalar().size(); ++v)
            for (const auto& [once, sonra] : vakalar()[v].tuslar) {
                Form11->Edit1->setText(QString::fromUtf8(once));
                QCoreApplication::processEvents();
                sonuclar[v].ms.push_back(tus(QString::fromUtf8(sonra)));
                sonuclar[v].satir = Form11->DBGrid1->model()->rowCount();
            }
    return sonuclar;
}

bool sonSatirGorunur(ui::DBGrid* izgara) {
    const int son = izgara->model()->rowCount() - 1;
    const int y = izgara->rowViewportPosition(son);
    return son >= 0 && y >= 0 && y + izgara->rowHeight(son) <= izgara->viewport()->height() + 1;
}

qlonglong tekDeger(const QString& sql) {
    QSqlQuery q = db::runStatement(bag->baglanti, sql);
    return db::nextRow(q) ? q.value(0).toLongLong() : -1;
}

bool calistir() {
    const std::int64_t acilisBas = olcum::simdiNs();
    uygulama::olustur();
    const double acilisMs = olcum::msSince(acilisBas);
    const double rssOnce = olcum::bellekMb("VmRSS");
    // The window builds the index once it is on the screen.
    const std::int64_t gosterBas = olcum::simdiNs();
    Form11->Show();
    if (!olcum::ekranaGelsin(Form11))
        return false;
    QCoreApplication::processEvents();
    const double kurmaMs = olcum::msSince(gosterBas);
    const double ilkMs = tus(QStringLiteral("a"));
    std::printf("arama_ilk kitap=%zu kurma_ms=%.1f ilk_tus_ms=%.1f acilis_ms=%.1f gunluk=%lld\n",
                Form11->dizin.dizin().kitapSayisi(), kurmaMs, ilkMs, acilisMs,
                tekDeger(QStringLiteral("select count(*) from kitap_gunluk")));
    std::fflush(stdout);

    const std::vector<Sonuc> yeni = olc();

    // Every book with a title, then its last row.
    tus(QString());
    const int satir = Form11->DBGrid1->model()->rowCount();
    const double rssTumu = olcum::bellekMb("VmRSS");
    const std::int64_t sonBas = olcum::simdiNs();
    Form11->arama->Last();
    QCoreApplication::processEvents();
    Form11->DBGrid1->scrollTo(Form11->DBGrid1->currentIndex());
    const QPixmap son = Form11->DBGrid1->grab();
    const double sonMs = olcum::msSince(sonBas);
    const qlonglong sonNo =
        tekDeger(QStringLiteral("select max(no) from kitap where ad is not null"));
    const bool dogru =
        Form11->arama->FieldByName(QStringLiteral("no")).Value().toLongLong() == sonNo;
    std::printf("arama_son_satir satir=%d ms=%.1f gorunur=%d dogru_kitap=%d\n", satir, sonMs,
                sonSatirGorunur(Form11->DBGrid1) ? 1 : 0, dogru ? 1 : 0);
    std::printf("arama_bellek rss_mb=%.1f hwm_mb=%.1f pencere_artis_mb=%.1f dizin_mb=%.1f\n",
                olcum::bellekMb("VmRSS"), olcum::bellekMb("VmHWM"), rssTumu - rssOnce,
                static_cast<double>(Form11->dizin.dizin().bellek()) / (1024.0 * 1024.0));
    std::fflush(stdout);

    // Another program adds a book, then changes one: the next keystroke finds them.
    std::vector<double> degisim;
    bool bulundu = true;
    {
        db::Connection baska;
        baska.Open(QStringLiteral("db.mdb"));
        for (int i = 0; i < 20; ++i) {
            db::runWrite(&baska, QStringLiteral("insert into kitap (ad) values (?)"), {},
                         {QStringLiteral("Ölçüm İçin Eklenen %1").arg(i)});
            db::runWrite(&baska, QStringLiteral("update kitap set ad = ? where no = ?"), {},
                         {QStringLiteral("Ölçüm İçin Değişen %1").arg(i), 1000 + i});
            Form11->Edit1->setText(QStringLiteral("ölçüm içi"));
            QCoreApplication::processEvents();
            degisim.push_back(tus(QStringLiteral("ölçüm için")));
            bulundu = bulundu && Form11->DBGrid1->model()->rowCount() == 2 * (i + 1);
        }
    }
    std::printf("arama_degisim adet=%zu ortanca_ms=%.2f p95_ms=%.2f bulundu=%d\n", degisim.size(),
                olcum::ortanca(degisim), yuzde95(degisim), bulundu ? 1 : 0);
    std::fflush(stdout);

    std::vector<Sonuc> eski;
    {
        EskiYol yol;
        eski = olc();
    }
    for (std::size_t v = 0; v < vakalar().size(); ++v) {
        const double yo = olcum::ortanca(yeni[v].ms);
        const double eo = olcum::ortanca(eski[v].ms);
        std::printf("arama durum=%s adet=%zu satir=%d ortanca_ms=%.2f p95_ms=%.2f en_uzun_ms=%.2f "
                    "eski_satir=%d eski_ortanca_ms=%.2f eski_p95_ms=%.2f oran=%.4f\n",
                    vakalar()[v].ad, yeni[v].ms.size(), yeni[v].satir, yo, yuzde95(yeni[v].ms),
                    *std::max_element(yeni[v].ms.begin(), yeni[v].ms.end()), eski[v].satir, eo,
                    yuzde95(eski[v].ms), eo > 0 ? yo / eo : 0.0);
    }
    std::fflush(stdout);
    return !son.isNull() && dogru && bulundu;
}

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(argc, argv, "kutuphane-arama", kArama,
                                [](const QString&) { return calistir(); });
}
