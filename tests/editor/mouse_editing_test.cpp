/*
 * Tests how the board editor turns mouse clicks into edits. Left clicks lay wires and place chips,
 * right clicks remove them, and shift-drags move them; a running program blocks every edit. Each
 * test drives BoardEditor::FormMouseDown, beginMove/endMove or the undo and clear commands through
 * the shared fixture. It then checks the Board model (wires, chips, occupancy grid, pending start,
 * schemeChanged), the editor's notice and refused contact, and what was painted on the recording
 * surface. Coordinates follow contactX/contactY; hit bands are measured from (345, 268), where a
 * contact at (c, r) has its centre at (10c + 2, 10r + 2).
 */
#include "board/chip_catalogue.h"
#include "editor_fixture.h"
#include "fakes/paint_log.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using testing::contactX;
using testing::contactY;
using testing::EditorFixture;
using testing::lastAt;
using testing::paintedShapes;
using testing::shapesOf;

// The wire tool with colour value 255 is the default for every helper click.
constexpr EditorTool kRed = EditorTool::wire(255);
// A second wire colour, so the painted square and line can be matched to the wire being laid.
constexpr EditorTool kTeal = EditorTool::wire(8421376);

// Every helper passes false as the last argument of FormMouseDown. NothingChangesWhileAProgramRuns
// shows that true means a program is running, so these clicks are allowed to edit.
struct MouseEditingTest : ::testing::Test, EditorFixture {
    void left(int x, int y, EditorTool tool = kRed) {
        editor.FormMouseDown(MouseButton::Left, x, y, tool, false);
    }
    void right(int x, int y) { editor.FormMouseDown(MouseButton::Right, x, y, kRed, false); }
    void clickContact(GridPoint p, EditorTool tool = kRed) {
        left(contactX(p.column), contactY(p.row), tool);
    }
};

// Contact (0, 7) has its centre at contactX(0) = 347, contactY(7) = 340. The x = 345 edge of its
// square falls outside the field, so only x 346..349 answer. (355, 348) hits the square 355..359 ×
// 348..352 of contact (1, 8), and x = 354 lies in the gap between squares.
TEST_F(MouseEditingTest, ContactAnswersToItsFiveByFivePixelSquareOnly) {
    // Column 0, row 7: x 346..349 (345 is outside the field), y 338..342.
    struct Case {
        int x, y;
        bool hits;
    };
    const Case cases[] = {
        {345, 340, false}, {346, 340, true},  {349, 340, true},  {350, 340, false},
        {347, 337, false}, {347, 338, true},  {347, 342, true},  {347, 343, false},
        {355, 348, true},  {354, 348, false}, {974, 597, false}, {975, 340, false},
    };
    for (const Case& c : cases) {
        // Any pending start is dropped first, so wireStartPending reflects only the click that
        // follows.
        editor.cancelPendingWire();
        left(c.x, c.y);
        EXPECT_EQ(board().wireStartPending, c.hits) << c.x << ", " << c.y;
    }
    editor.cancelPendingWire();
    // A hit records the start in grid coordinates: x 356, y 348 falls in the square of column 1,
    // row 8.
    left(356, 348);
    EXPECT_EQ(board().wireStart, (GridPoint{1, 8}));
}

TEST_F(MouseEditingTest, TwoClicksLayAWireAndPaintOnlyItsLineAndSquares) {
    clickContact({3, 8}, kTeal);
    EXPECT_TRUE(board().wireStartPending);
    // A lone start is not yet an edit: schemeChanged stays 0 until a wire is actually added.
    EXPECT_EQ(board().schemeChanged, 0);
    clickContact({3, 8}, kTeal); // the start itself: still pending, nothing added
    EXPECT_TRUE(board().wireStartPending);
    EXPECT_EQ(board().wireCount(), 0);

    surface.clear();
    clickContact({20, 16}, kTeal);
    ASSERT_EQ(board().wireCount(), 1);
    const Wire& w = board().wires[0];
    EXPECT_EQ(std::vector<int>({w.column1, w.row1, w.column2, w.row2, w.color}),
              std::vector<int>({3, 8, 20, 16, 8421376}));
    EXPECT_FALSE(board().wireStartPending);
    EXPECT_EQ(board().schemeChanged, 1);
    EXPECT_EQ(board().occupancy.at({3, 8}), 1);
    EXPECT_EQ(board().occupancy.at({20, 16}), 1);

    const auto all = paintedShapes(surface);
    // Only the new end's square and the line are painted, not the start's square. The square is
    // the centre ±2: contactX(20) = 547 and contactY(16) = 430 give 545..549 × 428..432. The line
    // runs between points one pixel up and left of each centre: (377 - 1, 350 - 1) to (547 - 1,
    // 430 - 1).
    ASSERT_EQ(all.size(), 2u); // the second square, then the line
    EXPECT_EQ(all[0].args, (std::vector<int>{545, 428, 549, 432}));
    EXPECT_EQ(all[0].brush, 8421376);
    EXPECT_EQ(all[1].op, "line");
    EXPECT_EQ(all[1].args, (std::vector<int>{376, 349, 546, 429}));
    EXPECT_EQ(all[1].penWidth, 2);
    EXPECT_EQ(all[1].pen, 8421376);

    // Neither end takes a second wire.
    clickContact({3, 8});
    EXPECT_FALSE(board().wireStartPending);
    clickContact({5, 8});
    clickContact({20, 16});
    EXPECT_TRUE(board().wireStartPending);
    EXPECT_EQ(board().wireCount(), 1);
}

TEST_F(MouseEditingTest, ContactsWithoutHoleOrTakenByAChipRefuseWireEnds) {
    // From the band arithmetic below, the 7400 at column 10 has 7 pins per side on columns 10..16,
    // with pins on rows 11 and 14. (10, 11) and (16, 14) are pins; the other three points are
    // positions without a usable contact.
    ASSERT_EQ(placeChip(board(), 0, 10), 0);
    for (GridPoint p : {GridPoint{10, 11}, GridPoint{16, 14}, GridPoint{7, 3}, GridPoint{5, 12},
                        GridPoint{5, 0}}) {
        clickContact(p);
        EXPECT_FALSE(board().wireStartPending) << p.column << ", " << p.row;
    }
    clickContact({10, 10}); // the strip above a pin is free
    EXPECT_TRUE(board().wireStartPending);
}

// Mouse edits refuse a 150th wire. The refused second click still ends the pending start and sets
// schemeChanged, while the start contact stays free because nothing was added. After one wire is
// removed, the same two clicks bring the count back to 149.
TEST_F(MouseEditingTest, MouseStopsAt149WiresButTheClicksCountAsAnEdit) {
    // From the lower strips (holes 515..) to the rails (holes 0..148).
    for (std::size_t i = 0; i < 149; ++i)
        ASSERT_EQ(addWire(board(), BreadboardHoles[515 + i], BreadboardHoles[i], 0), 0);
    ASSERT_EQ(board().wireCount(), 149);
    clickContact({40, 7});
    clickContact({41, 7});
    EXPECT_EQ(board().wireCount(), 149);
    EXPECT_FALSE(board().wireStartPending);
    EXPECT_EQ(board().schemeChanged, 1);
    EXPECT_EQ(board().occupancy.at({40, 7}), 0);

    removeWire(board(), 0);
    clickContact({40, 7});
    clickContact({41, 7});
    EXPECT_EQ(board().wireCount(), 149);
}

TEST_F(MouseEditingTest, WireClickOutsideTheFieldOrAChipButtonDropsThePendingStartBlack) {
    clickContact({3, 8}, kTeal);
    surface.clear();
    // (500, 200) is outside the contact field. The pending start is dropped, and its square,
    // 375..379 × 348..352 around (377, 350), is repainted with brush 0.
    left(500, 200);
    EXPECT_FALSE(board().wireStartPending);
    auto all = paintedShapes(surface);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].args, (std::vector<int>{375, 348, 379, 352}));
    EXPECT_EQ(all[0].brush, 0);

    clickContact({3, 8}, kTeal);
    // A full redraw does not show the pending start, yet the board still holds it.
    editor.drawBoard(); // a redraw does not show the start, but it stays pending
    EXPECT_TRUE(board().wireStartPending);
    surface.clear();
    editor.cancelPendingWire(); // what a chip button does
    all = paintedShapes(surface);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].brush, 0);
    editor.cancelPendingWire();
    // The second cancel finds nothing pending, so the call count stays at the three calls recorded
    // since the clear.
    EXPECT_EQ(surface.calls.size(), 3u); // nothing pending: nothing more painted
}

// The vertical wire in column 5 has its centre at x 397 and its band at x 395..396. The probes at
// 392 and 399 lie three pixels to either side. Removing the wire frees both ends, marks the scheme
// changed and redraws the whole board, hence more than 900 rectangles.
TEST_F(MouseEditingTest, RightClickOnTheBandOfAVerticalWireRemovesIt) {
    ASSERT_EQ(addWire(board(), {5, 7}, {5, 18}, 255), 0);
    // The band is x 395..396 from y 338 to 378: 3 pixels beside does nothing.
    for (int x : {392, 399}) {
        right(x, 350);
        EXPECT_EQ(board().wireCount(), 1) << x;
    }
    right(395, 380); // on the band
    EXPECT_EQ(board().wireCount(), 0);
    EXPECT_EQ(board().occupancy.at({5, 7}), 0);
    EXPECT_EQ(board().occupancy.at({5, 18}), 0);
    EXPECT_EQ(board().schemeChanged, 1);
    EXPECT_GT(surface.count("rectangle"), 900); // the board was redrawn
}

// The line runs from (1, 71) to (101, 171), one pixel up and left of the two centres. At dx 50 it
// lies at dy 71 + 49 = 120. A click at dy 122 is 2 away and removes the wire; clicks at dy 117 and
// 123 are 3 away and miss.
TEST_F(MouseEditingTest, RightClickOnASlopedWireHitsWithinTwoPixelsOfTheLine) {
    ASSERT_EQ(addWire(board(), {0, 7}, {10, 17}, 255), 0); // 45 degrees
    // At dx = 50 the line is at dy 120: dy 122 still hits, dy 117 and 123 miss.
    right(395, 391);
    right(395, 385);
    EXPECT_EQ(board().wireCount(), 1);
    right(395, 390);
    EXPECT_EQ(board().wireCount(), 0);

    // Ends (30, 9) and (20, 7) give a line from (301, 91) to (201, 71), with slope 0.2. At dx 250
    // the line lies at dy 71 + 49 × 0.2 = 80.8, so a click at dy 81 hits whichever end is stored
    // first.
    ASSERT_EQ(addWire(board(), {30, 9}, {20, 7}, 255), 0); // drawn right to left
    right(345 + 250, 268 + 81);                            // the line is at dy 80.8 here
    EXPECT_EQ(board().wireCount(), 0);
}

// Wires are tried before chips. The first right click at dx 120, the band of column 12, removes
// the wire lying over the 7400; the second removes the chip and frees its pin contacts, such as
// (12, 14).
TEST_F(MouseEditingTest, RightClickRemovesAWireOverAChipBeforeTheChip) {
    ASSERT_EQ(placeChip(board(), 0, 10), 0);
    ASSERT_EQ(placeChip(board(), kRamKind, 30), 0);
    ASSERT_EQ(addWire(board(), {12, 8}, {12, 17}, 255), 0);
    right(465, 395);
    EXPECT_EQ(board().wireCount(), 0);
    EXPECT_EQ(board().chipCount(), 2);
    right(465, 395);
    ASSERT_EQ(board().chipCount(), 1);
    EXPECT_EQ(board().chips[0].kind, kRamKind);
    EXPECT_EQ(board().occupancy.at({12, 14}), 0);

    // Chip band: dy 114..139 and the body from 10c - 3 to 10(c + n) - 2.
    right(345 + 297, 395); // dx 297 = 10 * 30 - 3, the RAM's left edge
    EXPECT_EQ(board().chipCount(), 0);
    ASSERT_EQ(placeChip(board(), 0, 10), 0);
    for (auto [x, y] : {std::pair{345 + 96, 395}, std::pair{345 + 169, 395},
                        std::pair{465, 268 + 113}, std::pair{465, 268 + 140}})
        right(x, y);
    EXPECT_EQ(board().chipCount(), 1);
    right(345 + 168, 268 + 139);
    EXPECT_EQ(board().chipCount(), 0);
}

// The chip column is dx / 10, rounded down: x 910 gives dx 565, so column 56, and the 7 pins take
// columns 56..62. At column 57 (x 920) the package would need column 63 and is refused; so are
// rows outside 383..406 and x 345.
TEST_F(MouseEditingTest, ChipClickPlacesWhereThePackageFits) {
    const EditorTool nand = EditorTool::chip(0);
    left(910, 395, nand); // column 56: columns 56..62
    ASSERT_EQ(board().chipCount(), 1);
    EXPECT_EQ(board().chips[0].column, 56);
    EXPECT_EQ(board().schemeChanged, 1);
    EXPECT_EQ(board().occupancy.at({62, 11}), 1);
    // The flag is reset and the board emptied by hand, so the refusals below can be shown to leave
    // both at zero.
    board().schemeChanged = 0;
    clearBoard(board());
    left(920, 395, nand); // column 57 would need column 63
    left(500, 382, nand); // y must lie strictly between 382 and 407
    left(500, 407, nand);
    left(345, 395, nand);
    EXPECT_EQ(board().chipCount(), 0);
    EXPECT_EQ(board().schemeChanged, 0);

    // x 400 gives column 5. A RAM chip gets its own chipRam of kRamSize bytes, and the 7400 at
    // column 10 would then collide with the RAM's pins.
    left(400, 395, EditorTool::chip(kRamKind)); // column 5
    ASSERT_EQ(board().chipCount(), 1);
    EXPECT_EQ(board().chips[0].chipRam.size(), std::size_t{kRamSize});
    left(450, 395, nand);                                             // overlaps the RAM's pins
    // The middle button places chips just as the left one does, but only when the tool is a chip;
    // with a wire tool it places nothing.
    editor.FormMouseDown(MouseButton::Middle, 900, 395, kRed, false); // no chip chosen
    EXPECT_EQ(board().chipCount(), 1);
    editor.FormMouseDown(MouseButton::Middle, 900, 395, nand, false);
    EXPECT_EQ(board().chipCount(), 2);
}

// With the running flag set, neither the wire start, the wire removal nor the chip placement
// happens, and not a single paint call is made.
TEST_F(MouseEditingTest, NothingChangesWhileAProgramRuns) {
    ASSERT_EQ(addWire(board(), {5, 7}, {5, 18}, 255), 0);
    editor.FormMouseDown(MouseButton::Left, contactX(3), contactY(8), kRed, true);
    editor.FormMouseDown(MouseButton::Right, 395, 350, kRed, true);
    editor.FormMouseDown(MouseButton::Left, 500, 395, EditorTool::chip(0), true);
    EXPECT_FALSE(board().wireStartPending);
    EXPECT_EQ(board().wireCount(), 1);
    EXPECT_EQ(board().chipCount(), 0);
    EXPECT_TRUE(surface.calls.empty());
}

// The NotXor lines of the refusal mark around contact squares.
int markLines(const testing::RecordingSurface& surface) {
    // The refusal mark is four lines painted in NotXor mode; painting them again erases it, which
    // is why finishing a wire also records four.
    int n = 0;
    for (const auto& shape : paintedShapes(surface))
        if (shape.op == "line" && shape.notXor) ++n;
    return n;
}

// With a start pending, a click on a taken contact keeps the start, names what holds the contact
// in the notice, paints the mark and remembers refusedContact. A position without a contact is
// ignored silently. The next good click clears the notice and erases the mark.
TEST_F(MouseEditingTest, ATakenContactIsRefusedAloudAndMarkedAndThePendingStartStays) {
    ASSERT_EQ(addWire(board(), {5, 7}, {5, 18}, 255), 0);
    ASSERT_EQ(placeChip(board(), 0, 10), 0);
    struct Case {
        GridPoint contact;
        const char* notice;
    };
    const Case cases[] = {
        {{5, 7}, "Contact (5,7) is taken: a wire ends there"},
        {{10, 11}, "Contact (10,11) is taken: pin 14 of the 7400 at column 10 is there"},
        {{5, 12}, ""}, // no contact there: nothing to refuse
    };
    for (const Case& c : cases) {
        clickContact({3, 8});
        surface.clear();
        clickContact(c.contact);
        EXPECT_EQ(editor.notice(), c.notice) << c.contact.column << ", " << c.contact.row;
        EXPECT_EQ(markLines(surface), *c.notice != 0 ? 4 : 0);
        EXPECT_EQ(editor.refusedContact().has_value(), *c.notice != 0);
        EXPECT_TRUE(board().wireStartPending);
        EXPECT_EQ(board().wireStart, (GridPoint{3, 8}));

        // The next click finishes the wire from the kept start; the mark goes.
        surface.clear();
        clickContact({20, 16});
        EXPECT_TRUE(editor.notice().empty());
        EXPECT_EQ(markLines(surface), *c.notice != 0 ? 4 : 0);
        EXPECT_FALSE(editor.refusedContact());
        ASSERT_EQ(board().wires.back(), (Wire{3, 8, 20, 16, 255}));
        // The laid wire is removed, so the next case finds (3, 8) and (20, 16) free again.
        removeWire(board(), board().wireCount() - 1);
    }
}

// wireUnder uses the same band test as a right click and returns the index of the wire it finds.
// Here that index is 1, because the column-0 wire was added first.
TEST_F(MouseEditingTest, TheHoveredWireIsTheOneARightClickRemoves) {
    ASSERT_EQ(addWire(board(), {0, 7}, {0, 9}, 255), 0);
    ASSERT_EQ(addWire(board(), {5, 7}, {5, 18}, 255), 0);
    EXPECT_FALSE(editor.wireUnder(392, 350));
    EXPECT_FALSE(editor.wireUnder(399, 350));
    EXPECT_EQ(editor.wireUnder(395, 380), 1);
    EXPECT_EQ(editor.wireUnder(396, 340), 1);
    right(395, 380);
    ASSERT_EQ(board().wireCount(), 1);
    EXPECT_FALSE(editor.wireUnder(395, 380));
}

// One shift-drag scenario. For a refused move, expected is the unchanged starting board.
struct MoveCase {
    const char* name;
    int fromX, fromY, toX, toY; ///< where the mouse goes down and up
    Board expected;             ///< chips' columns and wires afterwards
    const char* notice;         ///< empty when the move is done
};

TEST_F(MouseEditingTest, ShiftDragMovesAChipAWireEndOrAWholeWireAsOneUndoStep) {
    // start builds a fresh board on every call, so each case and each undo check compare against
    // an untouched original.
    const auto start = [] {
        Board b;
        clearBoard(b);
        placeChip(b, 0, 10);
        placeChip(b, 0, 30);
        addWire(b, {3, 8}, {20, 16}, 255);
        addWire(b, {5, 7}, {5, 9}, 255);
        return b;
    };
    const auto with = [&](auto change) {
        Board b = start();
        change(b);
        return b;
    };
    // Chip bodies are taken between rows 11 and 14 (y 390 is row 12); a
    // vertical wire in column c on its band x = 345 + 10c.
    const MoveCase cases[] = {
        {"chip to a free place", contactX(12), 390, contactX(22), 390,
         with([](Board& b) { b.chips[0].column = 20; }), ""},
        {"chip onto another chip's pins", contactX(12), 390, contactX(27), 390, start(),
         "The 7400 cannot go to column 25: its pins need free contacts on the board"},
        {"wire end to a free contact", contactX(20), contactY(16), contactX(25), contactY(17),
         with([](Board& b) {
             // Only the second end of wire 0 moves: (20, 16) goes to (25, 17). The chip case moves
             // contactX(22) - contactX(12) = 100 pixels, so 10 columns; dragging to contactX(27)
             // would put the pins on columns 25..31, onto the chip at 30.
             b.wires[0] = {3, 8, 25, 17, 255};
         }),
         ""},
        {"wire end onto a taken contact", contactX(20), contactY(16), contactX(5), contactY(9),
         start(), "Contact (5,9) is taken: a wire ends there"},
        {"whole wire by two columns", 395, contactY(8), 415, contactY(8), with([](Board& b) {
             // The wire is grabbed on its band at x 395, between its ends, and moved 20 pixels, so
             // both ends shift two columns. The last case moves it 50 pixels and two rows, to (10,
             // 9)-(10, 11), and (10, 11) is pin 14.
             b.wires[1] = {7, 7, 7, 9, 255};
         }),
         ""},
        {"whole wire onto a chip pin", 395, contactY(8), 445, contactY(10), start(),
         "Contact (10,11) is taken: pin 14 of the 7400 at column 10 is there"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        board() = start();
        ASSERT_TRUE(editor.beginMove(c.fromX, c.fromY, false));
        editor.endMove(c.toX, c.toY);
        EXPECT_EQ(editor.notice(), c.notice);
        ASSERT_EQ(board().chipCount(), c.expected.chipCount());
        for (int i = 0; i < board().chipCount(); ++i)
            EXPECT_EQ(board().chips[static_cast<std::size_t>(i)].column,
                      c.expected.chips[static_cast<std::size_t>(i)].column);
        EXPECT_EQ(board().wires, c.expected.wires);
        // The expected grid is rebuilt from scratch from pins and wire ends only. Equality means
        // the move left no stale mark at the old place and marked every new one.
        Board fresh = c.expected;
        resetOccupancy(fresh.occupancy);
        for (const PlacedChip& chip : fresh.chips)
            for (int pin = 1; pin <= 2 * pinsPerSide(chip.kind); ++pin)
                fresh.occupancy.at(pinPosition(chip, pin)) = 1;
        for (const Wire& w : fresh.wires)
            fresh.occupancy.at(w.end1()) = fresh.occupancy.at(w.end2()) = 1;
        EXPECT_EQ(board().occupancy.cells, fresh.occupancy.cells);
        // Only completed moves are checked for undo: a single undo restores the wires and chip
        // column 10, and a single redo reapplies the move.
        if (*c.notice == 0) {
            EXPECT_EQ(board().schemeChanged, 1);
            ASSERT_TRUE(editor.undoBoardEdit(false)); // the move is one step
            EXPECT_EQ(board().wires, start().wires);
            EXPECT_EQ(board().chips[0].column, 10);
            EXPECT_TRUE(editor.redoBoardEdit(false));
            EXPECT_EQ(board().wires, c.expected.wires);
        }
    }
    // Nothing to take hold of, or a program runs: no move.
    EXPECT_FALSE(editor.beginMove(contactX(40), contactY(8), false));
    // (12, 12) lies on the 7400's body, so only the running flag refuses this move.
    EXPECT_FALSE(editor.beginMove(contactX(12), contactY(12), true));
}

// A clear is refused while a program runs, is recorded as one step described as "clear board" and
// is refused again on an empty board. Undo brings back the RAM byte 0x42 along with the chip and
// the wire.
TEST_F(MouseEditingTest, ClearBoardIsOneUndoStepAndNothingWhileAProgramRuns) {
    ASSERT_EQ(placeChip(board(), kRamKind, 30), 0);
    board().chips[0].chipRam[5] = 0x42;
    ASSERT_EQ(addWire(board(), {5, 7}, {5, 9}, 255), 0);
    EXPECT_FALSE(editor.clearBoardEdit(true));
    EXPECT_EQ(board().chipCount(), 1);
    ASSERT_TRUE(editor.clearBoardEdit(false));
    EXPECT_EQ(board().chipCount(), 0);
    EXPECT_EQ(board().wireCount(), 0);
    EXPECT_EQ(board().occupancy.at({5, 7}), 0);
    EXPECT_EQ(board().schemeChanged, 1);
    EXPECT_EQ(editor.boardHistory().undoDescription(), "clear board");
    EXPECT_FALSE(editor.clearBoardEdit(false)) << "an empty board is left alone";
    ASSERT_TRUE(editor.undoBoardEdit(false));
    ASSERT_EQ(board().chipCount(), 1);
    EXPECT_EQ(board().chips[0].chipRam[5], 0x42);
    EXPECT_EQ(board().wireCount(), 1);
}

} // namespace
} // namespace velkor
