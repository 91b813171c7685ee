#pragma once

#include "trace/bus_recorder.h"
#include "trace/trace_export.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;

namespace velkor {

class Simulator;

/// One lane of the diagram: which signal, and whether it is shown.
struct AnalyserLane {
    TraceSignal signal;
    bool visible = true;
};

/// What the diagram shows: its lanes in order, the visible stretch of samples
/// and the cursor. Owned by the analyser window.
struct AnalyserView {
    std::vector<AnalyserLane> lanes;
    double firstSample = 0;      ///< sample number at the left edge of the waves
    double pixelsPerSample = 12; ///< zoom
    std::optional<std::uint64_t> cursor;
    std::optional<std::uint64_t> selectionEnd; ///< with the cursor, the selected range
    bool follow = true;                        ///< keep the newest sample in view while recording
};

/// The timing diagram: a lane per signal, the instruction rows above, a cursor.
class TimingDiagram : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLabelWidth = 120;
    static constexpr int kHeaderHeight = 36;
    static constexpr int kLaneHeight = 24;

    TimingDiagram(const BusRecorder& recorder, AnalyserView& view,
                  std::function<QString(int row)> rowText, QWidget* parent);

    /// The sample under x (a position in this widget), clamped to the recording.
    std::optional<std::uint64_t> sampleAt(int x) const;
    /// The index into view.lanes of the visible lane at y, or -1.
    int laneAt(int y) const;
    /// Pixel width available to the waves.
    int waveWidth() const;
    /// The text of a row's instruction: its number from 1 and the row text.
    QString rowLabel(int row) const;

  signals:
    /// A sample was clicked (the cursor moved there).
    void sampleClicked(std::uint64_t sample);
    /// A lane's context menu was asked for at a global position.
    void laneMenuRequested(int lane, QPoint globalPosition);
    /// The wheel asked to zoom by a factor around the sample at x.
    void zoomRequested(double factor, int x);
    /// The wheel asked to scroll by a number of pixels.
    void scrollRequested(int pixels);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void paintHeader(QPainter& p, std::uint64_t first, std::uint64_t last);
    void paintLane(QPainter& p, const AnalyserLane& lane, int top, std::uint64_t first,
                   std::uint64_t last);
    double xOf(double sample) const;

    const BusRecorder& m_recorder;
    AnalyserView& m_view;
    std::function<QString(int)> m_rowText;
};

/// The bus analyser: a separate window that records the buses while it is
/// open (and Record is on) and shows the recording as a timing diagram.
class BusAnalyserWindow : public QWidget {
    Q_OBJECT
  public:
    /// How the window reaches the rest of the tool.
    struct Hooks {
        std::function<QString(int row)> rowText;  ///< text of an editor row
        std::function<void(int row)> selectRow;   ///< selects an editor row
        std::function<void(bool on)> pickContact; ///< the next board click picks a contact
    };

    BusAnalyserWindow(Simulator& simulator, BusRecorder& recorder, Hooks hooks,
                      QWidget* parent = nullptr);
    ~BusAnalyserWindow() override;

    /// Starts or stops recording (the Record button).
    void setRecording(bool on);
    bool recording() const;
    /// Re-reads the recording: lanes, scroll range, status, and a repaint.
    void refresh();
    /// Shows the selected samples, or every sample when nothing is selected.
    void fit();
    /// Selects samples first..last (both included): the cursor goes to `first`.
    void selectRange(std::uint64_t first, std::uint64_t last);
    /// Zooms by a factor around the sample at diagram x (centre when negative).
    void zoom(double factor, int x = -1);
    /// Puts the cursor on a sample and shows every lane's value there.
    void setCursorSample(std::uint64_t sample);
    /// The cursor read-out: sample, instruction, row, phase and "NAME=VALUE" per lane.
    QString cursorText() const;
    /// Adds a watch point (at most 8) from the next sample on.
    void addWatchPoint(const WatchPoint& point);
    /// Removes the watch point in recorder slot `slot`.
    void removeWatchPoint(int slot);
    /// Hides or shows lane `lane`.
    void setLaneVisible(int lane, bool visible);
    /// Moves lane `lane` by `delta` places among the lanes.
    void moveLane(int lane, int delta);
    /// The range an export writes: the selection, else the whole recording.
    SampleRange exportRange() const;
    /// Writes the export range to `path` in the format of its extension; "" or the reason.
    QString exportTo(const QString& path) const;
    /// Saves the diagram as shown as a PNG picture; "" or the reason.
    QString savePicture(const QString& path) const;
    /// A contact picked on the board in pick mode.
    void contactPicked(const WatchPoint& point);

    const AnalyserView& view() const { return m_view; }
    const BusRecorder& recorder() const { return m_recorder; }
    TimingDiagram& diagram() { return *m_diagram; }

  protected:
    /// Asks for a file to save to; empty when cancelled. Tests replace it.
    virtual QString chooseSaveFile(const QString& caption, const QString& filter);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildLanes();
    void updateScrollBar();
    void updateStatus();
    void showLaneMenu(int lane, QPoint globalPosition);
    void exportClicked();
    void pictureClicked();
    double visibleSamples() const;

    Simulator& m_simulator;
    BusRecorder& m_recorder;
    Hooks m_hooks;
    AnalyserView m_view;
    std::uint64_t m_seenRevision = ~std::uint64_t{0};

    TimingDiagram* m_diagram = nullptr;
    QScrollBar* m_scroll = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_cursorLabel = nullptr;
    QToolButton* m_record = nullptr;
    QToolButton* m_pick = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace velkor
