// Instructions per second of ExecuteLine over pre-decoded code lines, driven
// the way the run loop drives it: the result picks the next line.
#include "cpu/executor.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velkor;

std::string code(int opcode, std::string_view operands = {}) {
    // The opcode becomes the first character and the operand text follows it: `code(DEC, "A")` is
    // a two-character string.
    return std::string(1, static_cast<char>(opcode)) + std::string(operands);
}

/// Memory that answers every cycle at once, as a board with nothing wired.
class NullBus : public BusCycles {
  public:
    int WriteCycle(int, std::uint8_t, BusSpace) override { return NextLine; }
    // Every read yields 0, and every cycle returns NextLine so execution continues.
    int ReadCycle(int, std::uint8_t& target, BusSpace) override {
        target = 0;
        return NextLine;
    }
};

class NullServices : public CpuServices {
  public:
    void DisplayChar(std::uint8_t) override {}
    int WaitForKey() override { return 0; }
    bool KeyHeldTest() override { return false; }
};

struct Machine {
    CpuState cpu;
    CompiledProgram program;
    NullBus bus;
    NullServices services;
    // Members are built in declaration order, so `cpu`, `program`, `bus` and `services` already
    // exist when `executor` is constructed from them.
    Executor executor{cpu, program, bus, services};

    // Each code row is numbered with its own index as text. Each label also gets a reference entry
    // at row "0". `changed()` runs after all lists are filled.
    void load(std::vector<std::string> lines, std::vector<std::pair<std::string, int>> labels) {
        program.CodeLines = std::move(lines);
        for (std::size_t i = 0; i < program.CodeLines.size(); ++i)
            program.CodeRows.push_back(std::to_string(i));
        for (auto& [name, row] : labels) {
            program.LabelNames.push_back(name);
            program.LabelRows.push_back(std::to_string(row));
            program.RefNames.push_back(name);
            program.RefRows.push_back("0");
        }
        program.changed();
    }

    /// Runs from line 0 until the program passes its last line or `limit` instructions.
    std::int64_t run(std::int64_t limit) {
        const int end = program.codeLineCount();
        int pc = 0;
        std::int64_t n = 0;
        while (pc < end && n < limit) {
            const int next = executor.ExecuteLine(pc);
            // NextLine moves on to the following line, and any other result is the line to jump
            // to. The loop ends once `pc` reaches `end` or the count reaches `limit`.
            pc = next == NextLine ? pc + 1 : next;
            ++n;
        }
        return n;
    }
};

void BM_DecJnzLoop(benchmark::State& state) {
    auto m = std::make_unique<Machine>();
    m->load({code(DEC, "A"), code(JNZ, "0")}, {{"loop", 0}});
    std::int64_t n = 0;
    for (auto _ : state) {
        m->cpu.A = 0; // 256 rounds of the loop, 512 instructions
        // The 1<<20 limit is far above the 512 instructions, so each run ends by passing the last
        // line.
        n += m->run(1 << 20);
        benchmark::DoNotOptimize(m->cpu.A);
    }
    state.counters["instr/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecJnzLoop);

void BM_MixedProgram(benchmark::State& state) {
    auto m = std::make_unique<Machine>();
    // Following the existing comments, the jump operands are positions in the label list: 0 is
    // loop at row 2, 1 is sub at row 13, and 2 is end at row 99. Row 99 lies past the 17 lines, so
    // reaching it ends `run`.
    m->load(
        {
            code(MVI, "C0"),      // 0
            code(MXI, "S0x8000"), // 1
            code(ADD, "AB"),      // 2 loop
            code(XRI, "A0x5A"),   // 3
            code(RCL, "B3"),      // 4
            code(PUS, "A"),       // 5
            code(MMR, "DA"),      // 6
            code(CAL, "1"),       // 7 -> sub
            code(POP, "B"),       // 8
            code(CMP, "AB"),      // 9
            code(INC, "C"),       // 10
            code(JNZ, "0"),       // 11 -> loop
            code(JMP, "2"),       // 12 -> end
            code(PUS, "M"),       // 13 sub
            code(SHL, "A1"),      // 14
            code(POP, "M"),       // 15
            code(RET),            // 16
        },
        {{"loop", 2}, {"sub", 13}, {"end", 99}});
    // The table is filled once, before timing, with i*7 cut to a byte, so the 256 entries hold
    // varied values.
    for (int i = 0; i < 256; ++i)
        m->cpu.ByteTable[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7);
    std::int64_t n = 0;
    for (auto _ : state) {
        n += m->run(1 << 20);
        benchmark::DoNotOptimize(m->cpu.A);
    }
    state.counters["instr/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixedProgram);

} // namespace
