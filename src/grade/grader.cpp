/*
 * Grades one submission case by case. locateSubmission reads the program and any scheme into
 * SubmissionFiles, recording an error instead when a file cannot be used. gradeCase copies the
 * case's inputs and limits into a RunSetup and runs it headless, with a BusCheck listening when
 * the case watches the buses. checkCase compares the RunReport with each expectation and collects
 * one Mismatch per unmet one. A case passes only with no mismatches and then earns all its points,
 * otherwise none. checkVisibleCases runs the non-hidden cases on a program and board held in
 * memory.
 */
#include "grade/grader.h"

#include "board/board.h"
#include "grade/bus_check.h"
#include "machine/program_text.h"

#include <cstdio>
#include <regex>

namespace velkor {

namespace fs = std::filesystem;

double SubmissionResult::score() const {
    double total = 0;
    for (const CaseResult& c : cases)
        total += c.points;
    return total;
}

double SubmissionResult::maxScore() const {
    // Sums every case's points whether it passed or not, so a submission with two cases of 3 and 2
    // points always has 5 here.
    double total = 0;
    for (const CaseResult& c : cases)
        total += c.maxPoints;
    return total;
}

namespace {

std::string number(int value) {
    char text[32];
    // A register of 10 shows as "10 (0x0A)"; the cast shows a negative value in full unsigned
    // width.
    std::snprintf(text, sizeof text, "%d (0x%02X)", value, static_cast<unsigned>(value));
    return text;
}

std::string quotedList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? ", \"" : "\"") + latin1ToUtf8(items[i]) + "\"";
    return out + "]";
}

std::string byteList(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        char text[8];
        // Bytes are two uppercase hex digits separated by spaces: {0x01, 0xFF} gives "01 FF".
        std::snprintf(text, sizeof text, "%s%02X", i > 0 ? " " : "", bytes[i]);
        out += text;
    }
    return out;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}

/// Reads one file of a submission folder: a regular file, not a link.
std::optional<std::string> submissionFile(const fs::path& path, std::string& error) {
    std::error_code ec;
    // symlink_status does not follow links, so a link is seen as a link and fails the regular-file
    // test below.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "missing file " + path.filename().string();
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = path.filename().string() + " is not a regular file";
        return std::nullopt;
    }
    auto text = readRegularFile(path.string());
    if (!text) error = "cannot read " + path.filename().string();
    return text;
}

} // namespace

SubmissionFiles locateSubmission(const Assignment& assignment, const fs::path& path) {
    SubmissionFiles files;
    std::error_code ec;
    // A link to a folder is not taken as a folder, so the path itself becomes the program and is
    // rejected as not a regular file.
    const bool folder = fs::is_directory(fs::symlink_status(path, ec));
    const fs::path program = folder ? path / assignment.programFile : path;
    const auto text = submissionFile(program, files.error);
    if (!text) return files;
    files.rows = decodeProgramRows(*text);
    // A fixed scheme from the assignment overrides any scheme file. With neither a fixed scheme
    // nor a scheme file, scheme stays empty.
    if (assignment.fixedScheme) {
        files.scheme = assignment.fixedScheme->string();
    } else if (assignment.schemeFile) {
        const fs::path scheme =
            folder ? path / *assignment.schemeFile : fs::path(path).replace_extension(".sch");
        // On failure files.error has been set, and the rows already decoded stay in the result;
        // callers test error, not rows.
        if (!submissionFile(scheme, files.error)) return files;
        files.scheme = scheme.string();
    }
    return files;
}

CaseResult failedCase(const TestCase& test, const std::string& outcome, const std::string& note) {
    CaseResult r;
    r.name = test.name;
    r.maxPoints = test.points;
    r.hidden = test.hidden;
    r.outcome = outcome;
    r.note = note;
    return r;
}

CaseResult gradeCase(const TestCase& test, const SubmissionFiles& files) {
    // A file error fails the case as missing-file without any run.
    if (!files.error.empty()) return failedCase(test, "missing-file", files.error);
    RunSetup setup;
    setup.rows = files.rows;
    setup.scheme = files.scheme;
    setup.board = files.board;
    setup.ram = test.ram;
    setup.maxSteps = test.limits.maxSteps;
    setup.timeout = test.limits.timeout;
    setup.async = test.limits.async;
    setup.intChange = test.limits.intChange;
    setup.keys = test.keys;
    setup.presses = test.presses;
    // Watching the buses slows a run down, so only cases that look at them do.
    std::optional<BusCheck> bus;
    if (test.expect.watchesBus()) {
        bus.emplace(test.expect);
        // The listener points into the optional on this frame, so it stays valid through
        // runHeadless and is then passed on to checkCase.
        setup.busListener = &*bus;
    }
    const RunReport report = runHeadless(setup);
    return checkCase(test, report, bus ? &*bus : nullptr);
}

CaseResult checkCase(const TestCase& test, const RunReport& report, const BusCheck* bus) {
    // Starts from a zero-point, not-passed result with the run's outcome. Each expectation below
    // only adds mismatches.
    CaseResult r = failedCase(test, report.result, "");
    r.steps = report.steps;
    r.run = reportJson(report);
    const CaseExpect& e = test.expect;
    auto mismatch = [&r](std::string what, std::string expected, std::string actual) {
        r.mismatches.push_back({std::move(what), std::move(expected), std::move(actual)});
    };
    // Scheme and RAM errors return with a note and no mismatches, so the case fails without its
    // expectations being checked.
    if (report.result == "scheme-error" || report.result == "ram-error") {
        std::string text;
        for (const RunMessage& m : report.messages)
            text += (text.empty() ? "" : "; ") + m.caption + ": " + m.text;
        r.note = report.result == "ram-error" ? "the board has no RAM chip for the case's 'ram'"
                                              : "the scheme could not be loaded (" + text + ")";
        return r;
    }
    if (e.result && *e.result != report.result) mismatch("result", *e.result, report.result);
    for (const auto& [name, value] : e.registers)
        if (report.value(name) != value)
            mismatch("register " + name, number(value), number(*report.value(name)));
    for (const auto& [name, value] : e.flags)
        if (report.value(name) != value)
            mismatch("flag " + name, std::to_string(value), std::to_string(*report.value(name)));
    if (e.display && *e.display != report.display)
        mismatch("display", quotedList(*e.display), quotedList(report.display));
    if (e.displayMatches &&
        !std::regex_search(joinedLines(report.display), std::regex(*e.displayMatches)))
        mismatch("display", "text matching /" + *e.displayMatches + "/",
                 quotedList(report.display));
    if (e.segments && *e.segments != report.segments)
        mismatch("segments", quotedList(*e.segments), quotedList(report.segments));
    for (const RamBytes& m : e.memory) {
        char where[48];
        std::snprintf(where, sizeof where, "RAM %d at 0x%04X", m.chip, m.address);
        // Chip numbers start at 1; a number outside the report's RAMs is a mismatch rather than an
        // index.
        if (m.chip < 1 || static_cast<std::size_t>(m.chip) > report.rams.size()) {
            mismatch(where, byteList(m.bytes.data(), m.bytes.size()), "no such RAM chip");
            continue;
        }
        const std::vector<std::uint8_t>& store = report.rams[static_cast<std::size_t>(m.chip - 1)];
        const auto* actual = store.data() + m.address;
        if (!std::equal(m.bytes.begin(), m.bytes.end(), actual))
            mismatch(where, byteList(m.bytes.data(), m.bytes.size()),
                     byteList(actual, m.bytes.size()));
    }
    if (e.noMessage && !report.messages.empty()) {
        const RunMessage& m = report.messages.front();
        // Only the first message box is shown, even when there were several.
        mismatch("message boxes", "none", m.caption + ": " + latin1ToUtf8(m.text));
    }
    if (e.maxSteps && report.steps > *e.maxSteps)
        mismatch("steps", "at most " + std::to_string(*e.maxSteps), std::to_string(report.steps));
    if (bus != nullptr) {
        for (Mismatch& m : bus->mismatches())
            r.mismatches.push_back(std::move(m));
    } else if (e.watchesBus()) {
        mismatch("bus", "the accesses the case expects", "the run's buses were not watched");
    }
    r.passed = r.mismatches.empty();
    r.points = r.passed ? test.points : 0;
    return r;
}

std::vector<CaseResult> checkVisibleCases(const Assignment& assignment,
                                          const std::vector<std::string>& rows,
                                          const Board& board) {
    SubmissionFiles files;
    files.rows = rows;
    // With a fixed scheme the given board is ignored. The error stays empty, so every visible case
    // runs.
    if (assignment.fixedScheme)
        files.scheme = assignment.fixedScheme->string();
    else
        files.board = &board;
    std::vector<CaseResult> results;
    for (const TestCase& test : assignment.cases)
        if (!test.hidden) results.push_back(gradeCase(test, files));
    return results;
}

} // namespace velkor
