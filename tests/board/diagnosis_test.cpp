/*
 * Checks the names and diagnoses the board gives users. Pin names are compared with the chip
 * catalogue for every kind, and contact names with the board labels. The Diagnoses fixture
 * registers a Collector as the diagnosis sink, so every error raised while a board is built or
 * driven is recorded. A table of faulty boards then raises one error each, and each is checked for
 * its message box text, kind, chip, pin, net contacts and detail. Further tests check specific
 * detail texts, the "conflict" net value, the state a failed settle leaves behind, and pin
 * tooltips and net highlights.
 */
#include "board/diagnosis.h"
#include "board/pin_names.h"
#include "board_test_support.h"

#include <functional>

namespace velkor::testing {
namespace {

// ---------------------------------------------------------------- pin names

// The name table must agree with the catalogue the logic reads: supplies where
// the package has them, every output pin an output, every checked input an
// input, and no pin without a name.
TEST(PinNames, AgreeWithTheCatalogueForEveryKindAndPin) {
    // Pins run 1..2n for a package of n pins per side. GND is pin n and VCC is pin 2n, and an
    // active-low pin is exactly one whose name starts with '/'.
    for (int kind = 0; kind < kChipKindCount; ++kind) {
        const ChipKindInfo& info = chipKind(kind);
        const int n = info.pinsPerSide;
        SCOPED_TRACE(info.label);
        for (int pin = 1; pin <= 2 * n; ++pin) {
            const PinName p = pinName(kind, pin);
            EXPECT_STRNE(p.name, "") << "pin " << pin;
            EXPECT_EQ(p.activeLow, p.name[0] == '/');
        }
        EXPECT_STREQ(pinName(kind, n).name, "GND");
        EXPECT_STREQ(pinName(kind, 2 * n).name, "VCC");
        EXPECT_EQ(pinName(kind, n).role, PinRole::Supply);
        for (int pin : info.outputPins) {
            const PinRole role = pinName(kind, pin).role;
            EXPECT_TRUE(role == PinRole::Output || role == PinRole::InputOutput) << "pin " << pin;
        }
        // Input rules may also cover supply pins, so Supply is accepted here next to Input and
        // InputOutput.
        for (int r = 0; r < info.inputRuleCount; ++r)
            for (int pin : info.inputRules[static_cast<std::size_t>(r)].inputs) {
                const PinRole role = pinName(kind, pin).role;
                EXPECT_TRUE(role == PinRole::Input || role == PinRole::InputOutput ||
                            role == PinRole::Supply)
                    << "pin " << pin;
            }
        // Pin numbers outside 1..2n get an empty name instead of failing.
        EXPECT_STREQ(pinName(kind, 0).name, "");
        EXPECT_STREQ(pinName(kind, 2 * n + 1).name, "");
    }
    EXPECT_STREQ(pinName(16, 1).name, "");
}

// Numbered pin groups follow the pin roles the logic uses.
TEST(PinNames, NumberedGroupsMatchTheLogicsPinRoles) {
    // Thirteen address lines, A0-A12, cover the 8192 bytes that the out-of-range message below
    // names as 0..8191.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(pinName(kRamKind, kRam6264Pins.address[static_cast<std::size_t>(i)]).name,
                  "A" + std::to_string(i));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pinName(kRamKind, kRam6264Pins.data[static_cast<std::size_t>(i)]).name,
                  "D" + std::to_string(i));
        EXPECT_EQ(pinName(9, kDecoder138Pins.outputs[static_cast<std::size_t>(i)]).name,
                  "/Y" + std::to_string(i));
        EXPECT_EQ(pinName(13, kEncoder148Pins.inputs[static_cast<std::size_t>(i)]).name,
                  "/I" + std::to_string(i));
        // Latch outputs are numbered from Q1, while the other groups start at 0.
        EXPECT_EQ(pinName(14, kLatch573Pins.outputs[static_cast<std::size_t>(i)]).name,
                  "Q" + std::to_string(i + 1));
        EXPECT_EQ(pinName(10, kMux151Pins.data[static_cast<std::size_t>(i)]).name,
                  "D" + std::to_string(i));
    }
    // The format is "pin N, name, role", with ", active low" added for '/' names. A pin with no
    // use reads "not used".
    EXPECT_EQ(describePin(9, 4), "pin 4, /G2A, input, active low");
    EXPECT_EQ(describePin(0, 3), "pin 3, 1Y, output");
    EXPECT_EQ(describePin(kRamKind, 27), "pin 27, /WE, input, active low");
    EXPECT_EQ(describePin(kRamKind, 11), "pin 11, D0, input/output");
    EXPECT_EQ(describePin(kRamKind, 1), "pin 1, NC, not used");
}

// ---------------------------------------------------------------- contact names

TEST(ContactNames, NameContactsAsTheBoardLabelsThem) {
    // FixedContacts is indexed from the contact offsets. The data contacts start at D7, and the
    // segment contacts come in groups of 8 per display, so display 4 segment h is at 8*3 + 7.
    // Points that are not fixed contacts are named by position, with or without the "hole" prefix.
    const struct {
        GridPoint point;
        const char* name;
    } rows[] = {
        {FixedContacts[2], "A13"},
        {FixedContacts[contact::kAddress + 15], "A0"},
        {FixedContacts[contact::kData], "D7"},
        {FixedContacts[contact::kControl], "MW"},
        {FixedContacts[contact::kRY], "RY"},
        {FixedContacts[contact::kGnd + 5], "GND"},
        {FixedContacts[contact::kVcc + 2], "+5V"},
        {FixedContacts[contact::kKeyColumn + 1], "COLUMN 2"},
        {{58, 25}, "ROW 1"},
        {{55, 25}, "ROW 4"},
        {FixedContacts[contact::kSegment], "display 1 segment a"},
        {FixedContacts[contact::kSegment + 8 * 3 + 7], "display 4 segment h"},
        {FixedContacts[contact::kSelect], "select A1"},
        {FixedContacts[contact::kProbe], "PROBE"},
        {{14, 3}, "hole (14,3)"},
        {{0, 0}, "(0,0)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(contactName(row.point), row.name);
}

// ---------------------------------------------------------------- faulty boards

class Collector : public DiagnosisSink {
  public:
    std::vector<Diagnosis> received;
    void diagnosis(const Diagnosis& d) override { received.push_back(d); }
};

// The sink is registered in the constructor, so diagnoses from each step of a test, build
// included, are collected. The sink is a member, so it lives as long as the simulation that points
// to it.
class Diagnoses : public BoardFixture {
  protected:
    Collector sink;
    Diagnoses() { sim.setDiagnosisSink(&sink); }

    // A U6264B at column 40 with every pin wired: data pins on strips of their
    // own, the rest tied as given (address pins to GND).
    int ram(int oe, int we) {
        const int chip = placePowered(kRamKind, 40);
        for (int pin : kRam6264Pins.address)
            tie(chip, pin, 0);
        for (int pin : kRam6264Pins.data)
            observe(chip, pin);
        tie(chip, kRam6264Pins.chipSelectLow, 0);
        tie(chip, kRam6264Pins.chipSelectHigh, 1);
        tie(chip, kRam6264Pins.outputEnable, oe);
        tie(chip, kRam6264Pins.writeEnable, we);
        return chip;
    }
};

// One board that raises one error. An empty chip and pin 0 mean that the error names no chip or
// pin.
struct FaultyBoard {
    const char* name;
    std::function<void()> make; ///< builds the board and triggers the error
    const char* message;
    DiagnosisKind kind;
    const char* chip; ///< chipText
    int pin;
    std::vector<const char*> contacts; ///< some contacts the net must list
    const char* detail;                ///< a part of the detail
};

TEST_F(Diagnoses, NameChipPinAndNetOfEveryError) {
    const std::vector<FaultyBoard> boards = {
        {"supplies joined",
         [this] {
             // The two wires end on holes that the expected contacts place on one net, which joins
             // GND to +5V.
             wire(fixed(contact::kGnd), {14, 3});
             wire({20, 3}, fixed(contact::kVcc + 2));
             sim.buildAndCheckBoard();
         },
         "Short connection!",
         DiagnosisKind::ShortConnection,
         "",
         0,
         {"GND", "+5V", "hole (14,3)"},
         "GND and +5V supplies are joined"},
        {"output on a supply",
         [this] {
             const int nand = placePowered(0, 10);
             tie(nand, 3, 0);
             sim.buildAndCheckBoard();
         },
         "Short connection!",
         DiagnosisKind::ShortConnection,
         "7400 at column 10",
         3,
         {"GND", "7400 pin 3 (1Y) at column 10"},
         "output pin 3 (1Y) of the 7400 at column 10 is tied to GND"},
        {"address line on a supply",
         [this] {
             powerRails();
             // Fixed contact 2 is A13, as the contact name test shows.
             wire(fixed(2), railHole(kVccRail));
             sim.buildAndCheckBoard();
         },
         "Short connection!",
         DiagnosisKind::ShortConnection,
         "",
         0,
         {"A13", "+5V"},
         "A13, driven by the CPU, is tied to +5V"},
        {"missing supply",
         [this] {
             powerRails();
             // Placed without power, with only GND wired through pin 8, so the check reports VCC
             // pin 16 as missing.
             const int dec = place(9, 12);
             tie(dec, 8, 0);
             sim.buildAndCheckBoard();
         },
         "Missing power supply!",
         DiagnosisKind::MissingSupply,
         "74138 at column 12",
         16,
         {},
         "pin 16 (VCC) of the 74138 at column 12 is not connected to +5V"},
        {"unconnected input",
         [this] {
             // /G2A (pin 4) is left open while output /Y0 is observed. The detail ties the open
             // input to that used output.
             const int dec = placePowered(9, 12);
             for (int pin : {1, 2, 3, 5})
                 tie(dec, pin, 0);
             tie(dec, 6, 1);
             observe(dec, 15);
             sim.buildAndCheckBoard();
         },
         "Input not connected!",
         DiagnosisKind::InputNotConnected,
         "74138 at column 12",
         4,
         {},
         "pin 4 (/G2A) of the 74138 at column 12 is not connected, but output pin 15 (/Y0)"},
        {"short between outputs",
         [this] {
             // With all four inputs high, both outputs would be 0. The link is still reported, so
             // two outputs on one net conflict even when their levels agree.
             const int nand = placePowered(0, 10);
             for (int pin : {1, 2, 4, 5})
                 tie(nand, pin, 1);
             link(nand, 3, nand, 6);
             sim.buildAndCheckBoard();
         },
         "Short connection between outputs!",
         DiagnosisKind::OutputConflict,
         "7400 at column 10",
         6,
         {"7400 pin 3 (1Y) at column 10", "7400 pin 6 (2Y) at column 10"},
         "output pin 6 (2Y) of the 7400 at column 10 and 7400 pin 3 (1Y) at column 10 both drive"},
        {"chip output against the CPU on the data bus",
         [this] {
             // The enable (pin 4) is low and the data (pin 5) is high, so the buffer drives 1 onto
             // D3. It is reported only once setBusData makes the CPU drive 0 there.
             const int buf = placePowered(8, 30);
             tie(buf, 4, 0);
             tie(buf, 5, 1);
             toData(buf, 6, 3);
             build();
             sim.setBusData(0);
         },
         "Short connection between outputs!",
         DiagnosisKind::OutputConflict,
         "74125 at column 30",
         6,
         {"D3", "74125 pin 6 (2Y) at column 30"},
         "output pin 6 (2Y) of the 74125 at column 30 and the CPU (D3) both drive one net"},
        {"two data lines wired together",
         [this] {
             // The data contacts start at D7, so these offsets are D5 and D3, the two lines the
             // CPU then drives.
             wire(fixed(contact::kData + 2), fixed(contact::kData + 4));
             build();
             sim.setBusData(0);
         },
         "Short connection on data bus!",
         DiagnosisKind::DataBusShort,
         "",
         0,
         {"D5", "D3"},
         "the CPU drives D3, which is wired to the CPU (D5)"},
        {"RAM with /OE and /WE both low",
         [this] {
             ram(0, 0);
             sim.buildAndCheckBoard();
         },
         "Unknown error!",
         DiagnosisKind::RamEnables,
         "U6264B at column 40",
         0,
         {},
         "/OE (pin 22) and /WE (pin 27) of the U6264B at column 40 are both low"},
        {"RAM address undetermined after a failed build",
         [this] {
             // The NAND's inputs are unconnected, so the build stops before the RAM's grounded
             // address pins get values. The build's own diagnosis and message are cleared, leaving
             // only the address error from setBusAddress.
             ram(0, 1);
             const int nand = placePowered(0, 10);
             observe(nand, 3); // needs pins 1 and 2: the build stops there
             sim.buildAndCheckBoard();
             sink.received.clear();
             host.messages.clear();
             sim.setBusAddress(0);
         },
         "Address out of range!",
         DiagnosisKind::AddressOutOfRange,
         "U6264B at column 40",
         0,
         {},
         "outside 0..8191"},
        {"oscillating inverter",
         [this] {
             // The inverter's output feeds its own input, so the board flips on every pass and
             // never settles.
             const int inv = placePowered(2, 10);
             link(inv, 2, inv, 1);
             sim.buildAndCheckBoard();
         },
         "Simulation failed!",
         DiagnosisKind::SimulationFailed,
         "7404 at column 10",
         2,
         {"7404 pin 1 (1A) at column 10", "7404 pin 2 (1Y) at column 10"},
         "did not settle within 100 passes; these nets keep changing"},
    };
    // Each case starts from an empty board and sink, because the fixture is shared across the
    // whole table.
    for (const FaultyBoard& b : boards) {
        SCOPED_TRACE(b.name);
        reset();
        sink.received.clear();
        b.make();
        ASSERT_EQ(sink.received.size(), 1u);
        const Diagnosis& d = sink.received.front();
        EXPECT_EQ(host.only(), b.message); // the box text is the error's own
        EXPECT_EQ(d.message, b.message);
        EXPECT_EQ(d.kind, b.kind);
        EXPECT_EQ(d.chipText, b.chip);
        EXPECT_EQ(d.pin, b.pin);
        for (const char* c : b.contacts)
            EXPECT_NE(std::find(d.contacts.begin(), d.contacts.end(), c), d.contacts.end())
                << c << " not in " << joinNames(d.contacts);
        EXPECT_NE(d.detail.find(b.detail), std::string::npos) << d.detail;
        // The first character is skipped, so the check holds even if text changes the case of the
        // detail's first letter.
        EXPECT_NE(d.text.find(d.detail.substr(1)), std::string::npos) << d.text;
        EXPECT_EQ(d.row, -1);
        // The simulation keeps the last diagnosis, and it must match the one sent to the sink.
        ASSERT_NE(sim.lastDiagnosis(), nullptr);
        EXPECT_EQ(sim.lastDiagnosis()->text, d.text);
    }
}

// Supplies joined by a wire from a GND contact to the rail that is wired to
// +5V: the contacts are named by position and both wires of the chain that
// joins them by their end points, the stray one first.
TEST_F(Diagnoses, JoinedSuppliesNameTheWiresThatJoinThem) {
    // The detail traces the path from the GND contact to the +5V contact. The stray wire is named
    // first, then the supply wire, with each end given by kind and position.
    powerRails();
    const GridPoint gnd = fixed(contact::kGnd + 3);
    const GridPoint stray = railHole(kVccRail);
    wire(gnd, stray);
    const GridPoint vcc = fixed(contact::kVcc);
    // The first wire on the board is the one powerRails laid to the +5V contact. The test takes
    // its other end as the rail end of the chain.
    const Wire& supply = board().wires.front();
    sim.buildAndCheckBoard();
    ASSERT_EQ(host.only(), "Short connection!");
    ASSERT_EQ(sink.received.size(), 1u);
    const Diagnosis& d = sink.received.front();
    const auto at = [](GridPoint p) {
        return "(" + std::to_string(p.column) + "," + std::to_string(p.row) + ")";
    };
    // A wire may store its ends in either order, so the end that is not the +5V contact is chosen.
    const std::string railEnd = supply.end1() == vcc ? at(supply.end2()) : at(supply.end1());
    EXPECT_EQ(d.detail, "the GND and +5V supplies are joined: GND " + at(gnd) + " reaches +5V " +
                            at(vcc) + " through the wire from GND " + at(gnd) + " to hole " +
                            at(stray) + ", then the wire from hole " + railEnd + " to +5V " +
                            at(vcc) + ".");
    EXPECT_EQ(d.point, vcc); // the mark stays where the check found the short
}

// A chip with switched outputs found driving against the CPU: the diagnosis
// names the enable pins that let it drive, their level and what holds them.
TEST_F(Diagnoses, ConflictsOfSwitchedOutputsNameTheirEnables) {
    struct Case {
        const char* name;
        std::function<void()> make; ///< wires the chip's output to DB0
        const char* conflict;
        const char* enables;
    };
    // Each case gives a different reason for the enable level: an undriven net, a pin tied to GND,
    // and a net driven by another chip's output.
    const Case cases[] = {
        {"U6264B with /OE on an empty strip",
         [this] {
             const int chip = placePowered(kRamKind, 40);
             for (int pin : kRam6264Pins.address)
                 tie(chip, pin, 0);
             toData(chip, kRam6264Pins.data[0], 0);
             for (std::size_t d = 1; d < 8; ++d)
                 observe(chip, kRam6264Pins.data[d]);
             tie(chip, kRam6264Pins.chipSelectLow, 0);
             tie(chip, kRam6264Pins.chipSelectHigh, 1);
             observe(chip, kRam6264Pins.outputEnable);
             tie(chip, kRam6264Pins.writeEnable, 1);
         },
         "output pin 11 (D0) of the U6264B at column 40 and the CPU (D0) both drive one net.",
         " The U6264B at column 40 drives because /CS1 (pin 20) is low: it is tied to GND; "
         "CS2 (pin 26) is high: it is tied to +5V; /OE (pin 22) is low: its net has no driver."},
        {"74125 with its enable on GND",
         [this] {
             const int chip = placePowered(8, 30);
             tie(chip, 1, 0);
             tie(chip, 2, 1);
             toData(chip, 3, 0);
         },
         "output pin 3 (1Y) of the 74125 at column 30 and the CPU (D0) both drive one net.",
         " The 74125 at column 30 drives because /1OE (pin 1) is low: it is tied to GND."},
        {"74573 enabled by an inverter",
         [this] {
             const int inv = placePowered(2, 10);
             tie(inv, 1, 1);
             const int chip = placePowered(14, 30);
             link(inv, 2, chip, kLatch573Pins.outputEnable);
             for (int pin : kLatch573Pins.data)
                 tie(chip, pin, 0);
             tie(chip, kLatch573Pins.latchEnable, 1);
             toData(chip, kLatch573Pins.outputs[0], 0);
         },
         "output pin 19 (Q1) of the 74573 at column 30 and the CPU (D0) both drive one net.",
         " The 74573 at column 30 drives because /OE (pin 1) is low: its net is driven by 7404 "
         "pin 2 (1Y) at column 10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        sink.received.clear();
        c.make();
        // Until setBusData makes the CPU drive D0 low, only the chip drives that net.
        build();
        sim.setBusData(0);
        ASSERT_EQ(host.only(), "Short connection between outputs!");
        ASSERT_EQ(sink.received.size(), 1u);
        EXPECT_EQ(sink.received.front().detail, std::string(c.conflict) + c.enables);
    }
}

// A failed settle separates the nets on the oscillating loop from the nets
// that only follow it, and names the key that was held.
TEST_F(Diagnoses, OscillationSeparatesTheLoopFromItsFollowersAndNamesTheHeldKey) {
    // An inverter fed back to itself; a second inverter follows it.
    const int inv = placePowered(2, 10);
    // Output 1Y feeds both 1A (the loop) and 2A, so 2Y only follows the loop. The detail must list
    // the two nets apart.
    link(inv, 2, inv, 1);
    link(inv, 2, inv, 3);
    observe(inv, 4);
    sim.buildAndCheckBoard();
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received.front().detail,
              "the board did not settle within 100 passes; these nets keep changing (a loop "
              "that oscillates): 7404 pin 1 (1A) at column 10; these nets only follow the loop: "
              "7404 pin 4 (2Y) at column 10.");

    // A NAND fed back to itself, enabled through an inverter by COLUMN 1: it
    // oscillates once key 0 pulls COLUMN 1 down to ROW 1 (on GND).
    reset();
    sink.received.clear();
    const int enable = placePowered(2, 10);
    const int nand = placePowered(0, 20);
    toContact(enable, 1, contact::kKeyColumn);
    wire(fixed(contact::kKeyRow + 3), railHole(kGndRail));
    link(enable, 2, nand, 1);
    // The NAND's output feeds its own input 1B. It can oscillate only while the inverter holds 1A
    // high.
    link(nand, 3, nand, 2);
    build();
    sim.keypadMouseDown(0);
    // The failing settle here comes from setBusAddress, not from the build, and its pass limit is
    // 150 rather than 100.
    EXPECT_EQ(sim.setBusAddress(0), 1);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received.front().detail,
              "the board did not settle within 150 passes; these nets keep changing (a loop "
              "that oscillates): 7400 pin 2 (1B) at column 20. Key 0 (ROW 1 to COLUMN 1) was "
              "held on the keypad.");
}

// The buffer drives 1 onto D3, the contact at kData + 4. The CPU then drives 0 there, and the net
// reads "conflict" until a later settle succeeds. kNoNet reads "undetermined".
TEST_F(Diagnoses, ConflictNetReadsAsConflictUntilTheNextGoodSettle) {
    const int buf = placePowered(8, 30);
    tie(buf, 4, 0);
    tie(buf, 5, 1);
    toData(buf, 6, 3);
    build();
    const int net = sim.netOfPoint(fixed(contact::kData + 4));
    EXPECT_EQ(netValueText(sim, net), "1");
    ASSERT_EQ(sim.setBusData(0), 1);
    EXPECT_EQ(netValueText(sim, net), "conflict");
    ASSERT_EQ(sim.setBusControl(kControlIdle), 0);
    EXPECT_EQ(netValueText(sim, net), "1");
    EXPECT_EQ(netValueText(sim, kNoNet), "undetermined");
}

// The extra pass that finds the oscillating nets must leave the board as the
// failed settle left it. The ring of one inverter starts at 0 and flips in
// every one of the 150 passes, so it ends at 0; the 74164 it clocks has shifted
// in a 1 on each of its 75 rising edges (0xFF, clock low). One pass more would
// leave the ring at 1 and the register with its clock flag set.
TEST_F(Diagnoses, SettleFailureLeavesNetsAndChipStatesAsTheLoopLeftThem) {
    // The shift register's A, B and /CLR pins (1, 2, 9) are tied high, so every clock edge shifts
    // in a 1. Its clock (pin 8) is the inverter ring's output.
    const int inv = placePowered(2, 10);
    link(inv, 2, inv, 1);
    const int shift = placePowered(12, 30);
    for (int pin : {1, 2, 9})
        tie(shift, pin, 1);
    link(shift, 8, inv, 2);
    observe(shift, 3);
    ASSERT_EQ(sim.buildAndCheckBoard(), 1);
    ASSERT_EQ(host.only(), "Simulation failed!");
    EXPECT_EQ(pinValue(inv, 2), 0);
    EXPECT_EQ(board().chips[static_cast<std::size_t>(shift)].state, 0xFF);
    // The diagnosis names the inverter's output pin, one of the loop's pins.
    const Diagnosis& d = sink.received.at(0);
    EXPECT_EQ(d.chipText, "7404 at column 10");
    EXPECT_EQ(d.pin, 2);
}

} // namespace
} // namespace velkor::testing

namespace velkor::testing {
namespace {

TEST_F(Diagnoses, PinTooltipAndNetHighlightNameTheContactsAndTheValue) {
    const int dec = placePowered(9, 12);
    toAddress(dec, 1, 13);
    build();
    const GridPoint pin1 = pinPosition(board().chips[static_cast<std::size_t>(dec)], 1);
    const GridPoint pin4 = pinPosition(board().chips[static_cast<std::size_t>(dec)], 4);
    ASSERT_EQ(sim.setBusAddress(0x2000), 0);
    EXPECT_EQ(pinTooltip(sim, pin1), "74138 pin 1, A, input; net value 1");
    EXPECT_EQ(pinTooltip(sim, pin4),
              "74138 pin 4, /G2A, input, active low; net value not connected");
    EXPECT_EQ(pinTooltip(sim, fixed(2)), "");
    EXPECT_EQ(netHighlightText(sim, fixed(2)), "Net: A13, 74138 pin 1 (A) at column 12; value 1");
    // The point in pin 1's column at row 16 is expected to be on the same net as pin 1.
    EXPECT_EQ(netHighlightText(sim, {pin1.column, 16}), netHighlightText(sim, fixed(2)));
    EXPECT_EQ(netHighlightText(sim, pin4), "");
}

} // namespace
} // namespace velkor::testing
