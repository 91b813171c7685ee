// Full board redraws per second: drawBoard of a board with nine chips and 150
// wires onto a surface that discards every call, so only the editor's own work
// (and the virtual calls) is measured.
#include "bench_support.h"
#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "board/drawing_surface.h"
#include "editor/board_editor.h"
#include "machine/host.h"
#include "machine/options.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velkor;

class CountingSurface : public DrawingSurface {
  public:
    long long calls = 0;
    void setPenColor(int) override { ++calls; }
    void setPenWidth(int) override { ++calls; }
    void setPenMode(PenMode) override { ++calls; }
    void setBrushColor(int) override { ++calls; }
    void setFontName(const std::string&) override { ++calls; }
    void setFontSize(int) override { ++calls; }
    void setFontColor(int) override { ++calls; }
    void rectangle(int, int, int, int) override { ++calls; }
    void ellipse(int, int, int, int) override { ++calls; }
    void arc(int, int, int, int, int, int, int, int) override { ++calls; }
    void moveTo(int, int) override { ++calls; }
    void lineTo(int, int) override { ++calls; }
    void textOut(int, int, const std::string&) override { ++calls; }
    void invalidate() override { ++calls; }
};

void BM_DrawFullBoard(benchmark::State& state) {
    bench::QuietHost host;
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
