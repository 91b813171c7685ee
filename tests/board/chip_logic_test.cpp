/*
 * Checks each chip kind's logic on a powered board, mostly by trying every input combination
 * against a reference computed in the test. Each test places one chip, wires its inputs to address
 * contacts and gives each output a net of its own. It then drives the inputs as one integer
 * through setBusAddress and reads the output nets back. The ChipLogic fixture holds the chip
 * index, so setUpChip must run before apply and out. The last three tests instead check the errors
 * reported for RAM enables, for an address the failed build left undetermined, and for a chip kind
 * outside the catalogue.
 */
#include "board_test_support.h"

#include <functional>

namespace velkor::testing {
namespace {

// Chips are tested on a powered board: inputs are wired to address contacts
// and driven with setBusAddress, outputs are given nets of their own and read
// back. `inputs[i]` goes to address bit i.
class ChipLogic : public BoardFixture {
  protected:
    // Index of the chip under test. It stays -1 until setUpChip, or a test that places its own
    // chip, sets it.
    int chip = -1;

    // Wires everything before build(), since the nets are made there. The chip always goes at
    // column 10. Because input i is wired to address bit i, bit i of the integer given to apply is
    // the level of inputs[i].
    void setUpChip(int kind, const std::vector<int>& inputs, const std::vector<int>& outputs) {
        chip = placePowered(kind, 10);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            toAddress(chip, inputs[i], static_cast<int>(i));
        for (int pin : outputs)
            observe(chip, pin);
        build();
    }
    /// Puts `bits` on the inputs and settles.
    void apply(int bits) { ASSERT_EQ(sim.setBusAddress(bits), 0) << host.only(); }
    // Reads the value of the net on the given pin of the chip under test.
    int out(int pin) { return pinValue(chip, pin); }
};

// One gate kind for the exhaustive test: a trace name, a catalogue kind, and a reference function.
// The function maps one gate's input levels, in catalogue order, to its expected output.
struct GateCase {
    const char* name;
    int kind;
    std::function<bool(const std::vector<bool>&)> function;
};

TEST_F(ChipLogic, SimpleGatesFollowTheirTruthTablesExhaustively) {
    // AND over any number of inputs, so one lambda serves the 2-, 3- and 8-input gates. An empty
    // list would give true.
    auto all = [](const std::vector<bool>& in) {
        bool r = true;
        for (bool b : in)
            r = r && b;
        return r;
    };
    // The NOR, OR and XOR references read only in[0] and in[1], so they rely on those kinds having
    // two-input gates.
    const GateCase cases[] = {
        {"7400 NAND", 0, [&](const auto& in) { return !all(in); }},
        {"7402 NOR", 1, [](const auto& in) { return !(in[0] || in[1]); }},
        {"7404 NOT", 2, [](const auto& in) { return !in[0]; }},
        {"7408 AND", 3, [&](const auto& in) { return all(in); }},
        {"7410 NAND3", 4, [&](const auto& in) { return !all(in); }},
        {"7430 NAND8", 5, [&](const auto& in) { return !all(in); }},
        {"7432 OR", 6, [](const auto& in) { return in[0] || in[1]; }},
        {"7486 XOR", 7, [](const auto& in) { return in[0] != in[1]; }},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases in this loop, so the previous chip's board has to be
        // cleared first.
        reset();
        const ChipKindInfo& info = chipKind(c.kind);
        std::vector<int> inputs, outputs;
        // Collects inputs gate by gate, so each gate's inputs take consecutive address bits. With
        // two-input gates, gate g reads bits 2g and 2g+1.
        for (int g = 0; g < info.gateCount; ++g) {
            const GateRole& gate = info.gates[static_cast<std::size_t>(g)];
            outputs.push_back(gate.output);
            for (int pin : gate.inputs)
                inputs.push_back(pin);
        }
        setUpChip(c.kind, inputs, outputs);
        // 1 << n covers all 2^n combinations of the n wired inputs.
        for (int bits = 0; bits < (1 << inputs.size()); ++bits) {
            apply(bits);
            // Walks the bits in the same gate-by-gate order used to build inputs, so bit `line` is
            // the level of this gate's k-th input.
            int line = 0;
            for (int g = 0; g < info.gateCount; ++g) {
                const GateRole& gate = info.gates[static_cast<std::size_t>(g)];
                std::vector<bool> in;
                for (int k = 0; k < gate.inputs.count; ++k)
                    in.push_back(((bits >> line++) & 1) != 0);
                ASSERT_EQ(out(gate.output), c.function(in) ? 1 : 0)
                    << "gate " << gate.output << " inputs " << bits;
            }
        }
    }
}

// The bits are A, B and C at bits 0-2, then G2A at bit 3, G2B at bit 4 and G1 at bit 5. The chip
// is enabled only with G2A = G2B = 0 and G1 = 1. In that case output Y(bits & 7) is low and the
// rest are high; otherwise all outputs are high.
TEST_F(ChipLogic, Decoder74138AllSixtyFourCombinations) {
    const Decoder138Pins& p = kDecoder138Pins;
    setUpChip(9, {p.a, p.b, p.c, p.g2a, p.g2b, p.g1},
              std::vector<int>(p.outputs.begin(), p.outputs.end()));
    for (int bits = 0; bits < 64; ++bits) {
        apply(bits);
        const bool enabled = ((bits >> 3) & 1) == 0 && ((bits >> 4) & 1) == 0 && ((bits >> 5) & 1);
        for (int y = 0; y < 8; ++y)
            ASSERT_EQ(out(p.outputs[static_cast<std::size_t>(y)]),
                      enabled && (bits & 7) == y ? 0 : 1)
                << "inputs " << bits << " Y" << y;
    }
    apply(0b100101); // G1 = 1, G2A = G2B = 0, A = 1, B = 0, C = 1
    // Pin 10 is Y5 in the standard 74138 pinout. This checks the raw pin number, independent of
    // the pin table.
    EXPECT_EQ(out(10), 0);
}

// The bits are select A-C at bits 0-2, the strobe at bit 3 (active low) and D0-D7 at bits 4-11.
// For example, 0x083 gives select 3 with the strobe low, and bit 7 (D3) is 1, so Y = 1 and W = 0.
TEST_F(ChipLogic, Mux74151Exhaustive) {
    const Mux151Pins& p = kMux151Pins;
    std::vector<int> inputs = {p.a, p.b, p.c, p.strobe};
    inputs.insert(inputs.end(), p.data.begin(), p.data.end());
    setUpChip(10, inputs, {p.y, p.w});
    // All 12 inputs, which is 4096 combinations.
    for (int bits = 0; bits < (1 << 12); ++bits) {
        apply(bits);
        const bool y = ((bits >> 3) & 1) == 0 && ((bits >> (4 + (bits & 7))) & 1);
        ASSERT_EQ(out(p.y), y ? 1 : 0) << bits;
        ASSERT_EQ(out(p.w), y ? 0 : 1) << bits;
    }
}

// The select lines A and B at bits 0-1 are shared by both sections. Bits 2 and 3 are the two
// active-low strobes, and the data inputs sit at bits 4-7 for section 1 and bits 8-11 for section
// 2.
TEST_F(ChipLogic, Mux74153Exhaustive) {
    const Mux153Pins& p = kMux153Pins;
    const Mux153Section& s1 = p.sections[0];
    const Mux153Section& s2 = p.sections[1];
    std::vector<int> inputs = {p.a, p.b, s1.strobe, s2.strobe};
    inputs.insert(inputs.end(), s1.data.begin(), s1.data.end());
    inputs.insert(inputs.end(), s2.data.begin(), s2.data.end());
    setUpChip(11, inputs, {s1.output, s2.output});
    for (int bits = 0; bits < (1 << 12); ++bits) {
        apply(bits);
        const int s = bits & 3;
        const bool o1 = ((bits >> 2) & 1) == 0 && ((bits >> (4 + s)) & 1);
        const bool o2 = ((bits >> 3) & 1) == 0 && ((bits >> (8 + s)) & 1);
        ASSERT_EQ(out(s1.output), o1 ? 1 : 0) << bits;
        ASSERT_EQ(out(s2.output), o2 ? 1 : 0) << bits;
    }
}

// Only five inputs are wired, so the data pin that the select picks may have no net. The logic
// must read such a pin as 0.
TEST_F(ChipLogic, UnconnectedMuxDataInputsReadZero) {
    const Mux151Pins& p = kMux151Pins;
    // Select, strobe and D1 only; D0 and the rest float.
    setUpChip(10, {p.a, p.b, p.c, p.strobe, p.data[1]}, {p.y});
    apply(0b10001); // select 1, D1 = 1
    EXPECT_EQ(out(p.y), 1);
    apply(0b10000); // select 0: D0 is unconnected
    EXPECT_EQ(out(p.y), 0);
}

// The bits are I0-I7 at bits 0-7 and the active-low enable at bit 8. When the enable is high, all
// outputs are high: A = 7, GS = 1, EO = 1. Otherwise the highest-numbered low input h wins, giving
// A = 7 - h with GS low. When no input is low, EO goes low and A stays 7.
TEST_F(ChipLogic, Encoder74148PriorityExhaustive) {
    const Encoder148Pins& p = kEncoder148Pins;
    std::vector<int> inputs(p.inputs.begin(), p.inputs.end());
    inputs.push_back(p.enable);
    setUpChip(13, inputs, {p.a2, p.a1, p.a0, p.gs, p.eo});
    for (int bits = 0; bits < 512; ++bits) {
        apply(bits);
        int a = 7, gs = 1, eo = 1;
        if ((bits & 256) == 0) {
            int h = -1;
            // The search starts at I7, so a higher low input wins over a lower one.
            for (int i = 7; i >= 0 && h < 0; --i)
                if (((bits >> i) & 1) == 0) h = i;
            if (h < 0) {
                eo = 0;
            } else {
                a = 7 - h;
                gs = 0;
            }
        }
        // A2 is the high bit of the encoded value.
        const int got = out(p.a2) * 4 + out(p.a1) * 2 + out(p.a0);
        ASSERT_EQ(got, a) << bits;
        ASSERT_EQ(out(p.gs), gs) << bits;
        ASSERT_EQ(out(p.eo), eo) << bits;
    }
    apply(0xFF & ~(1 << 3) & ~(1 << 5)); // I3 and I5 low: A = 010
    EXPECT_EQ(out(p.a2) * 4 + out(p.a1) * 2 + out(p.a0), 2);
}

// The bits are A at bit 0, B at bit 1, the clock at bit 2 and the active-low clear at bit 3. The
// serial input is A AND B, and QA is bit 0 of byte(). So the steps give 0x01 after a 1 is shifted
// in, then 0x02 after a 0, then 0x05.
TEST_F(ChipLogic, ShiftRegister74164ShiftsOnRisingEdgesAndClears) {
    const Shift164Pins& p = kShift164Pins;
    setUpChip(12, {p.a, p.b, p.clock, p.clear},
              std::vector<int>(p.outputs.begin(), p.outputs.end()));
    auto byte = [&] {
        int v = 0;
        for (int q = 0; q < 8; ++q)
            v |= out(p.outputs[static_cast<std::size_t>(q)]) << q;
        return v;
    };
    // One scripted input state, and the output byte expected once it has settled.
    struct Step {
        const char* name;
        int a, b, clock, clear;
        int expected;
    };
    const Step steps[] = {
        {"clear", 1, 1, 0, 0, 0x00},
        {"rising edge shifts a 1 in", 1, 1, 1, 1, 0x01},
        {"clock held high: no shift", 1, 1, 1, 1, 0x01},
        {"clock held high again", 0, 1, 1, 1, 0x01},
        {"clock low", 0, 1, 0, 1, 0x01},
        {"edge with B low shifts a 0", 1, 0, 1, 1, 0x02},
        {"low", 1, 1, 0, 1, 0x02},
        {"edge", 1, 1, 1, 1, 0x05},
        {"clear while clock high", 1, 1, 1, 0, 0x00},
        {"release clear, clock still high: an edge", 1, 1, 1, 1, 0x01},
    };
    for (const Step& s : steps) {
        apply(s.a | s.b << 1 | s.clock << 2 | s.clear << 3);
        EXPECT_EQ(byte(), s.expected) << s.name;
    }
    // Eight edges push the first bit out of QH.
    for (int i = 0; i < 8; ++i) {
        // Clear is high, so each pair of calls is a clock low followed by a rising edge, with A =
        // B = 0 shifting in zeros.
        apply(0b1000);
        apply(0b1100);
    }
    EXPECT_EQ(byte(), 0);
}

// The bits are D1-D8 at bits 0-7, LE at bit 8 and OE at bit 9. With OE high the outputs are not
// driven, but the latched value still updates while LE is high.
TEST_F(ChipLogic, Latch74573TransparentHoldAndTriState) {
    const Latch573Pins& p = kLatch573Pins;
    std::vector<int> inputs(p.data.begin(), p.data.end());
    inputs.push_back(p.latchEnable);
    inputs.push_back(p.outputEnable);
    setUpChip(14, inputs, std::vector<int>(p.outputs.begin(), p.outputs.end()));
    auto byte = [&] {
        int v = 0;
        for (int q = 0; q < 8; ++q)
            v |= out(p.outputs[static_cast<std::size_t>(q)]) << q;
        return v;
    };
    constexpr int LE = 1 << 8, OE = 1 << 9;
    apply(LE | 0xA5);
    EXPECT_EQ(byte(), 0xA5) << "transparent";
    apply(LE | 0x3C);
    EXPECT_EQ(byte(), 0x3C) << "follows";
    // Dropping LE before changing the data makes the latch hold 0x3C. Changing both in one call
    // would leave it unclear which came first.
    apply(0x3C);
    apply(0xFF);
    EXPECT_EQ(byte(), 0x3C) << "holds after LE falls";
    // The latch's held byte is stored in the chip's state field.
    EXPECT_EQ(board().chips[0].state, 0x3C);
    apply(OE | LE | 0x0F);
    EXPECT_EQ(byte(), 0x3C) << "output enable high: outputs not driven, nets keep values";
    // chipPinNet is indexed by pin minus one, because pins are numbered from 1. A driver of -1
    // means nothing drives the net.
    const int q1Net = sim.nets().chipPinNet[0][static_cast<std::size_t>(p.outputs[0] - 1)];
    EXPECT_EQ(sim.nets().netDriver[static_cast<std::size_t>(q1Net)], -1);
    apply(0x00);
    // 0x0F was latched while the outputs were off, because LE was high then.
    EXPECT_EQ(byte(), 0x0F) << "latched while disabled, shown when enabled";
}

TEST_F(ChipLogic, Buffer74125DrivesOnlyWhileEnabled) {
    // The inputs come in (data, enable) pairs for the four buffers, so data is on the even bits
    // and each active-low enable is on the odd bit after it.
    setUpChip(8, {2, 1, 5, 4, 9, 10, 12, 13}, {3, 6, 8, 11});
    apply(0b01010101); // every data input 1, every enable 0
    for (int pin : {3, 6, 8, 11})
        EXPECT_EQ(out(pin), 1) << pin;
    apply(0b10101010); // data 0, enables 1: nothing driven, nets keep their 1
    for (int pin : {3, 6, 8, 11})
        EXPECT_EQ(out(pin), 1) << pin;
    apply(0b00000000); // data 0, enabled
    for (int pin : {3, 6, 8, 11})
        EXPECT_EQ(out(pin), 0) << pin;
}

// The bits are A0-A12 at bits 0-12, /OE at bit 13 and /WE at bit 14, with the chip selects tied to
// their active levels. The first two calls each have one enable low and succeed. The third call
// sets both enables low and must return 1 with "Unknown error!".
TEST_F(ChipLogic, RamWithBothEnablesLowIsAnUnknownError) {
    const Ram6264Pins& p = kRam6264Pins;
    std::vector<int> inputs(p.address.begin(), p.address.end());
    inputs.push_back(p.outputEnable);
    inputs.push_back(p.writeEnable);
    chip = placePowered(15, 0);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        toAddress(chip, inputs[i], static_cast<int>(i));
    tie(chip, p.chipSelectLow, 0);
    tie(chip, p.chipSelectHigh, 1);
    for (int pin : p.data)
        observe(chip, pin);
    // With every address bit set, /OE and /WE are both high when build settles the board. So the
    // build itself does not meet the both-low case.
    sim.bus().busAddress = 0xFFFF;
    build();
    EXPECT_EQ(sim.setBusAddress(0x2000 | 0x0005), 0); // write enable low, OE high
    EXPECT_EQ(sim.setBusAddress(0x4000 | 0x0005), 0); // read
    EXPECT_EQ(sim.setBusAddress(0x0005), 1);
    EXPECT_EQ(host.only(), "Unknown error!");
    EXPECT_EQ(host.lastCaption(), "Simulation Error");
}

// Pins 14 and 28 are this 28-pin package's supply pins, so they are left out. The observed pins
// get nets but no values, because the unpowered chip makes the build fail first.
TEST_F(ChipLogic, UndeterminedAddressAfterAFailedBuildIsOutOfRange) {
    chip = placePowered(15, 0);
    for (int pin = 1; pin <= 27; ++pin)
        if (pin != 14) observe(chip, pin);
    place(0, 30); // unpowered: the build stops before any net gets a value
    EXPECT_EQ(sim.buildAndCheckBoard(), 1);
    EXPECT_EQ(host.only(), "Missing power supply!");
    // Clears the build's message, so host.only() sees only the next one.
    host.messages.clear();
    EXPECT_EQ(sim.setBusAddress(0), 1);
    EXPECT_EQ(host.only(), "Address out of range!");
    EXPECT_EQ(host.lastCaption(), "Simulation Error");
}

// Kind 99 is outside the catalogue. The build reports it as an unknown error, and a direct
// evaluation returns kUnknownKind.
TEST_F(ChipLogic, UnknownKindIsAnUnknownError) {
    // A chip of a kind outside the catalogue, as only a hand-made list can hold.
    board().chips.push_back({0, 99, 0, {}});
    EXPECT_EQ(sim.buildAndCheckBoard(), 1);
    EXPECT_EQ(host.only(), "Unknown error!");
    EXPECT_EQ(sim.evaluateChips(), evalresult::kUnknownKind);
}

} // namespace
} // namespace velkor::testing
