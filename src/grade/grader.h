#pragma once

#include "grade/assignment.h"
#include "headless/headless_run.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

class BusCheck;

/// One expectation a run did not meet.
struct Mismatch {
    std::string what; ///< "result", "register A", "display", ...
    std::string expected;
    std::string actual;
};

/// How one case went for one submission.
struct CaseResult {
    std::string name;
    double points = 0;    ///< points earned: all of the case's points or none
    double maxPoints = 0; ///< the case's points
    bool hidden = false;
    bool passed = false;
    /// The run's result (end, step-limit, ...), or what stopped the case
    /// before a report: missing-file, crashed, hung.
    std::string outcome;
    std::uint64_t steps = 0;
    std::vector<Mismatch> mismatches;
    std::string note; ///< why there was no run (missing file, crash, hang)
    /// The run's report as velkor-run --json gives it; null when there was no run.
    nlohmann::ordered_json run;
};

/// How one submission went: one result per case, in the assignment's order.
struct SubmissionResult {
    std::string name; ///< as given on the command line
    std::vector<CaseResult> cases;

    double score() const;
    double maxScore() const;
};

/// The program and board a submission provides, or why it cannot be graded.
struct SubmissionFiles {
    std::vector<std::string> rows;
    std::optional<std::string> scheme;
    const Board* board = nullptr; ///< a board given directly (the window's)
    std::string error;            ///< empty when the files were found
};

/// Finds a submission's files: in a folder the assignment's program (and
/// scheme) names; a single .asm file is the program, with the scheme of the same
/// name beside it. Only regular files are read, never a link, so a submission
/// cannot make the grader read outside it or block on a pipe.
SubmissionFiles locateSubmission(const Assignment& assignment, const std::filesystem::path& path);

/// Runs one case on the submission's files in this thread and checks it.
CaseResult gradeCase(const TestCase& test, const SubmissionFiles& files);

/// Checks a run's report against a case's expectations; `bus` is the check
/// that watched the run's buses, needed when the case has bus expectations
/// (without it they fail as not watched).
CaseResult checkCase(const TestCase& test, const RunReport& report, const BusCheck* bus = nullptr);

/// A result for a case that produced no report (missing file, crash, hang).
CaseResult failedCase(const TestCase& test, const std::string& outcome, const std::string& note);

/// Runs the visible cases of `assignment` on a program and a board, headless,
/// in the calling thread: what the window's and the page's own check show a
/// student. The board is the teacher's fixed scheme when the assignment names
/// one, else `board`. Hidden cases are left out.
std::vector<CaseResult> checkVisibleCases(const Assignment& assignment,
                                          const std::vector<std::string>& rows, const Board& board);

} // namespace velkor
