/*
 * Tests BoardSimulation's bus and keypad behaviour using the BoardFixture helpers. Bus wires a
 * kind-15 RAM to the fixed address, data and control contacts, then drives it with setBusAddress,
 * setBusData and setBusControl and reads back with readBusData. Other Bus tests follow the CPU
 * coupling flags in sim.bus() and count indicator redraws. Keypad drives key row contacts from
 * address bits through inverters and reads the column nets. It checks held keys, two-click
 * latching, and a key sitting on a net that the CPU or the supply drives. Each test builds the
 * board before driving the bus.
 */
#include "board_test_support.h"

#include <functional>

namespace velkor::testing {
namespace {

class Bus : public BoardFixture {
  protected:
    // A U6264B wired as memory: chip selects active, /OE on MR, /WE on MW,
    // A0..A12 on the address bus, D0..D7 on the data bus; pin 1 left open.
    void wireRam() {
        const int ram = placePowered(15, 0);
        const Ram6264Pins& p = kRam6264Pins;
        // toAddress maps bit i to contact kAddress + 15 - i, because the contacts list bit 15
        // first; bit 0 is therefore contact 15.
        for (int i = 0; i < 13; ++i)
            toAddress(ram, p.address[static_cast<std::size_t>(i)], i);
        for (int i = 0; i < 8; ++i)
            toData(ram, p.data[static_cast<std::size_t>(i)], i);
        // With the low-active select on GND and the high-active select on +5V, the chip is always
        // selected, and only /OE and /WE decide its cycles.
        tie(ram, p.chipSelectLow, 0);
        tie(ram, p.chipSelectHigh, 1);
        toContact(ram, p.outputEnable, contact::kControl + control::kMR);
        toContact(ram, p.writeEnable, contact::kControl + control::kMW);
        sim.bus().busControl = kControlIdle;
        build();
    }
    // After the write strobe and idle, the address and data are moved to unrelated values so a
    // later read cannot pass using leftover bus contents. Clearing cpuDrivesData puts the flag in
    // a known state, since setBusData toggles it.
    void write(int address, int value) {
        ASSERT_EQ(sim.setBusAddress(address), 0);
        ASSERT_EQ(sim.setBusData(value), 0);
        ASSERT_EQ(sim.setBusControl(kControlMemoryWrite), 0);
        ASSERT_EQ(sim.setBusControl(kControlIdle), 0);
        ASSERT_EQ(sim.setBusAddress(0x7777), 0);
        ASSERT_EQ(sim.setBusData(0x99), 0);
        sim.bus().cpuDrivesData = 0;
    }
    int read(int address) {
        EXPECT_EQ(sim.setBusAddress(address), 0);
        EXPECT_EQ(sim.setBusControl(kControlMemoryRead), 0);
        // Only the low 8 bits are data; the mask strips any other flags readBusData returns, such
        // as kBusRY.
        const int value = sim.readBusData() & 0xFF;
        EXPECT_EQ(sim.setBusControl(kControlIdle), 0);
        EXPECT_EQ(sim.setBusAddress(0x4321), 0);
        return value;
    }
};

TEST_F(Bus, RamOnTheBusReturnsWhatWasWritten) {
    wireRam();
    write(5, 0x5A);
    write(6, 0xC3);
    write(8191, 0x01);
    EXPECT_EQ(read(5), 0x5A);
    EXPECT_EQ(read(6), 0xC3);
    EXPECT_EQ(read(8191), 0x01);
    // 0x2005 differs from 5 only in bit 13, which reaches no RAM pin, so both addresses read the
    // same cell.
    EXPECT_EQ(read(0x2005), 0x5A); // A13 is not wired: the RAM repeats
    EXPECT_EQ(read(7), 0x00);      // stores start zeroed
    EXPECT_EQ(board().chips[0].chipRam[5], 0x5A);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Bus, FlagsMoveThroughWriteAndReadCycles) {
    build();
    struct Step {
        const char* name;
        std::function<int()> call;
        int drives, reading, data, saved;
    };
    // The step names give 30 as the write strobe, 31 idle, 29 read and 23 I/O read. A read moves
    // busData into savedData and clears busData, and idle copies savedData back. setBusData while
    // idle flips cpuDrivesData on each call.
    const Step steps[] = {
        {"address", [&] { return sim.setBusAddress(0x10); }, 0, 0, 0, 0},
        {"data turns driving on", [&] { return sim.setBusData(0x42); }, 1, 0, 0x42, 0},
        {"write strobe", [&] { return sim.setBusControl(30); }, 1, 0, 0x42, 0},
        {"idle ends the write", [&] { return sim.setBusControl(31); }, 0, 0, 0, 0},
        {"idle data", [&] { return sim.setBusData(0x17); }, 1, 0, 0x17, 0},
        {"read saves data", [&] { return sim.setBusControl(29); }, 1, 1, 0, 0x17},
        {"idle restores", [&] { return sim.setBusControl(31); }, 0, 0, 0x17, 0x17},
        {"second toggle", [&] { return sim.setBusData(0x01); }, 1, 0, 0x01, 0x17},
        {"toggles back off", [&] { return sim.setBusData(0x02); }, 0, 0, 0x02, 0x17},
        {"I/O read saves data", [&] { return sim.setBusControl(23); }, 0, 1, 0, 0x02},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.call(), 0) << s.name;
        EXPECT_EQ(sim.bus().cpuDrivesData, s.drives) << s.name;
        EXPECT_EQ(sim.bus().cpuReading, s.reading) << s.name;
        EXPECT_EQ(sim.bus().busData, s.data) << s.name;
        EXPECT_EQ(sim.bus().savedData, s.saved) << s.name;
    }
    // A build resets the coupling flags but keeps the CPU's values.
    build();
    EXPECT_EQ(sim.bus().cpuReading, 0);
    EXPECT_EQ(sim.bus().savedData, 0);
    EXPECT_EQ(sim.bus().busData, 0);
}

TEST_F(Bus, IndicatorsAreRedrawnAfterSettlesAndAfterIdle) {
    struct CountingSink : IndicatorSink {
        int draws = 0, builds = 0;
        void drawIndicators() override { ++draws; }
        void beforeBuild() override { ++builds; }
    } sink;
    sim.setIndicatorSink(&sink);
    build();
    EXPECT_EQ(sink.builds, 1);
    EXPECT_EQ(sink.draws, 1);
    // Going idle after the build redraws twice, once for the settle and once after restoring the
    // data; the read strobe that follows redraws once.
    sim.setBusControl(31);
    EXPECT_EQ(sink.draws, 3); // the settle, then the restored data
    sim.setBusControl(29);
    EXPECT_EQ(sink.draws, 4);
}

class Keypad : public BoardFixture {
  protected:
    // Inverters drive ROW 1 and ROW 2 from address bits 0 and 1 (inverted);
    // COLUMN 1 and COLUMN 2 get nets of their own.
    void wireMatrix() {
        const int inv = placePowered(2, 30);
        toAddress(inv, 1, 0);
        toContact(inv, 2, contact::kKeyRow + 3); // ROW 1
        toAddress(inv, 3, 1);
        toContact(inv, 4, contact::kKeyRow + 2); // ROW 2
        wire(fixed(contact::kKeyColumn), {10, 9});
        wire(fixed(contact::kKeyColumn + 1), {11, 9});
        build();
    }
    int column(int n) {
        return sim.nets().netValue[static_cast<std::size_t>(sim.netOfPoint({9 + n, 9}))];
    }
    void settle(int rowsLow) { ASSERT_EQ(sim.setBusAddress(rowsLow), 0) << host.only(); }
};

TEST_F(Keypad, HeldKeyPullsItsColumnUntilTheReleaseIsAcknowledged) {
    wireMatrix();
    settle(0b01); // ROW 1 low
    EXPECT_EQ(column(1), 1) << "no key at start";
    EXPECT_EQ(column(2), 1);
    // Key 1 is ROW 1, COLUMN 2, and key 5 is ROW 2, COLUMN 2, so each row has four keys. A column
    // reads 1 unless a pressed key on a low row pulls it to 0.
    sim.keypadMouseDown(1); // ROW 1, COLUMN 2
    EXPECT_EQ(sim.keypad().keypadState, 1);
    settle(0b01);
    EXPECT_EQ(column(2), 0);
    EXPECT_EQ(column(1), 1);
    settle(0b00); // ROW 1 high: the key passes nothing
    EXPECT_EQ(column(2), 1);
    sim.keypadMouseUp();
    // -2 marks a released key still awaiting acknowledgement; until keypadAcknowledgeRelease it
    // keeps acting as held.
    EXPECT_EQ(sim.keypad().keypadState, -2);
    settle(0b01);
    EXPECT_EQ(column(2), 0) << "still held until the CPU side acknowledges";
    sim.keypadAcknowledgeRelease();
    settle(0b01);
    EXPECT_EQ(column(2), 1);
    sim.keypadClick(1); // clicks mean nothing in normal mode
    EXPECT_EQ(sim.keypad().keypadLatched[1], 0);
}

TEST_F(Keypad, TwoClickLatchesSeveralKeys) {
    wireMatrix();
    options.twoClick = 1;
    sim.keypadMouseDown(3);
    // In two-click mode, mouseDown sets the state to -1 and does not hold a key; each click
    // toggles that key's latch instead.
    EXPECT_EQ(sim.keypad().keypadState, -1);
    sim.keypadClick(0); // ROW 1, COLUMN 1
    sim.keypadClick(5); // ROW 2, COLUMN 2
    settle(0b11);
    EXPECT_EQ(column(1), 0);
    EXPECT_EQ(column(2), 0);
    settle(0b01); // only ROW 1 low
    EXPECT_EQ(column(1), 0);
    EXPECT_EQ(column(2), 1);
    sim.keypadClick(0); // second click releases
    settle(0b11);
    EXPECT_EQ(column(1), 1);
    EXPECT_EQ(column(2), 0);
    // The latches act only while options.twoClick is set; keypadReset is what clears them.
    options.twoClick = 0; // latches stay but stop acting
    settle(0b11);
    EXPECT_EQ(column(2), 1);
    EXPECT_EQ(sim.keypad().keypadLatched[5], 1);
    sim.keypadReset();
    EXPECT_EQ(sim.keypad().keypadLatched[5], 0);
}

TEST_F(Keypad, KeyOnADataColumnYieldsToTheCpu) {
    const int inv = placePowered(2, 30);
    toAddress(inv, 1, 0);
    toContact(inv, 2, contact::kKeyRow + 3); // ROW 1 low while address bit 0 is 1
    wire(fixed(contact::kKeyColumn), {10, 9});
    wire(fixed(contact::kData), {10, 8}); // COLUMN 1 on data bit 7
    build();
    sim.keypadMouseDown(0);
    ASSERT_EQ(sim.setBusAddress(1), 0);
    // Setting address bit 0 pulls ROW 1 low, so the key pulls data bit 7 low while no one drives
    // it. Once setBusData makes the CPU drive the line, its 1 wins.
    EXPECT_EQ(sim.readBusData() & 0x80, 0) << "the key pulls the undriven line low";
    ASSERT_EQ(sim.setBusData(0x80), 0);
    EXPECT_EQ(sim.readBusData() & 0x80, 0x80) << "the CPU's 1 wins while it drives";
}

TEST_F(Keypad, KeyOnASupplyColumnLeavesTheSupplyAlone) {
    const int inv = placePowered(2, 30);
    toAddress(inv, 1, 0);
    toContact(inv, 2, contact::kKeyRow + 3);                        // ROW 1 low while bit 0 is 1
    // With COLUMN 3 on the +5V net, a pressed key on a low row must not pull that net down. RY,
    // tied to the same supply, still reads high, and kVccNet stays 1 after release.
    wire(fixed(contact::kKeyColumn + 2), fixed(contact::kVcc + 1)); // COLUMN 3 on +5V
    wire(fixed(contact::kRY), fixed(contact::kVcc + 2));            // RY on +5V
    build();
    sim.keypadMouseDown(2); // ROW 1, COLUMN 3
    ASSERT_EQ(sim.setBusAddress(1), 0);
    EXPECT_EQ(sim.readBusData() & kBusRY, kBusRY);
    sim.keypadMouseUp();
    sim.keypadAcknowledgeRelease();
    ASSERT_EQ(sim.setBusAddress(0), 0);
    EXPECT_EQ(sim.nets().netValue[kVccNet], 1);
}

} // namespace
} // namespace velkor::testing
