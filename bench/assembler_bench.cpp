// Assembling a 10,000-row program: labels every few rows, jumps and calls to
// them, comments, BYTE rows and every operand form.
#include "assembler/assembler.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

class BenchEditor : public velkor::ProgramEditor {
  public:
    std::vector<std::string> rows;
    int start = 0;
    int rowCount() const override { return static_cast<int>(rows.size()); }
    std::string rowText(int row) const override { return rows[static_cast<std::size_t>(row)]; }
    void select(int s, int) override { start = s; }
    int selectionStart() const override { return start; }
    void setSelectionVisible(bool) override {}
    int selectionColor() const override { return velkor::kColorBlack; }
    void setSelectionColor(int) override {}
    void setSelectionBold(bool) override {}
    void setDefaultColor(int) override {}
    bool modified() const override { return false; }
    void setModified(bool) override {}
    void setReadOnly(bool) override {}
    void setFocus() override {}
};

class SilentHost : public velkor::Host {
  public:
    velkor::MessageAnswer messageBox(const std::string&, const std::string&, velkor::MessageIcon,
                                     velkor::MessageButtons) override {
        return velkor::MessageAnswer::Ok;
    }
    void setCommandEnabled(velkor::CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    void setDisplayLines(const std::vector<std::string>&) override {}
    void processEvents() override {}
    void waitForEvents(int) override {}
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}
};

std::vector<std::string> program(int rows) {
    static const char* const kBody[] = {
        "    MVI A,0x10 ; load", "    ADD A,b", "    SMI 0x8000,C", "    LMI D,1234",
        "    MXI M,0xFFFF",      "    PUS M",   "    MVX c,m",      "    SCALL dsp",
        "    CMI a,'x'",         "    INX S",   "    OUT 16,a",     "",
    };
    std::vector<std::string> text;
    text.reserve(static_cast<std::size_t>(rows));
    int label = 0;
    for (int r = 0; static_cast<int>(text.size()) < rows; ++r) {
        if (r % 10 == 0)
            text.push_back("label_" + std::to_string(label++) + ":");
        else if (r % 10 == 5)
            text.push_back("    JNZ label_" + std::to_string((label * 7) % (label + 1)));
        else if (r % 50 == 7)
            text.push_back("    BYTE 1");
        else
            text.push_back(kBody[r % 12]);
    }
    return text;
}

void BM_AssembleProgram10k(benchmark::State& state) {
    BenchEditor editor;
    editor.rows = program(10000);
    SilentHost host;
    velkor::CompiledProgram compiled;
    velkor::CpuState cpu;
    velkor::Assembler assembler(compiled, cpu);
    for (auto _ : state) {
        if (assembler.AssembleProgram(editor, host) != 0) state.SkipWithError("assembly failed");
        benchmark::DoNotOptimize(compiled.CodeLines.data());
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000.0,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AssembleProgram10k)->Unit(benchmark::kMillisecond);

} // namespace
