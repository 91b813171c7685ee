#pragma once

#include "cpu/execute_result.h"

#include <cstdint>

namespace velkor {

/// Which command lines a bus cycle uses: MW/MR for memory, IW/IR for input/output.
enum class BusSpace { MemorySpace, IoSpace };

/// The bus cycles that memory and input/output instructions run on the board.
/// In micro-step mode each call runs only the next phase of the cycle.
class BusCycles {
  public:
    virtual ~BusCycles() = default;

    /// Runs a write cycle (or its next phase) of `value` to `address`; returns
    /// `NextLine` when done, `BoardError` when the board failed.
    virtual int WriteCycle(int address, std::uint8_t value, BusSpace space) = 0;
    /// Runs a read cycle (or its next phase) at `address`; the phase that reads the
    /// data bus stores the byte in `target`. Returns `NextLine` or `BoardError`.
    virtual int ReadCycle(int address, std::uint8_t& target, BusSpace space) = 0;
};

/// The key and display services that SCALL reaches.
class CpuServices {
  public:
    virtual ~CpuServices() = default;

    /// Shows the character with this code on the text display.
    virtual void DisplayChar(std::uint8_t code) = 0;
    /// Waits until a key is typed on the computer keyboard and returns its code.
    virtual int WaitForKey() = 0;
    /// True when a key of the computer keyboard is held down at this moment.
    virtual bool KeyHeldTest() = 0;
};

} // namespace velkor
