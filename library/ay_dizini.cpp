#include "library/ay_dizini.h"

#include <QStringList>
#include <algorithm>

namespace aydizini {

namespace {
bool rakamlar(const QString& metin) {
    return std::all_of(metin.begin(), metin.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
} // namespace

QString ifade() {
    return QStringLiteral("substr(trim(islem_tarih), length(trim(islem_tarih)) - 6)");
}

Kosul desen(const QString& yazilanAy, const QString& yil) {
    QString ay = yazilanAy;
    if (ay.size() == 1 && rakamlar(ay))
        ay.prepend(QLatin1Char('0'));
    const QString tekHane = ay.size() == 2 && ay.at(0) == QLatin1Char('0') &&
                                    ay.at(1) >= QLatin1Char('1') && ay.at(1) <= QLatin1Char('9')
                                ? ay.mid(1)
                                : QString();
    const QString ikiHane = QStringLiteral("%.%") + ay + QLatin1Char('.') + yil + QLatin1Char('%');
    Kosul k;
    k.sql = QStringLiteral("islem_tarih like :desen or islem_tarih like :tekhane");
    k.degerler[QStringLiteral("desen")] = ikiHane;
    k.degerler[QStringLiteral("tekhane")] =
        tekHane.isEmpty()
            ? ikiHane
            : QStringLiteral("%.") + tekHane + QLatin1Char('.') + yil + QLatin1Char('%');
    return k;
}

// A date the program reads is "d.m.yyyy" with day and month of one or two digits and
// blanks around: its key is "mm.yyyy" when the month has two digits and ".m.yyyy" when
// it has one, so a month's dates have at most these two keys, and a year's these of its
// twelve months. Among such dates the pattern of two digits finds exactly the first
// key, and that of one digit the second.
Kosul kosul(const QString& ay, const QString& yil) {
    if (yil.size() != 4 || !rakamlar(yil) || ay.size() > 2 || !rakamlar(ay))
        return desen(ay, yil);
    const int sayi = ay.toInt();
    if (!ay.isEmpty() && (sayi < 1 || sayi > 12))
        return desen(ay, yil);
    QStringList anahtarlar;
    for (int m = ay.isEmpty() ? 1 : sayi; m <= (ay.isEmpty() ? 12 : sayi); ++m) {
        anahtarlar << QStringLiteral("%1.%2").arg(m, 2, 10, QLatin1Char('0')).arg(yil);
        if (m < 10)
            anahtarlar << QStringLiteral(".%1.%2").arg(m).arg(yil);
    }
    Kosul k;
    k.dizinden = true;
    QStringList yerler;
    for (qsizetype i = 0; i < anahtarlar.size(); ++i) {
        const QString ad = QStringLiteral("a%1").arg(i);
        yerler << QLatin1Char(':') + ad;
        k.degerler[ad] = anahtarlar.at(i);
    }
    k.sql =
        ifade() + QStringLiteral(" in (") + yerler.join(QStringLiteral(", ")) + QLatin1Char(')');
    return k;
}

} // namespace aydizini
