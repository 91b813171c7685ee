// The bus recorder: what it samples at each settle, how it labels samples with
// the CPU's bus phases, its ring buffer, and the watch points.

#include "../board/board_test_support.h"
#include "machine/compiled_program.h"
#include "trace/watch_points.h"
#include "trace_fixture.h"

#include <algorithm>
#include <optional>

namespace velkor::testing {
namespace {

/// One expected sample: a phase name and the lanes a student reads there.
struct Expected {
    const char* phase;
    std::optional<int> address; ///< nullopt: a random idle address
    const char* data;           ///< the DB lane as written by valueText, nullptr: any
    DataSource source;
    Level mw;
    Level mr;
};

class GoldenTrace : public RamTestRecording {
  protected:
    /// Steps (micro-stepped) until the instruction at PC sits on `row` and its
    /// bus cycle is about to start.
    void stepToCycleOn(int row) {
        for (int guard = 0; guard < 5000; ++guard) {
            const CpuState& cpu = sim->cpu();
            const auto& rows = sim->program().CodeRows;
            if (sim->flags().runActive != 0 && cpu.busPhase == 1 && cpu.PC >= 0 &&
                static_cast<std::size_t>(cpu.PC) < rows.size() &&
                listNumber(rows[static_cast<std::size_t>(cpu.PC)]) == row)
                return;
            sim->StepButtonClick();
        }
        FAIL() << "never reached the cycle on row " << row;
    }

    /// Runs one whole micro-stepped cycle and checks the samples it left.
    void expectCycle(int row, int steps, const std::vector<Expected>& expected) {
        const std::uint64_t before = recorder.total();
        for (int k = 0; k < steps; ++k)
            sim->StepButtonClick();
        ASSERT_EQ(recorder.total() - before, expected.size());
        const auto signals = traceSignals(recorder);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const BusSample& s = recorder.sample(before + i);
            const Expected& e = expected[i];
            SCOPED_TRACE(::testing::Message() << "sample " << i << " (" << e.phase << ")");
            EXPECT_EQ(phaseOf(s), e.phase);
            EXPECT_EQ(s.row, row);
            if (e.address) EXPECT_EQ(s.address, *e.address);
            if (e.data)
                EXPECT_EQ(valueText(signals[1], signalValue(signals[1], s, before + i)), e.data);
            EXPECT_EQ(s.dataSource(), e.source);
            EXPECT_EQ(s.line(line::kMW), e.mw);
            EXPECT_EQ(s.line(line::kMR), e.mr);
            EXPECT_FALSE(s.failed());
            EXPECT_EQ(s.instruction, recorder.sample(before).instruction);
        }
    }
};

TEST_F(GoldenTrace, MicroSteppedWriteAndReadOfTheRamFollowTheBusPhases) {
    sim->options().microStep = 1;
    const int writeRow = rowOf("SMR A");
    const int readRow = rowOf("LMR D");
    sim->StepButtonClick(); // from a reset: the recording starts here
    EXPECT_EQ(phaseOf(recorder.sample(recorder.firstNumber())), busaction::kReset);
    EXPECT_EQ(recorder.firstNumber(), 0u);

    constexpr Level L = Level::Low, H = Level::High;
    stepToCycleOn(writeRow);
    expectCycle(writeRow, 5,
                {
                    {"Setting address", 0x2000, "Z", DataSource::None, H, H},
                    {"Setting data", 0x2000, "5A", DataSource::Cpu, H, H},
                    {"Setting command MW = 0", 0x2000, "5A", DataSource::Cpu, L, H},
                    {"Command cancel", 0x2000, "5A", DataSource::Cpu, H, H},
                    {"Address and data cancel", std::nullopt, "Z", DataSource::None, H, H},
                    {"Address and data cancel", std::nullopt, nullptr, DataSource::Cpu, H, H},
                });

    const std::uint64_t first = recorder.firstNumber();
    stepToCycleOn(readRow);
    EXPECT_EQ(recorder.firstNumber(), first) << "the recording goes on across Steps";
    expectCycle(readRow, 5,
                {
                    {"Setting address", 0x2000, "Z", DataSource::None, H, H},
                    {"Setting command MR = 0", 0x2000, "5A", DataSource::Board, H, L},
                    {"Command cancel", 0x2000, "Z", DataSource::None, H, H},
                    {"Address cancel", std::nullopt, "Z", DataSource::None, H, H},
                });
}

TEST_F(RamTestRecording, EveryRunStartsANewRecordingWithItsReset) {
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    const std::uint64_t firstRun = recorder.total();
    EXPECT_GT(firstRun, 64u * 5 * 2) << "every write and read cycle settles five times or more";

    // The first sampled instruction: the ones before it touch no bus.
    const auto firstSampledInstruction = [this] {
        std::uint64_t n = 0;
        while (n < recorder.total() && recorder.sample(n).row < 0)
            ++n;
        return n < recorder.total() ? recorder.sample(n).instruction : ~std::uint64_t{0};
    };
    const std::uint64_t firstRunFirst = firstSampledInstruction();
    EXPECT_EQ(firstRunFirst, 3u) << "three register lines before the first RAM access";
    const std::uint64_t firstRunInstructions = recorder.sample(firstRun - 1).instruction;

    sim->RunButtonClick();
    EXPECT_EQ(recorder.total(), firstRun) << "the same program settles as often again";
    EXPECT_EQ(recorder.firstNumber(), 0u);
    const BusSample& first = recorder.sample(0);
    EXPECT_EQ(phaseOf(first), busaction::kReset);
    EXPECT_EQ(first.row, -1);
    // Instructions count from the recording's reset, not from the first Run.
    EXPECT_EQ(first.instruction, 0u);
    EXPECT_EQ(firstSampledInstruction(), firstRunFirst);
    const BusSample& last = recorder.sample(recorder.total() - 1);
    EXPECT_GT(last.instruction, 64u * 12) << "instruction counts grow through the run";
    EXPECT_EQ(last.instruction, firstRunInstructions);
}

TEST_F(RamTestRecording, EveryInterruptTestOfARunIsSampled) {
    // With interrupts enabled every instruction ends with an idle settle of
    // the interrupt test, also between register-only lines.
    editor.rows = {"MVI A,100", "EIT", "loop: DEC A", "JNZ loop"};
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    std::vector<std::uint64_t> tested;
    for (std::uint64_t n = recorder.firstNumber(); n < recorder.total(); ++n)
        if (phaseOf(recorder.sample(n)) == busaction::kInterruptTest)
            tested.push_back(recorder.sample(n).instruction);
    ASSERT_EQ(tested.size(), 200u) << "one per DEC and JNZ";
    for (std::size_t k = 1; k < tested.size(); ++k)
        EXPECT_EQ(tested[k], tested[k - 1] + 1);
}

TEST_F(RamTestRecording, ADetachedRecorderRecordsNothing) {
    recorder.detach();
    EXPECT_EQ(sim->boardSimulation()->settleObserver(), nullptr);
    sim->RunButtonClick();
    EXPECT_EQ(recorder.total(), 0u);
}

class RecorderOnBoard : public BoardFixture {};

TEST_F(RecorderOnBoard, TheRingBufferKeepsTheNewestSamplesAndCountsTheDropped) {
    BusRecorder recorder(4);
    sim.setSettleObserver(&recorder);
    for (int a = 0; a < 10; ++a)
        ASSERT_EQ(sim.setBusAddress(a), 0);
    EXPECT_EQ(recorder.size(), 4u);
    EXPECT_EQ(recorder.total(), 10u);
    EXPECT_EQ(recorder.dropped(), 6u);
    EXPECT_EQ(recorder.firstNumber(), 6u);
    for (std::uint64_t n = 6; n < 10; ++n)
        EXPECT_EQ(recorder.sample(n).address, n);

    recorder.clear();
    ASSERT_EQ(sim.setBusAddress(42), 0);
    EXPECT_EQ(recorder.total(), 1u);
    EXPECT_EQ(recorder.sample(0).address, 42);
}

TEST_F(RecorderOnBoard, WatchPointsShowDrivenUndeterminedAndConflictingNets) {
    const int inverter = placePowered(2, 20); // 7404
    tie(inverter, 1, 0);                      // output 2 is high
    observe(inverter, 2);
    tie(inverter, 3, 1); // output 4 is low, and wired to DB0
    toData(inverter, 4, 0);
    wire({40, 7}, {40, 14}); // a wire that nothing drives
    ASSERT_EQ(sim.buildAndCheckBoard(), 0) << host.only();

    BusRecorder recorder;
    const std::vector<std::string> names = {"1:2", "1:4", "(40,7)", "GND", "(41,7)"};
    std::vector<WatchPoint> points;
    for (const std::string& name : names) {
        const auto p = parseWatchPoint(board(), name);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(watchPointName(board(), *p), name);
        points.push_back({name, *p});
    }
    recorder.setWatchPoints(points);
    sim.setSettleObserver(&recorder);

    ASSERT_EQ(sim.setBusAddress(0x1234), 0);
    const BusSample& quiet = recorder.sample(0);
    const std::vector<Level> expectQuiet = {Level::High, Level::Low, Level::Undetermined,
                                            Level::Low, Level::Undetermined};
    for (std::size_t w = 0; w < names.size(); ++w)
        EXPECT_EQ(quiet.watchLevel(static_cast<int>(w)), expectQuiet[w]) << names[w];
    EXPECT_EQ(quiet.dataSource(), DataSource::Board);
    EXPECT_EQ(quiet.dataDriven(), 0x01) << "only DB0 is driven, by the inverter";
    EXPECT_EQ(quiet.line(line::kIT), Level::Undetermined) << "IT is not connected";

    // The CPU drives DB0 against the inverter: the settle fails, and the
    // sample it leaves marks the fought-over net.
    EXPECT_EQ(sim.setBusData(0x55), 1);
    EXPECT_EQ(host.only(), "Short connection between outputs!");
    ASSERT_EQ(recorder.total(), 2u);
    const BusSample& fight = recorder.sample(1);
    EXPECT_TRUE(fight.failed());
    EXPECT_EQ(fight.watchLevel(1), Level::Conflict);
    EXPECT_EQ(fight.watchLevel(0), Level::High);
    EXPECT_EQ(fight.watchLevel(2), Level::Undetermined);
    EXPECT_EQ(fight.dataSource(), DataSource::Conflict);

    // A point put into a freed slot does not take over the old point's
    // samples: before it came, it was not recorded.
    recorder.removeWatchPoint(0);
    EXPECT_EQ(recorder.addWatchPoint({"+5V", *parseWatchPoint(board(), "+5V")}), 0);
    ASSERT_EQ(sim.setBusAddress(0x4321), 0);
    const auto signals = traceSignals(recorder);
    const auto lane = std::find_if(signals.begin(), signals.end(),
                                   [](const TraceSignal& s) { return s.name == "+5V"; });
    ASSERT_NE(lane, signals.end());
    EXPECT_EQ(valueText(*lane, signalValue(recorder, *lane, 0)), "");
    EXPECT_EQ(valueText(*lane, signalValue(recorder, *lane, 2)), "1");
}

TEST(WatchPointNames, NamesReadBackAndUnknownNamesAreRefused) {
    Board board;
    clearBoard(board);
    ASSERT_EQ(placeChip(board, 9, 20), 0); // 74138, 16 pins
    struct Row {
        const char* text;
        std::optional<GridPoint> point;
    };
    const Row rows[] = {
        {"AB15", FixedContacts[contact::kAddress]},
        {"ab0", FixedContacts[contact::kAddress + 15]},
        {"DB7", FixedContacts[contact::kData]},
        {"RY", FixedContacts[contact::kRY]},
        {"PROBE", FixedContacts[contact::kProbe]},
        {"A1", FixedContacts[contact::kSelect]},
        {"ROW1", FixedContacts[contact::kKeyRow + 3]},
        {"S2b", FixedContacts[contact::kSegment + 9]},
        {"1:16", pinPosition(board.chips[0], 16)},
        {"(3,7)", GridPoint{3, 7}},
        {"1:17", std::nullopt},
        {"2:1", std::nullopt},
        {"(63,0)", std::nullopt},
        {"(3,7", std::nullopt},
        {"AB16", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto point = parseWatchPoint(board, row.text);
        EXPECT_EQ(point, row.point) << row.text;
    }
}

// A lane names a chip pin as the chip's data sheet does, the contact it is
// watched at in brackets; fixed contacts and bare holes keep their names.
TEST(WatchPointNames, LanesNameChipPinsByKindAndPin) {
    Board board;
    clearBoard(board);
    ASSERT_EQ(placeChip(board, 9, 20), 0);        // 74138
    ASSERT_EQ(placeChip(board, kRamKind, 35), 0); // U6264B
    struct Row {
        GridPoint point;
        const char* lane;
    };
    const Row rows[] = {
        {pinPosition(board.chips[0], 14), "74138 /Y1 (1:14)"},
        {pinPosition(board.chips[0], 8), "74138 GND (1:8)"},
        {pinPosition(board.chips[1], 27), "U6264B /WE (2:27)"},
        {FixedContacts[contact::kAddress + 2], "AB13"},
        {FixedContacts[contact::kProbe], "PROBE"},
        {GridPoint{3, 7}, "(3,7)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(watchLaneName(board, row.point), row.lane);
}

} // namespace
} // namespace velkor::testing
