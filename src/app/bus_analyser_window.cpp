/*
 * Records the simulator's buses through a BusRecorder and shows them as a timing diagram in a
 * window of its own. TimingDiagram paints only from the AnalyserModel: the selection and
 * activation tints, the header with axis ticks and instruction boundaries, one lane per visible
 * signal, then the cursor; mouse, wheel and tooltip events become model queries or signals.
 * BusAnalyserWindow owns the model, builds the tool bar, scroll bar, legend and cursor label, and
 * turns the diagram's signals into zoom, scroll and cursor changes. A timer compares the
 * recorder's revision every 100 ms and refreshes only when it moved. Recording starts as the
 * window is built and stops when it closes or is destroyed.
 */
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
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velkor {

namespace {

// Polling period of the revision check, so a run that adds many samples costs at most one refresh
// per interval.
constexpr int kRefreshMs = 100;

const QColor kWaveColor(0, 110, 0);
const QColor kBusFill(225, 240, 225);
const QColor kUndeterminedColor(150, 150, 150);
const QColor kConflictColor(220, 0, 0);
const QColor kBoundaryColor(120, 160, 220);
const QColor kCursorColor(200, 0, 0);
const QColor kSelectionColor(255, 240, 180);
const QColor kLabelBackground(235, 235, 235);
const QColor kNotRecordedFill(228, 228, 240);
const QColor kNotRecordedText(110, 110, 140);
const QColor kActivationFill(255, 190, 110, 70);
const QColor kActivationText(170, 90, 0);

/// The size the window asks for; a smaller screen gets less.
constexpr QSize kWantedSize(900, 520);
/// Room for the window manager's frame while its real size is not yet known.
constexpr QSize kFrameAllowance(16, 48);

// The model's texts are Latin-1, as the program editor's rows and the board's names.
QString qs(const std::string& text) {
    // Going through c_str() means the text ends at its first NUL byte.
    return QString::fromLatin1(text.c_str());
}

// Fills a band in one of the diagram's looks; the legend draws its swatches
// with the same code.
void paintLook(QPainter& p, const QRectF& band, AnalyserLook look) {
    // Only the Undriven look changes the pen, so callers that draw afterwards must set their own
    // pen or save and restore the painter. The activation fill has alpha 70, so it tints what lies
    // under it rather than hiding it.
    switch (look) {
    case AnalyserLook::Undriven: {
        const double mid = band.center().y();
        p.fillRect(band, QBrush(kUndeterminedColor, Qt::BDiagPattern));
        p.setPen(kUndeterminedColor);
        p.drawLine(QPointF(band.left(), mid), QPointF(band.right(), mid));
        break;
    }
    case AnalyserLook::Conflict: p.fillRect(band, kConflictColor); break;
    case AnalyserLook::NotRecorded: p.fillRect(band, kNotRecordedFill); break;
    case AnalyserLook::Activation: p.fillRect(band, kActivationFill); break;
    }
}

/// The legend under the diagram: a swatch and a name per look.
class AnalyserLegend : public QWidget {
  public:
    // The fixed vertical policy keeps the legend at its hinted height however tall the window
    // grows.
    explicit AnalyserLegend(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("AnalyserLegend"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Each look takes swatch, 4 px gap, name and 16 px spacing, the same step paintEvent
        // advances by.
        int width = 0;
        for (AnalyserLook look : kAnalyserLooks)
            width += kSwatch + 4 + fontMetrics().horizontalAdvance(qs(analyserLookName(look))) + 16;
        return {width, fontMetrics().height() + 4};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Starts offset by the diagram's label width, so the swatches begin at the same x as the
        // diagram's waves.
        int x = TimingDiagram::kLabelWidth;
        const int h = height();
        for (AnalyserLook look : kAnalyserLooks) {
            // A 12 px swatch centred in the row: for a height of 20 the swatch's top is at y = 4.
            const QRectF swatch(x, (h - 12) / 2.0, kSwatch, 12);
            // Saved and restored because the Undriven look leaves its grey pen set, which would
            // otherwise colour the border and text.
            p.save();
            paintLook(p, swatch, look);
            p.restore();
            p.setPen(QColor(160, 160, 160));
            p.drawRect(swatch);
            const QString name = qs(analyserLookName(look));
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(x + kSwatch + 4, 0, width(), h), Qt::AlignVCenter | Qt::AlignLeft,
                       name);
            x += kSwatch + 4 + fontMetrics().horizontalAdvance(name) + 16;
        }
    }

  private:
    static constexpr int kSwatch = 24;
};

} // namespace

// ---------------------------------------------------------------------------
// TimingDiagram

TimingDiagram::TimingDiagram(AnalyserModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("TimingDiagram"));
    // Room for the header plus six lanes before the waves start to be cut off.
    setMinimumSize(400, kHeaderHeight + 6 * kLaneHeight);
    setMouseTracking(true);
    // Keys the diagram itself does not handle pass to the parent window, whose keyPressEvent zooms
    // and moves the cursor.
    setFocusPolicy(Qt::ClickFocus);
}

int TimingDiagram::waveWidth() const {
    // Kept at least 1 so the model never gets a zero or negative width when the widget is narrower
    // than the label column.
    return std::max(1, width() - kLabelWidth);
}

void TimingDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, kLabelWidth, height()), kLabelBackground);
    // With no samples only the caption is drawn; no range or lane is asked of the model.
    if (m_model.recorder().size() == 0) {
        p.setPen(Qt::black);
        p.drawText(rect().adjusted(kLabelWidth + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   qs(kAnalyserEmptyCaption));
        return;
    }
    const SampleRange shown = m_model.shownSamples(waveWidth());
    // An empty shown range leaves the background and label column blank.
    if (shown.first >= shown.last) return;

    // The selection and the window activations under everything else.
    if (const auto span = m_model.selectionSpan())
        p.fillRect(QRectF(span->left, 0, span->width, height()), kSelectionColor);
    // Activation spans go before the header and lanes so the waves and texts are drawn over their
    // tint.
    for (const PixelSpan& span : m_model.activationSpans(shown))
        paintLook(p, QRectF(span.left, 0, span.width, height()), AnalyserLook::Activation);
    paintHeader(p, shown);

    int top = kHeaderHeight;
    const QFontMetrics metrics(font());
    // Lanes are stacked in the view's order and a hidden lane takes no height.
    for (const AnalyserLane& lane : m_model.view().lanes) {
        if (!lane.visible) continue;
        p.setPen(QColor(210, 210, 210));
        // A light separator on each lane's bottom pixel row.
        p.drawLine(0, top + kLaneHeight - 1, width(), top + kLaneHeight - 1);
        p.setPen(Qt::black);
        p.drawText(
            QRect(4, top, kLabelWidth - 8, kLaneHeight), Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(qs(m_model.laneLabel(lane)), Qt::ElideRight, kLabelWidth - 8));
        p.save();
        // Clipping to this lane's wave area keeps runs that start before the shown range, and
        // their texts, out of the labels and the neighbouring lanes.
        p.setClipRect(QRect(kLabelWidth, top, waveWidth(), kLaneHeight));
        paintLane(p, lane, top, shown);
        p.restore();
        top += kLaneHeight;
    }

    // Drawn last so the cursor line stays above every lane.
    if (const auto x = m_model.cursorX()) {
        p.setPen(QPen(kCursorColor, 1));
        p.drawLine(QPointF(*x, 0), QPointF(*x, height()));
    }
}

// The time axis, a tick at round sample numbers; instruction boundaries as
// dashed lines down through the lanes with the row and its text above.
void TimingDiagram::paintHeader(QPainter& p, SampleRange shown) {
    const QFontMetrics metrics(font());
    p.setPen(Qt::black);
    for (const AxisTick& tick : m_model.axisTicks(shown)) {
        p.drawLine(QPointF(tick.x, kHeaderHeight - 6), QPointF(tick.x, kHeaderHeight));
        p.drawText(QPointF(tick.x + 2, kHeaderHeight - 4), qs(tick.label));
    }
    // The axis line starts at the label column; the caption takes the label column itself.
    p.drawLine(kLabelWidth, kHeaderHeight - 1, width(), kHeaderHeight - 1);
    p.drawText(QRect(4, 0, kLabelWidth - 8, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
               qs(kAnalyserAxisCaption));

    const QPen dashed(kBoundaryColor, 1, Qt::DashLine);
    // Boundaries get the full widget width, and one left of the wave area still gets its text but
    // no dashed line.
    for (const InstructionBoundary& b : m_model.instructionBoundaries(shown, width())) {
        if (b.x >= kLabelWidth) {
            p.setPen(dashed);
            p.drawLine(QPointF(b.x, 0), QPointF(b.x, height()));
        }
        // Under 12 px of room no text is drawn at all, not even an elided one.
        if (b.textRoom < 12) continue;
        // An activation boundary shows the activation caption instead of a program row.
        if (b.activation) {
            p.setPen(kActivationText);
            p.drawText(
                QRectF(b.textLeft, 2, b.textRoom, 16), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(qs(kAnalyserActivationCaption), Qt::ElideRight, b.textRoom));
            continue;
        }
        // A negative row means the boundary belongs to no editor row, so it stays unlabelled.
        if (b.row < 0) continue;
        p.setPen(QColor(0, 60, 160));
        p.drawText(QRectF(b.textLeft, 2, b.textRoom, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(qs(m_model.rowLabel(b.row)), Qt::ElideRight, b.textRoom));
    }
}

// Runs of equal values are drawn as one shape: a line at the level for a single
// line, a band with the value for a bus; undetermined is a hatched band at mid
// level, a conflict a red band, the time before a watch lane was added a
// plain band of its own.
void TimingDiagram::paintLane(QPainter& p, const AnalyserLane& lane, int top, SampleRange shown) {
    const TraceSignal& signal = lane.signal;
    // One-bit signals are drawn as a level line, wider ones as a bus shape carrying the value
    // text.
    const bool single = signal.width() == 1;
    // High sits 4 px below the lane's top and low 6 px above its bottom: for top = 30 and a 28 px
    // lane, high = 34, low = 52, mid = 43.
    const double high = top + 4;
    const double low = top + kLaneHeight - 6;
    const double mid = (high + low) / 2;
    const QFontMetrics metrics(font());
    // A negative previousY means no level is drawn before, so the next level run starts without a
    // vertical edge; every non-level run resets it.
    double previousY = -1;

    const auto drawRun = [&](std::uint64_t from, std::uint64_t to, const SignalValue& value) {
        const double x0 = m_model.xOf(static_cast<double>(from));
        const double x1 = m_model.xOf(static_cast<double>(to));
        // At least 1 px wide so a run shorter than a pixel at low zoom still shows.
        const QRectF band(x0, high, std::max(1.0, x1 - x0), low - high);
        if (value.notRecorded) {
            paintLook(p, band, AnalyserLook::NotRecorded);
            const QString text = qs(kAnalyserNotRecorded);
            // The caption appears only when it fits with 4 px to spare.
            if (metrics.horizontalAdvance(text) + 4 < x1 - x0) {
                p.setPen(kNotRecordedText);
                p.drawText(band, Qt::AlignCenter, text);
            }
            previousY = -1;
            return;
        }
        if (value.conflict) {
            paintLook(p, band, AnalyserLook::Conflict);
            previousY = -1;
            return;
        }
        // Only a value with no known bit at all counts as undriven; a partly known value goes on
        // to be drawn as a value.
        if (value.known == 0) {
            paintLook(p, band, AnalyserLook::Undriven);
            previousY = -1;
            return;
        }
        p.setPen(QPen(kWaveColor, 1.5));
        if (single) {
            // Any set bit puts a single line at the high level.
            const double y = value.bits != 0 ? high : low;
            // The vertical edge is drawn at the run's start only when the level actually changes.
            if (previousY >= 0 && previousY != y)
                p.drawLine(QPointF(x0, previousY), QPointF(x0, y));
            p.drawLine(QPointF(x0, y), QPointF(x1, y));
            previousY = y;
            return;
        }
        // The end slant is at most 3 px and at most half the run, so a 4 px run gets slant 2 and
        // becomes a diamond with no flat top.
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
        // The value text needs room beyond both slants plus 2 px, else the band stays bare.
        if (metrics.horizontalAdvance(text) + 2 * slant + 2 < x1 - x0) {
            p.setPen(Qt::black);
            p.drawText(QRectF(x0, high, x1 - x0, low - high), Qt::AlignCenter, text);
        }
    };

    for (const ValueRun& run : m_model.valueRuns(signal, shown))
        drawRun(run.from, run.to, run.value);
}

void TimingDiagram::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A right click asks for the lane menu by height alone, so the label column works too; no lane
    // under y means no menu.
    if (event->button() == Qt::RightButton) {
        const int lane = m_model.laneAt(pos.y());
        if (lane >= 0) emit laneMenuRequested(lane, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // No sample at this x means the click is ignored.
    const auto sample = m_model.sampleAt(pos.x());
    if (!sample) return;
    // Shift-click extends the selection; when the model refuses, the click falls through and moves
    // the cursor as a plain click.
    if ((event->modifiers() & Qt::ShiftModifier) != 0 && m_model.extendSelection(*sample)) {
        update();
        return;
    }
    emit sampleClicked(*sample);
}

void TimingDiagram::wheelEvent(QWheelEvent* event) {
    // The vertical wheel is preferred; the horizontal delta is used only when the vertical one is
    // zero.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        // Negated so turning the wheel away from the user (positive delta) scrolls towards earlier
        // samples.
        emit scrollRequested(-delta);
    } else {
        // 1.25 per 120-unit notch: one notch away gives 1.25, one towards gives 0.8, two away
        // 1.5625.
        emit zoomRequested(std::pow(1.25, delta / 120.0), event->position().toPoint().x());
    }
    event->accept();
}

bool TimingDiagram::event(QEvent* event) {
    // Only tooltip events are handled here; every other event goes to QWidget.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto sample = m_model.sampleAt(help->pos().x());
    // Outside any sample the tip is hidden and the event ignored, yet reported as handled.
    if (!sample) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The lane under the pointer may be negative; it is passed on as is.
    QToolTip::showText(help->globalPos(),
                       qs(m_model.sampleTip(*sample, m_model.laneAt(help->pos().y()))), this);
    return true;
}

// ---------------------------------------------------------------------------
// BusAnalyserWindow

BusAnalyserWindow::BusAnalyserWindow(Simulator& simulator, BusRecorder& recorder, Hooks hooks,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_simulator(simulator), m_recorder(recorder),
      m_hooks(std::move(hooks)), m_model(recorder, m_hooks.rowText) {
    setObjectName(QStringLiteral("BusAnalyser"));
    setWindowTitle(tr("Bus analyser"));
    // Only the starting size; showEvent fits it to the screen at the first showing.
    resize(kWantedSize);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    // Buttons join the bar in the order they are made.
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
    // setRecording sets the button only when it differs, so this toggled connection does not loop.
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
    // Rebuilt at each opening so the entries match the current lanes and their visibility; clear()
    // removes the previous actions.
    connect(laneMenu, &QMenu::aboutToShow, this, [this, laneMenu] {
        laneMenu->clear();
        const std::vector<AnalyserLane>& shownLanes = m_model.view().lanes;
        for (std::size_t i = 0; i < shownLanes.size(); ++i) {
            QAction* a = laneMenu->addAction(qs(shownLanes[i].signal.name));
            a->setCheckable(true);
            a->setChecked(shownLanes[i].visible);
            connect(a, &QAction::toggled, this,
                    [this, i](bool on) { setLaneVisible(static_cast<int>(i), on); });
        }
    });
    m_pick = button("AnalyserPick", tr("Watch point..."),
                    tr("Click a contact on the board to watch it"));
    m_pick->setCheckable(true);
    connect(m_pick, &QToolButton::toggled, this, [this](bool on) {
        // The hook is optional; the status line follows the pick state either way.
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

    // The diagram paints from the window's model by reference and keeps no state of its own.
    m_diagram = new TimingDiagram(m_model, this);
    layout->addWidget(m_diagram, 1);
    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("AnalyserScroll"));
    layout->addWidget(m_scroll);
    layout->addWidget(new AnalyserLegend(this));
    m_cursorLabel = new QLabel(this);
    m_cursorLabel->setObjectName(QStringLiteral("AnalyserCursor"));
    m_cursorLabel->setWordWrap(true);
    m_cursorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_cursorLabel);

    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // The scroll value is the first shown sample; follow is set only while the bar sits at its
        // maximum.
        m_model.view().firstSample = value;
        m_model.view().follow = value >= m_scroll->maximum();
        m_diagram->update();
    });
    connect(m_diagram, &TimingDiagram::sampleClicked, this, [this](std::uint64_t sample) {
        setCursorSample(sample);
        // A window activation's samples belong to no row of the program.
        const int row = m_model.isActivation(sample) ? -1 : m_recorder.sample(sample).row;
        if (row >= 0 && m_hooks.selectRow) m_hooks.selectRow(row);
    });
    connect(m_diagram, &TimingDiagram::laneMenuRequested, this, &BusAnalyserWindow::showLaneMenu);
    connect(m_diagram, &TimingDiagram::zoomRequested, this,
            [this](double factor, int x) { zoom(factor, x); });
    connect(m_diagram, &TimingDiagram::scrollRequested, this, [this](int pixels) {
        // Pixels become whole samples by dividing by the zoom and truncating toward zero: -120 px
        // at 50 px per sample scrolls 2 samples back.
        m_scroll->setValue(m_scroll->value() +
                           static_cast<int>(pixels / m_model.view().pixelsPerSample));
    });

    // Live updates come with the run loop's event slices, never per sample.
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A refresh only when the recorder's revision has moved since the last one.
        if (m_recorder.revision() != m_seenRevision) refresh();
    });
    m_timer->start();

    // Checking Record fires toggled and so attaches the recorder; the refresh then shows whatever
    // the recorder already holds.
    m_record->setChecked(true);
    refresh();
}

BusAnalyserWindow::~BusAnalyserWindow() {
    // The recorder outlives the window, so it is detached here and no longer fed by the simulator.
    m_recorder.detach();
}

void BusAnalyserWindow::setRecording(bool on) {
    // Attaching only when not attached keeps a repeated call from attaching twice.
    if (on && !m_recorder.attached()) m_recorder.attach(m_simulator);
    if (!on) m_recorder.detach();
    // Brings the button in line when called from code; the toggled call it causes finds nothing
    // left to change.
    if (m_record->isChecked() != on) m_record->setChecked(on);
    updateStatus();
}

bool BusAnalyserWindow::recording() const {
    return m_recorder.attached();
}

void BusAnalyserWindow::refresh() {
    // The revision is taken first so the timer does not see this same change again.
    m_seenRevision = m_recorder.revision();
    m_model.recordingChanged();
    updateScrollBar();
    updateStatus();
    // Without a cursor the label shows the hint; with one, its text is left as it was.
    if (!m_model.view().cursor) m_cursorLabel->setText(qs(kAnalyserNoCursorHint));
    m_diagram->update();
}

void BusAnalyserWindow::updateScrollBar() {
    // The model first pulls the view back inside the recording, then the bar shows the result.
    m_model.keepInRecording(m_diagram->waveWidth());
    showScrollPosition();
}

// The scroll bar counts in whole samples, as far as an int reaches.
void BusAnalyserWindow::showScrollPosition() {
    const AnalyserModel::Span span = m_model.scrollSpan(m_diagram->waveWidth());
    const double visible = m_model.visibleSamples(m_diagram->waveWidth());
    // Blocked so these setters do not fire valueChanged, which would overwrite firstSample and the
    // follow flag.
    const QSignalBlocker block(m_scroll);
    // Clamped to 2e9, below the int limit of about 2.147e9, so 5e9 samples becomes 2e9 instead of
    // overflowing.
    const auto clampInt = [](double v) { return static_cast<int>(std::min(v, 2.0e9)); };
    m_scroll->setRange(clampInt(span.first), clampInt(span.last));
    // A page is the visible samples and a step a tenth of them, both at least 1: 35 visible gives
    // page 35, step 3.
    m_scroll->setPageStep(std::max(1, clampInt(visible)));
    m_scroll->setSingleStep(std::max(1, clampInt(visible / 10)));
    m_scroll->setValue(clampInt(m_model.view().firstSample));
}

void BusAnalyserWindow::updateStatus() {
    m_status->setText(qs(m_model.statusText(recording(), m_pick->isChecked())));
}

void BusAnalyserWindow::fit() {
    m_model.fit(m_diagram->waveWidth());
    showScrollPosition();
    m_diagram->update();
}

void BusAnalyserWindow::selectRange(std::uint64_t first, std::uint64_t last) {
    m_model.selectRange(first, last);
    // The cursor label follows only when the model has a cursor after the selection.
    if (m_model.view().cursor) m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

void BusAnalyserWindow::zoom(double factor, int x) {
    m_model.zoom(factor, x, m_diagram->waveWidth());
    showScrollPosition();
    m_diagram->update();
}

void BusAnalyserWindow::setCursorSample(std::uint64_t sample) {
    // When the model refuses the sample, the label and the diagram are left as they were.
    if (!m_model.setCursor(sample)) return;
    m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

QString BusAnalyserWindow::cursorText() const {
    return qs(m_model.cursorText());
}

void BusAnalyserWindow::addWatchPoint(const WatchPoint& point) {
    // A negative slot means the watch point was not added; the message is shown and the refresh
    // runs anyway.
    if (m_recorder.addWatchPoint(point) < 0)
        QMessageBox::information(this, windowTitle(), tr("At most 8 watch points."));
    refresh();
}

void BusAnalyserWindow::removeWatchPoint(int slot) {
    m_recorder.removeWatchPoint(slot);
    refresh();
}

void BusAnalyserWindow::contactPicked(const WatchPoint& point) {
    // Pick mode ends after one contact, and its hook is told through the toggled signal.
    m_pick->setChecked(false);
    addWatchPoint(point);
}

void BusAnalyserWindow::setLaneVisible(int lane, bool visible) {
    if (!m_model.setLaneVisible(lane, visible)) return;
    if (m_model.view().cursor) m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

void BusAnalyserWindow::moveLane(int lane, int delta) {
    if (!m_model.moveLane(lane, delta)) return;
    if (m_model.view().cursor) m_cursorLabel->setText(cursorText());
    m_diagram->update();
}

void BusAnalyserWindow::showLaneMenu(int lane, QPoint globalPosition) {
    // The lane index is taken as valid; the diagram only asks for a menu with a lane of zero or
    // more.
    const AnalyserLane& l = m_model.view().lanes[static_cast<std::size_t>(lane)];
    QMenu menu(this);
    connect(menu.addAction(tr("Hide")), &QAction::triggered, this,
            [this, lane] { setLaneVisible(lane, false); });
    connect(menu.addAction(tr("Move up")), &QAction::triggered, this,
            [this, lane] { moveLane(lane, -1); });
    connect(menu.addAction(tr("Move down")), &QAction::triggered, this,
            [this, lane] { moveLane(lane, 1); });
    // Only watch lanes offer removal, by the recorder slot held in the signal's index.
    if (l.signal.kind == TraceSignal::Kind::Watch) {
        const int slot = l.signal.index;
        connect(menu.addAction(tr("Remove watch point")), &QAction::triggered, this,
                [this, slot] { removeWatchPoint(slot); });
    }
    // exec blocks until the menu closes; the chosen action then runs its lambda.
    menu.exec(globalPosition);
}

SampleRange BusAnalyserWindow::exportRange() const {
    return m_model.exportRange();
}

QString BusAnalyserWindow::exportTo(const QString& path) const {
    // The writer gives back an error text, empty on success, which becomes the result.
    return qs(writeTraceFile(path.toStdString(), m_recorder, exportRange()));
}

QString BusAnalyserWindow::savePicture(const QString& path) const {
    // grab() renders the diagram exactly as shown, at its current size.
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
    // A missing extension is added, so "trace" is saved as "trace.png".
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    const QString error = savePicture(path);
    if (!error.isEmpty()) QMessageBox::warning(this, windowTitle(), error);
}

// The first showing puts the whole window, frame included, on the screen:
// over the main window where there is room, moved and made smaller where not.
void BusAnalyserWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed once, and only for a show the program asked for, not a spontaneous one from the
    // window system.
    if (m_placed || event->spontaneous()) return;
    m_placed = true;
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    // Until the window manager reports a frame the difference is zero, so a fixed allowance stands
    // in for it.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) frame = kFrameAllowance;
    // Frame included, the window is cut to the available area: 900x520 plus 16x48 on an 800x600
    // area gives 800x568 outside, 784x520 inside.
    const QSize outer = (size() + frame).boundedTo(available.size());
    resize(outer - frame);
    QPoint topLeft = frameGeometry().topLeft();
    // With a parent, the window is centred over the main window's frame.
    if (const QWidget* main = parentWidget())
        topLeft = main->window()->frameGeometry().center() -
                  QPoint(outer.width() / 2, outer.height() / 2);
    // The clamps keep the whole frame on the screen; right() + 1 - width is the last x where it
    // still fits.
    topLeft.setX(std::clamp(topLeft.x(), available.left(), available.right() + 1 - outer.width()));
    topLeft.setY(std::clamp(topLeft.y(), available.top(), available.bottom() + 1 - outer.height()));
    move(topLeft);
}

void BusAnalyserWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the recording; its samples stay for the next opening.
    m_pick->setChecked(false);
    // Recording ends but the recorder keeps its samples.
    setRecording(false);
    QWidget::closeEvent(event);
}

void BusAnalyserWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(2); break;
    case Qt::Key_Minus: zoom(0.5); break;
    case Qt::Key_Left:
        // Left stops at sample 0; any upper limit for Right is left to the model's setCursor.
        if (m_model.view().cursor && *m_model.view().cursor > 0)
            setCursorSample(*m_model.view().cursor - 1);
        break;
    case Qt::Key_Right:
        if (m_model.view().cursor) setCursorSample(*m_model.view().cursor + 1);
        break;
    // Other keys go to QWidget, which passes them on to the parent.
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace velkor
