#include "cpu/key_display.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace velkor {

namespace {

// One range of virtual key codes: each side either maps through a character
// string indexed by (code - first) or adds an offset to the code.
struct KeyMapping {
    int first;
    int last;
    const char* plain; ///< characters without Shift, or nullptr to use plainOffset
    int plainOffset;
    const char* shifted; ///< characters with Shift, or nullptr to use shiftOffset
    int shiftOffset;
};

constexpr KeyMapping kKeyMappings[] = {
    {48, 57, nullptr, 0, ")!@#$%^&*(", 0},  // digit row
    {96, 105, nullptr, -48, nullptr, -48},  // numeric keypad digits
    {65, 90, nullptr, 32, nullptr, 0},      // letters: lower case unless Shift
    {186, 192, ";=,-./`", 0, ":+<_>?~", 0}, // punctuation keys
    {219, 222, "[\\]'", 0, "{|}\"", 0},     // bracket and quote keys
};

// Steps a display coordinate on without overflowing; a memo that long is
// unusable anyway, but the count must not wrap to a negative index.
int advance(int value) {
    return value < INT_MAX ? value + 1 : value;
}

} // namespace

int translateKey(int virtualKey, bool shift) {
    for (const KeyMapping& m : kKeyMappings) {
        if (virtualKey < m.first || virtualKey > m.last) continue;
        const char* chars = shift ? m.shifted : m.plain;
        if (chars != nullptr) return static_cast<unsigned char>(chars[virtualKey - m.first]);
        return virtualKey + (shift ? m.shiftOffset : m.plainOffset);
    }
    return virtualKey;
}

void putDisplayChar(DisplayState& display, int code, Host& host) {
    switch (code) {
    case 0: return;
    case 10: display.row = advance(display.row); return;
    case 13: display.column = 0; return;
    default: break;
    }
    const auto row = static_cast<std::size_t>(display.row);
    const auto column = static_cast<std::size_t>(display.column);
    while (display.lines.size() < row) {
        display.lines.emplace_back(" ");
        host.writeDisplay(static_cast<int>(display.lines.size() - 1), 0, " ");
    }
    // A new line is sent whole; an existing one from the first character that
    // changes, which is the cursor or the first padding space.
    const bool newLine = display.lines.size() == row;
    if (newLine) display.lines.emplace_back(" ");
    std::string& line = display.lines[row];
    const std::size_t from = newLine ? 0 : std::min(line.size(), column);
    if (line.size() <= column) line.resize(column + 1, ' ');
    line[column] = static_cast<char>(code);
    display.column = advance(display.column);
    host.writeDisplay(display.row, static_cast<int>(from), line.substr(from, column + 1 - from));
}

} // namespace velkor
