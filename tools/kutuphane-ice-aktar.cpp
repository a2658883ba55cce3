// Brings books or members in from a spreadsheet into the library of the current
// folder, with the rules of the import window: the same fates, one transaction.
#include "data/Unit2.h"
#include "files/ice_aktar.h"
#include "files/tablo_oku.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "tools/secenekler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

using secenekler::kHata;
// Further refused rows are not listed but summed up in one closing line.
constexpr int kEnCokNeden = 20; // refused rows listed by a preview

using secenekler::yaz;

// Always the Turkish form, whatever the system's locale is: 12500 is written "12.500".
QString sayi(int n) {
    return QLocale(QLocale::Turkish).toString(n);
}

// Used for the preview and for the result of a real import alike, so both show their counts in the
// same form. The member `o.sayi` counts the rows of a fate, while the free function `sayi` formats
// that count.
void sayilariYaz(const iceaktar::Onizleme& o) {
    using iceaktar::Akibet;
    // The list fixes the order of the lines, and a fate with no rows is still printed, with 0.
    for (const Akibet a :
         {Akibet::Yeni, Akibet::DosyadaTekrar, Akibet::KutuphanedeVar, Akibet::Reddedildi})
        yaz(QStringLiteral("  %1: %2\n").arg(iceaktar::akibetAdi(a), sayi(o.sayi(a))));
    if (!o.yeniKategoriler.isEmpty())
        yaz(QStringLiteral("  Eklenecek yeni kategoriler: %1\n")
                .arg(o.yeniKategoriler.join(QStringLiteral(", "))));
}

// The encodings --kodlama takes, by the names people write them.
std::optional<tablo::Kodlama> kodlamaCoz(const QString& ad) {
    const QString a = ad.trimmed().toLower();
    // Empty means automatic, so main can pass the option's value without first asking whether it
    // was given.
    if (a.isEmpty() || a == QLatin1String("otomatik"))
        return tablo::Kodlama::Otomatik;
    if (a == QLatin1String("utf-8") || a == QLatin1String("utf8"))
        return tablo::Kodlama::Utf8;
    if (a == QLatin1String("windows-1254") || a == QLatin1String("cp1254"))
        return tablo::Kodlama::Windows1254;
    // An unknown name is not taken for automatic: main turns the empty result into a usage error
    // that quotes the name.
    return std::nullopt;
}

} // namespace

// Control runs from the cheapest check to the costliest: options, then the spreadsheet and its
// columns, then the library, and last the preview or the import. A file that cannot be read stops
// the run before the library is opened.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    secenekler::Ayristirici secenek(
        QStringLiteral("kutuphane-ice-aktar"),
        QStringLiteral(
            "Bir .xlsx ya da .csv dosyasındaki kitapları ya da üyeleri bulunulan klasördeki\n"
            "kütüphaneye (db.mdb ya da db.baglanti'nın gösterdiği sunucu) ekler. Sütunlar\n"
            "başlıklarından tanınır; satırların hepsi tek seferde yazılır ya da hiçbiri.\n"
            "Dosyada ya da kütüphanede zaten olan kitaplar ve üyeler atlanır.\n"));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("kitaplar"), QStringLiteral("kitapların listesi"), QStringLiteral("DOSYA")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("uyeler"), QStringLiteral("üyelerin listesi"), QStringLiteral("DOSYA")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("sayfa"),
        QStringLiteral("çalışma kitabının okunacak sayfası, adıyla ya da 1'den başlayan "
                       "numarasıyla (verilmezse gizli olmayan ilk sayfa)"),
        QStringLiteral("SAYFA")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("kodlama"),
        QStringLiteral(".csv dosyasının kodlaması: utf-8 ya da windows-1254 (verilmezse "
                       "dosyadan anlaşılır)"),
        QStringLiteral("KODLAMA")));
    secenek.secenekEkle(
        QCommandLineOption(QStringLiteral("onizle"),
                           QStringLiteral("hiçbir şey yazmaz; her satırın ne olacağını sayar")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("kopya-ekle"),
        QStringLiteral("dosyada ya da kütüphanede zaten olan kitabı ya da üyeyi atlamaz, "
                       "yeni bir kopya olarak ekler")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("yeni-kategoriler"),
        QStringLiteral("kütüphanede olmayan kategori adlarını yeni kategori olarak ekler")));
    if (const auto cikis = secenek.ayristir(app.arguments()))
        return *cikis;
    const bool kitaplar = secenek.verildi(QStringLiteral("kitaplar"));
    const bool uyeler = secenek.verildi(QStringLiteral("uyeler"));
    // The two are equal when both or neither were given, and both cases are mistakes.
    if (kitaplar == uyeler)
        return secenek.hata(QStringLiteral("--kitaplar DOSYA ya da --uyeler DOSYA seçeneklerinden "
                                           "biri (yalnızca biri) verilmeli."));
    const iceaktar::Tur tur = kitaplar ? iceaktar::Tur::Kitap : iceaktar::Tur::Uye;
    const QString dosya =
        secenek.deger(kitaplar ? QStringLiteral("kitaplar") : QStringLiteral("uyeler"));
    // The same settings go to the preview and to the import, so --onizle counts with the options
    // the real run would use.
    iceaktar::Secenekler ayar;
    ayar.kopyaEkle = secenek.verildi(QStringLiteral("kopya-ekle"));
    ayar.yeniKategoriler = secenek.verildi(QStringLiteral("yeni-kategoriler"));
    const bool onizle = secenek.verildi(QStringLiteral("onizle"));
    if (ayar.yeniKategoriler && !kitaplar)
        return secenek.hata(QStringLiteral("--yeni-kategoriler yalnızca --kitaplar ile verilir."));
    const std::optional<tablo::Kodlama> kodlama =
        kodlamaCoz(secenek.deger(QStringLiteral("kodlama")));
    if (!kodlama)
        return secenek.hata(QStringLiteral("--kodlama için \"%1\" bilinmiyor; utf-8 ya da "
                                           "windows-1254 verin.")
                                .arg(secenek.deger(QStringLiteral("kodlama"))));

    try {
        const QString secilen = secenek.deger(QStringLiteral("sayfa"));
        // Without --sayfa the chosen text is passed on as it is, and sayfaBul settles which sheet
        // is meant. An empty result means no sheet fits, and the message then lists those the file
        // has.
        const std::optional<int> sayfa = tablo::sayfaBul(dosya, secilen);
        if (!sayfa) {
            yaz(QStringLiteral("%1 dosyasında \"%2\" diye bir sayfa yok; sayfaları: %3. Hiçbir "
                               "şey yazılmadı.\n")
                    .arg(dosya, secilen, tablo::sayfalar(dosya).join(QStringLiteral(", "))));
            return kHata;
        }
        // Declared outside the inner try because every later step uses it. It shares its name with
        // the namespace `tablo`; a name before :: is never looked up as a variable, so `tablo::`
        // still means the namespace.
        iceaktar::Tablo tablo;
        try {
            tablo = iceaktar::ayir(tablo::oku(dosya, *sayfa, *kodlama), tur);
        } catch (const tablo::KodlamaHatasi& e) {
            yaz(QStringLiteral("Hiçbir şey yazılmadı: %1 Dosyanın kodlamasını --kodlama utf-8 ya "
                               "da --kodlama windows-1254 ile verin.\n")
                    .arg(e.message()));
            return kHata;
        }
        // One entry for each column of the file: the index of its field in `alanAdlari`, or a
        // negative number for a column not taken. With 0, -1, 2 the second column is reported as
        // "alınmadı" and the third under alanAdlari[2].
        const std::vector<int> eslesme = iceaktar::eslestir(tablo.basliklar, tur);
        const QStringList alanAdlari = iceaktar::alanAdlari(tur);
        // The encoding the reader used; one the user chose is the one used.
        QString kodlamaAdi = tablo.kodlama;
        // When the table names no encoding, the one given with --kodlama is shown. For an .xlsx
        // file it is left out, since that option is about .csv text; with nothing to name, the
        // line has no encoding part.
        if (kodlamaAdi.isEmpty() && *kodlama != tablo::Kodlama::Otomatik &&
            QFileInfo(dosya).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
            kodlamaAdi = tablo::kodlamaAdi(*kodlama);
        yaz(QStringLiteral("%1, sayfa \"%2\"%3: başlık %4. satırda, altında %5 satır.\n")
                .arg(QFileInfo(dosya).fileName(), tablo.sayfa,
                     kodlamaAdi.isEmpty() ? QString()
                                          : QStringLiteral(", kodlama %1").arg(kodlamaAdi))
                .arg(tablo.baslikSatiri)
                .arg(sayi(static_cast<int>(tablo.satirlar.size()))));
        for (std::size_t c = 0; c < eslesme.size(); ++c)
            yaz(QStringLiteral("  Sütun \"%1\": %2\n")
                    .arg(tablo.basliklar[static_cast<qsizetype>(c)],
                         eslesme[c] < 0 ? QStringLiteral("alınmadı") : alanAdlari[eslesme[c]]));
        // A field the file lacks is said every time, with what it gets instead.
        for (const QString& eksik : iceaktar::eksikAlanlar(tur, eslesme))
            yaz(QStringLiteral("  Dosyada olmayan alan: %1\n").arg(eksik));

        // Despite the variable's name this is a file name, relative to the current folder, and so
        // the program has to be started in the library's folder.
        const QString klasor = QStringLiteral("db.mdb");
        db::Connection baglanti;
        // When there is connection information the server is used and db.mdb is not looked for;
        // the file matters only in the other branch.
        const std::optional<QString> sunucu = baglantiBilgisi(klasor);
        if (sunucu) {
            baglanti.OpenServer(*sunucu);
        } else {
            if (!QFileInfo::exists(klasor)) {
                yaz(QStringLiteral("Bu klasörde db.mdb yok; kütüphanenin klasöründe çalıştırın. "
                                   "Hiçbir şey yazılmadı.\n"));
                return kHata;
            }
            try {
                baglanti.Open(klasor, bagTablolari());
            } catch (const db::FileRefused& e) {
                const QString ne = dosyaIcinYapilacak(e.kind());
                yaz(QStringLiteral("Hiçbir şey yazılmadı: %1%2\n")
                        .arg(e.message(), ne.isEmpty() ? QString() : QLatin1Char(' ') + ne));
                return kHata;
            }
        }

        // The preview ends inside this block with 0, even if rows were refused, and so never
        // reaches iceaktar::yaz.
        if (onizle) {
            const iceaktar::Onizleme o = iceaktar::onizle(&baglanti, tur, tablo, eslesme, ayar);
            yaz(QStringLiteral("Önizleme (hiçbir şey yazılmadı):\n"));
            sayilariYaz(o);
            int yazilan = 0;
            // The same index reads `o.satirlar` and `tablo.satirlar`, so the preview must hold one
            // entry for each table row, in the same order. Rows with another fate are passed over
            // without counting towards the limit.
            for (std::size_t i = 0; i < o.satirlar.size() && yazilan < kEnCokNeden; ++i) {
                if (o.satirlar[i].akibet != iceaktar::Akibet::Reddedildi)
                    continue;
                // The number is the one the row carries in the table, not the loop index.
                yaz(QStringLiteral("  Satır %1: %2\n")
                        .arg(tablo.satirlar[i].numara)
                        .arg(o.satirlar[i].neden));
                ++yazilan;
            }
            // With 23 refused rows, 20 are listed and this line says 3 more; with exactly 20 it is
            // not printed.
            if (o.sayi(iceaktar::Akibet::Reddedildi) > yazilan)
                yaz(QStringLiteral("  … ve %1 reddedilen satır daha.\n")
                        .arg(sayi(o.sayi(iceaktar::Akibet::Reddedildi) - yazilan)));
            return 0;
        }

        // The qualified name is the import; plain `yaz` in this file prints a message. The result
        // brings its own preview, whose counts and row fates are used below.
        const iceaktar::Sonuc sonuc = iceaktar::yaz(&baglanti, tur, tablo, eslesme, ayar);
        const QString ne = kitaplar ? QStringLiteral("kitap") : QStringLiteral("üye");
        yaz(QStringLiteral("Yazıldı:\n"));
        sayilariYaz(sonuc.onizleme);
        // All six values go into one arg call, which fills the places in a single pass. The last
        // is empty when no category was added, so the sentence then ends after the refused rows.
        yaz(QStringLiteral("%1 %2 eklendi (%3 tanesi kopya olarak), %4 tekrar atlandı, %5 satır "
                           "reddedildi%6.\n")
                .arg(
                    sayi(sonuc.eklenen), ne, sayi(sonuc.kopya), sayi(sonuc.atlanan),
                    sayi(sonuc.reddedilen),
                    sonuc.yeniKategori
                        ? QStringLiteral("; %1 yeni kategori eklendi").arg(sayi(sonuc.yeniKategori))
                        : QString()));
        if (sonuc.reddedilen > 0) {
            // Has its own handler because the outer one would say that nothing was written and
            // return kHata, although the rows are already in the library.
            try {
                // The list's name is derived from the source file's name, and the message shows
                // the path that reddedilenleriYaz returns.
                const QString red = iceaktar::reddedilenleriYaz(iceaktar::reddedilenDosyasi(dosya),
                                                                tablo, sonuc.onizleme);
                yaz(QStringLiteral("Reddedilen satırlar ve nedenleri: %1\n")
                        .arg(QDir::toNativeSeparators(red)));
            } catch (const db::Error& e) {
                // The import itself is in the library; only the list of refusals is missing.
                yaz(QStringLiteral("Reddedilen satırların listesi yazılamadı: %1\n")
                        .arg(e.message()));
            }
        }
        // Refused rows, or a list of them that could not be written, do not change the exit code;
        // a script has to read the output to learn of them.
        return 0;
    } catch (const db::Error& e) {
        // This message holds for an error from iceaktar::yaz only as long as that call leaves
        // nothing behind when it throws; keep later steps that can throw out of its reach.
        yaz(QStringLiteral("Hiçbir şey yazılmadı: %1\n").arg(e.message()));
        return kHata;
    }
}
