#pragma once

#include "board/diagnosis.h"
#include "headless/report.h"

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

struct Board;
class SampleListener;

/// A keypad key held down from instruction `from` through instruction `to`
/// (instructions counted from 1).
struct KeypadPress {
    int key = 0;            ///< 0..15
    std::uint64_t from = 1; ///< first instruction during which the key is held
    std::uint64_t to = 1;   ///< last one
};

/// Bytes of one U6264B's store, from `address` on. `chip` counts the RAM chips
/// of the board in placement order from 1, so a board's first RAM is chip 1.
struct RamBytes {
    int chip = 1;
    int address = 0; ///< 0..8191, the chip's own address (A0..A12)
    std::vector<std::uint8_t> bytes;
};

/// What one headless run does: the program, the board it runs on, the limits
/// and the scripted input.
struct RunSetup {
    std::vector<std::string> rows;     ///< program rows as the editor holds them
    std::optional<std::string> scheme; ///< scheme file loaded before the run
    const Board* board = nullptr;      ///< or a board copied in (when no scheme)
    std::vector<RamBytes> ram;         ///< RAM contents put in after the board
    std::uint64_t maxSteps = std::numeric_limits<std::uint64_t>::max();
    std::optional<double> timeout; ///< seconds; acts as Stop
    bool async = false;            ///< asynchronous bus (waits for RY)
    bool intChange = false;        ///< interrupts on a rising IT instead of the level
    std::string keys;              ///< codes that successive SCALL key calls read
    std::vector<KeypadPress> presses;
    /// Records the buses into this file (.vcd, .json or .csv) when set.
    std::optional<std::string> trace;
    /// Board contacts recorded beside the buses (at most 8; see watch_points.h).
    std::vector<std::string> watch;
    /// Told about every bus sample of the run as it is recorded; the buses are
    /// recorded for it also without a trace file. Null: no recording for it.
    SampleListener* busListener = nullptr;
};

/// One message box the run showed.
struct RunMessage {
    std::string caption;
    std::string text;
};

/// Everything a headless run reports.
struct RunReport {
    /// end, syntax-error, board-error, runtime-error, step-limit, timeout,
    /// scheme-error (the scheme could not be loaded; nothing ran),
    /// ram-error (a RAM content names a chip the board does not have) or
    /// usage-error (a watch point names no contact of the board, or the trace
    /// file cannot be written; nothing ran).
    std::string result;
    int exitStatus = 0;
    int A = 0, B = 0, C = 0, D = 0, F = 0, IE = 0, PC = 0, SP = 0, MP = 0;
    int CY = 0, Z = 0;
    std::uint64_t steps = 0;
    std::vector<std::string> segments; ///< lit segments a..h of the four displays
    std::vector<std::string> display;  ///< display lines (Latin-1 bytes)
    std::vector<RunMessage> messages;
    /// What each board error was about: chip, pin, net, row and bus phase.
    std::vector<Diagnosis> diagnoses;
    std::vector<std::vector<std::uint8_t>> rams; ///< each U6264B's store after the run
    /// Why the setup could not be used (result "usage-error": a watch point
    /// the board does not have, a trace file that cannot be written) or why
    /// the trace file was not written after the run.
    std::string setupError;
    std::string traceError;

    /// The register (A B C D F IE PC SP MP) or flag (CY Z) called `name`, if any.
    std::optional<int> value(const std::string& name) const;
};

/// Runs a program headless on the same core as the window, in the window's
/// order: start-up, the board (scheme load or copy), RAM contents, then the Run
/// command. Message boxes are collected in the report and, if `messageLog` is
/// given, printed there as `Caption: text`. Each call has a simulator of its
/// own, so calls on different threads do not interfere.
RunReport runHeadless(const RunSetup& setup, std::ostream* messageLog = nullptr);

/// Reads a whole regular file of at most `maxBytes`; nullopt for anything
/// else (missing, a directory, a device or pipe, too large, unreadable).
std::optional<std::string> readRegularFile(const std::string& path,
                                           std::uintmax_t maxBytes = 16u << 20);

} // namespace velkor
