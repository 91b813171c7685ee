#pragma once

// The names of the bus phases and of the CPU's other bus actions: one set of
// texts for the status line while a cycle is stepped, the labels of a
// recording's samples and the phase a diagnosis of a board error names.

namespace velkor {

/// Phases of a bus cycle. While stepping, the status line shows the name of
/// the phase the next Step performs; a phase that runs is named by the same
/// text (the first by `kSettingAddress`).
namespace busphase {
inline constexpr const char* kSettingAddress = "Setting address";
inline constexpr const char* kSettingData = "Setting data";
inline constexpr const char* kMemoryWriteCommand = "Setting command MW = 0";
inline constexpr const char* kIoWriteCommand = "Setting command IOW = 0";
inline constexpr const char* kMemoryReadCommand = "Setting command MR = 0";
inline constexpr const char* kIoReadCommand = "Setting command IOR = 0";
inline constexpr const char* kWaitingForReady = "Waiting for RDY = 1";
inline constexpr const char* kReadingData = "Reading data";
inline constexpr const char* kCommandCancel = "Command cancel";
inline constexpr const char* kAddressAndDataCancel = "Address and data cancel";
inline constexpr const char* kAddressCancel = "Address cancel";
} // namespace busphase

/// Bus actions outside a bus cycle.
namespace busaction {
inline constexpr const char* kReset = "CPU reset";
inline constexpr const char* kInterruptTest = "Interrupt test";
inline constexpr const char* kInterruptAcknowledge = "Interrupt acknowledge";
inline constexpr const char* kKeypadIdle = "Idle address";
inline constexpr const char* kActivation = "Window activation";
} // namespace busaction

} // namespace velkor
