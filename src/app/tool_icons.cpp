/*
 * Draws each tool-bar picture into a fresh transparent 16 by 16 pixmap with simple QPainter shapes
 * and wraps it in an icon. toolIcon picks one drawing helper per ToolPicture value. The helpers
 * share nothing but the painter, and each sets its own pen and brush before drawing.
 */
#include "app/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velkor {
namespace {

// Every coordinate in the helpers assumes this edge length, so changing it does not scale the
// drawings.
constexpr int kSize = 16;

void drawFolder(QPainter& p) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
    p.setBrush(QColor(255, 230, 130));
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
}

void drawDisk(QPainter& p) {
    p.setPen(QColor(0, 0, 96));
    p.setBrush(QColor(40, 60, 160));
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(4, 9, 7, 5);
}

void drawPrinter(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4);
}

// A text row with a dot in front: red to set, black to clear, two rows for all.
void drawBreakRow(QPainter& p, const QColor& dot, int rows, bool cross) {
    for (int r = 0; r < rows; ++r) {
        // One row sits at y 5, near the middle. Two rows go at y 1 and 8, so the 5-pixel dots
        // cover 1 to 6 and 8 to 13.
        const int y = rows == 1 ? 5 : 1 + 7 * r;
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(1, y, 5, 5);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(8, y + 2, 15, y + 2);
    }
    // The blue cross spans the whole picture whatever the row count. ClearBreak and ClearAllBreaks
    // differ only in the number of rows.
    if (cross) {
        p.setPen(QPen(QColor(0, 0, 160), 2));
        p.drawLine(2, 2, 13, 13);
        p.drawLine(13, 2, 2, 13);
    }
}

void drawArrow(QPainter& p, bool up) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Up puts the tip at y 4 and the base at y 11, and down swaps them. The base runs from x 3 to
    // x 13 around the tip at x 8.
    const int tip = up ? 4 : 11;
    const int base = up ? 11 : 4;
    p.drawPolygon(QPolygon({QPoint(8, tip), QPoint(3, base), QPoint(13, base)}));
}

} // namespace

QIcon toolIcon(ToolPicture picture) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (picture) {
    case ToolPicture::Open: drawFolder(p); break;
    case ToolPicture::Save: drawDisk(p); break;
    case ToolPicture::Print: drawPrinter(p); break;
    case ToolPicture::SetBreak: drawBreakRow(p, Qt::red, 1, false); break;
    case ToolPicture::ClearBreak: drawBreakRow(p, Qt::red, 1, true); break;
    case ToolPicture::ClearAllBreaks: drawBreakRow(p, Qt::red, 2, true); break;
    case ToolPicture::Up: drawArrow(p, true); break;
    case ToolPicture::Down: drawArrow(p, false); break;
    }
    // Ending the painter finishes the drawing before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pixmap);
}

} // namespace velkor
