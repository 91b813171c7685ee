#pragma once

#include "cpu/bus_interfaces.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace velkor::testing {

/// BusCycles that records every cycle call. Reads store `readValue` in the target
/// and every call returns `result`.
class FakeBus : public BusCycles {
  public:
    struct Cycle {
        bool write;
        int address;
        std::uint8_t value; ///< data written, or the target's value before the read
        BusSpace space;
    };

    std::vector<Cycle> cycles;  ///< every call, in order
    std::uint8_t readValue = 0; ///< byte a read cycle delivers
    int result = -1;            ///< what every call returns (NextLine)

    int WriteCycle(int address, std::uint8_t value, BusSpace space) override {
        cycles.push_back({true, address, value, space});
        return result;
    }
    int ReadCycle(int address, std::uint8_t& target, BusSpace space) override {
        cycles.push_back({false, address, target, space});
        target = readValue;
        return result;
    }
};

/// CpuServices that records displayed characters and answers key requests from
/// `keys` (0 when empty) and the key-held test from `keyHeld`.
class FakeServices : public CpuServices {
  public:
    std::vector<int> displayed; ///< every character code shown, in order
    std::deque<int> keys;       ///< codes WaitForKey returns, in order
    bool keyHeld = false;       ///< answer of KeyHeldTest
    int waitCalls = 0;          ///< WaitForKey calls

    void DisplayChar(std::uint8_t code) override { displayed.push_back(code); }
    int WaitForKey() override {
        ++waitCalls;
        if (keys.empty()) return 0;
        const int key = keys.front();
        keys.pop_front();
        return key;
    }
    bool KeyHeldTest() override { return keyHeld; }
};

} // namespace velkor::testing
