/*
 * Board edits that keep the occupancy grid in step with the chip and wire lists. Placing and
 * adding check the limits and free cells first, then mark the cells taken. Removing and
 * reinserting recompute each touched cell from whatever still sits on it. Only chip-list changes
 * and clearBoard raise chipRevision; wire edits leave it alone. The insert functions skip every
 * check and serve undo.
 */
#include "board/board.h"

#include "board/chip_catalogue.h"

#include <algorithm>

namespace velkor {

// Linear search over the 94 fixed contacts; the first match wins.
int fixedContactAt(GridPoint p) {
    for (int i = 0; i < kFixedContactCount; ++i)
        if (FixedContacts[static_cast<std::size_t>(i)] == p) return i;
    return -1;
}

// Every position starts blocked (1). Only positions holding a fixed contact or a breadboard hole
// become free (0).
void resetOccupancy(OccupancyGrid& grid) {
    for (auto& column : grid.cells)
        column.fill(1);
    for (GridPoint p : FixedContacts)
        grid.at(p) = 0;
    for (GridPoint p : BreadboardHoles)
        grid.at(p) = 0;
}

void clearBoard(Board& board) {
    board.chips.clear();
    // Raised even when the board was already empty, so the simulation treats any later chip as
    // new.
    ++board.chipRevision;
    board.wires.clear();
    resetOccupancy(board.occupancy);
    board.wireStartPending = false;
    board.wireStart = {};
    board.schemeChanged = 0;
}

GridPoint pinPosition(int kind, int column, int pin) {
    const int n = pinsPerSide(kind);
    // Pins run counter-clockwise. For a 14-pin kind (n = 7) at column 10, pin 1 is {10,14}, pin 7
    // is {16,14}, pin 8 is {10+14-8, 11} = {16,11} and pin 14 is {10,11}.
    if (n <= 0 || pin < 1 || pin > 2 * n) return {-1, -1};
    if (pin <= n) return {column + pin - 1, 14};
    return {column + 2 * n - pin, 11};
}

namespace {

bool isContact(GridPoint p) {
    return isBreadboardHole(p) || fixedContactAt(p) >= 0;
}

// Whether a chip pin or wire end still sits on the point. Boards read from a
// file may stack several ends in one hole, so a removal frees a cell only when
// nothing else is left on it.
bool isTaken(const Board& board, GridPoint p) {
    for (const PlacedChip& chip : board.chips) {
        const int n = pinsPerSide(chip.kind);
        for (int pin = 1; pin <= 2 * n; ++pin)
            if (pinPosition(chip, pin) == p) return true;
    }
    for (const Wire& w : board.wires)
        if (w.end1() == p || w.end2() == p) return true;
    return false;
}

void refreshCell(Board& board, GridPoint p) {
    if (!onGrid(p)) return;
    // A cell becomes free only if it is a real contact with nothing left on it. Positions without
    // a contact stay blocked even when emptied.
    board.occupancy.at(p) = (isContact(p) && !isTaken(board, p)) ? 0 : 1;
}

} // namespace

bool canPlaceChip(const Board& board, int kind, int column) {
    const int n = pinsPerSide(kind);
    // The rightmost pin column, column + n - 1, must stay at most 62. A 28-pin kind (n = 14)
    // therefore fits up to column 49.
    if (n <= 0 || column < 0 || column > kGridColumns - n) return false;
    if (board.chipCount() >= kMaxChips) return false;
    for (int i = 0; i < n; ++i)
        if (!board.occupancy.isFree({column + i, 11}) || !board.occupancy.isFree({column + i, 14}))
            return false;
    return true;
}

int placeChip(Board& board, int kind, int column) {
    if (!canPlaceChip(board, kind, column)) return 1;
    PlacedChip chip{column, kind, 0, {}};
    if (kind == kRamKind) chip.chipRam.assign(kRamSize, 0);
    const int n = pinsPerSide(kind);
    for (int i = 0; i < n; ++i) {
        board.occupancy.at({column + i, 11}) = 1;
        board.occupancy.at({column + i, 14}) = 1;
    }
    board.chips.push_back(std::move(chip));
    ++board.chipRevision;
    return 0;
}

void removeChip(Board& board, int index) {
    if (index < 0 || index >= board.chipCount()) return;
    // The chip is moved out before the erase so its pin positions can still be read. Cells are
    // refreshed only after the erase so isTaken no longer counts this chip.
    const PlacedChip removed = std::move(board.chips[static_cast<std::size_t>(index)]);
    board.chips.erase(board.chips.begin() + index);
    ++board.chipRevision;
    const int n = pinsPerSide(removed.kind);
    for (int pin = 1; pin <= 2 * n; ++pin)
        refreshCell(board, pinPosition(removed, pin));
}

void insertChip(Board& board, int index, PlacedChip chip) {
    const int at = std::clamp(index, 0, board.chipCount());
    // The cells are refreshed after the insert, so isTaken finds the chip's own pins and marks
    // them taken. Other chips or wires already on those cells are left as they are.
    const PlacedChip& placed = *board.chips.insert(board.chips.begin() + at, std::move(chip));
    ++board.chipRevision;
    const int n = pinsPerSide(placed.kind);
    for (int pin = 1; pin <= 2 * n; ++pin)
        refreshCell(board, pinPosition(placed, pin));
}

bool canAddWire(const Board& board, GridPoint end1, GridPoint end2) {
    // A wire needs two distinct ends. isFree also rejects off-grid points and positions without a
    // contact.
    return board.wireCount() < kMaxWires && !(end1 == end2) && board.occupancy.isFree(end1) &&
           board.occupancy.isFree(end2);
}

int addWire(Board& board, GridPoint end1, GridPoint end2, int color) {
    if (!canAddWire(board, end1, end2)) return 1;
    board.wires.push_back({end1.column, end1.row, end2.column, end2.row, color});
    board.occupancy.at(end1) = 1;
    board.occupancy.at(end2) = 1;
    return 0;
}

void removeWire(Board& board, int index) {
    if (index < 0 || index >= board.wireCount()) return;
    // The wire is copied before the erase and its ends are refreshed after it, for the same reason
    // as in removeChip.
    const Wire removed = board.wires[static_cast<std::size_t>(index)];
    board.wires.erase(board.wires.begin() + index);
    refreshCell(board, removed.end1());
    refreshCell(board, removed.end2());
}

void insertWire(Board& board, int index, const Wire& wire) {
    const int at = std::clamp(index, 0, board.wireCount());
    board.wires.insert(board.wires.begin() + at, wire);
    // refreshCell ignores off-grid ends, so a wire from a hand-edited scheme cannot index outside
    // the grid.
    refreshCell(board, wire.end1());
    refreshCell(board, wire.end2());
}

} // namespace velkor
