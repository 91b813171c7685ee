#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

/// What the assembler leaves behind and the executor runs: parallel lists of
/// short texts. Numbers (rows, offsets) are kept as decimal text; a code line is
/// the opcode as its first character followed by the operand text as written.
struct CompiledProgram {
    std::vector<std::string> LabelNames; ///< label definitions, in source order
    std::vector<std::string> LabelRows;  ///< definition row, then the row of its code line
    std::vector<std::string> RefNames;   ///< label names used by jumps and calls (first spelling)
    std::vector<std::string> RefRows;    ///< row of the first use of each RefNames entry
    std::vector<std::string> CodeLines;  ///< one compiled line per instruction
    std::vector<std::string> CodeRows;   ///< editor row of each code line
    std::vector<std::string> RowStarts;  ///< text offset of each editor row (line break = 2)
    std::vector<std::string> BreakRows;  ///< rows holding a breakpoint

    /// Bumped by every change of CodeLines, CodeRows, LabelNames, LabelRows or
    /// RefNames, so that readers that cache a decoded form know when to rebuild.
    std::uint64_t revision = 0;

    /// Marks the program as changed (see `revision`).
    void changed() { ++revision; }

    /// Empties every list but RowStarts, as each assembly does first.
    void clearForAssembly();

    int codeLineCount() const { return static_cast<int>(CodeLines.size()); }
};

/// Reads a number by the source rules: optional sign, then "0x"/"0X" followed by a
/// hex digit for hexadecimal, a leading 0 for octal, else decimal; reading stops
/// at the first character that does not belong to the number (so "12ab" is 12 and
/// a text with no digits is 0). Values beyond the int range saturate at INT_MAX or
/// INT_MIN, which every range check then refuses.
int readNumber(std::string_view text);

/// `readNumber` of the start of `text` that also tells how many characters the
/// number took: `length` is 0 when no digit follows the optional sign.
int readNumber(std::string_view text, std::size_t& length);

/// True when the text is a character literal: apostrophe, one character, apostrophe.
bool isCharLiteral(std::string_view text);

/// Value of an immediate's text: a character literal gives its code as a signed
/// byte (above 127 gives code - 256), anything else `readNumber`. No range check.
int ParseImmediate(std::string_view text);

/// Decimal text of an entry of a list of numbers; a text that is not a number
/// reads as 0 (the lists only ever hold numbers the program itself wrote).
int listNumber(const std::string& text);

/// Code line index of a label: the first code line at or below the label's row,
/// or -1 when the label does not exist (case-sensitive) or no code line follows.
int FindLabelLine(const CompiledProgram& program, std::string_view name);

} // namespace velkor
