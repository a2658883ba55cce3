/*
 * Turns a tool's command line into either permission to go on or an exit status, and gives the
 * tools shared helpers for messages, existing targets, test pauses and PDF errors. A tool
 * registers its options and positional arguments first, then parses; option values and positionals
 * are read from the same Qt parser afterwards. The registered lists drive the value check, the
 * positional count and the help text, so these stay in step. Mistakes found while parsing leave
 * through one path that prints the message and the help.
 */
#include "tools/secenekler.h"
#include "platform/db/error.h"
#include "platform/dosya/hedef.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <utility>

namespace secenekler {

void yaz(const QString& metin) {
    std::cerr << metin.toStdString() << std::flush;
}

bool var(const QString& yol) {
    const QFileInfo bilgi(yol);
    // exists() follows a link to its target and so is false for a broken one; isSymLink() looks at
    // the link itself.
    return bilgi.exists() || bilgi.isSymLink();
}

void durak(const QString& adim) {
    const QString deger = qEnvironmentVariable("KUTUPHANE_DENEME_DURAK");
    // The colon is part of the match, so a step whose name merely begins another's does not
    // trigger it. An unset variable gives an empty string and returns here.
    if (!deger.startsWith(adim + QLatin1Char(':')))
        return;
    const QString isaret = deger.mid(adim.size() + 1);
    // Only a mark it makes itself: a file already there is never opened, let alone
    // emptied.
    QFile dosya(isaret);
    if (!dosya.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    // Closed before the wait, so that no open handle of this process hinders whoever removes the
    // mark.
    dosya.close();
    QDeadlineTimer sure(60000);
    while (QFileInfo::exists(isaret) && !sure.hasExpired())
        QThread::msleep(20);
}

void pdfYaz(dosya::Hedef& yer, const std::function<void(const QString&)>& yaz) {
    try {
        yaz(yer.gecici());
    } catch (const db::Error& e) {
        // The path is replaced in its native-separator form only; a message that spells it
        // otherwise passes through unchanged, as do exceptions of other types.
        throw db::Error(QString(e.message())
                            .replace(QDir::toNativeSeparators(yer.gecici()),
                                     QDir::toNativeSeparators(yer.yol())));
    }
}

Ayristirici::Ayristirici(QString program, QString aciklama)
    : program_(std::move(program)), aciklama_(std::move(aciklama)),
      yardim_({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("yardim")},
              QStringLiteral("bu yardımı gösterir")) {
    // The help option goes to the parser but not into secenekler_, so yardimMetni adds its row
    // separately.
    parser_.addOption(yardim_);
}

void Ayristirici::secenekEkle(const QCommandLineOption& secenek) {
    parser_.addOption(secenek);
    // Kept as well because Qt's parser offers no way to read its options back.
    secenekler_.append(secenek);
}

void Ayristirici::konumsalEkle(const QString& ad, const QString& aciklama) {
    konumsallar_.append({ad, aciklama});
}

namespace {

QString tireli(const QString& ad) {
    return (ad.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + ad;
}

QString adlar(const QCommandLineOption& secenek) {
    QStringList tireliAdlar;
    for (const QString& ad : secenek.names())
        tireliAdlar.append(tireli(ad));
    QString metin = tireliAdlar.join(QStringLiteral(", "));
    if (!secenek.valueName().isEmpty())
        metin += QLatin1Char(' ') + secenek.valueName();
    return metin;
}

} // namespace

QString Ayristirici::yardimMetni() const {
    QString metin = QStringLiteral("Kullanım: ") + program_;
    for (const auto& s : secenekler_) {
        // The usage line shows only the last name, so the order of names given to the option
        // matters; the table below lists them all.
        metin += QStringLiteral(" [") + tireli(s.names().constLast());
        if (!s.valueName().isEmpty())
            metin += QLatin1Char(' ') + s.valueName();
        metin += QLatin1Char(']');
    }
    for (const auto& [ad, aciklama] : konumsallar_)
        metin += QLatin1Char(' ') + ad;
    metin += QLatin1Char('\n') + aciklama_;
    if (!metin.endsWith(QLatin1Char('\n')))
        metin += QLatin1Char('\n');

    QList<std::pair<QString, QString>> satirlar = konumsallar_;
    for (const auto& s : secenekler_)
        satirlar.append({adlar(s), s.description()});
    satirlar.append({adlar(yardim_), yardim_.description()});
    // Widest left column, so the descriptions line up. If "-h, --help, --yardim" (20 characters)
    // is the widest, each description starts after 2 + 20 + 2 = 24 characters.
    qsizetype genislik = 0;
    for (const auto& satir : satirlar)
        genislik = std::max(genislik, satir.first.size());
    metin += QLatin1Char('\n');
    for (const auto& [sol, sag] : satirlar)
        metin += QStringLiteral("  ") + sol.leftJustified(genislik + 2) + sag + QLatin1Char('\n');
    return metin;
}

int Ayristirici::hata(const QString& mesaj) const {
    yaz(mesaj + QStringLiteral("\n\n") + yardimMetni());
    return 1;
}

// Qt's parser takes whatever follows an option as its value, so `--kullanici
// --parola-stdin` would name the user "--parola-stdin"; a value that really starts
// with a dash can still be given as `--kullanici=-ad`.
std::optional<QString> Ayristirici::degerHatasi(const QStringList& argumanlar) const {
    for (qsizetype i = 1; i < argumanlar.size(); ++i) {
        const QString& arguman = argumanlar.at(i);
        if (arguman == QLatin1String("--"))
            break;
        QString ad;
        bool esittir = false;
        if (arguman.startsWith(QLatin1String("--"))) {
            const QString govde = arguman.mid(2);
            // "--kullanici=-ad" gives the name "kullanici" with esittir true, so its dashed value
            // is accepted.
            ad = govde.section(QLatin1Char('='), 0, 0);
            esittir = govde.contains(QLatin1Char('='));
        } else if (arguman.size() == 2 && arguman.startsWith(QLatin1Char('-'))) {
            // Only a lone letter such as "-k" is checked here; longer single-dash forms are left
            // to Qt's parser.
            ad = arguman.mid(1);
        } else {
            continue;
        }
        for (const auto& s : secenekler_) {
            if (!s.names().contains(ad))
                continue;
            if (s.valueName().isEmpty()) {
                if (esittir)
                    return QStringLiteral("%1 seçeneği bir değer almaz.").arg(tireli(ad));
            } else if (!esittir) {
                // Running out of arguments and meeting a dash next are the same mistake: no value
                // was given.
                if (i + 1 >= argumanlar.size() || argumanlar.at(i + 1).startsWith(QLatin1Char('-')))
                    return QStringLiteral("%1 seçeneği bir değer ister (%1 %2).")
                        .arg(tireli(ad), s.valueName());
                ++i;
            }
            break;
        }
    }
    return std::nullopt;
}

std::optional<int> Ayristirici::ayristir(const QStringList& argumanlar) {
    // Must come before parse(), which would accept a following option as the value without
    // complaint.
    if (const auto mesaj = degerHatasi(argumanlar))
        return hata(*mesaj);
    if (!parser_.parse(argumanlar)) {
        const QStringList bilinmeyen = parser_.unknownOptionNames();
        if (bilinmeyen.isEmpty())
            return hata(QStringLiteral("Komut satırı anlaşılamadı (%1).").arg(parser_.errorText()));
        QStringList yazilis;
        for (const QString& ad : bilinmeyen) {
            // The parser drops the dashes; show the option as it was typed.
            const QString uzun = QStringLiteral("--") + ad;
            bool uzunYazildi = false;
            for (const QString& a : argumanlar)
                uzunYazildi = uzunYazildi || a == uzun || a.startsWith(uzun + QLatin1Char('='));
            yazilis.append(uzunYazildi ? uzun : QStringLiteral("-") + ad);
        }
        // An unknown option typed twice is named once, and the singular or plural message is
        // chosen from what remains.
        yazilis.removeDuplicates();
        return hata((yazilis.size() == 1 ? QStringLiteral("Bilinmeyen seçenek: %1")
                                         : QStringLiteral("Bilinmeyen seçenekler: %1"))
                        .arg(yazilis.join(QStringLiteral(", "))));
    }
    // Checked before the positional count, so help works without the required arguments.
    if (parser_.isSet(yardim_)) {
        std::cout << yardimMetni().toStdString() << std::flush;
        return 0;
    }
    const QStringList konumsal = parser_.positionalArguments();
    // The number given is also the index of the first one missing: with two declared and one
    // given, entry 1 is named.
    if (konumsal.size() < konumsallar_.size())
        return hata(QStringLiteral("%1 verilmedi.").arg(konumsallar_.at(konumsal.size()).first));
    if (konumsal.size() > konumsallar_.size())
        return hata(
            QStringLiteral("Beklenmeyen argüman: %1").arg(konumsal.at(konumsallar_.size())));
    return std::nullopt;
}

} // namespace secenekler
