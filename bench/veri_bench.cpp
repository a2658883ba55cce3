// Opening and working the six tables of a library with 100 000 books, 100 000 members
// and 1 000 000 loans, against reading every row up front.
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr ornek::Boyut kBoyut = olcum::kBuyuk;
const char* const kTablolar[] = {"kategori", "kitap", "uye", "personel", "islem", "gorev"};

QString dosya() {
    return olcum::ornekDosyasi(kBoyut);
}

// Resident memory of this process, in MB.
double rssMb() {
    return olcum::bellekMb("VmRSS");
}

void TbagAcma(benchmark::State& state) {
    const double once = rssMb();
    double acikken = 0;
    for (auto _ : state) {
        Tbag bag(nullptr, dosya());
        benchmark::DoNotOptimize(bag.islemtb->RecordCount());
        if (acikken == 0) {
            state.PauseTiming();
            acikken = rssMb();
            state.ResumeTiming();
        }
    }
    state.counters["rss_MB"] = acikken;
    state.counters["rss_artis_MB"] = acikken - once;
}

// The baseline: every row and every column of the same six tables read into memory.
void NaifAcma(benchmark::State& state) {
    const double once = rssMb();
    double acikken = 0;
    for (auto _ : state) {
        db::Connection baglanti;
        baglanti.Open(dosya());
        std::vector<std::vector<std::vector<QVariant>>> tablolar;
        for (const char* tablo : kTablolar) {
            QSqlQuery q(baglanti.database());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tablo)))) {
                state.SkipWithError("okunamadı");
                return;
            }
            auto& satirlar = tablolar.emplace_back();
            const int sutun = q.record().count();
            while (q.next()) {
                auto& satir = satirlar.emplace_back(static_cast<std::size_t>(sutun));
                for (int c = 0; c < sutun; ++c)
                    satir[static_cast<std::size_t>(c)] = q.value(c);
            }
        }
        benchmark::DoNotOptimize(tablolar.data());
        if (acikken == 0) {
            state.PauseTiming();
            acikken = rssMb();
            state.ResumeTiming();
        }
    }
    state.counters["rss_MB"] = acikken;
    state.counters["rss_artis_MB"] = acikken - once;
}

// The first 50 loans, every field, as a list window shows them. With `soguk` the rows
// are read from the file each time (as right after opening), otherwise from memory.
template <bool soguk> void Islem50Satir(benchmark::State& state) {
    Tbag bag(nullptr, dosya());
    db::Table* t = bag.islemtb;
    const QStringList alanlar = t->FieldNames();
    for (auto _ : state) {
        if (soguk) {
            state.PauseTiming();
            t->Refresh();
            state.ResumeTiming();
        }
        t->First();
        for (int i = 0; i < 50 && !t->Eof(); ++i) {
            for (const QString& alan : alanlar)
                benchmark::DoNotOptimize(t->FieldByName(alan).AsString());
            t->Next();
        }
    }
    state.counters["bellekteki_satir"] = static_cast<double>(t->cachedRows());
}

void IslemRecordCount(benchmark::State& state) {
    Tbag bag(nullptr, dosya());
    for (auto _ : state)
        benchmark::DoNotOptimize(bag.islemtb->RecordCount());
}

// A new loan through the table, on a copy so that the kept sample stays as made. The
// new row goes in at the current row: the first one right after opening (argument 0),
// or the last one (argument 1).
void IslemPost(benchmark::State& state) {
    QTemporaryDir klasor;
    const QString kopya = klasor.filePath(QStringLiteral("db.mdb"));
    if (!QFile::copy(dosya(), kopya)) {
        state.SkipWithError("kopyalanamadı");
        return;
    }
    Tbag bag(nullptr, kopya);
    db::Table* t = bag.islemtb;
    if (state.range(0) == 1)
        t->Last();
    int n = 0;
    for (auto _ : state) {
        t->Insert();
        t->FieldByName(QStringLiteral("islem_tarih")).SetAsString(QStringLiteral("20.05.2024"));
        t->FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
        t->FieldByName(QStringLiteral("uye_no")).SetAsInteger(1 + n % kBoyut.uye);
        t->FieldByName(QStringLiteral("kitap_no")).SetAsInteger(1 + n % kBoyut.kitap);
        t->FieldByName(QStringLiteral("personel_no")).SetAsInteger(1);
        t->Post();
        ++n;
    }
    state.counters["satir"] = t->RecordCount();
}

// One keystroke of the book search: the whole matching result is read. The empty text
// (every titled book) is the worst case.
void KitapArama(benchmark::State& state) {
    static const char* const metinler[] = {"", "ev", "zzzq"};
    const QString metin = QString::fromUtf8(metinler[state.range(0)]);
    Tbag bag(nullptr, dosya());
    db::Query arama(bag.baglanti);
    arama.SetCommandText(QStringLiteral("select * from kitap where ad like :desen"));
    arama.SetParam(QStringLiteral("desen"), QStringLiteral("%") + metin + QStringLiteral("%"));
    for (auto _ : state) {
        arama.Close();
        arama.Open();
        benchmark::DoNotOptimize(arama.RecordCount());
    }
    state.counters["satir"] = arama.RecordCount();
}

} // namespace

// Tbag first: the baseline leaves freed memory in the allocator that would count
// towards a resident size measured after it.
BENCHMARK(TbagAcma)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(NaifAcma)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Islem50Satir<true>)
    ->Name("Islem50Satir/dosyadan")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);
BENCHMARK(Islem50Satir<false>)->Name("Islem50Satir/bellekten")->Unit(benchmark::kMicrosecond);
BENCHMARK(IslemRecordCount)->Unit(benchmark::kNanosecond);
BENCHMARK(IslemPost)
    ->ArgName("sonda")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(KitapArama)->ArgName("metin")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!olcum::ornekHazirla(kBoyut)) {
        std::fprintf(stderr, "Örnek veritabanı hazırlanamadı.\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
