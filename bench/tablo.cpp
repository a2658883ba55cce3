// Spreadsheets in and out at the size of a large catalogue: a list of 100 000 books as
// Calc or Excel would save it (.xlsx), read and previewed (target 3 s), then written in
// one transaction (target 10 s) while another desk writes now and then, whose longest
// wait for the file's write lock is measured (target 1 s); then the book register's
// grid of those 100 000 books and more out to .xlsx (target 5 s). Works on a copy of the
// small kept sample. Prints one line of name=value pairs with each target's verdict.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "files/disa_aktar.h"
#include "files/ice_aktar.h"
#include "files/tablo_oku.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>

namespace {

constexpr int kKitap = 100000;

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(
        argc, argv, "kutuphane-tablo", olcum::kKucuk, [](const QString& klasor) {
            uygulama::olustur();
            QStringList kategoriler;
            {
                QSqlQuery q =
                    db::runStatement(bag->baglanti, QStringLiteral("select ad from kategori"));
                while (db::nextRow(q))
                    kategoriler << q.value(0).toString();
            }
            // The list: Turkish titles, a tenth of them twice, dates, categories by name.
            const QString liste = QDir(klasor).filePath(QStringLiteral("kitaplar.xlsx"));
            {
                disa::Tablo t;
                t.basliklar = {QStringLiteral("Kitap Adı"), QStringLiteral("Yazar"),
                               QStringLiteral("Yayınevi"), QStringLiteral("Kategori"),
                               QStringLiteral("Giriş Tarihi")};
                t.satirSayisi = kKitap;
                t.deger = [&](int r, int c) -> QVariant {
                    const int k = r % 10 == 9 ? r - 1 : r;
                    switch (c) {
                    case 0:
                        return QStringLiteral("Çağdaş Öykü Seçkisi %1").arg(k);
                    case 1:
                        return QStringLiteral("Yazar Şükrü %1").arg(k % 5000);
                    case 2:
                        return QStringLiteral("İnkılâp");
                    case 3:
                        return kategoriler[k % kategoriler.size()];
                    default:
                        return QStringLiteral("%1.%2.20%3")
                            .arg(k % 28 + 1, 2, 10, QLatin1Char('0'))
                            .arg(k % 12 + 1, 2, 10, QLatin1Char('0'))
                            .arg(k % 25 + 10);
                    }
                };
                disa::xlsxYaz(liste, t);
            }
            const double rssOnce = olcum::bellekMb("VmRSS");

            std::int64_t bas = olcum::simdiNs();
            const iceaktar::Tablo tablo = iceaktar::ayir(tablo::oku(liste), iceaktar::Tur::Kitap);
            const std::vector<int> eslesme =
                iceaktar::eslestir(tablo.basliklar, iceaktar::Tur::Kitap);
            const iceaktar::Onizleme o =
                iceaktar::onizle(bag->baglanti, iceaktar::Tur::Kitap, tablo, eslesme, {});
            const double onizleme = olcum::msSince(bas) / 1000;
            const double rssOnizleme = olcum::bellekMb("VmRSS") - rssOnce;

            // Another desk on a connection of its own takes the write lock every 20 ms
            // (as a loan would) and lets it go; its longest wait is what a desk feels.
            std::atomic<bool> bitti{false};
            std::atomic<std::int64_t> enUzunBeklemeNs{0};
            std::atomic<int> masaYazimi{0};
            const QString yol = bag->baglanti->path();
            std::thread masa([&] {
                try {
                    db::Connection c;
                    c.setBusyTimeout(120000);
                    c.Open(yol, bagTablolari());
                    while (!bitti) {
                        const std::int64_t t0 = olcum::simdiNs();
                        {
                            db::WriteTransaction tx(&c);
                            tx.Commit();
                        }
                        const std::int64_t bekleme = olcum::simdiNs() - t0;
                        if (bekleme > enUzunBeklemeNs)
                            enUzunBeklemeNs = bekleme;
                        ++masaYazimi;
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "masa: %s\n", e.what());
                    enUzunBeklemeNs = std::numeric_limits<std::int64_t>::max();
                }
            });
            bas = olcum::simdiNs();
            std::optional<iceaktar::Sonuc> yazilan;
            try {
                yazilan = iceaktar::yaz(bag->baglanti, iceaktar::Tur::Kitap, tablo, eslesme, {});
            } catch (...) {
                bitti = true;
                masa.join();
                throw;
            }
            const double yazim = olcum::msSince(bas) / 1000;
            bitti = true;
            masa.join();
            const iceaktar::Sonuc& s = *yazilan;
            const double masaBekleme = static_cast<double>(enUzunBeklemeNs) / 1e9;

            bag->kitaptb->Refresh();
            const QString cikis = QDir(klasor).filePath(QStringLiteral("disa.xlsx"));
            bas = olcum::simdiNs();
            disa::xlsxYaz(cikis, disa::veriKumesinden(*bag->kitaptb, {}, QStringLiteral("kitap")));
            const double disa = olcum::msSince(bas) / 1000;

            std::printf("tablo satir=%d yeni=%d tekrar=%d onizleme_s=%.2f onizleme_rss_mb=%.0f "
                        "yazim_s=%.2f masa_bekleme_s=%.2f masa_yazimi=%d eklenen=%d disa_satir=%d "
                        "disa_xlsx_s=%.2f disa_mb=%.1f onizleme_hedef=%s yazim_hedef=%s "
                        "masa_hedef=%s disa_hedef=%s\n",
                        static_cast<int>(tablo.satirlar.size()), o.sayi(iceaktar::Akibet::Yeni),
                        o.sayi(iceaktar::Akibet::DosyadaTekrar), onizleme, rssOnizleme, yazim,
                        masaBekleme, masaYazimi.load(), s.eklenen, bag->kitaptb->RecordCount(),
                        disa, QFileInfo(cikis).size() / 1048576.0,
                        onizleme <= 3 ? "tuttu" : "TUTMADI", yazim <= 10 ? "tuttu" : "TUTMADI",
                        masaBekleme <= 1 ? "tuttu" : "TUTMADI", disa <= 5 ? "tuttu" : "TUTMADI");
            return s.eklenen == o.sayi(iceaktar::Akibet::Yeni);
        });
}
