/*
 * Converts program files between bytes and UTF-8 rows, and measures rows for the editor and the
 * assembler. decodeProgramRows splits the bytes at line breaks, keeping valid UTF-8 and
 * re-encoding every other byte as its Latin-1 character, while encodeProgramRows joins rows with
 * CR LF. readProgramFile and writeProgramFile wrap these two around the file store. utf8Sequence
 * is the single decoder shared by decoding, editorLength and the Latin-1 conversions, so they all
 * agree on which bytes are invalid.
 */
#include "machine/program_text.h"

#include "machine/file_store.h"

#include <array>
#include <filesystem>

namespace velkor {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not
// one (overlong forms, surrogates and values above U+10FFFF count as invalid).
// `value` receives the character.
int utf8Sequence(std::string_view bytes, std::size_t i, char32_t& value) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5..FF could only start
    // values above U+10FFFF, so both fall to the else, as does a continuation byte 80..BF used as
    // a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so nothing is read past the end.
    if (i + static_cast<std::size_t>(length) > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    // Indexed by length, this gives the smallest value each length may encode; E0 80 80 decodes to
    // 0, which is below 0x800, so it is refused as overlong.
    constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    const auto smallest = kSmallest[static_cast<std::size_t>(length)];
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The row with each character that has a Latin-1 code as that byte and every
// other character as `beyond` gives it; invalid bytes unchanged.
template <typename Beyond> std::string toLatin1(std::string_view utf8, Beyond beyond) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const int length = utf8Sequence(utf8, i, c);
        if (length == 0) {
            out += utf8[i];
            ++i;
            continue;
        }
        // Code points 0..0xFF are exactly Latin-1, so the value fits in one byte.
        if (c < 0x100) {
            out += static_cast<char>(c);
        } else {
            beyond(out, utf8.substr(i, static_cast<std::size_t>(length)));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace

std::vector<std::string> decodeProgramRows(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> rows;
    std::string row;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char b = bytes[i];
        // CR LF counts as one break: in "a\r\nb" the CR ends row a and the step of 2 skips the LF,
        // so no empty row appears.
        if (b == '\r' || b == '\n') {
            rows.push_back(std::move(row));
            row.clear();
            i += (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2u : 1u;
            continue;
        }
        char32_t c = 0;
        const int length = utf8Sequence(bytes, i, c);
        if (length == 0) {
            // An invalid byte is taken as its Latin-1 value and re-encoded, so a lone byte E9
            // becomes C3 A9 and every row holds valid UTF-8.
            appendUtf8(row, static_cast<unsigned char>(b));
            ++i;
        } else {
            row.append(bytes.substr(i, static_cast<std::size_t>(length)));
            i += static_cast<std::size_t>(length);
        }
    }
    // Only a non-empty remainder becomes a row, so a final line break adds no empty row.
    if (!row.empty()) rows.push_back(std::move(row));
    return rows;
}

std::string encodeProgramRows(const std::vector<std::string>& rows) {
    std::string bytes;
    for (const std::string& row : rows) {
        bytes += row;
        bytes += "\r\n";
    }
    return bytes;
}

bool readProgramFile(const std::string& path, std::vector<std::string>& rows, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Status errors are ignored, so a path that cannot be examined goes on to the read, whose
    // failure supplies the message.
    const fs::file_status status = fs::status(path, ignored);
    // A folder or a device such as /dev/zero is refused before it is opened.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = "Cannot open file " + quoted(path) + ". It is not a regular file.";
        return false;
    }
    std::string bytes;
    FileReadFailure failure;
    switch (readFileUpTo(path, kMaxProgramBytes, bytes, &failure)) {
    case FileReadResult::Read: break;
    case FileReadResult::TooLarge:
        error = "Cannot read file " + quoted(path) + ". It is larger than 16 MiB.";
        return false;
    case FileReadResult::NotRead:
        // failure.opened chooses between the read and the open wording, and the system's text for
        // the error follows.
        error = (failure.opened ? "Cannot read file " : "Cannot open file ") + quoted(path) + ". " +
                failure.error.message();
        return false;
    }
    rows = decodeProgramRows(bytes);
    return true;
}

bool writeProgramFile(const std::string& path, const std::vector<std::string>& rows,
                      std::string& error) {
    const std::error_code failure = saveFileContents(path, encodeProgramRows(rows));
    if (failure) {
        error = "Cannot create file " + quoted(path) + ". " + failure.message();
        return false;
    }
    return true;
}

int editorLength(std::string_view utf8) {
    int units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const int length = utf8Sequence(utf8, i, c);
        units += length == 4 ? 2 : 1; // beyond U+FFFF: a surrogate pair
        // Length 0 marks an invalid byte, which still advances one byte so the loop ends; "é" (C3
        // A9) counts as 1 unit and a four-byte character as 2.
        i += length == 0 ? 1 : static_cast<std::size_t>(length);
    }
    return units;
}

std::string assemblerRow(std::string_view utf8) {
    // Characters beyond Latin-1 are appended as their original UTF-8 bytes.
    return toLatin1(utf8, [](std::string& out, std::string_view sequence) { out += sequence; });
}

std::string latin1Row(std::string_view utf8) {
    return toLatin1(utf8, [](std::string& out, std::string_view) { out += '?'; });
}

} // namespace velkor
