/*
 * Provides the command-line handling the tools share, on top of CLI11. parseCommandLine adds a
 * version flag, parses, and turns help, version and parse errors into an exit status.
 * addRunOptions registers the run options, whose callbacks fill a RunSetup while parsing. The
 * option values arrive as text and are checked by parseCount, decodeKeys and parsePress, which
 * throw UsageError. parseCommandLine catches that error and prints it the same way as a CLI11
 * error. writeJsonLine prints one JSON value per line.
 */
#include "cli/command_line.h"

#include "velkor/version.h"

#include <cctype>
#include <charconv>
#include <ostream>

namespace velkor {

std::optional<int> parseCommandLine(CLI::App& app, const std::string& usage,
                                    const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err) {
    // The flag must exist before parse, since CLI11 raises CallForVersion during parsing.
    app.set_version_flag("--version", app.get_name() + " " + kVersion,
                         "print the version and exit");
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CallForHelp and CallForVersion derive from CLI::ParseError, so they are caught first;
    // otherwise --help would print as a usage error. Option callbacks run inside parse, so their
    // UsageError also surfaces here.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageError(app, usage, e.what(), err);
    } catch (const UsageError& e) {
        return usageError(app, usage, e.text, err);
    }
    return std::nullopt;
}

int usageError(const CLI::App& app, const std::string& usage, const std::string& text,
               std::ostream& err) {
    // Example: "NAME: --max-steps wants a whole number", followed by the usage text.
    err << app.get_name() << ": " << text << '\n' << usage;
    return runexit::kUsage;
}

std::optional<std::uint64_t> parseCount(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars on an unsigned type accepts neither '+' nor '-', and checking ptr rejects
    // trailing text. So "-4", "12x" and "1e3" fail, and so does a value too large for 64 bits.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string decodeKeys(const std::string& text) {
    std::string keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            keys += text[i];
            continue;
        }
        // A backslash must be followed by an escape letter; one at the very end is an error.
        if (++i == text.size()) throw UsageError{"--keys ends with a lone backslash"};
        switch (text[i]) {
        case 'r': keys += '\r'; break;
        case 'n': keys += '\n'; break;
        case 'e': keys += '\x1b'; break;
        case '\\': keys += '\\'; break;
        default: throw UsageError{std::string("--keys: unknown escape \\") + text[i]};
        }
    }
    return keys;
}

KeypadPress parsePress(const std::string& text) {
    const auto first = text.find(':');
    // Both colons are needed; with no first colon `second` stays npos too.
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) throw UsageError{"--press wants K:FROM:TO, not " + text};
    const std::string key = text.substr(0, first);
    // A third colon ends up inside TO, so "1:2:3:4" fails because "3:4" is not a count.
    const auto from = parseCount(text.substr(first + 1, second - first - 1));
    const auto to = parseCount(text.substr(second + 1));
    int k = -1;
    // K is exactly one hex digit of either case: "A:3:5" gives key 10, held during instructions
    // 3..5.
    if (key.size() == 1 && std::isxdigit(static_cast<unsigned char>(key[0])))
        k = std::stoi(key, nullptr, 16);
    // FROM 0 and TO below FROM are refused, along with a bad key or count.
    if (k < 0 || !from || !to || *from < 1 || *to < *from)
        throw UsageError{"--press wants a hex digit K and instructions 1 <= FROM <= TO, not " +
                         text};
    return {k, *from, *to};
}

void addRunOptions(CLI::App& app, RunSetup& setup) {
    // Values are taken as text and checked here, so that "-4" or "1e3" is a
    // usage error rather than a number CLI11 converts in its own way.
    app.add_option_function<std::string>(
           "--max-steps",
           [&setup](const std::string& text) {
               const auto n = parseCount(text);
               if (!n) throw UsageError{"--max-steps wants a whole number"};
               setup.maxSteps = *n;
           },
           "stop before instruction N + 1")
        ->type_name("N");
    app.add_option_function<std::string>(
           "--timeout",
           [&setup](const std::string& t) {
               double seconds = 0;
               const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
               // !(seconds > 0) also rejects NaN, and the 1e9 bound rejects infinity.
               if (t.empty() || ec != std::errc() || ptr != t.data() + t.size() || !(seconds > 0) ||
                   seconds > 1e9)
                   throw UsageError{"--timeout wants a positive number of seconds"};
               setup.timeout = seconds;
           },
           "acts as Stop after this many seconds")
        ->type_name("SECONDS");
    app.add_flag("--async", setup.async, "asynchronous bus (waits for RY)");
    app.add_flag("--int-change", setup.intChange, "interrupts on a rising IT");
    app.add_option_function<std::string>(
           "--keys", [&setup](const std::string& text) { setup.keys = decodeKeys(text); },
           "codes read by SCALL key (\\r \\n \\e \\\\ escapes)")
        ->type_name("TEXT");
    // allow_extra_args(false) makes each --press take one K:FROM:TO, so several presses need
    // repeated --press options.
    app.add_option_function<std::vector<std::string>>(
           "--press",
           [&setup](const std::vector<std::string>& presses) {
               for (const std::string& p : presses)
                   setup.presses.push_back(parsePress(p));
           },
           "keypad key K held during instructions FROM..TO")
        ->type_name("K:FROM:TO")
        ->allow_extra_args(false);
}

void writeJsonLine(std::ostream& out, const nlohmann::ordered_json& json) {
    // An indent of -1 gives compact output with no inner newlines, so the object stays on a single
    // line.
    out << json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace velkor
