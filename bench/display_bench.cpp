// The cost of the display service headless: velkor-run runs a program that
// prints lines of 40 characters, 10,000 to 1,000,000 characters in all. Each
// character costs the same however much was printed before it, so the rate
// stays flat across the sizes.

#include "cli/velkor_run.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Prints `blocks` blocks of 250 lines of 40 characters, each line ended by CR LF.
std::string printingProgram(int blocks) {
    return "        MVI A," + std::to_string(blocks) +
           "\n"
           "block:  MVI C,250\n"
           "line:   MVI B,40\n"
           "        MVI D,'x'\n"
           "char:   SCALL dsp\n"
           "        DEC B\n"
           "        JNZ char\n"
           "        MVI D,13\n"
           "        SCALL dsp\n"
           "        MVI D,10\n"
           "        SCALL dsp\n"
           "        DEC C\n"
           "        JNZ line\n"
           "        DEC A\n"
           "        JNZ block\n";
}

void BM_RunnerDisplay(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const fs::path file =
        fs::temp_directory_path() / ("velkor_display_bench_" + std::to_string(getpid()) + ".asm");
    std::ofstream(file) << printingProgram(blocks);
    std::ostream discard(nullptr);
    std::ostringstream errors;
    for (auto _ : state) {
        if (velkor::runVelkor({file.string()}, discard, errors) != velkor::runexit::kEnd) {
            state.SkipWithError("the program did not run to its end");
            break;
        }
    }
    fs::remove(file);
    state.SetItemsProcessed(state.iterations() * blocks * 250 * 40);
    state.SetLabel("characters per run: " + std::to_string(blocks * 250 * 40));
}
BENCHMARK(BM_RunnerDisplay)
    ->ArgName("blocks")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

} // namespace
