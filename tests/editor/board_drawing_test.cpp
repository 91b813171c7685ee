/*
 * Checks what the editor's drawBoard paints, by reading the shapes a fake surface records through
 * the paint log. Each test builds the board through EditorFixture, optionally places chips or
 * wires, calls drawBoard and then inspects the recorded shapes. It filters them by kind with
 * shapesOf, or finds one shape by kind and coordinates with lastAt. Covered are the board body,
 * contacts, rails, lamps, display segments, labels, chips, wires and the short-circuit mark.
 */
#include "board/chip_catalogue.h"
#include "editor/board_geometry.h"
#include "editor_fixture.h"
#include "fakes/paint_log.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using testing::EditorFixture;
using testing::lastAt;
using testing::Painted;
using testing::paintedShapes;
using testing::shapesOf;

constexpr int kBlack = rgb(0, 0, 0);
// On the empty board, only the unlit display segments use this brush, so counting rectangles with
// it gives the segment total.
constexpr int kGray = rgb(150, 150, 150);

struct DrawBoardTest : ::testing::Test, EditorFixture {};

TEST_F(DrawBoardTest, EmptyBoardPaintsBodyContactsRailsLampsAndSegmentsInOrder) {
    editor.drawBoard();
    const auto all = paintedShapes(surface);
    const auto rects = shapesOf(all, "rectangle");
    // Three background rectangles come first, then one square per contact; segment and other
    // rectangles follow, so only a lower bound holds.
    ASSERT_GE(rects.size(), 3u + 924u);
    EXPECT_EQ(rects[0].args, (std::vector<int>{0, 0, 990, 730}));
    EXPECT_EQ(rects[0].brush, rgb(160, 200, 200));
    EXPECT_EQ(rects[1].args, (std::vector<int>{342, 286, 975, 503}));
    EXPECT_EQ(rects[1].brush, rgb(255, 255, 255));
    EXPECT_EQ(rects[2].args, (std::vector<int>{344, 389, 972, 400}));
    EXPECT_EQ(rects[2].brush, rgb(192, 192, 192));
    // 830 holes then 94 fixed contacts, each a black 4 x 4 square in list order.
    for (std::size_t i = 0; i < 924; ++i) {
        // Holes are drawn first, then fixed contacts, so indices from 830 on shift into the second
        // list.
        const GridPoint p = i < 830 ? BreadboardHoles[i] : FixedContacts[i - 830];
        const Painted& r = rects[3 + i];
        // Each contact square is 4 px wide, placed 10 px per column and row; hole (2, 3) gives
        // 2*10+345 = 365 and 3*10+268 = 298, as checked below.
        ASSERT_EQ(r.args, (std::vector<int>{p.column * 10 + 345, p.row * 10 + 268,
                                            p.column * 10 + 349, p.row * 10 + 272}))
            << i;
        ASSERT_EQ(r.pen, kBlack);
        ASSERT_EQ(r.brush, kBlack);
    }
    EXPECT_EQ(rects[3].args, (std::vector<int>{365, 298, 369, 302})); // hole (2, 3)

    const auto lines = shapesOf(all, "line");
    // An empty board draws only the four rails as lines, blue pair first, then red.
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<std::vector<int>, int>> rails = {
        {{359, 292, 955, 292}, rgb(0, 0, 255)},
        {{359, 472, 955, 472}, rgb(0, 0, 255)},
        {{359, 316, 955, 316}, rgb(255, 0, 0)},
        {{359, 496, 955, 496}, rgb(255, 0, 0)},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].args, rails[i].first);
        EXPECT_EQ(lines[i].pen, rails[i].second);
        EXPECT_EQ(lines[i].penWidth, 1);
    }

    // 34 lamps dark: 16 address, 8 data, 9 control, probe.
    const auto ellipses = shapesOf(all, "ellipse");
    // Address lamps step 10 px, so the sixteenth sits at 484+15*10 = 634. Data lamps restart at
    // 694, and index 24 is the first control lamp after the eight data lamps. The probe at index
    // 33 is larger, 7 px against 5 px.
    ASSERT_GE(ellipses.size(), 34u);
    EXPECT_EQ(ellipses[0].args, (std::vector<int>{484, 269, 489, 274}));
    EXPECT_EQ(ellipses[0].brush, rgb(120, 0, 0));
    EXPECT_EQ(ellipses[15].args, (std::vector<int>{634, 269, 639, 274}));
    EXPECT_EQ(ellipses[16].args, (std::vector<int>{694, 269, 699, 274}));
    EXPECT_EQ(ellipses[16].brush, rgb(0, 120, 0));
    EXPECT_EQ(ellipses[24].args, (std::vector<int>{784, 269, 789, 274}));
    EXPECT_EQ(ellipses[32].args, (std::vector<int>{864, 269, 869, 274})); // BA
    EXPECT_EQ(ellipses[32].brush, rgb(120, 120, 0));
    EXPECT_EQ(ellipses[33].args, (std::vector<int>{547, 516, 554, 523}));
    EXPECT_EQ(ellipses[33].brush, rgb(120, 120, 0));

    // 32 gray segments, the last one display 4's dot.
    int segments = 0;
    for (const auto& r : rects)
        segments += r.brush == kGray ? 1 : 0;
    EXPECT_EQ(segments, 32);
    // Display 4's dot is drawn last among the gray segments, so the rectangle at this position
    // must carry the gray brush.
    const Painted* dot = lastAt(all, "rectangle", {466, 641, 469, 644});
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->brush, kGray);
    // Arcs are drawn only as chip notches.
    EXPECT_EQ(shapesOf(all, "arc").size(), 0u); // no chips
}

TEST_F(DrawBoardTest, LabelsUseTheirFontsAndPositions) {
    editor.drawBoard();
    const auto texts = shapesOf(paintedShapes(surface), "textOut");
    struct Expected {
        int x, y;
        const char* text;
        int size;
    };
    const Expected expected[] = {
        {460, 267, "AB", 10},   {670, 267, "DB", 10},    {482, 256, "15", 7},  {532, 256, "10", 7},
        {544, 256, "9", 7},     {634, 256, "0", 7},      {694, 256, "7", 7},   {764, 256, "0", 7},
        {778, 259, "MW", 7},    {861, 259, "BA", 7},     {486, 588, "GND", 7}, {863, 504, "+5V", 7},
        {365, 513, "a", 7},     {445, 573, "g", 7},      {405, 585, "h", 7},   {515, 576, "A4", 7},
        {535, 526, "PROBE", 7}, {803, 504, "COLUMN", 7}, {937, 514, "ROW", 7}, {805, 524, "1", 7},
        {835, 524, "4", 7},     {925, 524, "1", 7},      {895, 524, "4", 7},
    };
    // Every expected label must match on both position and text; font, colour and background are
    // checked only on the match.
    for (const auto& e : expected) {
        bool found = false;
        for (const auto& t : texts)
            if (t.args == std::vector<int>{e.x, e.y} && t.text == e.text) {
                found = true;
                EXPECT_EQ(t.fontName, "Arial") << e.text;
                EXPECT_EQ(t.fontSize, e.size) << e.text;
                EXPECT_EQ(t.fontColor, rgb(50, 0, 255)) << e.text;
                EXPECT_EQ(t.brush, rgb(160, 200, 200)) << e.text;
            }
        EXPECT_TRUE(found) << e.text << " at " << e.x << ", " << e.y;
    }
    // 2 header names, 24 bit numbers, 9 control names, 6 supply names, 24 segment
    // letters, 4 selects, 3 other names and 8 keyboard numbers.
    EXPECT_EQ(texts.size(), 2u + 24 + 9 + 6 + 24 + 4 + 3 + 8);
    const auto all = paintedShapes(surface);
    // The bar is one pixel tall and drawn in the label colour.
    const Painted* bar = lastAt(all, "rectangle", {790, 250, 801, 251}); // over MR
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->brush, rgb(50, 0, 255));
}

TEST_F(DrawBoardTest, ChipsShowBodyNotchAndLabel) {
    // A return of 0 means the chip was placed; column 0 puts the body's left edge at x 342, and
    // each column adds 10 px.
    ASSERT_EQ(placeChip(board(), 0, 0), 0);
    ASSERT_EQ(placeChip(board(), kRamKind, 20), 0);
    editor.drawBoard();
    const auto all = paintedShapes(surface);
    const Painted* body = lastAt(all, "rectangle", {342, 381, 413, 408});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->pen, kBlack);
    EXPECT_EQ(body->brush, rgb(128, 128, 128));
    // Column 20 gives 342+200 = 542; its body is 141 px wide against 71 px for the first chip.
    EXPECT_NE(lastAt(all, "rectangle", {542, 381, 683, 408}), nullptr); // 14 pins a side
    const auto arcs = shapesOf(all, "arc");
    ASSERT_EQ(arcs.size(), 2u);
    // The notch arc sits on the body's left edge, running between the edge's bottom (408) and top
    // (381).
    EXPECT_EQ(arcs[0].args, (std::vector<int>{340, 390, 346, 398, 342, 408, 342, 381}));
    EXPECT_EQ(arcs[0].pen, kBlack);
    const auto texts = shapesOf(all, "textOut");
    std::vector<std::string> chipLabels;
    for (const auto& t : texts)
        if (t.fontSize == 12) {
            chipLabels.push_back(t.text);
            EXPECT_EQ(t.fontColor, rgb(255, 255, 255));
            EXPECT_EQ(t.brush, rgb(128, 128, 128));
        }
    EXPECT_EQ(chipLabels, (std::vector<std::string>{"7400", "U6264B"}));
    const Painted* label = lastAt(all, "textOut", {353, 385});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "7400");
}

TEST_F(DrawBoardTest, WireIsATwoPixelLineWithBothEndSquaresInItsColour) {
    const int olive = 32896;
    // The end squares below place this wire from contact (0, 3) to (62, 22); the line runs from
    // contact (0, 3), x 0*10+346 and y 3*10+269, to contact (62, 22).
    board().wires.push_back({0, 3, 62, 22, olive});
    editor.drawBoard();
    const auto all = paintedShapes(surface);
    const auto lines = shapesOf(all, "line");
    // The wire is drawn after the four rails, so it is the fifth line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4].args, (std::vector<int>{346, 299, 966, 489}));
    EXPECT_EQ(lines[4].pen, olive);
    EXPECT_EQ(lines[4].penWidth, 2);
    for (std::vector<int> square :
         {std::vector<int>{345, 298, 349, 302}, std::vector<int>{965, 488, 969, 492}}) {
        const Painted* end = lastAt(all, "rectangle", square);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->brush, olive);
        EXPECT_EQ(end->penWidth, 1);
    }
}

TEST_F(DrawBoardTest, ShortCircuitMarkIsACircleOverTheContact) {
    // GND contact (6, 1) to the rail, the rail to the +5V contact (15, 25).
    ASSERT_EQ(addWire(board(), {6, 1}, {2, 3}, 0), 0);
    ASSERT_EQ(addWire(board(), {3, 3}, {15, 25}, 255), 0);
    editor.drawBoard();
    // Clearing the surface leaves only what the check paints.
    surface.clear();
    EXPECT_EQ(sim.buildAndCheckBoard(), 1);
    EXPECT_EQ(host.lastText(), "Short connection!");
    const auto ellipses = shapesOf(paintedShapes(surface), "ellipse");
    ASSERT_EQ(ellipses.size(), 1u);
    // The circle extends 2 px beyond each side of the +5V contact square at (495, 518)-(499, 522).
    EXPECT_EQ(ellipses[0].args, (std::vector<int>{493, 516, 501, 524}));
    // With notXor, painting the same circle again restores the pixels under it.
    EXPECT_TRUE(ellipses[0].notXor);
    EXPECT_EQ(ellipses[0].penWidth, 2);
}

} // namespace
} // namespace velkor
