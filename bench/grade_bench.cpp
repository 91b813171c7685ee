// Grading throughput of velkor-grade's batch: 1,000 submissions x 10 cases of
// the shipped assignments' programs, on a pool of worker threads (one per
// core), each submission in a child process as velkor-grade runs it, and in
// the threads themselves for comparison. Items are graded cases. Beside them,
// the CPU time of one ram_test case with and without bus expectations.

#include "grade/batch.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

using namespace velkor;
namespace fs = std::filesystem;

const fs::path kAssignments = fs::path(VELKOR_EXAMPLES_DIR) / "assignments";

/// A folder of `count` submissions, alternately the correct and the faulty
/// sample of one assignment, removed with the object.
struct Submissions {
    fs::path dir;
    std::vector<fs::path> paths;

    Submissions(const std::string& assignment, const std::string& program, int count) {
        dir = fs::temp_directory_path() /
              ("velkor_grade_bench_" + assignment + "_" + std::to_string(::getpid()));
        for (int i = 0; i < count; ++i) {
            const fs::path sub = dir / ("s" + std::to_string(i));
            fs::create_directories(sub);
            fs::copy_file(kAssignments / assignment / (i % 2 == 0 ? "correct" : "faulty") / program,
                          sub / program, fs::copy_options::overwrite_existing);
            paths.push_back(sub);
        }
    }
    ~Submissions() { fs::remove_all(dir); }
};

/// The assignment with its cases repeated (under new names) up to ten cases.
Assignment tenCases(const std::string& name) {
    Assignment a = loadAssignment(kAssignments / name / "assignment.toml");
    const std::vector<TestCase> base = a.cases;
    for (std::size_t i = 0; a.cases.size() < 10; ++i) {
        TestCase c = base[i % base.size()];
        c.name += " #" + std::to_string(i + 2);
        a.cases.push_back(c);
    }
    return a;
}

void gradeThousand(benchmark::State& state, const std::string& assignment,
                   const std::string& program, Isolation isolation) {
    const Assignment a = tenCases(assignment);
    const Submissions subs(assignment, program, 1000);
    BatchOptions options;
    options.isolation = isolation;
    std::int64_t cases = 0;
    for (auto _ : state) {
        const std::vector<SubmissionResult> results = gradeBatch(a, subs.paths, options);
        if (results[0].score() != results[0].maxScore() ||
            results[1].score() == results[1].maxScore()) {
            state.SkipWithError("the samples did not grade as expected");
            break;
        }
        cases += static_cast<std::int64_t>(results.size() * a.cases.size());
    }
    state.SetItemsProcessed(cases);
    state.counters["jobs"] = std::thread::hardware_concurrency();
}

void BM_GradePrintHelloProcesses(benchmark::State& state) {
    gradeThousand(state, "print_hello", "hello.asm", Isolation::Process);
}
void BM_GradePrintHelloThreads(benchmark::State& state) {
    gradeThousand(state, "print_hello", "hello.asm", Isolation::Thread);
}
void BM_GradeRamTestProcesses(benchmark::State& state) {
    gradeThousand(state, "ram_test", "ram_test.asm", Isolation::Process);
}
void BM_GradeRamTestThreads(benchmark::State& state) {
    gradeThousand(state, "ram_test", "ram_test.asm", Isolation::Thread);
}

/// One case of ram_test graded in this thread on the correct sample, CPU time
/// per case: "leaves the pattern in the RAM" as it is (state.range(0) = 0), or
/// with the bus expectations of "writes each byte to its own address" added,
/// which makes the run record its buses for them.
void BM_GradeRamCase(benchmark::State& state) {
    const Assignment a = loadAssignment(kAssignments / "ram_test" / "assignment.toml");
    const auto named = [&a](const std::string& name) {
        for (const TestCase& c : a.cases)
            if (c.name == name) return c;
        throw std::runtime_error("no case " + name);
    };
    TestCase test = named("leaves the pattern in the RAM");
    if (state.range(0) != 0) {
        const TestCase bus = named("writes each byte to its own address");
        test.expect.bus = bus.expect.bus;
        test.expect.busInOrder = bus.expect.busInOrder;
    }
    const SubmissionFiles files = locateSubmission(a, kAssignments / "ram_test" / "correct");
    for (auto _ : state) {
        const CaseResult r = gradeCase(test, files);
        if (!r.passed) {
            state.SkipWithError("the correct sample failed");
            break;
        }
    }
    state.SetLabel(state.range(0) != 0 ? "with bus expectations" : "without");
}

BENCHMARK(BM_GradePrintHelloProcesses)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GradePrintHelloThreads)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GradeRamTestProcesses)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GradeRamTestThreads)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GradeRamCase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
