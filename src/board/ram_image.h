#pragma once

// The content of a U6264B as people look at it and move it around: the hex
// dump of the RAM view, the parsing of an edited cell, and the store as a raw
// binary file. Edits themselves go through BoardSimulation::setRamByte and
// loadRam, so the simulation knows its RAM changed.

#include "board/board.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

/// Bytes in one row of the hex dump, and rows in the dump of a whole store.
inline constexpr int kDumpBytesPerRow = 16;
inline constexpr int kDumpRows = kRamSize / kDumpBytesPerRow;

/// Indices of the board's U6264B chips (with a whole store), in placement order.
std::vector<int> ramChipIndices(const Board& board);

/// The address of dump row `row` as four hexadecimal digits ("01F0").
std::string dumpAddress(int row);
/// A byte as two upper-case hexadecimal digits ("A5").
std::string dumpByte(std::uint8_t value);
/// The text column of a dump row: printable ASCII as it is, every other byte
/// as '.'. `ram` must hold kRamSize bytes.
std::string dumpText(const std::vector<std::uint8_t>& ram, int row);
/// A whole dump row: address, the 16 bytes, the text ("0010  5A B7 ...  Z...").
std::string dumpLine(const std::vector<std::uint8_t>& ram, int row);

/// The byte an edited cell asks for: one or two hexadecimal digits, with an
/// optional "0x" and blanks around; nothing for any other text.
std::optional<std::uint8_t> parseDumpByte(std::string_view text);

/// The dump rows whose bytes differ between two stores of kRamSize bytes.
std::vector<int> changedDumpRows(const std::vector<std::uint8_t>& before,
                                 const std::vector<std::uint8_t>& after);

/// A RAM image read from a file: the bytes, or why there are none.
struct RamImage {
    std::vector<std::uint8_t> bytes; ///< kRamSize bytes when read
    std::string error;               ///< empty when read
};

/// Reads a raw image of a store: a regular file of exactly kRamSize bytes.
/// Folders, devices, unreadable files and files of any other size are refused
/// with the reason in words, before anything is changed.
RamImage readRamImage(const std::string& path);
/// Writes `bytes` as a raw image (never leaving a half-written file). Empty
/// on success, else why it failed.
std::string writeRamImage(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace velkor
