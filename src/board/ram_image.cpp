/*
 * Formats a U6264B store as a hex dump of 16-byte rows, parses an edited cell, and lists the rows
 * that differ between two stores. It also reads and writes raw image files of exactly kRamSize
 * bytes. The two BoardSimulation edits change one byte or the whole store of a RAM chip. Both
 * clear m_atFixedPoint, so the next settle runs instead of being skipped. Any chip that is not
 * RAM, or whose store is not kRamSize bytes, is refused with result 1.
 */
#include "board/ram_image.h"

#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "machine/file_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velkor {

namespace {

std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A RAM chip counts only with a whole store, so every index into chipRam below stays in range.
bool isRam(const Board& board, int chip) {
    return chip >= 0 && chip < board.chipCount() && board.chips[idx(chip)].kind == kRamKind &&
           board.chips[idx(chip)].chipRam.size() == kRamSize;
}

} // namespace

std::vector<int> ramChipIndices(const Board& board) {
    std::vector<int> chips;
    for (int i = 0; i < board.chipCount(); ++i)
        if (isRam(board, i)) chips.push_back(i);
    return chips;
}

std::string dumpAddress(int row) {
    char text[8];
    // The mask keeps the address to four digits. Row 31 gives 31 * 16 = 496, printed as "01F0".
    std::snprintf(text, sizeof text, "%04X", (row * kDumpBytesPerRow) & 0xFFFF);
    return text;
}

std::string dumpByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // High nibble first, so 0xA5 gives 'A' then '5'.
    return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string dumpText(const std::vector<std::uint8_t>& ram, int row) {
    std::string text;
    for (int i = 0; i < kDumpBytesPerRow; ++i) {
        const std::uint8_t b = ram[idx(row * kDumpBytesPerRow + i)];
        // Only 0x20..0x7E are shown as themselves, which keeps control bytes and bytes above 0x7E
        // out of the text column.
        text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
    }
    return text;
}

std::string dumpLine(const std::vector<std::uint8_t>& ram, int row) {
    std::string line = dumpAddress(row) + " ";
    for (int i = 0; i < kDumpBytesPerRow; ++i)
        line += " " + dumpByte(ram[idx(row * kDumpBytesPerRow + i)]);
    return line + "  " + dumpText(ram, row);
}

std::optional<std::uint8_t> parseDumpByte(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // "0x" is dropped only when something follows it. So "0xA5" parses as 165, while "0x" alone
    // fails on 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Three or more digits are refused rather than cut, so "100" gives nothing.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

std::vector<int> changedDumpRows(const std::vector<std::uint8_t>& before,
                                 const std::vector<std::uint8_t>& after) {
    std::vector<int> rows;
    // Stores of a wrong size cannot be compared row by row, so every row counts as changed.
    if (before.size() != kRamSize || after.size() != kRamSize) {
        for (int row = 0; row < kDumpRows; ++row)
            rows.push_back(row);
        return rows;
    }
    for (int row = 0; row < kDumpRows; ++row) {
        const std::size_t at = idx(row * kDumpBytesPerRow);
        if (!std::equal(before.begin() + static_cast<std::ptrdiff_t>(at),
                        before.begin() + static_cast<std::ptrdiff_t>(at + kDumpBytesPerRow),
                        after.begin() + static_cast<std::ptrdiff_t>(at)))
            rows.push_back(row);
    }
    return rows;
}

RamImage readRamImage(const std::string& path) {
    RamImage image;
    std::string bytes;
    const std::string size = std::to_string(kRamSize);
    // readFileUpTo reads at most kRamSize bytes; a longer file reports TooLarge instead.
    switch (readFileUpTo(path, kRamSize, bytes)) {
    case FileReadResult::NotRead:
        image.error = "Cannot open \"" + path + "\": it is not a readable regular file.";
        return image;
    case FileReadResult::TooLarge: {
        std::error_code failure;
        // The error_code overload of file_size does not throw; if it fails, the message says
        // "holds more" instead of a length.
        const auto length = std::filesystem::file_size(path, failure);
        image.error = "Cannot load \"" + path + "\": a RAM image holds exactly " + size +
                      " bytes, this file " +
                      (failure ? std::string("holds more") : std::to_string(length)) + ".";
        return image;
    }
    case FileReadResult::Read: break;
    }
    // A file that was read but is shorter than kRamSize ends here.
    if (bytes.size() != kRamSize) {
        image.error = "Cannot load \"" + path + "\": a RAM image holds exactly " + size +
                      " bytes, this file " + std::to_string(bytes.size()) + ".";
        return image;
    }
    // `bytes` stays empty on every error path, so callers can test either field.
    image.bytes.assign(bytes.begin(), bytes.end());
    return image;
}

std::string writeRamImage(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::error_code failure = saveFileContents(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The empty string means success, matching RamImage::error.
    return failure ? "Cannot write \"" + path + "\": " + failure.message() : std::string();
}

// Edits bypass the bus, so the settle that would have been skipped as a
// repeat must run: a RAM with its outputs enabled now drives another byte.
int BoardSimulation::setRamByte(int chip, int address, std::uint8_t value) {
    if (!isRam(m_board, chip) || address < 0 || address >= kRamSize) return 1;
    PlacedChip& c = m_board.chips[idx(chip)];
    c.chipRam[idx(address)] = value;
    // Records the edited address as the last write; loadRam clears it to -1, since a whole load
    // has no single last address.
    c.lastWrite = address;
    m_atFixedPoint = false;
    return 0;
}

int BoardSimulation::loadRam(int chip, const std::vector<std::uint8_t>& bytes) {
    if (!isRam(m_board, chip) || bytes.size() != kRamSize) return 1;
    PlacedChip& c = m_board.chips[idx(chip)];
    // Replaces the whole store. The size was checked above, so chipRam keeps kRamSize bytes.
    c.chipRam = bytes;
    c.lastWrite = -1;
    m_atFixedPoint = false;
    return 0;
}

} // namespace velkor
