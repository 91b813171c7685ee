#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

/// The largest program file that is read. A program is text of some kilobytes:
/// a bigger file is refused instead of read until memory runs out.
inline constexpr std::size_t kMaxProgramBytes = 16u << 20;

/// The rows of a program file's bytes, each in UTF-8. Bytes that form valid
/// UTF-8 read as UTF-8; every other byte reads as the Latin-1 character it
/// names (files written in a single-byte code page still load). A leading UTF-8
/// byte order mark is dropped. A row ends at CR LF, LF or a lone CR; a final
/// line break does not start another row, so "" has no rows and "a\r\n" one.
std::vector<std::string> decodeProgramRows(std::string_view bytes);

/// The bytes of a program file: every row (UTF-8) followed by CR LF.
std::string encodeProgramRows(const std::vector<std::string>& rows);

/// Reads the program file at `path` into `rows`. On failure returns false,
/// leaves `rows` alone and puts a message for the user into `error`.
bool readProgramFile(const std::string& path, std::vector<std::string>& rows, std::string& error);

/// Writes the program file at `path` with saveFileContents: a failed save
/// keeps the previous file, a link is written through, the file keeps its
/// permissions, and a writable file in a folder closed to new files is written
/// directly. On failure returns false with a message for the user in `error`.
bool writeProgramFile(const std::string& path, const std::vector<std::string>& rows,
                      std::string& error);

/// Length of a UTF-8 row in the units both program editors count (UTF-16 code
/// units), which the offsets of ProgramEditor::select are made of. A byte that
/// is not part of valid UTF-8 counts as one unit, as the Latin-1 character it
/// would load as.
int editorLength(std::string_view utf8);

/// A UTF-8 row as the assembler reads it: every character with a Latin-1 code
/// becomes that one byte, so `'é'` is a one-character literal of value 0xE9. A
/// character beyond Latin-1 keeps its UTF-8 bytes: it is then no one-character
/// literal and no part of a number or a name, so it is refused in an operand,
/// yet a comment may hold it. Bytes that are not valid UTF-8 pass unchanged.
std::string assemblerRow(std::string_view utf8);

/// A UTF-8 row as Latin-1 text for messages and reports, which are Latin-1:
/// a character beyond Latin-1 becomes '?'. Bytes that are not valid UTF-8 pass
/// unchanged.
std::string latin1Row(std::string_view utf8);

} // namespace velkor
