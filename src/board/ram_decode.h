#pragma once

// Where the CPU finds the cells of a U6264B: which address bus line reaches
// each address pin, and which values of the other lines select the chip in a
// memory read, found by reading cycles on a copy of the board built on the
// side. The simulation itself is never touched.

#include "board/board_simulation.h"
#include "machine/options.h"
#include "machine/quiet_host.h"

#include <array>
#include <memory>
#include <optional>

namespace velkor {

/// The CPU memory addresses a U6264B answers to.
struct RamAddressMap {
    /// Per address pin A0..A12: the address bus bit on its net, or kTiedLow /
    /// kTiedHigh for a pin on GND or +5V.
    std::array<int, 13> cpuBit{};
    static constexpr int kTiedLow = -1;
    static constexpr int kTiedHigh = -2;
    /// The lowest CPU address at which a memory read reaches cell 0 (the
    /// address lines of the pins at 0).
    int base = 0;
    /// How many further such addresses there are (an incomplete decode).
    int mirrors = 0;

    /// The lowest CPU address of cell `cell` (0..8191), -1 when the CPU
    /// reaches no address that selects it.
    int cpuAddress(int cell) const;
};

/// The map of U6264B chip `chip` of the simulation's board as it is now;
/// nothing when the board does not build, an address pin is not wired
/// straight to the address bus or a supply, or no memory read selects the
/// chip. A copy is built and probed only when the board has changed.
class RamAddressProbe {
  public:
    /// Most address lines left over for the chip select: their values are tried one by one.
    static constexpr int kMaxDecodeLines = 10;

    const std::optional<RamAddressMap>& of(const BoardSimulation& simulation, int chip);

  private:
    QuietHost m_host;
    Options m_options;
    std::unique_ptr<BoardSimulation> m_copy;
    int m_chip = -1;
    std::optional<RamAddressMap> m_map;
};

} // namespace velkor
