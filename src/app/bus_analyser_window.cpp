#include "app/bus_analyser_window.h"

#include "session/simulator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velkor {

namespace {

constexpr double kMinPixelsPerSample = 1e-4;
constexpr double kMaxPixelsPerSample = 64;
constexpr int kRefreshMs = 100;

const QColor kWaveColor(0, 110, 0);
const QColor kBusFill(225, 240, 225);
const QColor kUndeterminedColor(150, 150, 150);
const QColor kConflictColor(220, 0, 0);
const QColor kBoundaryColor(120, 160, 220);
const QColor kCursorColor(200, 0, 0);
const QColor kSelectionColor(255, 240, 180);
const QColor kLabelBackground(235, 235, 235);

QString qs(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

bool sameSignal(const TraceSignal& a, const TraceSignal& b) {
    return a.kind == b.kind && a.index == b.index;
}

} // namespace

// ---------------------------------------------------------------------------
// TimingDiagram

TimingDiagram::TimingDiagram(const BusRecorder& recorder, AnalyserView& view,
                             std::function<QString(int)> rowText, QWidget* parent)
    : QWidget(parent), m_recorder(recorder), m_view(view), m_rowText(std::move(rowText)) {
    setObjectName(QStringLiteral("TimingDiagram"));
    setMinimumSize(400, kHeaderHeight + 6 * kLaneHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

int TimingDiagram::waveWidth() const {
    return std::max(1, width() - kLabelWidth);
}

double TimingDiagram::xOf(double sample) const {
    return kLabelWidth + (sample - m_view.firstSample) * m_view.pixelsPerSample;
}

std::optional<std::uint64_t> TimingDiagram::sampleAt(int x) const {
    if (m_recorder.size() == 0 || x < kLabelWidth) return std::nullopt;
    const double at = m_view.firstSample + (x - kLabelWidth) / m_view.pixelsPerSample;
    const double first = static_cast<double>(m_recorder.firstNumber());
    const double last = static_cast<double>(m_recorder.total() - 1);
    return static_cast<std::uint64_t>(std::clamp(std::floor(at), first, last));
}

int TimingDiagram::laneAt(int y) const {
    if (y < kHeaderHeight) return -1;
    int row = (y - kHeaderHeight) / kLaneHeight;
    for (std::size_t i = 0; i < m_view.lanes.size(); ++i) {
        if (!m_view.lanes[i].visible) continue;
        if (row-- == 0) return static_cast<int>(i);
    }
    return -1;
}

// The row's instruction without its label and comment: "17: SMR A".
QString TimingDiagram::rowLabel(int row) const {
    if (row < 0) return {};
    QString text = m_rowText ? m_rowText(row) : QString();
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            text.truncate(i);
            break;
        }
    }
    text = text.simplified();
    const qsizetype colon = text.indexOf(u':');
    if (colon > 0 && !text.left(colon).contains(u' ') && !text.left(colon).contains(u'\''))
        text = text.mid(colon + 1).trimmed();
    return QString::number(row + 1) + QStringLiteral(": ") + text;
}

void TimingDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, kLabelWidth, height()), kLabelBackground);
    if (m_recorder.size() == 0) {
        p.setPen(Qt::black);
        p.drawText(rect().adjusted(kLabelWidth + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   tr("No samples yet: Run or Step a program."));
        return;
    }
    const double firstVisible = std::max(m_view.firstSample, 0.0);
    const std::uint64_t first =
        std::max(m_recorder.firstNumber(), static_cast<std::uint64_t>(firstVisible));
    const std::uint64_t last = std::min<std::uint64_t>(
        m_recorder.total(),
        static_cast<std::uint64_t>(firstVisible + waveWidth() / m_view.pixelsPerSample) + 2);
    if (first >= last) return;

    // The selection under everything else.
    if (m_view.cursor && m_view.selectionEnd) {
        const auto [a, b] = std::minmax(*m_view.cursor, *m_view.selectionEnd);
        const double x0 = std::max<double>(xOf(static_cast<double>(a)), kLabelWidth);
        const double x1 = xOf(static_cast<double>(b + 1));
        p.fillRect(QRectF(x0, 0, std::max(1.0, x1 - x0), height()), kSelectionColor);
    }
    paintHeader(p, first, last);

    int top = kHeaderHeight;
    const QFontMetrics metrics(font());
    for (const AnalyserLane& lane : m_view.lanes) {
        if (!lane.visible) continue;
        p.setPen(QColor(210, 210, 210));
        p.drawLine(0, top + kLaneHeight - 1, width(), top + kLaneHeight - 1);
        QString label = qs(lane.signal.name);
        if (m_view.cursor && *m_view.cursor >= m_recorder.firstNumber() &&
            *m_view.cursor < m_recorder.total())
            label +=
                QStringLiteral(" = ") +
                qs(valueText(lane.signal, signalValue(m_recorder, lane.signal, *m_view.cursor)));
        p.setPen(Qt::black);
        p.drawText(QRect(4, top, kLabelWidth - 8, kLaneHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(label, Qt::ElideRight, kLabelWidth - 8));
        p.save();
        p.setClipRect(QRect(kLabelWidth, top, waveWidth(), kLaneHeight));
        paintLane(p, lane, top, first, last);
        p.restore();
        top += kLaneHeight;
    }

    if (m_view.cursor) {
        const double x = xOf(static_cast<double>(*m_view.cursor) + 0.5);
        if (x >= kLabelWidth) {
            p.setPen(QPen(kCursorColor, 1));
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }
}

// The time axis, a tick at round sample numbers; instruction boundaries as
// dashed lines down through the lanes with the row and its text above.
void TimingDiagram::paintHeader(QPainter& p, std::uint64_t first, std::uint64_t last) {
    const QFontMetrics metrics(font());
    // Ticks at 1, 2, 5, 10, 20, 50, ... samples, at least 70 pixels apart.
    double step = 1;
    for (int i = 0; step * m_view.pixelsPerSample < 70; ++i)
        step *= i % 3 == 1 ? 2.5 : 2;
    p.setPen(Qt::black);
    const double firstTick = std::ceil(static_cast<double>(first) / step) * step;
    for (double t = firstTick; t < static_cast<double>(last); t += step) {
        const double x = xOf(t);
        p.drawLine(QPointF(x, kHeaderHeight - 6), QPointF(x, kHeaderHeight));
        p.drawText(QPointF(x + 2, kHeaderHeight - 4), QString::number(static_cast<qint64>(t)));
    }
    p.drawLine(kLabelWidth, kHeaderHeight - 1, width(), kHeaderHeight - 1);
    p.drawText(QRect(4, 0, kLabelWidth - 8, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
               tr("row / sample"));

    // Boundaries closer than a few pixels would only paint the header solid.
    struct Boundary {
        double x;
        int row;
    };
    std::vector<Boundary> boundaries;
    std::uint64_t instruction = m_recorder.sample(first).instruction;
    double lastX = -1e9;
    for (std::uint64_t n = first; n < last; ++n) {
        const BusSample& s = m_recorder.sample(n);
        if (n != first && s.instruction == instruction) continue;
        instruction = s.instruction;
        const double x = xOf(static_cast<double>(n));
        if (x - lastX < 3) continue;
        boundaries.push_back({x, s.row});
        lastX = x;
    }
    QPen dashed(kBoundaryColor, 1, Qt::DashLine);
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const Boundary& b = boundaries[i];
        const double right = i + 1 < boundaries.size() ? boundaries[i + 1].x : width();
        if (b.x >= kLabelWidth) {
            p.setPen(dashed);
            p.drawLine(QPointF(b.x, 0), QPointF(b.x, height()));
        }
        const double left = std::max<double>(b.x, kLabelWidth) + 2;
        const int room = static_cast<int>(right - left) - 2;
        if (room < 12 || b.row < 0) continue;
        p.setPen(QColor(0, 60, 160));
        p.drawText(QRectF(left, 2, room, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(rowLabel(b.row), Qt::ElideRight, room));
    }
}

// Runs of equal values are drawn as one shape: a line at the level for a single
// line, a band with the value for a bus; undetermined is a hatched band at mid
// level, a conflict a red band.
void TimingDiagram::paintLane(QPainter& p, const AnalyserLane& lane, int top, std::uint64_t first,
                              std::uint64_t last) {
    const TraceSignal& signal = lane.signal;
    const bool single = signal.width() == 1;
    const double high = top + 4;
    const double low = top + kLaneHeight - 6;
    const double mid = (high + low) / 2;
    const QFontMetrics metrics(font());
    double previousY = -1;

    const auto drawRun = [&](std::uint64_t from, std::uint64_t to, const SignalValue& value) {
        const double x0 = xOf(static_cast<double>(from));
        const double x1 = xOf(static_cast<double>(to));
        const QRectF band(x0, high, std::max(1.0, x1 - x0), low - high);
        if (value.conflict) {
            p.fillRect(band, kConflictColor);
            previousY = -1;
            return;
        }
        if (value.known == 0) {
            p.fillRect(band, QBrush(kUndeterminedColor, Qt::BDiagPattern));
            p.setPen(kUndeterminedColor);
            p.drawLine(QPointF(x0, mid), QPointF(x1, mid));
            previousY = -1;
            return;
        }
        p.setPen(QPen(kWaveColor, 1.5));
        if (single) {
            const double y = value.bits != 0 ? high : low;
            if (previousY >= 0 && previousY != y)
                p.drawLine(QPointF(x0, previousY), QPointF(x0, y));
            p.drawLine(QPointF(x0, y), QPointF(x1, y));
            previousY = y;
            return;
        }
        const double slant = std::min(3.0, (x1 - x0) / 2);
        QPainterPath shape;
        shape.moveTo(x0, mid);
        shape.lineTo(x0 + slant, high);
        shape.lineTo(x1 - slant, high);
        shape.lineTo(x1, mid);
        shape.lineTo(x1 - slant, low);
        shape.lineTo(x0 + slant, low);
        shape.closeSubpath();
        p.fillPath(shape, kBusFill);
        p.drawPath(shape);
        const QString text = qs(valueText(signal, value));
        if (metrics.horizontalAdvance(text) + 2 * slant + 2 < x1 - x0) {
            p.setPen(Qt::black);
            p.drawText(QRectF(x0, high, x1 - x0, low - high), Qt::AlignCenter, text);
        }
    };

    std::uint64_t runStart = first;
    SignalValue runValue = signalValue(m_recorder, signal, first);
    for (std::uint64_t n = first + 1; n < last; ++n) {
        const SignalValue v = signalValue(m_recorder, signal, n);
        if (v == runValue) continue;
        drawRun(runStart, n, runValue);
        runStart = n;
        runValue = v;
    }
    drawRun(runStart, last, runValue);
}

void TimingDiagram::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const int lane = laneAt(pos.y());
        if (lane >= 0) emit laneMenuRequested(lane, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const auto sample = sampleAt(pos.x());
    if (!sample) return;
    if ((event->modifiers() & Qt::ShiftModifier) != 0 && m_view.cursor) {
        m_view.selectionEnd = *sample;
        update();
        return;
    }
    emit sampleClicked(*sample);
}

void TimingDiagram::wheelEvent(QWheelEvent* event) {
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        emit scrollRequested(-delta);
    } else {
        emit zoomRequested(std::pow(1.25, delta / 120.0), event->position().toPoint().x());
    }
    event->accept();
}

bool TimingDiagram::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto sample = sampleAt(help->pos().x());
    if (!sample) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const BusSample& s = m_recorder.sample(*sample);
    QString text = tr("Sample %1, instruction %2").arg(*sample).arg(s.instruction + 1);
    if (s.row >= 0) text += QStringLiteral("\n") + tr("Row ") + rowLabel(s.row);
    const std::string& phase = m_recorder.phaseNames()[s.phase];
    if (!phase.empty()) text += QStringLiteral("\n") + tr("Phase: ") + qs(phase);
    if (s.failed()) text += QStringLiteral("\n") + tr("The settle failed");
    const int lane = laneAt(help->pos().y());
    if (lane >= 0) {
        const TraceSignal& signal = m_view.lanes[static_cast<std::size_t>(lane)].signal;
        text += QStringLiteral("\n") + qs(signal.name) + QStringLiteral(" = ") +
                qs(valueText(signal, signalValue(m_recorder, signal, *sample)));
    }
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

// ---------------------------------------------------------------------------
// BusAnalyserWindow

BusAnalyserWindow::BusAnalyserWindow(Simulator& simulator, BusRecorder& recorder, Hooks hooks,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_simulator(simulator), m_recorder(recorder),
      m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("BusAnalyser"));
    setWindowTitle(tr("Bus analyser"));
    resize(900, 520);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    const auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        bar->addWidget(b);
        return b;
    };
    m_record = button("AnalyserRecord", tr("Record"), tr("Record the buses at every settle"));
    m_record->setCheckable(true);
    connect(m_record, &QToolButton::toggled, this, [this](bool on) { setRecording(on); });
    connect(button("AnalyserZoomIn", tr("+"), tr("Zoom in (+, wheel)")), &QToolButton::clicked,
            this, [this] { zoom(2); });
    connect(button("AnalyserZoomOut", tr("-"), tr("Zoom out (-, wheel)")), &QToolButton::clicked,
            this, [this] { zoom(0.5); });
    connect(button("AnalyserFit", tr("Fit"), tr("Show every sample")), &QToolButton::clicked, this,
            [this] { fit(); });
    QToolButton* lanes = button("AnalyserLanes", tr("Lanes"), tr("Show or hide lanes"));
    auto* laneMenu = new QMenu(lanes);
    lanes->setMenu(laneMenu);
    lanes->setPopupMode(QToolButton::InstantPopup);
    connect(laneMenu, &QMenu::aboutToShow, this, [this, laneMenu] {
        laneMenu->clear();
        for (std::size_t i = 0; i < m_view.lanes.size(); ++i) {
            QAction* a = laneMenu->addAction(qs(m_view.lanes[i].signal.name));
            a->setCheckable(true);
            a->setChecked(m_view.lanes[i].visible);
            connect(a, &QAction::toggled, this,
                    [this, i](bool on) { setLaneVisible(static_cast<int>(i), on); });
        }
    });
    m_pick = button("AnalyserPick", tr("Watch point..."),
                    tr("Click a contact on the board to watch it"));
    m_pick->setCheckable(true);
    connect(m_pick, &QToolButton::toggled, this, [this](bool on) {
        if (m_hooks.pickContact) m_hooks.pickContact(on);
        updateStatus();
    });
    connect(button("AnalyserExport", tr("Export..."), tr("Save as VCD, WaveDrom JSON or CSV")),
            &QToolButton::clicked, this, [this] { exportClicked(); });
    connect(button("AnalyserPicture", tr("Save picture..."), tr("Save the diagram as PNG")),
            &QToolButton::clicked, this, [this] { pictureClicked(); });
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("AnalyserStatus"));
    bar->addWidget(m_status, 1);

    m_diagram = new TimingDiagram(m_recorder, m_view, m_hooks.rowText, this);
    layout->addWidget(m_diagram, 1);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("AnalyserScroll"));
    layout->addWidget(m_scroll);
    m_cursorLabel = new QLabel(this);
    m_cursorLabel->setObjectName(QStringLiteral("AnalyserCursor"));
    m_cursorLabel->setWordWrap(true);
    m_cursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_cursorLabel);

    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        m_view.firstSample = value;
        m_view.follow = value >= m_scroll->maximum();
        m_diagram->update();
    });
    connect(m_diagram, &TimingDiagram::sampleClicked, this, [this](std::uint64_t sample) {
        setCursorSample(sample);
        const int row = m_recorder.sample(sample).row;
        if (row >= 0 && m_hooks.selectRow) m_hooks.selectRow(row);
    });
    connect(m_diagram, &TimingDiagram::laneMenuRequested, this, &BusAnalyserWindow::showLaneMenu);
    connect(m_diagram, &TimingDiagram::zoomRequested, this,
            [this](double factor, int x) { zoom(factor, x); });
    connect(m_diagram, &TimingDiagram::scrollRequested, this, [this](int pixels) {
        m_scroll->setValue(m_scroll->value() + static_cast<int>(pixels / m_view.pixelsPerSample));
    });

    // Live updates come with the run loop's event slices, never per sample.
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_recorder.revision() != m_seenRevision) refresh();
    });
    m_timer->start();

    m_record->setChecked(true);
    refresh();
}

BusAnalyserWindow::~BusAnalyserWindow() {
    m_recorder.detach();
}

void BusAnalyserWindow::setRecording(bool on) {
    if (on && !m_recorder.attached()) m_recorder.attach(m_simulator);
    if (!on) m_recorder.detach();
    if (m_record->isChecked() != on) m_record->setChecked(on);
    updateStatus();
}

bool BusAnalyserWindow::recording() const {
    return m_recorder.attached();
}

void BusAnalyserWindow::buildLanes() {
    const std::vector<TraceSignal> available = traceSignals(m_recorder);
    std::vector<AnalyserLane> lanes;
    // Keep the order and visibility of lanes that stay; new ones go last.
    for (const AnalyserLane& lane : m_view.lanes)
        for (const TraceSignal& s : available)
            if (sameSignal(lane.signal, s)) lanes.push_back({s, lane.visible});
    for (const TraceSignal& s : available) {
        const bool known = std::any_of(lanes.begin(), lanes.end(), [&](const AnalyserLane& lane) {
            return sameSignal(lane.signal, s);
        });
        if (!known) lanes.push_back({s, true});
    }
    m_view.lanes = std::move(lanes);
}

double BusAnalyserWindow::visibleSamples() const {
    return m_diagram->waveWidth() / m_view.pixelsPerSample;
}

void BusAnalyserWindow::refresh() {
    m_seenRevision = m_recorder.revision();
    buildLanes();
    if (m_view.cursor &&
        (*m_view.cursor < m_recorder.firstNumber() || *m_view.cursor >= m_recorder.total())) {
        m_view.cursor.reset();
        m_view.selectionEnd.reset();
    }
    updateScrollBar();
    updateStatus();
    if (!m_view.cursor) m_cursorLabel->setText(tr("Click a sample to read every lane there."));
    m_diagram->update();
}

void BusAnalyserWindow::updateScrollBar() {
    const double first = static_cast<double>(m_recorder.firstNumber());
    const double last = std::max(first, static_cast<double>(m_recorder.total()) - visibleSamples());
    if (m_view.follow) m_view.firstSample = last;
    m_view.firstSample = std::clamp(m_view.firstSample, first, last);
    const QSignalBlocker block(m_scroll);
    const auto clampInt = [](double v) { return static_cast<int>(std::min(v, 2.0e9)); };
    m_scroll->setRange(clampInt(first), clampInt(last));
    m_scroll->setPageStep(std::max(1, clampInt(visibleSamples())));
    m_scroll->setSingleStep(std::max(1, clampInt(visibleSamples() / 10)));
    m_scroll->setValue(clampInt(m_view.firstSample));
}

void BusAnalyserWindow::updateStatus() {
    QString text = tr("%1 samples").arg(m_recorder.size());
    if (m_recorder.dropped() > 0)
        text += tr(", the oldest %1 dropped (the buffer keeps the newest %2, %3 bytes each)")
                    .arg(m_recorder.dropped())
                    .arg(m_recorder.capacity())
                    .arg(sizeof(BusSample));
    if (!recording()) text += tr("; recording off");
    if (m_pick->isChecked()) text += tr("; click a contact on the board");
    m_status->setText(text);
}

void BusAnalyserWindow::fit() {
    const SampleRange range = exportRange();
    const double count = std::max<double>(1, static_cast<double>(range.last - range.first));
    m_view.pixelsPerSample =
        std::clamp(m_diagram->waveWidth() / count, kMinPixelsPerSample, kMaxPixelsPerSample);
    m_view.firstSample = static_cast<double>(range.first);
    m_view.follow = !m_view.selectionEnd;
    updateScrollBar();
    m_diagram->update();
}

void BusAnalyserWindow::selectRange(std::uint64_t first, std::uint64_t last) {
    setCursorSample(first);
    if (!m_view.cursor) return;
    m_view.selectionEnd = std::clamp(last, *m_view.cursor, m_recorder.total() - 1);
    m_diagram->update();
}

void BusAnalyserWindow::zoom(double factor, int x) {
    if (x < TimingDiagram::kLabelWidth) x = TimingDiagram::kLabelWidth + m_diagram->waveWidth() / 2;
    const double anchor =
        m_view.firstSample + (x - TimingDiagram::kLabelWidth) / m_view.pixelsPerSample;
    m_view.pixelsPerSample =
        std::clamp(m_view.pixelsPerSample * factor, kMinPixelsPerSample, kMaxPixelsPerSample);
    m_view.firstSample = anchor - (x - TimingDiagram::kLabelWidth) / m_view.pixelsPerSample;
    m_view.follow = false;
    updateScrollBar();
    m_view.follow = m_scroll->value() >= m_scroll->maximum();
    m_diagram->update();
}

void BusAnalyserWindow::setCursorSample(std::uint64_t sample) {
    if (m_recorder.size() == 0) return;
    sample = std::clamp(sample, m_recorder.firstNumber(), m_recorder.total() - 1);
    m_view.cursor = sample;
    m_view.selectionEnd.reset();
    m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

QString BusAnalyserWindow::cursorText() const {
    if (!m_view.cursor) return {};
    const std::uint64_t n = *m_view.cursor;
    const BusSample& s = m_recorder.sample(n);
    QString text = tr("Sample %1, instruction %2").arg(n).arg(s.instruction + 1);
    if (s.row >= 0) text += tr(", row ") + m_diagram->rowLabel(s.row);
    const std::string& phase = m_recorder.phaseNames()[s.phase];
    if (!phase.empty()) text += tr(", phase ") + qs(phase);
    text += QStringLiteral("\n");
    for (const AnalyserLane& lane : m_view.lanes)
        text += qs(lane.signal.name) + QStringLiteral("=") +
                qs(valueText(lane.signal, signalValue(m_recorder, lane.signal, n))) +
                QStringLiteral("  ");
    return text.trimmed();
}

void BusAnalyserWindow::addWatchPoint(const WatchPoint& point) {
    if (m_recorder.addWatchPoint(point) < 0)
        QMessageBox::information(this, windowTitle(), tr("At most 8 watch points."));
    refresh();
}

void BusAnalyserWindow::removeWatchPoint(int slot) {
    m_recorder.removeWatchPoint(slot);
    refresh();
}

void BusAnalyserWindow::contactPicked(const WatchPoint& point) {
    m_pick->setChecked(false);
    addWatchPoint(point);
}

void BusAnalyserWindow::setLaneVisible(int lane, bool visible) {
    if (lane < 0 || static_cast<std::size_t>(lane) >= m_view.lanes.size()) return;
    m_view.lanes[static_cast<std::size_t>(lane)].visible = visible;
    if (m_view.cursor) m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

void BusAnalyserWindow::moveLane(int lane, int delta) {
    const int to = lane + delta;
    const int count = static_cast<int>(m_view.lanes.size());
    if (lane < 0 || lane >= count || to < 0 || to >= count) return;
    std::swap(m_view.lanes[static_cast<std::size_t>(lane)],
              m_view.lanes[static_cast<std::size_t>(to)]);
    if (m_view.cursor) m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

void BusAnalyserWindow::showLaneMenu(int lane, QPoint globalPosition) {
    const AnalyserLane& l = m_view.lanes[static_cast<std::size_t>(lane)];
    QMenu menu(this);
    connect(menu.addAction(tr("Hide")), &QAction::triggered, this,
            [this, lane] { setLaneVisible(lane, false); });
    connect(menu.addAction(tr("Move up")), &QAction::triggered, this,
            [this, lane] { moveLane(lane, -1); });
    connect(menu.addAction(tr("Move down")), &QAction::triggered, this,
            [this, lane] { moveLane(lane, 1); });
    if (l.signal.kind == TraceSignal::Kind::Watch) {
        const int slot = l.signal.index;
        connect(menu.addAction(tr("Remove watch point")), &QAction::triggered, this,
                [this, slot] { removeWatchPoint(slot); });
    }
    menu.exec(globalPosition);
}

SampleRange BusAnalyserWindow::exportRange() const {
    if (m_view.cursor && m_view.selectionEnd) {
        const auto [a, b] = std::minmax(*m_view.cursor, *m_view.selectionEnd);
        return {a, b + 1};
    }
    return wholeRecording(m_recorder);
}

QString BusAnalyserWindow::exportTo(const QString& path) const {
    return qs(writeTraceFile(path.toStdString(), m_recorder, exportRange()));
}

QString BusAnalyserWindow::savePicture(const QString& path) const {
    if (!m_diagram->grab().save(path, "PNG")) return tr("cannot write ") + path;
    return {};
}

QString BusAnalyserWindow::chooseSaveFile(const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(this, caption, QString(), filter);
}

void BusAnalyserWindow::exportClicked() {
    const QString path =
        chooseSaveFile(tr("Export bus recording"),
                       tr("Value change dump (*.vcd);;WaveDrom JSON (*.json);;CSV (*.csv)"));
    if (path.isEmpty()) return;
    const QString error = exportTo(path);
    if (!error.isEmpty()) QMessageBox::warning(this, windowTitle(), error);
}

void BusAnalyserWindow::pictureClicked() {
    QString path = chooseSaveFile(tr("Save picture"), tr("PNG picture (*.png)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    const QString error = savePicture(path);
    if (!error.isEmpty()) QMessageBox::warning(this, windowTitle(), error);
}

void BusAnalyserWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the recording; its samples stay for the next opening.
    m_pick->setChecked(false);
    setRecording(false);
    QWidget::closeEvent(event);
}

void BusAnalyserWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(2); break;
    case Qt::Key_Minus: zoom(0.5); break;
    case Qt::Key_Left:
        if (m_view.cursor && *m_view.cursor > 0) setCursorSample(*m_view.cursor - 1);
        break;
    case Qt::Key_Right:
        if (m_view.cursor) setCursorSample(*m_view.cursor + 1);
        break;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace velkor
