// Writes book labels or member cards of the library in the current folder to a new PDF,
// for a batch printed by a script or a scheduled job: no display needed.
#include "data/Unit2.h"
#include "data/sema.h"
#include "data/tarih.h"
#include "library/etiket.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/dosya/hedef.h"
#include "print/etiket_baski.h"
#include "tools/kutuphane_ac.h"
#include "tools/secenekler.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

namespace {

using secenekler::kHata;
using secenekler::kVarOlan;
using secenekler::var;

// "42", "1-50", "hepsi": the numbers a print takes, nothing for all; a mistake is
// said in `hata`.
bool araligiOku(const QString& metin, etiket::Secim& secim, QString& hata) {
    // Surrounding blanks are dropped for matching only; the error texts below quote `metin` as it
    // was typed.
    const QString s = metin.trimmed();
    // `secim` is left as the caller made it, so no number limit is set. Case does not matter:
    // "Hepsi" is taken as well.
    if (s.compare(QLatin1String("hepsi"), Qt::CaseInsensitive) == 0)
        return true;
    // One number, or two joined by a hyphen with optional blanks around it, so "1 - 50" matches
    // and "-5" or "1-" does not. Ten digits at most keep each number within qint64, so toLongLong
    // cannot overflow.
    static const QRegularExpression bicim(QStringLiteral("^(\\d{1,10})(?:\\s*-\\s*(\\d{1,10}))?$"));
    const QRegularExpressionMatch m = bicim.match(s);
    // `tamam2` starts true because a single number has no second part to convert and would
    // otherwise be refused; `tamam1` starts false so that a failed match counts as a mistake.
    bool tamam1 = false, tamam2 = true;
    const qint64 bas = m.hasMatch() ? m.captured(1).toLongLong(&tamam1) : 0;
    // Without a second number the range ends where it starts: "42" becomes 42 to 42.
    const qint64 son = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toLongLong(&tamam2) : bas;
    // Ten digits can still exceed int, which is what `secim` is given below. "3000000000" matches
    // the pattern but is refused here, before the casts.
    if (!m.hasMatch() || !tamam1 || !tamam2 || bas > 2147483647 || son > 2147483647) {
        hata = QStringLiteral("\"%1\" bir numara aralığı değil: tek numara (42), aralık (1-50) ya "
                              "da hepsi yazın.")
                   .arg(metin);
        return false;
    }
    // For "50-1" `bas` is 50 and `son` is 1, so the message suggests the swapped form "1-50".
    // Equal ends pass as a range of one.
    if (bas > son) {
        hata = QStringLiteral("Aralık \"%1\" geriye doğru: küçük numarayı önce yazın (%2-%3).")
                   .arg(metin)
                   .arg(son)
                   .arg(bas);
        return false;
    }
    secim.bas = static_cast<int>(bas);
    secim.son = static_cast<int>(son);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A scheduled job has no display; nothing here opens a window.
    araclar::ekransizHazirla();
    // Qt picks its platform plugin while this object is built, so the display setup above has to
    // come first.
    QGuiApplication app(argc, argv);
    secenekler::Ayristirici secenek(
        QStringLiteral("kutuphane-etiket"),
        QStringLiteral(
            "Bulunulan klasördeki kütüphanenin (db.mdb ya da db.baglanti) kitap etiketlerini\n"
            "ya da üye kartlarını yeni bir PDF dosyasına yazar. Kitabın kodu numarasıdır\n"
            "(000042), üye kartınınki U ile numarası (U000042).\n"
            "Örnekler: kutuphane-etiket --kitaplar 1-50 --sayfa 3x8 --baslangic 5 etiket.pdf\n"
            "          kutuphane-etiket --uyeler 1-10 kart.pdf\n"));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("kitaplar"),
        QStringLiteral("bu kitapların etiketleri: tek numara (42), aralık (1-50) ya da hepsi"),
        QStringLiteral("SECIM")));
    secenek.secenekEkle(
        QCommandLineOption(QStringLiteral("uyeler"),
                           QStringLiteral("bu üyelerin kartları: tek numara, aralık ya da hepsi"),
                           QStringLiteral("SECIM")));
    secenek.secenekEkle(
        QCommandLineOption(QStringLiteral("kategori"),
                           QStringLiteral("yalnızca bu kategorideki kitaplar (--kitaplar "
                                          "verilmezse bu kategorinin bütün kitapları)"),
                           QStringLiteral("NO")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("tarihten"),
        QStringLiteral(
            "yalnızca bu günden (GG.AA.YYYY) beri girilen kitaplar ya da kaydolan üyeler"),
        QStringLiteral("TARIH")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("sayfa"),
        QStringLiteral("etiket sayfası (--sayfalar listeler; kitaplar için 3x8, üyeler için "
                       "kart-2x5 kullanılır)"),
        QStringLiteral("AD")));
    secenek.secenekEkle(QCommandLineOption(
        QStringLiteral("baslangic"),
        QStringLiteral("yarısı kullanılmış sayfada ilk basılacak etiket, satır satır sayılarak "
                       "(3x8'de 5 = 2. satır, 2. sütun; verilmezse 1)"),
        QStringLiteral("SIRA")));
    secenek.secenekEkle(
        QCommandLineOption(QStringLiteral("sayfalar"),
                           QStringLiteral("etiket sayfalarını adları ve ölçüleriyle listeler")));
    // Looked up in the raw arguments because the parser must know whether HEDEF is expected before
    // it runs: a listing takes no target file, a print does.
    const bool liste = app.arguments().contains(QStringLiteral("--sayfalar"));
    if (!liste)
        secenek.konumsalEkle(QStringLiteral("HEDEF"),
                             QStringLiteral("yazılacak yeni PDF dosyası (var olan bir dosyanın "
                                            "üzerine yazılmaz)"));
    // A value here is an exit code and ends the program; an empty result means the options were
    // read and the run goes on.
    if (const auto cikis = secenek.ayristir(app.arguments()))
        return *cikis;

    if (liste) {
        if (secenek.verildi(QStringLiteral("kitaplar")) ||
            secenek.verildi(QStringLiteral("uyeler")))
            return secenek.hata(QStringLiteral("--sayfalar yalnız kullanılır: yalnızca sayfaları "
                                               "listeler, etiket yazmaz."));
        try {
            // The sheets are asked for through the library's connection, so even a plain listing
            // has to run in a library's folder.
            const auto baglanti = araclar::kutuphaneyiAc();
            // One sheet a line on standard output, name and measures split by a tab, so that a
            // script can cut the name out and pass it to --sayfa.
            for (const etiket::Sayfa& s : etiket::sayfalar(baglanti.get()))
                std::printf("%s\t%s\n", qPrintable(s.ad), qPrintable(s.aciklama()));
            std::fflush(stdout);
        } catch (const db::Error& e) {
            secenekler::yaz(QStringLiteral("Sayfalar okunamadı: %1\n").arg(e.message()));
            return kHata;
        }
        return 0;
    }

    // --kategori alone is enough to choose books, so giving it together with --uyeler is refused
    // below like --kitaplar with --uyeler.
    const bool kitap =
        secenek.verildi(QStringLiteral("kitaplar")) || secenek.verildi(QStringLiteral("kategori"));
    const bool uye = secenek.verildi(QStringLiteral("uyeler"));
    if (kitap && uye)
        return secenek.hata(
            QStringLiteral("Kitap etiketleri ile üye kartları aynı dosyaya "
                           "yazılmaz: --kitaplar (ya da --kategori) ile --uyeler'den "
                           "yalnız birini verin."));
    if (!kitap && !uye)
        return secenek.hata(QStringLiteral("Ne yazılacağı verilmedi: --kitaplar, --kategori ya da "
                                           "--uyeler verin."));
    const etiket::Kip kip = kitap ? etiket::Kip::Kitap : etiket::Kip::Uye;
    // Starts with its defaults; each option given below sets its own field, and a field whose
    // option is missing keeps its default.
    etiket::Secim secim;
    QString hata;
    const QString aralik =
        secenek.deger(kitap ? QStringLiteral("kitaplar") : QStringLiteral("uyeler"));
    // With only --kategori 3, `kitap` is true but there is no range to read. The verildi test
    // skips araligiOku then, which would refuse an empty text, and the numbers stay unlimited
    // within the category.
    if (!aralik.isNull() &&
        secenek.verildi(kitap ? QStringLiteral("kitaplar") : QStringLiteral("uyeler")) &&
        !araligiOku(aralik, secim, hata))
        return secenek.hata(hata);
    if (secenek.verildi(QStringLiteral("kategori"))) {
        bool tamam = false;
        // `tamam` turns false for a text that is not a whole number and for one too large for int.
        const int no = secenek.deger(QStringLiteral("kategori")).trimmed().toInt(&tamam);
        if (!tamam)
            return secenek.hata(QStringLiteral("--kategori bir kategori numarası ister (\"%1\" "
                                               "değil).")
                                    .arg(secenek.deger(QStringLiteral("kategori"))));
        secim.kategori = no;
    }
    if (secenek.verildi(QStringLiteral("tarihten"))) {
        // An unreadable date arrives as a db::Error; caught here it becomes a usage error about
        // the option, before the library is opened.
        try {
            secim.tarihten = tarih::coz(secenek.deger(QStringLiteral("tarihten")));
        } catch (const db::Error&) {
            return secenek.hata(QStringLiteral("--tarihten bir tarih ister, GG.AA.YYYY biçiminde "
                                               "(\"%1\" değil).")
                                    .arg(secenek.deger(QStringLiteral("tarihten"))));
        }
    }
    int baslangic = 1;
    if (secenek.verildi(QStringLiteral("baslangic"))) {
        bool tamam = false;
        // Counted from 1, row by row: 5 on a sheet of three columns leaves four places empty, the
        // whole first row and the first of the second. Only the lower bound is checked here, since
        // the sheet is not looked up yet.
        baslangic = secenek.deger(QStringLiteral("baslangic")).trimmed().toInt(&tamam);
        if (!tamam || baslangic < 1)
            return secenek.hata(QStringLiteral("--baslangic 1 ya da daha büyük bir sıra ister "
                                               "(\"%1\" değil).")
                                    .arg(secenek.deger(QStringLiteral("baslangic"))));
    }
    const QString sayfaAdi = secenek.verildi(QStringLiteral("sayfa"))
                                 ? secenek.deger(QStringLiteral("sayfa"))
                                 : (kitap ? QStringLiteral("3x8") : QStringLiteral("kart-2x5"));
    // constFirst needs a non-empty list. HEDEF was registered above because this is not a listing,
    // and this line relies on ayristir having ended the run when it is absent.
    const QString hedef = secenek.konumsallar().constFirst();
    // Checked before the library is opened, so a taken name costs no work. It does not replace the
    // check at yerlestir, because the file can appear in between.
    if (var(hedef)) {
        secenekler::yaz(
            QStringLiteral("%1 zaten var; etiket yazılmadı, var olan dosyaya dokunulmadı.\n")
                .arg(hedef));
        return kVarOlan;
    }

    try {
        const auto baglanti = araclar::kutuphaneyiAc();
        // An unknown name gives an empty result, answered with the names that do exist; `sayfa`
        // may be dereferenced only after this test.
        const auto sayfa = etiket::sayfaBul(baglanti.get(), sayfaAdi);
        if (!sayfa) {
            QStringList adlar;
            for (const etiket::Sayfa& s : etiket::sayfalar(baglanti.get()))
                adlar << s.ad;
            secenekler::yaz(QStringLiteral("\"%1\" adında bir etiket sayfası yok. Sayfalar: %2 "
                                           "(ölçüleri için --sayfalar).\n")
                                .arg(sayfaAdi, adlar.join(QStringLiteral(", "))));
            return kHata;
        }
        // The labels are prepared before `yer` exists, so an error in the selection or the
        // starting place comes before any step that concerns the target file.
        const etiket::Baski baski =
            etiket::baskiHazirla(baglanti.get(), kip, *sayfa, baslangic, secim);
        dosya::Hedef yer(hedef);
        // The print writes to the path handed to it, not to `hedef` by name; the finished PDF gets
        // its final name only in yerlestir.
        secenekler::pdfYaz(yer, [&](const QString& yol) { baski.pdfYaz(yol); });
        secenekler::durak(QStringLiteral("yerlestirmeden-once"));
        // Another run may have written the same name meanwhile: its file stays.
        if (yer.yerlestir() == dosya::Hedef::Sonuc::VarOlan) {
            secenekler::yaz(QStringLiteral("%1 bu arada başka bir çalışmayla yazıldı; etiket "
                                           "yazılmadı, o dosyaya dokunulmadı.\n")
                                .arg(hedef));
            return kVarOlan;
        }
        // The last two values are the codes of the first and the last label in the print's own
        // order, such as 000001–000050. Reading them needs at least one label in `baski`.
        secenekler::yaz(
            QStringLiteral("%1 %2 yazıldı: %3 (\"%4\" sayfası, %5. etiketten başlayarak, %6 "
                           "sayfa; %7–%8).\n")
                .arg(baski.etiketSayisi())
                .arg(kitap ? QStringLiteral("kitap etiketi") : QStringLiteral("üye kartı"), hedef,
                     sayfa->ad)
                .arg(baslangic)
                .arg(baski.sayfaSayisi())
                .arg(baski.etiket(0).kod, baski.etiket(baski.etiketSayisi() - 1).kod));
    } catch (const db::Error& e) {
        // Reached by a db::Error from opening the library, preparing the labels, writing the PDF
        // or placing it. The usage errors above have already returned by then.
        secenekler::yaz(QStringLiteral("Etiket yazılmadı: %1\n").arg(e.message()));
        return kHata;
    }
    return 0;
}
