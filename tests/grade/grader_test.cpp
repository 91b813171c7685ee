// One case against one run: every kind of expectation met and missed, and the
// way a submission's files are found.

#include "board/board.h"
#include "cli/ram_board.h"
#include "grade/grader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

/// A run that ended normally with a little of everything in its report.
RunReport sampleReport() {
    // Each field set here is what one expectation kind in the table below is checked against.
    RunReport r;
    r.result = "end";
    r.A = 0x5A;
    r.SP = 0;
    r.CY = 1;
    // This equals the limit used by the steps rows, so 120 passes and 119 fails.
    r.steps = 120;
    r.segments = {"bc", "", "", ""};
    // The second line carries a byte above 0x7F, so display comparisons must take the bytes as
    // they are.
    r.display = {"HELLO", "x=\xe9"};
    // One RAM chip of 8192 bytes. Expectations call it RAM 1, so rams[0][0x100] is RAM 1 at
    // 0x0100.
    r.rams = {std::vector<std::uint8_t>(8192, 0)};
    r.rams[0][0x100] = 0x42;
    return r;
}

// One table row: a change to the case's expectations, whether the sample report meets it, and the
// name of the single mismatch otherwise.
struct ExpectCase {
    const char* name;
    std::function<void(CaseExpect&)> expect;
    bool passes;
    std::string what; ///< the mismatch reported when it fails
};

void PrintTo(const ExpectCase& c, std::ostream* os) {
    *os << c.name;
}

class Expectations : public ::testing::TestWithParam<ExpectCase> {};

TEST_P(Expectations, PassOrFailOnTheReport) {
    const ExpectCase& c = GetParam();
    TestCase test;
    test.name = c.name;
    test.points = 3;
    // The lambda sets only the fields its row tests. The passing rows show that expectations left
    // unset do not fail the case.
    c.expect(test.expect);
    const CaseResult r = checkCase(test, sampleReport());
    EXPECT_EQ(r.passed, c.passes);
    // Points are all or nothing: a met case earns its full 3, a missed one earns 0, and maxPoints
    // stays 3 either way.
    EXPECT_EQ(r.points, c.passes ? 3 : 0);
    EXPECT_EQ(r.maxPoints, 3);
    if (c.passes) {
        EXPECT_TRUE(r.mismatches.empty());
    } else {
        // A missed row must give exactly one mismatch, so each expectation kind is shown failing
        // on its own.
        ASSERT_EQ(r.mismatches.size(), 1u);
        EXPECT_EQ(r.mismatches[0].what, c.what);
    }
}

// Row names become test names. In the pattern rows, "^ELLO" misses because the joined text begins
// with "H".
INSTANTIATE_TEST_SUITE_P(
    Kinds, Expectations,
    ::testing::Values(
        ExpectCase{"ResultMet", [](CaseExpect& e) { e.result = "end"; }, true, ""},
        ExpectCase{"ResultMissed", [](CaseExpect& e) { e.result = "step-limit"; }, false, "result"},
        ExpectCase{"RegisterMet",
                   [](CaseExpect& e) {
                       e.registers = {{"A", 0x5A}, {"SP", 0}};
                   },
                   true, ""},
        ExpectCase{"RegisterMissed",
                   [](CaseExpect& e) {
                       e.registers = {{"A", 0x5B}};
                   },
                   false, "register A"},
        ExpectCase{"FlagMet",
                   [](CaseExpect& e) {
                       // The sample sets only CY, so Z is met at 0.
                       e.flags = {{"CY", 1}, {"Z", 0}};
                   },
                   true, ""},
        ExpectCase{"FlagMissed",
                   [](CaseExpect& e) {
                       e.flags = {{"Z", 1}};
                   },
                   false, "flag Z"},
        ExpectCase{"DisplayMet",
                   [](CaseExpect& e) {
                       // The whole list of lines must match, bytes included, so a list with one
                       // line fewer fails under "display".
                       e.display = std::vector<std::string>{"HELLO", "x=\xe9"};
                   },
                   true, ""},
        ExpectCase{"DisplayMissedByAMissingLine",
                   [](CaseExpect& e) { e.display = std::vector<std::string>{"HELLO"}; }, false,
                   "display"},
        // The pattern is searched in the lines joined by a line feed.
        ExpectCase{"PatternMet", [](CaseExpect& e) { e.displayMatches = "^HEL+O\nx="; }, true, ""},
        ExpectCase{"PatternMissed", [](CaseExpect& e) { e.displayMatches = "^ELLO"; }, false,
                   "display"},
        ExpectCase{"SegmentsMet",
                   [](CaseExpect& e) {
                       e.segments = std::vector<std::string>{"bc", "", "", ""};
                   },
                   true, ""},
        ExpectCase{"SegmentsMissed",
                   [](CaseExpect& e) {
                       // Dropping one character from the first string is enough to miss, because
                       // the four strings are compared as a whole.
                       e.segments = std::vector<std::string>{"b", "", "", ""};
                   },
                   false, "segments"},
        ExpectCase{"MemoryMet",
                   [](CaseExpect& e) {
                       // Three bytes from 0xFF cover 0x00FF..0x0101 of RAM 1, with 0x42 at 0x0100
                       // between two zeros.
                       e.memory = {RamBytes{1, 0xFF, {0x00, 0x42, 0x00}}};
                   },
                   true, ""},
        ExpectCase{"MemoryMissed",
                   [](CaseExpect& e) {
                       // The mismatch names the chip and the expectation's start address, written
                       // as four hex digits.
                       e.memory = {RamBytes{1, 0x100, {0x43}}};
                   },
                   false, "RAM 1 at 0x0100"},
        ExpectCase{"MemoryOfAChipTheBoardLacks",
                   [](CaseExpect& e) {
                       // The report has one RAM, so an expectation on RAM 2 fails instead of being
                       // skipped.
                       e.memory = {RamBytes{2, 0, {0}}};
                   },
                   false, "RAM 2 at 0x0000"},
        ExpectCase{"NoMessageMet", [](CaseExpect& e) { e.noMessage = true; }, true, ""},
        ExpectCase{"StepsMetAtTheLimit", [](CaseExpect& e) { e.maxSteps = 120; }, true, ""},
        ExpectCase{"StepsMissed", [](CaseExpect& e) { e.maxSteps = 119; }, false, "steps"}),
    [](const auto& info) { return std::string(info.param.name); });

// A message box seen during the run fails a noMessage case. The actual text is its title and text
// joined by a colon and a space.
TEST(Expectations, MessageBoxFailsNoMessageAndShowsIt) {
    TestCase test;
    test.expect.noMessage = true;
    RunReport report = sampleReport();
    report.messages.push_back({"Runtime Error", "Unknown instruction!"});
    const CaseResult r = checkCase(test, report);
    ASSERT_FALSE(r.passed);
    EXPECT_EQ(r.mismatches[0].actual, "Runtime Error: Unknown instruction!");
}

// No expectation is set at all: the scheme-error result alone fails the case, and the note carries
// the message box text.
TEST(Expectations, ASchemeThatCannotLoadFailsWithItsMessage) {
    TestCase test;
    RunReport report;
    report.result = "scheme-error";
    report.messages.push_back({"Error", "File corrupted!"});
    const CaseResult r = checkCase(test, report);
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.note.find("File corrupted!"), std::string::npos) << r.note;
}

class SubmissionFilesTest : public ::testing::Test {
  protected:
    // The folder name carries the process id and the test name, so parallel runs and each test get
    // a directory of their own.
    fs::path dir = fs::temp_directory_path() /
                   ("velkor_grade_files_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Assignment assignment;

    void SetUp() override {
        fs::create_directories(dir / "sub");
        assignment.programFile = "p.asm";
        assignment.schemeFile = "b.sch";
    }
    // Removing the whole tree keeps links and pipes made by one test from reaching the next.
    void TearDown() override { fs::remove_all(dir); }
    void write(const fs::path& path, const std::string& text) {
        // Binary mode writes line ends as given, so the carriage return below reaches the reader.
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(SubmissionFilesTest, FolderOrSingleProgram) {
    write(dir / "sub" / "p.asm", "MVI A,1\r\nMVI B,2\n");
    write(dir / "sub" / "b.sch", "0\n0\n");
    const SubmissionFiles folder = locateSubmission(assignment, dir / "sub");
    EXPECT_EQ(folder.error, "");
    // Both CRLF and LF end a row, and the final line end adds no empty row.
    EXPECT_EQ(folder.rows, (std::vector<std::string>{"MVI A,1", "MVI B,2"}));
    EXPECT_EQ(folder.scheme, (dir / "sub" / "b.sch").string());

    // A lone program takes the scheme of the same name beside it.
    write(dir / "solo.asm", "MVI A,1\n");
    // Until that scheme exists, the error names it in full.
    EXPECT_EQ(locateSubmission(assignment, dir / "solo.asm").error, "missing file solo.sch");
    write(dir / "solo.sch", "0\n0\n");
    EXPECT_EQ(locateSubmission(assignment, dir / "solo.asm").error, "");
}

TEST_F(SubmissionFilesTest, MissingFilesLinksAndPipesAreNotRead) {
    // The program is checked before the scheme, and the first missing file is the one named.
    EXPECT_EQ(locateSubmission(assignment, dir / "sub").error, "missing file p.asm");
    write(dir / "sub" / "p.asm", "MVI A,1\n");
    EXPECT_EQ(locateSubmission(assignment, dir / "sub").error, "missing file b.sch");
    // A link could reach another student's work or any file of the grader.
    write(dir / "other.sch", "0\n0\n");
    fs::create_symlink(dir / "other.sch", dir / "sub" / "b.sch");
    // The link is refused even though it leads to a regular file.
    EXPECT_EQ(locateSubmission(assignment, dir / "sub").error, "b.sch is not a regular file");
    fs::remove(dir / "sub" / "b.sch");
    // A pipe would block the reader for ever.
    ASSERT_EQ(::mkfifo((dir / "sub" / "b.sch").c_str(), 0600), 0);
    EXPECT_EQ(locateSubmission(assignment, dir / "sub").error, "b.sch is not a regular file");
}

TEST_F(SubmissionFilesTest, GradesACaseOnARealRunWithRamContents) {
    // A board with one RAM; the program does nothing, so what the case put
    // into the RAM is what the run reports back.
    Board board;
    clearBoard(board);
    velkor::testing::wireRamBoard(board);
    SubmissionFiles files;
    files.rows = {"MVI A,7"};
    files.board = &board;
    TestCase test;
    // Three bytes go into RAM 1 at 0x0020 before the run. The expectation starts one byte lower,
    // so 0x001F must have stayed 0.
    test.ram = {RamBytes{1, 0x20, {1, 2, 3}}};
    test.limits.maxSteps = 100;
    test.expect.memory = {RamBytes{1, 0x1F, {0, 1, 2, 3}}};
    test.expect.registers = {{"A", 7}};
    test.expect.result = "end";
    const CaseResult r = gradeCase(test, files);
    EXPECT_TRUE(r.passed) << (r.mismatches.empty() ? r.note : r.mismatches[0].what);
    // One instruction ran, so one step.
    EXPECT_EQ(r.steps, 1u);

    // Contents for a RAM the board does not have fail the case, not the grader.
    test.ram = {RamBytes{2, 0, {1}}};
    // The outcome names the problem, so a caller can tell it apart from a missed expectation.
    EXPECT_EQ(gradeCase(test, files).outcome, "ram-error");
}

} // namespace
} // namespace velkor
