// Lending and return on the large library (1M loans), through the circulation window's
// own buttons: each is one write transaction. Beside them, the same two done the old
// way, one statement after another with a commit each, through the data layer.
// Works on a copy of the kept sample in a temporary folder. Every result is a line of
// name=value pairs that bench/run sums up.
#include "app/olustur.h"
#include "bench/ortak.h"
#include "data/Unit2.h"
#include "data/tarih.h"
#include "forms/Unit1.h"
#include "forms/Unit10.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

// With 200 pairs, olc takes 400 books, 200 for each way, and 200 members that both ways share.
constexpr std::size_t kCift = 200; // lend-and-return pairs for each way

// What the file says of the book: its lend status and its open loans.
struct Durum {
    // A book that is not found leaves both at -1, which matches neither the 1 and 1 expected after
    // lending nor the 0 and 0 expected after a return.
    int durum = -1;
    int acik = -1;
};

// Asks the database itself, not the window's fields. A null durum counts as 0, and a loan is open
// while its iade_tarih is the text '0'. The book's number is bound twice, first for the inner
// count and then for the book's row.
Durum dosyada(int kitap) {
    QSqlQuery q = db::runStatement(
        bag->baglanti,
        QStringLiteral("select coalesce(durum, 0), (select count(*) from islem where kitap_no = "
                       "? and iade_tarih = '0') from kitap where no = ?"),
        {}, {kitap, kitap});
    if (!db::nextRow(q))
        return {};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

// Both values must match, so a status without its loan fails, and so does a doubled loan: 1 and 2
// where 1 and 1 is due. Callers stop the whole measurement on false.
bool denetle(int kitap, int durum, int acik, const char* adim) {
    const Durum d = dosyada(kitap);
    if (d.durum == durum && d.acik == acik)
        return true;
    std::fprintf(stderr, "%s: %d numaralı kitabın durumu %d, açık ödüncü %d; %d ve %d olmalıydı.\n",
                 adim, kitap, d.durum, d.acik, durum, acik);
    return false;
}

// Milliseconds, one entry for each pair in either list.
struct Sureler {
    std::vector<double> ver;
    std::vector<double> al;
};

// Through the window: "KİTAP ÇIKIŞI", the numbers typed, "KİTABI VER"; then "KİTAP
// GİRİŞİ", the number typed, "KİTABI AL".
bool pencereden(const std::vector<int>& kitaplar, const std::vector<int>& uyeler, Sureler& sure) {
    // Book i goes to member i and comes back within the same turn, so each turn starts with a book
    // that is on the shelf.
    for (std::size_t i = 0; i < kitaplar.size(); ++i) {
        const QString kitap = QString::number(kitaplar[i]);
        // The time covers both clicks and the typing between them. It is taken before denetle
        // runs, so the check's own query is not counted.
        std::int64_t bas = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button1))
            return false;
        Form10->DBEdit1->SetText(kitap);
        Form10->DBEdit2->SetText(QString::number(uyeler[i]));
        if (!olcum::tikla(Form10->Button2))
            return false;
        sure.ver.push_back(olcum::msSince(bas));
        if (!denetle(kitaplar[i], 1, 1, "KİTABI VER"))
            return false;

        bas = olcum::simdiNs();
        if (!olcum::tikla(Form10->Button4))
            return false;
        Form10->Edit2->setText(kitap);
        if (!olcum::tikla(Form10->Button3))
            return false;
        sure.al.push_back(olcum::msSince(bas));
        if (!denetle(kitaplar[i], 0, 0, "KİTABI AL"))
            return false;
        // Events still waiting are run between two timings, so that they are not charged to the
        // next pair.
        QCoreApplication::processEvents();
    }
    return true;
}

// The old way: the same reads and writes, each statement committed on its own.
bool eskiYoldan(const std::vector<int>& kitaplar, const std::vector<int>& uyeler, Sureler& sure) {
    // One query reads and the other writes, both reused for all pairs. Before each new text the
    // query is closed and its parameters cleared, so no value of the previous statement stays
    // bound.
    db::Query q(bag->baglanti);
    db::Query yaz(bag->baglanti);
    db::Table* islem = bag->islemtb;
    for (std::size_t i = 0; i < kitaplar.size(); ++i) {
        const int kitap = kitaplar[i];
        std::int64_t bas = olcum::simdiNs();
        q.Close();
        q.ClearParams();
        q.SetCommandText(QStringLiteral("select * from kitap where no = :no and durum = 1"));
        q.SetParam(QStringLiteral("no"), kitap);
        q.Open();
        // A row here means that the book is already out; lending goes on only when the result is
        // empty.
        if (q.RecordCount() != 0) {
            std::fprintf(stderr, "%d numaralı kitap ödünçte görünüyor.\n", kitap);
            return false;
        }
        islem->Insert();
        islem->FieldByName(QStringLiteral("kitap_no")).SetAsInteger(kitap);
        islem->FieldByName(QStringLiteral("uye_no")).SetAsInteger(uyeler[i]);
        islem->FieldByName(QStringLiteral("personel_no")).SetAsInteger(oturum_personel_no);
        islem->FieldByName(QStringLiteral("islem_tarih")).SetAsString(tarih::bugun());
        // The text '0' marks the loan as open. The return's query below and dosyada both search
        // for exactly this value.
        islem->FieldByName(QStringLiteral("iade_tarih")).SetAsString(QStringLiteral("0"));
        islem->Post();
        yaz.Close();
        yaz.ClearParams();
        yaz.SetCommandText(QStringLiteral("update kitap set durum = 1 where no = :no"));
        yaz.SetParam(QStringLiteral("no"), kitap);
        yaz.ExecSQL();
        sure.ver.push_back(olcum::msSince(bas));
        if (!denetle(kitap, 1, 1, "eski yoldan verme"))
            return false;

        bas = olcum::simdiNs();
        q.Close();
        q.ClearParams();
        q.SetCommandText(QStringLiteral(
            "select * from islem where kitap_no = :no and iade_tarih = '0' order by no"));
        q.SetParam(QStringLiteral("no"), kitap);
        q.Open();
        if (q.RecordCount() == 0) {
            std::fprintf(stderr, "%d numaralı kitabın açık ödüncü bulunamadı.\n", kitap);
            return false;
        }
        // Relies on no being the first column of islem, since the query selects *. With another
        // column order the update below would close the wrong loan. The lowest number comes first
        // if several loans are open.
        const int islemNo = q.Fields(0).AsInteger();
        yaz.Close();
        yaz.ClearParams();
        // Closes the loan by its own number, not by the book's, so the book's earlier loans keep
        // their return dates.
        yaz.SetCommandText(QStringLiteral(
            "update islem set iade_tarih = :tarih, gunu_dolan = '0' where no = :no"));
        yaz.SetParam(QStringLiteral("tarih"), tarih::bugun());
        yaz.SetParam(QStringLiteral("no"), islemNo);
        yaz.ExecSQL();
        yaz.Close();
        yaz.ClearParams();
        yaz.SetCommandText(QStringLiteral("update kitap set durum = 0 where no = :no"));
        yaz.SetParam(QStringLiteral("no"), kitap);
        yaz.ExecSQL();
        sure.al.push_back(olcum::msSince(bas));
        if (!denetle(kitap, 0, 0, "eski yoldan alma"))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

bool olc() {
    // Null counts as on the shelf, as in dosyada. Ordering by number makes the choice the same on
    // each run over the same sample. Fewer than 400 books or 200 members ends the run, since the
    // lists are split and paired by position.
    const std::vector<int> kitaplar = olcum::numaralar(
        QStringLiteral("select no from kitap where durum is null or durum = 0 order by no limit ?"),
        2 * kCift);
    const std::vector<int> uyeler =
        olcum::numaralar(QStringLiteral("select no from uye order by no limit ?"), kCift);
    if (kitaplar.size() != 2 * kCift || uyeler.size() != kCift) {
        std::fprintf(stderr, "Örnekte yeterince boşta kitap ya da üye yok.\n");
        return false;
    }
    // Printed with the results because SQLite's synchronous setting governs how commits wait for
    // the disk, and the old way commits twice for each lending and twice for each return. It is -1
    // when no row comes back.
    QSqlQuery p = db::runStatement(bag->baglanti, QStringLiteral("PRAGMA synchronous"));
    const int esZamanli = db::nextRow(p) ? p.value(0).toInt() : -1;
    // Counted before the runs, each of whose pairs adds a loan, so it gives the size of the table
    // at the start.
    QSqlQuery s = db::runStatement(bag->baglanti, QStringLiteral("select count(*) from islem"));
    const qlonglong odunc = db::nextRow(s) ? s.value(0).toLongLong() : -1;

    // No sign-in takes place in this run, and eskiYoldan writes this number into each loan it
    // makes.
    oturum_personel_no = 1;
    Form10->Show();
    if (!olcum::ekranaGelsin(Form10))
        return false;
    // Each way gets its own half, positions 0 to 199 and 200 to 399, so the old way does not work
    // on book rows that the window's run has just read and written.
    const std::vector<int> ilk(kitaplar.begin(),
                               kitaplar.begin() + static_cast<std::ptrdiff_t>(kCift));
    const std::vector<int> ikinci(kitaplar.begin() + static_cast<std::ptrdiff_t>(kCift),
                                  kitaplar.end());
    Sureler yeni;
    if (!pencereden(ilk, uyeler, yeni))
        return false;
    // The window is closed and its events are run before the old way starts, which keeps its
    // painting out of those timings.
    Form10->Close();
    QCoreApplication::processEvents();
    Sureler eski;
    if (!eskiYoldan(ikinci, uyeler, eski))
        return false;

    const double verY = olcum::ortanca(yeni.ver);
    const double alY = olcum::ortanca(yeni.al);
    const double verE = olcum::ortanca(eski.ver);
    const double alE = olcum::ortanca(eski.al);
    // The ratios are the window's median over the old way's, so below 1 the window is faster: 6 ms
    // against 12 ms prints 0.50. An old median of zero prints 0.00 instead of dividing by it.
    std::printf("islem cift=%zu odunc=%lld synchronous=%d ver_ortanca_ms=%.2f ver_en_uzun_ms=%.2f "
                "al_ortanca_ms=%.2f al_en_uzun_ms=%.2f eski_ver_ortanca_ms=%.2f "
                "eski_ver_en_uzun_ms=%.2f eski_al_ortanca_ms=%.2f eski_al_en_uzun_ms=%.2f "
                "ver_oran=%.2f al_oran=%.2f\n",
                kCift, odunc, esZamanli, verY, olcum::enUzun(yeni.ver), alY, olcum::enUzun(yeni.al),
                verE, olcum::enUzun(eski.ver), alE, olcum::enUzun(eski.al),
                verE > 0 ? verY / verE : 0.0, alE > 0 ? alY / alE : 0.0);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return olcum::olcumProgrami(argc, argv, "kutuphane-islem", olcum::kBuyuk, [](const QString&) {
        // Has to come before olc, which uses bag and Form10 straight away.
        uygulama::olustur();
        return olc();
    });
}
