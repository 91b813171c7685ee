#pragma once

#include "machine/instruction_set.h"

#include <string_view>

namespace velkor {

/// Result of encoding one instruction.
enum class EncodeResult : int {
    Ok = 0,                  ///< the line buffer holds a code line
    TooManyParameters = 1,   ///< more tokens than the instruction takes, comment aside
    UnknownInstruction = 2,  ///< the token is not a mnemonic
    IncorrectParameters = 3, ///< operand missing or not of the instruction's form
    ByteTableFull = 4,       ///< a valid BYTE value but ByteTable already holds 256 bytes
    DataOnly = -1,           ///< a BYTE directive was accepted; no code line
};

/// Number of places in ByteTable, the most BYTE directives one program may hold.
inline constexpr int kByteTableSize = 256;

/// 0 when the text is an acceptable immediate of `width` bits (8 or 16), else 1.
/// Character literals ('x') are 8-bit only; a value of zero must be written as
/// "0" or "0x0" to "0x0000" so that texts such as "x" or "08" are refused.
int CheckImmediate(std::string_view text, int width);

/// 0 when the letter, in either case, belongs to the register class, else 1.
int CheckRegister(char letter, RegisterClass cls);

/// 0 when every character is an ASCII letter, digit or underscore (the empty
/// text passes), else 1.
int IsIdentifier(std::string_view text);

} // namespace velkor
