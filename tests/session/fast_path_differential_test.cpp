// The run loop's fast path against the plain reference path (every instruction
// through ExecuteLine with all its checks, every settle in full, every lamp
// recomputed): the examples and a seeded set of random programs, with random
// breakpoints, step limits, interrupts, keypad presses, Stop, Speed Up and
// asynchronous bus, run on both, and everything either of them shows or keeps
// is compared after every command.

#include "editor/board_editor.h"
#include "fakes/fake_board_control.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"
#include "fakes/recording_surface.h"
#include "session/simulator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>

namespace velkor::testing {
namespace {

namespace fs = std::filesystem;

// Each .asm file in this folder is run with the .sch file of the same stem, and the random
// scenarios pick their boards from here.
const fs::path kExamples = VELKOR_EXAMPLES_DIR;

/// Something the user does between two instructions of a Run.
struct Event {
    enum Kind { KeypadDown, KeypadUp, Stop, ToggleSpeedUp, SetBreak, ClearBreak };
    // Compared against the executed count that the simulator passes to atInstruction.
    std::uint64_t at; ///< instructions executed when it happens
    Kind kind;
    // The keypad key for KeypadDown and the program row for SetBreak and ClearBreak; the other
    // kinds ignore it.
    int value = 0; ///< key or row
};

struct Scenario {
    std::string name;
    std::vector<std::string> rows;
    std::string scheme; ///< file in the examples folder, "" = empty board
    std::vector<int> breakRows;
    std::uint64_t stepLimit = std::numeric_limits<std::uint64_t>::max();
    bool async = false;
    bool intChange = false;
    bool speedUp = false;
    std::string keys;
    std::vector<Event> events;
    int stepsFirst = 0;                ///< Steps before the first Run (the first shows line 0)
    // Each entry is used only if the previous Run paused, and the Steps stop early once the run is
    // no longer active.
    std::vector<int> stepsBetweenRuns; ///< after a pause: this many Steps, then Run again
};

// 64-bit FNV-1a over a byte range; used so that whole memories and chip RAMs take one number in
// the state text.
std::uint64_t hashBytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

/// One simulator with its board editor, driven by a scenario.
class Machine : public RunMonitor {
  public:
    // Runs the same setup on either path: reference takes every instruction through the checked
    // path, otherwise the fast path is used. The initializer order follows the member order below,
    // because the simulator needs the host, editor and view, and the board editor needs the
    // simulator's board simulation.
    Machine(const Scenario& s, bool reference)
        : m_scenario(s), m_editor(s.rows), m_keys(s.keys),
          m_sim(std::make_unique<Simulator>(m_host, m_editor, m_view)),
          m_boardEditor(*m_sim->boardSimulation(), m_surface, m_host, m_sim->options()) {
        // The window as a script plays it: questions answer No, each message
        // notes the register panel as it stood, and a wait that nothing could
        // end (RY low, no key left) ends as Stop would, as in velkor-run.
        m_host.defaultAnswer = MessageAnswer::No;
        m_host.onMessage = [this] { m_panelAtMessage.push_back(panelText()); };
        // Without this, a wait that nothing could end would hang the test.
        m_host.onWait = [this] { m_sim->StopButtonClick(); };
        m_sim->setReferencePath(reference);
        m_boardEditor.setReferencePath(reference);
        m_sim->FormCreate();
        // The scheme is loaded after FormCreate. The options are then set from the scenario, and
        // breakpoints are marked by colouring rows red.
        if (!s.scheme.empty()) m_boardEditor.loadScheme((kExamples / s.scheme).string());
        m_sim->options().syncBus = s.async ? 0 : 1;
        m_sim->options().intOnLevel = s.intChange ? 0 : 1;
        m_sim->options().speedUp = s.speedUp ? 1 : 0;
        for (int row : s.breakRows)
            m_editor.colorRow(row, kColorRed);
        m_sim->setKeyFeed(&m_keys);
        m_events = s.events;
        // stable_sort keeps events with the same instruction count in the order the scenario lists
        // them.
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });
        // The monitor is first called when the earliest event is due; with no events the maximum
        // count means it is never due.
        m_sim->setRunMonitor(this, m_events.empty() ? std::numeric_limits<std::uint64_t>::max()
                                                    : m_events.front().at);
        m_sim->setStepLimit(s.stepLimit);
    }

    std::uint64_t atInstruction(std::uint64_t executed) override {
        BoardSimulation& board = *m_sim->boardSimulation();
        // Applies every event due at or before executed. After Steps have passed several events,
        // they all fire at the next call, as the Stop in EventPassedByStepsActsAtTheNextRun does.
        while (m_next < m_events.size() && m_events[m_next].at <= executed) {
            const Event& e = m_events[m_next++];
            switch (e.kind) {
            case Event::KeypadDown: board.keypadMouseDown(e.value); break;
            case Event::KeypadUp: board.keypadMouseUp(); break;
            case Event::Stop: m_sim->StopButtonClick(); break;
            case Event::ToggleSpeedUp:
                m_sim->options().speedUp = 1 - m_sim->options().speedUp;
                break;
            case Event::SetBreak:
            case Event::ClearBreak:
                // A row past the end of the program is skipped. In range, the caret moves to the
                // row's start so that the Break and Clear Break commands act on it as a user's
                // click would.
                if (e.value >= m_editor.rowCount()) break;
                m_editor.select(m_editor.rowStart(e.value), 0);
                if (e.kind == Event::SetBreak)
                    m_sim->BreakButtonClick();
                else
                    m_sim->ClearBreakButtonClick();
                break;
            }
        }
        // Tells the simulator when to call again; the maximum means no events remain.
        return m_next < m_events.size() ? m_events[m_next].at
                                        : std::numeric_limits<std::uint64_t>::max();
    }

    /// Runs the scenario's commands; returns the state after each.
    std::vector<std::string> play() {
        std::vector<std::string> states;
        for (int k = 0; k < m_scenario.stepsFirst; ++k) {
            m_sim->StepButtonClick();
            states.push_back(state("Step"));
        }
        m_sim->RunButtonClick();
        states.push_back(state("Run"));
        for (int steps : m_scenario.stepsBetweenRuns) {
            // A Run that ended, hit its step limit or met an error ends the scenario; only a pause
            // leads to more Steps.
            if (m_sim->lastRunEnd() != RunEnd::Paused) break;
            for (int k = 0; k < steps && m_sim->flags().runActive != 0; ++k) {
                m_sim->StepButtonClick();
                states.push_back(state("Step"));
            }
            if (m_sim->flags().runActive == 0) break;
            m_sim->RunButtonClick();
            states.push_back(state("Run"));
        }
        return states;
    }

  private:
    // The register panel as a message box would find it.
    std::string panelText() const {
        std::string shown;
        // int{} widens the byte registers so they print as numbers, not characters.
        for (int value : {int{m_view.values.A}, int{m_view.values.B}, int{m_view.values.C},
                          int{m_view.values.D}, int{m_view.values.F}, m_view.values.PC,
                          m_view.values.SP, m_view.values.MP, m_view.stack.base})
            shown += " " + std::to_string(value);
        return shown;
    }

    // Everything either path shows or keeps goes into one text: CPU and memory hashes, run flags,
    // the register view, messages with the panel as each one came up, display lines, buttons,
    // editor bold rows and selection, bus, keypad, nets, chips, lamps and segments, and a hash of
    // the paint calls. Any difference in these makes the two texts differ.
    std::string state(const char* command) {
        std::ostringstream o;
        const CpuState& c = m_sim->cpu();
        const RunFlags& f = m_sim->flags();
        o << command << " end=" << static_cast<int>(m_sim->lastRunEnd())
          << " steps=" << m_sim->executedCount() << "\nA=" << int{c.A} << " B=" << int{c.B}
          << " C=" << int{c.C} << " D=" << int{c.D} << " F=" << int{c.F} << " IE=" << int{c.IE}
          << " PC=" << c.PC << " SP=" << c.SP << " MP=" << c.MP << " eit=" << c.eitPending
          << " phase=" << c.busPhase
          << " stack=" << hashBytes(c.StackMemory.data(), c.StackMemory.size())
          << " data=" << hashBytes(c.DataMemory.data(), c.DataMemory.size())
          << "\nflags run=" << f.runActive << " stop=" << f.stopRequested
          << " stepMode=" << f.stepMode << " highlighted=" << f.lineHighlighted << " at "
          << f.highlightStart << "+" << f.highlightLength << " skip=" << f.skipBreakOnce
          << " it=" << f.lastIntLevel << " base=" << f.stackViewBase;
        const RegisterValues& v = m_view.values;
        o << "\nview A=" << int{v.A} << " B=" << int{v.B} << " C=" << int{v.C} << " D=" << int{v.D}
          << " F=" << int{v.F} << " IE=" << int{v.IE} << " PC=" << v.PC << " SP=" << v.SP
          << " MP=" << v.MP << " stack base=" << m_view.stack.base << " SP=" << m_view.stack.SP
          << " bytes=";
        for (int b : m_view.stack.bytes)
            o << b << ',';
        o << "\nmessages:";
        // Indexes m_panelAtMessage in step with m_host.messages, which the onMessage hook set in
        // the constructor keeps the same length.
        for (std::size_t i = 0; i < m_host.messages.size(); ++i)
            o << " [" << m_host.messages[i].caption << ": " << m_host.messages[i].text << " (panel"
              << m_panelAtMessage[i] << ")]";
        o << "\ndisplay:";
        for (const std::string& line : m_host.displayLines)
            o << " [" << line << "]";
        o << "\nhelp=" << m_host.microHelp << " focus=" << m_host.mainWindowFocusCalls
          << " memo=" << m_host.displayEnabled << " buttons=";
        for (const auto& [button, on] : m_host.commandEnabled)
            o << on;
        o << " bold=";
        for (int b : m_editor.rowBold)
            o << b;
        o << " selection=" << m_editor.selection.start << "+" << m_editor.selection.length;

        const BoardSimulation& board = *m_sim->boardSimulation();
        const BusState& bus = board.bus();
        o << "\nbus A=" << bus.busAddress << " D=" << bus.busData << " C=" << bus.busControl
          << " saved=" << bus.savedData << " drives=" << bus.cpuDrivesData
          << " reading=" << bus.cpuReading << " keypad=" << board.keypad().keypadState << "/"
          << board.keypad().keypadHeldKey << "\nnets=";
        for (int value : board.nets().netValue)
            o << value;
        o << " drivers=";
        for (int driver : board.nets().netDriver)
            o << driver << ',';
        o << "\nchips=";
        for (const PlacedChip& chip : board.board().chips)
            o << chip.kind << ':' << chip.state << ':'
              << hashBytes(chip.chipRam.data(), chip.chipRam.size()) << ' ';
        const IndicatorState& ind = m_boardEditor.indicators();
        o << "\nlamps=";
        for (int x : ind.addressLamps)
            o << x;
        for (int x : ind.dataLamps)
            o << x;
        for (int x : ind.controlLamps)
            o << x;
        for (int x : ind.statusLamps)
            o << x;
        o << ind.probeLamp << " segments=";
        // Four digits of eight segments, each with whether it is lit and its change count.
        for (std::size_t d = 0; d < 4; ++d)
            for (std::size_t s = 0; s < 8; ++s)
                o << ind.segmentLit[d][s] << '/' << ind.segmentChanges[d][s] << ',';
        o << "\npainted=" << m_surface.calls.size();
        std::uint64_t h = 0;
        // A rolling hash over the arguments of every paint call, plus the length of its operation
        // name, so the order of calls matters as well as their number.
        for (const RecordingSurface::Call& call : m_surface.calls)
            for (int a : call.args)
                h = h * 31 + static_cast<std::uint64_t>(a) + call.op.size();
        o << " hash=" << h;
        return o.str();
    }

    // Held by reference: the scenario must outlive the Machine.
    const Scenario& m_scenario;
    FakeHost m_host;
    std::vector<std::string> m_panelAtMessage; ///< panelText() as each message came up
    FakeProgramEditor m_editor;
    FakeRegisterView m_view;
    RecordingSurface m_surface;
    ScriptKeys m_keys;
    // Constructed after the fakes above it and before m_boardEditor, which the constructor builds
    // from its board simulation.
    std::unique_ptr<Simulator> m_sim;
    BoardEditor m_boardEditor;
    std::vector<Event> m_events;
    std::size_t m_next = 0;
};

// The reference machine plays first and the fast one after; each is a temporary destroyed after
// play. The first differing state stops the comparison and reports its command number.
void expectSameOnBothPaths(const Scenario& s) {
    const std::vector<std::string> reference = Machine(s, true).play();
    const std::vector<std::string> fast = Machine(s, false).play();
    ASSERT_EQ(fast.size(), reference.size()) << s.name;
    for (std::size_t k = 0; k < fast.size(); ++k)
        ASSERT_EQ(fast[k], reference[k]) << s.name << ", after command " << k + 1;
}

std::vector<std::string> readRows(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line)) {
        // A trailing CR is removed so CR LF files give the same rows as LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

TEST(FastPathDifferential, ExamplesRunAlikeOnBothPaths) {
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".asm") continue;
        const std::string name = entry.path().stem().string();
        Scenario s;
        s.name = name;
        s.rows = readRows(entry.path());
        s.scheme = name + ".sch";
        s.stepLimit = 30'000;
        s.keys = "hello\r\x1b";
        // Only the async_bus example runs with asynchronous bus.
        s.async = name == "async_bus";
        // Keys 0..3 raise interrupts on the interrupts board and are scanned by keypad_scan.
        s.events = {{1'000, Event::KeypadDown, 2},
                    {1'400, Event::KeypadUp},
                    {5'000, Event::KeypadDown, 0},
                    {5'003, Event::KeypadUp},
                    {9'000, Event::ToggleSpeedUp}};
        expectSameOnBothPaths(s);
    }
}

TEST(FastPathDifferential, EventPassedByStepsActsAtTheNextRun) {
    // Steps pass the Stop meant for instruction 20 (Steps do not look at
    // events), so the Run that follows stops after its first instruction.
    Scenario s;
    s.name = "Stop passed by Steps";
    s.rows = {"loop: DEC A", "JNZ loop", "INC B", "JMP loop"};
    s.stepLimit = 5'000;
    s.events = {{20, Event::Stop}};
    // Thirty Steps execute 29 instructions, passing the Stop due at instruction 20.
    s.stepsFirst = 30;
    expectSameOnBothPaths(s);
}

/// Random programs: mostly register work in nested loops, with stack use,
/// calls, interrupts on and off, services and bus cycles now and then.
class ProgramGenerator {
  public:
    // A fixed seed gives the same programs on every run with the same standard library;
    // uniform_int_distribution may differ between libraries.
    explicit ProgramGenerator(unsigned seed) : m_random(seed) {}

    Scenario make(int index) {
        Scenario s;
        s.name = "random program " + std::to_string(index);
        const int labels = pick(3, 8);
        const int length = pick(8, 40);
        std::vector<std::string> body;
        for (int k = 0; k < length; ++k)
            body.push_back(instruction(labels));
        // Each label on a random row; routines int00..int03 at the end.
        std::vector<int> at(static_cast<std::size_t>(labels));
        for (int& a : at)
            a = pick(0, length - 1);
        // The first row sets S to a random value, so every label row comes one row after its body
        // index.
        s.rows.push_back("MXI S," + std::to_string(pick(0, 65535)));
        for (int k = 0; k < length; ++k) {
            std::string row;
            // When labels share a row, only the lowest-numbered one is put on it.
            for (int l = 0; l < labels; ++l)
                if (at[static_cast<std::size_t>(l)] == k && row.empty())
                    row = "L" + std::to_string(l) + ": ";
            // A label that shares its row with another is placed on the next free row.
            s.rows.push_back(row + body[static_cast<std::size_t>(k)]);
        }
        // Each label that lost its row is appended after the body as "Lx: MOV A,A". With at =
        // {4,4,9}, L0 marks body row 4, L1 gets an appended row and L2 marks body row 9.
        for (int l = 0; l < labels; ++l) {
            const int row = at[static_cast<std::size_t>(l)];
            bool first = true;
            for (int m = 0; m < l; ++m)
                first = first && at[static_cast<std::size_t>(m)] != row;
            if (!first) s.rows.push_back("L" + std::to_string(l) + ": MOV A,A");
        }
        // Each of the four routines int00 to int03 appears with 70% chance: an INC, then EIT or a
        // no-op move, then RET.
        for (int r = 0; r < 4; ++r) {
            if (!chance(70)) continue;
            s.rows.push_back("int0" + std::to_string(r) + ": INC " + reg());
            s.rows.push_back(chance(50) ? "EIT" : "MOV B,B");
            s.rows.push_back("RET");
        }
        if (chance(30)) s.rows.push_back("BYTE " + std::to_string(pick(0, 255)));

        // Counted before the DEC/JNZ pairs are split. Splitting only adds rows, so breakpoint and
        // event rows picked from this count stay in range.
        const int rows = static_cast<int>(s.rows.size());
        for (int k = pick(0, 3); k > 0; --k)
            s.breakRows.push_back(pick(0, rows - 1));
        s.stepLimit = static_cast<std::uint64_t>(pick(1, 6'000));
        const char* schemes[] = {"",
                                 "interrupts.sch",
                                 "ram_test.sch",
                                 "async_bus.sch",
                                 "keypad_scan.sch",
                                 "output_port.sch"};
        s.scheme = schemes[pick(0, 5)];
        s.async = chance(25);
        s.intChange = chance(40);
        s.speedUp = chance(30);
        for (int k = pick(0, 6); k > 0; --k)
            s.keys += static_cast<char>(pick(32, 126));
        for (int k = pick(0, 5); k > 0; --k) {
            const auto from = static_cast<std::uint64_t>(pick(0, 3'000));
            s.events.push_back({from, Event::KeypadDown, pick(0, 15)});
            // Each key is released 1 to 400 instructions after it is pressed.
            s.events.push_back({from + static_cast<std::uint64_t>(pick(1, 400)), Event::KeypadUp});
        }
        if (chance(15))
            s.events.push_back({static_cast<std::uint64_t>(pick(1, 4'000)), Event::Stop});
        if (chance(20))
            s.events.push_back({static_cast<std::uint64_t>(pick(1, 4'000)), Event::ToggleSpeedUp});
        for (int k = pick(0, 2); k > 0; --k)
            s.events.push_back({static_cast<std::uint64_t>(pick(1, 4'000)),
                                chance(50) ? Event::SetBreak : Event::ClearBreak,
                                pick(0, rows - 1)});
        // Now and then many Steps, so that the instruction count passes events
        // that a Run would have met.
        for (int k = pick(0, 4); k > 0; --k)
            s.stepsBetweenRuns.push_back(chance(25) ? pick(20, 60) : pick(0, 3));
        if (chance(15)) s.stepsFirst = pick(1, 40);
        return s;
    }

  private:
    // Both bounds are included, so chance(percent) is true for percent of the 100 values.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    std::string reg() { return std::string(1, "ABCD"[pick(0, 3)]); }
    // Small values and the top of the range come often, so that results of 0,
    // carries and equal compares are frequent.
    std::string num(int high = 255) {
        const int kind = pick(0, 9);
        // 40% of values fall in 0..3, 10% are high itself and the rest are uniform in 0..high.
        return std::to_string(kind < 4 ? pick(0, 3) : kind < 5 ? high : pick(0, high));
    }
    std::string label(int labels) { return "L" + std::to_string(pick(0, labels - 1)); }

    std::string instruction(int labels) {
        const int kind = pick(0, 99);
        // Emits two rows joined by a newline. The caller splits them, so the JNZ tests the DEC
        // just before it.
        if (kind < 12) return "DEC " + reg() + "\nJNZ " + label(labels);
        if (kind < 20) {
            static const char* jumps[] = {"JMP", "JZR", "JNZ", "JCY", "JNC",
                                          "CAL", "CZR", "CNZ", "CCY", "CNC"};
            return std::string(jumps[pick(0, 9)]) + " " + label(labels);
        }
        if (kind < 50) {
            static const char* twoRegs[] = {"ADD", "ADC", "SUB", "SUC", "ORR", "AND",
                                            "XOR", "MOV", "CMP", "STR", "LDR", "MMR"};
            static const char* regNum[] = {"RTL", "RTR", "RCL", "RCR", "SHL", "SHR", "SCR",
                                           "ADI", "SBI", "ORI", "ANI", "XRI", "MVI", "CMI"};
            if (chance(50)) return std::string(twoRegs[pick(0, 11)]) + " " + reg() + "," + reg();
            const std::string mnemonic = regNum[pick(0, 13)];
            // Only the rotate mnemonics start with R, and their counts stay within 0..12.
            return mnemonic + " " + reg() + "," + num(mnemonic[0] == 'R' ? 12 : 255);
        }
        if (kind < 60) return std::string(chance(50) ? "INC " : "DEC ") + reg();
        if (kind < 70) {
            static const char* stack[] = {"PUS A", "PUS F", "PUS M", "POP B", "POP F",
                                          "POP M", "RET",   "DCX S", "INX M", "DCX M"};
            return stack[pick(0, 9)];
        }
        if (kind < 76) {
            static const char* pairs[] = {"MVX S,A", "MVX M,A", "MVX C,S", "MVX C,M"};
            if (chance(50)) return pairs[pick(0, 3)];
            return std::string(chance(50) ? "MXI M," : "MXI S,") + num(65535);
        }
        if (kind < 82) return chance(60) ? "EIT" : "DIT";
        if (kind < 86) {
            static const char* services[] = {"SCALL dsp", "SCALL kpr", "SCALL key"};
            return services[pick(0, 2)];
        }
        // Bus cycles, mostly into the RAM of the RAM boards and the ports of the others.
        const std::string address =
            std::to_string(chance(60) ? pick(0x2000, 0x2010) : pick(0, 65535));
        switch (pick(0, 5)) {
        case 0: return "SMI " + address + "," + reg();
        case 1: return "LMI " + reg() + "," + address;
        case 2: return "SMR " + reg();
        case 3: return "LMR " + reg();
        case 4: return "OUT " + num() + "," + reg();
        default: return "INN " + reg() + "," + num();
        }
    }

    std::mt19937 m_random;
};

TEST(FastPathDifferential, RandomProgramsRunAlikeOnBothPaths) {
    // 80 programs from one fixed seed.
    ProgramGenerator generator(20261215);
    for (int k = 0; k < 80; ++k) {
        Scenario s = generator.make(k);
        // A "DEC r\nJNZ L" pair is two rows.
        std::vector<std::string> rows;
        for (const std::string& row : s.rows) {
            std::istringstream parts(row);
            std::string part;
            while (std::getline(parts, part))
                rows.push_back(part);
        }
        s.rows = rows;
        expectSameOnBothPaths(s);
        // ASSERT in expectSameOnBothPaths only leaves that function. The check here prints the
        // failing program's rows and stops at the first program that differs.
        if (::testing::Test::HasFatalFailure()) {
            for (const std::string& row : s.rows)
                std::cerr << row << '\n';
            return;
        }
    }
}

} // namespace
} // namespace velkor::testing
