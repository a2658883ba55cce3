// Draws the program's two small pictures with QPainter and saves them as JPEG.
//
// Usage: resim-ciz <folder>
// Writes <folder>/anasayfa.jpg (111 x 111) and <folder>/arama.jpg (107 x 96).
//
// The artwork is generated rather than stored so that it stays our own and can
// be regenerated or tweaked from source at any time.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr int kJpegQuality = 90;

const QColor kSkin(0xf2, 0xc4, 0x9b);
const QColor kSkinShade(0xd9, 0xa5, 0x7a);
const QColor kOutline(0x4a, 0x33, 0x28);

QPolygonF polygon(std::initializer_list<QPointF> points) {
    return QPolygonF(QList<QPointF>(points));
}

// A thin dark outline keeps the shapes readable at these tiny sizes.
void setFill(QPainter& p, const QBrush& brush, qreal outline = 0.8) {
    p.setBrush(brush);
    if (outline > 0)
        p.setPen(QPen(kOutline, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
}

// Eyes and a smile; every face in both pictures shares this so they match.
void drawFace(QPainter& p, QPointF centre, qreal r, qreal lookDown = 0) {
    const qreal eyeY = centre.y() + r * (0.05 + lookDown);
    const qreal eyeDx = r * 0.38;
    const qreal eyeR = qMax<qreal>(0.9, r * 0.13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x1d, 0x16));
    p.drawEllipse(QPointF(centre.x() - eyeDx, eyeY), eyeR, eyeR * 1.15);
    p.drawEllipse(QPointF(centre.x() + eyeDx, eyeY), eyeR, eyeR * 1.15);

    // Rosy cheeks make the small faces look friendly rather than blank.
    p.setBrush(QColor(0xf0, 0x8a, 0x8a, 110));
    p.drawEllipse(QPointF(centre.x() - r * 0.6, eyeY + r * 0.3), r * 0.17, r * 0.12);
    p.drawEllipse(QPointF(centre.x() + r * 0.6, eyeY + r * 0.3), r * 0.17, r * 0.12);

    p.setBrush(Qt::NoBrush);
    p.setPen(
        QPen(QColor(0x9a, 0x3b, 0x32), qMax<qreal>(0.8, r * 0.1), Qt::SolidLine, Qt::RoundCap));
    const QRectF mouth(centre.x() - r * 0.32, eyeY + r * 0.05, r * 0.64, r * 0.45);
    p.drawArc(mouth, 200 * 16, 140 * 16);
}

// ---------------------------------------------------------------------------
// anasayfa.jpg: a man and a woman standing on a golden ring.
// ---------------------------------------------------------------------------

void drawRing(QPainter& p, const QRectF& ring, bool frontHalf) {
    // Drawn in two halves so the figures' feet sit inside the ring, which
    // reads as "standing on" it rather than floating in front of it.
    QLinearGradient gold(ring.topLeft(), ring.bottomRight());
    gold.setColorAt(0.0, QColor(0xff, 0xec, 0x9a));
    gold.setColorAt(0.35, QColor(0xe3, 0xb0, 0x2c));
    gold.setColorAt(0.6, QColor(0xb8, 0x84, 0x12));
    gold.setColorAt(1.0, QColor(0xf6, 0xd3, 0x5f));
    const int start = frontHalf ? 180 * 16 : 0;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x7a, 0x55, 0x08), 6.4, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, start, 180 * 16);
    p.setPen(QPen(QBrush(gold), 4.8, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, start, 180 * 16);
    if (frontHalf) {
        // A highlight along the front rim gives the ring a metallic look.
        p.setPen(QPen(QColor(0xff, 0xf6, 0xd0, 200), 1.0, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring.adjusted(1.2, 1.2, -1.2, -1.2), 215 * 16, 70 * 16);
    }
}

void drawMan(QPainter& p) {
    const QColor suit(0x2c, 0x34, 0x48);
    const QColor shoe(0x1b, 0x1b, 0x1f);

    // Legs first so the jacket hem overlaps them.
    setFill(p, suit);
    p.drawRect(QRectF(31.0, 64.0, 6.0, 27.0));
    p.drawRect(QRectF(39.0, 64.0, 6.0, 27.0));
    setFill(p, shoe);
    p.drawRoundedRect(QRectF(29.0, 89.5, 8.5, 3.5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(38.5, 89.5, 8.5, 3.5), 1.5, 1.5);

    // Jacket, slightly tapered at the waist.
    setFill(p, suit);
    p.drawPolygon(polygon(
        {{27.0, 38.5}, {49.0, 38.5}, {50.5, 45.0}, {47.0, 67.0}, {29.0, 67.0}, {25.5, 45.0}}));

    // Shirt front and collar, then the tie.
    setFill(p, Qt::white, 0.6);
    p.drawPolygon(polygon({{33.5, 38.5}, {42.5, 38.5}, {38.0, 52.0}}));
    setFill(p, QColor(0xb3, 0x1b, 0x2c), 0.5);
    p.drawPolygon(polygon({{37.0, 40.5}, {39.0, 40.5}, {39.8, 49.0}, {38.0, 51.5}, {36.2, 49.0}}));
    // Lapels outline the V so the suit reads as a suit, not a coat.
    p.setPen(QPen(QColor(0x55, 0x60, 0x7a), 0.8));
    p.drawLine(QPointF(33.5, 38.5), QPointF(38.0, 52.0));
    p.drawLine(QPointF(42.5, 38.5), QPointF(38.0, 52.0));

    // Left arm hangs down; right arm reaches to hold the woman's hand.
    setFill(p, suit);
    p.drawPolygon(polygon({{27.0, 39.0}, {23.0, 42.0}, {21.5, 62.0}, {26.0, 62.5}, {27.5, 46.0}}));
    p.drawPolygon(polygon({{49.0, 39.0}, {52.0, 42.0}, {56.5, 58.5}, {52.5, 60.0}, {48.5, 47.0}}));
    setFill(p, kSkin, 0.6);
    p.drawEllipse(QPointF(23.8, 64.0), 2.4, 2.6);
    p.drawEllipse(QPointF(55.2, 61.0), 2.4, 2.4);

    // Neck and head.
    setFill(p, kSkinShade, 0);
    p.drawRect(QRectF(35.8, 33.0, 4.4, 6.0));
    setFill(p, kSkin);
    p.drawEllipse(QPointF(38.0, 26.5), 7.5, 8.3);

    // Short hair with a side parting.
    setFill(p, QColor(0x3b, 0x27, 0x1c), 0.6);
    QPainterPath hair;
    hair.moveTo(30.4, 26.0);
    hair.cubicTo(29.5, 16.0, 45.5, 14.0, 45.8, 25.0);
    hair.cubicTo(44.0, 21.0, 39.0, 20.5, 35.0, 21.5);
    hair.cubicTo(33.0, 22.0, 31.5, 23.5, 30.4, 26.0);
    p.drawPath(hair);

    drawFace(p, QPointF(38.0, 27.5), 7.5);
}

void drawWoman(QPainter& p) {
    const QColor hairColour(0x8a, 0x4b, 0x22);
    const QColor dress(0xd9, 0x4f, 0x7c);
    const QColor dressShade(0xb5, 0x35, 0x61);

    // Long hair behind the head and shoulders.
    setFill(p, hairColour, 0.6);
    QPainterPath backHair;
    backHair.moveTo(64.0, 29.0);
    backHair.cubicTo(62.0, 16.0, 82.0, 16.0, 80.0, 29.0);
    backHair.cubicTo(81.0, 37.0, 83.5, 44.0, 81.5, 49.0);
    backHair.lineTo(62.5, 49.0);
    backHair.cubicTo(60.5, 44.0, 63.0, 37.0, 64.0, 29.0);
    p.drawPath(backHair);

    // Legs and shoes.
    setFill(p, kSkin, 0.6);
    p.drawRect(QRectF(67.0, 76.0, 3.6, 15.0));
    p.drawRect(QRectF(73.4, 76.0, 3.6, 15.0));
    setFill(p, dressShade, 0.6);
    p.drawRoundedRect(QRectF(65.5, 89.5, 6.0, 3.2), 1.4, 1.4);
    p.drawRoundedRect(QRectF(72.5, 89.5, 6.0, 3.2), 1.4, 1.4);

    // Arms: the left one reaches towards the man, the right one hangs.
    setFill(p, kSkin, 0.6);
    p.drawPolygon(polygon({{65.0, 41.0}, {61.5, 44.0}, {56.0, 59.0}, {58.5, 60.5}, {65.5, 48.0}}));
    p.drawPolygon(polygon({{79.0, 41.0}, {82.5, 44.0}, {84.5, 61.0}, {81.5, 61.0}, {79.5, 48.0}}));
    p.drawEllipse(QPointF(83.0, 62.5), 2.2, 2.4);

    // Dress: fitted bodice with a flared skirt.
    QLinearGradient dressGrad(QPointF(60.0, 40.0), QPointF(88.0, 78.0));
    dressGrad.setColorAt(0.0, dress.lighter(115));
    dressGrad.setColorAt(1.0, dressShade);
    setFill(p, QBrush(dressGrad));
    QPainterPath body;
    body.moveTo(65.0, 40.0);
    body.lineTo(79.0, 40.0);
    body.lineTo(77.0, 54.0);
    body.cubicTo(82.0, 62.0, 86.0, 70.0, 87.0, 78.0);
    body.quadTo(72.0, 81.0, 57.0, 78.0);
    body.cubicTo(58.0, 70.0, 62.0, 62.0, 67.0, 54.0);
    body.closeSubpath();
    p.drawPath(body);
    // A belt marks the waist so the dress shape is obvious.
    p.setPen(QPen(QColor(0xff, 0xe0, 0xea), 1.4));
    p.drawLine(QPointF(67.2, 54.0), QPointF(76.8, 54.0));

    // Neck and head.
    setFill(p, kSkinShade, 0);
    p.drawRect(QRectF(70.2, 34.0, 3.6, 6.5));
    setFill(p, kSkin);
    p.drawEllipse(QPointF(72.0, 28.5), 6.8, 7.6);

    // Fringe over the forehead.
    setFill(p, hairColour, 0.6);
    QPainterPath fringe;
    fringe.moveTo(65.0, 28.0);
    fringe.cubicTo(64.0, 18.0, 80.5, 18.0, 79.2, 28.0);
    fringe.cubicTo(76.0, 23.0, 71.0, 23.0, 68.0, 25.0);
    fringe.cubicTo(67.0, 26.0, 66.0, 27.0, 65.0, 28.0);
    p.drawPath(fringe);

    drawFace(p, QPointF(72.0, 29.5), 6.8);
}

QImage drawHomePicture() {
    QImage img(111, 111, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // A warm cream-to-sky gradient stands out softly against an olive panel.
    QLinearGradient sky(0, 0, 0, 111);
    sky.setColorAt(0.0, QColor(0xe4, 0xf1, 0xfb));
    sky.setColorAt(0.65, QColor(0xfb, 0xf6, 0xe4));
    sky.setColorAt(1.0, QColor(0xf1, 0xe3, 0xb8));
    p.fillRect(img.rect(), sky);

    // A faint glow behind the couple draws the eye to the centre.
    QRadialGradient glow(QPointF(55.5, 52.0), 50.0);
    glow.setColorAt(0.0, QColor(255, 255, 255, 170));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    const QRectF ring(10.0, 83.0, 91.0, 18.0);
    // A soft shadow inside the ring grounds the figures.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa8, 0x86, 0x30, 70));
    p.drawEllipse(ring.adjusted(8.0, 4.0, -8.0, -4.0));

    drawRing(p, ring, false);
    drawMan(p);
    drawWoman(p);
    drawRing(p, ring, true);

    p.end();
    return img;
}

// ---------------------------------------------------------------------------
// arama.jpg: two children reading one open blue book.
// ---------------------------------------------------------------------------

void drawChild(QPainter& p, QPointF head, const QColor& shirt, const QColor& hair, bool girl,
               QPointF hand) {
    const qreal r = 14.0;

    // Shoulders and body; the book will cover the lower part. The top tucks
    // under the head so there is no gap where a neck would be.
    setFill(p, shirt);
    QPainterPath body;
    body.moveTo(head.x() - 17.0, 96.0);
    body.cubicTo(head.x() - 18.0, 56.0, head.x() - 11.0, 45.0, head.x(), 45.0);
    body.cubicTo(head.x() + 11.0, 45.0, head.x() + 18.0, 56.0, head.x() + 17.0, 96.0);
    body.closeSubpath();
    p.drawPath(body);

    // The outer arm bends down to the book's edge; stroked twice to get an
    // outlined sleeve without computing its contour.
    const qreal side = hand.x() < head.x() ? -1.0 : 1.0;
    QPainterPath arm;
    arm.moveTo(head.x() + side * 13.0, 55.0);
    arm.quadTo(head.x() + side * 19.0, 66.0, hand.x() - side * 1.5, hand.y() - 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 7.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arm);
    p.setPen(QPen(shirt, 5.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arm);

    if (girl) {
        // Pigtails behind the head tell the two children apart at a glance.
        setFill(p, hair, 0.7);
        p.drawEllipse(QPointF(head.x() - r - 3.0, head.y() + 4.0), 5.0, 7.5);
        p.drawEllipse(QPointF(head.x() + r + 3.0, head.y() + 4.0), 5.0, 7.5);
        setFill(p, QColor(0x4c, 0xb8, 0x6a), 0.5);
        p.drawEllipse(QPointF(head.x() - r + 0.5, head.y() - 2.0), 2.4, 2.4);
        p.drawEllipse(QPointF(head.x() + r - 0.5, head.y() - 2.0), 2.4, 2.4);
    }

    // Ears, then the round head.
    setFill(p, kSkin, 0.7);
    if (!girl) {
        p.drawEllipse(QPointF(head.x() - r, head.y() + 2.0), 2.8, 3.5);
        p.drawEllipse(QPointF(head.x() + r, head.y() + 2.0), 2.8, 3.5);
    }
    p.drawEllipse(head, r, r);

    setFill(p, hair, 0.7);
    QPainterPath top;
    if (girl) {
        // A rounded cap of hair with a straight fringe.
        top.moveTo(head.x() - r, head.y() + 1.0);
        top.cubicTo(head.x() - r - 1.0, head.y() - r - 5.0, head.x() + r + 1.0, head.y() - r - 5.0,
                    head.x() + r, head.y() + 1.0);
        top.cubicTo(head.x() + r - 2.0, head.y() - 4.0, head.x() + 6.0, head.y() - 6.5, head.x(),
                    head.y() - 6.5);
        top.cubicTo(head.x() - 6.0, head.y() - 6.5, head.x() - r + 2.0, head.y() - 4.0,
                    head.x() - r, head.y() + 1.0);
    } else {
        // Spiky tufts read as a boy's messy hair.
        top.moveTo(head.x() - r, head.y() - 1.0);
        top.cubicTo(head.x() - r, head.y() - r - 2.0, head.x() + r, head.y() - r - 2.0,
                    head.x() + r, head.y() - 1.0);
        top.lineTo(head.x() + 9.0, head.y() - 5.5);
        top.lineTo(head.x() + 5.5, head.y() - 3.0);
        top.lineTo(head.x() + 2.5, head.y() - 7.0);
        top.lineTo(head.x() - 1.5, head.y() - 4.0);
        top.lineTo(head.x() - 5.0, head.y() - 7.5);
        top.lineTo(head.x() - 8.0, head.y() - 4.0);
        top.closeSubpath();
        // A tuft sticking up on top.
        top.moveTo(head.x() - 2.0, head.y() - r + 0.5);
        top.lineTo(head.x() + 1.0, head.y() - r - 4.5);
        top.lineTo(head.x() + 3.5, head.y() - r + 1.0);
        top.closeSubpath();
    }
    p.drawPath(top);

    // Eyes look down at the book.
    drawFace(p, head, r, 0.12);
}

void drawBook(QPainter& p) {
    const QColor cover(0x1f, 0x5f, 0xc4);
    const QColor coverDark(0x15, 0x43, 0x8f);

    // The cover shows slightly around the pages, so it is drawn larger.
    setFill(p, coverDark, 0.9);
    p.drawPolygon(polygon(
        {{11.0, 63.0}, {53.5, 69.0}, {96.0, 63.0}, {98.5, 92.0}, {53.5, 95.5}, {8.5, 92.0}}));
    setFill(p, cover, 0);
    p.drawPolygon(polygon(
        {{12.3, 64.3}, {53.5, 70.3}, {94.7, 64.3}, {97.0, 90.8}, {53.5, 94.2}, {10.0, 90.8}}));

    // Pages curve down into the spine, like a book lying open.
    QLinearGradient leftShade(QPointF(17.0, 0), QPointF(53.5, 0));
    leftShade.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    leftShade.setColorAt(0.8, QColor(0xf4, 0xf1, 0xe6));
    leftShade.setColorAt(1.0, QColor(0xd2, 0xcd, 0xbd));
    QLinearGradient rightShade(QPointF(90.0, 0), QPointF(53.5, 0));
    rightShade.setStops(leftShade.stops());

    QPainterPath leftPage;
    leftPage.moveTo(17.0, 66.0);
    leftPage.quadTo(36.0, 62.0, 53.5, 70.0);
    leftPage.lineTo(53.5, 90.0);
    leftPage.quadTo(36.0, 83.0, 15.0, 88.0);
    leftPage.closeSubpath();
    QPainterPath rightPage;
    rightPage.moveTo(90.0, 66.0);
    rightPage.quadTo(71.0, 62.0, 53.5, 70.0);
    rightPage.lineTo(53.5, 90.0);
    rightPage.quadTo(71.0, 83.0, 92.0, 88.0);
    rightPage.closeSubpath();

    setFill(p, QBrush(leftShade), 0.7);
    p.drawPath(leftPage);
    setFill(p, QBrush(rightShade), 0.7);
    p.drawPath(rightPage);

    // Grey strokes stand in for lines of text.
    p.setPen(QPen(QColor(0x9a, 0xa3, 0xb5), 1.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal dy = 3.8 * i;
        QPainterPath l;
        l.moveTo(22.0, 70.5 + dy);
        l.quadTo(36.0, 67.5 + dy, 49.0, 73.0 + dy);
        p.drawPath(l);
        QPainterPath r;
        r.moveTo(85.0, 70.5 + dy);
        r.quadTo(71.0, 67.5 + dy, 58.0, 73.0 + dy);
        p.drawPath(r);
    }
}

QImage drawSearchPicture() {
    QImage img(107, 96, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF leftHand(15.0, 79.0);
    const QPointF rightHand(92.0, 79.0);
    drawChild(p, QPointF(28.0, 32.0), QColor(0xf2, 0x9b, 0x38), QColor(0x6b, 0x3e, 0x1f), false,
              leftHand);
    drawChild(p, QPointF(79.0, 32.0), QColor(0x57, 0xb8, 0x8a), QColor(0xd9, 0x7a, 0x2b), true,
              rightHand);
    drawBook(p);

    // Hands hold the outer edges of the book, so both are clearly reading it.
    setFill(p, kSkin, 0.7);
    p.drawEllipse(leftHand, 3.6, 4.2);
    p.drawEllipse(rightHand, 3.6, 4.2);

    p.end();
    return img;
}

bool save(const QImage& img, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (img.save(path, "JPEG", kJpegQuality))
        return true;
    std::fprintf(stderr, "Yazılamadı: %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // No application object: QImage and QPainter draw without a windowing
    // platform, so the tool also runs on headless build machines.
    if (argc != 2) {
        std::fprintf(stderr, "Kullanım: %s <klasör>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "Klasör oluşturulamadı: %s\n", argv[1]);
        return 1;
    }

    const bool ok = save(drawHomePicture(), dir, QStringLiteral("anasayfa.jpg")) &&
                    save(drawSearchPicture(), dir, QStringLiteral("arama.jpg"));
    return ok ? 0 : 1;
}
