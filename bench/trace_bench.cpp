// What the bus recorder costs: the ram_test example (program and board) run
// headless from its reset to its end, without a recorder and with one
// attached (with two watch points). Every run starts a new recording, so the
// recorder's memory stays at one run's samples.

#include "bench_support.h"
#include "editor/scheme_file.h"
#include "machine/program_text.h"
#include "session/simulator.h"
#include "trace/bus_recorder.h"
#include "trace/watch_points.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace velkor;

std::string readExample(const std::string& name) {
    std::ifstream in(std::string(VELKOR_EXAMPLES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void runRamTest(benchmark::State& state, bool record) {
    bench::FakeHost host{bench::kNoMessages};
    bench::RowsEditor editor(decodeProgramRows(readExample("ram_test.asm")));
    NullRegisterView view;
    auto sim = std::make_unique<Simulator>(host, editor, view);
    sim->FormCreate();
    Board& board = sim->boardSimulation()->board();
    if (!readSchemeText(readExample("ram_test.sch"), board)) {
        state.SkipWithError("ram_test.sch did not load");
        return;
    }
    BusRecorder recorder;
    if (record) {
        std::vector<WatchPoint> points;
        for (const char* name : {"2:14", "AB13"})
            points.push_back({name, *parseWatchPoint(board, name)});
        recorder.setWatchPoints(points);
        recorder.attach(*sim);
    }
    std::uint64_t executed = 0;
    std::uint64_t samples = 0;
    for (auto _ : state) {
        const std::uint64_t before = sim->executedCount();
        sim->RunButtonClick();
        if (sim->lastRunEnd() != RunEnd::Ended) {
            state.SkipWithError("ram_test did not end normally");
            break;
        }
        executed += sim->executedCount() - before;
        samples += recorder.total();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(executed));
    if (record)
        state.counters["samples/run"] =
            static_cast<double>(samples) / static_cast<double>(state.iterations());
}

void BM_RamTestRecordingOff(benchmark::State& state) {
    runRamTest(state, false);
}
BENCHMARK(BM_RamTestRecordingOff)->Unit(benchmark::kMicrosecond);

void BM_RamTestRecordingOn(benchmark::State& state) {
    runRamTest(state, true);
}
BENCHMARK(BM_RamTestRecordingOn)->Unit(benchmark::kMicrosecond);

} // namespace
