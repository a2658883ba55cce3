// The lending desk on the large library (1M loans): from Enter to the line shown for a
// loan and for a return, and a member's card with 50 open loans; beside them, in the
// same run, a loan and a return through the circulation window's own buttons. Works on
// a copy of the kept sample in a temporary folder; the results are one line of
// name=value pairs, then the same in words.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "data/kod.h"
#include "data/odunc.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit17.h"
#include "forms/Unit3.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kCift = 200; // loans and returns, each way
constexpr int kUyeOdunc = 50;      // open loans of the member whose card is timed
constexpr int kKartTekrar = 30;

// The scanner's code is in the line; Enter is pressed; the line is on the screen.
double enter(const QString& kod, bool& yesil) {
    Form17->EditKod->setText(kod);
    const std::int64_t bas = olcum::simdiNs();
    QKeyEvent tus(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(Form17->EditKod, &tus);
    Form17->ListeSatirlar->viewport()->repaint();
    Form17->TabloOdunc->viewport()->repaint();
    const double ms = olcum::msSince(bas);
    QListWidgetItem* satir = Form17->ListeSatirlar->item(0);
    yesil = satir && satir->data(Qt::UserRole).toBool();
    if (!yesil)
        std::fprintf(stderr, "%s: %s\n", qPrintable(kod),
                     satir ? qPrintable(satir->text()) : "satır yok");
    return ms;
}

bool olc() {
    const std::vector<int> kitaplar = olcum::numaralar(
        QStringLiteral("select no from kitap where durum is null or durum = 0 order by no limit ?"),
        static_cast<int>(2 * kCift) + kUyeOdunc);
    const std::vector<int> uyeler =
        olcum::numaralar(QStringLiteral("select no from uye order by no limit ?"), kCift + 1);
    if (kitaplar.size() != 2 * kCift + kUyeOdunc || uyeler.size() != kCift + 1) {
        std::fprintf(stderr, "Örnekte yeterince boşta kitap ya da üye yok.\n");
        return false;
    }
    QSqlQuery s = db::runStatement(bag->baglanti, QStringLiteral("select count(*) from islem"));
    const qlonglong odunc = db::nextRow(s) ? s.value(0).toLongLong() : -1;

    oturum_personel_no = 1;
    masaSesiCal = [](MasaSesi) {};
    oduncMasasiPenceresi(Form3);
    if (!olcum::ekranaGelsin(Form17))
        return false;
    std::vector<double> kart, ver, al, uye50, pVer, pAl;
    bool yesil = false;
    for (std::size_t i = 0; i < kCift; ++i) {
        kart.push_back(enter(kod::uye(uyeler[i]), yesil));
        if (!yesil)
            return false;
        ver.push_back(enter(kod::kitap(kitaplar[i]), yesil));
        if (!yesil)
            return false;
        Form17->bosalt();
        al.push_back(enter(kod::kitap(kitaplar[i]), yesil));
        if (!yesil)
            return false;
        QCoreApplication::processEvents();
    }
    // A member with 50 books out: the card shows them all.
    const int uye = uyeler[kCift];
    for (int i = 0; i < kUyeOdunc; ++i)
        if (!odunc::ver(bag->baglanti, kitaplar[2 * kCift + static_cast<std::size_t>(i)], uye, 1,
                        tarih::simdi())
                 .tamam())
            return false;
    for (int i = 0; i < kKartTekrar; ++i) {
        Form17->bosalt();
        uye50.push_back(enter(kod::uye(uye), yesil));
        if (!yesil || Form17->TabloOdunc->rowCount() < kUyeOdunc)
            return false;
        QCoreApplication::processEvents();
    }
    Form17->Close();

    // The circulation window, the same run, the other half of the books.
    Form10->Show();
    if (!olcum::ekranaGelsin(Form10))
        return false;
    for (std::size_t i = 0; i < kCift; ++i) {
        const QString kitap = QString::number(kitaplar[kCift + i]);
        std::int64_t bas = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button1))
            return false;
        Form10->DBEdit1->SetText(kitap);
        Form10->DBEdit2->SetText(QString::number(uyeler[i]));
        if (!olcum::tikla(Form10->Button2))
            return false;
        pVer.push_back(olcum::msSince(bas));
        bas = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button4))
            return false;
        Form10->Edit2->setText(kitap);
        if (!olcum::tikla(Form10->Button3))
            return false;
        pAl.push_back(olcum::msSince(bas));
        QCoreApplication::processEvents();
    }
    Form10->Close();
    masaSesiCal = nullptr;

    std::printf("masa cift=%zu odunc=%lld kart_ortanca_ms=%.2f kart_en_uzun_ms=%.2f "
                "ver_ortanca_ms=%.2f ver_en_uzun_ms=%.2f al_ortanca_ms=%.2f al_en_uzun_ms=%.2f "
                "uye50_ortanca_ms=%.2f uye50_en_uzun_ms=%.2f pencere_ver_ortanca_ms=%.2f "
                "pencere_ver_en_uzun_ms=%.2f pencere_al_ortanca_ms=%.2f "
                "pencere_al_en_uzun_ms=%.2f\n",
                kCift, odunc, olcum::ortanca(kart), olcum::enUzun(kart), olcum::ortanca(ver),
                olcum::enUzun(ver), olcum::ortanca(al), olcum::enUzun(al), olcum::ortanca(uye50),
                olcum::enUzun(uye50), olcum::ortanca(pVer), olcum::enUzun(pVer),
                olcum::ortanca(pAl), olcum::enUzun(pAl));
    const auto hedef = [](double ms) { return ms <= 50 ? "tuttu" : "TUTMADI"; };
    std::printf("Ödünç masası (%lld ödünç kaydı), Enter'dan satıra, ortanca / en uzun:\n"
                "  verme      %7.2f / %7.2f ms  (hedef 50 ms: %s)\n"
                "  iade       %7.2f / %7.2f ms  (hedef 50 ms: %s)\n"
                "  üye kartı  %7.2f / %7.2f ms\n"
                "  50 ödünçlü üye %7.2f / %7.2f ms  (hedef 50 ms: %s)\n"
                "İŞLEM penceresi, düğmeden düğmeye:\n"
                "  verme      %7.2f / %7.2f ms\n"
                "  iade       %7.2f / %7.2f ms\n",
                odunc, olcum::ortanca(ver), olcum::enUzun(ver), hedef(olcum::enUzun(ver)),
                olcum::ortanca(al), olcum::enUzun(al), hedef(olcum::enUzun(al)),
                olcum::ortanca(kart), olcum::enUzun(kart), olcum::ortanca(uye50),
                olcum::enUzun(uye50), hedef(olcum::enUzun(uye50)), olcum::ortanca(pVer),
                olcum::enUzun(pVer), olcum::ortanca(pAl), olcum::enUzun(pAl));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(argc, argv, "kutuphane-masa-olcum", olcum::kBuyuk,
                                [](const QString&) {
                                    uygulama::olustur();
                                    return olc();
                                });
}
