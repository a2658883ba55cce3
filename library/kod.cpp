#include "library/kod.h"

#include <limits>

namespace kod {

QString kitap(int no) {
    return QStringLiteral("%1").arg(no, kBasamak, 10, QLatin1Char('0'));
}

QString uye(int no) {
    return QLatin1Char('U') + kitap(no);
}

QString yaz(const Kod& k) {
    return k.tur == Tur::Uye ? uye(k.no) : kitap(k.no);
}

std::optional<Kod> coz(const QString& metin) {
    QStringView s = QStringView(metin).trimmed();
    Tur tur = Tur::Kitap;
    if (!s.isEmpty() && (s.front() == QLatin1Char('U') || s.front() == QLatin1Char('u'))) {
        tur = Tur::Uye;
        s = s.mid(1);
    }
    if (s.isEmpty())
        return std::nullopt;
    qint64 no = 0;
    for (QChar c : s) {
        // ASCII digits only: a scanner sends nothing else, and other scripts' digits
        // would read as a number no label carries.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        no = no * 10 + (c.unicode() - '0');
        if (no > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return Kod{tur, static_cast<int>(no)};
}

} // namespace kod
