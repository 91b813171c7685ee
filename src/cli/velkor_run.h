#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace velkor {

/// Exit statuses of velkor-run.
namespace runexit {
inline constexpr int kEnd = 0;            ///< the program ran past its last line
inline constexpr int kSyntaxError = 1;    ///< the assembler refused the program
inline constexpr int kBoardOrRuntime = 2; ///< connection, simulation or runtime error
inline constexpr int kLimit = 3;          ///< step limit or timeout
inline constexpr int kUsage = 64;         ///< bad usage or an unreadable file
} // namespace runexit

/// The headless runner: runs `args` (without the program name) as velkor-run
/// does, writing the report to `out` and the message boxes and usage errors to
/// `err`. Returns the exit status.
int runVelkor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// Splits a program file's text into editor rows: lines end with CR LF or LF;
/// a final line break does not start another row.
std::vector<std::string> splitProgramRows(const std::string& text);

} // namespace velkor
