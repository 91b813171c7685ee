#pragma once

#include "trace/bus_recorder.h"
#include "trace/trace_export.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

/// The diagram's layout in pixels: the lane names left of the waves, the
/// instruction rows and time axis above them.
inline constexpr int kAnalyserLabelWidth = 120;
inline constexpr int kAnalyserHeaderHeight = 36;
inline constexpr int kAnalyserLaneHeight = 24;
/// Zoom limits: from a million samples across a small window to a few per lane label.
inline constexpr double kMinPixelsPerSample = 1e-4;
inline constexpr double kMaxPixelsPerSample = 64;

/// Fixed captions of the diagram and the read-out.
inline constexpr const char* kAnalyserAxisCaption = "row / sample";
inline constexpr const char* kAnalyserEmptyCaption = "No samples yet: Run or Step a program.";
inline constexpr const char* kAnalyserNoCursorHint = "Click a sample to read every lane there.";
/// A lane's value before it was added to the recording.
inline constexpr const char* kAnalyserNotRecorded = "not recorded";
/// What the read-out says of a sample of a main window activation.
inline constexpr const char* kAnalyserActivationNote =
    "Window activation (the main window put the bus at rest; not the program's)";
/// The header's caption over the samples of a window activation.
inline constexpr const char* kAnalyserActivationCaption = "Window activation";

/// The looks of the diagram besides a plain value, in the order the legend names them.
enum class AnalyserLook { Undriven, Conflict, NotRecorded, Activation };
/// The legend's text of a look.
const char* analyserLookName(AnalyserLook look);
inline constexpr AnalyserLook kAnalyserLooks[] = {AnalyserLook::Undriven, AnalyserLook::Conflict,
                                                  AnalyserLook::NotRecorded,
                                                  AnalyserLook::Activation};

/// One lane of the diagram: which signal, and whether it is shown.
struct AnalyserLane {
    TraceSignal signal;
    bool visible = true;
};

/// What the diagram shows: its lanes in order, the visible stretch of samples
/// and the cursor.
struct AnalyserView {
    std::vector<AnalyserLane> lanes;
    double firstSample = 0;      ///< sample number at the left edge of the waves
    double pixelsPerSample = 12; ///< zoom
    std::optional<std::uint64_t> cursor;
    std::optional<std::uint64_t> selectionEnd; ///< with the cursor, the selected range
    std::uint64_t recording = 0; ///< the recorder's recording cursor and selection belong to
    bool follow = true;          ///< keep the newest sample in view while recording
};

/// A tick of the time axis: where, and the sample number it names.
struct AxisTick {
    double x = 0;
    std::string label;
};

/// Where an instruction, or a window activation, starts in the shown stretch,
/// and the room its text has up to the next one (less than 12 pixels: no text).
struct InstructionBoundary {
    double x = 0;
    int row = -1; ///< -1 for none, also for an activation
    double textLeft = 0;
    int textRoom = 0;
    bool activation = false; ///< the samples of a main window activation start here
};

/// Samples [from, to) over which a lane keeps one value: drawn as one shape.
struct ValueRun {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    SignalValue value;
};

/// A stretch of the diagram in pixels.
struct PixelSpan {
    double left = 0;
    double width = 0;
};

/// "17: SMR A": a row's number from 1 and its instruction without label and
/// comment. `rowText` is the row as the editor holds it (Latin-1).
std::string instructionLabel(int row, const std::string& rowText);

/// The bus analyser without its widgets: the view of a recording, the maths
/// from pixels to samples and lanes and back, and the texts the window shows.
/// Positions are in diagram pixels (the lane names start at x = 0); the width
/// of the waves is the caller's, as it depends on the window.
class AnalyserModel {
  public:
    /// The text of an editor row (Latin-1), "" for none.
    using RowText = std::function<std::string(int row)>;

    AnalyserModel(const BusRecorder& recorder, RowText rowText);

    AnalyserView& view() { return m_view; }
    const AnalyserView& view() const { return m_view; }
    const BusRecorder& recorder() const { return m_recorder; }

    // --- After the recording changed -------------------------------------------

    /// Lanes for the recording's signals: the ones that stay keep their order
    /// and visibility, new ones go last.
    void updateLanes();
    /// Lanes updated; cursor and selection dropped when a new recording has
    /// started (they would point into samples of the old one) or the cursor
    /// is outside the recording.
    void recordingChanged();
    /// Keeps the newest samples in view while following, and the left edge
    /// within the recording.
    void keepInRecording(int waveWidth);
    /// The range the left edge may take: [first, last].
    struct Span {
        double first = 0;
        double last = 0;
    };
    Span scrollSpan(int waveWidth) const;
    /// Samples across the waves at the present zoom.
    double visibleSamples(int waveWidth) const;

    // --- Pixels and samples ------------------------------------------------------

    double xOf(double sample) const;
    /// The sample under x, clamped to the recording; none left of the waves or
    /// without samples.
    std::optional<std::uint64_t> sampleAt(int x) const;
    /// The index into view().lanes of the visible lane at y, or -1.
    int laneAt(int y) const;
    /// The samples the waves show, with one beyond the right edge; empty
    /// (first >= last) when there is nothing to draw.
    SampleRange shownSamples(int waveWidth) const;

    // --- Zoom, cursor, selection, lanes ---------------------------------------------

    /// Zooms by a factor keeping the sample under x where it is. Without a
    /// pointer (x left of the waves) it zooms about the cursor, keeping it
    /// where it is when in view and bringing it to the centre when not, else
    /// about the centre. Follows again when that reaches the end.
    void zoom(double factor, int x, int waveWidth);
    /// Shows the export range across the waves.
    void fit(int waveWidth);
    /// Puts the cursor on a sample (clamped to the recording, and belonging to
    /// it) and ends the selection; false without samples.
    bool setCursor(std::uint64_t sample);
    /// The other end of the selection (a shift-click); false without a cursor.
    bool extendSelection(std::uint64_t sample);
    /// Selects samples first..last (both included): the cursor goes to `first`.
    void selectRange(std::uint64_t first, std::uint64_t last);
    /// The range an export writes: the selection, else the whole recording.
    SampleRange exportRange() const;
    /// Hides or shows a lane; false when there is no such lane.
    bool setLaneVisible(int lane, bool visible);
    /// Moves a lane by `delta` places; false when it would leave the lanes.
    bool moveLane(int lane, int delta);

    // --- Texts (Latin-1) -------------------------------------------------------

    /// The row's instruction label from the row text; "" for no row.
    std::string rowLabel(int row) const;
    /// Sample, instruction, row, phase (for a window activation its note
    /// instead), then "NAME=VALUE" per lane; "" without a cursor.
    std::string cursorText() const;
    /// A lane's name, with " = VALUE" at the cursor.
    std::string laneLabel(const AnalyserLane& lane) const;
    /// The tooltip of a sample: its instruction, row, phase and settle, and the
    /// value of `lane` there (-1: none).
    std::string sampleTip(std::uint64_t sample, int lane) const;
    /// The status line: samples held, dropped, and whether recording or picking.
    std::string statusText(bool recording, bool picking) const;

    // --- For painting the shown samples -------------------------------------------

    /// Ticks at 1, 2, 5, 10, 20, 50, ... samples, at least 70 pixels apart.
    std::vector<AxisTick> axisTicks(SampleRange shown) const;
    /// Instruction starts, thinned to at least 3 pixels apart; `width` is the
    /// diagram's, where the last row's text ends.
    std::vector<InstructionBoundary> instructionBoundaries(SampleRange shown, int width) const;
    /// Runs of equal values of a lane.
    std::vector<ValueRun> valueRuns(const TraceSignal& signal, SampleRange shown) const;
    /// The selection's stretch (at least a pixel, never into the lane names).
    std::optional<PixelSpan> selectionSpan() const;
    /// The cursor line's x; none when it is left of the waves.
    std::optional<double> cursorX() const;
    /// Where the shown samples of main window activations lie (at least a pixel each).
    std::vector<PixelSpan> activationSpans(SampleRange shown) const;
    /// The sample was taken while the main window put the bus at rest on its
    /// activation, not during the program.
    bool isActivation(std::uint64_t sample) const;

  private:
    /// The index of the activation's phase name, or -1 while the recording has none.
    int activationPhase() const;
    bool cursorInRecording() const;
    std::string valueAt(const TraceSignal& signal, std::uint64_t sample) const;

    const BusRecorder& m_recorder;
    RowText m_rowText;
    AnalyserView m_view;
};

} // namespace velkor
