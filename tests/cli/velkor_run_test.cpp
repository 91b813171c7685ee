/*
 * Runs the command-line runner runVelkor in-process with argument lists and string streams. Each
 * test then checks the exit status, the exact stderr, and the text or JSON report captured in out
 * and err. Each test gets its own temporary directory, removed in TearDown, where file() writes
 * programs and schemes and ramScheme() saves a board built by wireRamBoard. The expected statuses
 * are 0 when the program ends, 1 for a syntax error, 2 for runtime and simulation errors, 3 for
 * step limits and timeouts, and 64 for bad usage, unreadable files and scheme errors. A last test,
 * built only when VELKOR_RUN_EXE is defined, runs the executable through the shell.
 */
#include "cli/velkor_run.h"
#include "editor/scheme_file.h"
#include "ram_board.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace velkor::testing {
namespace {

namespace fs = std::filesystem;

class VelkorRunTest : public ::testing::Test {
  protected:
    fs::path dir;
    std::string out;
    std::string err;

    void SetUp() override {
        // The seed and the test name keep each test's directory apart from other tests and from
        // runs with another seed.
        dir = fs::temp_directory_path() /
              ("velkor_run_test_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // Binary mode writes the bytes as given, so CR, CRLF, byte order mark and Latin-1 inputs
        // reach the reader unchanged.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Parses the stdout of the last run, so it suits only runs given --json; nlohmann throws on
    // text that is not JSON.
    nlohmann::json json() const { return nlohmann::json::parse(out); }
    std::string ramScheme() {
        Board board;
        clearBoard(board);
        // clearBoard comes first so the wiring starts from an empty board; each call writes
        // ram.sch anew.
        wireRamBoard(board);
        return file("ram.sch", writeSchemeText(board));
    }
    int run(std::vector<std::string> args) {
        std::ostringstream o, e;
        // Each run replaces out and err, so checks always see the latest call only.
        const int status = runVelkor(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
};

TEST_F(VelkorRunTest, WritesAndReadsBackARamOnTheBoard) {
    // Stores 0x5a at address 5 and 0xc3 at 0x1fff, the top of the RAM's range, through MP, then
    // reads them into B (90) and C (195); eight lines give eight steps.
    const std::string program = file("ram.asm", "MVI A,0x5a\r\n"
                                                "SMI 5,A\r\n"
                                                "MVI A,0xc3\r\n"
                                                "MXI M,0x1fff\r\n"
                                                "SMR A\r\n"
                                                "LMI B,5\r\n"
                                                "LMR C\r\n"
                                                "LMI D,6\r\n");
    for (const char* mode : {"sync", "async"}) {
        std::vector<std::string> args{program, "--scheme", ramScheme(), "--json"};
        // With --async each cycle waits on RY, which wireRamBoard ties high, so both modes must
        // give the same registers.
        if (std::string(mode) == "async") args.push_back("--async");
        EXPECT_EQ(run(args), 0) << mode << err;
        const nlohmann::json report = json();
        EXPECT_EQ(report["result"], "end") << out;
        EXPECT_EQ(report["registers"]["B"], 90) << mode << out;
        EXPECT_EQ(report["registers"]["C"], 195) << mode << out;
        EXPECT_EQ(report["steps"], 8) << out;
        EXPECT_EQ(err, "");
    }
}

TEST_F(VelkorRunTest, WithoutTheSchemeReadsGiveZeroAndAsyncWaitsEndAsTimeout) {
    const std::string program = file("p.asm", "MVI B,7\nLMI B,5\n");
    // With no scheme, the read of address 5 returns 0, overwriting the 7 in B.
    EXPECT_EQ(run({program}), 0);
    EXPECT_NE(out.find("B=0 "), std::string::npos) << out;
    // RY is unconnected: nothing headless can end the wait.
    EXPECT_EQ(run({program, "--async"}), 3);
    EXPECT_NE(out.find("result: timeout"), std::string::npos) << out;
    EXPECT_NE(out.find("B=7 "), std::string::npos) << out;
}

// One table row: the program, the extra options, and the exit status, result field and stderr the
// run must give.
struct StatusCase {
    const char* name;
    std::string program;
    std::vector<std::string> options;
    int status;
    std::string result;
    std::string stderrText; ///< expected stderr, exactly
};

class ExitStatusTest : public VelkorRunTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatusTest, ReportsTheOutcome) {
    const StatusCase& c = GetParam();
    std::vector<std::string> args{file("p.asm", c.program), "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run(args), c.status) << out << err;
    EXPECT_EQ(json()["result"], c.result) << out;
    // stderr must match exactly; the syntax error case shows that caption and message are joined
    // by a backslash and an n, not by a line break.
    EXPECT_EQ(err, c.stderrText);
}

// Each case's name field names the instance, so it must be unique and a valid test name; NoKeyLeft
// supplies one key for two key calls, so the second call waits until the run times out.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExitStatusTest,
    ::testing::Values(
        StatusCase{"End", "MVI A,1\n", {}, 0, "end", ""},
        StatusCase{"SyntaxError",
                   "MVI Q,1\n",
                   {},
                   1,
                   "syntax-error",
                   "Syntax Error: Row 1\\nIncorrect instruction parameters!\n"},
        StatusCase{"StepLimit", "loop: JMP loop\n", {"--max-steps", "1000"}, 3, "step-limit", ""},
        StatusCase{"Timeout", "loop: JMP loop\n", {"--timeout", "0.05"}, 3, "timeout", ""},
        StatusCase{"NoKeyLeft", "SCALL key\nSCALL key\n", {"--keys", "a"}, 3, "timeout", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VelkorRunTest, MissingInterruptRoutineIsARuntimeError) {
    Board board;
    clearBoard(board);
    wireInterruptHigh(board);
    const std::string scheme = file("it.sch", writeSchemeText(board));
    const std::string program = file("p.asm", "EIT\nMOV A,A\nMOV A,A\nint0A: MOV A,A\n");
    // IT tied high triggers an interrupt once EIT takes effect; two steps run before the run fails
    // naming int00, while the program defines only int0A.
    EXPECT_EQ(run({program, "--scheme", scheme, "--json"}), 2) << out;
    EXPECT_EQ(err, "Runtime Error: Nonexisting label int00: !\n");
    EXPECT_EQ(json()["result"], "runtime-error") << out;
    EXPECT_EQ(json()["steps"], 2) << out;
}

// A 74125 enabled by MR answers every read on D3 beside the RAM: the read
// cycle of row 2 fails, and the report names the chip, the pin, the net, the
// row and the bus phase.
TEST_F(VelkorRunTest, DiagnosticsNameChipPinNetRowAndPhase) {
    Board board;
    clearBoard(board);
    wireRamBoard(board);
    // Chip 2, the 74125 of the expected report, goes at column 30 beside the RAM board's two
    // chips.
    ASSERT_EQ(placeChip(board, 8, 30), 0);
    // Picks a free hole in the pin's strip, rows 7 to 11 for a pin in a row below 14 and rows 14
    // to 18 otherwise, and falls back to the pin's own hole.
    auto hole = [&](int pin, std::size_t chip = 2) {
        const GridPoint p = pinPosition(board.chips[chip], pin);
        for (int r = p.row < 14 ? 7 : 14, end = r + 5; r < end; ++r)
            if (board.occupancy.isFree({p.column, r})) return GridPoint{p.column, r};
        return p;
    };
    // Returns the first free hole on the rail row, or a default GridPoint when none is free.
    auto rail = [&](int row) {
        for (GridPoint q : BreadboardHoles)
            if (q.row == row && board.occupancy.isFree(q)) return q;
        return GridPoint{};
    };
    // Supply goes on pins 14 and 7 and pin 5 is tied high; pin 4 joins the RAM's /OE net, driven
    // by MR, and pin 6 joins RAM D3, so in a memory read both chips drive D3.
    ASSERT_EQ(addWire(board, hole(14), rail(3), 0), 0);
    ASSERT_EQ(addWire(board, hole(7), rail(22), 0), 0);
    ASSERT_EQ(addWire(board, hole(5), rail(3), 0), 0);
    ASSERT_EQ(addWire(board, hole(4), hole(kRam6264Pins.outputEnable, 0), 0), 0); // MR
    ASSERT_EQ(addWire(board, hole(6), hole(kRam6264Pins.data[3], 0), 0), 0);      // D3
    const std::string scheme = file("conflict.sch", writeSchemeText(board));
    const std::string program = file("p.asm", "MVI A,1\nLMI B,5\n");

    // The read on row 2 fails with status 2, and the one diagnostic names the chip, pin, net
    // members, row, instruction, cycle and phase.
    EXPECT_EQ(run({program, "--scheme", scheme, "--json"}), 2);
    EXPECT_EQ(err, "Simulation Error: Short connection between outputs!\n");
    EXPECT_EQ(json()["diagnostics"], nlohmann::json::parse(R"([{
        "kind": "output-conflict", "message": "Short connection between outputs!",
        "chip": "74125 at column 30", "pin": 6, "pinText": "pin 6, 2Y, output",
        "net": ["D3", "U6264B pin 15 (D3) at column 0", "74125 pin 6 (2Y) at column 30"],
        "row": 2, "instruction": "LMI B,5", "cycle": "memory read cycle", "phase": "Setting command MR = 0",
        "text": "During the memory read cycle of `LMI B,5` on row 2, phase 'Setting command MR = 0': output pin 6 (2Y) of the 74125 at column 30 and U6264B pin 15 (D3) at column 0 both drive one net. The 74125 at column 30 drives because /2OE (pin 4) is low: its net is driven by the CPU (MR). The U6264B at column 0 drives because /CS1 (pin 20) is low: its net is driven by 74138 pin 15 (/Y0) at column 16; CS2 (pin 26) is high: it is tied to +5V; /OE (pin 22) is low: its net is driven by the CPU (MR). Net: D3, U6264B pin 15 (D3) at column 0, 74125 pin 6 (2Y) at column 30."}])"));

    // The text report prints the same explanation after "diagnosis: ".
    EXPECT_EQ(run({program, "--scheme", scheme}), 2);
    EXPECT_NE(out.find("\ndiagnosis: During the memory read cycle of `LMI B,5` on row 2, phase "
                       "'Setting command MR = 0': output pin 6 (2Y) of the 74125 at column 30"),
              std::string::npos)
        << out;

    // A board that runs cleanly reports an empty list.
    EXPECT_EQ(run({program, "--scheme", ramScheme(), "--json"}), 0);
    EXPECT_EQ(json()["diagnostics"], nlohmann::json::array());
}

// A refused program reports its syntax error in plain words beside the box text.
TEST_F(VelkorRunTest, DiagnosticsExplainASyntaxError) {
    const std::string program = file("p.asm", "MOV A,B\n  MVI A 5\n");
    // Row 2 is the second line; the leading spaces are not part of the instruction field, and the
    // JSON message holds a real line break where stderr shows backslash-n.
    EXPECT_EQ(run({program, "--json"}), 1);
    EXPECT_EQ(err, "Syntax Error: Row 2\\nToo much parameters!\n");
    EXPECT_EQ(json()["diagnostics"], nlohmann::json::parse(R"([{
        "kind": "syntax-error", "message": "Row 2\nToo much parameters!",
        "chip": null, "pin": null, "pinText": null, "net": [],
        "row": 2, "instruction": "MVI A 5", "cycle": null, "phase": null,
        "text": "Row 2, `MVI A 5`: MVI takes a register (A, B, C or D) and a number from 0 to 255, separated by a comma, as in `MVI A,5`; found 'A 5': the comma is missing; write `MVI A,5`."}])"))
        << out;

    EXPECT_EQ(run({program}), 1);
    EXPECT_NE(out.find("\ndiagnosis: Row 2, `MVI A 5`: MVI takes a register"), std::string::npos)
        << out;
}

TEST_F(VelkorRunTest, StepLimitLeavesPcOnTheNextInstruction) {
    const std::string program = file("p.asm", "MVI A,1\nMVI B,2\nMVI C,3\n");
    // Two steps run only the MVI A and MVI B lines, leaving PC on row 2 and C at 0.
    EXPECT_EQ(run({program, "--max-steps", "2"}), 3);
    EXPECT_NE(out.find("PC=2 "), std::string::npos) << out;
    EXPECT_NE(out.find("C=0 "), std::string::npos) << out;
    // A limit equal to the number of lines lets the program end normally with status 0.
    EXPECT_EQ(run({program, "--max-steps", "3"}), 0);
    EXPECT_NE(out.find("PC=3 "), std::string::npos) << out;
}

TEST_F(VelkorRunTest, KeysAndDisplay) {
    const std::string program =
        file("p.asm", "SCALL kpr\nJNC none\nSCALL key\nSCALL dsp\nSCALL key\n"
                      "SCALL dsp\nSCALL key\nSCALL dsp\nSCALL kpr\nnone: MOV A,D\n");
    // The literal gives the keys h, \r, i and \\; the loop shows each key it reads, then the last
    // kpr finds the backslash still waiting, so CY is 1.
    EXPECT_EQ(run({program, "--keys", "h\\ri\\\\", "--json"}), 0) << out;
    // h, then CR back to column 0, then i over the h; the backslash is left unread.
    EXPECT_EQ(json()["display"], nlohmann::json::array({"i"})) << out;
    EXPECT_EQ(json()["flags"]["CY"], 1) << out;
    const std::string escapes = file("e.asm", "SCALL key\nMOV A,D\nSCALL key\n");
    // \e and \n read as 27 and 10: MOV copies the first key from D into A, and the second stays in
    // D.
    EXPECT_EQ(run({escapes, "--keys", "\\e\\n"}), 0) << out;
    EXPECT_NE(out.find("A=27 B=0 C=0 D=10 "), std::string::npos) << out;
    // Display bytes are Latin-1: both report forms show them as UTF-8.
    const std::string latin1 = file("l.asm", "MVI D,0xe9\nSCALL dsp\n");
    // Byte 0xE9 sent to the display comes out as the UTF-8 bytes C3 A9, in text and in JSON.
    EXPECT_EQ(run({latin1}), 0);
    EXPECT_NE(out.find("display:\n\xc3\xa9\n"), std::string::npos) << out;
    EXPECT_EQ(run({latin1, "--json"}), 0);
    EXPECT_EQ(json()["display"][0], "\xc3\xa9") << out;
}

TEST_F(VelkorRunTest, BadUsageAndUnreadableFiles) {
    const std::string program = file("p.asm", "MVI A,1\n");
    const std::vector<std::vector<std::string>> bad{
        {},
        {program, "--max-steps"},
        {program, "--max-steps", "-4"},
        {program, "--timeout", "0"},
        {program, "--press", "G:1:2"},
        {program, "--press", "3:5:2"},
        {program, "--keys", "\\q"},
        {program, "--frobnicate"},
        {(dir / "missing.asm").string()},
        {dir.string()}, // a directory opens as a stream but cannot be read
    };
    // Every malformed call must exit with 64 and a message prefixed "velkor-run: "; a failure
    // shows the last argument.
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 64) << (args.empty() ? "" : args.back());
        EXPECT_NE(err.find("velkor-run: "), std::string::npos);
    }
}

// A trace file that cannot be written is refused before the program runs: no
// report, nothing left behind.
TEST_F(VelkorRunTest, UnwritableTraceFileStopsBeforeRunning) {
    const std::string program = file("p.asm", "MVI A,1\n");
    // A directory at the trace path makes that path unwritable as a file.
    fs::create_directories(dir / "taken.vcd");
    const std::vector<fs::path> bad{dir / "no" / "such" / "dir" / "t.vcd", dir / "taken.vcd"};
    for (const fs::path& trace : bad) {
        EXPECT_EQ(run({program, "--trace", trace.string()}), 64) << trace;
        EXPECT_EQ(out, "") << trace;
        EXPECT_NE(err.find(trace.string()), std::string::npos) << err;
    }
    // The refused deep path must not leave any directory created.
    EXPECT_FALSE(fs::exists(dir / "no"));
    // A writable path is written by the run.
    const fs::path good = dir / "t.csv";
    // A .csv trace path is accepted as well, and the file exists after the run.
    EXPECT_EQ(run({program, "--trace", good.string()}), 0) << err;
    EXPECT_TRUE(fs::exists(good));
}

TEST_F(VelkorRunTest, SchemeErrorsStopBeforeRunning) {
    const std::string program = file("p.asm", "MVI A,1\n");
    // A missing scheme and one holding "10\n" both stop with 64; with --json the corrupt scheme
    // still yields a report whose result is scheme-error.
    EXPECT_EQ(run({program, "--scheme", (dir / "none.sch").string()}), 64);
    EXPECT_EQ(err, "Error: Unable to open file!\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(run({program, "--json", "--scheme", file("bad.sch", "10\n")}), 64);
    EXPECT_EQ(err, "Error: File corrupted!\n");
    EXPECT_EQ(json(), nlohmann::json::parse(R"({"result": "scheme-error", "messages":
        [{"caption": "Error", "text": "File corrupted!"}], "diagnostics": []})"));
}

TEST_F(VelkorRunTest, ReadsProgramFilesAsTheWindowDoes) {
    struct Case {
        const char* name;
        std::string bytes;
        int a, b;
    };
    // Each case must give the same A and B: lines may end in CR, LF or CRLF, a UTF-8 byte order
    // mark is skipped, the character literal reads as byte 0xE9 in both encodings, and text after
    // ';' is ignored.
    const Case cases[] = {
        {"lone CR", "MVI A,0x11\rMVI B,0x22\r", 0x11, 0x22},
        {"mixed line ends", "MVI A,0x11\nMVI B,0x22\r\n", 0x11, 0x22},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBFMVI A,'\xC3\xA9' ; \xE2\x82\xAC\r\nMVI B,2",
         0xE9, 2},
        {"Latin-1", "MVI A,'\xE9'\rMVI B,2 ; caf\xE9", 0xE9, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run({file("p.asm", c.bytes), "--json"}), 0) << c.name << err;
        EXPECT_EQ(json()["registers"]["A"], c.a) << c.name;
        EXPECT_EQ(json()["registers"]["B"], c.b) << c.name;
    }
    // A syntax error names the row the window would.
    EXPECT_EQ(run({file("p.asm", "MVI A,1\rfoo\r")}), 1);
    EXPECT_EQ(err, "Syntax Error: Row 2\\nUnknown instruction!\n");
}

#ifdef VELKOR_RUN_EXE
TEST_F(VelkorRunTest, ExecutableReturnsTheStatus) {
    const std::string program = file("p.asm", "MVI A,1\nJMP nowhere_");
    const std::string command =
        std::string(VELKOR_RUN_EXE) + " " + program + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    // WIFEXITED and WEXITSTATUS decode the POSIX wait status that std::system returns.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1); // the label does not exist: a syntax error
}
#endif

} // namespace
} // namespace velkor::testing
