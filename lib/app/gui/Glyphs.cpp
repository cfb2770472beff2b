#include "app/gui/Glyphs.h"

#include <QApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace app {

namespace {

// Every glyph is drawn on a 16-unit grid and scaled to the pixmap's size. Straight edges lie on half units,
// so a one-unit outline covers whole pixels at 16 and at 32 and stays sharp.
constexpr qreal gridSize = 16;

// A shape's colour and the darker outline that keeps it apart from the grey window and from white.
struct Ink
{
    QColor fill;
    QColor outline;
};

const Ink green{QColor(63, 174, 63), QColor(29, 94, 29)};
const Ink red{QColor(224, 60, 49), QColor(122, 20, 16)};
const Ink blue{QColor(47, 116, 208), QColor(22, 62, 120)};
const Ink amber{QColor(232, 150, 30), QColor(122, 67, 0)};
const Ink navy{QColor(58, 95, 168), QColor(26, 45, 85)};
const Ink metal{QColor(216, 221, 227), QColor(26, 45, 85)};
const Ink paper{QColor(255, 255, 255), QColor(90, 90, 90)};
const Ink fold{QColor(208, 208, 208), QColor(90, 90, 90)};
const Ink folderBack{QColor(224, 168, 32), QColor(148, 105, 12)};
const Ink folderFront{QColor(248, 214, 96), QColor(148, 105, 12)};
const Ink doorway{QColor(64, 72, 80), QColor(32, 36, 40)};
const Ink doorLeaf{QColor(184, 119, 63), QColor(92, 52, 18)};
const Ink bin{QColor(154, 167, 180), QColor(61, 72, 82)};
const Ink window{QColor(255, 255, 255), QColor(74, 85, 96)};

// Fills the shape lighter at its top than at its bottom, and outlines it.
void outlined(QPainter& painter, const QPainterPath& shape, const Ink& ink)
{
    const QRectF box = shape.boundingRect();
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, ink.fill.lighter(125));
    shade.setColorAt(1, ink.fill);
    painter.setBrush(shade);
    painter.setPen(QPen(ink.outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(shape);
}

void outlined(QPainter& painter, const QPolygonF& polygon, const Ink& ink)
{
    QPainterPath shape;
    shape.addPolygon(polygon);
    shape.closeSubpath();
    outlined(painter, shape, ink);
}

void outlined(QPainter& painter, const QRectF& rect, const Ink& ink)
{
    QPainterPath shape;
    shape.addRect(rect);
    outlined(painter, shape, ink);
}

// A line drawing turned into one shape, so that it can be filled and outlined like the others; simplified,
// so that crossing strokes get a single outline around them rather than one each.
QPainterPath strokeShape(const QPainterPath& line, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath line;
    line.addPolygon(QPolygonF(QList<QPointF>(points)));
    return line;
}

void checkMark(QPainter& painter)
{
    outlined(painter, strokeShape(polyline({{3, 8.5}, {6.5, 12}, {13, 4}}), 3), green);
}

// A ticked box: the check of "apply", told apart from the plain one of OK.
void tickedBox(QPainter& painter)
{
    outlined(painter, QRectF(2.5, 4.5, 9, 9), paper);
    outlined(painter, strokeShape(polyline({{4.5, 9}, {7, 11.5}, {13.5, 3}}), 2.6), green);
}

void cross(QPainter& painter)
{
    QPainterPath lines = polyline({{4, 4}, {12, 12}});
    lines.addPath(polyline({{12, 4}, {4, 12}}));
    outlined(painter, strokeShape(lines, 3, Qt::FlatCap), red);
}

// An open door: the way out of a form, told apart from the cross of cancel.
void door(QPainter& painter)
{
    outlined(painter, QRectF(3.5, 1.5, 9, 13), doorway);
    outlined(painter, QPolygonF({{12.5, 1.5}, {7, 0.5}, {7, 15.5}, {12.5, 14.5}}), doorLeaf);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 220, 90));
    painter.drawEllipse(QPointF(8.6, 8.5), 0.8, 0.8);
}

// A blue disc, and white ink for the mark drawn on it next.
void blueDisc(QPainter& painter, QPointF centre, qreal radius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    outlined(painter, disc, blue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
}

void questionMark(QPainter& painter)
{
    blueDisc(painter, {8, 8}, 6.5);
    QPainterPath hook;
    hook.moveTo(5.8, 6.3);
    hook.cubicTo(5.8, 3.4, 10.4, 3.4, 10.3, 6.0);
    hook.cubicTo(10.2, 7.6, 8.1, 7.8, 8.1, 9.5);
    painter.drawPath(strokeShape(hook, 1.9));
    painter.drawEllipse(QPointF(8.1, 11.9), 1.1, 1.1);
}

void letterI(QPainter& painter, QPointF centre, qreal scale)
{
    painter.drawEllipse(centre + QPointF(0, -3.1) * scale, 1.2 * scale, 1.2 * scale);
    painter.drawRect(QRectF(centre + QPointF(-1, -1) * scale, QSizeF(2, 5) * scale));
    painter.drawRect(QRectF(centre + QPointF(-2, 3.1) * scale, QSizeF(4, 1.1) * scale));
}

void information(QPainter& painter)
{
    blueDisc(painter, {8, 8}, 6.5);
    letterI(painter, {8, 7.6}, 1);
}

void arrowRight(QPainter& painter)
{
    outlined(painter,
             QPolygonF({{1.5, 5.5}, {7.5, 5.5}, {7.5, 2.5}, {14, 8}, {7.5, 13.5}, {7.5, 10.5}, {1.5, 10.5}}),
             green);
}

void floppyDisk(QPainter& painter)
{
    outlined(painter, QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}), navy);
    outlined(painter, QRectF(4.5, 1.5, 7, 5), metal);
    painter.fillRect(QRectF(9, 2.5, 1.5, 3), navy.outline);
    outlined(painter, QRectF(3.5, 8.5, 9, 6), paper);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    painter.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

// Three quarters of a circle ending in an arrowhead, turning clockwise.
void circularArrow(QPainter& painter, const Ink& ink)
{
    const QRectF circle(3, 3, 10, 10);
    const qreal start = 10; // degrees, anticlockwise from three o'clock, as QPainterPath counts them
    const qreal sweep = -290;
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, sweep);
    QPainterPath shape = strokeShape(arc, 2.6, Qt::FlatCap);

    const qreal end = (start + sweep) * std::numbers::pi / 180;
    const QPointF radial(std::cos(end), -std::sin(end));
    const QPointF along(std::sin(end), std::cos(end)); // the way a clockwise turn goes there
    const QPointF tip = arc.currentPosition();
    QPainterPath head;
    head.addPolygon(QPolygonF({tip + radial * 3, tip + along * 3.4, tip - radial * 3}));
    head.closeSubpath();
    outlined(painter, shape.united(head).simplified(), ink);
}

void reload(QPainter& painter)
{
    circularArrow(painter, blue);
}

// The reload arrow turning back.
void reset(QPainter& painter)
{
    painter.translate(gridSize, 0);
    painter.scale(-1, 1);
    circularArrow(painter, amber);
}

void folderBackWithTab(QPainter& painter)
{
    outlined(painter, QPolygonF({{1.5, 2.5}, {6, 2.5}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}}),
             folderBack);
}

void closedFolder(QPainter& painter)
{
    folderBackWithTab(painter);
    outlined(painter, QRectF(1.5, 6.5, 13, 7), folderFront);
}

void openFolder(QPainter& painter)
{
    folderBackWithTab(painter);
    outlined(painter, QRectF(3.5, 3.5, 9, 7), paper);
    outlined(painter, QPolygonF({{4, 7.5}, {15.5, 7.5}, {12.5, 13.5}, {1.5, 13.5}}), folderFront);
}

void newFolder(QPainter& painter)
{
    closedFolder(painter);
    QPainterPath plus;
    plus.setFillRule(Qt::WindingFill); // the bars' crossing is inside, not a hole
    plus.addRect(QRectF(8.5, 2.5, 7, 3));
    plus.addRect(QRectF(10.5, 0.5, 3, 7));
    outlined(painter, plus.simplified(), green);
}

void page(QPainter& painter)
{
    outlined(painter, QPolygonF({{3.5, 1.5}, {9.5, 1.5}, {13.5, 5.5}, {13.5, 14.5}, {3.5, 14.5}}), paper);
    outlined(painter, QPolygonF({{9.5, 1.5}, {9.5, 5.5}, {13.5, 5.5}}), fold);
}

// A written page with an "i" on it: details to read, told apart from the bare page and the information disc.
void pageOfDetails(QPainter& painter)
{
    page(painter);
    painter.setPen(QPen(QColor(138, 138, 138), 1));
    for (const qreal y : {4.5, 6.5, 8.5})
        painter.drawLine(QPointF(5, y), QPointF(y < 6 ? 8 : 12, y));
    blueDisc(painter, {10.5, 11.5}, 4);
    letterI(painter, {10.5, 11.3}, 0.6);
}

// A table with a header and two columns of rows.
void detailedList(QPainter& painter)
{
    outlined(painter, QRectF(1.5, 2.5, 13, 11), window);
    painter.fillRect(QRectF(2, 3, 12, 2), QColor(91, 139, 208));
    for (const qreal y : {6.5, 8.5, 10.5, 12.5}) {
        painter.setPen(QPen(QColor(70, 70, 70), 1));
        painter.drawLine(QPointF(3, y), QPointF(8, y));
        painter.setPen(QPen(QColor(150, 150, 150), 1));
        painter.drawLine(QPointF(9.5, y), QPointF(13, y));
    }
}

void trashBin(QPainter& painter)
{
    outlined(painter, QRectF(6.5, 0.5, 3, 2), bin);
    outlined(painter, QRectF(2.5, 2.5, 11, 2), bin);
    outlined(painter, QPolygonF({{3.5, 5.5}, {12.5, 5.5}, {11.5, 14.5}, {4.5, 14.5}}), bin);
    painter.setPen(QPen(bin.outline, 1));
    painter.drawLine(QPointF(6.5, 7), QPointF(6.5, 13));
    painter.drawLine(QPointF(9.5, 7), QPointF(9.5, 13));
}

using Drawing = void (*)(QPainter&);

struct PaintedGlyph
{
    QStyle::StandardPixmap glyph;
    Drawing draw;
};

constexpr std::array paintedGlyphs{
    PaintedGlyph{QStyle::SP_ArrowRight, arrowRight},
    PaintedGlyph{QStyle::SP_BrowserReload, reload},
    PaintedGlyph{QStyle::SP_DialogApplyButton, tickedBox},
    PaintedGlyph{QStyle::SP_DialogCancelButton, cross},
    PaintedGlyph{QStyle::SP_DialogCloseButton, door},
    PaintedGlyph{QStyle::SP_DialogHelpButton, questionMark},
    PaintedGlyph{QStyle::SP_DialogOkButton, checkMark},
    PaintedGlyph{QStyle::SP_DialogResetButton, reset},
    PaintedGlyph{QStyle::SP_DialogSaveButton, floppyDisk},
    PaintedGlyph{QStyle::SP_DirIcon, closedFolder},
    PaintedGlyph{QStyle::SP_DirOpenIcon, openFolder},
    PaintedGlyph{QStyle::SP_FileDialogDetailedView, detailedList},
    PaintedGlyph{QStyle::SP_FileDialogInfoView, pageOfDetails},
    PaintedGlyph{QStyle::SP_FileDialogNewFolder, newFolder},
    PaintedGlyph{QStyle::SP_FileIcon, page},
    PaintedGlyph{QStyle::SP_MessageBoxInformation, information},
    PaintedGlyph{QStyle::SP_TrashIcon, trashBin},
};

QPixmap paintedAt(int size, Drawing draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / gridSize, size / gridSize);
    draw(painter);
    return pixmap;
}

// The icons painted so far.
QHash<int, QIcon>& paintedIcons()
{
    static QHash<int, QIcon> icons;
    return icons;
}

} // namespace

QIcon glyphIcon(QStyle::StandardPixmap glyph)
{
    const auto painted = std::find_if(paintedGlyphs.begin(), paintedGlyphs.end(),
                                      [glyph](const PaintedGlyph& entry) { return entry.glyph == glyph; });
    // A glyph without a drawing of its own keeps the style's icon, slow as it is, rather than none.
    if (painted == paintedGlyphs.end())
        return QApplication::style()->standardIcon(glyph);
    QHash<int, QIcon>& icons = paintedIcons();
    auto known = icons.constFind(glyph);
    if (known != icons.constEnd())
        return *known;
    // Emptied when the application ends: pixmaps must not outlive it, and static destruction comes after.
    if (icons.isEmpty())
        qAddPostRoutine([] { paintedIcons().clear(); });
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(paintedAt(size, painted->draw));
    return icons.insert(glyph, icon).value();
}

} // namespace app
