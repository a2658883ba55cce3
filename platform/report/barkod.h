#pragma once

// Code 128 symbols drawn as vectors at their true size: each bar a filled rectangle on
// the painter, never a scaled picture, so a PDF or a printer keeps the exact widths.

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace report {

class Barkod {
public:
    // Light modules kept clear on each side of the bars; scanners need at least 10.
    static constexpr int kSessizBolge = 10;

    // Encodes `veri` (printable ASCII) as Code 128; anything the encoder refuses is a
    // db::Error naming the text.
    explicit Barkod(const QString& veri);

    QString veri() const { return veri_; }
    // Width of the bars in modules, without the quiet zones.
    int modul() const { return modul_; }
    // Width in millimetres at `modulMm` per module, with both quiet zones.
    double genislik(double modulMm) const { return (modul_ + 2 * kSessizBolge) * modulMm; }

    // The dark bars as (first module, width in modules), left to right.
    struct Cubuk {
        double bas;
        double en;
    };
    const std::vector<Cubuk>& cubuklar() const { return cubuklar_; }

    // Fills the bars in black inside `alan`, in the painter's units: the quiet zones
    // are the left and right ends of `alan`, `kSessizBolge` modules each, and the bars
    // span its whole height. Nothing else is painted (the zones stay as they are).
    void ciz(QPainter& painter, const QRectF& alan) const;

private:
    QString veri_;
    int modul_ = 0;
    std::vector<Cubuk> cubuklar_;
};

} // namespace report
