// The assignment file: what a well-formed file gives, and where a faulty one
// is reported.

#include "grade/assignment.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

constexpr const char* kHeader = "title = \"T\"\n"
                                "[submission]\n"
                                "program = \"p.asm\"\n";

TEST(AssignmentFile, ReadsEveryPartOfTheFormat) {
    const Assignment a = parseAssignment(R"(
title = "Keys and RAM"
[submission]
program = "main.asm"
scheme = "board.sch"
[limits]
max_steps = 5000
timeout = 2.5
bus = "async"
interrupts = "change"

[[case]]
name = "first"
points = 2.5
hidden = true
keys = "ab\r"
press = [{ key = 0xA, from = 3, to = 9 }]
ram = [{ chip = 1, address = 0x10, bytes = [1, 2] }, { address = 0, text = "OK" }]
limits = { max_steps = 50, bus = "sync" }
[case.expect]
result = "step-limit"
registers = { A = 0x5A, PC = 1000 }
flags = { CY = 1 }
display = ["HELLO", ""]
display_matches = "HEL+O"
segments = ["bc", "", "abcdefg", "h"]
memory = [{ chip = 2, address = 8190, bytes = [255, 0] }]
no_message = true
max_steps = 40

[[case]]
name = "second"
[case.expect]
result = "end"
)",
                                         "/course/a.toml");
    EXPECT_EQ(a.title, "Keys and RAM");
    EXPECT_EQ(a.programFile, "main.asm");
    EXPECT_EQ(a.schemeFile, "board.sch");
    ASSERT_EQ(a.cases.size(), 2u);
    const TestCase& c = a.cases[0];
    EXPECT_EQ(c.points, 2.5);
    EXPECT_TRUE(c.hidden);
    EXPECT_EQ(c.keys, "ab\r");
    ASSERT_EQ(c.presses.size(), 1u);
    EXPECT_EQ(c.presses[0].key, 10);
    EXPECT_EQ(c.presses[0].to, 9u);
    ASSERT_EQ(c.ram.size(), 2u);
    EXPECT_EQ(c.ram[0].address, 16);
    EXPECT_EQ(c.ram[1].bytes, (std::vector<std::uint8_t>{'O', 'K'}));
    // The case overrides the limits it names and inherits the others.
    EXPECT_EQ(c.limits.maxSteps, 50u);
    EXPECT_FALSE(c.limits.async);
    EXPECT_EQ(c.limits.timeout, 2.5);
    EXPECT_TRUE(c.limits.intChange);
    EXPECT_EQ(c.expect.registers.at("A"), 0x5A);
    EXPECT_EQ(c.expect.registers.at("PC"), 1000);
    EXPECT_EQ(c.expect.flags.at("CY"), 1);
    EXPECT_EQ(*c.expect.segments, (std::vector<std::string>{"bc", "", "abcdefg", "h"}));
    EXPECT_EQ(c.expect.memory[0].chip, 2);
    EXPECT_TRUE(c.expect.noMessage);
    EXPECT_EQ(c.expect.maxSteps, 40u);
    EXPECT_EQ(a.cases[1].points, 1);
    EXPECT_EQ(a.cases[1].limits.maxSteps, 5000u);
    EXPECT_EQ(a.maxScore(), 3.5);
}

struct FaultCase {
    const char* name;
    std::string text; ///< appended to kHeader unless it starts with '!'
    int line;
    int column;
    std::string says;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class AssignmentFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AssignmentFaults, NamesFileLineColumnAndTheFault) {
    const FaultCase& c = GetParam();
    const std::string text = c.text[0] == '!' ? c.text.substr(1) : kHeader + c.text;
    try {
        parseAssignment(text, "a.toml");
        FAIL() << "no error for:\n" << text;
    } catch (const AssignmentError& e) {
        EXPECT_EQ(e.file(), "a.toml");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.column(), c.column) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("a.toml:" + std::to_string(c.line) + ":", 0), 0u)
            << e.what();
    }
}

const std::string kCase = "[[case]]\nname = \"c\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AssignmentFaults,
    ::testing::Values(
        FaultCase{"TomlSyntax", "!title = \"open\n", 1, 14, "string"},
        FaultCase{"UnknownTopLevelKey", "!titel = \"T\"\n", 1, 1, "unknown key 'titel'"},
        FaultCase{"UnknownExpectation", kCase + "[case.expect]\ndispaly = [\"x\"]\n", 7, 1,
                  "unknown key 'dispaly' in [case.expect]"},
        FaultCase{"UnknownRegister", kCase + "[case.expect]\nregisters = { Q = 1 }\n", 7, 15,
                  "unknown name 'Q'"},
        FaultCase{"RegisterOutOfRange", kCase + "[case.expect]\nregisters = { A = 256 }\n", 7, 19,
                  "from 0 to 255"},
        FaultCase{"PointsNotANumber", kCase + "points = \"two\"\n[case.expect]\n", 6, 10,
                  "'points' must be a number"},
        FaultCase{"BadRegex", kCase + "[case.expect]\ndisplay_matches = \"(\"\n", 7, 19,
                  "not a valid regular expression"},
        FaultCase{"UnknownResult", kCase + "[case.expect]\nresult = \"ok\"\n", 7, 10,
                  "'result' must be one of"},
        FaultCase{"SegmentsNotFour", kCase + "[case.expect]\nsegments = [\"a\"]\n", 7, 12,
                  "four displays"},
        FaultCase{"RamPastItsEnd",
                  kCase + "ram = [{ address = 8191, bytes = [1, 2] }]\n[case.expect]\n", 6, 8,
                  "past the RAM's last address"},
        FaultCase{"PressBackwards",
                  kCase + "press = [{ key = 1, from = 9, to = 3 }]\n[case.expect]\n", 6, 10,
                  "'to' must not be before 'from'"},
        FaultCase{"NoExpectTable", kCase, 4, 1, "has no [case.expect]"},
        FaultCase{"SecondCaseOfTheSameName", kCase + "[case.expect]\n" + kCase + "[case.expect]\n",
                  7, 1, "a second case named 'c'"},
        FaultCase{"NoCases", "", 1, 1, "no [[case]]"},
        FaultCase{"ProgramOutsideTheFolder",
                  "!title = \"T\"\n[submission]\nprogram = \"../p.asm\"\n", 3, 11,
                  "plain file name"},
        FaultCase{"MissingFixedScheme",
                  "!title = \"T\"\n[submission]\nprogram = \"p.asm\"\n"
                  "fixed_scheme = \"nowhere.sch\"\n",
                  4, 16, "no scheme file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssignmentFile, UnreadableFileIsAnError) {
    EXPECT_THROW(loadAssignment("/nonexistent/a.toml"), AssignmentError);
}

} // namespace
} // namespace velkor
