/*
 * Turns a text into Code 128 bar positions once, in the constructor, and paints them at whatever
 * size is asked for later. Positions are kept in modules, so ciz() needs only its area's width to
 * scale them.
 */
#include "platform/report/barkod.h"
#include "platform/db/error.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace report {

Barkod::Barkod(const QString& veri) : veri_(veri) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sembol(ZBarcode_Create(), ZBarcode_Delete);
    if (!sembol)
        throw db::Error(QStringLiteral("Barkod için bellek ayrılamadı."));
    sembol->symbology = BARCODE_CODE128;
    // The plain text, borders and quiet zones are the caller's to place.
    sembol->show_hrt = 0;
    // Extra space here would widen the vector but not sembol->width, and upset the units per
    // module worked out below.
    sembol->whitespace_width = 0;
    sembol->border_width = 0;
    const QByteArray bayt = veri.toLatin1();
    const int sonuc =
        ZBarcode_Encode(sembol.get(), reinterpret_cast<const unsigned char*>(bayt.constData()),
                        static_cast<int>(bayt.size()));
    if (veri.isEmpty() || sonuc >= ZINT_ERROR)
        throw db::Error(QStringLiteral("\"%1\" barkoda çevrilemedi: %2")
                            .arg(veri.left(40), QString::fromLatin1(sembol->errtxt)));
    // Both widths must be positive, since the scale is their quotient and positions are divided by
    // it.
    if (ZBarcode_Buffer_Vector(sembol.get(), 0) >= ZINT_ERROR || !sembol->vector ||
        sembol->width <= 0 || sembol->vector->width <= 0)
        throw db::Error(QStringLiteral("\"%1\" barkodu çizilemedi: %2")
                            .arg(veri.left(40), QString::fromLatin1(sembol->errtxt)));
    modul_ = sembol->width;
    // The vector's units per module follow the encoder's scale; read them off the
    // symbol's own width rather than assume them.
    const double birim = sembol->vector->width / sembol->width;
    // With 57 modules and a vector 114 wide, birim is 2, so a rectangle at x 4, 2 wide, becomes a
    // bar at module 2, 1 wide.
    for (const zint_vector_rect* r = sembol->vector->rectangles; r; r = r->next)
        if (r->colour <= 0)
            cubuklar_.push_back({r->x / birim, r->width / birim});
}

void Barkod::ciz(QPainter& painter, const QRectF& alan) const {
    // For 57 modules the quiet zones make it 77: an area 154 wide gives 2 units a module, and the
    // bars start 20 in.
    const double modulEn = alan.width() / (modul_ + 2 * kSessizBolge);
    const double sol = alan.left() + kSessizBolge * modulEn;
    painter.save();
    // A pen would add an outline and thicken the bars.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const Cubuk& c : cubuklar_)
        painter.drawRect(QRectF(sol + c.bas * modulEn, alan.top(), c.en * modulEn, alan.height()));
    painter.restore();
}

} // namespace report
