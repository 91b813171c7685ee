/*
 * Finds the CPU addresses at which a U6264B answers, by probing a private copy of the board.
 * RamAddressProbe::of copies the board and keypad into its own BoardSimulation and hands it to
 * probe. probe builds the copy's nets and maps each address pin A0..A12 to a header address line
 * or a supply. It then runs a memory read for every combination of the remaining lines, noting the
 * lowest one that selects the chip and how many others also do. RamAddressMap::cpuAddress turns a
 * cell number into a CPU address using that map.
 */
#include "board/ram_decode.h"

#include "board/chip_catalogue.h"

#include <algorithm>

namespace velkor {

// Bit i of `cell` is the value pin Ai must see. For example, with cpuBit[0] == kTiedHigh, every
// even cell returns -1, because pin A0 is always held at 1.
int RamAddressMap::cpuAddress(int cell) const {
    int address = base;
    int set = 0; // bus bits already given a value by a pin
    for (std::size_t i = 0; i < cpuBit.size(); ++i) {
        const int value = (cell >> i) & 1;
        const int bit = cpuBit[i];
        if (bit == kTiedLow || bit == kTiedHigh) {
            if (value != (bit == kTiedHigh ? 1 : 0)) return -1;
            continue;
        }
        if ((set >> bit) & 1) {
            if (((address >> bit) & 1) != value) return -1; // two pins on one line
            continue;
        }
        set |= 1 << bit;
        // `base` has zeros on every line a pin uses, so OR-ing the pin's value in sets that line
        // exactly.
        address |= value << bit;
    }
    return address;
}

namespace {

std::optional<RamAddressMap> probe(BoardSimulation& copy, int chip) {
    // Without a successful build there are no nets to read, so no map is returned.
    if (copy.buildAndCheckBoard() != 0) return std::nullopt;
    const BoardNets& nets = copy.nets();
    if (chip < 0 || chip >= copy.board().chipCount() ||
        copy.board().chips[static_cast<std::size_t>(chip)].kind != kRamKind ||
        static_cast<std::size_t>(chip) >= nets.chipPinNet.size())
        return std::nullopt;
    const auto& pinNet = nets.chipPinNet[static_cast<std::size_t>(chip)];
    auto netOf = [&pinNet](int pin) { return pinNet[static_cast<std::size_t>(pin - 1)]; };

    RamAddressMap map;
    int used = 0;
    for (std::size_t i = 0; i < map.cpuBit.size(); ++i) {
        const int net = netOf(kRam6264Pins.address[i]);
        int bit = RamAddressMap::kTiedLow;
        if (net == kVccNet) {
            bit = RamAddressMap::kTiedHigh;
        } else if (net != kGndNet) {
            const auto& lines = nets.headerNets.address; // index 15 - b = line Ab
            const auto line = std::find(lines.begin(), lines.end(), net);
            if (net == kNoNet || line == lines.end()) return std::nullopt;
            bit = 15 - static_cast<int>(line - lines.begin());
        }
        map.cpuBit[i] = bit;
        // Tied pins add no bit, so their lines are not counted as used.
        if (bit >= 0) used |= 1 << bit;
    }
    std::vector<int> decode; // the other address lines
    for (int b = 0; b < 16; ++b)
        if (((used >> b) & 1) == 0) decode.push_back(b);
    // Each decode line doubles the cycles tried: ten lines already mean 1024 memory reads.
    if (static_cast<int>(decode.size()) > RamAddressProbe::kMaxDecodeLines) return std::nullopt;

    // A pin whose net lies outside the table reads as -1, which fails every select test below.
    auto level = [&copy, &netOf](int pin) {
        const int net = netOf(pin);
        return net >= 0 && net < copy.nets().netCount()
                   ? copy.nets().netValue[static_cast<std::size_t>(net)]
                   : -1;
    };
    int found = 0;
    for (int combo = 0; combo < (1 << decode.size()); ++combo) {
        int address = 0;
        for (std::size_t k = 0; k < decode.size(); ++k)
            address |= ((combo >> k) & 1) << decode[k];
        // Every combination starts from an idle bus, then sets the address, then enters a memory
        // read. A read that fails to settle is skipped, not counted.
        copy.setBusControl(kControlIdle);
        copy.setBusAddress(address);
        if (copy.setBusControl(kControlMemoryRead) != 0) continue;
        const bool selected = level(kRam6264Pins.chipSelectLow) == 0 &&
                              level(kRam6264Pins.chipSelectHigh) == 1 &&
                              level(kRam6264Pins.outputEnable) == 0;
        if (!selected) continue;
        // The decode lines ascend, so counting `combo` upward visits addresses in rising order,
        // and the first hit is the lowest base.
        if (found++ == 0) map.base = address;
    }
    // Leaves the copy idle, as `of` sets it before the build.
    copy.setBusControl(kControlIdle);
    if (found == 0) return std::nullopt;
    map.mirrors = found - 1;
    return map;
}

} // namespace

const std::optional<RamAddressMap>& RamAddressProbe::of(const BoardSimulation& simulation,
                                                        int chip) {
    // The cached map is reused while the same chip is asked for and the copy reports its nets
    // built from the current board.
    if (m_copy && m_chip == chip && m_copy->netsBuiltFrom(simulation.board())) return m_map;
    m_options = simulation.options();
    m_copy = std::make_unique<BoardSimulation>(m_host, m_options);
    m_copy->board() = simulation.board();
    m_copy->keypad() = simulation.keypad();
    m_copy->bus().busControl = kControlIdle; // the build starts from an idle bus
    m_chip = chip;
    m_map = probe(*m_copy, chip);
    return m_map;
}

} // namespace velkor
