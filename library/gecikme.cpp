#include "library/gecikme.h"
#include "data/acik_odunc.h"
#include "data/tarih.h"
#include "platform/db/error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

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
                     QStringLiteral(
                         "update islem set gunu_dolan = '1' where iade_tarih = " ACIK_ODUNC_SQL " "
                         "and no in (%1)")
                         .arg(yerler.join(QStringLiteral(", "))),
                     {}, degerler);
    }
}

// The condition, over the loans table, that a loan's date is a day in the written form
// "dd.mm.yyyy": exactly the texts tarih::coz reads a valid day from in that form, told
// with functions both engines have and without a cast, which the server may try on any
// text before the other conditions. NULL for a loan without a date.
QString yaziliKosul() {
    static const QString kosul = [] {
        const QString t = QStringLiteral("islem_tarih");
        const auto parca = [&](int bas, int uzunluk) {
            return QStringLiteral("substr(%1, %2, %3)").arg(t).arg(bas).arg(uzunluk);
        };
        QStringList rakamlar;
        for (int i = 0; i <= 9; ++i)
            rakamlar << QStringLiteral("'%1'").arg(i);
        const QString rakam = rakamlar.join(QStringLiteral(", "));
        // The two-digit endings of the years divisible by four.
        QStringList dortler;
        for (int i = 0; i < 100; i += 4)
            dortler << QStringLiteral("'%1'").arg(i, 2, 10, QLatin1Char('0'));
        const QString dort = dortler.join(QStringLiteral(", "));
        QStringList k{QStringLiteral("length(%1) = 10").arg(t),
                      parca(3, 1) + QStringLiteral(" = '.'"),
                      parca(6, 1) + QStringLiteral(" = '.'")};
        for (int i : {1, 2, 4, 5, 7, 8, 9, 10})
            k << QStringLiteral("%1 in (%2)").arg(parca(i, 1), rakam);
        k << parca(1, 2) + QStringLiteral(" between '01' and '31'")
          << parca(4, 2) + QStringLiteral(" between '01' and '12'")
          << parca(7, 4) + QStringLiteral(" <> '0000'")
          << parca(1, 5) +
                 QStringLiteral(" not in ('30.02', '31.02', '31.04', '31.06', '31.09', '31.11')")
          // 29 February of a leap year only: divisible by 4, and by 400 at a century.
          << QStringLiteral("(%1 <> '29.02' or (%2 <> '00' and %2 in (%3)) or (%2 = '00' and %4 "
                            "in (%3)))")
                 .arg(parca(1, 5), parca(9, 2), dort, parca(7, 2));
        return QStringLiteral("(") + k.join(QStringLiteral(" and ")) + QStringLiteral(")");
    }();
    return kosul;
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

// The engine tells the days in the written form (nearly all loans) by their text, which
// is late unless it is one of the few days not yet late, and flags the late ones in one
// statement. Only loans not flagged yet are looked at, so a daily pass reads and writes
// only the loans that became late since the last one. The loans in another form are
// read here, in the table's order, so that an unreadable date stops the pass at the
// same loan every time; they go by number. The engine first counts the loans of each
// kind in one read of their dates; without any of the other form (the usual case) the
// write then tells the late ones by the days alone, and the first pass over many late
// loans costs little more than the engine's own write of their flags.
std::optional<QString> isaretle(db::Connection* baglanti, const QDateTime& simdi) {
    std::optional<QString> hata;
    db::WriteTransaction tx(baglanti);
    const QStringList gecmeyenler = gecikmeyenGunler(simdi);
    const QString gunler =
        QStringList(gecmeyenler.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    const QVariantList gunDegerleri(gecmeyenler.begin(), gecmeyenler.end());
    const QString bekleyen = QStringLiteral("iade_tarih = " ACIK_ODUNC_SQL
                                            " and (gunu_dolan is null or gunu_dolan <> '1')");
    // The open loans not flagged yet: 1 late in the written form, 0 not late in it, 2
    // in another form (or none).
    int sunucuda = 0;
    int baskaBicim = 0;
    {
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("select case when %1 then (case when islem_tarih in (%2) then 0 "
                           "else 1 end) else 2 end, count(*) from islem where %3 group by 1")
                .arg(yaziliKosul(), gunler, bekleyen),
            {}, gunDegerleri);
        while (db::nextRow(q)) {
            if (q.value(0).toInt() == 1)
                sunucuda = q.value(1).toInt();
            else if (q.value(0).toInt() == 2)
                baskaBicim = q.value(1).toInt();
        }
    }
    std::optional<int> durulan; // the loan whose date could not be read
    std::vector<int> tekTek;    // late, in another form
    if (baskaBicim > 0) {
        QSqlQuery q = db::runStatement(
            baglanti, QStringLiteral("select no, islem_tarih from islem where %1 and "
                                     "(islem_tarih is null or not %2) order by no")
                          .arg(bekleyen, yaziliKosul()));
        while (db::nextRow(q)) {
            try {
                if (gecikmis(q.value(1).toString(), simdi))
                    tekTek.push_back(q.value(0).toInt());
            } catch (const db::Error& e) {
                durulan = q.value(0).toInt();
                hata = okunamadi(q.value(0).toString(), e.message());
                break;
            }
        }
    }
    if (sunucuda > 0) {
        // The lower bound changes no row; it makes the file engine walk the open loans
        // by number. Without it the engine may walk them by member, rewriting the
        // table's pages at random: five times slower on a million loans.
        int ilk = 0;
        {
            QSqlQuery q = db::runStatement(
                baglanti,
                QStringLiteral("select min(no) from islem where iade_tarih = " ACIK_ODUNC_SQL));
            if (db::nextRow(q))
                ilk = q.value(0).toInt();
        }
        QVariantList degerler{ilk};
        degerler.append(gunDegerleri);
        // With loans of the other form the written form is told again here; before an
        // unreadable date only.
        QString kosul;
        if (baskaBicim > 0) {
            kosul = QStringLiteral(" and ") + yaziliKosul();
            if (durulan) {
                kosul += QStringLiteral(" and no < ?");
                degerler << *durulan;
            }
        }
        int isaretlenen = 0;
        db::runWrite(baglanti,
                     QStringLiteral("update islem set gunu_dolan = '1' where %1 and no >= ? "
                                    "and islem_tarih not in (%2)%3")
                         .arg(bekleyen, gunler, kosul),
                     {}, degerler, &isaretlenen);
        // Told apart by the same text in the same transaction, the two must agree.
        if (baskaBicim == 0 && isaretlenen != sunucuda)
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
