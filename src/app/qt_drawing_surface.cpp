#include "app/qt_drawing_surface.h"

#include "app/qt_program_editor.h"

#include <QPainter>
#include <QWidget>
#include <array>
#include <cmath>
#include <numbers>

namespace velkor {
namespace {

struct FontStandIn {
    const char* name;
    const char* family;
};

// Fonts of the original pictures and the installed families that replace them.
constexpr std::array kFontStandIns{
    FontStandIn{"Arial", "Liberation Sans"},
    FontStandIn{"MS Sans Serif", "Liberation Sans"},
    FontStandIn{"Courier", "Liberation Mono"},
    FontStandIn{"Courier New", "Liberation Mono"},
    FontStandIn{"Times New Roman", "Liberation Serif"},
};

// The resolution the window's board picture (a QImage) is painted at.
int pictureDpi() {
    static const int dpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiY();
    return dpi;
}

} // namespace

QString qtFontFamily(const std::string& name) {
    for (const FontStandIn& standIn : kFontStandIns) {
        if (name == standIn.name) return QString::fromLatin1(standIn.family);
    }
    return QString::fromLatin1(name);
}

QtDrawingSurface::QtDrawingSurface(int width, int height, QWidget* target)
    : m_image(width, height, QImage::Format_RGB32), m_target(target),
      m_font(QStringLiteral("Liberation Sans")) {
    m_image.fill(Qt::white);
    m_font.setPointSize(8);
}

QtDrawingSurface::QtDrawingSurface(QPainter& painter)
    : m_external(&painter), m_target(nullptr), m_font(QStringLiteral("Liberation Sans")) {
    m_font.setPointSize(8);
}

QtDrawingSurface::CallPainter::CallPainter(QtDrawingSurface& surface) {
    if (surface.m_external != nullptr) {
        m_painter = surface.m_external;
        m_painter->save();
    } else {
        m_own.emplace(&surface.m_image);
        m_painter = &*m_own;
    }
}

QtDrawingSurface::CallPainter::~CallPainter() {
    if (!m_own) m_painter->restore();
}

void QtDrawingSurface::setPenColor(int color) {
    m_penColor = colorFromNumber(color);
}
void QtDrawingSurface::setPenWidth(int width) {
    m_penWidth = std::max(1, width);
}
void QtDrawingSurface::setPenMode(PenMode mode) {
    m_penMode = mode;
}
void QtDrawingSurface::setBrushColor(int color) {
    m_brushColor = colorFromNumber(color);
}
void QtDrawingSurface::setFontName(const std::string& name) {
    m_font.setFamily(qtFontFamily(name));
}
void QtDrawingSurface::setFontSize(int points) {
    m_font.setPointSize(std::max(1, points));
}
void QtDrawingSurface::setFontColor(int color) {
    m_fontColor = colorFromNumber(color);
}

namespace {

// A painter on the picture with the surface's pen; not-xor mode inverts
// (pen XOR pixel), so painting the same thing twice restores the picture.
void preparePainter(QPainter& painter, const QColor& pen, int width, PenMode mode) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen qpen(pen, width);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(qpen);
    if (mode == PenMode::NotXor) {
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    }
}

} // namespace

void QtDrawingSurface::rectangle(int left, int top, int right, int bottom) {
    CallPainter call(*this);
    QPainter& painter = *call;
    preparePainter(painter, m_penColor, m_penWidth, m_penMode);
    // The brush fills the inside and the pen the outline, each pixel once, both
    // in the pen mode: a not-xor rectangle mixes with the picture and drawing it
    // again restores it.
    painter.fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 2, bottom - 2)), m_brushColor);
    painter.setBrush(Qt::NoBrush);
    // An aliased QRect outline covers width + 1 pixels, so this spans left..right-1.
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    changed(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void QtDrawingSurface::ellipse(int left, int top, int right, int bottom) {
    CallPainter call(*this);
    QPainter& painter = *call;
    preparePainter(painter, m_penColor, m_penWidth, m_penMode);
    painter.setBrush(m_brushColor);
    // An aliased outline of a QRect covers width + 1 pixels, and a wider pen
    // reaches width / 2 pixels out at the left and top and (width - 1) / 2 at the
    // right and bottom: inset so the shape covers left..right-1 and top..bottom-1.
    const int outer = m_penWidth / 2;
    const int inner = (m_penWidth - 1) / 2;
    painter.drawEllipse(QRect(left + outer, top + outer, right - left - 1 - outer - inner,
                              bottom - top - 1 - outer - inner));
    changed(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void QtDrawingSurface::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const QRectF box(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1));
    const QPointF centre = box.center();
    // Screen y grows downwards, angles grow counter-clockwise as seen.
    const auto angleOf = [&](int x, int y) {
        return std::atan2(centre.y() - y, x - centre.x()) * 180.0 / std::numbers::pi;
    };
    const double start = angleOf(x3, y3);
    double span = angleOf(x4, y4) - start;
    if (span <= 0) span += 360.0;
    CallPainter call(*this);
    QPainter& painter = *call;
    preparePainter(painter, m_penColor, m_penWidth, m_penMode);
    painter.drawArc(box, static_cast<int>(std::lround(start * 16)),
                    static_cast<int>(std::lround(span * 16)));
    changed(box.toAlignedRect());
}

void QtDrawingSurface::moveTo(int x, int y) {
    m_penPosition = QPoint(x, y);
}

void QtDrawingSurface::lineTo(int x, int y) {
    CallPainter call(*this);
    QPainter& painter = *call;
    preparePainter(painter, m_penColor, m_penWidth, m_penMode);
    painter.drawLine(m_penPosition, QPoint(x, y));
    changed(QRect(m_penPosition, QPoint(x, y)).normalized());
    m_penPosition = QPoint(x, y);
}

void QtDrawingSurface::textOut(int x, int y, const std::string& text) {
    CallPainter call(*this);
    QPainter& painter = *call;
    // Font sizes are points at the resolution of the window's picture, the
    // scale everything else is drawn in. A printer's or an SVG generator's
    // painter would turn them into its own device's pixels (a printer's
    // 1200 dpi make 8 points 133 units, which its page scale then enlarges
    // again): the size is converted so the text keeps the picture's pixels.
    QFont font = m_font;
    const int deviceDpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
    if (deviceDpi > 0 && deviceDpi != pictureDpi())
        font.setPointSizeF(m_font.pointSizeF() * pictureDpi() / deviceDpi);
    painter.setFont(font);
    const QString qtext = QString::fromLatin1(text);
    const QFontMetrics metrics(m_font);
    const QRect cell(x, y, metrics.horizontalAdvance(qtext), metrics.height());
    painter.fillRect(cell, m_brushColor);
    painter.setPen(m_fontColor);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, qtext);
    changed(cell);
}

void QtDrawingSurface::invalidate() {
    if (m_target) m_target->update();
}

void QtDrawingSurface::changed(const QRect& area) {
    // The pen may reach a width's worth beyond the shape's rectangle.
    const int margin = m_penWidth + 1;
    if (m_target) m_target->update(area.adjusted(-margin, -margin, margin, margin));
}

} // namespace velkor
