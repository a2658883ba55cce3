/*
 * Turns rows into a .csv or .xlsx file. veriKumesinden wraps a dataset as a Tablo, whose deger
 * function fetches one cell at a time, so the writers pull values while they write and no copy of
 * the rows is made. Both writers build the file under a temporary name and move it to the target
 * at the end, and both report failure as a db::Error worded by yazmaHatasi. In a workbook a cell's
 * kind follows from its value: a numeric type makes a number, a valid dd.MM.yyyy text a date,
 * other text stays text.
 */
#include "data/disa_aktar.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace disa {

namespace {

// Goes by the variant's type, not its look: digits held as a string, such as a telephone number
// with a leading zero, stay text and keep that zero.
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
    // The shape alone is not enough: 31.02.2010 has the dots in place but is no day, so it goes
    // out as text.
    const QDate gun = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
    if (!gun.isValid())
        return std::nullopt;
    return gun;
}

// Both values go into one arg call, so a "%2" inside a path is not taken for a placeholder.
QString yazmaHatasi(const QString& yol, const QString& neden) {
    return QStringLiteral("%1 yazılamadı: %2. Başka bir klasör ya da ad seçin.")
        .arg(QDir::toNativeSeparators(yol), neden);
}

QString csvDegeri(const QVariant& v, bool turler) {
    if (v.isNull())
        return {};
    QString s;
    if (turler && v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Whole numbers print without a decimal part or exponent, and the 1e15 bound also keeps
        // the cast within qint64. Others take the Turkish decimal comma and lose the grouping
        // dots: 12.0 gives 12, and 1234.5 gives 1.234,5 and then 1234,5.
        s = d == std::floor(d) && std::fabs(d) < 1e15
                ? QString::number(static_cast<qint64>(d))
                : QLocale(QLocale::Turkish).toString(d, 'g', 15).remove(QChar(0x2E));
    } else {
        s = v.toString();
    }
    // Quotes go round a value that holds a separator, a quote or a line break, or that starts or
    // ends with a blank; inner quotes are doubled. The value a;"b" becomes "a;""b""".
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
        (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace())))
        return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
               QLatin1Char('"');
    return s;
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
    // Several tables have an "ad" column, so it cannot sit in the hash. With no table named, or
    // one not listed here, it is taken for a book's title.
    if (alan == QLatin1String("ad")) {
        if (tablo == QLatin1String("kategori"))
            return QStringLiteral("Kategori Adı");
        if (tablo == QLatin1String("gorev"))
            return QStringLiteral("Görev Adı");
        return QStringLiteral("Kitap Adı");
    }
    return adlar.value(alan, alan);
}

// The result holds a reference to `veri`, which must outlive it. The row count is fixed here but
// the cells are read later, so a row gone by then gives empty values.
Tablo veriKumesinden(db::DataSet& veri, const QStringList& alanlar, const QString& tablo) {
    Tablo t;
    auto sutunlar = std::make_shared<QList<int>>();
    for (const QString& ad : alanlar.isEmpty() ? veri.FieldNames() : alanlar) {
        // The skip comes before both appends, because the heading and the field index at one
        // position must belong to the same column. It covers names asked for explicitly too, in
        // upper or lower case.
        if (ad.compare(QLatin1String("sifre"), Qt::CaseInsensitive) == 0)
            continue;
        sutunlar->append(veri.FieldIndex(ad));
        t.basliklar << baslik(ad, tablo);
    }
    t.satirSayisi = veri.rowCountForView();
    t.deger = [&veri, sutunlar](int satir, int sutun) -> QVariant {
        const int alan = sutunlar->at(sutun);
        // A column with a negative field index keeps its heading and gives empty cells.
        if (alan < 0 || !veri.hasRow(satir))
            return {};
        return veri.valueAt(satir, alan);
    };
    return t;
}

void csvYaz(const QString& yol, const Tablo& tablo, bool turler) {
    // QSaveFile remembers a failed write and then refuses to commit, so the writes below need no
    // check of their own. Leaving without a commit discards the temporary file and keeps the old
    // target.
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly))
        throw db::Error(yazmaHatasi(yol, dosya.errorString()));
    QByteArray tampon("\xEF\xBB\xBF");
    const auto satirYaz = [&](const QStringList& degerler) {
        tampon += degerler.join(QLatin1Char(';')).toUtf8();
        tampon += "\r\n";
        // Past 1 MiB the buffer is written out, so a long list does not gather in memory. The
        // remainder goes out just before the commit.
        if (tampon.size() > (1 << 20)) {
            dosya.write(tampon);
            tampon.clear();
        }
    };
    QStringList basliklar;
    for (const QString& b : tablo.basliklar)
        basliklar << csvDegeri(b, false);
    satirYaz(basliklar);
    QStringList degerler;
    for (int r = 0; r < tablo.satirSayisi; ++r) {
        degerler.clear();
        for (int c = 0; c < tablo.basliklar.size(); ++c)
            degerler << csvDegeri(tablo.deger(r, c), turler);
        satirYaz(degerler);
    }
    dosya.write(tampon);
    if (!dosya.commit())
        throw db::Error(yazmaHatasi(yol, dosya.errorString()));
}

void xlsxYaz(const QString& yol, const Tablo& tablo, const QString& sayfaAdi) {
    const QFileInfo bilgi(yol);
    if (!bilgi.dir().exists())
        throw db::Error(yazmaHatasi(yol, QStringLiteral("klasör yok")));
    // The library writes to a path; it is given one beside the target that nobody
    // else has, and the target takes its name only once the workbook is whole.
    QString gecici;
    {
        // Opening creates the file and so reserves its name; with auto-removal off it outlasts
        // this block. From here on each failing exit has to remove `gecici` itself. Being in the
        // target's folder, it can later be renamed without a copy across disks.
        QTemporaryFile t(bilgi.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(bilgi.fileName())));
        t.setAutoRemove(false);
        if (!t.open())
            throw db::Error(yazmaHatasi(yol, t.errorString()));
        gecici = t.fileName();
    }
    const QByteArray geciciYol = QFile::encodeName(gecici);
    // Rows are written in order and kept out of memory.
    lxw_workbook_options secenek{};
    secenek.constant_memory = LXW_TRUE;
    lxw_workbook* kitap = workbook_new_opt(geciciYol.constData(), &secenek);
    if (!kitap) {
        QFile::remove(gecici);
        throw db::Error(yazmaHatasi(yol, QStringLiteral("çalışma kitabı açılamadı")));
    }
    // Excel allows a sheet name at most 31 characters.
    const QByteArray ad = sayfaAdi.left(31).toUtf8();
    lxw_worksheet* sayfa = workbook_add_worksheet(kitap, ad.constData());
    lxw_format* kalin = workbook_add_format(kitap);
    format_set_bold(kalin);
    lxw_format* gun = workbook_add_format(kitap);
    // A date cell holds a plain day number; this format is what makes it show as a date.
    format_set_num_format(gun, "dd.mm.yyyy");
    lxw_error hata = LXW_NO_ERROR;
    // Keeps the first error, the one the message will give; later ones do not replace it.
    const auto dene = [&](lxw_error e) {
        if (hata == LXW_NO_ERROR && e != LXW_NO_ERROR)
            hata = e;
    };
    // Column widths come before the rows in this mode: from the headers and the first
    // rows.
    for (int c = 0; c < tablo.basliklar.size(); ++c) {
        // Width is the longest text plus 2, held between 10 and 60, judged on at most 200 rows. A
        // lone heading "Raf" gives 5 and so 10; a title of 75 characters gives 77 and so 60.
        int g = std::max(10, static_cast<int>(tablo.basliklar[c].size()) + 2);
        for (int r = 0; r < std::min(tablo.satirSayisi, 200); ++r)
            g = std::max(g, static_cast<int>(tablo.deger(r, c).toString().size()) + 2);
        worksheet_set_column(sayfa, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             std::min(g, 60), nullptr);
    }
    for (int c = 0; c < tablo.basliklar.size(); ++c)
        dene(worksheet_write_string(sayfa, 0, static_cast<lxw_col_t>(c),
                                    tablo.basliklar[c].toUtf8().constData(), kalin));
    // The headings hold sheet row 0, so data row r lands on r + 1. The first error ends the loop,
    // but the workbook still has to be closed below.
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
            dene(worksheet_write_string(sayfa, satir, sutun, s.toUtf8().constData(), nullptr));
        }
    }
    // Closing writes the workbook out and frees it with its sheet and formats, so it runs after an
    // error as well, and none of those pointers may be used afterwards.
    const lxw_error kapanis = workbook_close(kitap);
    if (hata == LXW_NO_ERROR)
        hata = kapanis;
    if (hata != LXW_NO_ERROR) {
        QFile::remove(gecici);
        throw db::Error(yazmaHatasi(yol, QString::fromUtf8(lxw_strerror(hata))));
    }
    // QFile::rename does not replace an existing file, so the old one is removed first. Up to this
    // step it has not been touched.
    if (QFile::exists(yol) && !QFile::remove(yol)) {
        QFile::remove(gecici);
        throw db::Error(yazmaHatasi(yol, QStringLiteral("var olan dosya değiştirilemedi")));
    }
    if (!QFile::rename(gecici, yol)) {
        QFile::remove(gecici);
        throw db::Error(yazmaHatasi(yol, QStringLiteral("dosya adı verilemedi")));
    }
}

// The ending is compared without regard to case, so LISTE.CSV is a .csv too. A name with another
// ending, or none, gets workbook content under the name as given.
void yaz(const QString& yol, const Tablo& tablo) {
    if (yol.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        csvYaz(yol, tablo);
    else
        xlsxYaz(yol, tablo);
}

} // namespace disa
