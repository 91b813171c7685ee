#include "headless/headless_run.h"

#include "board/chip_catalogue.h"
#include "board/null_surface.h"
#include "machine/file_store.h"
#include "machine/rows_editor.h"
#include "session/session.h"
#include "trace/bus_recorder.h"
#include "trace/trace_export.h"
#include "trace/watch_points.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace velkor {

namespace {

// Why a trace file cannot be written, or "". Found out before the run, so a
// long run is not wasted on a path that fails only when the run ends; a file
// the probe creates is removed again.
std::string traceFileProblem(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    if (!std::ofstream(path, std::ios::binary | std::ios::app))
        return "--trace: cannot write " + path;
    if (!existed) std::filesystem::remove(path, ec);
    return "";
}

std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

/// The window as the runner plays it: message boxes are collected (and logged
/// if asked); the event processing watches the timeout; a wait that nothing
/// headless can end (RY held at 0, no key left) ends at once as a timeout would.
class RunnerHost : public Host, public DiagnosisSink {
  public:
    explicit RunnerHost(std::ostream* log) : m_log(log) {}

    Simulator* simulator = nullptr;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::vector<RunMessage> messages;
    std::vector<Diagnosis> diagnoses;

    void diagnosis(const Diagnosis& d) override { diagnoses.push_back(d); }

    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon,
                             MessageButtons buttons) override {
        messages.push_back({caption, text});
        if (m_log != nullptr) *m_log << caption << ": " << escapeLineBreaks(text) << '\n';
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    void setCommandEnabled(CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    // The report reads the display from the simulator at the end.
    void clearDisplay() override {}
    void writeDisplay(int, int, const std::string&) override {}
    void processEvents() override {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) stop();
    }
    void waitForEvents(int) override { stop(); }
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}

  private:
    void stop() {
        if (simulator != nullptr) simulator->StopButtonClick();
    }
    std::ostream* m_log;
};

/// Presses and releases keypad keys between instructions, as mouse-down and
/// mouse-up on the keypad would. A key pressed before instruction FROM and
/// released before instruction TO stays held for the board through TO (the
/// release is acknowledged after the next instruction).
class KeypadScript : public RunMonitor {
  public:
    struct Event {
        std::uint64_t at; ///< instructions executed when it happens
        int key;          ///< key to press, -1 = release
    };

    KeypadScript(BoardSimulation& board, const std::vector<KeypadPress>& presses) : m_board(board) {
        for (const KeypadPress& p : presses) {
            m_events.push_back({p.from - 1, p.key});
            m_events.push_back({p.to - 1, -1});
        }
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });
    }

    std::uint64_t atInstruction(std::uint64_t executed) override {
        while (m_next < m_events.size() && m_events[m_next].at <= executed) {
            const Event& e = m_events[m_next++];
            if (e.key >= 0)
                m_board.keypadMouseDown(e.key);
            else
                m_board.keypadMouseUp();
        }
        return m_next < m_events.size() ? m_events[m_next].at
                                        : std::numeric_limits<std::uint64_t>::max();
    }

  private:
    BoardSimulation& m_board;
    std::vector<Event> m_events;
    std::size_t m_next = 0;
};

struct Outcome {
    const char* result;
    int exitStatus;
};

Outcome classify(RunEnd end) {
    switch (end) {
    case RunEnd::Ended: return {"end", runexit::kEnd};
    case RunEnd::SyntaxError: return {"syntax-error", runexit::kSyntaxError};
    case RunEnd::BoardError: return {"board-error", runexit::kBoardOrRuntime};
    case RunEnd::RuntimeError: return {"runtime-error", runexit::kBoardOrRuntime};
    case RunEnd::StepLimit: return {"step-limit", runexit::kLimit};
    case RunEnd::Stopped:
    case RunEnd::Paused:
    case RunEnd::None: break;
    }
    return {"timeout", runexit::kLimit};
}

/// The lit segments of each seven-segment display at the last settle, as the
/// segment letters a..h ("" for a dark display).
std::vector<std::string> litSegments(const IndicatorState& indicators) {
    std::vector<std::string> displays;
    for (const auto& segments : indicators.segmentLit) {
        std::string lit;
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (segments[s] != 0) lit += static_cast<char>('a' + s);
        displays.push_back(lit);
    }
    return displays;
}

std::vector<PlacedChip*> ramChips(Board& board) {
    std::vector<PlacedChip*> rams;
    for (PlacedChip& chip : board.chips)
        if (chip.kind == kRamKind) rams.push_back(&chip);
    return rams;
}

/// Puts the RAM contents into the board's U6264B stores; false when one names
/// a chip or an address range the board does not have.
bool fillRams(Board& board, const std::vector<RamBytes>& contents) {
    const std::vector<PlacedChip*> rams = ramChips(board);
    for (const RamBytes& fill : contents) {
        if (fill.chip < 1 || static_cast<std::size_t>(fill.chip) > rams.size()) return false;
        std::vector<std::uint8_t>& store = rams[static_cast<std::size_t>(fill.chip - 1)]->chipRam;
        if (fill.address < 0 ||
            static_cast<std::size_t>(fill.address) + fill.bytes.size() > store.size())
            return false;
        std::copy(fill.bytes.begin(), fill.bytes.end(),
                  store.begin() + static_cast<std::ptrdiff_t>(fill.address));
    }
    return true;
}

} // namespace

std::optional<int> RunReport::value(const std::string& name) const {
    const std::pair<const char*, int> values[] = {
        {"A", A},   {"B", B},   {"C", C},   {"D", D},   {"F", F}, {"IE", IE},
        {"PC", PC}, {"SP", SP}, {"MP", MP}, {"CY", CY}, {"Z", Z},
    };
    for (const auto& [n, v] : values)
        if (name == n) return v;
    return std::nullopt;
}

RunReport runHeadless(const RunSetup& setup, std::ostream* messageLog) {
    if (setup.trace) {
        if (std::string problem = traceFileProblem(*setup.trace); !problem.empty()) {
            RunReport refused;
            refused.result = "usage-error";
            refused.exitStatus = runexit::kUsage;
            refused.setupError = std::move(problem);
            return refused;
        }
    }
    RunnerHost host(messageLog);
    RowsEditor editor(setup.rows);
    NullRegisterView view;
    // Nothing is painted, but the board editor keeps the display states that
    // the report shows; there are no lamps to keep.
    NullSurface surface;
    SessionSettings settings;
    settings.showsBoard = false;
    const auto session = std::make_unique<Session>(host, editor, view, surface, nullptr, settings);
    Simulator* sim = &session->simulator();
    host.simulator = sim;
    sim->setDiagnosisSink(&host);
    BoardSimulation& board = session->boardSimulation();
    session->FormCreate();
    RunReport report;
    if (setup.scheme) {
        if (session->loadScheme(*setup.scheme) != 0) {
            report.result = "scheme-error";
            report.exitStatus = runexit::kUsage;
            report.messages = host.messages;
            report.diagnoses = host.diagnoses;
            return report;
        }
    } else if (setup.board != nullptr) {
        board.board() = *setup.board;
    }
    if (!fillRams(board.board(), setup.ram)) {
        report.result = "ram-error";
        report.exitStatus = runexit::kUsage;
        report.messages = host.messages;
        report.diagnoses = host.diagnoses;
        return report;
    }
    // The recording starts with the Run's CPU reset; watch points name
    // contacts of the loaded board. A listener alone sees each sample as it
    // comes, so the recorder then keeps none of them.
    const bool recording = setup.trace || setup.busListener != nullptr;
    BusRecorder recorder(setup.trace ? BusRecorder::kDefaultCapacity : 1);
    if (setup.trace) {
        std::vector<WatchPoint> points;
        for (const std::string& name : setup.watch) {
            const auto point = parseWatchPoint(board.board(), name);
            if (!point) {
                report.result = "usage-error";
                report.exitStatus = runexit::kUsage;
                report.setupError = "--watch: no contact " + name + " on this board";
                return report;
            }
            points.push_back({watchPointName(board.board(), *point), *point});
        }
        recorder.setWatchPoints(std::move(points));
    }
    if (recording) {
        recorder.setListener(setup.busListener);
        recorder.attach(*sim);
    }
    sim->options().syncBus = setup.async ? 0 : 1;
    sim->options().intOnLevel = setup.intChange ? 0 : 1;

    ScriptKeys keys(setup.keys);
    sim->setKeyFeed(&keys);
    KeypadScript keypad(board, setup.presses);
    const std::uint64_t first = keypad.atInstruction(0); // presses from instruction 1
    sim->setRunMonitor(&keypad, first);
    sim->setStepLimit(setup.maxSteps);
    if (setup.timeout)
        host.deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(*setup.timeout));

    const std::uint64_t before = sim->executedCount();
    session->RunButtonClick();
    const Outcome outcome = classify(sim->lastRunEnd());

    const CpuState& c = sim->cpu();
    report.result = outcome.result;
    report.exitStatus = outcome.exitStatus;
    report.A = c.A;
    report.B = c.B;
    report.C = c.C;
    report.D = c.D;
    report.F = c.F;
    report.IE = c.IE;
    report.PC = c.PC;
    report.SP = c.SP;
    report.MP = c.MP;
    report.CY = c.flag(kFlagCY) ? 1 : 0;
    report.Z = c.flag(kFlagZ) ? 1 : 0;
    report.steps = sim->executedCount() - before;
    report.segments = litSegments(session->boardEditor().indicators());
    report.display = sim->display().lines;
    report.messages = host.messages;
    report.diagnoses = host.diagnoses;
    if (recording) recorder.detach();
    if (setup.trace) {
        report.traceError = writeTraceFile(*setup.trace, recorder, wholeRecording(recorder));
    }
    for (const PlacedChip* chip : ramChips(board.board()))
        report.rams.push_back(chip->chipRam);
    return report;
}

std::optional<std::string> readRegularFile(const std::string& path, std::uintmax_t maxBytes) {
    std::string text;
    if (readFileUpTo(path, static_cast<std::size_t>(maxBytes), text) != FileReadResult::Read)
        return std::nullopt;
    return text;
}

} // namespace velkor
