/*
 * Tests SplitSourceLine, which cuts a row into blank-separated tokens and writes them into a
 * caller's vector, replacing what it held. A ';' ends the token before it and starts a final token
 * that keeps the rest of the row, including blanks, tabs and further semicolons. Commas and colons
 * do not split, so a label glued to a mnemonic stays one token.
 */
#include "assembler/tokenizer.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

struct SplitCase {
    const char* name;
    std::string row;
    std::vector<std::string> tokens;
};

// The quoted literal case shows the splitter does not treat quotes specially: the ';' inside "';'"
// still starts the comment token.
TEST(SplitSourceLine, CutsRowsIntoTokens) {
    const SplitCase cases[] = {
        {"label, mnemonic, operand, comment with spaces",
         "LOOP: MVI A,0x10 ; set counter",
         {"LOOP:", "MVI", "A,0x10", "; set counter"}},
        {"leading tab", "\tRET", {"RET"}},
        {"lone semicolon", ";", {";"}},
        {"label glued to mnemonic is one token", "LABEL:MOV", {"LABEL:MOV"}},
        {"trailing blanks add nothing", "INC A \t  ", {"INC", "A"}},
        {"semicolon ends the token before it", "MOV A,B;note", {"MOV", "A,B", ";note"}},
        {"space after comma splits the operand", "MOV A, B", {"MOV", "A,", "B"}},
        {"literal holding a semicolon", "MVI A,';'", {"MVI", "A,'", ";'"}},
        {"comment keeps tabs and semicolons", "x: ;a\tb ; c ", {"x:", ";a\tb ; c "}},
        {"empty row", "", {}},
        {"blanks only", " \t \t", {}},
        {"commas and colons are ordinary", "a:b: ,:,", {"a:b:", ",:,"}},
    };
    // Seeding the vector with "stale" and reusing it across rows checks that each call discards
    // the previous contents instead of appending.
    std::vector<std::string> tokens{"stale"};
    for (const auto& c : cases) {
        SplitSourceLine(c.row, tokens);
        EXPECT_EQ(tokens, c.tokens) << c.name;
    }
}

TEST(SplitSourceLine, KeepsRowsAndTokensOfAnyLengthWhole) {
    // The operand is 305 characters ("A,0x", 300 zeros and "1") and the comment is 401, so any
    // fixed-size buffer would cut one of them.
    const std::string operand = "A,0x" + std::string(300, '0') + "1";
    const std::string comment = ";" + std::string(400, 'c');
    std::vector<std::string> tokens;
    SplitSourceLine("MVI " + operand + " " + comment, tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"MVI", operand, comment}));
}

} // namespace
} // namespace velkor
