/*
 * Parses the velkor-grade command line, loads the assignment, grades every submission through
 * gradeBatch and reports the results. The summary, or one JSON line, goes to the output stream.
 * JUnit, Gradescope and CSV reports are written to files only when their options are given. The
 * exit status is chosen in a fixed order: bad usage first, then a faulty assignment, then any
 * report that could not be written, and only then whether some case failed.
 */
#include "cli/velkor_grade.h"

#include "cli/command_line.h"
#include "grade/batch.h"
#include "grade/reports.h"

#include <fstream>
#include <ostream>

namespace velkor {

namespace {

constexpr const char* kUsage =
    "usage: velkor-grade ASSIGNMENT.toml SUBMISSION... [--json] [--junit FILE]\n"
    "                    [--gradescope FILE] [--csv FILE] [--jobs N] [--in-process]\n";

// Creates or truncates the file and writes in binary mode, so line ends are not translated. The
// stream is checked after close, so a failure while flushing also counts. On failure it prints a
// message to err and returns false.
bool writeFile(const std::string& path, const std::string& text, std::ostream& err) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (file) return true;
    err << "velkor-grade: cannot write " << path << '\n';
    return false;
}

} // namespace

int gradeVelkor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string assignmentFile;
    std::vector<std::string> submissions;
    bool json = false;
    std::string junit;
    std::string gradescope;
    std::string csv;
    BatchOptions options;
    bool inProcess = false;
    CLI::App app("Grades Velkor submissions (folders or .asm files) against the test cases of an\n"
                 "assignment file, in parallel, each submission in a process of its own.",
                 "velkor-grade");
    app.footer("Exit status: 0 every case passed, 1 some case failed, 64 bad usage, 65 a faulty\n"
               "assignment file, 73 a report file could not be written.");
    app.add_option("ASSIGNMENT", assignmentFile, "assignment file (TOML)")->required();
    app.add_option("SUBMISSION", submissions, "submission folder or .asm file")->required();
    app.add_flag("--json", json, "print the results as one JSON object instead of the summary");
    app.add_option("--junit", junit, "write JUnit XML")->type_name("FILE");
    app.add_option("--gradescope", gradescope, "write results.json for one submission")
        ->type_name("FILE");
    app.add_option("--csv", csv, "write one row per submission, one column per case")
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--jobs",
           [&options](const std::string& text) {
               const auto n = parseCount(text);
               // Text that parseCount cannot read, 0, or more than 1024 is rejected with
               // UsageError while parsing. options.jobs is left unchanged when --jobs is absent.
               if (!n || *n < 1 || *n > 1024) throw UsageError{"--jobs wants 1 to 1024"};
               options.jobs = static_cast<unsigned>(*n);
           },
           "worker threads (default: one per core)")
        ->type_name("N");
    app.add_flag("--in-process", inProcess,
                 "run submissions in the worker threads, not in child processes");
    // A returned status means parsing has ended the run, and that status becomes the exit status;
    // an empty result lets grading continue.
    if (const auto status = parseCommandLine(app, kUsage, args, out, err)) return *status;
    // The Gradescope report is built from results.front() alone, so it accepts exactly one
    // submission. The required SUBMISSION option already guarantees that results is not empty.
    if (!gradescope.empty() && submissions.size() != 1)
        return usageError(app, kUsage, "--gradescope grades exactly one submission", err);
    options.isolation = inProcess ? Isolation::Thread : Isolation::Process;

    Assignment assignment;
    try {
        // Only AssignmentError is caught; it yields status 65 before any submission is graded.
        assignment = loadAssignment(assignmentFile);
    } catch (const AssignmentError& e) {
        err << "velkor-grade: " << e.what() << '\n';
        return gradeexit::kBadAssignment;
    }
    const std::vector<std::filesystem::path> paths(submissions.begin(), submissions.end());
    const std::vector<SubmissionResult> results = gradeBatch(assignment, paths, options);

    if (json)
        writeJsonLine(out, resultsJson(assignment, results));
    else
        writeSummary(out, assignment, results);
    // The reports combine their results with &=, so a failed report does not skip the ones after
    // it. Status 73 is returned only after every requested report has been tried.
    bool written = true;
    if (!junit.empty()) written &= writeFile(junit, junitXml(assignment, results), err);
    if (!gradescope.empty())
        written &= writeFile(
            gradescope,
            gradescopeJson(assignment, results.front())
                    .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                "\n",
            err);
    if (!csv.empty()) written &= writeFile(csv, csvTable(assignment, results), err);
    if (!written) return gradeexit::kCannotWrite;
    // The case results are checked only once the reports have been written. Any failed case gives
    // status 1, and a batch with no cases at all ends with 0.
    for (const SubmissionResult& s : results)
        for (const CaseResult& c : s.cases)
            if (!c.passed) return gradeexit::kSomeFailed;
    return gradeexit::kAllPassed;
}

} // namespace velkor
