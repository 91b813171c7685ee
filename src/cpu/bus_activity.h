#pragma once

#include "cpu/bus_phase_names.h"

#include <cstdint>

namespace velkor {

/// What the CPU side is doing while the board settles, kept up to date for a
/// bus recorder. The simulator writes it only while one is attached
/// (`Simulator::setBusActivity`), so without a recorder nothing is written.
struct BusActivity {
    /// Instructions executed before the current one (the simulator's count).
    std::uint64_t instruction = 0;
    /// Code line of the current instruction, -1 before the first one.
    int line = -1;
    /// Name of the bus phase or other bus action in progress ("" outside).
    const char* phase = "";
    /// Counts CPU resets: a recorder starts a new recording when it changes.
    std::uint32_t resets = 0;
};

/// Names the bus action of a scope in a BusActivity (if there is one) and
/// clears the name when the scope ends.
class BusActionScope {
  public:
    BusActionScope(BusActivity* activity, const char* name) : m_activity(activity) {
        if (m_activity != nullptr) m_activity->phase = name;
    }
    ~BusActionScope() {
        if (m_activity != nullptr) m_activity->phase = "";
    }
    BusActionScope(const BusActionScope&) = delete;
    BusActionScope& operator=(const BusActionScope&) = delete;

  private:
    BusActivity* m_activity;
};

} // namespace velkor
