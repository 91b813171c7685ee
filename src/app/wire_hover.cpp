/*
 * Draws a translucent orange band over the board wire that lies under the mouse, using a child
 * widget that covers the form's central widget. The constructor turns on mouse tracking for that
 * area and filters its events. Moves and button releases repeat the hit test, leaving the area
 * clears it, and resizes keep the overlay the same size as the area. The hovered index is cached,
 * and a repaint is requested only when it changes. paintEvent reads the current board, so an index
 * past the wire count draws nothing.
 */
#include "app/wire_hover.h"

#include "app/main_form.h"
#include "editor/board_geometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace velkor {

WireHover::WireHover(TMainForm& form) : QWidget(form.centralWidget()), m_form(form) {
    setObjectName(QStringLiteral("WireHover"));
    // Clicks pass through the overlay to the board beneath; this widget sees them only through the
    // event filter on the central widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QWidget* area = form.centralWidget();
    // Without mouse tracking, MouseMove would arrive only while a button is held down.
    area->setMouseTracking(true);
    setGeometry(area->rect());
    area->installEventFilter(this);
    // Raised so it is painted above the sibling widgets of the central area.
    raise();
}

bool WireHover::eventFilter(QObject* watched, QEvent* event) {
    // Every path returns false, so each event still reaches its own target after being observed
    // here.
    if (watched != m_form.centralWidget()) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        m_lastPixel = static_cast<QMouseEvent*>(event)->position().toPoint();
        hover(m_lastPixel);
        break;
    // A click may remove or move the wire under the mouse: look again after it.
    case QEvent::MouseButtonRelease:
        m_lastPixel = static_cast<QMouseEvent*>(event)->position().toPoint();
        hover(m_lastPixel);
        break;
    // An empty point clears the outline when the mouse leaves the area.
    case QEvent::Leave: hover(std::nullopt); break;
    case QEvent::Resize: setGeometry(m_form.centralWidget()->rect()); break;
    default: break;
    }
    return false;
}

void WireHover::hover(std::optional<QPoint> pixel) {
    std::optional<int> wire;
    // While runActive() is nonzero no hit test is made, so the outline clears.
    if (pixel && m_form.runActive() == 0)
        wire = m_form.boardEditor().wireUnder(pixel->x(), pixel->y());
    // Equal optionals (both empty, or the same index) skip the repaint, so moving within one wire
    // does not redraw.
    if (wire == m_wire) return;
    m_wire = wire;
    update();
}

void WireHover::paintEvent(QPaintEvent*) {
    if (!m_wire) return;
    const Board& board = m_form.boardSimulation().board();
    // A wire may be removed before the next hover test, so the cached index is checked against the
    // current count.
    if (*m_wire >= board.wireCount()) return;
    const Wire& w = board.wires[static_cast<std::size_t>(*m_wire)];
    const geometry::Pixel a = geometry::wireEndPoint(w.end1());
    const geometry::Pixel b = geometry::wireEndPoint(w.end2());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A translucent band: the wire's own colour still shows through.
    painter.setPen(QPen(QColor(255, 160, 0, 150), 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(a.x, a.y, b.x, b.y);
}

} // namespace velkor
