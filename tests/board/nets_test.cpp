#include "board/current_nets.h"
#include "board_test_support.h"

namespace velkor::testing {
namespace {

using Nets = BoardFixture;

TEST_F(Nets, EmptyBoardBuildsWithNothingConnected) {
    build();
    EXPECT_EQ(sim.nets().netCount(), 2);
    for (int net : sim.nets().headerNets.address)
        EXPECT_EQ(net, kNoNet);
    EXPECT_EQ(sim.netOfPoint({2, 3}), kNoNet);
    EXPECT_EQ(sim.readBusData(), 0);
}

TEST_F(Nets, RailsJoinAcrossGroupsAndStripsAreSeparate) {
    wire(2, 3, 10, 9);    // rail row 3, group 0 -> upper strip of column 10
    wire(60, 3, 11, 7);   // rail row 3, group 9 -> upper strip of column 11
    wire(10, 16, 20, 16); // lower strip of column 10 -> lower strip of column 20
    wire(20, 14, 30, 18); // second end in the same strip joins it
    build();
    const int rail = sim.netOfPoint({32, 3});
    EXPECT_GE(rail, 2);
    EXPECT_EQ(sim.netOfPoint({10, 11}), rail);
    EXPECT_EQ(sim.netOfPoint({11, 11}), rail);
    EXPECT_EQ(sim.netOfPoint({32, 4}), kNoNet); // the next rail row is its own conductor
    const int lower = sim.netOfPoint({10, 14});
    EXPECT_GE(lower, 2);
    EXPECT_NE(lower, rail); // rows 7-11 and 14-18 of one column differ
    EXPECT_EQ(sim.netOfPoint({30, 14}), lower);
    EXPECT_EQ(sim.nets().netCount(), 4);
    // Point lists are in grid scan order and netContains agrees with netOfPoint.
    const auto& points = sim.nets().points(lower);
    EXPECT_EQ(points.front(), (GridPoint{10, 14}));
    EXPECT_EQ(points.size(), 15u);
    EXPECT_TRUE(sim.netContains({20, 18}, lower));
    EXPECT_FALSE(sim.netContains({20, 18}, rail));
}

TEST_F(Nets, SupplyNetsCollectEverythingJoinedToTheirContacts) {
    wire(fixed(contact::kGnd + 2), {2, 21});
    wire(fixed(contact::kGnd + 5), {3, 21}); // two GND contacts on one rail
    wire(fixed(contact::kVcc), {5, 9});
    wire(fixed(contact::kProbe), {5, 8}); // the probe may sit on a supply
    build();
    EXPECT_EQ(sim.netOfPoint({60, 21}), kGndNet);
    EXPECT_EQ(sim.netOfPoint(fixed(contact::kGnd + 5)), kGndNet);
    EXPECT_EQ(sim.netOfPoint({5, 11}), kVccNet);
    EXPECT_EQ(sim.nets().headerNets.probe, kVccNet);
    EXPECT_EQ(sim.nets().gndPoints.size(), 52u);
    EXPECT_EQ(sim.nets().netCount(), 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Nets, ShortsAreReportedAndMarkedAtTheOffendingPoint) {
    struct Case {
        const char* name;
        std::vector<std::pair<GridPoint, GridPoint>> wires;
        int chipKind; // -1 = no chip; else placed at column 20
        GridPoint marked;
    };
    const GridPoint vcc = FixedContacts[contact::kVcc];
    const GridPoint gnd = FixedContacts[contact::kGnd];
    const Case cases[] = {
        {"GND and +5V joined through a rail", {{gnd, {2, 3}}, {{8, 3}, vcc}}, -1, vcc},
        {"7400 output pin 3 on a grounded rail", {{gnd, {2, 4}}, {{8, 4}, {22, 16}}}, 0, {22, 14}},
        {"address contact on +5V", {{vcc, FixedContacts[3]}}, -1, FixedContacts[3]},
        {"IA contact on GND",
         {{gnd, FixedContacts[contact::kControl + 4]}},
         -1,
         FixedContacts[contact::kControl + 4]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.chipKind >= 0) place(c.chipKind, 20);
        for (auto [a, b] : c.wires)
            wire(a, b);
        EXPECT_EQ(sim.buildAndCheckBoard(), 1);
        EXPECT_EQ(host.only(), "Short connection!");
        EXPECT_EQ(host.lastCaption(), "Connection Error");
        const GridPoint m = c.marked;
        const std::vector<RecordingSurface::Call> expected = {
            {"setPenColor", {0}, ""},
            {"setPenWidth", {2}, ""},
            {"setPenMode", {1}, ""},
            {"setBrushColor", {0}, ""},
            {"ellipse",
             {m.column * 10 + 343, m.row * 10 + 266, m.column * 10 + 351, m.row * 10 + 274},
             ""},
            {"setPenWidth", {1}, ""},
            {"setPenMode", {0}, ""},
        };
        EXPECT_EQ(surface.calls, expected);
    }
}

TEST_F(Nets, SupplyOnInputsDataBusAndStatusLinesIsNoShort) {
    const int chip = place(0, 20);
    powerRails();
    tie(chip, 1, 0); // input pin on GND
    wire(fixed(contact::kData), railHole(kGndRail));
    wire(fixed(contact::kRY), railHole(kVccRail));
    wire(fixed(contact::kKeyRow), railHole(kVccRail));
    EXPECT_EQ(sim.buildNets(), 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Nets, PowerCheckMarksTheFirstUnpoweredChip) {
    placePowered(0, 0);
    const int bare = place(9, 20);
    tie(bare, 16, 1); // VCC only
    EXPECT_EQ(sim.buildAndCheckBoard(), 1);
    EXPECT_EQ(host.only(), "Missing power supply!");
    EXPECT_EQ(host.lastCaption(), "Connection Error");
    const std::vector<RecordingSurface::Call> expected = {
        {"setPenColor", {255}, ""}, {"setPenMode", {1}, ""},
        {"setBrushColor", {0}, ""}, {"rectangle", {20 * 10 + 342, 381, 28 * 10 + 343, 408}, ""},
        {"setPenMode", {0}, ""},
    };
    EXPECT_EQ(surface.calls, expected);
}

TEST_F(Nets, PoweredChipWithNothingElseWiredPassesEveryCheck) {
    for (int kind = 0; kind < 15; ++kind) {
        SCOPED_TRACE(kind);
        reset();
        ASSERT_EQ(placeChip(board(), kind, 10), 0);
        const int n = pinsPerSide(kind);
        wire(fixed(contact::kVcc), {10, 7});
        wire(fixed(contact::kGnd), {10 + n - 1, 18});
        EXPECT_EQ(sim.buildAndCheckBoard(), 0) << host.only();
    }
}

// Each row: chip kind, pins to wire to an address line (inputs) or to their own
// strip (outputs), and whether the input check passes.
struct InputCase {
    const char* name;
    int kind;
    std::vector<int> wired;
    bool passes;
};

TEST_F(Nets, InputCheckFollowsTheRuleTable) {
    const InputCase cases[] = {
        {"7400 output 3 needs 1 and 2 only", 0, {3, 1, 2}, true},
        {"7400 output 3 without pin 2", 0, {3, 1}, false},
        {"7400 inputs without outputs", 0, {1}, true},
        {"7402 output 1 needs 2 and 3", 1, {1, 2}, false},
        {"7404 output 8 needs 9", 2, {8, 9}, true},
        {"7410 output 12 needs 1, 2, 13", 4, {12, 1, 2}, false},
        {"7430 needs all eight", 5, {8, 1, 2, 3, 4, 5, 6, 11, 12}, true},
        {"74138 any output needs 1-6", 9, {7, 1, 2, 3, 4, 5}, false},
        {"74151 data inputs optional", 10, {6, 7, 9, 10, 11}, true},
        {"74153 output 9 needs 15", 11, {9, 2, 14, 1}, false},
        {"74164 needs clock and clear", 12, {13, 1, 2, 8}, false},
        {"74148 needs 1-5 and 10-13", 13, {15, 1, 2, 3, 4, 5, 10, 11, 12, 13}, true},
        {"74573 Q8 needs D8, OE and LE", 14, {12, 9, 1, 11}, true},
        {"74573 Q8 with D1 instead of D8", 14, {12, 2, 1, 11}, false},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        ASSERT_EQ(placeChip(board(), c.kind, 10), 0);
        const int n = pinsPerSide(c.kind);
        wire(fixed(contact::kVcc), {10, 7});
        wire(fixed(contact::kGnd), {10 + n - 1, 18});
        int line = 0;
        for (int pin : c.wired) {
            if (chipKind(c.kind).outputPins.contains(pin))
                observe(0, pin);
            else
                wire(pinHole(0, pin), fixed(contact::kAddress + line++));
        }
        EXPECT_EQ(sim.buildAndCheckBoard(), c.passes ? 0 : 1);
        EXPECT_EQ(host.only(), c.passes ? "" : "Input not connected!");
    }
}

TEST_F(Nets, RamNeedsEveryPinButPinOne) {
    for (int missing : {1, 2, 20}) {
        SCOPED_TRACE(missing);
        reset();
        ASSERT_EQ(placeChip(board(), 15, 0), 0);
        wire(fixed(contact::kVcc), {0, 7});
        wire(fixed(contact::kGnd), {13, 18});
        // Tie every other pin's strip to its own empty strip to connect it.
        int column = 14;
        for (int pin = 1; pin <= 27; ++pin) {
            if (pin == 14 || pin == missing) continue;
            const GridPoint p = pinPosition(board().chips[0], pin);
            wire({p.column, p.row < 14 ? 7 : 18}, {column++, p.row < 14 ? 7 : 18});
        }
        EXPECT_EQ(sim.buildAndCheckBoard(), missing == 1 ? 0 : 1);
        EXPECT_EQ(host.only(), missing == 1 ? "" : "Input not connected!");
    }
}

TEST_F(Nets, InitialValuesRaiseControlAndKeyboardNets) {
    wire(fixed(contact::kControl + control::kMW), {30, 9});
    wire(fixed(contact::kControl + control::kBQ), {31, 9});
    wire(fixed(contact::kKeyRow + 2), {32, 9});
    wire(fixed(contact::kData), {33, 9});
    EXPECT_EQ(sim.buildNets(), 0);
    // Before the checks finish every net is undetermined.
    for (int v : sim.nets().netValue)
        EXPECT_EQ(v, -1);
    sim.bus().busControl = 31;
    build();
    auto valueAt = [&](GridPoint p) {
        return sim.nets().netValue[static_cast<std::size_t>(sim.netOfPoint(p))];
    };
    EXPECT_EQ(valueAt({30, 9}), 1);
    EXPECT_EQ(valueAt({31, 9}), 0); // BQ is not raised
    EXPECT_EQ(valueAt({32, 9}), 1);
    EXPECT_EQ(valueAt({33, 9}), 0);
}

TEST_F(Nets, HandEditedBoardsNeverLeaveTheTables) {
    // Overlapping chips, ends on non-contacts and off the grid, stacked ends.
    Board& b = board();
    b.chips.push_back({0, 0, 0, {}});
    b.chips.push_back({3, 15, 0, {}});  // overlaps, and has no store yet
    b.chips.push_back({60, 14, 0, {}}); // package runs off the grid
    b.chips.push_back({5, 42, 0, {}});  // unknown kind
    for (int i = 0; i < 200; ++i)
        b.wires.push_back({i % 63, 3, (i * 7) % 63, 22, 0});
    b.wires.push_back({7, 3, 7, 22, 0});   // gap positions of the rails
    b.wires.push_back({70, 3, -4, 40, 0}); // off the grid
    b.wires.push_back({2, 3, 2, 3, 0});    // both ends in one hole
    b.wires.push_back({5, 12, 5, 13, 0});  // centre channel
    EXPECT_EQ(sim.buildNets(), 0);
    EXPECT_EQ(b.chips[1].chipRam.size(), static_cast<std::size_t>(kRamSize));
    EXPECT_EQ(sim.netOfPoint({70, 3}), kNoNet);
    // The channel positions form a net of their own, not joined to the strips.
    EXPECT_EQ(sim.netOfPoint({5, 12}), sim.netOfPoint({5, 13}));
    EXPECT_NE(sim.netOfPoint({5, 12}), sim.netOfPoint({5, 11}));
    EXPECT_EQ(sim.nets().chipPinNet.size(), 4u);
    sim.buildAndCheckBoard(); // reports whatever it finds, without faults
}

TEST_F(Nets, LargeSupplyNetsGrowBeyondTheOriginalCapacity) {
    // All four rails and every strip on GND: far more than 250 points.
    wire(fixed(contact::kGnd), {2, 3});
    wire(fixed(contact::kGnd + 1), {2, 4});
    wire(fixed(contact::kGnd + 2), {2, 21});
    wire(fixed(contact::kGnd + 3), {2, 22});
    for (int c = 0; c < 40; ++c)
        wire({c, 7}, {c, 14});
    for (int c = 0; c < 39; ++c)
        wire({c, 15}, {c + 1, 8});
    wire({0, 9}, {3, 3});
    build();
    EXPECT_EQ(sim.nets().gndPoints.size(), 4u + 200u + 400u);
    EXPECT_EQ(sim.netOfPoint({39, 18}), kGndNet);
}

// The inspector's nets follow edits made after the last build, without the
// build's messages, marks or new values reaching the simulation itself.
TEST_F(Nets, CurrentNetsFollowEditsWithoutTouchingTheSimulation) {
    CurrentNets current;
    build();
    EXPECT_EQ(&current.of(sim), &sim);

    const GridPoint a13 = fixed(contact::kAddress + 2);
    wire(a13, {30, 9});
    place(0, 40); // unpowered: the side build stops at "Missing power supply!"
    const std::uint64_t epoch = sim.netEpoch();
    const std::size_t painted = surface.calls.size();
    const BoardSimulation& now = current.of(sim);
    ASSERT_NE(&now, &sim);
    const int net = now.netOfPoint(a13);
    ASSERT_GE(net, 2);
    EXPECT_EQ(now.netOfPoint({30, 7}), net);
    EXPECT_EQ(sim.netOfPoint(a13), kNoNet); // the simulation keeps its own nets
    EXPECT_EQ(sim.netEpoch(), epoch);
    EXPECT_EQ(surface.calls.size(), painted);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(&current.of(sim), &now); // built once per change

    removeChip(board(), 0);
    wire({30, 8}, {50, 16});
    EXPECT_EQ(current.of(sim).netOfPoint({50, 18}), current.of(sim).netOfPoint(a13));
    build();
    EXPECT_EQ(&current.of(sim), &sim);
}

} // namespace
} // namespace velkor::testing
