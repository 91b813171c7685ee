// Assembling a 10,000-row program: labels every few rows, jumps and calls to
// them, comments, BYTE rows and every operand form.
#include "assembler/assembler.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Each pass of the loop adds exactly one row, so `r` always equals `text.size()` and the loop
// stops at exactly `rows` rows. `r % 10 == 0` gives a label and `r % 10 == 5` a JNZ. `r % 50 == 7`
// gives a BYTE row, and all other rows come from `kBody`. The JNZ target `(label*7) % (label+1)`
// equals `label-6` once `label` reaches 7, so later jumps go backward. Early ones go forward: at
// r=15 `label` is 2, and 14 % 3 = 2 names label_2, defined at r=20.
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
    // The rows are built once, outside the timed loop, and the same assembler reassembles them
    // into `compiled` and `cpu` on every iteration.
    velkor::bench::RowsEditor editor(program(10000));
    velkor::bench::FakeHost host{velkor::bench::kNoMessages};
    velkor::CompiledProgram compiled;
    velkor::CpuState cpu;
    velkor::Assembler assembler(compiled, cpu);
    for (auto _ : state) {
        if (assembler.AssembleProgram(editor, host) != 0) state.SkipWithError("assembly failed");
        benchmark::DoNotOptimize(compiled.CodeLines.data());
    }
    // Reported as a rate: iterations times 10,000 rows, divided by the elapsed time.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000.0,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AssembleProgram10k)->Unit(benchmark::kMillisecond);

} // namespace
