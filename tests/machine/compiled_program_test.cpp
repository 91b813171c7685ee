/*
 * Checks two parsing helpers against literal tables: how ParseImmediate turns operand text into an
 * int, and how FindLabelLine maps a label's source row to an index into a program's code lines,
 * built here by hand.
 */
#include "machine/compiled_program.h"

#include <climits>
#include <gtest/gtest.h>

namespace velkor {
namespace {

struct ImmediateCase {
    const char* text;
    int value;
};

TEST(ParseImmediate, ReadsNumbersAndCharacterLiteralsByTheSourceRules) {
    const ImmediateCase cases[] = {
        {"0", 0},
        {"255", 255},
        {"0xFF", 255},
        {"0Xff", 255},
        {"0x1fz", 31},
        {"12ab", 12},
        {"010", 8},
        {"08", 0},
        {"-1", -1},
        {"+7", 7},
        {"x", 0},
        {"", 0},
        {"0x", 0},
        {"0xg", 0},
        {"-0x10", -16},
        {"'A'", 65},
        {"'\xe9'", -23},
        {"';'", 59},
        {"'AB'", 0},
        {"4294967296", INT_MAX},
        {"-99999999999", INT_MIN},
        {"00000000000000000000017", 15},
    };
    // Hex takes 0x or 0X, and a leading 0 means octal, so "08" stops at 0. Text after the digits
    // is ignored. A quoted single character gives its byte read as signed, so 0xE9 gives -23, and
    // values beyond int clamp to INT_MAX or INT_MIN.
    for (const auto& c : cases)
        EXPECT_EQ(ParseImmediate(c.text), c.value) << c.text;
}

CompiledProgram programWith(std::vector<std::string> labels, std::vector<std::string> labelRows,
                            std::vector<std::string> codeRows) {
    CompiledProgram p;
    p.LabelNames = std::move(labels);
    p.LabelRows = std::move(labelRows);
    p.CodeRows = std::move(codeRows);
    // CodeLines gets one entry per code row, so both lists have the same size.
    p.CodeLines.assign(p.CodeRows.size(), std::string(1, '\x2c'));
    return p;
}

TEST(FindLabelLine, ResolvesToTheFirstCodeLineAtOrBelowTheLabelRow) {
    const auto p =
        programWith({"start", "Loop", "loop", "end"}, {"0", "3", "5", "9"}, {"1", "3", "4", "7"});
    EXPECT_EQ(FindLabelLine(p, "start"), 0); // label above the first instruction
    EXPECT_EQ(FindLabelLine(p, "Loop"), 1);  // label on an instruction row
    EXPECT_EQ(FindLabelLine(p, "loop"), 3);  // case-sensitive: a different label
    EXPECT_EQ(FindLabelLine(p, "end"), -1);  // below the last instruction
    EXPECT_EQ(FindLabelLine(p, "LOOP"), -1); // not defined
    EXPECT_EQ(FindLabelLine(p, ""), -1);
}

TEST(FindLabelLine, ProgramWithoutCodeFindsNothing) {
    const auto p = programWith({"a"}, {"0"}, {});
    EXPECT_EQ(FindLabelLine(p, "a"), -1);
}

} // namespace
} // namespace velkor
