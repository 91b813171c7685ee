#include "cli/velkor_run.h"

#include "cli/command_line.h"

#include <ostream>

namespace velkor {

namespace {

constexpr const char* kUsage =
    "usage: velkor-run PROGRAM [--scheme FILE.sch] [--max-steps N] [--timeout SECONDS]\n"
    "                  [--async] [--int-change] [--keys TEXT] [--press K:FROM:TO]... [--json]\n";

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
    if (const auto status = parseCommandLine(app, kUsage, args, out, err)) return *status;

    const auto text = readRegularFile(program);
    if (!text) {
        err << "velkor-run: cannot read program file " << program << '\n';
        return runexit::kUsage;
    }
    setup.rows = splitProgramRows(*text);
    if (!scheme.empty()) setup.scheme = scheme;

    const RunReport report = runHeadless(setup, &err);
    if (json)
        writeJsonLine(out, reportJson(report));
    else if (report.result != "scheme-error")
        writeReportText(out, report);
    return report.exitStatus;
}

} // namespace velkor
