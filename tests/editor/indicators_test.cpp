#include "editor_fixture.h"
#include "fakes/paint_log.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using testing::EditorFixture;
using testing::Painted;
using testing::paintedShapes;
using testing::shapesOf;

constexpr int kRed = rgb(255, 0, 0);
constexpr int kGray = rgb(150, 150, 150);
constexpr GridPoint kSelectA1{16, 28}, kSelectA2{16, 29};
constexpr GridPoint kSegmentA1{0, 25}, kSegmentA2{4, 25};
constexpr GridPoint kAddressBit0{29, 1};

/// The board as the window starts it: drawn, built and checked, then painted
/// calls forgotten so that each test sees only what changes.
struct IndicatorsTest : ::testing::Test, EditorFixture {
    void start() {
        editor.drawBoard();
        ASSERT_EQ(sim.buildAndCheckBoard(), 0) << host.lastText();
        surface.clear();
    }
    std::vector<Painted> ellipses() const { return shapesOf(paintedShapes(surface), "ellipse"); }
    std::vector<Painted> rectangles() const {
        return shapesOf(paintedShapes(surface), "rectangle");
    }
};

TEST_F(IndicatorsTest, BusLampsRepaintOnlyWhenTheirStateChanges) {
    start();
    ASSERT_EQ(sim.setBusAddress(0x8001), 0);
    auto lit = ellipses();
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].args, (std::vector<int>{484, 269, 489, 274})); // bit 15
    EXPECT_EQ(lit[1].args, (std::vector<int>{634, 269, 639, 274})); // bit 0
    EXPECT_EQ(lit[0].brush, kRed);
    EXPECT_EQ(lit[0].pen, kRed);

    surface.clear();
    ASSERT_EQ(sim.setBusAddress(0x0001), 0);
    lit = ellipses();
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].brush, rgb(120, 0, 0));

    surface.clear();
    ASSERT_EQ(sim.setBusControl(31), 0); // idle: all five control lamps lit
    lit = ellipses();
    ASSERT_EQ(lit.size(), 5u);
    EXPECT_EQ(lit[0].args, (std::vector<int>{784, 269, 789, 274}));
    EXPECT_EQ(lit[4].args, (std::vector<int>{824, 269, 829, 274}));
    EXPECT_EQ(lit[4].brush, rgb(255, 255, 0));

    surface.clear();
    ASSERT_EQ(sim.setBusData(0x80), 0); // an unconnected data contact shows busData
    lit = ellipses();
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].args, (std::vector<int>{694, 269, 699, 274}));
    EXPECT_EQ(lit[0].brush, rgb(0, 255, 0));
    EXPECT_EQ(editor.indicators().statusLamps[1], 1); // an unconnected RY reads 1
    EXPECT_EQ(editor.indicators().statusLamps[0], 0); // an unconnected IT reads 0

    surface.clear();
    editor.drawBoard(); // a full redraw paints all dark, then the lit lamps again
    const auto all = ellipses();
    ASSERT_EQ(all.size(), 34u + 1 + 1 + 5 + 1); // address bit 0, data bit 7, control, RY
    EXPECT_EQ(all[34].args, (std::vector<int>{634, 269, 639, 274}));
    EXPECT_EQ(all[34].brush, kRed);
}

TEST_F(IndicatorsTest, SpeedUpLeavesTheBusLampsButNotTheProbe) {
    ASSERT_EQ(addWire(board(), {18, 25}, {16, 25}, 255), 0); // probe on +5V
    start();
    EXPECT_EQ(editor.indicators().probeLamp, 1);
    options.speedUp = 1;
    ASSERT_EQ(sim.setBusAddress(0xFFFF), 0);
    EXPECT_TRUE(ellipses().empty());
    EXPECT_EQ(editor.indicators().addressLamps[0], 0);

    editor.drawBoard(); // the probe is not a bus lamp: a redraw lights it again
    const auto all = shapesOf(paintedShapes(surface), "ellipse");
    ASSERT_EQ(all.size(), 35u);
    EXPECT_EQ(all[34].args, (std::vector<int>{547, 516, 554, 523}));
    EXPECT_EQ(all[34].brush, rgb(255, 255, 0));
}

TEST_F(IndicatorsTest, SteadySegmentLightsAtTheNextTimerTickAndAfterARepaint) {
    ASSERT_EQ(addWire(board(), kSelectA1, {15, 28}, 0), 0);  // A1 on GND
    ASSERT_EQ(addWire(board(), kSegmentA1, {15, 29}, 0), 0); // segment a on GND
    start();
    EXPECT_TRUE(rectangles().empty()); // settles only count
    editor.refreshDisplays();
    auto painted = rectangles();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].args, (std::vector<int>{350, 603, 366, 606}));
    EXPECT_EQ(painted[0].brush, kRed);

    surface.clear();
    editor.refreshDisplays();
    EXPECT_TRUE(rectangles().empty());

    editor.drawBoard();
    surface.clear();
    editor.refreshDisplays();
    painted = rectangles();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].brush, kRed);

    // A rebuild starts the counters from what is painted: nothing to repaint.
    ASSERT_EQ(sim.buildAndCheckBoard(), 0);
    surface.clear();
    editor.refreshDisplays();
    EXPECT_TRUE(rectangles().empty());
}

TEST_F(IndicatorsTest, FlickeringSegmentShowsLitForATickThenItsFinalState) {
    ASSERT_EQ(addWire(board(), kSelectA2, {15, 30}, 0), 0);
    ASSERT_EQ(addWire(board(), kSegmentA2, kAddressBit0, 0), 0);
    start();
    for (int a : {0, 1, 0, 1})
        ASSERT_EQ(sim.setBusAddress(a), 0);
    EXPECT_EQ(editor.indicators().segmentChanges[1][0], 4);
    EXPECT_EQ(editor.indicators().segmentLit[1][0], 0);
    surface.clear();
    editor.refreshDisplays();
    auto painted = rectangles();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].args, (std::vector<int>{382, 603, 398, 606})); // display 2, a
    EXPECT_EQ(painted[0].brush, kRed);
    EXPECT_EQ(editor.indicators().segmentChanges[1][0], 1);

    surface.clear();
    editor.refreshDisplays(); // multiplexing stopped: the final, dark state
    painted = rectangles();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].brush, kGray);
    EXPECT_EQ(editor.indicators().segmentChanges[1][0], 0);

    ASSERT_EQ(sim.setBusAddress(0), 0); // one change: shown as it now is
    surface.clear();
    editor.refreshDisplays();
    ASSERT_EQ(rectangles().size(), 1u);
    EXPECT_EQ(rectangles()[0].brush, kRed);
}

// A run without a window: the display segments still count, no lamp is
// painted or remembered, and showing the lamps again brings them up to date.
TEST_F(IndicatorsTest, HiddenLampsKeepTheSegmentsAndCatchUpWhenShown) {
    ASSERT_EQ(addWire(board(), kSelectA2, {15, 30}, 0), 0);
    ASSERT_EQ(addWire(board(), kSegmentA2, kAddressBit0, 0), 0);
    start();
    editor.setLampsShown(false);
    for (int a : {0x8000, 0x8001, 0x8000})
        ASSERT_EQ(sim.setBusAddress(a), 0);
    ASSERT_EQ(sim.setBusControl(31), 0);
    EXPECT_TRUE(ellipses().empty());
    EXPECT_EQ(editor.indicators().addressLamps[0], 0);
    EXPECT_EQ(editor.indicators().segmentChanges[1][0], 3);
    EXPECT_EQ(editor.indicators().segmentLit[1][0], 1);

    editor.setLampsShown(true);
    ASSERT_EQ(sim.setBusData(0x80), 0);
    const auto lit = ellipses();
    ASSERT_EQ(lit.size(), 1u + 5 + 1); // address bit 15, control, data bit 7 (RY was lit before)
    EXPECT_EQ(lit[0].args, (std::vector<int>{484, 269, 489, 274}));
    EXPECT_EQ(lit[0].brush, kRed);
    EXPECT_EQ(editor.indicators().addressLamps[0], 1);
    EXPECT_EQ(editor.indicators().controlLamps[4], 1);
}

} // namespace
} // namespace velkor
