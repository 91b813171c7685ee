/*
 * Turns a bus recording into what a logic-analyser window shows and says: it converts between
 * pixels and sample numbers, keeps the lane list, scroll position, cursor and selection consistent
 * with the recording as it grows or restarts, and builds the texts and the geometry the painter
 * draws. All of this state lives in `m_view`, while the samples themselves are only read from the
 * recorder, whose valid numbers run from `firstNumber()` up to `total() - 1`. After the recorder
 * changes, `recordingChanged` and `keepInRecording` bring the view back into range. For painting,
 * `shownSamples` gives the half-open range that `axisTicks`, `instructionBoundaries`, `valueRuns`
 * and `activationSpans` each walk.
 */
#include "trace/analyser_view.h"

#include "cpu/bus_activity.h"

#include <algorithm>
#include <cmath>

namespace velkor {

namespace {

// Only kind and index are compared, so a lane keeps its place and visibility for a signal of a
// later recording even if other fields of the signal differ.
bool sameSignal(const TraceSignal& a, const TraceSignal& b) {
    return a.kind == b.kind && a.index == b.index;
}

// The window shows these texts through Qt, whose idea of white space in
// Latin-1 includes NEL and the no-break space: row texts must fold the same
// way in the browser as on the desktop.
bool isSpace(char c) {
    // The cast to unsigned char lets bytes above 0x7F compare as 0x85 and 0xA0 where char is
    // signed; the range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage
    // return.
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

// Strips isSpace characters from both ends; a text made only of them comes back empty.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Folds every run of white space into one blank and drops it at both ends: "  a \t b  " becomes "a
// b". A gap is only remembered once text exists, and a trailing gap is never written because no
// character follows it.
std::string simplified(const std::string& text) {
    std::string out;
    bool gap = false;
    for (const char c : text) {
        if (isSpace(c)) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

} // namespace

// A label ends at the first colon, and has neither blanks nor quotes before it;
// the comment starts at a semicolon outside quotes.
std::string instructionLabel(int row, const std::string& rowText) {
    // Example: row 4 with "loop:  mov a, ';'  ; next" keeps the quoted semicolon, cuts at the
    // second, simplifies to "loop: mov a, ';'", finds the label "loop" and returns "5: mov a,
    // ';'".
    std::string text = rowText;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            // A quote closes only at the character that opened it, so an apostrophe inside double
            // quotes does not end the quoted part; an unclosed quote leaves the rest of the row
            // uncut.
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            text.resize(i);
            break;
        }
    }
    // Simplifying first means the label test below sees single blanks, so "mov a, b:" has a blank
    // before its colon and keeps its text whole.
    text = simplified(text);
    const std::size_t colon = text.find(':');
    // A colon in the first column gives an empty label and is left in the text.
    if (colon != std::string::npos && colon > 0) {
        const std::string label = text.substr(0, colon);
        if (label.find(' ') == std::string::npos && label.find('\'') == std::string::npos)
            text = trimmed(text.substr(colon + 1));
    }
    // Rows are shown counted from 1.
    return std::to_string(row + 1) + ": " + text;
}

// Values outside the listed looks get an empty text.
const char* analyserLookName(AnalyserLook look) {
    switch (look) {
    case AnalyserLook::Undriven: return "undriven (Z)";
    case AnalyserLook::Conflict: return "fought over (X)";
    case AnalyserLook::NotRecorded: return "not recorded";
    case AnalyserLook::Activation: return "window activation";
    }
    return "";
}

AnalyserModel::AnalyserModel(const BusRecorder& recorder, RowText rowText)
    : m_recorder(recorder), m_rowText(std::move(rowText)) {
    // Taking the number now keeps the first `recordingChanged` from treating the current recording
    // as a new one and dropping a cursor.
    m_view.recording = recorder.recordingNumber();
}

// ---------------------------------------------------------------------------
// After the recording changed

void AnalyserModel::updateLanes() {
    // Lanes still present keep their order and visibility, lanes whose signal is gone are dropped,
    // and signals not yet shown are appended visible in the recorder's order.
    const std::vector<TraceSignal> available = traceSignals(m_recorder);
    std::vector<AnalyserLane> lanes;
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

void AnalyserModel::recordingChanged() {
    updateLanes();
    // A new recording is numbered from 0 again: a cursor may fit into it and
    // still name a sample of the old one.
    const bool newRecording = m_view.recording != m_recorder.recordingNumber();
    m_view.recording = m_recorder.recordingNumber();
    // A cursor is also dropped when the recording kept its number but no longer holds the cursor's
    // sample, for example after old samples were dropped.
    if (newRecording || (m_view.cursor && !cursorInRecording())) {
        m_view.cursor.reset();
        m_view.selectionEnd.reset();
    }
}

double AnalyserModel::visibleSamples(int waveWidth) const {
    // Fractional: 800 pixels at 4 pixels per sample shows 200 samples.
    return waveWidth / m_view.pixelsPerSample;
}

AnalyserModel::Span AnalyserModel::scrollSpan(int waveWidth) const {
    // Example: first number 1000, total 1500 and 200 visible samples give a scroll range of 1000
    // to 1300; a recording shorter than the window gives last equal to first.
    const double first = static_cast<double>(m_recorder.firstNumber());
    return {first,
            std::max(first, static_cast<double>(m_recorder.total()) - visibleSamples(waveWidth))};
}

void AnalyserModel::keepInRecording(int waveWidth) {
    const Span span = scrollSpan(waveWidth);
    // Following pins the view to the newest samples before the clamp.
    if (m_view.follow) m_view.firstSample = span.last;
    m_view.firstSample = std::clamp(m_view.firstSample, span.first, span.last);
}

// ---------------------------------------------------------------------------
// Pixels and samples

double AnalyserModel::xOf(double sample) const {
    // Sample positions are measured from the left edge of the wave area, right of the label
    // column.
    return kAnalyserLabelWidth + (sample - m_view.firstSample) * m_view.pixelsPerSample;
}

std::optional<std::uint64_t> AnalyserModel::sampleAt(int x) const {
    // An empty recording or a point in the label column names no sample; otherwise the floor is
    // clamped, so a click right of the newest sample names the newest one.
    if (m_recorder.size() == 0 || x < kAnalyserLabelWidth) return std::nullopt;
    const double at = m_view.firstSample + (x - kAnalyserLabelWidth) / m_view.pixelsPerSample;
    const double first = static_cast<double>(m_recorder.firstNumber());
    const double last = static_cast<double>(m_recorder.total() - 1);
    return static_cast<std::uint64_t>(std::clamp(std::floor(at), first, last));
}

int AnalyserModel::laneAt(int y) const {
    if (y < kAnalyserHeaderHeight) return -1;
    // Rows count visible lanes only, so the result indexes all lanes: with lanes A hidden, B, C,
    // row 1 is C and returns 2.
    int row = (y - kAnalyserHeaderHeight) / kAnalyserLaneHeight;
    for (std::size_t i = 0; i < m_view.lanes.size(); ++i) {
        if (!m_view.lanes[i].visible) continue;
        if (row-- == 0) return static_cast<int>(i);
    }
    return -1;
}

SampleRange AnalyserModel::shownSamples(int waveWidth) const {
    // Clamping to 0 first keeps a negative scroll position out of the cast to an unsigned type,
    // which would be undefined.
    const double firstVisible = std::max(m_view.firstSample, 0.0);
    const std::uint64_t first =
        std::max(m_recorder.firstNumber(), static_cast<std::uint64_t>(firstVisible));
    // Half-open; the +2 takes in the partly shown samples at both edges, and the end never passes
    // `total()`.
    const std::uint64_t last = std::min<std::uint64_t>(
        m_recorder.total(),
        static_cast<std::uint64_t>(firstVisible + waveWidth / m_view.pixelsPerSample) + 2);
    return {first, last};
}

// ---------------------------------------------------------------------------
// Zoom, cursor, selection, lanes

void AnalyserModel::zoom(double factor, int x, int waveWidth) {
    // The anchor stays at `at` pixels into the waves.
    double at = x - kAnalyserLabelWidth;
    // The sample under the pointer, which zooming keeps at the same pixel.
    double anchor = m_view.firstSample + at / m_view.pixelsPerSample;
    // With the pointer over the label column the zoom centres on the middle of the waves, or on
    // the middle of the cursor's sample if that sample is recorded and on screen.
    if (x < kAnalyserLabelWidth) {
        at = waveWidth / 2.0;
        anchor = m_view.firstSample + at / m_view.pixelsPerSample;
        if (cursorInRecording()) {
            anchor = static_cast<double>(*m_view.cursor) + 0.5;
            const double cursorAt = xOf(anchor) - kAnalyserLabelWidth;
            if (cursorAt >= 0 && cursorAt < waveWidth) at = cursorAt;
        }
    }
    m_view.pixelsPerSample =
        std::clamp(m_view.pixelsPerSample * factor, kMinPixelsPerSample, kMaxPixelsPerSample);
    // Example: 4 pixels per sample, first sample 100, anchor 200 pixels in gives sample 150;
    // zooming by 2 gives 8 pixels per sample and a first sample of 150 − 25 = 125.
    m_view.firstSample = anchor - at / m_view.pixelsPerSample;
    // Following is cleared first so that `keepInRecording` only clamps and does not jump to the
    // newest samples.
    m_view.follow = false;
    keepInRecording(waveWidth);
    // Zoomed out to the newest sample: new samples keep coming into view.
    m_view.follow = std::floor(m_view.firstSample) >= std::floor(scrollSpan(waveWidth).last);
}

void AnalyserModel::fit(int waveWidth) {
    const SampleRange range = exportRange();
    // At least one sample, so a one-sample selection or an empty recording does not divide by
    // zero.
    const double count = std::max<double>(1, static_cast<double>(range.last - range.first));
    m_view.pixelsPerSample =
        std::clamp(waveWidth / count, kMinPixelsPerSample, kMaxPixelsPerSample);
    m_view.firstSample = static_cast<double>(range.first);
    // Fitting the whole recording keeps following new samples; fitting a selection does not.
    m_view.follow = !m_view.selectionEnd;
    keepInRecording(waveWidth);
}

bool AnalyserModel::setCursor(std::uint64_t sample) {
    if (m_recorder.size() == 0) return false;
    // The cursor is clamped into the recorded samples, and any selection is dropped because it
    // belonged to the old cursor.
    m_view.cursor = std::clamp(sample, m_recorder.firstNumber(), m_recorder.total() - 1);
    m_view.selectionEnd.reset();
    // A click before the window noticed a new recording is a click into it.
    m_view.recording = m_recorder.recordingNumber();
    return true;
}

bool AnalyserModel::extendSelection(std::uint64_t sample) {
    // A selection needs a cursor to start from; the end is not clamped here.
    if (!m_view.cursor) return false;
    m_view.selectionEnd = sample;
    return true;
}

void AnalyserModel::selectRange(std::uint64_t first, std::uint64_t last) {
    if (!setCursor(first)) return;
    // The end is clamped between the cursor and the newest sample, so `last` before `first` yields
    // a one-sample selection.
    m_view.selectionEnd = std::clamp(last, *m_view.cursor, m_recorder.total() - 1);
}

SampleRange AnalyserModel::exportRange() const {
    if (m_view.cursor && m_view.selectionEnd) {
        // Half-open and in either direction: cursor 10 with selection end 7 gives 7 to 11.
        const auto [a, b] = std::minmax(*m_view.cursor, *m_view.selectionEnd);
        return {a, b + 1};
    }
    return wholeRecording(m_recorder);
}

bool AnalyserModel::setLaneVisible(int lane, bool visible) {
    if (lane < 0 || static_cast<std::size_t>(lane) >= m_view.lanes.size()) return false;
    m_view.lanes[static_cast<std::size_t>(lane)].visible = visible;
    return true;
}

bool AnalyserModel::moveLane(int lane, int delta) {
    const int to = lane + delta;
    const int count = static_cast<int>(m_view.lanes.size());
    if (lane < 0 || lane >= count || to < 0 || to >= count) return false;
    // Swapping moves a lane by one place for a delta of ±1; a larger delta exchanges two lanes
    // rather than shifting those between.
    std::swap(m_view.lanes[static_cast<std::size_t>(lane)],
              m_view.lanes[static_cast<std::size_t>(to)]);
    return true;
}

// ---------------------------------------------------------------------------
// Texts

bool AnalyserModel::cursorInRecording() const {
    // True only for a cursor naming a sample the recorder still holds.
    return m_view.cursor && *m_view.cursor >= m_recorder.firstNumber() &&
           *m_view.cursor < m_recorder.total();
}

std::string AnalyserModel::valueAt(const TraceSignal& signal, std::uint64_t sample) const {
    const SignalValue value = signalValue(m_recorder, signal, sample);
    return value.notRecorded ? kAnalyserNotRecorded : valueText(signal, value);
}

// Samples store phases as indexes into the phase names; this is the index of the activation name,
// or -1 when no activation was recorded.
int AnalyserModel::activationPhase() const {
    const auto& names = m_recorder.phaseNames();
    const auto it = std::find(names.begin(), names.end(), busaction::kActivation);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

bool AnalyserModel::isActivation(std::uint64_t sample) const {
    return m_recorder.sample(sample).phase == activationPhase();
}

std::string AnalyserModel::rowLabel(int row) const {
    if (row < 0) return {};
    // Without a row-text function the label is the row number with no instruction text.
    return instructionLabel(row, m_rowText ? m_rowText(row) : std::string());
}

std::string AnalyserModel::cursorText() const {
    if (!m_view.cursor) return {};
    // The first line describes the sample, the second lists every lane's value, hidden lanes
    // included; `trimmed` removes the trailing blanks.
    const std::uint64_t n = *m_view.cursor;
    const BusSample& s = m_recorder.sample(n);
    std::string text = "Sample " + std::to_string(n) + ", ";
    if (isActivation(n)) {
        text += kAnalyserActivationNote;
    } else {
        text += "instruction " + std::to_string(instructionNumber(s));
        if (s.row >= 0) text += ", row " + rowLabel(s.row);
        // A sample whose phase has an empty name gets no phase part.
        const std::string& phase = m_recorder.phaseNames()[s.phase];
        if (!phase.empty()) text += ", phase " + phase;
    }
    text += "\n";
    for (const AnalyserLane& lane : m_view.lanes)
        text += lane.signal.name + "=" + valueAt(lane.signal, n) + "  ";
    return trimmed(text);
}

std::string AnalyserModel::laneLabel(const AnalyserLane& lane) const {
    std::string label = lane.signal.name;
    if (cursorInRecording()) label += " = " + valueAt(lane.signal, *m_view.cursor);
    return label;
}

std::string AnalyserModel::sampleTip(std::uint64_t sample, int lane) const {
    const BusSample& s = m_recorder.sample(sample);
    std::string text = "Sample " + std::to_string(sample);
    if (isActivation(sample)) {
        text += "\n" + std::string(kAnalyserActivationNote);
    } else {
        text += ", instruction " + std::to_string(instructionNumber(s));
        if (s.row >= 0) text += "\nRow " + rowLabel(s.row);
        const std::string& phase = m_recorder.phaseNames()[s.phase];
        if (!phase.empty()) text += "\nPhase: " + phase;
    }
    if (s.failed()) text += "\nThe settle failed";
    // A lane outside the list, such as the -1 of `laneAt` over the header, adds no value line.
    if (lane >= 0 && static_cast<std::size_t>(lane) < m_view.lanes.size()) {
        const TraceSignal& signal = m_view.lanes[static_cast<std::size_t>(lane)].signal;
        text += "\n" + signal.name + " = " + valueAt(signal, sample);
    }
    return text;
}

std::string AnalyserModel::statusText(bool recording, bool picking) const {
    // The dropped note gives the buffer's capacity and the byte size of one sample, so the memory
    // the buffer takes can be read from it.
    std::string text = std::to_string(m_recorder.size()) + " samples";
    if (m_recorder.dropped() > 0)
        text += ", the oldest " + std::to_string(m_recorder.dropped()) +
                " dropped (the buffer keeps the newest " + std::to_string(m_recorder.capacity()) +
                ", " + std::to_string(sizeof(BusSample)) + " bytes each)";
    if (!recording) text += "; recording off";
    if (picking) text += "; click a contact on the board";
    return text;
}

// ---------------------------------------------------------------------------
// For painting

std::vector<AxisTick> AnalyserModel::axisTicks(SampleRange shown) const {
    double step = 1;
    // Steps go 1, 2, 5, 10, 20, 50, 100… until ticks are at least 70 pixels apart: at 4 pixels per
    // sample, 20 samples is the first step that reaches 80 pixels.
    for (int i = 0; step * m_view.pixelsPerSample < 70; ++i)
        step *= i % 3 == 1 ? 2.5 : 2;
    std::vector<AxisTick> ticks;
    // The first multiple of the step at or after the first shown sample.
    const double firstTick = std::ceil(static_cast<double>(shown.first) / step) * step;
    for (double t = firstTick; t < static_cast<double>(shown.last); t += step)
        ticks.push_back({xOf(t), std::to_string(static_cast<long long>(t))});
    return ticks;
}

// Boundaries closer than a few pixels would only paint the header solid.
std::vector<InstructionBoundary> AnalyserModel::instructionBoundaries(SampleRange shown,
                                                                      int width) const {
    std::vector<InstructionBoundary> boundaries;
    if (shown.first >= shown.last) return boundaries;
    // A window activation goes on with the instruction count of the program's
    // end, so its start and end are boundaries of their own.
    const int activation = activationPhase();
    // The first shown sample always opens a boundary, since the loop never skips it.
    std::uint64_t instruction = m_recorder.sample(shown.first).instruction;
    bool inActivation = false;
    double lastX = -1e9;
    for (std::uint64_t n = shown.first; n < shown.last; ++n) {
        const BusSample& s = m_recorder.sample(n);
        const bool atActivation = s.phase == activation;
        // A boundary begins wherever the instruction count changes or a sample enters or leaves an
        // activation.
        if (n != shown.first && s.instruction == instruction && atActivation == inActivation)
            continue;
        instruction = s.instruction;
        inActivation = atActivation;
        const double x = xOf(static_cast<double>(n));
        // A boundary less than 3 pixels after the last one kept is left out.
        if (x - lastX < 3) continue;
        // Activation boundaries carry row -1, so no instruction row is shown for them.
        boundaries.push_back({x, atActivation ? -1 : s.row, 0, 0, atActivation});
        lastX = x;
    }
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        InstructionBoundary& b = boundaries[i];
        // Text runs to the next kept boundary or to the window's width; it starts at least at the
        // wave area when the boundary has scrolled into the label column.
        const double right = i + 1 < boundaries.size() ? boundaries[i + 1].x : width;
        b.textLeft = std::max<double>(b.x, kAnalyserLabelWidth) + 2;
        b.textRoom = static_cast<int>(right - b.textLeft) - 2;
    }
    return boundaries;
}

std::vector<ValueRun> AnalyserModel::valueRuns(const TraceSignal& signal, SampleRange shown) const {
    std::vector<ValueRun> runs;
    if (shown.first >= shown.last) return runs;
    // Runs are half-open and merge equal neighbours: values a, a, b from sample s give runs s to
    // s+2 of a and s+2 to the end of b.
    ValueRun run{shown.first, shown.first, signalValue(m_recorder, signal, shown.first)};
    for (std::uint64_t n = shown.first + 1; n < shown.last; ++n) {
        const SignalValue v = signalValue(m_recorder, signal, n);
        if (v == run.value) continue;
        run.to = n;
        runs.push_back(run);
        run = {n, n, v};
    }
    // The last run always ends at the end of the shown range, even if it began only on its last
    // sample.
    run.to = shown.last;
    runs.push_back(run);
    return runs;
}

std::optional<PixelSpan> AnalyserModel::selectionSpan() const {
    if (!m_view.cursor || !m_view.selectionEnd) return std::nullopt;
    const auto [a, b] = std::minmax(*m_view.cursor, *m_view.selectionEnd);
    const double x0 = std::max<double>(xOf(static_cast<double>(a)), kAnalyserLabelWidth);
    // The selection includes its last sample, hence b + 1.
    const double x1 = xOf(static_cast<double>(b + 1));
    // The left edge is clipped to the wave area and the width is at least one pixel, so a
    // selection stays visible at any zoom.
    return PixelSpan{x0, std::max(1.0, x1 - x0)};
}

std::optional<double> AnalyserModel::cursorX() const {
    if (!m_view.cursor) return std::nullopt;
    // The line sits in the middle of the cursor's sample; it is hidden left of the wave area but
    // not checked against the right edge.
    const double x = xOf(static_cast<double>(*m_view.cursor) + 0.5);
    if (x < kAnalyserLabelWidth) return std::nullopt;
    return x;
}

std::vector<PixelSpan> AnalyserModel::activationSpans(SampleRange shown) const {
    std::vector<PixelSpan> spans;
    const int activation = activationPhase();
    if (activation < 0) return spans;
    for (std::uint64_t n = shown.first; n < shown.last; ++n) {
        if (m_recorder.sample(n).phase != activation) continue;
        const std::uint64_t from = n;
        // After this loop `n` is the first sample that is not activation, or the end of the range,
        // which becomes the span's right edge.
        while (n < shown.last && m_recorder.sample(n).phase == activation)
            ++n;
        const double x0 = std::max<double>(xOf(static_cast<double>(from)), kAnalyserLabelWidth);
        spans.push_back({x0, std::max(1.0, xOf(static_cast<double>(n)) - x0)});
    }
    return spans;
}

} // namespace velkor
