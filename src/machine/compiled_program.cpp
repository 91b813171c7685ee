/*
 * Empties the assembler's lists and holds the number readers shared by assembly and execution.
 * readNumber picks a base from the text's prefix and saturates instead of wrapping, ParseImmediate
 * adds character literals on top of it, and listNumber reads back the decimal texts kept in the
 * lists. FindLabelLine turns a label into a code line index by comparing editor rows.
 */
#include "machine/compiled_program.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace velkor {

void CompiledProgram::clearForAssembly() {
    LabelNames.clear();
    LabelRows.clear();
    RefNames.clear();
    RefRows.clear();
    CodeLines.clear();
    CodeRows.clear();
    BreakRows.clear();
    // The revision bump tells caching readers to rebuild. RowStarts is kept as it is.
    changed();
}

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is at least every base, so any other character ends the number.
    return 99;
}

} // namespace

int readNumber(std::string_view text) {
    std::size_t length = 0;
    return readNumber(text, length);
}

int readNumber(std::string_view text, std::size_t& length) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    length = 0;
    if (i >= text.size() || digitValue(text[i]) >= 10) return 0;
    int base = 10;
    // "0x" is a prefix only when a hex digit follows: "0xg" and a bare "0x" read as octal 0 with
    // length 1.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digitValue(text[i + 2]) < 16) {
        base = 16;
        i += 2;
    } else if (text[i] == '0') {
        // For example, "017" is 15, and "09" is 0 with length 1 because 9 is no octal digit.
        base = 8;
    }
    // Accumulate in 64 bits and stop growing once past the int range: the result
    // saturates instead of wrapping.
    std::int64_t value = 0;
    constexpr std::int64_t limit = static_cast<std::int64_t>(INT_MAX) + 1;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base) break;
        // The value stops growing once it is past INT_MAX + 1, which keeps the product within 64
        // bits. That limit lets "-2147483648" reach INT_MIN exactly rather than saturating one
        // short.
        if (value <= limit) value = value * base + d;
    }
    // The length includes the sign and any "0x" prefix.
    length = i;
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool isCharLiteral(std::string_view text) {
    return text.size() == 3 && text[0] == '\'' && text[2] == '\'';
}

int ParseImmediate(std::string_view text) {
    // Whether char is signed depends on the platform; the int8_t cast gives the same result on
    // every one.
    if (isCharLiteral(text)) return static_cast<int>(static_cast<std::int8_t>(text[1]));
    return readNumber(text);
}

int listNumber(const std::string& text) {
    int value = 0;
    // from_chars leaves value untouched on failure, so a non-number gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int FindLabelLine(const CompiledProgram& program, std::string_view name) {
    for (std::size_t i = 0; i < program.LabelNames.size(); ++i) {
        if (program.LabelNames[i] != name) continue;
        // A name with no row entry gives -1.
        if (i >= program.LabelRows.size()) return -1;
        const int row = listNumber(program.LabelRows[i]);
        for (std::size_t line = 0; line < program.CodeRows.size(); ++line) {
            if (listNumber(program.CodeRows[line]) >= row) return static_cast<int>(line);
        }
        return -1;
    }
    return -1;
}

} // namespace velkor
