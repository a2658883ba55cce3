#include "library/okurlar.h"
#include "library/ay_dizini.h"
#include "platform/db/statement.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace okurlar {

Sorgu enCokOkuyanlar(db::Connection* baglanti, const QString& ay, const QString& yil) {
    // When the texts name one month (or, with no month, one year) its loans come from
    // the month index; any other text (a wildcard, a short year) is matched against
    // every loan's date, as typed.
    const aydizini::Kosul ayin = aydizini::kosul(ay, yil);
    // Members are counted one by one, each printed with its name: two members of the
    // same name are two lines. The loans are counted before the members are looked up:
    // one look per member, not per loan. `secilen` narrows the count to some members.
    const auto sayim = [&](const QString& secilen) {
        return QStringLiteral("(select uye_no, count(*) as toplam from islem where (") + ayin.sql +
               QLatin1Char(')') + secilen +
               QStringLiteral(" group by uye_no) as sayim, uye where sayim.uye_no = uye.no");
    };
    // Equal counts go by name in Turkish alphabetical order (the engines compare bytes,
    // which puts Ç after Z), then by number; so the ten are chosen here. The engine
    // hands the counts most first, and only those down to the tenth's count are read
    // (all that equal it, for the name to decide): a month of many members is not
    // read and sorted whole.
    QList<int> onlar;
    {
        struct Satir {
            int no;
            QString ad;
            int toplam;
        };
        std::vector<Satir> satirlar;
        QSqlQuery sayilan =
            db::runStatement(baglanti,
                             QStringLiteral("select uye.no, uye.ad_soyad, sayim.toplam from ") +
                                 sayim({}) + QStringLiteral(" order by sayim.toplam desc"),
                             ayin.degerler);
        while (db::nextRow(sayilan)) {
            const int toplam = sayilan.value(2).toInt();
            if (satirlar.size() >= 10 && toplam < satirlar[9].toplam)
                break;
            satirlar.push_back({sayilan.value(0).toInt(), sayilan.value(1).toString(), toplam});
        }
        sayilan.finish();
        QCollator harfSirasi{QLocale(QLocale::Turkish, QLocale::Turkey)};
        std::sort(satirlar.begin(), satirlar.end(), [&](const Satir& a, const Satir& b) {
            if (a.toplam != b.toplam)
                return a.toplam > b.toplam;
            if (const int c = harfSirasi.compare(a.ad, b.ad))
                return c < 0;
            return a.no < b.no;
        });
        for (std::size_t i = 0; i < satirlar.size() && i < 10; ++i)
            onlar << satirlar[i].no;
    }
    // The chosen members in the chosen order, counted again with the same statement;
    // the engine's own order stays only as a last word.
    Sorgu sorgu;
    sorgu.degerler = ayin.degerler;
    QString secim, sira;
    for (int i = 0; i < onlar.size(); ++i) {
        const QString ad = QStringLiteral(":s%1").arg(i);
        secim += (i ? QStringLiteral(", ") : QString()) + ad;
        sira += QStringLiteral(" when %1 then %2").arg(ad).arg(i);
        sorgu.degerler.insert(QStringLiteral("s%1").arg(i), onlar[i]);
    }
    sorgu.sql =
        QStringLiteral("select uye.ad_soyad, sayim.toplam from ") +
        sayim(onlar.isEmpty() ? QString() : QStringLiteral(" and uye_no in (%1)").arg(secim)) +
        (onlar.isEmpty()
             ? QString()
             : QStringLiteral(" and uye.no in (%1) order by case uye.no%2 end,").arg(secim, sira)) +
        (onlar.isEmpty() ? QStringLiteral(" order by") : QString()) +
        QStringLiteral(" sayim.toplam desc, uye.ad_soyad, uye.no");
    return sorgu;
}

namespace {
// A month typed as a number from 1 to 12, in two digits; any other text as typed.
QString ayMetni(const QString& ay) {
    bool sayi = false;
    const int n = ay.trimmed().toInt(&sayi);
    return sayi && n >= 1 && n <= 12 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))
                                     : ay.trimmed();
}
} // namespace

QString donem(const QString& ay, const QString& yil) {
    return ay.trimmed().isEmpty() ? yil.trimmed() : ayMetni(ay) + QLatin1Char('.') + yil.trimmed();
}

QString dosyaDonemi(const QString& ay, const QString& yil) {
    QString ad =
        ay.trimmed().isEmpty() ? yil.trimmed() : yil.trimmed() + QLatin1Char('-') + ayMetni(ay);
    for (QChar& c : ad)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('-');
    return ad;
}

} // namespace okurlar
