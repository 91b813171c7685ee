#pragma once

#include "trace/analyser_view.h"
#include "trace/bus_recorder.h"
#include "trace/trace_export.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;

namespace velkor {

class Simulator;

/// The timing diagram: a lane per signal, the instruction rows above, a cursor.
class TimingDiagram : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLabelWidth = kAnalyserLabelWidth;
    static constexpr int kHeaderHeight = kAnalyserHeaderHeight;
    static constexpr int kLaneHeight = kAnalyserLaneHeight;

    TimingDiagram(AnalyserModel& model, QWidget* parent);

    /// Pixel width available to the waves.
    int waveWidth() const;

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
    void paintHeader(QPainter& p, SampleRange shown);
    void paintLane(QPainter& p, const AnalyserLane& lane, int top, SampleRange shown);

    AnalyserModel& m_model;
};

/// The bus analyser: a separate window that records the buses while it is
/// open (and Record is on) and shows the recording as a timing diagram.
class BusAnalyserWindow : public QWidget {
    Q_OBJECT
  public:
    /// How the window reaches the rest of the tool.
    struct Hooks {
        /// Text of an editor row (Latin-1), "" for none.
        std::function<std::string(int row)> rowText;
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

    const AnalyserView& view() const { return m_model.view(); }
    const BusRecorder& recorder() const { return m_recorder; }
    TimingDiagram& diagram() { return *m_diagram; }

  protected:
    /// Asks for a file to save to; empty when cancelled. Tests replace it.
    virtual QString chooseSaveFile(const QString& caption, const QString& filter);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void updateScrollBar();
    void showScrollPosition();
    void updateStatus();
    void showLaneMenu(int lane, QPoint globalPosition);
    void exportClicked();
    void pictureClicked();

    Simulator& m_simulator;
    BusRecorder& m_recorder;
    Hooks m_hooks;
    AnalyserModel m_model;
    std::uint64_t m_seenRevision = ~std::uint64_t{0};
    bool m_placed = false; ///< placed on the screen at its first showing

    TimingDiagram* m_diagram = nullptr;
    QScrollBar* m_scroll = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_cursorLabel = nullptr;
    QToolButton* m_record = nullptr;
    QToolButton* m_pick = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace velkor
