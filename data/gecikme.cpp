#include "data/gecikme.h"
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
                     QStringLiteral("update islem set gunu_dolan = '1' where iade_tarih = '0' "
                                    "and no in (%1)")
                         .arg(yerler.join(QStringLiteral(", "))),
                     {}, degerler);
    }
}
} // namespace

bool gecikmis(const QString& verildi, const QDateTime& simdi) {
    return tarih::gunFarki(verildi, simdi) > kIadeGunu;
}

std::optional<QString> isaretle(db::Connection* baglanti, const QDateTime& simdi) {
    std::optional<QString> hata;
    db::WriteTransaction tx(baglanti);
    std::vector<int> gecikmisler;
    {
        // In the table's order, so that an unreadable date stops the pass at the same
        // loan every time.
        QSqlQuery q = db::runStatement(
            baglanti,
            QStringLiteral("select no, islem_tarih from islem where iade_tarih = '0' order by no"));
        while (db::nextRow(q)) {
            const QString verildi = q.value(1).toString();
            try {
                if (gecikmis(verildi, simdi))
                    gecikmisler.push_back(q.value(0).toInt());
            } catch (const db::Error& e) {
                hata = QStringLiteral("%1 numaralı ödünç kaydının verilme tarihi okunamadı: %2 "
                                      "Bu kayıttan önceki gecikmiş ödünçler işaretlendi; "
                                      "sonrakilere bakılmadı. İŞLEM penceresinde tarihi "
                                      "düzeltip raporu yeniden hazırlayınız.")
                           .arg(q.value(0).toString(), e.message());
                break;
            }
        }
    }
    bayrakYaz(baglanti, gecikmisler);
    tx.Commit();
    return hata;
}

} // namespace gecikme
