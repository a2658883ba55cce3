// The two reports on the large library (1M loans), through the admin panel's own
// buttons: the overdue marking pass over 100 000 open loans (one transaction) beside
// the old way (a statement and a commit per flagged loan) on the same share of loans;
// the month's top readers; and the preview and the PDF of an overdue report of 10 000
// lines. Works on a copy of the kept sample in a temporary folder. Every result is a
// line of name=value pairs that bench/run sums up.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit12.h"
#include "forms/Unit13.h"
#include "forms/Unit3.h"
#include "library/gecikme.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int kAcik = 100000;  // open loans the pass walks
constexpr int kEskiYol = 5000; // open loans both ways walk, for the ratio
constexpr int kSatir = 10000;  // lines of the previewed report
constexpr int kTekrar = 7;     // readings of the top readers

void calistir(const QString& sql, const QVariantList& degerler = {}) {
    db::runWrite(bag->baglanti, sql, {}, degerler);
}

qlonglong say(const QString& sql) {
    QSqlQuery q = db::runStatement(bag->baglanti, sql);
    return db::nextRow(q) ? q.value(0).toLongLong() : -1;
}

// The newest `adet` loans are out and unflagged; all others back and unflagged.
void acikOdunc(int adet) {
    calistir(QStringLiteral("update islem set gunu_dolan = null, iade_tarih = case when no > "
                            "(select max(no) from islem) - ? then '0' else '01.01.2025' end"),
             {adet});
}

// The old way: one statement per flagged loan, each committed on its own.
double eskiYol() {
    const std::int64_t bas = olcum::simdiNs();
    db::Query* rapor = Form12->rapor;
    rapor->Close();
    rapor->SetCommandText(QStringLiteral("select * from islem where iade_tarih='0'"));
    rapor->Open();
    const int n = rapor->RecordCount();
    const QDateTime simdi = tarih::simdi();
    rapor->First();
    for (int i = 0; i < n; ++i) {
        if (tarih::gunFarki(rapor->FieldByName(QStringLiteral("islem_tarih")).AsString(), simdi) >
            14) {
            db::Query* q = Form12->Query1;
            q->Close();
            q->SQL().clear();
            q->ClearParams();
            q->SQL() << QStringLiteral("update islem set gunu_dolan='1'")
                     << QStringLiteral("where no = :no");
            q->SetParam(QStringLiteral("no"), rapor->Fields(0).AsInteger());
            q->ExecSQL();
        }
        rapor->Next();
    }
    return olcum::msSince(bas);
}

// The daily pass: of `kAcik` open loans all but the newest `yeni` are flagged already,
// those became late since the last pass. The pass alone, median of a few.
constexpr int kGunluk = 1000;
double gunlukTarama() {
    std::vector<double> sureler;
    for (int i = 0; i < 5; ++i) {
        calistir(QStringLiteral("update islem set gunu_dolan = case when no > (select max(no) "
                                "from islem) - ? then null else '1' end where iade_tarih = '0'"),
                 {kGunluk});
        const std::int64_t bas = olcum::simdiNs();
        if (gecikme::isaretle(bag->baglanti, tarih::simdi()))
            throw db::Error(QStringLiteral("Gecikme taraması bir tarihte durdu."));
        sureler.push_back(olcum::msSince(bas));
        if (say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'")) != kAcik)
            throw db::Error(QStringLiteral("Günlük taramada işaretlenen sayı beklenmedik."));
    }
    return olcum::ortanca(sureler);
}

double pencereden() {
    const std::int64_t bas = olcum::simdiNs();
    if (!olcum::tikla(Form3->Button9))
        throw db::Error(QStringLiteral("Raporu Hazırla başarısız."));
    return olcum::msSince(bas);
}

// The real preview, up to its first page painted; then closed.
struct Onizleme {
    double ms = -1;
    int sayfa = 0;
    double bellekMb = 0;
};

Onizleme onizle() {
    Onizleme sonuc;
    const double once = olcum::bellekMb("VmRSS");
    const std::int64_t bas = olcum::simdiNs();
    QTimer bekci;
    bekci.setInterval(2);
    QObject::connect(&bekci, &QTimer::timeout, [&] {
        auto* pencere = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!pencere || !pencere->isVisible())
            return;
        auto* sayfalar = pencere->findChild<QPrintPreviewWidget*>();
        if (!sayfalar || sayfalar->pageCount() == 0)
            return;
        sonuc.ms = olcum::msSince(bas);
        sonuc.sayfa = sayfalar->pageCount();
        sonuc.bellekMb = olcum::bellekMb("VmRSS") - once;
        bekci.stop();
        pencere->reject();
    });
    bekci.start();
    ui::app().setScripted(false);
    Form3->Button8->click();
    ui::app().setScripted(true);
    return sonuc;
}

bool olc(const QString& klasor) {
    // The overdue marking pass.
    acikOdunc(kEskiYol);
    const double eski = eskiYol();
    const qlonglong eskiIsaret =
        say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'"));
    acikOdunc(kEskiYol);
    const double yeniAz = pencereden();
    acikOdunc(kAcik);
    const double yeni = pencereden();
    const qlonglong isaret =
        say(QStringLiteral("select count(*) from islem where gunu_dolan = '1'"));
    if (eskiIsaret != kEskiYol || isaret != kAcik) {
        std::fprintf(stderr, "İşaretlenen ödünç sayısı beklenmedik: %lld, %lld\n", eskiIsaret,
                     isaret);
        return false;
    }
    std::printf("rapor_isaret acik=%d sure_ms=%.1f az_acik=%d az_sure_ms=%.1f eski_az_sure_ms=%.1f "
                "eski_100k_tahmin_ms=%.0f oran_az=%.3f\n",
                kAcik, yeni, kEskiYol, yeniAz, eski, eski * kAcik / kEskiYol, yeniAz / eski);
    const double gunluk = gunlukTarama();
    std::printf("rapor_gunluk_isaret acik=%d yeni_geciken=%d ortanca_ms=%.1f\n", kAcik, kGunluk,
                gunluk);
    std::printf("Günlük gecikme taraması (%d açık ödünçten %d yeni gecikmiş): ortanca %.1f ms; "
                "hedef ≤ 100 ms: %s\n",
                kAcik, kGunluk, gunluk, gunluk <= 100 ? "tuttu" : "TUTMADI");

    // The month's top readers: the busiest month of the sample.
    QSqlQuery ay = db::runStatement(
        bag->baglanti,
        QStringLiteral("select substr(islem_tarih, 4, 2), substr(islem_tarih, 7, 4), "
                       "count(*) from islem group by 1, 2 order by 3 desc limit 1"));
    if (!db::nextRow(ay))
        return false;
    Form3->Edit2->setText(ay.value(0).toString());
    Form3->Edit1->setText(ay.value(1).toString());
    const qlonglong ayOdunc = ay.value(2).toLongLong();
    ay.finish();
    std::vector<double> sorgu;
    std::vector<double> tiklama;
    for (int i = 0; i < kTekrar; ++i) {
        std::int64_t bas = olcum::simdiNs();
        if (!olcum::tikla(Form3->Button12))
            return false;
        tiklama.push_back(olcum::msSince(bas));
        // The query alone, once.
        bas = olcum::simdiNs();
        Form13->cokcul->Close();
        Form13->cokcul->Open();
        sorgu.push_back(olcum::msSince(bas));
    }
    std::printf("rapor_okur ay_odunc=%lld satir=%d sorgu_ortanca_ms=%.1f tiklama_ortanca_ms=%.1f\n",
                ayOdunc, Form13->cokcul->RecordCount(), olcum::ortanca(sorgu),
                olcum::ortanca(tiklama));

    // The preview of an overdue report of 10 000 lines, and its PDF.
    calistir(QStringLiteral("update islem set gunu_dolan = case when no > (select max(no) from "
                            "islem) - ? then '1' else null end"),
             {kSatir});
    const Onizleme o = onizle();
    if (o.ms < 0) {
        std::fprintf(stderr, "Önizleme açılmadı.\n");
        return false;
    }
    const QString pdf = klasor + QStringLiteral("/gecikme.pdf");
    const std::int64_t bas = olcum::simdiNs();
    Form12->QuickRep1->savePdf(pdf);
    const double pdfMs = olcum::msSince(bas);
    std::printf("rapor_onizleme satir=%d sayfa=%d ilk_sayfa_ms=%.0f bellek_artisi_mb=%.1f "
                "pdf_ms=%.0f pdf_kb=%.0f\n",
                Form12->sorgusonuc->RecordCount(), o.sayfa, o.ms, o.bellekMb, pdfMs,
                static_cast<double>(QFileInfo(pdf).size()) / 1024.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(argc, argv, "kutuphane-rapor", olcum::kBuyuk,
                                [](const QString& klasor) {
                                    uygulama::olustur();
                                    return olc(klasor);
                                });
}
