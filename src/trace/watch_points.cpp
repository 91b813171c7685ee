/*
 * Names board contacts for watch points and parses such names back into grid points. A name is a
 * fixed contact's label, "chip:pin" with chips counted from 1 in board order, or "(column,row)"
 * for any other grid point, and parseWatchPoint accepts these three forms. watchLaneName adds the
 * chip kind's label and pin name for display.
 */
#include "trace/watch_points.h"

#include "board/chip_catalogue.h"
#include "board/pin_names.h"

#include <cctype>
#include <charconv>

namespace velkor {

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Two whole numbers separated by `separator`, the whole text used.
std::optional<std::pair<int, int>> numberPair(const std::string& text, char separator) {
    // Splits at the first separator and requires from_chars to consume each side wholly: "3:5"
    // gives {3, 5}, while "3:", ":5", "3:5x" and "3:4:5" fail. A leading minus parses, so callers
    // check ranges.
    const auto at = text.find(separator);
    if (at == std::string::npos) return std::nullopt;
    int a = 0;
    int b = 0;
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), text.data() + at, a);
    const auto second = std::from_chars(text.data() + at + 1, end, b);
    if (first.ec != std::errc() || first.ptr != text.data() + at || second.ec != std::errc() ||
        second.ptr != end)
        return std::nullopt;
    return std::pair{a, b};
}

} // namespace

// A fixed contact wins; then the first chip pin at the point, e.g. the first chip's pin 14 gives
// "1:14"; otherwise the coordinates.
std::string watchPointName(const Board& board, GridPoint point) {
    const int fixed = fixedContactAt(point);
    if (fixed >= 0) return fixedContactName(fixed).label;
    for (std::size_t c = 0; c < board.chips.size(); ++c) {
        const int pins = 2 * pinsPerSide(board.chips[c].kind);
        for (int pin = 1; pin <= pins; ++pin)
            if (pinPosition(board.chips[c], pin) == point)
                return std::to_string(c + 1) + ":" + std::to_string(pin);
    }
    return "(" + std::to_string(point.column) + "," + std::to_string(point.row) + ")";
}

std::string watchLaneName(const Board& board, GridPoint point) {
    const std::string contact = watchPointName(board, point);
    if (fixedContactAt(point) >= 0) return contact;
    for (const PlacedChip& chip : board.chips) {
        const int pins = 2 * pinsPerSide(chip.kind);
        for (int pin = 1; pin <= pins; ++pin) {
            if (pinPosition(chip, pin) != point) continue;
            std::string name = kChipKinds[static_cast<std::size_t>(chip.kind)].label;
            const PinName pinText = pinName(chip.kind, pin);
            // The pin's name is added only when it is not empty, giving the kind label, the pin
            // name and the contact in parentheses.
            if (pinText.name[0] != '\0') name += std::string(" ") + pinText.name;
            return name + " (" + contact + ")";
        }
    }
    return contact;
}

std::optional<GridPoint> parseWatchPoint(const Board& board, const std::string& text) {
    // The label lookup gets the text as typed; only the other forms go through upper().
    if (const int fixed = fixedContactByLabel(text); fixed >= 0)
        return FixedContacts[static_cast<std::size_t>(fixed)];
    const std::string name = upper(text);
    // Requiring more than two characters rejects "()"; both numbers must parse and the point lie
    // on the grid.
    if (name.size() > 2 && name.front() == '(' && name.back() == ')') {
        const auto pair = numberPair(name.substr(1, name.size() - 2), ',');
        if (!pair) return std::nullopt;
        const GridPoint p{pair->first, pair->second};
        if (!onGrid(p)) return std::nullopt;
        return p;
    }
    const auto pair = numberPair(name, ':');
    // The chip number must be 1 to chipCount and the pin 1 to twice the pins per side, e.g. 1 to
    // 14 for seven per side.
    if (!pair || pair->first < 1 || pair->first > board.chipCount()) return std::nullopt;
    const PlacedChip& chip = board.chips[static_cast<std::size_t>(pair->first - 1)];
    if (pair->second < 1 || pair->second > 2 * pinsPerSide(chip.kind)) return std::nullopt;
    return pinPosition(chip, pair->second);
}

} // namespace velkor
