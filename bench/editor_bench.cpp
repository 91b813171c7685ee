// Full board redraws per second: drawBoard of a board with nine chips and 150
// wires onto a surface that discards every call, so only the editor's own work
// (and the virtual calls) is measured.
#include "bench_support.h"
#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "editor/board_editor.h"
#include "fakes/counting_surface.h"
#include "machine/host.h"
#include "machine/options.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velkor;

using velkor::testing::CountingSurface;

void BM_DrawFullBoard(benchmark::State& state) {
    bench::FakeHost host{bench::kNoMessages};
    Options options;
    BoardSimulation sim(host, options);
    CountingSurface surface;
    BoardEditor editor(sim, surface, host, options);
    Board& b = sim.board();
    for (int i = 0; i < kMaxChips; ++i)
        b.chips.push_back({7 * i, i, 0, {}});
    for (int i = 0; i < kMaxWires; ++i)
        b.wires.push_back({i % 63, i % 33, (i * 7) % 63, (i * 5) % 33, kWireColors[i % 9]});
    for (auto _ : state)
        editor.drawBoard();
    state.counters["calls/draw"] =
        static_cast<double>(surface.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawFullBoard)->Unit(benchmark::kMicrosecond);

} // namespace
