// The book and member registers on the large library, timed through their own
// buttons (bench/run runs it):
//   - a new book saved through the book register's add panel, 100 times;
//   - each register shown over its 100k rows, its grid's first screen painted, then
//     the grid taken to the last row and painted again;
//   - the member register's delete-all on a library of 10 000 members.
// Works on copies of the kept sample in a temporary folder. Every result is a line of
// name=value pairs that bench/run sums up.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "forms/Unit7.h"
#include "forms/Unit8.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr int kKayitSayisi = 100;    // books saved for the save figures
constexpr int kSilinecekUye = 10000; // members the delete-all starts with

// Whether the grid's last row lies inside its viewport.
bool sonSatirGorunur(ui::DBGrid* izgara) {
    const int son = izgara->model()->rowCount() - 1;
    const int y = izgara->rowViewportPosition(son);
    return son >= 0 && y >= 0 && y + izgara->rowHeight(son) <= izgara->viewport()->height() + 1;
}

// Shows a register, its grid's first screen painted; then its table's last row, the
// grid there and painted again. `ad` names the figures' line.
bool pencereOlc(const char* ad, ui::Form* pencere, ui::DBGrid* izgara, db::Table* tablo) {
    tablo->First();
    QCoreApplication::processEvents();
    const double rssOnce = olcum::bellekMb("VmRSS");
    const std::int64_t bas = olcum::simdiNs();
    pencere->Show();
    if (!olcum::ekranaGelsin(pencere))
        return false;
    // grab() paints the grid anew, reading every cell it shows.
    const QPixmap ilk = izgara->grab();
    const double acilisMs = olcum::msSince(bas);
    const double rssArtis = olcum::bellekMb("VmRSS") - rssOnce;

    const std::int64_t sonBas = olcum::simdiNs();
    tablo->Last();
    QCoreApplication::processEvents();
    izgara->scrollTo(izgara->currentIndex());
    const QPixmap son = izgara->grab();
    const double sonMs = olcum::msSince(sonBas);
    const bool gorunur = sonSatirGorunur(izgara);

    std::printf("pencere ad=%s satir=%d acilis_ms=%.1f rss_artis_mb=%.1f son_satir_ms=%.1f "
                "son_satir_gorunur=%d secili_satir=%d\n",
                ad, izgara->model()->rowCount(), acilisMs, rssArtis, sonMs, gorunur ? 1 : 0,
                izgara->currentIndex().row());
    std::fflush(stdout);
    pencere->Close();
    QCoreApplication::processEvents();
    return !ilk.isNull() && !son.isNull();
}

// The list index of category `kategori` in the add panel's list; -1 when it is not
// there.
int kategoriSirasi(ui::DBLookupComboBox* liste, int kategori) {
    const int onceki = liste->currentIndex();
    int bulunan = -1;
    for (int i = 0; i < liste->count() && bulunan < 0; ++i) {
        liste->setCurrentIndex(i);
        if (liste->keyValue().toString() == QString::number(kategori))
            bulunan = i;
    }
    liste->setCurrentIndex(onceki);
    return bulunan;
}

// Saves kKayitSayisi books through the add panel, as a user does: add, the title and
// the author typed, a category picked, save. Each is timed up to its paint.
bool kitapKayitOlc() {
    constexpr int kKategori = 3;
    Form7->Show();
    if (!olcum::ekranaGelsin(Form7))
        return false;
    const int sira = kategoriSirasi(Form7->DBLookupComboBox1, kKategori);
    if (sira < 0) {
        std::fprintf(stderr, "%d numaralı kategori listede yok.\n", kKategori);
        return false;
    }
    const int onceki = bag->kitaptb->RecordCount();
    std::vector<double> toplam;
    std::vector<double> ekle;
    std::vector<double> kaydet;
    std::vector<double> boya;
    for (int i = 0; i < kKayitSayisi; ++i) {
        const std::int64_t bas = olcum::simdiNs();
        if (!olcum::tikla(Form7->Button1))
            return false;
        ekle.push_back(olcum::msSince(bas));
        Form7->DBEdit1->SetText(QStringLiteral("Ölçüm kitabı %1").arg(i + 1));
        Form7->DBLookupComboBox1->setCurrentIndex(sira);
        emit Form7->DBLookupComboBox1->activated(sira);
        Form7->DBEdit2->SetText(QStringLiteral("Ölçüm yazarı"));
        const std::int64_t kaydetBas = olcum::simdiNs();
        if (!olcum::tikla(Form7->Button7))
            return false;
        kaydet.push_back(olcum::msSince(kaydetBas));
        const std::int64_t boyaBas = olcum::simdiNs();
        QCoreApplication::processEvents();
        boya.push_back(olcum::msSince(boyaBas));
        toplam.push_back(olcum::msSince(bas));
        if (Form7->Panel1->isVisibleTo(Form7) || bag->kitaptb->state() != db::State::Browse ||
            bag->kitaptb->FieldByName(QStringLiteral("kategori")).AsInteger() != kKategori) {
            std::fprintf(stderr, "Kitap kaydedilmedi.\n");
            return false;
        }
    }
    const int sonra = bag->kitaptb->RecordCount();
    std::printf("kitap_kayit adet=%d ortanca_ms=%.2f en_uzun_ms=%.2f ekle_ortanca_ms=%.2f "
                "kaydet_ortanca_ms=%.2f kaydet_en_uzun_ms=%.2f boya_ortanca_ms=%.2f "
                "kitap_once=%d kitap_sonra=%d son_raf=%s\n",
                kKayitSayisi, olcum::ortanca(toplam),
                *std::max_element(toplam.begin(), toplam.end()), olcum::ortanca(ekle),
                olcum::ortanca(kaydet), *std::max_element(kaydet.begin(), kaydet.end()),
                olcum::ortanca(boya), onceki, sonra,
                qPrintable(bag->kitaptb->FieldByName(QStringLiteral("raf")).AsString()));
    std::fflush(stdout);
    Form7->Close();
    QCoreApplication::processEvents();
    return sonra == onceki + kKayitSayisi;
}

qlonglong uyeSayisi(db::Connection* baglanti) {
    QSqlQuery q = db::runStatement(baglanti, QStringLiteral("select count(*) from uye"));
    return db::nextRow(q) ? q.value(0).toLongLong() : -1;
}

// The member register's delete-all, answered Yes, on a library that holds exactly
// kSilinecekUye members, none with an open loan.
bool tumunuSilOlc() {
    {
        db::Connection baglanti;
        baglanti.Open(QStringLiteral("db.mdb"));
        db::runWrite(&baglanti, QStringLiteral("delete from uye where no > ?"), {},
                     {kSilinecekUye});
        // Members with open loans are kept by delete-all: every loan of the copy is
        // returned first, so that all of them go and the figure stays one of deleting.
        db::runWrite(&baglanti,
                     QStringLiteral("update islem set iade_tarih = '01.01.2020', gunu_dolan = "
                                    "'0' where iade_tarih = '0'"),
                     {}, {});
        const qlonglong kalan = uyeSayisi(&baglanti);
        if (kalan != kSilinecekUye) {
            std::fprintf(stderr, "Kopyada %lld üye var, %d olmalıydı.\n", kalan, kSilinecekUye);
            return false;
        }
    }
    uygulama::olustur();
    Form8->Show();
    if (!olcum::ekranaGelsin(Form8))
        return false;
    const int satir = bag->uyetb->RecordCount();
    ui::app().queueAnswer(ui::Answer::Yes);
    const qsizetype kutular = ui::app().boxes().size();
    const std::int64_t bas = olcum::simdiNs();
    Form8->Button4->click();
    QCoreApplication::processEvents();
    const double sureS = olcum::msSince(bas) / 1000.0;
    // Its question, answered Yes, and no other box.
    const QList<ui::BoxRecord>& kutu = ui::app().boxes();
    const bool soruldu = kutu.size() == kutular + 1 &&
                         kutu.constLast().buttons == ui::Buttons::YesNo &&
                         kutu.constLast().answer == ui::Answer::Yes;
    if (!soruldu)
        for (qsizetype i = kutular; i < kutu.size(); ++i)
            std::fprintf(stderr, "Button4: %s\n", qPrintable(kutu.at(i).text));
    const qlonglong dosyada = uyeSayisi(bag->baglanti);
    const int tabloda = bag->uyetb->RecordCount();
    std::printf("tumunu_sil satir=%d sure_s=%.2f satir_basina_ms=%.3f dosyada_kalan=%lld "
                "tabloda_kalan=%d soruldu=%d\n",
                satir, sureS, satir > 0 ? sureS * 1000.0 / satir : 0.0, dosyada, tabloda,
                soruldu ? 1 : 0);
    std::fflush(stdout);
    return soruldu && satir == kSilinecekUye && dosyada == 0 && tabloda == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "Kullanım: kutuphane-kayit\n");
        return 2;
    }
    // Before any Qt application object: the sample is made in a child process.
    if (!olcum::ornekHazirla(olcum::kBuyuk)) {
        std::fprintf(stderr, "Örnek veritabanı hazırlanamadı.\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    const QString baslangicKlasoru = QDir::currentPath();
    bool basarili = true;
    {
        QTemporaryDir klasor;
        if (!olcum::buyukOrnegeGec(klasor))
            return 1;
        try {
            uygulama::olustur();
            basarili = pencereOlc("kitap", Form7, Form7->DBGrid1, bag->kitaptb) &&
                       pencereOlc("uye", Form8, Form8->DBGrid1, bag->uyetb) && kitapKayitOlc();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            basarili = false;
        }
        uygulama::yokEt();
        QDir::setCurrent(baslangicKlasoru);
    }
    if (basarili) {
        QTemporaryDir klasor;
        if (!olcum::buyukOrnegeGec(klasor))
            return 1;
        try {
            basarili = tumunuSilOlc();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            basarili = false;
        }
        uygulama::yokEt();
        QDir::setCurrent(baslangicKlasoru);
    }
    return basarili ? 0 : 1;
}
