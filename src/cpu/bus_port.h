#pragma once

#include "machine/bus_contract.h"

namespace velkor {

/// The CPU side's view of the board's bus coupling: the four bus operations and
/// the data-driving flag. The first three settle the board and return 0, or 1
/// after the board has reported an error.
class BusPort {
  public:
    virtual ~BusPort() = default;

    /// Puts a 16-bit address on AB and settles.
    virtual int setBusAddress(int address) = 0;
    /// Toggles the CPU's driving of DB, puts an 8-bit value on DB and settles.
    virtual int setBusData(int data) = 0;
    /// Sets the five control lines from a control word and settles.
    virtual int setBusControl(int word) = 0;
    /// Data bus in bits 0-7, IT in bit 8, RY in bit 15, as the last settle left them.
    virtual int readBusData() = 0;
    /// Sets whether the CPU drives DB (0 or 1) without settling.
    virtual void setCpuDrivesData(int drives) = 0;
};

} // namespace velkor

namespace velkor {

struct KeypadState;

/// Everything the simulator needs of the breadboard: the bus, building the nets
/// with their checks, and the keypad flags that run control acknowledges.
class BoardControl : public BusPort {
  public:
    /// Empties the board (no chips, no wires).
    virtual void clearBoard() = 0;
    /// Builds the nets, runs the connection checks and settles; 0 = success, 1 =
    /// an error was reported.
    virtual int buildAndCheckBoard() = 0;
    /// The board's keypad, read-only: the board alone changes it, through the
    /// operations below. The reference stays valid as long as the board.
    virtual const KeypadState& keypad() const = 0;
    /// The pending release was seen (or the key is forgotten on a reset): no
    /// event is pending and no key is held any more.
    virtual void keypadAcknowledgeRelease() = 0;
    /// A key press was seen: its event is consumed, the key stays held.
    virtual void keypadAcknowledgePress() = 0;
    /// Releases every key latched in Two Click mode.
    virtual void clearKeypadLatches() = 0;
    /// True when `setBusControl(31)` now would change nothing at all: the bus is
    /// idle, the board has settled on exactly these inputs and the lamps show
    /// them. The run loop then skips interrupt tests that cannot trigger.
    virtual bool idleSettled() const { return false; }
};

} // namespace velkor
