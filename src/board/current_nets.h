#pragma once

#include "board/board_simulation.h"
#include "machine/options.h"
#include "machine/quiet_host.h"

#include <cstdint>
#include <memory>

namespace velkor {

/// The nets of the board as it is now, for looking at it (net highlight, pin
/// tooltips, flashing a problem). A simulation builds its nets only when a
/// program starts or a scheme loads, so after an edit they describe the board
/// as it was. Then a copy of the board is built and settled on the side, with
/// the simulation's bus and keypad and a host that shows nothing; the
/// simulation itself, its messages and its marks are never touched.
class CurrentNets {
  public:
    /// `simulation` itself while its nets are those of its board; else the
    /// copy, built again only when the board or the simulation's nets change.
    const BoardSimulation& of(const BoardSimulation& simulation);

  private:
    QuietHost m_host;
    Options m_options;
    std::unique_ptr<BoardSimulation> m_copy;
    const BoardSimulation* m_source = nullptr;
    std::uint64_t m_sourceEpoch = 0; ///< the source's netEpoch when the copy was built
};

} // namespace velkor
