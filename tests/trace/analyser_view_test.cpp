// The bus analyser without its window: pixels to samples and lanes, zoom,
// lanes across watch point changes, the cursor read-out and the selection, on
// a Run of the ram_test example.

#include "trace/analyser_view.h"
#include "trace/watch_points.h"
#include "trace_fixture.h"

#include <optional>
#include <sstream>

namespace velkor::testing {
namespace {

constexpr int kWaves = 400; // width of the waves in the cases below

class AnalyserOnRamTest : public RamTestRecording {
  protected:
    AnalyserModel model{recorder, [this](int row) {
                            return static_cast<std::size_t>(row) < editor.rows.size()
                                       ? editor.rows[static_cast<std::size_t>(row)]
                                       : std::string();
                        }};

    void SetUp() override {
        RamTestRecording::SetUp();
        sim->RunButtonClick();
        ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
        model.recordingChanged();
    }

    /// The first sample with MW active: the first byte written to the RAM.
    std::uint64_t firstWriteStrobe() const {
        for (std::uint64_t n = recorder.firstNumber(); n < recorder.total(); ++n)
            if (recorder.sample(n).line(line::kMW) == Level::Low) return n;
        ADD_FAILURE() << "no write strobe";
        return 0;
    }

    std::vector<std::string> laneNames() const {
        std::vector<std::string> names;
        for (const AnalyserLane& lane : model.view().lanes)
            names.push_back(lane.signal.name);
        return names;
    }
};

TEST_F(AnalyserOnRamTest, SampleUnderXAndLaneUnderY) {
    const std::uint64_t last = recorder.total() - 1;
    ASSERT_GT(last, 300u);
    struct Case {
        double firstSample;
        double pixelsPerSample;
        int x;
        std::optional<std::uint64_t> sample;
    };
    for (const Case& c : {
             Case{100, 4, kAnalyserLabelWidth - 1, std::nullopt}, // on the lane names
             Case{100, 4, kAnalyserLabelWidth, 100}, Case{100, 4, kAnalyserLabelWidth + 3, 100},
             Case{100, 4, kAnalyserLabelWidth + 4, 101},
             Case{100.5, 4, kAnalyserLabelWidth + 1, 100},
             Case{100, 0.5, kAnalyserLabelWidth + 3, 106},              // zoomed out
             Case{100, 4, kAnalyserLabelWidth + 4 * 100000, last},      // past the newest
             Case{-20, 4, kAnalyserLabelWidth, recorder.firstNumber()}, // before the oldest
         }) {
        SCOPED_TRACE(::testing::Message() << "first " << c.firstSample << ", pps "
                                          << c.pixelsPerSample << ", x " << c.x);
        model.view().firstSample = c.firstSample;
        model.view().pixelsPerSample = c.pixelsPerSample;
        EXPECT_EQ(model.sampleAt(c.x), c.sample);
    }

    // A hidden lane gives its row to the next visible one.
    ASSERT_EQ(model.view().lanes.size(), 12u);
    model.setLaneVisible(1, false); // DB
    const int top = kAnalyserHeaderHeight;
    const int height = kAnalyserLaneHeight;
    for (const auto& [y, lane] : std::vector<std::pair<int, int>>{{top - 1, -1},
                                                                  {top, 0},
                                                                  {top + height - 1, 0},
                                                                  {top + height, 2},
                                                                  {top + 10 * height, 11},
                                                                  {top + 11 * height, -1}})
        EXPECT_EQ(model.laneAt(y), lane) << "y " << y;
}

TEST_F(AnalyserOnRamTest, ZoomKeepsTheSampleUnderThePointer) {
    const int right = kAnalyserLabelWidth + kWaves;
    struct Case {
        double factor;
        int x;       ///< left of the waves: their centre
        int anchorX; ///< where the sample that stays is
        double pixelsPerSample;
    };
    for (const Case& c : {
             Case{2, kAnalyserLabelWidth + 100, kAnalyserLabelWidth + 100, 8},
             Case{0.5, right, right, 2},
             Case{2, 0, kAnalyserLabelWidth + kWaves / 2, 8},
             Case{1.25, kAnalyserLabelWidth + 37, kAnalyserLabelWidth + 37, 5},
             Case{1e6, kAnalyserLabelWidth + 100, kAnalyserLabelWidth + 100, kMaxPixelsPerSample},
         }) {
        SCOPED_TRACE(::testing::Message() << "factor " << c.factor << " at x " << c.x);
        model.view() = {model.view().lanes, 200, 4, std::nullopt, std::nullopt, false};
        const auto before = model.sampleAt(c.anchorX);
        model.zoom(c.factor, c.x, kWaves);
        EXPECT_EQ(model.view().pixelsPerSample, c.pixelsPerSample);
        EXPECT_EQ(model.sampleAt(c.anchorX), before);
        EXPECT_FALSE(model.view().follow);
    }

    // Zoomed in at the newest sample, or out over the whole recording: the
    // view follows the recording again.
    model.view() = {model.view().lanes, 0, 4, std::nullopt, std::nullopt, false};
    model.view().firstSample = model.scrollSpan(kWaves).last;
    model.zoom(2, right, kWaves);
    EXPECT_EQ(model.view().firstSample, static_cast<double>(recorder.total()) - kWaves / 8.0);
    EXPECT_TRUE(model.view().follow);

    model.view().follow = false;
    model.zoom(1e-9, kAnalyserLabelWidth + 100, kWaves);
    EXPECT_EQ(model.view().pixelsPerSample, kMinPixelsPerSample);
    EXPECT_EQ(model.view().firstSample, 0.0);
    EXPECT_TRUE(model.view().follow);
}

// "+" and "-" have no pointer: they zoom about the cursor and keep it in
// view, wherever the view was (following the newest samples, or scrolled away).
TEST_F(AnalyserOnRamTest, ZoomWithoutAPointerKeepsTheCursorInView) {
    const double last = model.scrollSpan(kWaves).last;
    struct Case {
        double firstSample;
        bool follow;
        std::uint64_t cursor;
        double factor;
        bool stays; ///< the cursor was in view: it keeps its pixel
    };
    for (const Case& c : {
             Case{last, true, 20, 2, false},   // following the end, cursor near the start
             Case{0, false, 500, 2, false},    // cursor right of the view
             Case{200, false, 210, 2, true},   // cursor in view, near the left edge
             Case{200, false, 290, 4, true},   // and near the right edge
             Case{280, false, 300, 0.8, true}, // zooming out
         }) {
        SCOPED_TRACE(::testing::Message() << "cursor " << c.cursor << ", factor " << c.factor);
        model.view() = {model.view().lanes, c.firstSample, 4, std::nullopt, std::nullopt, c.follow};
        ASSERT_TRUE(model.setCursor(c.cursor));
        const auto before = model.cursorX();
        for (int k = 0; k < 3; ++k) {
            model.zoom(c.factor, -1, kWaves);
            const auto x = model.cursorX();
            ASSERT_TRUE(x);
            EXPECT_GE(*x, kAnalyserLabelWidth);
            EXPECT_LT(*x, kAnalyserLabelWidth + kWaves);
            if (c.stays) EXPECT_NEAR(*x, before.value_or(-1), 1e-9);
        }
    }
}

// Each activation of the main window puts the bus at rest: its samples stay in
// the recording, marked as the window's, not the program's.
TEST_F(AnalyserOnRamTest, WindowActivationSamplesAreMarkedAsSuch) {
    const std::uint64_t end = recorder.total();
    sim->FormActivate();
    model.recordingChanged();
    ASSERT_EQ(recorder.total(), end + 3);
    EXPECT_EQ(phaseOf(recorder.sample(end)), busaction::kActivation);

    ASSERT_TRUE(model.setCursor(end + 1));
    const std::string head = model.cursorText().substr(0, model.cursorText().find('\n'));
    EXPECT_EQ(head, "Sample " + std::to_string(end + 1) + ", " + kAnalyserActivationNote);
    EXPECT_EQ(model.sampleTip(end + 1, -1),
              "Sample " + std::to_string(end + 1) + "\n" + kAnalyserActivationNote);
    ASSERT_TRUE(model.setCursor(end - 1));
    EXPECT_EQ(model.cursorText().find(kAnalyserActivationNote), std::string::npos);

    // Drawn as a stretch of its own, and set apart from the last instruction
    // in the header.
    model.view() = {
        model.view().lanes, static_cast<double>(end) - 50, 4, std::nullopt, std::nullopt, false};
    const SampleRange shown = model.shownSamples(kWaves);
    const auto spans = model.activationSpans(shown);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].left, model.xOf(static_cast<double>(end)));
    EXPECT_EQ(spans[0].width, 3 * 4.0);
    const auto boundaries = model.instructionBoundaries(shown, kAnalyserLabelWidth + kWaves);
    ASSERT_FALSE(boundaries.empty());
    EXPECT_EQ(boundaries.back().x, model.xOf(static_cast<double>(end)));
    EXPECT_TRUE(boundaries.back().activation);
    EXPECT_FALSE(boundaries.front().activation);

    // The exports name them by their phase.
    std::ostringstream csv;
    writeCsv(csv, recorder, {end, end + 1});
    EXPECT_NE(csv.str().find(",Window activation,"), std::string::npos) << csv.str();
}

TEST_F(AnalyserOnRamTest, LanesKeepTheirOrderAndVisibilityWhenWatchPointsComeAndGo) {
    EXPECT_EQ(laneNames(), (std::vector<std::string>{"AB", "DB", "MW", "MR", "IW", "IR", "IA", "IT",
                                                     "RY", "BQ", "BA", "PROBE"}));
    EXPECT_TRUE(model.setLaneVisible(1, false));
    EXPECT_TRUE(model.moveLane(2, -1));
    EXPECT_TRUE(model.moveLane(1, -1));
    const std::vector<std::string> moved{"MW", "AB", "DB", "MR", "IW", "IR",
                                         "IA", "IT", "RY", "BQ", "BA", "PROBE"};
    EXPECT_EQ(laneNames(), moved);
    // Nothing leaves the ends or reaches a lane that is not there.
    EXPECT_FALSE(model.moveLane(0, -1));
    EXPECT_FALSE(model.moveLane(11, 1));
    EXPECT_FALSE(model.moveLane(12, -1));
    EXPECT_FALSE(model.setLaneVisible(12, false));
    EXPECT_FALSE(model.setLaneVisible(-1, false));
    EXPECT_EQ(laneNames(), moved);

    const Board& board = sim->boardSimulation()->board();
    ASSERT_EQ(recorder.addWatchPoint({"AB13", *parseWatchPoint(board, "AB13")}), 0);
    ASSERT_EQ(recorder.addWatchPoint({"2:14", *parseWatchPoint(board, "2:14")}), 1);
    model.recordingChanged();
    std::vector<std::string> watched = moved;
    watched.insert(watched.end(), {"AB13", "2:14"});
    EXPECT_EQ(laneNames(), watched);
    EXPECT_FALSE(model.view().lanes[2].visible);
    EXPECT_TRUE(model.view().lanes[12].visible);

    recorder.removeWatchPoint(0);
    model.recordingChanged();
    watched.erase(watched.begin() + 12);
    EXPECT_EQ(laneNames(), watched);
    EXPECT_FALSE(model.view().lanes[2].visible);
}

TEST_F(AnalyserOnRamTest, CursorReadOutNamesInstructionRowPhaseAndEveryLaneInOrder) {
    const std::uint64_t strobe = firstWriteStrobe();
    const std::string sample = "Sample " + std::to_string(strobe);
    const std::string row = std::to_string(rowOf("SMR A") + 1) + ": SMR A";
    const std::string phase = phaseOf(recorder.sample(strobe));
    EXPECT_EQ(phase, "Setting command MW = 0");

    EXPECT_EQ(model.cursorText(), "");
    EXPECT_EQ(model.laneLabel(model.view().lanes[1]), "DB");
    ASSERT_TRUE(model.setCursor(strobe));
    const std::string text = model.cursorText();
    const std::string head = sample + ", instruction 4, row " + row + ", phase " + phase + "\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_EQ(text.substr(head.size(), 36), "AB=2000  DB=5A  MW=0  MR=1  IW=1  IR") << text;
    EXPECT_NE(text.back(), ' ');
    EXPECT_EQ(model.laneLabel(model.view().lanes[1]), "DB = 5A");
    EXPECT_EQ(model.sampleTip(strobe, 1),
              sample + ", instruction 4\nRow " + row + "\nPhase: " + phase + "\nDB = 5A");

    // The read-out follows the lane order.
    model.moveLane(2, -1);
    model.moveLane(1, -1);
    EXPECT_EQ(model.cursorText().substr(head.size(), 20), "MW=0  AB=2000  DB=5A") << text;
}

// A Run starts a new recording at its reset, numbered from 0 again and as
// long as the last one when the program is the same: cursor and selection
// would still fit, but they point into the old samples.
TEST_F(AnalyserOnRamTest, ANewRecordingDropsCursorAndSelection) {
    const std::uint64_t strobe = firstWriteStrobe();
    model.selectRange(strobe, strobe + 40);
    model.recordingChanged();
    EXPECT_EQ(model.view().cursor, strobe) << "the same recording keeps them";
    EXPECT_EQ(model.view().selectionEnd, strobe + 40);

    // Two Runs between two looks of the window: the model never saw the
    // recorder empty.
    sim->RunButtonClick();
    sim->RunButtonClick();
    model.recordingChanged();
    EXPECT_FALSE(model.view().cursor);
    EXPECT_FALSE(model.view().selectionEnd);
    EXPECT_EQ(model.cursorText(), "");
    EXPECT_EQ(model.laneLabel(model.view().lanes[0]), "AB");
    EXPECT_FALSE(model.selectionSpan());
    EXPECT_EQ(model.exportRange().first, 0u);
    EXPECT_EQ(model.exportRange().last, recorder.total());
    model.fit(kWaves);
    EXPECT_EQ(model.view().firstSample, 0.0);
    EXPECT_TRUE(model.view().follow);

    // A cursor set in the new recording stays while it grows.
    ASSERT_TRUE(model.setCursor(strobe));
    sim->options().microStep = 1;
    sim->StepButtonClick();
    sim->StepButtonClick();
    model.recordingChanged();
    EXPECT_FALSE(model.view().cursor) << "the Step from the end reset the CPU";
    ASSERT_TRUE(model.setCursor(1));
    sim->StepButtonClick();
    model.recordingChanged();
    EXPECT_EQ(model.view().cursor, 1u);
}

TEST(InstructionLabel, DropsLabelAndCommentAndFoldsBlanks) {
    struct Case {
        const char* row;
        const char* label;
    };
    for (const Case& c : {
             Case{"fill:   SMR A            ; memory[MP] := A", "5: SMR A"},
             Case{"printed: RET", "5: RET"},
             Case{"        BYTE ';'         ; a semicolon", "5: BYTE ';'"},
             Case{"  BYTE \"a;b\" ; c", "5: BYTE \"a;b\""},
             Case{"  BYTE ':'", "5: BYTE ':'"}, // a colon after a blank ends no label
             Case{"':' X", "5: ':' X"},         // nor one inside quotes
             Case{":X", "5: :X"},
             Case{"\tMVI\t\tA,1\xA0\r", "5: MVI A,1"}, // tabs, no-break space, CR
             Case{"; only a comment", "5: "},
         }) {
        EXPECT_EQ(instructionLabel(4, c.row), c.label) << c.row;
    }
}

/// The same Run through a ring of 200 samples: most of it dropped.
class AnalyserOnRing : public RamTestRecording {
  protected:
    BusRecorder ring{200};
    AnalyserModel model{ring, nullptr};

    void SetUp() override {
        RamTestRecording::SetUp();
        recorder.detach();
        ring.attach(*sim);
        sim->RunButtonClick();
        ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
        ASSERT_GT(ring.dropped(), 0u);
        model.recordingChanged();
    }
};

TEST_F(AnalyserOnRing, SelectionExportRangeAndFitStayWithinTheHeldSamples) {
    const std::uint64_t first = ring.firstNumber();
    const std::uint64_t total = ring.total();
    EXPECT_EQ(model.statusText(true, false),
              "200 samples, the oldest " + std::to_string(ring.dropped()) +
                  " dropped (the buffer keeps the newest 200, 24 bytes each)");
    EXPECT_EQ(model.statusText(false, true),
              model.statusText(true, false) + "; recording off; click a contact on the board");

    // Nothing selected: the whole recording, fitted across the waves.
    EXPECT_EQ(model.exportRange().first, first);
    EXPECT_EQ(model.exportRange().last, total);
    model.fit(kWaves);
    EXPECT_EQ(model.view().pixelsPerSample, 2.0);
    EXPECT_EQ(model.view().firstSample, static_cast<double>(first));
    EXPECT_TRUE(model.view().follow);

    // The cursor clamps to the held samples; a selection either way round.
    ASSERT_TRUE(model.setCursor(0));
    EXPECT_EQ(model.view().cursor, first);
    model.selectRange(total - 10, total + 50);
    EXPECT_EQ(model.exportRange().first, total - 10);
    EXPECT_EQ(model.exportRange().last, total);
    model.setCursor(total - 1);
    EXPECT_TRUE(model.extendSelection(total - 10));
    EXPECT_EQ(model.exportRange().first, total - 10);
    EXPECT_EQ(model.exportRange().last, total);
    model.fit(kWaves);
    EXPECT_EQ(model.view().pixelsPerSample, kWaves / 10.0);
    EXPECT_EQ(model.view().firstSample, static_cast<double>(total - 10));
    EXPECT_FALSE(model.view().follow);

    // A new recording leaves the cursor behind.
    ring.clear();
    model.recordingChanged();
    EXPECT_FALSE(model.view().cursor);
    EXPECT_FALSE(model.view().selectionEnd);
    EXPECT_FALSE(model.setCursor(0));
    EXPECT_EQ(model.sampleAt(kAnalyserLabelWidth), std::nullopt);
}

TEST_F(AnalyserOnRamTest, ShownStretchHasTicksAndUnbrokenRunsOfValues) {
    model.view() = {model.view().lanes, 100, 4, std::nullopt, std::nullopt, false};
    const SampleRange shown = model.shownSamples(kWaves);
    EXPECT_EQ(shown.first, 100u);
    EXPECT_EQ(shown.last, 202u); // one past the right edge, and the one it cuts
    std::vector<std::string> ticks;
    for (const AxisTick& tick : model.axisTicks(shown)) {
        EXPECT_EQ(tick.x, model.xOf(std::stod(tick.label)));
        ticks.push_back(tick.label);
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"100", "120", "140", "160", "180", "200"}));

    for (const AnalyserLane& lane : model.view().lanes) {
        SCOPED_TRACE(lane.signal.name);
        const std::vector<ValueRun> runs = model.valueRuns(lane.signal, shown);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().from, shown.first);
        EXPECT_EQ(runs.back().to, shown.last);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_LT(runs[i].from, runs[i].to);
            for (std::uint64_t n = runs[i].from; n < runs[i].to; ++n)
                EXPECT_EQ(signalValue(recorder, lane.signal, n), runs[i].value);
            if (i > 0) {
                EXPECT_EQ(runs[i].from, runs[i - 1].to);
                EXPECT_NE(runs[i].value, runs[i - 1].value);
            }
        }
    }

    // Every instruction start in the stretch gets a boundary at its sample.
    const auto boundaries = model.instructionBoundaries(shown, kAnalyserLabelWidth + kWaves);
    ASSERT_FALSE(boundaries.empty());
    std::size_t b = 0;
    for (std::uint64_t n = shown.first; n < shown.last; ++n) {
        if (n != shown.first &&
            recorder.sample(n).instruction == recorder.sample(n - 1).instruction)
            continue;
        ASSERT_LT(b, boundaries.size());
        EXPECT_EQ(boundaries[b].x, model.xOf(static_cast<double>(n)));
        EXPECT_EQ(boundaries[b].row, recorder.sample(n).row);
        ++b;
    }
    EXPECT_EQ(b, boundaries.size());
}

} // namespace
} // namespace velkor::testing
