#pragma once

// What the CPU side and the board agree on about the bus: the control words
// the CPU puts on it, the bits it reads back, the order of the control header's
// lines with their names, and the codes that say who drives a net. Both sides
// read these from here so that neither can drift from the other.

#include <array>

namespace velkor {

/// Control words of the bus (bit 0 MW, 1 MR, 2 IW, 3 IR, 4 IA; a 0 bit is active).
inline constexpr int kControlIdle = 31;
inline constexpr int kControlMemoryWrite = 30;
inline constexpr int kControlMemoryRead = 29;
inline constexpr int kControlIoWrite = 27;
inline constexpr int kControlIoRead = 23;
inline constexpr int kControlAcknowledge = 15;

/// Bits of `readBusData()`: the data byte in bits 0-7 and the status lines above it.
inline constexpr int kBusDataMask = 0xFF;
inline constexpr int kBusIT = 1 << 8;
inline constexpr int kBusBQ = 1 << 9;
inline constexpr int kBusRY = 1 << 15;
inline constexpr int kBusBA = 1 << 21;

/// The lines of the control header, left to right. The first five are the
/// CPU's outputs, in the bit order of a control word.
namespace control {
inline constexpr int kMW = 0, kMR = 1, kIW = 2, kIR = 3, kIA = 4, kIT = 5, kRY = 6, kBQ = 7,
                     kBA = 8;
inline constexpr int kLineCount = 9;
/// The board's label of each line, by index.
inline constexpr std::array<const char*, kLineCount> kNames = {"MW", "MR", "IW", "IR", "IA",
                                                               "IT", "RY", "BQ", "BA"};
} // namespace control

/// Who drives a net during a settle. A chip output's code is its chip index
/// plus kPinStride times its pin index, so every code of the CPU is negative
/// and can never equal one of a chip.
namespace driver {
inline constexpr int kNone = -1;
/// Pins a chip's codes are spaced by: the longest package's pin count.
inline constexpr int kPinStride = 28;

constexpr int chipPin(int chip, int pin) {
    return chip + kPinStride * (pin - 1);
}
/// A CPU control output, by control line (kMW .. kIA).
constexpr int cpuControl(int line) {
    return -2 - line;
}
/// A CPU data output, by data contact index (0 = DB7 .. 7 = DB0).
constexpr int cpuData(int contactIndex) {
    return -7 - contactIndex;
}
/// A CPU address output, by address contact index (0 = AB15 .. 15 = AB0).
constexpr int cpuAddress(int contactIndex) {
    return -15 - contactIndex;
}

constexpr bool isChip(int code) {
    return code >= 0;
}
constexpr int chipOf(int code) {
    return code % kPinStride;
}
constexpr int pinOf(int code) {
    return code / kPinStride + 1;
}
/// The control line of a CPU control code, or -1 for any other code.
constexpr int controlLineOf(int code) {
    return code <= cpuControl(control::kMW) && code >= cpuControl(control::kIA) ? -2 - code : -1;
}
/// The data contact index of a CPU data code, or -1 for any other code.
constexpr int dataContactOf(int code) {
    return code <= cpuData(0) && code >= cpuData(7) ? -7 - code : -1;
}
/// The address contact index of a CPU address code, or -1 for any other code.
constexpr int addressContactOf(int code) {
    return code <= cpuAddress(0) && code >= cpuAddress(15) ? -15 - code : -1;
}
} // namespace driver

} // namespace velkor
