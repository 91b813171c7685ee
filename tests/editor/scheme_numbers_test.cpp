/*
 * Checks that SchemeNumberReader::next yields numbers like %i, with a sign, 0x for hex, a leading
 * 0 for octal and any white space between, saturating at the int limits, and that it returns
 * nothing at the end of the text or at the first text that is not a number.
 */
#include "editor/scheme_reader_numbers.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace velkor {
namespace {

struct NumbersCase {
    const char* name;
    const char* text;
    std::vector<int> numbers; ///< what reads, in order, before the reader stops
};

std::vector<int> readAll(const char* text) {
    SchemeNumberReader reader(text);
    std::vector<int> out;
    // The loop ends at the first empty result, so only the numbers read before the reader stops
    // are collected.
    while (auto n = reader.next())
        out.push_back(*n);
    return out;
}

TEST(SchemeNumberReader, ReadsLikeThePercentIConversion) {
    // In "08", octal digits stop at 8, so 0 is read and 8 starts the next number.
    const NumbersCase cases[] = {
        {"one per line", "1\n10\n0\n", {1, 10, 0}},
        {"any white space", " \t7\r\n\n  -3\v\f+4", {7, -3, 4}},
        {"hex", "0x0A 0XfF -0x10", {10, 255, -16}},
        {"octal", "011 010 0", {9, 8, 0}},
        {"octal stops at 8", "08", {0, 8}},
        {"0x without digit is 0", "0xg", {0}},
        {"stops at a word", "5 abc 6", {5}},
        {"lone sign", "4 - 5", {4}},
        {"digits run into letters", "12ab", {12}},
        {"empty", "", {}},
        {"only space", " \n\t", {}},
        {"too big saturates", "99999999999 -99999999999", {INT_MAX, INT_MIN}},
        {"int limits", "2147483647 -2147483648", {INT_MAX, INT_MIN}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.text), c.numbers) << c.name;
}

} // namespace
} // namespace velkor
