/*
 * Tests the board's static tables and its editing functions. BreadboardHoles and FixedContacts
 * list grid points in a fixed order, and catalogue lookups give pin counts and part numbers per
 * chip kind. pinPosition maps a chip's pin to a grid cell. clearBoard, placeChip, addWire,
 * removeChip and removeWire change a Board and its occupancy grid, where a cell value of 0 means
 * free. Every editing test starts with clearBoard, which leaves exactly the holes and fixed
 * contacts free.
 */
#include "board/board.h"
#include "board/chip_catalogue.h"

#include <gtest/gtest.h>
#include <set>

namespace velkor {
namespace {

// Rails come first: 50 holes per rail row, in groups of five with a gap column, so index 5 is
// column 8. Index 199 ends the fourth rail row. From index 200, column strips follow at five holes
// per column: 200 + 5*10 + 3 is column 10, row 7+3. Strips of the lower half start at 515 = 200 +
// 63*5, so the table holds 830 distinct holes.
TEST(BoardTables, HolesAndContactsAreInTheirStatedOrder) {
    EXPECT_EQ(BreadboardHoles[0], (GridPoint{2, 3}));
    EXPECT_EQ(BreadboardHoles[5], (GridPoint{8, 3}));
    EXPECT_EQ(BreadboardHoles[49], (GridPoint{60, 3}));
    EXPECT_EQ(BreadboardHoles[50], (GridPoint{2, 4}));
    EXPECT_EQ(BreadboardHoles[199], (GridPoint{60, 22}));
    EXPECT_EQ(BreadboardHoles[200 + 5 * 10 + 3], (GridPoint{10, 10}));
    EXPECT_EQ(BreadboardHoles[515 + 5 * 62 + 4], (GridPoint{62, 18}));
    std::set<std::pair<int, int>> distinct;
    for (GridPoint p : BreadboardHoles) {
        EXPECT_TRUE(isBreadboardHole(p));
        distinct.insert({p.column, p.row});
    }
    EXPECT_EQ(distinct.size(), 830u);

    // Address contacts run from bit 15 at column 14 to bit 0 at column 29. Data starts at bit 7,
    // column 35.
    EXPECT_EQ(FixedContacts[0], (GridPoint{14, 1}));  // address bit 15
    EXPECT_EQ(FixedContacts[15], (GridPoint{29, 1})); // address bit 0
    EXPECT_EQ(FixedContacts[16], (GridPoint{35, 1})); // data bit 7
    EXPECT_EQ(FixedContacts[contact::kRY], (GridPoint{50, 1}));
    EXPECT_EQ(FixedContacts[contact::kGnd + 11], (GridPoint{15, 31}));
    EXPECT_EQ(FixedContacts[contact::kVcc + 3], (GridPoint{53, 25}));
    EXPECT_EQ(FixedContacts[contact::kKeyRow + 3], (GridPoint{58, 25})); // ROW 1
    EXPECT_EQ(FixedContacts[contact::kSegment + 8 * 3 + 7], (GridPoint{12, 32}));
    EXPECT_EQ(FixedContacts[contact::kSelect], (GridPoint{16, 28}));
    EXPECT_EQ(FixedContacts[contact::kProbe], (GridPoint{18, 25}));
}

TEST(BoardTables, CatalogueLookupsHandleUnknownKinds) {
    // Kinds 0 to 15 are valid. Any other kind gives -1 pins and part number 0 instead of reading
    // past the table.
    const int expectedPins[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 7, 8, 10, 14};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(pinsPerSide(k), expectedPins[k]) << k;
    EXPECT_EQ(partNumber(13), 74148);
    EXPECT_EQ(partNumber(15), 6264);
    EXPECT_STREQ(chipKind(15).label, "U6264B");
    EXPECT_STREQ(chipKind(9).label, "74138");
    for (int bad : {-1, 16, 1000}) {
        EXPECT_EQ(pinsPerSide(bad), -1);
        EXPECT_EQ(partNumber(bad), 0);
    }
}

TEST(BoardTables, PinGeometryFollowsTheDipPackage) {
    // Kind 0 at column 10 has 7 pins a side. Pins 1 to 7 run rightward along row 14 from column 10
    // to 16, and pins 8 to 14 run back leftward along row 11. Pin numbers outside 1 to 14 give
    // (-1,-1).
    const PlacedChip chip{10, 0, 0, {}}; // 7400, 7 pins a side
    EXPECT_EQ(pinPosition(chip, 1), (GridPoint{10, 14}));
    EXPECT_EQ(pinPosition(chip, 7), (GridPoint{16, 14})); // GND bottom right
    EXPECT_EQ(pinPosition(chip, 8), (GridPoint{16, 11}));
    EXPECT_EQ(pinPosition(chip, 14), (GridPoint{10, 11})); // VCC top left
    EXPECT_EQ(pinPosition(chip, 0), (GridPoint{-1, -1}));
    EXPECT_EQ(pinPosition(chip, 15), (GridPoint{-1, -1}));
}

TEST(BoardEditing, ClearBoardFreesExactlyTheContacts) {
    Board board;
    board.schemeChanged = 1;
    board.wireStartPending = true;
    clearBoard(board);
    int free = 0;
    for (const auto& column : board.occupancy.cells)
        for (int cell : column)
            free += cell == 0 ? 1 : 0;
    // The free cells are 830 holes plus 94 fixed contacts. The gap column, the centre channel row
    // 12 and anything off the grid are not free.
    EXPECT_EQ(free, 830 + 94);
    EXPECT_FALSE(board.occupancy.isFree({7, 3}));  // gap between rail groups
    EXPECT_FALSE(board.occupancy.isFree({5, 12})); // centre channel
    EXPECT_FALSE(board.occupancy.isFree({-1, 0}));
    EXPECT_EQ(board.schemeChanged, 0);
    EXPECT_FALSE(board.wireStartPending);
}

TEST(BoardEditing, ChipPlacementRespectsGridAndOccupancy) {
    Board board;
    clearBoard(board);
    // Kind 15 has 14 pins a side. At column 50 it would need columns 50 to 63, past the last
    // column 62; at 49 it ends exactly on 62.
    EXPECT_EQ(placeChip(board, 15, 50), 1); // 14 pins a side do not fit
    EXPECT_EQ(placeChip(board, 15, 49), 0);
    // Only kind 15 gets a store of kRamSize bytes, zeroed; the kind-2 chip placed later gets an
    // empty one.
    EXPECT_EQ(board.chips[0].chipRam.size(), static_cast<std::size_t>(kRamSize));
    EXPECT_EQ(board.chips[0].chipRam[100], 0); // stores start zeroed
    EXPECT_EQ(placeChip(board, 0, -1), 1);
    EXPECT_EQ(placeChip(board, 16, 0), 1);
    // A wire end on a pin cell blocks a chip there even though bodies would not overlap.
    ASSERT_EQ(addWire(board, {6, 14}, {6, 3}, 0), 0);
    // A chip at column 0 would put its pin 7 on (6,14), where the wire ends.
    EXPECT_EQ(placeChip(board, 0, 0), 1);
    EXPECT_EQ(placeChip(board, 0, 7), 0);
    // The chip at column 7 covers columns 7 to 13, so a 7-pin-a-side chip at 13 overlaps it.
    EXPECT_EQ(placeChip(board, 2, 13), 1); // shares column 13 with the 7400 at 7
    EXPECT_TRUE(board.chips[1].chipRam.empty());
}

TEST(BoardEditing, AtMostNineChipsAndOneHundredFiftyWires) {
    Board board;
    clearBoard(board);
    // Nine 14-pin chips fill 63 columns exactly.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(placeChip(board, 0, 7 * i), 0);
    EXPECT_EQ(board.chipCount(), 9);
    int added = 0;
    for (GridPoint p : BreadboardHoles) {
        // Wires join free holes pairwise, in table order, until kMaxWires; after that canAddWire
        // refuses.
        if (board.wireCount() == kMaxWires) break;
        if (!board.occupancy.isFree(p)) continue;
        for (GridPoint q : BreadboardHoles)
            if (!(q == p) && board.occupancy.isFree(q)) {
                added += addWire(board, p, q, 0) == 0 ? 1 : 0;
                break;
            }
    }
    EXPECT_EQ(added, kMaxWires);
    EXPECT_FALSE(canAddWire(board, {2, 21}, {3, 21}));
}

TEST(BoardEditing, RemovingAChipShiftsLaterChipsWithTheirStoresAndState) {
    Board board;
    clearBoard(board);
    ASSERT_EQ(placeChip(board, 0, 0), 0);
    ASSERT_EQ(placeChip(board, 12, 10), 0);
    ASSERT_EQ(placeChip(board, 15, 20), 0);
    board.chips[2].chipRam[7] = 0x5A;
    board.chips[2].state = 3;
    // Removing index 1 moves chip 2 down to index 1 together with its store and state. It also
    // frees the removed chip's pin cells: pin 14 at (10,11) and pin 7 at (16,14).
    removeChip(board, 1);
    ASSERT_EQ(board.chipCount(), 2);
    EXPECT_EQ(board.chips[1].kind, 15);
    EXPECT_EQ(board.chips[1].chipRam[7], 0x5A);
    EXPECT_EQ(board.chips[1].state, 3);
    EXPECT_TRUE(board.occupancy.isFree({10, 11}));
    EXPECT_TRUE(board.occupancy.isFree({16, 14}));
    removeChip(board, 5); // out of range: nothing happens
    EXPECT_EQ(board.chipCount(), 2);
}

TEST(BoardEditing, WiresNeedTwoDistinctFreeContacts) {
    Board board;
    clearBoard(board);
    struct Case {
        const char* name;
        GridPoint a, b;
        bool accepted;
    };
    // addWire returns 0 when it accepts. The "taken hole" case reuses (2,3), which the first case
    // already wired.
    const Case cases[] = {
        {"hole to fixed contact", {2, 3}, {14, 1}, true},
        {"same point twice", {5, 9}, {5, 9}, false},
        {"channel row 12", {5, 12}, {5, 9}, false},
        {"row 0", {5, 0}, {5, 9}, false},
        {"gap column of a rail", {7, 3}, {5, 9}, false},
        {"off the grid", {63, 9}, {5, 9}, false},
        {"taken hole", {2, 3}, {5, 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addWire(board, c.a, c.b, 0) == 0, c.accepted) << c.name;
}

TEST(BoardEditing, RemovingAWireFreesOnlyCellsNothingElseHolds) {
    Board board;
    clearBoard(board);
    ASSERT_EQ(addWire(board, {2, 3}, {3, 9}, 0), 0);
    // A hand-edited scheme may stack a second end on a taken hole or put one
    // where there is no contact; removing wires must not free such cells.
    board.wires.push_back({2, 3, 7, 3, 0});
    // The second wire ends on (2,3), already held by wire 0, and on (7,3), a gap column that is
    // not a contact.
    board.occupancy.at({7, 3}) = 1;
    // After removal the later wire shifts down to index 0, so each call removes the oldest
    // remaining wire.
    removeWire(board, 0);
    EXPECT_FALSE(board.occupancy.isFree({2, 3})); // still holds wire 0's end
    EXPECT_TRUE(board.occupancy.isFree({3, 9}));
    removeWire(board, 0);
    EXPECT_TRUE(board.occupancy.isFree({2, 3}));
    EXPECT_FALSE(board.occupancy.isFree({7, 3})); // not a contact: stays blocked
    removeWire(board, 0);                         // nothing left: no-op
    EXPECT_EQ(board.wireCount(), 0);
}

} // namespace
} // namespace velkor
