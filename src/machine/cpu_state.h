#pragma once

#include <array>
#include <cstdint>

namespace velkor {

/// Bit of the flags byte F that holds Z (zero).
inline constexpr std::uint8_t kFlagZ = 2;
/// Bit of the flags byte F that holds CY (carry).
inline constexpr std::uint8_t kFlagCY = 4;

/// Registers and private memories of the emulated processor.
///
/// The program counter indexes the compiled code lines, not bytes. The stack,
/// DataMemory and ByteTable are inside the processor and never appear on the bus.
struct CpuState {
    std::uint8_t A = 0, B = 0, C = 0, D = 0;
    std::uint8_t F = 0;  ///< bit 1 = Z, bit 2 = CY; other bits only via POP F
    std::uint8_t IE = 0; ///< interrupt enable, 0 or 1
    int PC = 0;          ///< index of the code line being executed
    int SP = 0;          ///< 0..65535, next free byte of StackMemory; the stack grows down
    int MP = 0;          ///< 0..65535, bus address for SMR and LMR

    std::array<std::uint8_t, 65536> StackMemory{};
    std::array<std::uint8_t, 256> DataMemory{};
    std::array<std::uint8_t, 256> ByteTable{}; ///< filled by BYTE directives, read by MMR
    int ByteCount = 0;                         ///< bytes appended by BYTE in this assembly

    bool eitPending = false; ///< EIT executed; IE becomes 1 when the next instruction starts
    int busPhase = 0;        ///< micro-step phase of a stepped bus instruction, 0 = none

    bool flag(std::uint8_t bit) const { return (F & bit) != 0; }
    void setFlag(std::uint8_t bit, bool on) {
        F = static_cast<std::uint8_t>(on ? (F | bit) : (F & ~bit));
    }
};

} // namespace velkor
