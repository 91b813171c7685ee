// Run speed of the simulator as the window and velkor-run drive it: RunProgram
// with a view that ignores its updates, on a pure register loop and on a loop
// that writes and reads a RAM chip on the board every few instructions.

#include "../tests/cli/ram_board.h"
#include "bench_support.h"
#include "cpu/simulator.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace velkor;

class NoView : public RegisterView {
  public:
    void showRegisters(const RegisterValues&, const StackWindow&) override {}
    void showStack(const StackWindow&) override {}
};

// Runs the program in slices of `slice` instructions (the step limit ends each
// Run, the next Run starts it again from the top).
void runSlices(benchmark::State& state, std::vector<std::string> program, bool ramBoard,
               std::uint64_t slice) {
    bench::QuietHost host;
    bench::RowsEditor editor(std::move(program));
    NoView view;
    auto sim = std::make_unique<Simulator>(host, editor, view);
    sim->FormCreate();
    if (ramBoard) testing::wireRamBoard(sim->boardSimulation()->board());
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
    runSlices(state, {"loop: DEC A", "JNZ loop", "JMP loop"}, false, 20'000'000);
}
BENCHMARK(BM_RunRegisterLoop)->Unit(benchmark::kMillisecond);

void BM_RunRamLoop(benchmark::State& state) {
    runSlices(state,
              {"MXI M,0x100", "loop: INC A", "SMI 5,A", "MOV B,A", "LMI C,5", "CMP B,C", "JNZ fail",
               "SMR C", "LMR D", "JMP loop", "fail: DIT"},
              true, 200'000);
}
BENCHMARK(BM_RunRamLoop)->Unit(benchmark::kMillisecond);

} // namespace
