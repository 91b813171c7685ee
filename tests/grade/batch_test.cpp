// The batch grader: a crashing or hanging grading process fails only its own
// case, and the number of workers never changes the results.

#include "grade/batch.h"
#include "grade/reports.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the temporary directory, named by process id and test name,
// and removed in TearDown.
class BatchTest : public ::testing::Test {
  protected:
    fs::path dir = fs::temp_directory_path() /
                   ("velkor_grade_batch_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Assignment assignment;

    // The three cases are worth 1, 2 and 1 points, 4 in all. "B is 0" is hidden.
    void SetUp() override {
        fs::create_directories(dir);
        assignment = parseAssignment(R"(
title = "Count"
[submission]
program = "p.asm"
[limits]
max_steps = 1000
timeout = 2
[[case]]
name = "ends"
[case.expect]
result = "end"
[[case]]
name = "A is 3"
points = 2
[case.expect]
registers = { A = 3 }
[[case]]
name = "B is 0"
hidden = true
[case.expect]
registers = { B = 0 }
)",
                                     dir / "a.toml");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the program as p.asm, the name the assignment expects, in a folder of its own, and
    // returns that folder.
    fs::path submission(const std::string& name, const std::string& program) {
        fs::create_directories(dir / name);
        std::ofstream(dir / name / "p.asm", std::ios::binary) << program;
        return dir / name;
    }
};

// Two of the three submissions sabotage their own grading process, one by a kill and one by a
// hang. Each should lose only the case where it happened.
TEST_F(BatchTest, CrashAndHangFailOnlyTheirCase) {
    const std::vector<fs::path> subs = {submission("good", "MVI A,3\n"),
                                        submission("crash", "MVI A,3\n"),
                                        submission("hang", "MVI A,3\n")};
    BatchOptions options;
    options.jobs = 2;
    options.graceSeconds = 0.2;
    // The grading process itself dies on case 1 of "crash" and never comes
    // back from case 0 of "hang".
    options.beforeCase = [](std::size_t submission, std::size_t testCase) {
        // SIGKILL cannot be caught, so the process grading submission 1 dies during its case 1.
        if (submission == 1 && testCase == 1) std::raise(SIGKILL);
        // This sleep outlasts the test, so the grader has to give up on the case itself.
        if (submission == 2 && testCase == 0) std::this_thread::sleep_for(std::chrono::hours(1));
    };
    // A short case timeout keeps the hung case from holding up the test.
    for (TestCase& c : assignment.cases)
        c.limits.timeout = 0.1;
    const std::vector<SubmissionResult> results = gradeBatch(assignment, subs, options);
    ASSERT_EQ(results.size(), 3u);
    // "MVI A,3" leaves A at 3 and B at 0 and ends, so the good submission passes all three cases:
    // 1 + 2 + 1 = 4.
    EXPECT_EQ(results[0].score(), 4);

    const SubmissionResult& crash = results[1];
    ASSERT_EQ(crash.cases.size(), 3u);
    EXPECT_TRUE(crash.cases[0].passed);
    EXPECT_FALSE(crash.cases[1].passed);
    EXPECT_EQ(crash.cases[1].outcome, "crashed");
    EXPECT_NE(crash.cases[1].note.find("signal 9"), std::string::npos) << crash.cases[1].note;
    EXPECT_EQ(crash.cases[1].name, "A is 3");
    EXPECT_TRUE(crash.cases[2].passed) << "the case after a crash runs in a new process";
    // The crashed submission loses only the 2-point case and keeps 1 + 1.
    EXPECT_EQ(crash.score(), 2);

    const SubmissionResult& hang = results[2];
    // A grading process that never answers is reported as "hung". This is a separate outcome from
    // the "timeout" that a waiting program gets.
    EXPECT_EQ(hang.cases[0].outcome, "hung");
    EXPECT_FALSE(hang.cases[0].passed);
    EXPECT_TRUE(hang.cases[1].passed);
    EXPECT_TRUE(hang.cases[2].passed);
}

// Each of these submissions stops in a different way, and each way has its own outcome name.
TEST_F(BatchTest, ProgramsThatNeverEndOrFaultFailTheirCases) {
    const std::vector<fs::path> subs = {
        submission("loop", "MVI A,3\nloop: JMP loop\n"),
        submission("keywait", "MVI A,3\nSCALL key\n"), // no key will come
        submission("syntax", "MVI Q,3\n"),
        dir / "absent",
    };
    const std::vector<SubmissionResult> results = gradeBatch(assignment, subs);
    EXPECT_EQ(results[0].cases[0].outcome, "step-limit");
    // The loop runs into max_steps 1000 after A was set to 3, with B still 0, so only "ends"
    // fails: 2 + 1 = 3.
    EXPECT_EQ(results[0].score(), 3) << "A and B are still checked";
    EXPECT_EQ(results[1].cases[0].outcome, "timeout");
    EXPECT_EQ(results[2].cases[0].outcome, "syntax-error");
    // The "absent" folder is never created, so every case is missing-file and the score is 0.
    EXPECT_EQ(results[3].cases[0].outcome, "missing-file");
    EXPECT_EQ(results[3].score(), 0);
}

// Twelve submissions are graded once serially and then with four jobs under each isolation. The
// JSON reports must match exactly.
TEST_F(BatchTest, ParallelGradingGivesTheSerialResults) {
    std::vector<fs::path> subs;
    // A is i % 5 and B is i % 2. So s3 has A = 3 and B = 1, scoring 1 + 2 = 3, and s4 has A = 4
    // and B = 0, scoring 1 + 1 = 2.
    for (int i = 0; i < 12; ++i)
        subs.push_back(submission("s" + std::to_string(i), "MVI A," + std::to_string(i % 5) +
                                                               "\nMVI B," + std::to_string(i % 2) +
                                                               "\n"));
    BatchOptions serial;
    serial.jobs = 1;
    serial.isolation = Isolation::Thread;
    // The serial run with threads is the reference the parallel runs are compared against.
    const auto expected = resultsJson(assignment, gradeBatch(assignment, subs, serial));
    for (Isolation isolation : {Isolation::Thread, Isolation::Process}) {
        BatchOptions parallel;
        parallel.jobs = 4;
        parallel.isolation = isolation;
        EXPECT_EQ(resultsJson(assignment, gradeBatch(assignment, subs, parallel)), expected);
    }
    // And the grading did tell the submissions apart.
    EXPECT_EQ(expected["submissions"][3]["score"], 3);
    EXPECT_EQ(expected["submissions"][4]["score"], 2);
}

} // namespace
} // namespace velkor
