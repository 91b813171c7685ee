/*
 * Parses the velkor-run command line into a RunSetup, reads the program file, runs it headless and
 * reports the outcome. Checks that involve more than one option run after parsing: --watch needs
 * --trace and is capped at kMaxWatchPoints. The RunReport from runHeadless decides the rest. A
 * usage-error result is reported like a bad command line. The text report is skipped for a scheme
 * error unless --json is given. A trace that could not be written replaces the run's exit status
 * with the usage status.
 */
#include "cli/velkor_run.h"

#include "cli/command_line.h"
#include "machine/program_text.h"
#include "trace/bus_recorder.h"
#include "trace/trace_export.h"

#include <ostream>

namespace velkor {

namespace {

constexpr const char* kUsage =
    "usage: velkor-run PROGRAM [--scheme FILE.sch] [--max-steps N] [--timeout SECONDS]\n"
    "                  [--async] [--int-change] [--keys TEXT] [--press K:FROM:TO]... [--json]\n"
    "                  [--trace FILE.vcd|FILE.json|FILE.csv] [--watch POINT]...\n";

} // namespace

int runVelkor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RunSetup setup;
    std::string program;
    std::string scheme;
    bool json = false;
    CLI::App app("Runs a Velkor program headless on the same core as the window: the board is\n"
                 "built and checked, the CPU reset and the program run as the Run command does.",
                 "velkor-run");
    app.footer("Exit status: 0 end, 1 syntax error, 2 board or runtime error, 3 step limit or\n"
               "timeout, 64 bad usage or an unreadable file.");
    app.add_option("PROGRAM", program, "program file")->required();
    app.add_option("--scheme", scheme, "board to load first")->type_name("FILE.sch");
    addRunOptions(app, setup);
    app.add_flag("--json", json, "report as one JSON object");
    app.add_option_function<std::string>(
           "--trace",
           [&setup](const std::string& file) {
               // traceFormatFor judges the file by its ending, so an unknown ending is refused
               // during parsing, before anything runs.
               if (!traceFormatFor(file))
                   throw UsageError{"--trace wants a file ending in .vcd, .json or .csv"};
               setup.trace = file;
           },
           "record the buses into FILE.vcd, FILE.json (WaveDrom) or FILE.csv: one sample\n"
           "per settle of the board (time counts settles, not seconds; the VCD's ns is the\n"
           "sample number), holding AB, DB with who drove it, MW MR IW IR IA IT RY BQ BA,\n"
           "PROBE, the watch points, and the instruction, row and bus phase")
        ->type_name("FILE");
    app.add_option("--watch", setup.watch,
                   "also record this board contact (AB0, DB7, MW, CHIP:PIN, (C,R)); up to 8")
        ->type_name("POINT");
    if (const auto status = parseCommandLine(app, kUsage, args, out, err)) return *status;
    if (!setup.watch.empty() && !setup.trace)
        return usageError(app, kUsage, "--watch needs --trace", err);
    // The message names 8, the same limit the --watch help gives; the value actually checked is
    // kMaxWatchPoints.
    if (setup.watch.size() > static_cast<std::size_t>(kMaxWatchPoints))
        return usageError(app, kUsage, "at most 8 --watch points", err);

    std::string readError;
    // An unreadable program file ends with runexit::kUsage, which the footer lists for unreadable
    // files, before the board is touched.
    if (!readProgramFile(program, setup.rows, readError)) {
        err << "velkor-run: " << readError << '\n';
        return runexit::kUsage;
    }
    // Without --scheme, setup.scheme stays unset and no board file is loaded first.
    if (!scheme.empty()) setup.scheme = scheme;

    const RunReport report = runHeadless(setup, &err);
    // A setup problem that runHeadless found is reported with the usage text, like a command-line
    // error.
    if (report.result == "usage-error") return usageError(app, kUsage, report.setupError, err);
    if (json)
        writeJsonLine(out, reportJson(report));
    else if (report.result != "scheme-error")
        writeReportText(out, report);
    // The report has already been printed, so a trace failure only adds a message and changes the
    // exit status to runexit::kUsage.
    if (!report.traceError.empty()) {
        err << "velkor-run: " << report.traceError << '\n';
        return runexit::kUsage;
    }
    return report.exitStatus;
}

} // namespace velkor
