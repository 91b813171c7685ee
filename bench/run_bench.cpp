// Run speed of the simulator as the window and velkor-run drive it: RunProgram
// with a view that ignores its updates, on a pure register loop (interrupts
// off, and on with IT idle) and on loops that write and read a RAM chip on the
// board every few instructions. The board editor is attached as in velkor-run,
// so every settle feeds the lamps and displays.

#include "../tests/cli/ram_board.h"
#include "bench_support.h"
#include "cpu/simulator.h"
#include "editor/board_editor.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace velkor;

enum class Board { Empty, WiredRam, Example };

// Runs the program in slices of `slice` instructions (the step limit ends each
// Run, the next Run starts it again from the top).
// With `lamps`, the board editor stays attached and every settle feeds the
// lamps and displays, as in velkor-run and the window.
void runSlices(benchmark::State& state, std::vector<std::string> program, Board board,
               std::uint64_t slice, const char* scheme = nullptr, bool lamps = true) {
    bench::QuietHost host;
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
    if (!lamps) boardEditor.reset();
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
// helper; with the lamps (arg 1) and on the bare board simulation (arg 0).
void BM_RunRamLoop(benchmark::State& state) {
    runSlices(state,
              {"MXI M,0x100", "loop: INC A", "SMI 5,A", "MOV B,A", "LMI C,5", "CMP B,C", "JNZ fail",
               "SMR C", "LMR D", "JMP loop", "fail: DIT"},
              Board::WiredRam, 200'000, nullptr, state.range(0) != 0);
}
BENCHMARK(BM_RunRamLoop)->ArgName("lamps")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A write and a read every four instructions on the RAM test example's board
// (a 74138 decoding the U6264B at 0x2000).
void BM_RunRamTestBoardLoop(benchmark::State& state) {
    runSlices(state, {"MXI M,0x2000", "loop: SMR A", "LMR B", "INC A", "JMP loop"}, Board::Example,
              200'000, "ram_test.sch");
}
BENCHMARK(BM_RunRamTestBoardLoop)->Unit(benchmark::kMillisecond);

} // namespace
