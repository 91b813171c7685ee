// A whole velkor-run in process: the input holds the program, the scheme and
// the options, which the harness writes to files and runs as velkor-run would
// run them, with a step limit and a timeout of its own after the input's
// options (a later option wins).
//
// Input: PROGRAM [ \0 SCHEME [ \0 OPTIONS ] ], OPTIONS one argument per line.
// Without a zero byte the run has no scheme. A "--scheme" among the options is
// dropped, so the run never reads a file the harness did not write. With
// VELKOR_FUZZ_SHOW set in the environment the harness prints the arguments,
// report and messages of each run (to look at one input).

#include "cli/velkor_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The harness's bound on every run: enough for the examples' loops to come
/// round many times, few enough that every input takes milliseconds; the
/// timeout is a second fence, far below the fuzzer's per-input timeout.
constexpr const char* kMaxSteps = "3000";
constexpr const char* kTimeoutSeconds = "2";

/// A folder of its own for the files of the runs, removed when the fuzzer exits.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "velkor-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("velkor_run_fuzzer: mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(workFolder(), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

fs::path writeFile(const char* name, std::string_view text) {
    const fs::path path = workFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "velkor_run_fuzzer: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

/// Splits off the text up to the next zero byte (all of it when there is none,
/// leaving nothing); false when there is none.
bool takePart(std::string_view& rest, std::string_view& part) {
    const std::size_t end = rest.find('\0');
    part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return end != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view program, scheme;
    const bool haveScheme = takePart(rest, program);
    std::vector<std::string> args{writeFile("program.asm", program).string()};
    if (haveScheme) {
        takePart(rest, scheme);
        args.push_back("--scheme");
        args.push_back(writeFile("scheme.sch", scheme).string());
    }
    const std::string_view options = rest; // empty unless both zero bytes were there
    std::size_t start = 0;
    while (start < options.size()) {
        std::size_t end = options.find('\n', start);
        if (end == std::string_view::npos) end = options.size();
        const std::string_view option = options.substr(start, end - start);
        if (option != "--scheme") args.emplace_back(option);
        start = end + 1;
    }
    for (const char* bound : {"--max-steps", kMaxSteps, "--timeout", kTimeoutSeconds})
        args.emplace_back(bound);

    std::ostringstream out, err;
    const int status = velkor::runVelkor(args, out, err);
    if (std::getenv("VELKOR_FUZZ_SHOW") != nullptr) {
        for (const std::string& arg : args)
            std::printf("[%s] ", arg.c_str());
        std::printf("\n%s%s", out.str().c_str(), err.str().c_str());
    }
    using namespace velkor::runexit;
    if (status != kEnd && status != kSyntaxError && status != kBoardOrRuntime && status != kLimit &&
        status != kUsage) {
        std::fprintf(stderr, "velkor_run_fuzzer: exit status %d is none of velkor-run's\n", status);
        std::abort();
    }
    return 0;
}
