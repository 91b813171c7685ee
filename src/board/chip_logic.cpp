// One evaluation pass over the placed chips. Pin numbers come from the
// catalogue; this file only says how each family computes its outputs.
//
// Net values are 0 or 1, or -1 for a net left undetermined by a build that
// stopped at a check. Logic inputs count as high only when exactly 1; the
// U6264B address is the plain weighted sum, so an undetermined address line
// can put it out of range (code 200), which is then reported.

#include "board/board_simulation.h"
#include "board/chip_catalogue.h"

#include <algorithm>

namespace velkor {

namespace {

// The view of one chip during a pass: its pin nets and the shared net tables.
class ChipPins {
  public:
    ChipPins(int chipIndex, const std::array<int, kMaxPins>& pinNet, const int* value, int* driver,
             PassChanges& changes, EvalFailure& failure)
        : m_chip(chipIndex), m_pinNet(pinNet.data()), m_value(value), m_driver(driver),
          m_changes(&changes), m_failure(&failure) {}

    /// Value of an input pin; an unconnected pin reads 0.
    int raw(int pin) const {
        const int net = m_pinNet[pin - 1];
        return net < 0 ? 0 : m_value[net];
    }
    /// Whether an input pin is high.
    bool high(int pin) const { return raw(pin) == 1; }
    int bit(int pin) const { return raw(pin) == 1 ? 1 : 0; }
    bool connected(int pin) const { return m_pinNet[pin - 1] >= 0; }

    /// Drives an output pin; returns evalresult::kDone or the code that ends the pass.
    int drive(int pin, bool level) const {
        const int net = m_pinNet[pin - 1];
        if (net < 0) return evalresult::kDone;
        if (net == kGndNet || net == kVccNet) return fail(m_chip, pin);
        const int code = driver::chipPin(m_chip, pin);
        if (m_driver[net] != driver::kNone && m_driver[net] != code)
            return fail(evalresult::kOutputConflict, pin);
        m_driver[net] = code;
        m_changes->set(net, level ? 1 : 0);
        return evalresult::kDone;
    }

    int chip() const { return m_chip; }

    /// Notes which chip and pin ended the pass (for the diagnosis) and returns `code`.
    int fail(int code, int pin = 0) const {
        *m_failure = {m_chip, pin, pin > 0 ? m_pinNet[pin - 1] : kNoNet};
        return code;
    }

  private:
    int m_chip;
    const int* m_pinNet;
    const int* m_value;
    int* m_driver;
    PassChanges* m_changes;
    EvalFailure* m_failure;
};

#define VELKOR_DRIVE(pins, pin, level)                                                             \
    do {                                                                                           \
        const int result_ = (pins).drive((pin), (level));                                          \
        if (result_ != evalresult::kDone) return result_;                                          \
    } while (false)

bool gateOutput(GateFunction f, const ChipPins& pins, const PinList& inputs) {
    switch (f) {
    case GateFunction::Nand:
    case GateFunction::And: {
        bool all = true;
        for (int pin : inputs)
            all = all && pins.high(pin);
        return f == GateFunction::Nand ? !all : all;
    }
    case GateFunction::Nor:
    case GateFunction::Or: {
        bool any = false;
        for (int pin : inputs)
            any = any || pins.high(pin);
        return f == GateFunction::Nor ? !any : any;
    }
    case GateFunction::Xor: return pins.high(inputs.pins[0]) != pins.high(inputs.pins[1]);
    case GateFunction::Not: return !pins.high(inputs.pins[0]);
    case GateFunction::None: break;
    }
    return false;
}

int evaluateGates(const ChipKindInfo& info, const ChipPins& pins) {
    for (int g = 0; g < info.gateCount; ++g) {
        const GateRole& gate = info.gates[static_cast<std::size_t>(g)];
        if (!pins.connected(gate.output)) continue;
        VELKOR_DRIVE(pins, gate.output, gateOutput(info.gate, pins, gate.inputs));
    }
    return evalresult::kDone;
}

int evaluate74125(const ChipPins& pins) {
    for (const Buffer125Section& s : kBuffer125Pins)
        if (pins.raw(s.enable) == 0) VELKOR_DRIVE(pins, s.output, pins.high(s.data));
    return evalresult::kDone;
}

int evaluate74138(const ChipPins& pins) {
    const Decoder138Pins& p = kDecoder138Pins;
    const bool enabled = pins.raw(p.g2a) != 1 && pins.raw(p.g2b) != 1 && pins.raw(p.g1) != 0;
    const int selected = pins.bit(p.a) + 2 * pins.bit(p.b) + 4 * pins.bit(p.c);
    for (int y = 0; y < 8; ++y)
        VELKOR_DRIVE(pins, p.outputs[static_cast<std::size_t>(y)], !(enabled && y == selected));
    return evalresult::kDone;
}

int evaluate74151(const ChipPins& pins) {
    const Mux151Pins& p = kMux151Pins;
    bool y = false;
    if (pins.raw(p.strobe) != 1) {
        const int s = pins.bit(p.a) + 2 * pins.bit(p.b) + 4 * pins.bit(p.c);
        y = pins.high(p.data[static_cast<std::size_t>(s)]);
    }
    VELKOR_DRIVE(pins, p.y, y);
    VELKOR_DRIVE(pins, p.w, !y);
    return evalresult::kDone;
}

int evaluate74153(const ChipPins& pins) {
    const Mux153Pins& p = kMux153Pins;
    const int s = pins.bit(p.a) + 2 * pins.bit(p.b);
    for (const Mux153Section& section : p.sections) {
        const bool out =
            pins.raw(section.strobe) != 1 && pins.high(section.data[static_cast<std::size_t>(s)]);
        VELKOR_DRIVE(pins, section.output, out);
    }
    return evalresult::kDone;
}

int evaluate74164(const ChipPins& pins, int& state) {
    const Shift164Pins& p = kShift164Pins;
    constexpr int kClockWasHigh = 0x100;
    if (pins.raw(p.clear) == 0) {
        state = 0;
    } else if (pins.raw(p.clock) == 0) {
        state &= ~kClockWasHigh;
        return evalresult::kDone;
    } else if (pins.raw(p.clock) == 1 && (state & kClockWasHigh) == 0) {
        const int serial = pins.high(p.a) && pins.high(p.b) ? 1 : 0;
        state = ((state << 1) & 0xFE) | serial;
    } else {
        return evalresult::kDone;
    }
    for (int q = 0; q < 8; ++q)
        VELKOR_DRIVE(pins, p.outputs[static_cast<std::size_t>(q)], ((state >> q) & 1) != 0);
    if (pins.raw(p.clear) != 0) state |= kClockWasHigh;
    return evalresult::kDone;
}

int evaluate74148(const ChipPins& pins) {
    const Encoder148Pins& p = kEncoder148Pins;
    bool a2 = true, a1 = true, a0 = true, gs = true, eo = true;
    if (pins.raw(p.enable) != 1) {
        int highest = -1;
        for (int i = 7; i >= 0 && highest < 0; --i)
            if (pins.raw(p.inputs[static_cast<std::size_t>(i)]) == 0) highest = i;
        if (highest < 0) {
            eo = false;
        } else {
            const int code = 7 - highest;
            a2 = (code & 4) != 0;
            a1 = (code & 2) != 0;
            a0 = (code & 1) != 0;
            gs = false;
        }
    }
    VELKOR_DRIVE(pins, p.a2, a2);
    VELKOR_DRIVE(pins, p.a1, a1);
    VELKOR_DRIVE(pins, p.a0, a0);
    VELKOR_DRIVE(pins, p.gs, gs);
    VELKOR_DRIVE(pins, p.eo, eo);
    return evalresult::kDone;
}

// The latch loads and drives per connected output, in the order Q1..Q8, so a
// Q fed back to a D is seen by the outputs after it within the same pass.
int evaluate74573(const ChipPins& pins, int& state) {
    const Latch573Pins& p = kLatch573Pins;
    for (int q = 0; q < 8; ++q) {
        const int out = p.outputs[static_cast<std::size_t>(q)];
        if (!pins.connected(out)) continue;
        if (pins.raw(p.latchEnable) == 1) {
            int byte = 0;
            for (int d = 0; d < 8; ++d)
                byte |= pins.bit(p.data[static_cast<std::size_t>(d)]) << d;
            state = byte;
        }
        if (pins.raw(p.outputEnable) == 1) return evalresult::kDone;
        VELKOR_DRIVE(pins, out, ((state >> q) & 1) != 0);
    }
    return evalresult::kDone;
}

int evaluate6264(const ChipPins& pins, PlacedChip& chip, long long& changes) {
    std::vector<std::uint8_t>& ram = chip.chipRam;
    const Ram6264Pins& p = kRam6264Pins;
    if (pins.raw(p.chipSelectLow) == 1 || pins.raw(p.chipSelectHigh) == 0) return evalresult::kDone;
    const int oe = pins.raw(p.outputEnable);
    const int we = pins.raw(p.writeEnable);
    if (oe == 1 && we == 1) return evalresult::kDone;
    if (oe == 0 && we == 0) return pins.fail(pins.chip());
    int address = 0;
    for (int i = 0; i < 13; ++i)
        address += pins.raw(p.address[static_cast<std::size_t>(i)]) * (1 << i);
    if (address < 0 || address >= kRamSize) return pins.fail(evalresult::kAddressRange);
    if (ram.size() < kRamSize) return pins.fail(pins.chip());
    std::uint8_t& cell = ram[static_cast<std::size_t>(address)];
    if (we == 0) {
        chip.lastWrite = address;
        int byte = 0;
        for (int d = 0; d < 8; ++d)
            byte |= pins.bit(p.data[static_cast<std::size_t>(d)]) << d;
        if (cell != byte) {
            cell = static_cast<std::uint8_t>(byte);
            ++changes;
        }
        return evalresult::kDone;
    }
    for (int d = 0; d < 8; ++d)
        VELKOR_DRIVE(pins, p.data[static_cast<std::size_t>(d)], ((cell >> d) & 1) != 0);
    return evalresult::kDone;
}

#undef VELKOR_DRIVE

} // namespace

bool BoardSimulation::chipIsLive(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < m_nets.chipKindAtBuild.size() && m_board.chips[i].kind == m_nets.chipKindAtBuild[i];
}

int BoardSimulation::evaluateChips() {
    const int count = std::min(m_board.chipCount(), static_cast<int>(m_nets.chipPinNet.size()));
    int* value = m_nets.netValue.data();
    int* driver = m_nets.netDriver.data();
    // Outputs are set through the pass log, which the caller has started.
    // The tables are read through locals: the stores of the pass could alias
    // them for the compiler and force reloads for every chip.
    PlacedChip* chips = m_board.chips.data();
    const int* kindAtBuild = m_nets.chipKindAtBuild.data();
    const int built = static_cast<int>(m_nets.chipKindAtBuild.size());
    const auto* pinNets = m_nets.chipPinNet.data();
    for (int i = 0; i < count; ++i) {
        PlacedChip& chip = chips[i];
        if (i >= built || chip.kind != kindAtBuild[i]) continue; // not live: see chipIsLive
        if (!isKnownKind(chip.kind)) {
            m_failure = {i, 0, kNoNet};
            return evalresult::kUnknownKind;
        }
        const ChipPins pins(i, pinNets[i], value, driver, m_passChanges, m_failure);
        const ChipKindInfo& info = chipKind(chip.kind);
        int result = evalresult::kDone;
        switch (info.family) {
        case ChipFamily::Gate: result = evaluateGates(info, pins); break;
        case ChipFamily::Buffer125: result = evaluate74125(pins); break;
        case ChipFamily::Decoder138: result = evaluate74138(pins); break;
        case ChipFamily::Mux151: result = evaluate74151(pins); break;
        case ChipFamily::Mux153: result = evaluate74153(pins); break;
        case ChipFamily::Shift164: result = evaluate74164(pins, chip.state); break;
        case ChipFamily::Encoder148: result = evaluate74148(pins); break;
        case ChipFamily::Latch573: result = evaluate74573(pins, chip.state); break;
        case ChipFamily::Ram6264: result = evaluate6264(pins, chip, m_ramChanges); break;
        }
        if (result != evalresult::kDone) return result;
    }
    return evalresult::kDone;
}

} // namespace velkor
