// The assignment file: what a well-formed file gives, and where a faulty one
// is reported.

#include "grade/assignment.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

// The smallest header the parser accepts: a title and the program of the submission. Each fault
// case is appended to it unless its text starts with '!'.
constexpr const char* kHeader = "title = \"T\"\n"
                                "[submission]\n"
                                "program = \"p.asm\"\n";

// One case sets every key of the format and a second sets only a name and a result. This shows
// both what is read and what a case inherits or gets by default.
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
    // Hex literals are read as plain integers: 0xA gives key 10, and below, 0x10 gives address 16.
    EXPECT_EQ(c.presses[0].key, 10);
    EXPECT_EQ(c.presses[0].to, 9u);
    ASSERT_EQ(c.ram.size(), 2u);
    EXPECT_EQ(c.ram[0].address, 16);
    // A ram entry with `text` in place of `bytes` stores the characters of the text as its bytes,
    // here 'O' and 'K'.
    EXPECT_EQ(c.ram[1].bytes, (std::vector<std::uint8_t>{'O', 'K'}));
    // The case overrides the limits it names and inherits the others.
    EXPECT_EQ(c.limits.maxSteps, 50u);
    // The case's bus = "sync" overrides the top-level "async". Its timeout of 2.5 and interrupts =
    // "change" come from [limits] unchanged.
    EXPECT_FALSE(c.limits.async);
    EXPECT_EQ(c.limits.timeout, 2.5);
    EXPECT_TRUE(c.limits.intChange);
    EXPECT_EQ(c.expect.registers.at("A"), 0x5A);
    EXPECT_EQ(c.expect.registers.at("PC"), 1000);
    EXPECT_EQ(c.expect.flags.at("CY"), 1);
    // `segments` is dereferenced, so it holds a value only when the file names it. Here it keeps
    // all four strings, the empty one included.
    EXPECT_EQ(*c.expect.segments, (std::vector<std::string>{"bc", "", "abcdefg", "h"}));
    EXPECT_EQ(c.expect.memory[0].chip, 2);
    EXPECT_TRUE(c.expect.noMessage);
    EXPECT_EQ(c.expect.maxSteps, 40u);
    // A case that names no points is worth 1 and takes max_steps 5000 from [limits].
    EXPECT_EQ(a.cases[1].points, 1);
    EXPECT_EQ(a.cases[1].limits.maxSteps, 5000u);
    // maxScore is the sum of the case points, 2.5 + 1 = 3.5, so the hidden case counts as well.
    EXPECT_EQ(a.maxScore(), 3.5);
}

// Each bus entry names one access kind, with a single address or a [first, last] range. An
// optional data byte and a count may follow, with `never` as a shorthand for the count.
TEST(AssignmentFile, ReadsBusExpectationsOfEveryKind) {
    const Assignment a = parseAssignment(std::string(kHeader) + R"(
[[case]]
name = "bus"
[case.expect]
bus = [
  { write = 0x2000, data = 0x5A },
  { read = [0x2000, 0x203F], count = 64 },
  { io_write = 1, never = true },
  { io_read = 0xFFFF, never = false },
]
[[case.expect.bus_in_order]]
write = 0x3FFF
data = 0xA5
[[case.expect.bus_in_order]]
read = 0x3FFF
)",
                                         "a.toml");
    const CaseExpect& e = a.cases[0].expect;
    ASSERT_EQ(e.bus.size(), 4u);
    EXPECT_EQ(e.bus[0].kind, AccessKind::MemoryWrite);
    EXPECT_EQ(e.bus[0].first, 0x2000);
    // A single address is stored as a range whose first and last are the same.
    EXPECT_EQ(e.bus[0].last, 0x2000);
    EXPECT_EQ(e.bus[0].data, 0x5A);
    EXPECT_FALSE(e.bus[0].count); // at least once
    EXPECT_EQ(e.bus[1].kind, AccessKind::MemoryRead);
    EXPECT_EQ(e.bus[1].last, 0x203F);
    EXPECT_FALSE(e.bus[1].data);
    EXPECT_EQ(e.bus[1].count, 64u);
    EXPECT_EQ(e.bus[2].kind, AccessKind::IoWrite);
    // `never = true` is stored as a count of 0, while `never = false` leaves the count unset, as
    // if it were omitted.
    EXPECT_EQ(e.bus[2].count, 0u);
    EXPECT_EQ(e.bus[3].kind, AccessKind::IoRead);
    EXPECT_FALSE(e.bus[3].count);
    ASSERT_EQ(e.busInOrder.size(), 2u);
    EXPECT_EQ(e.busInOrder[0].data, 0xA5);
    EXPECT_EQ(e.busInOrder[1].kind, AccessKind::MemoryRead);
    // The case watches the bus because it has entries in `bus` and `bus_in_order`.
    EXPECT_TRUE(e.watchesBus());
}

// One faulty file, with the position the error must report and a fragment its message must
// contain.
struct FaultCase {
    const char* name;
    std::string text; ///< appended to kHeader unless it starts with '!'
    int line;
    int column;
    std::string says;
};

// GoogleTest prints a parameter with this when a case fails, so the output shows only the case's
// name.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class AssignmentFaults : public ::testing::TestWithParam<FaultCase> {};

// Each file must throw AssignmentError that gives the file name, the line and column of the fault,
// and the expected wording. The message must also begin with "a.toml:<line>:".
TEST_P(AssignmentFaults, NamesFileLineColumnAndTheFault) {
    const FaultCase& c = GetParam();
    // The '!' prefix lets a case replace the header, for faults that lie in the header itself.
    const std::string text = c.text[0] == '!' ? c.text.substr(1) : kHeader + c.text;
    try {
        parseAssignment(text, "a.toml");
        // Reaching this line means the parser accepted a faulty file.
        FAIL() << "no error for:\n" << text;
    } catch (const AssignmentError& e) {
        EXPECT_EQ(e.file(), "a.toml");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.column(), c.column) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        // rfind from position 0 only matches at the start, so this checks that the message begins
        // with the file and line.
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
        FaultCase{"BusEntryWithoutKind", kCase + "[case.expect]\nbus = [{ data = 1 }]\n", 7, 8,
                  "needs one of write, read, io_write, io_read"},
        FaultCase{"BusEntryOfTwoKinds", kCase + "[case.expect]\nbus = [{ write = 1, read = 2 }]\n",
                  7, 28, "takes one of write, read, io_write, io_read, not two"},
        FaultCase{"BusAddressOutOfRange", kCase + "[case.expect]\nbus = [{ write = 0x10000 }]\n", 7,
                  18, "'write' must be from 0 to 65535"},
        FaultCase{"BusRangeBackwards", kCase + "[case.expect]\nbus = [{ read = [0x20, 0x10] }]\n",
                  7, 17, "must not end before it starts"},
        FaultCase{"BusRangeOfThree", kCase + "[case.expect]\nbus = [{ read = [1, 2, 3] }]\n", 7, 17,
                  "an address or a range [first, last]"},
        FaultCase{"BusDataNotAByte", kCase + "[case.expect]\nbus = [{ write = 1, data = 256 }]\n",
                  7, 28, "'data' must be from 0 to 255"},
        FaultCase{"BusNeverAndCount",
                  kCase + "[case.expect]\nbus = [{ write = 1, never = true, count = 2 }]\n", 7, 8,
                  "'never' or 'count', not both"},
        FaultCase{"BusMisspeltKey", kCase + "[case.expect]\nbus = [{ wirte = 1 }]\n", 7, 10,
                  "unknown key 'wirte' in an entry of 'bus'"},
        FaultCase{"CountInOrder",
                  kCase + "[case.expect]\nbus = []\nbus_in_order = [{ write = 1, count = 1 }]\n", 8,
                  30, "unknown key 'count' in an entry of 'bus_in_order'"},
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

// A path that cannot be read raises the same error type as a file with faults.
TEST(AssignmentFile, UnreadableFileIsAnError) {
    EXPECT_THROW(loadAssignment("/nonexistent/a.toml"), AssignmentError);
}

} // namespace
} // namespace velkor
