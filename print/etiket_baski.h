#pragma once

// Book labels and member cards laid out on a label sheet and drawn through the report
// layer: one implementation for the label window and kutuphane-etiket.

#include "library/etiket.h"
#include "platform/report/report.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace etiket {

// Millimetres per module of the barcodes: a common desk scanner reads 0.25 mm and up.
constexpr double kModul = 0.33;
constexpr double kEnDarModul = 0.25;

// One label as it is printed: its code and its lines of text, top to bottom.
struct Etiket {
    QString kod;          // "000042", "U000042": the barcode and the text under it
    QStringList satirlar; // as given; cut with "…" where they do not fit
};

// A print: labels from a start position on; checked when made.
class Baski {
public:
    // Refuses (a Turkish db::Error, nothing drawn) an unusable sheet, a start position
    // outside the sheet, no rows, and a label too small for its barcode.
    Baski(Kip kip, Sayfa sayfa, int baslangic, const QString& kutuphane,
          const std::vector<Kitap>& kitaplar, const std::vector<Uye>& uyeler);

    Kip kip() const { return kip_; }
    const Sayfa& sayfa() const { return sayfa_; }
    int baslangic() const { return baslangic_; }
    int etiketSayisi() const { return static_cast<int>(etiketler_.size()); }
    int sayfaSayisi() const;
    const Etiket& etiket(int i) const { return etiketler_.at(i); }

    // Where label `i` (0 is the first printed) falls: its page (1 first) and its
    // rectangle on that page, millimetres from the top-left corner.
    int sayfasi(int i) const;
    QRectF yeri(int i) const;

    // Draws one page (1..sayfaSayisi()) on any device, millimetres by its resolution.
    void ciz(QPainter& painter, int sayfa) const;
    report::Pages sayfalar() const;

    // Writes the print as a PDF: whole or not at all (a failure is a db::Error).
    void pdfYaz(const QString& yol) const;

private:
    void etiketCiz(QPainter& painter, const Etiket& e, const QRectF& mm) const;
    void kesimIzleri(QPainter& painter) const;

    Kip kip_;
    Sayfa sayfa_;
    int baslangic_;
    QString kutuphane_;
    std::vector<Etiket> etiketler_;
};

// The print for a selection: reads the rows and the library's name through
// `baglanti`, then makes the print (refused as above; "no rows" names the selection).
Baski baskiHazirla(db::Connection* baglanti, Kip kip, const Sayfa& sayfa, int baslangic,
                   const Secim& secim);

} // namespace etiket
