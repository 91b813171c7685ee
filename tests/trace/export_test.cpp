// The exports of a recording: the VCD read back by GTKWave's own converters,
// the WaveDrom JSON structure, the CSV, and velkor-run's --trace and --watch.

#include "../board/board_test_support.h"
#include "grade/bus_check.h"
#include "trace/analyser_view.h"
#include "trace/watch_points.h"
#include "trace_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace velkor::testing {
namespace {

namespace fs = std::filesystem;

// Runs ram_test once per test with two watch points added before the Run, so the recording has the
// 12 fixed lanes plus "2:14" and "AB13". Each test also gets a scratch directory for the files it
// writes.
class TraceExport : public RamTestRecording {
  protected:
    fs::path dir;

    void SetUp() override {
        RamTestRecording::SetUp();
        // The random seed and the test name make the directory unique to this test, so tests
        // writing files of the same name never share one.
        dir = fs::temp_directory_path() /
              ("velkor_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        std::vector<WatchPoint> points;
        // The watch points become lanes in this order, after the fixed ones; the expected name
        // lists in the tests below depend on that order.
        for (const char* name : {"2:14", "AB13"}) // the 74138's RAM select, an address line
            points.push_back({name, *parseWatchPoint(sim->boardSimulation()->board(), name)});
        recorder.setWatchPoints(points);
        sim->RunButtonClick();
        ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    }
    // This runs after a failed assertion too, so no scratch directory is left behind.
    void TearDown() override { fs::remove_all(dir); }

    /// The value of every lane at every sample as valueText writes it, bus
    /// values as bit strings.
    std::string expectedBits(const TraceSignal& s, std::uint64_t n) const {
        // Bits are built from the most significant bit down. A conflict marks every bit x; a bit
        // missing from known is z; otherwise it is 1 or 0. Example: width 2, known 0b01, bits 0b01
        // gives "z1".
        const SignalValue v = signalValue(recorder, s, n);
        std::string bits;
        for (int b = s.width() - 1; b >= 0; --b)
            bits += v.conflict                   ? 'x'
                    : (v.known & (1u << b)) == 0 ? 'z'
                    : (v.bits & (1u << b)) != 0  ? '1'
                                                 : '0';
        return bits;
    }
};

/// Value changes of a VCD, by variable name: time -> bits (left-extended to
/// the variable's width as VCD readers extend them).
struct VcdChanges {
    std::map<std::string, std::map<std::uint64_t, std::string>> byName;

    /// The value in effect at `time`.
    std::string at(const std::string& name, std::uint64_t time) const {
        const auto& changes = byName.at(name);
        // upper_bound finds the first change after `time`, and the entry before it is the last
        // change at or before `time`. Changes at 0 and 5 give the value set at 0 for time 3.
        // Before the first change the result is "".
        auto it = changes.upper_bound(time);
        if (it == changes.begin()) return "";
        return std::prev(it)->second;
    }
};

// A small tokenizer for the parts of a VCD these tests read. $var declarations map identifier
// codes to names and widths, '#' tokens set the current time, and "b<bits> <code>" and
// "<level><code>" record a value. Every other token is skipped.
VcdChanges parseVcd(const std::string& text) {
    VcdChanges vcd;
    std::map<std::string, std::pair<std::string, int>> vars; // code -> name, width
    std::istringstream in(text);
    std::string token;
    std::uint64_t time = 0;
    const auto store = [&](const std::string& code, std::string bits) {
        const auto it = vars.find(code);
        if (it == vars.end()) return;
        const auto width = static_cast<std::size_t>(it->second.second);
        // Shorter vectors are extended on the left: a leading 1 pads with 0, while 0, x and z pad
        // with themselves. With width 4, "1" becomes "0001" and "z" becomes "zzzz".
        if (bits.size() < width) {
            const char pad = bits[0] == '1' ? '0' : bits[0];
            bits.insert(0, width - bits.size(), pad);
        }
        vcd.byName[it->second.first][time] = bits;
    };
    while (in >> token) {
        if (token == "$var") {
            std::string type, code, name;
            int width = 0;
            in >> type >> width >> code >> name;
            vars[code] = {name, width};
        } else if (token[0] == '#') {
            time = std::stoull(token.substr(1));
        } else if (token[0] == 'b' || token[0] == 'B') {
            std::string code;
            in >> code;
            std::string bits = token.substr(1);
            for (char& c : bits)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            store(code, bits);
        } else if (std::string("01xzXZ").find(token[0]) != std::string::npos) {
            // A scalar change has no space: its first character is the level and the rest is the
            // identifier code.
            store(token.substr(1), std::string(1, static_cast<char>(std::tolower(
                                                      static_cast<unsigned char>(token[0])))));
        }
    }
    return vcd;
}

// The paths are fixed when the tests are configured. An empty path records a failure and comes
// back empty, so the caller can return before trying to run a program that is not there.
std::string tool(const char* name, const char* path) {
    if (path[0] == '\0')
        ADD_FAILURE() << name << " was not found when the tests were configured: install gtkwave "
                      << "(scripts/install-deps.sh does)";
    return path;
}

TEST_F(TraceExport, GtkwaveReadsTheVcdBackWithEveryValue) {
    const std::string vcd2fst = tool("vcd2fst", VELKOR_VCD2FST);
    const std::string fst2vcd = tool("fst2vcd", VELKOR_FST2VCD);
    if (vcd2fst.empty() || fst2vcd.empty()) return;
    const fs::path vcd = dir / "ram_test.vcd";
    const fs::path fst = dir / "ram_test.fst";
    const fs::path back = dir / "back.vcd";
    ASSERT_EQ(writeTraceFile(vcd.string(), recorder, wholeRecording(recorder)), "");
    // The VCD goes through vcd2fst and back through fst2vcd. A file GTKWave could not read fails
    // here on a non-zero exit status, before any value is compared.
    ASSERT_EQ(std::system(("'" + vcd2fst + "' '" + vcd.string() + "' '" + fst.string() +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(
                  ("'" + fst2vcd + "' '" + fst.string() + "' > '" + back.string() + "' 2>/dev/null")
                      .c_str()),
              0);

    const VcdChanges changes = parseVcd(readText(back.string()));
    const auto signals = traceSignals(recorder);
    ASSERT_EQ(signals.size(), 14u);
    // Watch point names that are not plain identifiers appear under another name in the VCD;
    // "2:14" is written as "w_2_14".
    std::map<std::string, std::string> vcdNames = {{"2:14", "w_2_14"}};
    int mismatches = 0;
    // The loop stops after five mismatches, so a wrong exporter gives a short failure report
    // rather than one line per sample and signal.
    for (std::uint64_t n = recorder.firstNumber(); n < recorder.total() && mismatches < 5; ++n) {
        const BusSample& sample = recorder.sample(n);
        for (const TraceSignal& s : signals) {
            const std::string name = vcdNames.count(s.name) ? vcdNames[s.name] : s.name;
            if (changes.at(name, n) != expectedBits(s, n)) {
                ++mismatches;
                ADD_FAILURE() << s.name << " at sample " << n << ": " << changes.at(name, n)
                              << " != " << expectedBits(s, n);
            }
        }
        const std::string row = changes.at("row", n);
        // The row variable is a binary vector, so it is parsed in base 2 before it is compared
        // with exportedRow.
        EXPECT_EQ(std::stoll(row, nullptr, 2), exportedRow(sample)) << "sample " << n;
    }
    // A lane with a single change never moves, so this shows that the changes compared above
    // really vary.
    EXPECT_NE(changes.byName.at("MW").size(), 1u) << "MW strobes during the run";
}

TEST_F(TraceExport, WaveDromJsonHasALanePerSignalWithOneCharacterPerSample) {
    // The samples of the first write cycle: its address phase and the five
    // settles that follow.
    std::uint64_t start = recorder.firstNumber();
    // The scan starts at the oldest held sample and stops at the first sample whose address is
    // 0x2000, where the first write cycle begins.
    while (recorder.sample(start).address != 0x2000)
        ++start;
    const SampleRange range{start, start + 6};
    std::ostringstream out;
    writeWaveDrom(out, recorder, range);
    const auto doc = nlohmann::json::parse(out.str());

    ASSERT_TRUE(doc.at("signal").is_array());
    std::vector<std::string> names;
    for (const auto& lane : doc["signal"]) {
        names.push_back(lane.at("name"));
        const std::string wave = lane.at("wave");
        EXPECT_EQ(wave.size(), 6u) << names.back();
        EXPECT_EQ(wave.find_first_not_of("01zx=."), std::string::npos) << wave;
        // Each '=' opens a new value that takes the next data entry, so a lane's data list must be
        // exactly as long as its count of '='.
        const auto values = static_cast<std::size_t>(std::count(wave.begin(), wave.end(), '='));
        EXPECT_EQ(lane.contains("data") ? lane["data"].size() : 0u, values) << names.back();
    }
    const std::vector<std::string> expected = {
        "AB", "DB", "MW",    "MR",   "IW",   "IR",          "IA",  "IT",   "RY",
        "BQ", "BA", "PROBE", "2:14", "AB13", "instruction", "row", "phase"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(doc["signal"][0]["data"][0], "2000");
    // '.' repeats the previous level, so "1.01.." means high, high, low for one sample, then high
    // again.
    EXPECT_EQ(doc["signal"][2]["wave"], "1.01..") << "MW strobes in the third sample only";
    EXPECT_EQ(doc["signal"][16]["data"][0], "Setting address");
    EXPECT_TRUE(doc.at("head").at("text").is_string());
    EXPECT_TRUE(doc.at("config").at("hscale").is_number());
}

TEST_F(TraceExport, CsvHasARowPerSampleAndAColumnPerSignal) {
    std::ostringstream out;
    writeCsv(out, recorder, wholeRecording(recorder));
    std::istringstream in(out.str());
    std::string header;
    std::getline(in, header);
    // Twenty columns, so each data row below must hold 19 commas.
    EXPECT_EQ(header, "sample,instruction,row,phase,AB,DB,MW,MR,IW,IR,IA,IT,RY,BQ,BA,PROBE,2:14,"
                      "AB13,DB driver,settle");
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    // The recorder holds the whole run, so there is one row per sample, numbered from 0.
    ASSERT_EQ(rows.size(), recorder.total());
    EXPECT_EQ(rows[0].rfind("0,", 0), 0u);
    for (const std::string& row : rows)
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 19) << row;
}

// Every export of a second Run numbers its instructions as the first Run's
// did, and as the window's read-out and the grader do, from the Run's reset.
TEST_F(TraceExport, ASecondRunIsNumberedFromItsOwnStartInEveryExport) {
    // Collects the second CSV field of every row, the header included, and the instruction changes
    // of the VCD, both over the whole recording.
    const auto instructions = [this] {
        std::ostringstream csv, vcd;
        writeCsv(csv, recorder, wholeRecording(recorder));
        writeVcd(vcd, recorder, wholeRecording(recorder));
        std::vector<std::string> column;
        std::istringstream rows(csv.str());
        for (std::string row; std::getline(rows, row);) {
            // The cell lies between the first and the second comma of the row.
            const std::size_t from = row.find(',') + 1;
            column.push_back(row.substr(from, row.find(',', from) - from));
        }
        return std::pair(column, parseVcd(vcd.str()).byName.at("instruction"));
    };
    const auto [firstCsv, firstVcd] = instructions();
    // More than 640 rows shows that a full run is compared, not a truncated one.
    ASSERT_GT(firstCsv.size(), 640u);

    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    const auto [secondCsv, secondVcd] = instructions();
    // The second Run's exports match the first's only if instruction numbers restart at that Run's
    // reset.
    EXPECT_EQ(secondCsv, firstCsv);
    EXPECT_EQ(secondVcd, firstVcd);
}

/// The text a WaveDrom lane shows at a wave position: a level character, or
/// the data entry of the '=' in effect there.
std::string waveDromAt(const nlohmann::json& lane, std::size_t at) {
    const std::string wave = lane.at("wave");
    std::size_t data = 0;
    std::string text;
    // The walk stops at `at`. '.' keeps the previous text, and each '=' uses the next data entry.
    // With wave "1.=." and data ["5"], position 1 gives "1" and position 3 gives "5".
    for (std::size_t i = 0; i <= at && i < wave.size(); ++i) {
        if (wave[i] == '.') continue;
        text =
            wave[i] == '=' ? lane.at("data")[data++].get<std::string>() : std::string(1, wave[i]);
    }
    return text;
}

const nlohmann::json& waveDromLane(const nlohmann::json& doc, const std::string& name) {
    for (const auto& lane : doc.at("signal"))
        if (lane.at("name") == name) return lane;
    ADD_FAILURE() << "no WaveDrom lane " << name;
    // A static lane with an empty wave lets the caller go on and compare "" after the failure is
    // recorded, instead of throwing.
    static const nlohmann::json none = {{"name", ""}, {"wave", ""}};
    return none;
}

/// The CSV cell of column `name` in the row of sample `n` (the rows start at `first`).
std::string csvCell(const std::string& csv, const std::string& name, std::uint64_t n,
                    std::uint64_t first = 0) {
    std::istringstream in(csv);
    // Splits a row on commas outside quotes, and "" inside a quoted cell stands for one quote. For
    // example, a,"b,""c""" splits into a and b,"c".
    const auto cells = [](const std::string& row) {
        std::vector<std::string> out(1);
        bool quoted = false;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const char c = row[i];
            if (c == '"' && quoted && i + 1 < row.size() && row[i + 1] == '"')
                out.back().push_back(row[++i]);
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                out.emplace_back();
            else
                out.back().push_back(c);
        }
        return out;
    };
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = cells(line);
    const auto column = std::find(header.begin(), header.end(), name);
    // Returning a descriptive string makes the caller's comparison fail with a message that names
    // the missing column.
    if (column == header.end()) return "no column " + name;
    // k counts data rows from `first`, so the row for sample n is found after n - first + 1 reads.
    for (std::uint64_t k = first; k <= n && std::getline(in, line);)
        if (k++ == n) return cells(line).at(static_cast<std::size_t>(column - header.begin()));
    return "no row " + std::to_string(n);
}

// A write made by the third instruction of a small program: the window's
// read-out, every export and the grader all call it instruction 3.
TEST_F(RamTestRecording, EveryExportNumbersASamplesInstructionAsTheReadOutAndTheGraderDo) {
    // Only the third row writes memory, so its write strobe belongs to instruction 3.
    editor.rows = {"MVI A,7", "MVI B,1", "SMI 0x2000,A"};
    CaseExpect expect;
    // The one expected write is set up so that the grader reports a single mismatch. Only the
    // "actual" text of that mismatch is used, to read the grader's own row and instruction
    // numbers.
    expect.bus.push_back({AccessKind::MemoryWrite, 0x2000, 0x2000, std::nullopt, 0});
    BusCheck grader(expect);
    recorder.setListener(&grader);
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    std::uint64_t strobe = 0;
    // The first sample with MW low is the strobe of the program's only write.
    while (strobe < recorder.total() && recorder.sample(strobe).line(line::kMW) != Level::Low)
        ++strobe;
    ASSERT_LT(strobe, recorder.total());

    const auto mismatches = grader.mismatches();
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(mismatches[0].actual, "1 time, at row 3, instruction 3");
    AnalyserModel model(recorder, nullptr);
    model.recordingChanged();
    ASSERT_TRUE(model.setCursor(strobe));
    EXPECT_NE(model.cursorText().find(", instruction 3,"), std::string::npos) << model.cursorText();

    std::ostringstream csv, vcd, waveDrom;
    writeCsv(csv, recorder, wholeRecording(recorder));
    writeVcd(vcd, recorder, wholeRecording(recorder));
    writeWaveDrom(waveDrom, recorder, wholeRecording(recorder));
    EXPECT_EQ(csvCell(csv.str(), "instruction", strobe), "3");
    EXPECT_EQ(std::stoull(parseVcd(vcd.str()).at("instruction", strobe), nullptr, 2), 3u);
    const auto doc = nlohmann::json::parse(waveDrom.str());
    EXPECT_EQ(waveDromAt(waveDromLane(doc, "instruction"), strobe), "3");
}

class LateWatchPoint : public BoardFixture {};

// A contact watched from the third sample on was not recorded before: no
// export may show that stretch as undriven, and the CSV keeps it apart from a
// fought-over net.
TEST_F(LateWatchPoint, TheStretchBeforeItWasAddedIsNotRecordedInEveryExport) {
    // The calls below build the board one part at a time; buildAndCheckBoard must then report no
    // errors before any bus operation.
    const int inverter = placePowered(2, 20); // 7404
    tie(inverter, 3, 1);                      // output 4 is low, and wired to DB0
    toData(inverter, 4, 0);
    // Nothing drives this wire, so once it is watched its net reads as undriven.
    wire({40, 7}, {40, 14}); // a wire that nothing drives
    ASSERT_EQ(sim.buildAndCheckBoard(), 0) << host.only();
    BusRecorder recorder;
    recorder.setWatchPoints({{"1:4", *parseWatchPoint(board(), "1:4")}});
    sim.setSettleObserver(&recorder);
    ASSERT_EQ(sim.setBusAddress(0x1234), 0);
    EXPECT_EQ(sim.setBusData(0x55), 1); // the CPU fights the inverter over DB0
    // The contact is added after two samples. Samples 0 and 1 therefore have no value for it, and
    // sample 2 has the undriven one.
    ASSERT_EQ(recorder.addWatchPoint({"(40,7)", {40, 7}}), 1);
    ASSERT_EQ(sim.setBusAddress(0x4321), 0);
    // One sample for each bus operation: address, data and address.
    ASSERT_EQ(recorder.total(), 3u);

    struct Case {
        TraceFormat format;
        const char* fought;      ///< 1:4 in sample 1
        const char* notRecorded; ///< (40,7) in samples 0 and 1
        const char* undriven;    ///< (40,7) in sample 2
    };
    // CSV keeps three cases apart: an empty cell for not recorded, X for a conflict and Z for
    // undriven. VCD and WaveDrom use x for both a conflict and a stretch that was not recorded.
    for (const Case& c :
         {Case{TraceFormat::Csv, "X", "", "Z"}, Case{TraceFormat::Vcd, "x", "x", "z"},
          Case{TraceFormat::WaveDrom, "x", "x", "z"}}) {
        SCOPED_TRACE(::testing::Message() << "format " << static_cast<int>(c.format));
        std::ostringstream out;
        std::function<std::string(const std::string&, std::uint64_t)> at;
        switch (c.format) {
        case TraceFormat::Csv:
            writeCsv(out, recorder, wholeRecording(recorder));
            at = [text = out.str()](const std::string& name, std::uint64_t n) {
                return csvCell(text, name, n);
            };
            break;
        case TraceFormat::Vcd:
            writeVcd(out, recorder, wholeRecording(recorder));
            at = [vcd = parseVcd(out.str())](const std::string& name, std::uint64_t n) {
                // In the VCD the contacts appear as w_1_4 and w__40_7_, so the lookup names are
                // mapped here.
                return vcd.at(name == "1:4" ? "w_1_4" : "w__40_7_", n);
            };
            break;
        case TraceFormat::WaveDrom:
            writeWaveDrom(out, recorder, wholeRecording(recorder));
            at = [doc = nlohmann::json::parse(out.str())](const std::string& name,
                                                          std::uint64_t n) {
                return waveDromAt(waveDromLane(doc, name), n);
            };
            break;
        }
        EXPECT_EQ(at("1:4", 0), "0");
        EXPECT_EQ(at("1:4", 1), c.fought);
        EXPECT_EQ(at("(40,7)", 0), c.notRecorded);
        EXPECT_EQ(at("(40,7)", 1), c.notRecorded);
        EXPECT_EQ(at("(40,7)", 2), c.undriven);
    }

    // The analyser draws the stretch as one run of its own and reads it out as such.
    AnalyserModel model(recorder, nullptr);
    model.recordingChanged();
    const AnalyserLane& late = model.view().lanes.back();
    ASSERT_EQ(late.signal.name, "(40,7)");
    const auto runs = model.valueRuns(late.signal, wholeRecording(recorder));
    // The samples that were not recorded form one run ending at sample 2, and the undriven sample
    // forms the second, with a different value.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].to, 2u);
    EXPECT_NE(runs[0].value, runs[1].value);
    ASSERT_TRUE(model.setCursor(1));
    EXPECT_EQ(model.laneLabel(late), "(40,7) = not recorded");
    EXPECT_NE(model.cursorText().find("1:4=X  (40,7)=not recorded"), std::string::npos)
        << model.cursorText();
}

TEST(VelkorRunTrace, WritesTheTraceNamedOnTheCommandLine) {
    const fs::path dir = fs::temp_directory_path() / "velkor_run_trace_test";
    fs::create_directories(dir);
    const std::string asmFile = kExamples + "/ram_test.asm";
    const std::string sch = kExamples + "/ram_test.sch";
    struct Case {
        std::vector<std::string> extra;
        int exit;
        const char* error; ///< part of stderr, "" when none is expected
    };
    const std::string csv = (dir / "t.csv").string();
    // The first case also writes the CSV that is checked after the loop. An empty error string
    // always matches, because find("") returns 0 for any stderr text.
    const Case cases[] = {
        {{"--trace", csv, "--watch", "2:14", "--watch", "ry"}, runexit::kEnd, ""},
        {{"--trace", (dir / "t.txt").string()}, runexit::kUsage, ".vcd, .json or .csv"},
        {{"--trace", csv, "--watch", "9:1"}, runexit::kUsage, "no contact 9:1"},
        {{"--watch", "MW"}, runexit::kUsage, "--watch needs --trace"},
        {{"--trace", (dir / "missing" / "t.vcd").string()}, runexit::kUsage, "cannot write"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {asmFile, "--scheme", sch};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::ostringstream out, err;
        EXPECT_EQ(runVelkor(args, out, err), c.exit) << err.str();
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    }
    const std::string text = readText(csv);
    EXPECT_EQ(text.rfind("sample,instruction,row,phase,AB,DB,MW", 0), 0u);
    EXPECT_NE(text.find(",2:14,RY,DB driver,settle\n"), std::string::npos);
    // More than 640 lines shows that the trace covers the whole ram_test run.
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 640);
    fs::remove_all(dir);
}

} // namespace
} // namespace velkor::testing
