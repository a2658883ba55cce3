#include "data/gecikme.h"
#include "data/tarih.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace gecikme {

namespace {
// Loan numbers flagged per statement. Binding costs grow faster than the number of
// values in one statement: on 100 000 open loans, batches of 50 took about half the
// time of batches of 500, and a quarter of batches of 2000.
constexpr std::size_t kDemet = 50;

// Writes the overdue flag into the loans numbered `nolar`, a batch per statement. A
// loan returned meanwhile keeps its return's flag. The numbers are bound by position:
// a named value is looked up among all the names, once per name.
void bayrakYaz(db::Connection* baglanti, const std::vector<int>& nolar) {
    for (std::size_t bas = 0; bas < nolar.size(); bas += kDemet) {
        const std::size_t son = std::min(nolar.size(), bas + kDemet);
        QVariantList degerler;
        degerler.reserve(static_cast<qsizetype>(son - bas));
        for (std::size_t i = bas; i < son; ++i)
            degerler << nolar[i];
        QStringList yerler(degerler.size(), QStringLiteral("?"));
        db::runWrite(baglanti,
                     QStringLiteral("update islem set gunu_dolan = '1' where iade_tarih = '0' "
                                    "and no in (%1)")
                         .arg(yerler.join(QStringLiteral(", "))),
                     {}, degerler);
    }
}

// Whether a date text that tarih::coz reads is in the written form "dd.mm.yyyy": of all
// the forms it reads (one or two digits, blanks around), only that one is ten
// characters long with no blank at either end. The engine's statement below tells it
// the same way, with functions both engines have.
bool yazili(const QString& verildi) {
    return verildi.size() == 10 && verildi.front() != QLatin1Char(' ') &&
           verildi.back() != QLatin1Char(' ');
}

// The day of a date in the written form "dd.mm.yyyy"; an invalid date for any other
// text. Where it gives a day, tarih::coz reads the same day from the text; it saves the
// pattern match on the thousands of dates of a pass.
QDate yaziliGun(const QString& t) {
    if (t.size() != 10 || t[2] != QLatin1Char('.') || t[5] != QLatin1Char('.'))
        return {};
    int rakam[10] = {};
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return {};
        rakam[i] = t[i].unicode() - u'0';
    }
    return QDate(rakam[6] * 1000 + rakam[7] * 100 + rakam[8] * 10 + rakam[9],
                 rakam[3] * 10 + rakam[4], rakam[0] * 10 + rakam[1]);
}

// The written forms of the days a loan lent on them is not yet late at `simdi`: the
// days around today, each tried by the rule itself. Past 15 days either way every day
// is late, so a month each way holds them all.
QStringList gecikmeyenGunler(const QDateTime& simdi) {
    QStringList gunler;
    const QDate bugun = simdi.date();
    for (int fark = -31; fark <= 31; ++fark) {
        const QString gun = tarih::metin(bugun.addDays(fark));
        if (!gecikmis(gun, simdi))
            gunler << gun;
    }
    return gunler;
}

QString okunamadi(const QString& no, const QString& neden) {
    return QStringLiteral("%1 numaralı ödünç kaydının verilme tarihi okunamadı: %2 "
                          "Bu kayıttan önceki gecikmiş ödünçler işaretlendi; "
                          "sonrakilere bakılmadı. İŞLEM penceresinde tarihi "
                          "düzeltip raporu yeniden hazırlayınız.")
        .arg(no, neden);
}
} // namespace

bool gecikmis(const QString& verildi, const QDateTime& simdi) {
    return tarih::gunFarki(verildi, simdi) > kIadeGunu;
}

// Every date is read here, in the table's order, so that an unreadable one stops the
// pass at the same loan every time. The writing is shared: the late loans whose dates
// are in the written form (nearly all) are flagged by one statement in which the engine
// tells them by their text, which for a date in that form is late unless it is one of
// the few days not yet late; the others go by number. The engine's count of the first
// kind must be the count read here, or nothing is written.
std::optional<QString> isaretle(db::Connection* baglanti, const QDateTime& simdi) {
    std::optional<QString> hata;
    db::WriteTransaction tx(baglanti);
    const QStringList gecmeyenler = gecikmeyenGunler(simdi);
    const QSet<QString> gecmeyen(gecmeyenler.begin(), gecmeyenler.end());
    std::optional<int> durulan; // the loan whose date could not be read
    int sunucuda = 0;           // late, in the written form, not flagged yet
    int ilk = 0;                // the first of those
    std::vector<int> tekTek;    // late, in another form, not flagged yet
    {
        QSqlQuery q =
            db::runStatement(baglanti, QStringLiteral("select no, islem_tarih, gunu_dolan from "
                                                      "islem where iade_tarih = '0' order by no"));
        while (db::nextRow(q)) {
            const QString verildi = q.value(1).toString();
            bool gec = false;
            try {
                // A day in the written form is late unless it is one of the few that
                // are not; any other text (31.02.2010 too) goes to the rule itself.
                gec = yaziliGun(verildi).isValid() ? !gecmeyen.contains(verildi)
                                                   : gecikmis(verildi, simdi);
            } catch (const db::Error& e) {
                durulan = q.value(0).toInt();
                hata = okunamadi(q.value(0).toString(), e.message());
                break;
            }
            if (!gec || (!q.isNull(2) && q.value(2).toString() == QLatin1String("1")))
                continue;
            if (yazili(verildi)) {
                if (sunucuda++ == 0)
                    ilk = q.value(0).toInt();
            } else {
                tekTek.push_back(q.value(0).toInt());
            }
        }
    }
    if (sunucuda > 0) {
        // The lower bound changes no row; it makes the file engine walk the open loans
        // by number. Without it the engine may walk them by member, rewriting the
        // table's pages at random: five times slower on a million loans.
        QVariantList degerler{ilk};
        degerler.append(QVariantList(gecmeyenler.begin(), gecmeyenler.end()));
        QString sinir;
        if (durulan) {
            sinir = QStringLiteral(" and no < ?");
            degerler << *durulan;
        }
        int isaretlenen = 0;
        db::runWrite(
            baglanti,
            QStringLiteral("update islem set gunu_dolan = '1' where iade_tarih = '0' "
                           "and no >= ? and (gunu_dolan is null or gunu_dolan <> '1') "
                           "and length(islem_tarih) = 10 "
                           "and substr(islem_tarih, 1, 1) <> ' ' "
                           "and substr(islem_tarih, 10, 1) <> ' ' "
                           "and islem_tarih not in (%1)%2")
                .arg(
                    QStringList(gecmeyenler.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                    sinir),
            {}, degerler, &isaretlenen);
        if (isaretlenen != sunucuda)
            throw db::Error(
                QStringLiteral("Gecikme taraması durduruldu: veritabanı %1 ödüncü gecikmiş "
                               "buldu, program %2 ödüncü. Hiçbir ödünç işaretlenmedi. Raporu "
                               "yeniden hazırlayınız; yine olursa veritabanını denetletiniz.")
                    .arg(isaretlenen)
                    .arg(sunucuda));
    }
    bayrakYaz(baglanti, tekTek);
    tx.Commit();
    return hata;
}

} // namespace gecikme
