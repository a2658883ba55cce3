// The lending desk on the large library (1M loans): from Enter to the line shown for a
// loan and for a return, and a member's card with 50 open loans; beside them, in the
// same run, a loan and a return through the circulation window's own buttons. Works on
// a copy of the kept sample in a temporary folder; the results are one line of
// name=value pairs, then the same in words.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "forms/Unit3.h"
#include "forms/odunc_masasi.h"
#include "library/arama_katlama.h"
#include "library/kod.h"
#include "library/odunc.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCift = 200; // loans and returns, each way
constexpr int kUyeOdunc = 50;      // open loans of the member whose card is timed
constexpr int kKartTekrar = 30;

// The scanner's code is in the line; Enter is pressed; the line is on the screen.
double enter(const QString& kod, bool& yesil) {
    OduncMasasi->EditKod->setText(kod);
    const std::int64_t bas = olcum::simdiNs();
    QKeyEvent tus(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(OduncMasasi->EditKod, &tus);
    OduncMasasi->ListeSatirlar->viewport()->repaint();
    OduncMasasi->TabloOdunc->viewport()->repaint();
    const double ms = olcum::msSince(bas);
    QListWidgetItem* satir = OduncMasasi->ListeSatirlar->item(0);
    yesil = satir && satir->data(Qt::UserRole).toBool();
    if (!yesil)
        std::fprintf(stderr, "%s: %s\n", qPrintable(kod),
                     satir ? qPrintable(satir->text()) : "satır yok");
    return ms;
}

// The member search before its index: every name read and folded, as the desk once did.
int eskiUyeAra(const QString& metin, int enCok) {
    const std::string desen = arama::katla(metin.trimmed());
    int bulunan = 0;
    QSqlQuery q = db::runStatement(
        bag->baglanti, QStringLiteral("select no, ad_soyad, telefon_no from uye order by no"));
    while (db::nextRow(q) && bulunan < enCok) {
        const QString ad = q.value(1).toString();
        if (!ad.isEmpty() && arama::icerir(arama::katla(ad), desen))
            ++bulunan;
    }
    return bulunan;
}

// A member found by name among all members: the first search (which reads every name),
// then a rare three-letter text and one found nowhere, each by the search alone beside
// the old scan, and from Enter to the list on the screen; last, the next search after
// another program added a member by plain SQL.
bool uyeArama() {
    constexpr int kEnCok = 30;
    constexpr int kTekrar = 20;
    const QString nadir = QStringLiteral("ü ı"); // "Ülkü Işık" and the like: one in 600
    const QString yok = QStringLiteral("qxw");
    std::int64_t bas = olcum::simdiNs();
    const int ilkBulunan = static_cast<int>(odunc::uyeAra(bag->baglanti, nadir, kEnCok).size());
    const double ilk = olcum::msSince(bas);
    std::vector<double> yeni, eski, yokYeni, yokEski, ekran;
    for (int i = 0; i < kTekrar; ++i) {
        bas = olcum::simdiNs();
        if (static_cast<int>(odunc::uyeAra(bag->baglanti, nadir, kEnCok).size()) != ilkBulunan)
            return false;
        yeni.push_back(olcum::msSince(bas));
        bas = olcum::simdiNs();
        if (eskiUyeAra(nadir, kEnCok) != ilkBulunan)
            return false;
        eski.push_back(olcum::msSince(bas));
        bas = olcum::simdiNs();
        if (!odunc::uyeAra(bag->baglanti, yok, kEnCok).isEmpty())
            return false;
        yokYeni.push_back(olcum::msSince(bas));
        bas = olcum::simdiNs();
        eskiUyeAra(yok, kEnCok);
        yokEski.push_back(olcum::msSince(bas));

        OduncMasasi->bosalt();
        OduncMasasi->EditKod->setText(nadir);
        bas = olcum::simdiNs();
        QKeyEvent tus(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(OduncMasasi->EditKod, &tus);
        OduncMasasi->ListeBulunan->viewport()->repaint();
        ekran.push_back(olcum::msSince(bas));
        if (OduncMasasi->ListeBulunan->count() < std::min(ilkBulunan, 1))
            return false;
        QCoreApplication::processEvents();
    }
    OduncMasasi->bosalt();
    // Another program adds a member by plain SQL; the next search finds it.
    db::runWrite(bag->baglanti,
                 QStringLiteral("insert into uye (ad_soyad) values ('Qxw Başkaprogram')"));
    bas = olcum::simdiNs();
    const bool bulundu = odunc::uyeAra(bag->baglanti, yok, kEnCok).size() == 1;
    const double degisim = olcum::msSince(bas);
    db::runWrite(bag->baglanti,
                 QStringLiteral("delete from uye where ad_soyad = 'Qxw Başkaprogram'"));

    std::printf("masa_uye_arama bulunan=%d ilk_ms=%.1f nadir_ortanca_ms=%.2f nadir_en_uzun_ms=%.2f "
                "eski_nadir_ortanca_ms=%.2f yok_ortanca_ms=%.2f eski_yok_ortanca_ms=%.2f "
                "ekran_ortanca_ms=%.2f ekran_en_uzun_ms=%.2f degisim_ms=%.2f bulundu=%d\n",
                ilkBulunan, ilk, olcum::ortanca(yeni), olcum::enUzun(yeni), olcum::ortanca(eski),
                olcum::ortanca(yokYeni), olcum::ortanca(yokEski), olcum::ortanca(ekran),
                olcum::enUzun(ekran), degisim, bulundu ? 1 : 0);
    std::printf("Üye adıyla arama («%s», %d üye bulundu), ortanca: dizinle %.2f ms, eski tarama "
                "%.2f ms; hiç bulunmayan metin %.2f / %.2f ms; Enter'dan listeye %.2f ms (en uzun "
                "%.2f, hedef 50 ms: %s); ilk arama (adlar okunur) %.0f ms; başka programın "
                "eklediği üye %s, %.2f ms\n",
                qPrintable(nadir), ilkBulunan, olcum::ortanca(yeni), olcum::ortanca(eski),
                olcum::ortanca(yokYeni), olcum::ortanca(yokEski), olcum::ortanca(ekran),
                olcum::enUzun(ekran), olcum::enUzun(ekran) <= 50 ? "tuttu" : "TUTMADI", ilk,
                bulundu ? "bulundu" : "BULUNAMADI", degisim);
    std::fflush(stdout);
    return bulundu;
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
    if (!olcum::ekranaGelsin(OduncMasasi))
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
        OduncMasasi->bosalt();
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
        OduncMasasi->bosalt();
        uye50.push_back(enter(kod::uye(uye), yesil));
        if (!yesil || OduncMasasi->TabloOdunc->rowCount() < kUyeOdunc)
            return false;
        QCoreApplication::processEvents();
    }
    if (!uyeArama())
        return false;
    OduncMasasi->Close();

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
