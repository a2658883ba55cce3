#pragma once

// Overdue letters laid out on A4 and drawn through the report layer: one implementation
// for the admin panel and kutuphane-mektup. Each letter starts on a page of its own, its
// address inside the window of a DL envelope the sheet is folded into (folded in three);
// the members without an address are listed on the last pages.

#include "library/mektup.h"
#include "platform/report/report.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace mektup {

// The window field of a DL envelope on the folded A4 sheet, millimetres from the
// sheet's top-left corner, and the block the name and address are written in: a little
// inside it, so that a sheet moving in the envelope shows no cut line.
const QRectF kPencere(20, 45, 85, 45);
const QRectF kAdresAlani(23, 48, 79, 39);

class Baski {
public:
    // Lays the pages out; refused (a Turkish db::Error) when there is nothing to print.
    explicit Baski(Hazirlik hazirlik);

    const Hazirlik& hazirlik() const { return hazirlik_; }
    int sayfaSayisi() const { return static_cast<int>(sayfalar_.size()); }
    // The page (1 first) each letter begins on, in letter order.
    int ilkSayfasi(int mektup) const;

    // Draws one page (1..sayfaSayisi()) on any device, millimetres by its resolution.
    void ciz(QPainter& painter, int sayfa) const;
    report::Pages sayfalar() const;

    // Writes the letters as a PDF: whole or not at all (a failure is a db::Error).
    void pdfYaz(const QString& yol) const;

    // The lines the name and address are written in and the font size that fits them
    // in kAdresAlani (measured for `painter`'s device); the last line is cut with "…"
    // when even the smallest size does not fit.
    struct Adres {
        QStringList satirlar;
        double punto = 10;
    };
    static Adres adresSatirlari(const QPainter& painter, const Mektup& m);

private:
    struct Sayfa {
        int mektup = -1;      // the letter, or -1: the list of members without an address
        int ilk = 0;          // its first book (or member, on the list) on this page
        int adet = 0;         // how many on this page
        int sira = 1;         // the letter's own page number, 1 first
        bool kapanis = false; // the closing and the signature stand on this page
    };

    void mektupCiz(QPainter& p, const Sayfa& s) const;
    void listeCiz(QPainter& p, const Sayfa& s) const;

    Hazirlik hazirlik_;
    std::vector<Sayfa> sayfalar_;
    std::vector<int> mektupSayfaSayisi_;
    std::vector<int> ilkSayfa_;
};

} // namespace mektup
