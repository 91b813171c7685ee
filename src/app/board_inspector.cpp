/*
 * Two transparent overlays over the main form's central widget, both following its size on resize
 * events. BoardInspector filters every application event: Ctrl-moves over a contact fill m_points
 * with the contacts of its net, which paintEvent outlines in orange, and tooltip events show the
 * pin text. A Ctrl release or the form's deactivation clears the outline. BoardFlash blinks a chip
 * rectangle and contacts in magenta, driven by a timer whose step() counts the phases down, and
 * watches only the area's resizes.
 */
#include "app/board_inspector.h"

#include "app/main_form.h"
#include "board/diagnosis.h"
#include "editor/board_geometry.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>

namespace velkor {

namespace {

// An overlay over the whole client area that lets the mouse through to it;
// `filter` (if any) watches the area's events.
void makeOverlay(QWidget& overlay, QObject* filter, QWidget* area) {
    // Letting the mouse through means the board area still gets every click and move; without a
    // system background the board shows under the unpainted parts.
    overlay.setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay.setAttribute(Qt::WA_NoSystemBackground);
    overlay.setGeometry(area->rect());
    if (filter != nullptr) area->installEventFilter(filter);
    overlay.raise();
}

void outlineContacts(QPainter& painter, const std::vector<GridPoint>& points) {
    for (GridPoint p : points) {
        const geometry::Box b = geometry::contactSquare(p);
        // Each outline is the contact square grown by 2 pixels on each side, so it surrounds the
        // contact instead of covering it.
        painter.drawRect(b.left - 2, b.top - 2, b.right - b.left + 4, b.bottom - b.top + 4);
    }
}

} // namespace

BoardInspector::BoardInspector(TMainForm& form) : QWidget(form.centralWidget()), m_form(form) {
    setObjectName(QStringLiteral("BoardInspector"));
    form.centralWidget()->setMouseTracking(true);
    // Ctrl's release reaches whichever widget has the keyboard, so the events
    // are watched for the whole application (the area's among them).
    makeOverlay(*this, nullptr, form.centralWidget());
    qApp->installEventFilter(this);
}

BoardInspector::~BoardInspector() {
    qApp->removeEventFilter(this);
}

void BoardInspector::clearOutline() {
    if (m_points.empty()) return;
    m_points.clear();
    update();
}

GridPoint BoardInspector::contactAt(QPoint pixel) {
    // Contacts start at pixel (345, 268) with a 10-pixel pitch, and only the first 5 pixels of
    // each cell count. For example, (368, 290) gives dx 23 and dy 22, so contact {2, 2}; (372,
    // 290) gives dx 27, whose remainder 7 falls in the gap, so {-1, -1}.
    const int dx = pixel.x() - 345;
    const int dy = pixel.y() - 268;
    if (dx < 0 || dy < 0 || dx % 10 >= 5 || dy % 10 >= 5) return {-1, -1};
    const GridPoint p{dx / 10, dy / 10};
    return onGrid(p) ? p : GridPoint{-1, -1};
}

bool BoardInspector::eventFilter(QObject* watched, QEvent* event) {
    // The outline lasts only while Ctrl is held in the active window.
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control)
        clearOutline();
    if (watched == &m_form && event->type() == QEvent::WindowDeactivate) clearOutline();
    // Returning false leaves every event to its target; only the area's own moves, resizes and
    // tooltips are acted on here.
    if (watched != m_form.centralWidget()) return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Ctrl is read from the move's modifiers, so pressing Ctrl without moving highlights
        // nothing until the next move.
        hover(mouse->position().toPoint(), (mouse->modifiers() & Qt::ControlModifier) != 0);
        break;
    }
    case QEvent::Resize: setGeometry(m_form.centralWidget()->rect()); break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const GridPoint p = contactAt(help->pos());
        const std::string text =
            onGrid(p) ? pinTooltip(m_nets.of(m_form.boardSimulation()), p) : std::string();
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromLatin1(text.c_str()), this);
        // Returning true consumes the tooltip event, so the area shows no tooltip of its own.
        return true;
    }
    default: break;
    }
    return false;
}

void BoardInspector::hover(QPoint pixel, bool ctrl) {
    std::vector<GridPoint> points;
    const GridPoint p = contactAt(pixel);
    // A wire waiting for its second click owns the mouse: no highlight then.
    if (ctrl && onGrid(p) && !m_form.boardSimulation().board().wireStartPending) {
        const BoardSimulation& simulation = m_nets.of(m_form.boardSimulation());
        const int net = simulation.netOfPoint(p);
        if (net != kNoNet) {
            points = simulation.nets().points(net);
            if (auto* status = m_form.findChild<QStatusBar*>(QStringLiteral("StatusBar")))
                status->showMessage(QString::fromLatin1(netHighlightText(simulation, p).c_str()));
        }
    }
    // Repaints only when the set changes; a move onto a gap, or without Ctrl, leaves points empty
    // and so clears the outline.
    if (points != m_points) {
        m_points = std::move(points);
        update();
    }
}

void BoardInspector::paintEvent(QPaintEvent*) {
    if (m_points.empty()) return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(255, 140, 0), 2));
    painter.setBrush(Qt::NoBrush);
    outlineContacts(painter, m_points);
}

BoardFlash::BoardFlash(TMainForm& form) : QWidget(form.centralWidget()), m_form(form) {
    setObjectName(QStringLiteral("BoardFlash"));
    makeOverlay(*this, this, form.centralWidget());
    hide();
    m_timer = new QTimer(this);
    m_timer->setInterval(kPhaseMs);
    connect(m_timer, &QTimer::timeout, this, &BoardFlash::step);
}

void BoardFlash::flash(QRect chip, std::vector<GridPoint> points) {
    m_chip = chip;
    m_points = std::move(points);
    // Two phases per blink, one on and one off: 3 blinks give 6 phases of 150 ms, about 0.9 s in
    // all.
    m_phasesLeft = 2 * kBlinks;
    raise();
    show(); // the first phase is on
    update();
    m_timer->start();
}

bool BoardFlash::active() const {
    return m_phasesLeft > 0;
}

void BoardFlash::step() {
    // Trace from 6: the ticks give 5 hidden, 4 shown, 3 hidden, 2 shown, 1 hidden, then 0 stops
    // the timer. The outline is on three times in all.
    if (--m_phasesLeft <= 0) {
        m_timer->stop();
        m_points.clear();
        hide();
        return;
    }
    setVisible(m_phasesLeft % 2 == 0);
}

bool BoardFlash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form.centralWidget() && event->type() == QEvent::Resize)
        setGeometry(m_form.centralWidget()->rect());
    return false;
}

void BoardFlash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(255, 0, 255), 3));
    painter.setBrush(Qt::NoBrush);
    // The chip rectangle is grown 3 pixels each way, so the outline frames the body.
    if (!m_chip.isEmpty()) painter.drawRect(m_chip.adjusted(-3, -3, 3, 3));
    outlineContacts(painter, m_points);
}

} // namespace velkor
