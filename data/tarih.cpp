#include "data/tarih.h"
#include "platform/db/error.h"

#include <QRegularExpression>

namespace tarih {

namespace {
std::function<QDateTime()>& kaynak() {
    static std::function<QDateTime()> k;
    return k;
}
} // namespace

QDateTime simdi() {
    return kaynak() ? kaynak()() : QDateTime::currentDateTime();
}

void saatiAyarla(std::function<QDateTime()> yeni) {
    kaynak() = std::move(yeni);
}

QString metin(const QDate& gun) {
    return gun.toString(QStringLiteral("dd.MM.yyyy"));
}

QString bugun() {
    return metin(simdi().date());
}

namespace {
// An invalid date when the text is not one.
QDate oku(const QString& text) {
    static const QRegularExpression bicim(QRegularExpression::anchoredPattern(
        QStringLiteral(R"( *([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4}) *)")));
    const QRegularExpressionMatch m = bicim.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
}
} // namespace

QDate coz(const QString& text) {
    const QDate gun = oku(text);
    if (!gun.isValid())
        throw db::Error(
            QStringLiteral("'%1' geçerli bir tarih değil; tarih gg.aa.yyyy biçiminde yazılmalıdır "
                           "(ör. 05.05.2010).")
                .arg(text));
    return gun;
}

std::optional<QString> duzelt(const QString& text) {
    const QDate gun = oku(text);
    if (!gun.isValid())
        return std::nullopt;
    return metin(gun);
}

int gunFarki(const QString& tarihMetni, const QDateTime& an) {
    const QDate gun = coz(tarihMetni);
    // Counted on the calendar, so a clock change in between cannot shift a day.
    const qint64 tamGun = gun.daysTo(an.date());
    if (tamGun >= 0)
        return static_cast<int>(tamGun);
    // A date in the future: the span from now up to its midnight.
    const bool gunBasi = an.time() == QTime(0, 0);
    return static_cast<int>(-tamGun - (gunBasi ? 0 : 1));
}

} // namespace tarih
