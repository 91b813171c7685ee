#pragma once

// What a headless run reports, as JSON or text, and the exit statuses it ends with.

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace velkor {

struct RunReport;

/// Exit statuses of velkor-run.
namespace runexit {
inline constexpr int kEnd = 0;            ///< the program ran past its last line
inline constexpr int kSyntaxError = 1;    ///< the assembler refused the program
inline constexpr int kBoardOrRuntime = 2; ///< connection, simulation or runtime error
inline constexpr int kLimit = 3;          ///< step limit or timeout
inline constexpr int kUsage = 64;         ///< bad usage or an unreadable file
} // namespace runexit

/// The report as one JSON object (result, registers, flags, steps, segments,
/// display, messages, diagnostics); a scheme that could not be loaded gives
/// only result, messages and diagnostics. Display bytes above 127 are Latin-1 and become UTF-8.
nlohmann::ordered_json reportJson(const RunReport& report);
/// The report as velkor-run prints it without --json.
void writeReportText(std::ostream& out, const RunReport& report);

/// Latin-1 text (the display, the program's texts) as UTF-8.
std::string latin1ToUtf8(const std::string& text);
} // namespace velkor
