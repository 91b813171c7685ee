/*
 * Drives the board simulation's settle step and checks what it leaves behind: net values, bus
 * data, the pass, settle and repeat counters in sim.stats(), and the messages and captions the
 * host records. The two failure tests call buildAndCheckBoard() and expect it to return 1. Every
 * other test places and wires parts with the fixture's helpers, then calls build() before it
 * touches the bus. In these tests the bus setters return 0 when the board settles and 1 when a
 * short is found.
 */
#include "board_test_support.h"

#include <functional>
#include <utility>
#include <vector>

namespace velkor::testing {
namespace {

class Settle : public BoardFixture {
  protected:
    // The net number from netOfPoint indexes netValue directly, so p must lie on a net of the
    // built board.
    int netAt(GridPoint p) {
        return sim.nets().netValue[static_cast<std::size_t>(sim.netOfPoint(p))];
    }
};

TEST_F(Settle, EmptyBoardSettlesInOnePassAndHeadersCarryTheBus) {
    // Contacts count down from the top bit: kAddress + 15 is address bit 0, and data bit n sits at
    // kData + 7 - n.
    wire(fixed(contact::kAddress + 15), {20, 9}); // address bit 0
    wire(fixed(contact::kData), {21, 9});         // data bit 7
    build();
    // 0x0001 raises only bit 0, so hole {20, 9} reads 1; with no chips, one pass is expected to
    // settle everything.
    ASSERT_EQ(sim.setBusAddress(0x0001), 0);
    EXPECT_EQ(sim.stats().lastPasses, 1);
    EXPECT_EQ(netAt({20, 9}), 1);
    ASSERT_EQ(sim.setBusData(0x80), 0);
    EXPECT_EQ(netAt({21, 9}), 1);
    EXPECT_EQ(sim.readBusData(), 0x80);
}

TEST_F(Settle, RepeatedSettleIsSkippedOnlyWhileNothingItReadsHasChanged) {
    const int inv = placePowered(2, 10); // 7404: pin 1 from address bit 0, pin 2 observed
    toAddress(inv, 1, 0);
    observe(inv, 2);
    build();
    // Reads the counter anew on each call, so before and after values bracket the settles run in
    // between.
    const auto settles = [&] { return sim.stats().settles; };
    ASSERT_EQ(sim.setBusAddress(1), 0);
    EXPECT_EQ(pinValue(inv, 2), 0);
    // The same inputs again: one full settle finds that it ends where it
    // started, every later one is skipped.
    ASSERT_EQ(sim.setBusAddress(1), 0);
    long long before = settles();
    // This third identical call must leave the settle count unchanged, and it is counted under
    // repeats instead.
    ASSERT_EQ(sim.setBusAddress(1), 0);
    EXPECT_EQ(settles(), before);
    EXPECT_GE(sim.stats().repeats, 1);

    // Each of these changes something the settle reads, so it runs again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"address", [&] { sim.bus().busAddress = 0; }},
        {"control word", [&] { sim.bus().busControl = kControlMemoryWrite; }},
        {"keypad key", [&] { sim.keypadMouseDown(3); }},
        {"chip removed and placed again",
         [&] {
             // Removing the chip and placing it again at the same spot gives an equal board, yet
             // it still counts as a change.
             removeChip(board(), 0);
             place(2, 10);
         }},
        {"chip kind in its slot", [&] { board().chips[0].kind = 0; }},
    };
    for (const auto& [what, change] : changes) {
        // Two calls with the unchanged address bring the board to a fixed point, so a settle
        // counted after change() comes from the change alone.
        ASSERT_EQ(sim.setBusAddress(sim.bus().busAddress), 0);
        ASSERT_EQ(sim.setBusAddress(sim.bus().busAddress), 0); // now at a fixed point
        change();
        before = settles();
        ASSERT_EQ(sim.setBusAddress(sim.bus().busAddress), 0) << what;
        EXPECT_EQ(settles(), before + 1) << what;
    }
}

TEST_F(Settle, OscillatingInverterHitsThePassLimit) {
    const int inv = placePowered(2, 10);
    // Output pin 2 fed back to input pin 1 forms a loop that never reaches a stable value.
    link(inv, 2, inv, 1);
    // Read before the build, so the difference counts only the passes this build spends.
    const long long before = sim.stats().passes;
    EXPECT_EQ(sim.buildAndCheckBoard(), 1);
    EXPECT_EQ(host.only(), "Simulation failed!");
    EXPECT_EQ(host.lastCaption(), "Simulation Error");
    EXPECT_EQ(sim.stats().passes - before, 50 * 1 + 50);
}

TEST_F(Settle, TwoOutputsOnOneNetConflictEvenWhenTheyAgree) {
    const int nand = placePowered(0, 10);
    for (int pin : {1, 2, 4, 5})
        tie(nand, pin, 1); // both gates compute 0
    // Joins the two gate outputs, pins 3 and 6; the conflict is reported even though both drive 0.
    link(nand, 3, nand, 6);
    EXPECT_EQ(sim.buildAndCheckBoard(), 1);
    EXPECT_EQ(host.only(), "Short connection between outputs!");
    EXPECT_EQ(host.lastCaption(), "Simulation Error");
}

TEST_F(Settle, ChipOnTheDataBusFightsTheCpuOnlyWhileItDrives) {
    const int inv = placePowered(2, 10);
    tie(inv, 1, 0);    // output 2 is 1
    toData(inv, 2, 7); // onto data bit 7
    build();
    // Read cycle: the chip drives the preset-low line high.
    ASSERT_EQ(sim.setBusAddress(0x1234), 0);
    ASSERT_EQ(sim.setBusControl(kControlMemoryRead), 0);
    // In a read cycle the CPU leaves the data lines alone, so the chip's high output shows as bit
    // 7, 0x80.
    EXPECT_EQ(sim.readBusData() & 0xFF, 0x80);
    ASSERT_EQ(sim.setBusControl(kControlIdle), 0);
    // Write cycle: the CPU drives the same line.
    EXPECT_EQ(sim.setBusData(0x00), 1);
    EXPECT_EQ(host.only(), "Short connection between outputs!");
    EXPECT_EQ(sim.bus().cpuDrivesData, 0);
}

TEST_F(Settle, DataContactsJoinedShortOnlyWhileTheCpuDrives) {
    wire(fixed(contact::kData), {20, 9});
    wire(fixed(contact::kData + 1), {20, 8});
    wire(fixed(contact::kData + 2), railHole(kGndRail));
    wire(fixed(contact::kGnd), railHole(kGndRail));
    build();
    ASSERT_EQ(sim.setBusControl(kControlMemoryRead), 0);
    EXPECT_EQ(sim.readBusData(), 0);
    ASSERT_EQ(sim.setBusControl(kControlIdle), 0);
    // Once the CPU drives the joined bits 7 and 6, the fault is a data bus short with its own
    // caption, not an output conflict.
    EXPECT_EQ(sim.setBusData(0x00), 1);
    EXPECT_EQ(host.only(), "Short connection on data bus!");
    EXPECT_EQ(host.lastCaption(), "Connection Error");
}

TEST_F(Settle, DataContactOnASupplyShortsWhileDriven) {
    // kData + 4 is data bit 3, the very bit 0x08 sets: even driving it to the supply's level
    // counts as a short.
    wire(fixed(contact::kData + 4), fixed(contact::kVcc));
    build();
    EXPECT_EQ(sim.setBusData(0x08), 1);
    EXPECT_EQ(host.only(), "Short connection on data bus!");
}

TEST_F(Settle, StatusLinesIdleLowUnlessSomethingDrivesThem) {
    wire(fixed(contact::kIT), {20, 9});                  // ordinary net, nothing drives it
    wire(fixed(contact::kRY), fixed(contact::kVcc + 1)); // tied to +5V
    const int inv = placePowered(2, 30);
    tie(inv, 1, 0);
    toContact(inv, 2, contact::kBA); // a chip drives BA high
    build();
    ASSERT_EQ(sim.setBusAddress(0), 0);
    // The byte read holds the status lines: RY and BA are set, and IT, driven by nothing, is low.
    EXPECT_EQ(sim.readBusData(), kBusRY | kBusBA);
}

TEST_F(Settle, ChipMayDriveTheReadyLine) {
    const int inv = placePowered(2, 30);
    toAddress(inv, 1, 0);
    toContact(inv, 2, contact::kRY);
    build();
    ASSERT_EQ(sim.setBusAddress(0), 0);
    // Address bit 0 low makes the inverter output high, so RY reads set; with bit 0 high it reads
    // clear.
    EXPECT_EQ(sim.readBusData() & kBusRY, kBusRY);
    ASSERT_EQ(sim.setBusAddress(1), 0);
    EXPECT_EQ(sim.readBusData() & kBusRY, 0);
}

TEST_F(Settle, KeyboardColumnsArePulledUp) {
    wire(fixed(contact::kKeyColumn + 2), {20, 9});
    build();
    ASSERT_EQ(sim.setBusAddress(0), 0);
    EXPECT_EQ(netAt({20, 9}), 1);
}

TEST_F(Settle, StaleNetsAfterEditingStayInBounds) {
    const int ram = placePowered(15, 0);
    for (int pin = 1; pin <= 27; ++pin)
        if (pin != 14) observe(ram, pin);
    build();
    // Editing after the build leaves the nets stale until the next build.
    removeChip(board(), 0);
    placeChip(board(), 2, 0);
    placeChip(board(), 9, 20);
    EXPECT_EQ(sim.setBusAddress(0x1234), 0);
    EXPECT_EQ(sim.setBusData(0x12), 0);
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace velkor::testing
