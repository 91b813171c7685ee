// Run speed of the simulator as the window and velkor-run drive it: RunProgram
// with a view that ignores its updates, on a pure register loop (interrupts
// off, and on with IT idle) and on loops that write and read a RAM chip on the
// board every few instructions. The board editor is attached as in velkor-run
// (every settle feeds the displays, no lamps are kept) unless a benchmark asks
// for the window's lamps or for no editor at all.

#include "../tests/cli/ram_board.h"
#include "bench_support.h"
#include "editor/board_editor.h"
#include "session/simulator.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace velkor;

enum class Board { Empty, WiredRam, Example };
/// What follows each settle: nothing, the displays as in velkor-run, or the
/// displays and the lamps as in the window (painted on a surface that keeps nothing).
enum class Indicators { None, Headless, Window };

// Runs the program in slices of `slice` instructions (the step limit ends each
// Run, the next Run starts it again from the top).
void runSlices(benchmark::State& state, std::vector<std::string> program, Board board,
               std::uint64_t slice, const char* scheme = nullptr,
               Indicators indicators = Indicators::Headless) {
    bench::FakeHost host{bench::kNoMessages};
    bench::RowsEditor editor(std::move(program));
    NullRegisterView view;
    bench::NullSurface surface;
    auto sim = std::make_unique<Simulator>(host, editor, view);
    auto boardEditor =
        std::make_unique<BoardEditor>(*sim->boardSimulation(), surface, host, sim->options());
    sim->FormCreate();
    if (board == Board::WiredRam) testing::wireRamBoard(sim->boardSimulation()->board());
    if (board == Board::Example &&
        boardEditor->loadScheme(std::string(VELKOR_EXAMPLES_DIR "/") + scheme) != 0) {
        state.SkipWithError("the example board did not load");
        return;
    }
    if (indicators == Indicators::None)
        boardEditor.reset();
    else
        boardEditor->setLampsShown(indicators == Indicators::Window);
    std::uint64_t executed = 0;
    for (auto _ : state) {
        const std::uint64_t before = sim->executedCount();
        sim->setStepLimit(before + slice);
        sim->RunButtonClick();
        if (sim->lastRunEnd() != RunEnd::StepLimit) {
            state.SkipWithError("the run did not reach its step limit");
            break;
        }
        executed += sim->executedCount() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(executed));
}

void BM_RunRegisterLoop(benchmark::State& state) {
    runSlices(state, {"loop: DEC A", "JNZ loop", "JMP loop"}, Board::Empty, 20'000'000);
}
BENCHMARK(BM_RunRegisterLoop)->Unit(benchmark::kMillisecond);

// Nested DEC/JNZ loops, the shape most programs spend their time in.
void BM_RunNestedLoop(benchmark::State& state) {
    runSlices(state, {"outer: DEC B", "inner: DEC A", "JNZ inner", "JNZ outer", "JMP outer"},
              Board::Empty, 20'000'000);
}
BENCHMARK(BM_RunNestedLoop)->Unit(benchmark::kMillisecond);

// The same loop with interrupts enabled on the interrupts example's board with
// no key held: IT stays low, so every interrupt test finds nothing to take.
void BM_RunNestedLoopInterruptsOn(benchmark::State& state) {
    runSlices(state,
              {"MXI S,0xFF00", "EIT", "outer: DEC B", "inner: DEC A", "JNZ inner", "JNZ outer",
               "JMP outer", "int00: EIT", "RET"},
              Board::Example, 2'000'000, "interrupts.sch");
}
BENCHMARK(BM_RunNestedLoopInterruptsOn)->Unit(benchmark::kMillisecond);

// A write and a read cycle every few instructions on a RAM wired by the test
// helper. Arg: 0 the bare board simulation, 1 as velkor-run, 2 with the
// window's lamps.
void BM_RunRamLoop(benchmark::State& state) {
    runSlices(state,
              {"MXI M,0x100", "loop: INC A", "SMI 5,A", "MOV B,A", "LMI C,5", "CMP B,C", "JNZ fail",
               "SMR C", "LMR D", "JMP loop", "fail: DIT"},
              Board::WiredRam, 200'000, nullptr, static_cast<Indicators>(state.range(0)));
}
BENCHMARK(BM_RunRamLoop)
    ->ArgName("indicators")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// A write and a read every four instructions on the RAM test example's board
// (a 74138 decoding the U6264B at 0x2000); arg as above.
void BM_RunRamTestBoardLoop(benchmark::State& state) {
    runSlices(state, {"MXI M,0x2000", "loop: SMR A", "LMR B", "INC A", "JMP loop"}, Board::Example,
              200'000, "ram_test.sch", static_cast<Indicators>(state.range(0)));
}
BENCHMARK(BM_RunRamTestBoardLoop)
    ->ArgName("indicators")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
