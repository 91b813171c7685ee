#pragma once

#include "headless/headless_run.h"

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

/// Bad usage found after CLI11 has parsed (a value CLI11 cannot check itself).
struct UsageError {
    std::string text;
};

/// Parses `args` (without the program name) with `app`. Returns nullopt when
/// the tool should go on, or the exit status when it should stop: 0 after
/// --help or --version ("NAME VERSION"), runexit::kUsage after a usage error, printed to `err` as
/// "TOOL: message" followed by `usage`. A UsageError thrown by an
/// option's callback is reported the same way.
std::optional<int> parseCommandLine(CLI::App& app, const std::string& usage,
                                    const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err);

/// Prints a usage error the way parseCommandLine does.
int usageError(const CLI::App& app, const std::string& usage, const std::string& text,
               std::ostream& err);

/// A whole number written in decimal, nothing else (no sign, no blanks).
std::optional<std::uint64_t> parseCount(const std::string& text);
/// --keys TEXT: `\r`, `\n`, `\e`, `\\` stand for 13, 10, 27 and a backslash.
std::string decodeKeys(const std::string& text);
/// --press K:FROM:TO: a hex digit K and instructions 1 <= FROM <= TO.
KeypadPress parsePress(const std::string& text);

/// The options of a run shared by the tools: --max-steps, --timeout, --async,
/// --int-change, --keys and --press. They fill `setup` while `app` parses.
void addRunOptions(CLI::App& app, RunSetup& setup);

/// Writes `json` as one line; text that is not valid UTF-8 (a file name, say)
/// is replaced rather than refused.
void writeJsonLine(std::ostream& out, const nlohmann::ordered_json& json);

} // namespace velkor
