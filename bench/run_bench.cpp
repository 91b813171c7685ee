// Run speed of the simulator as the window and velkor-run drive it: RunProgram
// with a view that ignores its updates, on a pure register loop and on a loop
// that writes and reads a RAM chip on the board every few instructions.

#include "../tests/cli/ram_board.h"
#include "cpu/simulator.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace velkor;

class QuietHost : public Host {
  public:
    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon,
                             MessageButtons) override {
        std::cerr << "run_bench: unexpected message: " << caption << ": " << text << "\n";
        std::abort();
    }
    void setCommandEnabled(CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    void setDisplayLines(const std::vector<std::string>&) override {}
    void processEvents() override {}
    void waitForEvents(int) override {}
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}
};

class Rows : public ProgramEditor {
  public:
    explicit Rows(std::vector<std::string> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string rowText(int row) const override { return m_rows[static_cast<std::size_t>(row)]; }
    void select(int, int) override {}
    int selectionStart() const override { return 0; }
    void setSelectionVisible(bool) override {}
    int selectionColor() const override { return kColorBlack; }
    void setSelectionColor(int) override {}
    void setSelectionBold(bool) override {}
    void setDefaultColor(int) override {}
    bool modified() const override { return false; }
    void setModified(bool) override {}
    void setReadOnly(bool) override {}
    void setFocus() override {}

  private:
    std::vector<std::string> m_rows;
};

class NoView : public RegisterView {
  public:
    void showRegisters(const RegisterValues&, const StackWindow&) override {}
    void showStack(const StackWindow&) override {}
};

// Runs the program in slices of `slice` instructions (the step limit ends each
// Run, the next Run starts it again from the top).
void runSlices(benchmark::State& state, std::vector<std::string> program, bool ramBoard,
               std::uint64_t slice) {
    QuietHost host;
    Rows editor(std::move(program));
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
