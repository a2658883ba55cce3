#include "files/disa_aktar.h"
#include "data/acik_odunc.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dosya/hedef.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace disa {

namespace {

bool sayiMi(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A date text exactly as the registers store it.
std::optional<QDate> tarihMi(const QString& s) {
    if (s.size() != 10 || s[2] != QLatin1Char('.') || s[5] != QLatin1Char('.'))
        return std::nullopt;
    const QDate gun = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
    if (!gun.isValid())
        return std::nullopt;
    return gun;
}

QString varOlanHatasi(const QString& yol) {
    return QStringLiteral("%1 zaten var; ona dokunulmadı. Başka bir ad seçin ya da üzerine "
                          "yazmayı onaylayın.")
        .arg(QDir::toNativeSeparators(yol));
}

QString yazmaHatasi(const QString& yol, const QString& neden) {
    return QStringLiteral("%1 yazılamadı: %2.").arg(QDir::toNativeSeparators(yol), neden);
}

// A number as a spreadsheet reads one from a text: the sign is no formula there.
bool duzSayi(const QString& s) {
    static const QRegularExpression sayi(QStringLiteral("^[+-]?[0-9]+(?:[.,][0-9]+)?$"));
    return sayi.match(s).hasMatch();
}

// Texts a spreadsheet would take for a formula (or for the start of one). A text that
// already starts with apostrophes before such a sign gets one more too, so that our
// import, which takes off one apostrophe there, gives it back as it was.
bool formulGibi(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char('\''))
        ++i;
    if (i == s.size())
        return false;
    switch (s[i].unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// `sayiSutunu` says whether the cell's column holds numbers only; asked only for a
// signed plain number, which is rare, so the column is read again only then.
QString csvDegeri(const QVariant& v, bool turler, const std::function<bool()>& sayiSutunu) {
    if (v.isNull())
        return {};
    QString s;
    if (turler && v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        s = d == std::floor(d) && std::fabs(d) < 1e15
                ? QString::number(static_cast<qint64>(d))
                : QLocale(QLocale::Turkish).toString(d, 'g', 15).remove(QChar(0x2E));
    } else {
        s = v.toString();
        // A number stays a number; any other text stays text, whatever it starts with.
        if (!sayiMi(v) && formulGibi(s) && !(duzSayi(s) && sayiSutunu()))
            s.prepend(QLatin1Char('\''));
    }
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
        (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace())))
        return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
               QLatin1Char('"');
    return s;
}

// A text cut to what a cell holds, never between the halves of a character.
bool kes(QString& s) {
    if (s.size() <= kHucreSiniri)
        return false;
    qsizetype boy = kHucreSiniri;
    if (s.at(boy - 1).isHighSurrogate())
        --boy;
    s.truncate(boy);
    return true;
}

// The workbook library's failures in the user's words (its own are English). `hataNo`
// is the system's error right after the failure: a full disk shows there.
QString kitapHatasi(lxw_error hata, int hataNo) {
    // Only what surely came from writing the file: the library does more between.
    const bool diskten = hataNo == ENOSPC || hataNo == EDQUOT || hataNo == EFBIG || hataNo == EIO;
    const QString disk = diskten ? dosya::yazmaNedeni(hataNo, QString()) : QString();
    switch (hata) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("bellek yetmedi; listeyi daraltıp yeniden deneyin");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return disk.isEmpty() ? QStringLiteral("çalışma kitabı diske yazılamadı") : disk;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return disk.isEmpty()
                   ? QStringLiteral("çalışma kitabının geçici dosyaları yazılamadı (%1)")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()))
                   : QStringLiteral("çalışma kitabının geçici dosyaları yazılamadı (%1): %2")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()), disk);
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("liste bir çalışma sayfasına sığmıyor (en çok 1.048.575 satır ve "
                              "16.384 sütun); .csv olarak kaydedin");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("bir hücre 32.767 karakterden uzun");
    default:
        return QStringLiteral("çalışma kitabı oluşturulamadı (hata %1)").arg(int(hata));
    }
}

// A sheet's name as the workbook takes it: at most 31 characters, none of []:*?/\ and
// no apostrophe at either end.
QString sayfaAdiDuzelt(const QString& ad) {
    QString s = ad;
    for (QChar& c : s)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    s = s.left(31);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("Liste") : s;
}

} // namespace

QString baslik(const QString& alan, const QString& tablo) {
    static const QHash<QString, QString> adlar{
        {QStringLiteral("no"), QStringLiteral("Numara")},
        {QStringLiteral("kategori"), QStringLiteral("Kategori")},
        {QStringLiteral("yazar"), QStringLiteral("Yazar")},
        {QStringLiteral("yayin_evi"), QStringLiteral("Yayınevi")},
        {QStringLiteral("giris_tarih"), QStringLiteral("Giriş Tarihi")},
        {QStringLiteral("raf"), QStringLiteral("Raf")},
        {QStringLiteral("durum"), QStringLiteral("Durum")},
        {QStringLiteral("ad_soyad"), QStringLiteral("Ad Soyad")},
        {QStringLiteral("tc_no"), QStringLiteral("TC Kimlik No")},
        {QStringLiteral("telefon_no"), QStringLiteral("Telefon")},
        {QStringLiteral("adres"), QStringLiteral("Adres")},
        {QStringLiteral("kayit_tarih"), QStringLiteral("Kayıt Tarihi")},
        {QStringLiteral("gorev"), QStringLiteral("Görev")},
        {QStringLiteral("nick"), QStringLiteral("Kullanıcı Adı")},
        {QStringLiteral("islem_tarih"), QStringLiteral("Veriliş Tarihi")},
        {QStringLiteral("iade_tarih"), QStringLiteral("İade Tarihi")},
        {QStringLiteral("uye_no"), QStringLiteral("Üye No")},
        {QStringLiteral("kitap_no"), QStringLiteral("Kitap No")},
        {QStringLiteral("personel_no"), QStringLiteral("Personel No")},
        {QStringLiteral("gunu_dolan"), QStringLiteral("Günü Dolan")},
    };
    if (alan == QLatin1String("ad")) {
        if (tablo == QLatin1String("kategori"))
            return QStringLiteral("Kategori Adı");
        if (tablo == QLatin1String("gorev"))
            return QStringLiteral("Görev Adı");
        return QStringLiteral("Kitap Adı");
    }
    return adlar.value(alan, alan);
}

Tablo veriKumesinden(db::DataSet& veri, const QStringList& alanlar, const QString& tablo) {
    Tablo t;
    auto sutunlar = std::make_shared<QList<int>>();
    int iade = -1;
    for (const QString& ad : alanlar.isEmpty() ? veri.FieldNames() : alanlar) {
        if (ad.compare(QLatin1String("sifre"), Qt::CaseInsensitive) == 0)
            continue;
        if (ad == QLatin1String("iade_tarih"))
            iade = static_cast<int>(sutunlar->size());
        sutunlar->append(veri.FieldIndex(ad));
        t.basliklar << baslik(ad, tablo);
    }
    // Every row there is: a view's length past the rows read so far may be an estimate.
    t.satirSayisi = veri.RecordCount();
    t.deger = [&veri, sutunlar, iade](int satir, int sutun) -> QVariant {
        const int alan = sutunlar->at(sutun);
        if (alan < 0 || !veri.hasRow(satir))
            return {};
        QVariant deger = veri.valueAt(satir, alan);
        // A loan still out has no return date: its mark is no date for a spreadsheet.
        if (sutun == iade && deger.toString() == acikodunc::isaret())
            return {};
        return deger;
    };
    return t;
}

int csvYaz(const QString& yol, const Tablo& tablo, bool turler, bool ustuneYaz) {
    dosya::Hedef hedef(yol);
    QByteArray tampon("\xEF\xBB\xBF");
    const auto satirYaz = [&](const QStringList& degerler) {
        tampon += degerler.join(QLatin1Char(';')).toUtf8();
        tampon += "\r\n";
        if (tampon.size() > (1 << 20)) {
            hedef.yaz(tampon);
            tampon.clear();
        }
    };
    // Whether a column holds numbers only (-1: not looked at yet).
    std::vector<int> sayiSutunu(static_cast<std::size_t>(tablo.basliklar.size()), -1);
    const auto sutunSayiMi = [&](int c) {
        int& bilinen = sayiSutunu[static_cast<std::size_t>(c)];
        if (bilinen < 0) {
            bilinen = 1;
            for (int r = 0; r < tablo.satirSayisi && bilinen; ++r) {
                const QVariant v = tablo.deger(r, c);
                if (v.isNull() || sayiMi(v))
                    continue;
                const QString s = v.toString();
                if (!s.isEmpty() && !duzSayi(s))
                    bilinen = 0;
            }
        }
        return bilinen == 1;
    };
    QStringList basliklar;
    for (const QString& b : tablo.basliklar)
        basliklar << csvDegeri(b, false, [] { return false; });
    satirYaz(basliklar);
    QStringList degerler;
    for (int r = 0; r < tablo.satirSayisi; ++r) {
        degerler.clear();
        for (int c = 0; c < tablo.basliklar.size(); ++c)
            degerler << csvDegeri(tablo.deger(r, c), turler, [&] { return sutunSayiMi(c); });
        satirYaz(degerler);
    }
    hedef.yaz(tampon);
    if (hedef.yerlestir(ustuneYaz) == dosya::Hedef::Sonuc::VarOlan)
        throw db::Error(varOlanHatasi(yol));
    return 0;
}

int xlsxYaz(const QString& yol, const Tablo& tablo, const QString& sayfaAdi, bool ustuneYaz) {
    // The library writes to a path: the private one beside the target, which takes
    // its name only once the workbook is whole.
    dosya::Hedef hedef(yol);
    const QByteArray geciciYol = QFile::encodeName(hedef.gecici());
    // Rows are written in order and kept out of memory.
    lxw_workbook_options secenek{};
    secenek.constant_memory = LXW_TRUE;
    lxw_workbook* kitap = workbook_new_opt(geciciYol.constData(), &secenek);
    if (!kitap)
        throw db::Error(yazmaHatasi(yol, QStringLiteral("bellek yetmedi")));
    const QByteArray ad = sayfaAdiDuzelt(sayfaAdi).toUtf8();
    lxw_worksheet* sayfa = workbook_add_worksheet(kitap, ad.constData());
    if (!sayfa) {
        workbook_close(kitap);
        throw db::Error(yazmaHatasi(yol, QStringLiteral("çalışma sayfası eklenemedi")));
    }
    lxw_format* kalin = workbook_add_format(kitap);
    format_set_bold(kalin);
    lxw_format* gun = workbook_add_format(kitap);
    format_set_num_format(gun, "dd.mm.yyyy");
    lxw_error hata = LXW_NO_ERROR;
    int hataNo = 0;
    const auto dene = [&](lxw_error e) {
        if (hata == LXW_NO_ERROR && e != LXW_NO_ERROR) {
            hata = e;
            hataNo = errno;
        }
    };
    int kisaltilan = 0;
    const auto yazi = [&](lxw_row_t satir, lxw_col_t sutun, QString s, lxw_format* bicim) {
        if (kes(s))
            ++kisaltilan;
        // Always a text cell: a leading "=" is never a formula in a workbook.
        dene(worksheet_write_string(sayfa, satir, sutun, s.toUtf8().constData(), bicim));
    };
    // Column widths come before the rows in this mode: from the headers and the first
    // rows.
    for (int c = 0; c < tablo.basliklar.size(); ++c) {
        int g = std::max(10, static_cast<int>(tablo.basliklar[c].size()) + 2);
        for (int r = 0; r < std::min(tablo.satirSayisi, 200); ++r)
            g = std::max(g, static_cast<int>(tablo.deger(r, c).toString().size()) + 2);
        worksheet_set_column(sayfa, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             std::min(g, 60), nullptr);
    }
    for (int c = 0; c < tablo.basliklar.size(); ++c)
        yazi(0, static_cast<lxw_col_t>(c), tablo.basliklar[c], kalin);
    for (int r = 0; r < tablo.satirSayisi && hata == LXW_NO_ERROR; ++r) {
        const auto satir = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < tablo.basliklar.size(); ++c) {
            const QVariant v = tablo.deger(r, c);
            const auto sutun = static_cast<lxw_col_t>(c);
            if (v.isNull())
                continue;
            if (sayiMi(v)) {
                dene(worksheet_write_number(sayfa, satir, sutun, v.toDouble(), nullptr));
                continue;
            }
            const QString s = v.toString();
            if (s.isEmpty())
                continue;
            if (const auto d = tarihMi(s)) {
                lxw_datetime dt{d->year(),
                                static_cast<uint8_t>(d->month()),
                                static_cast<uint8_t>(d->day()),
                                0,
                                0,
                                0.0};
                dene(worksheet_write_datetime(sayfa, satir, sutun, &dt, gun));
                continue;
            }
            yazi(satir, sutun, s, nullptr);
        }
    }
    errno = 0;
    const lxw_error kapanis = workbook_close(kitap);
    if (hata == LXW_NO_ERROR) {
        hata = kapanis;
        hataNo = errno;
    }
    if (hata != LXW_NO_ERROR)
        throw db::Error(yazmaHatasi(yol, kitapHatasi(hata, hataNo)));
    if (hedef.yerlestir(ustuneYaz) == dosya::Hedef::Sonuc::VarOlan)
        throw db::Error(varOlanHatasi(yol));
    return kisaltilan;
}

int yaz(const QString& yol, const Tablo& tablo, bool ustuneYaz) {
    if (yol.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return csvYaz(yol, tablo, true, ustuneYaz);
    return xlsxYaz(yol, tablo, QStringLiteral("Liste"), ustuneYaz);
}

QString kisaltmaNotu(int kisaltilan) {
    if (kisaltilan <= 0)
        return {};
    return QStringLiteral("%1 hücre bir hücrenin alabileceği 32.767 karakterden uzun olduğu için "
                          "kısaltıldı.")
        .arg(QLocale(QLocale::Turkish).toString(kisaltilan));
}

} // namespace disa
