// Runs every shipped example through velkor-run and checks what it really
// does: registers, the text display, and (through the programs) what the
// board's chips computed, stored or signalled.

#include "cli/velkor_run.h"
#include "editor/scheme_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace velkor {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = VELKOR_EXAMPLES_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// What velkor-run reported: exit status, registers and display lines.
struct Outcome {
    int status = -1;
    std::map<std::string, int> registers;
    std::vector<std::string> display;
    std::vector<std::string> segments;
    std::string report;
    std::string messages;
};

Outcome runExample(const std::string& name, std::vector<std::string> options,
                   const std::string& scheme = "") {
    std::vector<std::string> args{
        (kExamples / (name + ".asm")).string(), "--scheme",
        (kExamples / ((scheme.empty() ? name : scheme) + ".sch")).string()};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out, err;
    Outcome o;
    o.status = runVelkor(args, out, err);
    o.report = out.str();
    o.messages = err.str();

    std::istringstream lines(o.report);
    std::string line;
    bool inDisplay = false;
    while (std::getline(lines, line)) {
        if (inDisplay) {
            o.display.push_back(line);
        } else if (line.rfind("registers:", 0) == 0) {
            std::istringstream fields(line.substr(10));
            std::string field;
            while (fields >> field) {
                const auto eq = field.find('=');
                o.registers[field.substr(0, eq)] = std::stoi(field.substr(eq + 1));
            }
        } else if (line.rfind("segments:", 0) == 0) {
            std::istringstream fields(line.substr(9));
            std::string lit;
            while (fields >> lit)
                o.segments.push_back(lit == "-" ? "" : lit);
        } else if (line == "display:") {
            inDisplay = true;
        }
    }
    return o;
}

struct ExampleCase {
    const char* name;
    std::vector<std::string> options;
    int status;
    std::map<std::string, int> registers;
    std::vector<std::string> display;
    std::vector<std::string> segments = {"", "", "", ""};
};

void PrintTo(const ExampleCase& c, std::ostream* os) {
    *os << c.name;
}

class Examples : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(Examples, RunsToItsExpectedOutcome) {
    const ExampleCase& c = GetParam();
    const Outcome o = runExample(c.name, c.options);
    EXPECT_EQ(o.status, c.status) << o.report << o.messages;
    EXPECT_EQ(o.messages, "") << "no message box may appear";
    for (const auto& [reg, value] : c.registers)
        EXPECT_EQ(o.registers.at(reg), value) << "register " << reg << "\n" << o.report;
    EXPECT_EQ(o.display, c.display) << o.report;
    EXPECT_EQ(o.segments, c.segments) << o.report;
}

const ExampleCase kCases[] = {
    // The byte table read by MMR reaches the display; B counted 14 characters.
    {"hello", {"--max-steps", "1000"}, 0, {{"B", 14}}, {"Hello, Velkor!"}},
    // Three keys echoed, then Esc ends the program; kpr saw each key at once.
    {"echo",
     {"--keys", "Hi!\\e", "--max-steps", "1000"},
     0,
     {{"B", 3}, {"C", 0}, {"D", 27}},
     {"Hi!"}},
    // 64 bytes written to and read back from the decoded RAM without an error;
    // the undecoded address 0x4000 reads 0.
    {"ram_test", {"--max-steps", "5000"}, 0, {{"A", 0}, {"B", 0}, {"MP", 0x2040}}, {"RAM OK"}},
    // The input port reads the switches 1010; the same port with A5 = 0 stays 0.
    {"input_port", {"--max-steps", "1000"}, 0, {{"A", 10}, {"B", 0}}, {"1010"}},
    // Held keys 6 and A are found by the row scan, each shown once; display 1
    // keeps the segments of the last key (A: a b c e f g).
    {"keypad_scan",
     {"--press", "6:50:300", "--press", "A:600:900", "--max-steps", "1200"},
     3,
     {},
     {"6A"},
     {"abcefg", "", "", ""}},
    // One interrupt per press in change mode: key 2 runs int02, key 0 int00.
    {"interrupts",
     {"--int-change", "--press", "2:100:150", "--press", "0:300:350", "--max-steps", "500"},
     3,
     {{"B", 2}, {"IE", 1}, {"SP", 0xFF00}},
     {"20"}},
    // In level mode a held key interrupts again after every EIT, RET.
    {"interrupts", {"--press", "3:100:130", "--max-steps", "300"}, 3, {{"B", 4}}, {"3333"}},
    // Every memory cycle waits for the board's RY; the sum of 1..128 is 255.
    {"async_bus",
     {"--async", "--max-steps", "1000"},
     0,
     {{"A", 128}, {"B", 255}, {"C", 1}, {"D", 0}},
     {}},
    // Truth table rows of NAND, NOR, NOT, AND, OR, XOR for x y = 00, 10, 01, 11.
    {"gates", {"--max-steps", "1000"}, 0, {{"MP", 4}}, {"07", "31", "35", "18"}},
    // The 74151 ROM reads back as 0x69; the 7430 decodes 0x00FF.
    {"multiplexers",
     {"--max-steps", "1000"},
     0,
     {{"B", 0x69}, {"A", 0x06}},
     {"26", "39", "39", "36", "35", "3A", "3A", "35", "06"}},
    // 100 frames of four digits; the run ends with display 4 selected showing
    // E (a d e f g). A step limit stops it in frame 52 with display 2 showing 0
    // (a b c d e f).
    {"output_port",
     {"--max-steps", "10000"},
     0,
     {{"B", 4}, {"C", 100}, {"A", 0xEF}},
     {},
     {"", "", "", "adefg"}},
    {"output_port", {"--max-steps", "2730"}, 3, {{"C", 51}}, {}, {"", "abcdef", "", ""}},
};

INSTANTIATE_TEST_SUITE_P(All, Examples, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

TEST(ExampleBoards, AreExactlyWhatTheProgramSaves) {
    int boards = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".sch") continue;
        ++boards;
        const std::string text = readFile(entry.path());
        Board board;
        ASSERT_TRUE(readSchemeText(text, board)) << entry.path();
        EXPECT_EQ(writeSchemeText(board), text) << entry.path();
        EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".asm"))) << entry.path();
    }
    EXPECT_GE(boards, 8);
}

TEST(ExampleBoards, UseEveryChipKind) {
    std::vector<bool> used(16, false);
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".sch") continue;
        Board board;
        ASSERT_TRUE(readSchemeText(readFile(entry.path()), board));
        for (const auto& chip : board.chips)
            used.at(static_cast<std::size_t>(chip.kind)) = true;
    }
    for (std::size_t kind = 0; kind < used.size(); ++kind)
        EXPECT_TRUE(used[kind]) << kind;
}

TEST(ExampleBoards, RamTestReportsEveryByteOfAMissingRam) {
    // On an empty board nothing answers: all 64 pattern bytes and the byte at
    // 0x3FFF read back as 0.
    const Outcome o = runExample("ram_test", {"--max-steps", "5000"}, "hello");
    EXPECT_EQ(o.status, 0) << o.report;
    EXPECT_EQ(o.registers.at("B"), 65) << o.report;
    EXPECT_EQ(o.display, std::vector<std::string>{"RAM ERROR"});
}

TEST(ExampleBoards, AsyncProgramWaitsForeverWithoutTheReadyCircuit) {
    // The RAM test board has no RY circuit: the first asynchronous memory cycle
    // waits until the time limit stops it.
    const Outcome o = runExample("async_bus", {"--async", "--timeout", "0.2"}, "ram_test");
    EXPECT_EQ(o.status, 3) << o.report;
    EXPECT_NE(o.report.find("timeout"), std::string::npos) << o.report;
    EXPECT_EQ(o.registers.at("PC"), 3) << "stuck in the first SMR";
}

} // namespace
} // namespace velkor
