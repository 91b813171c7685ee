/*
 * Saves a Board as plain text, one number per line, and reads such text back with a check on every
 * value. Writing emits the chip count, each chip's column and kind, then the wire count and each
 * wire's two ends and colour. Reading follows the same order and stops at the first bad value.
 * While it reads, it marks on the board's occupancy grid the cells that chips and wire ends take.
 */
#include "editor/scheme_file.h"

#include "board/chip_catalogue.h"
#include "editor/scheme_reader_numbers.h"

#include <algorithm>
#include <optional>

namespace velkor {

bool isWireColor(int color) {
    // A linear search of kWireColors, so any colour missing from that list is rejected on load.
    return std::find(kWireColors.begin(), kWireColors.end(), color) != kWireColors.end();
}

std::string writeSchemeText(const Board& board) {
    std::string text;
    auto put = [&text](int n) {
        text += std::to_string(n);
        text += '\n';
    };
    // The order of fields here is the order readSchemeText expects; changing one side alone breaks
    // loading of saved files.
    put(board.chipCount());
    for (const PlacedChip& chip : board.chips) {
        put(chip.column);
        put(chip.kind);
    }
    put(board.wireCount());
    for (const Wire& wire : board.wires) {
        put(wire.column1);
        put(wire.row1);
        put(wire.column2);
        put(wire.row2);
        put(wire.color);
    }
    return text;
}

namespace {

/// The next number if it lies in lo..hi; nothing when it is missing or outside.
std::optional<int> readInRange(SchemeNumberReader& reader, int lo, int hi) {
    const std::optional<int> n = reader.next();
    // Bounds are inclusive: with lo 0 and hi 3, 3 passes and 4 or a missing number gives nothing.
    if (!n || *n < lo || *n > hi) return std::nullopt;
    return n;
}

/// A wire end: a column and a row on the grid, its cell marked as taken.
std::optional<GridPoint> readWireEnd(SchemeNumberReader& reader, Board& board) {
    const auto column = readInRange(reader, 0, kGridColumns - 1);
    if (!column) return std::nullopt;
    const auto row = readInRange(reader, 0, kGridRows - 1);
    if (!row) return std::nullopt;
    const GridPoint end{*column, *row};
    board.occupancy.at(end) = 1;
    return end;
}

} // namespace

bool readSchemeText(std::string_view text, Board& out) {
    // The board is cleared first, so after a false return it holds only what was read before the
    // fault.
    clearBoard(out);
    SchemeNumberReader reader(text);

    const auto chipCount = readInRange(reader, 0, kMaxChips);
    if (!chipCount) return false;
    for (int i = 0; i < *chipCount; ++i) {
        const auto column = reader.next();
        const auto kind = reader.next();
        // A kind with no positive pin count is rejected before its width is used in the column
        // check.
        if (!column || !kind || pinsPerSide(*kind) <= 0) return false;
        const int n = pinsPerSide(*kind);
        // A chip spans n columns from its own, so the last allowed column is kGridColumns - n; one
        // further would run off the grid.
        if (*column < 0 || *column > kGridColumns - n) return false;
        PlacedChip chip;
        chip.column = *column;
        chip.kind = *kind;
        if (*kind == kRamKind) chip.chipRam.assign(kRamSize, 0);
        for (int j = 0; j < n; ++j) {
            // Rows 11 and 14 are marked taken for each of the chip's n columns.
            out.occupancy.at({*column + j, 11}) = 1;
            out.occupancy.at({*column + j, 14}) = 1;
        }
        out.chips.push_back(std::move(chip));
    }

    const auto wireCount = readInRange(reader, 0, kMaxWires);
    if (!wireCount) return false;
    for (int i = 0; i < *wireCount; ++i) {
        // Each end marks its cell as soon as it is read, even if a later field of the same wire
        // fails.
        const auto end1 = readWireEnd(reader, out);
        if (!end1) return false;
        const auto end2 = readWireEnd(reader, out);
        if (!end2) return false;
        const auto color = reader.next();
        if (!color || !isWireColor(*color)) return false;
        out.wires.push_back({end1->column, end1->row, end2->column, end2->row, *color});
    }
    // Numbers after the last wire are not read.
    return true;
}

} // namespace velkor
