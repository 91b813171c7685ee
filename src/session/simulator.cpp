// The simulator as the window sees it: construction on its board, the settings
// of the front ends, the board's diagnoses passed on with what the running
// program was doing, the window events, and the tool bar commands with the
// breakpoints.

#include "session/simulator.h"

#include "assembler/assembler.h"
#include "cpu/bus_phase_names.h"
#include "machine/program_text.h"
#include "session/board_control.h"

#include <algorithm>

namespace velkor {

namespace {

// A source row without the blanks around it.
std::string trimmed(const std::string& row) {
    const auto first = row.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return row.substr(first, row.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

struct Simulator::OwnedBoard {
    BoardSimulation simulation;
    BoardSimulationControl control{simulation};
    OwnedBoard(Host& host, const Options& options) : simulation(host, options) {}
};

Simulator::Simulator(Host& host, ProgramEditor& editor, RegisterView& view)
    : Simulator(host, editor, view, nullptr) {}

Simulator::Simulator(Host& host, ProgramEditor& editor, RegisterView& view, BoardControl& board)
    : Simulator(host, editor, view, &board) {}

Simulator::Simulator(Host& host, ProgramEditor& editor, RegisterView& view, BoardControl* board)
    : m_host(host), m_editor(editor), m_view(view),
      m_owned(board != nullptr ? nullptr : std::make_unique<OwnedBoard>(host, m_options)),
      m_board(board != nullptr ? *board : m_owned->control), m_cpu(std::make_unique<CpuState>()),
      m_sequencer(*m_cpu, m_options, m_flags, host, m_board, m_idle),
      m_executor(*m_cpu, m_program, m_sequencer, *this), m_keypad(&m_board.keypad()) {
    // The panel is brought up to date before every wait and every message box
    // that can come up while a Run defers its refresh to the next time slice.
    m_sequencer.beforeWait = [this] { flushRegisters(); };
    if (m_owned != nullptr) {
        m_owned->simulation.beforeMessage = [this] { flushRegisters(); };
        m_owned->simulation.mayShowMessage = [this] { return !m_holdBox; };
        m_owned->simulation.setDiagnosisSink(this);
    }
}

Simulator::~Simulator() = default;

BoardSimulation* Simulator::boardSimulation() {
    return m_owned != nullptr ? &m_owned->simulation : nullptr;
}

const BoardSimulation* Simulator::boardSimulation() const {
    return m_owned != nullptr ? &m_owned->simulation : nullptr;
}

void Simulator::setReferencePath(bool on) {
    m_referencePath = on;
    if (m_owned != nullptr) m_owned->simulation.setReferencePath(on);
}

void Simulator::setBusActivity(BusActivity* activity) {
    m_activity = activity;
    m_sequencer.activity = activity;
}

void Simulator::setRunMonitor(RunMonitor* monitor, std::uint64_t firstAt) {
    m_monitor = monitor;
    m_monitorAt = monitor != nullptr ? firstAt : std::numeric_limits<std::uint64_t>::max();
    m_nextCheck = std::min(m_nextCheck, m_monitorAt);
}

// A board error inside a running program: the row and the text of the
// instruction at PC, and the bus cycle and phase it was in. The error is
// listed in Problems, and whether its box may follow is decided here.
void Simulator::diagnosis(const Diagnosis& board) {
    Diagnosis d = board;
    const int pc = m_cpu->PC;
    if (m_flags.runActive != 0 && pc >= 0 && pc < m_program.codeLineCount()) {
        d.row = listNumber(m_program.CodeRows[static_cast<std::size_t>(pc)]);
        d.instruction = trimmed(latin1Row(m_editor.rowText(d.row)));
        d.cycle = m_sequencer.cycleName();
        d.phase = m_sequencer.phaseName();
        const BoardSimulation* simulation = boardSimulation();
        if (d.phase.empty() && simulation != nullptr &&
            simulation->bus().busControl == kControlAcknowledge) {
            d.cycle = "interrupt acknowledge";
            d.phase = busaction::kInterruptAcknowledge;
        }
        d.compose();
    }
    const BoardSimulation* simulation = boardSimulation();
    const bool stale = simulation != nullptr && !simulation->netsBuiltFrom(simulation->board());
    m_holdBox = !mayShowBoardBox(board, stale);
    m_problems.add({d, stale});
    if (m_problemsSink != nullptr) m_problemsSink->problemsChanged(m_problems);
    if (m_diagnoses != nullptr) m_diagnoses->diagnosis(d);
}

// A board error raises its box once per build, never on nets of a board the
// user has edited since (the next Run or Step checks the board as it is), and
// never in an activation that must stay quiet.
bool Simulator::mayShowBoardBox(const Diagnosis& fault, bool staleNets) {
    const BoardSimulation* simulation = boardSimulation();
    const std::uint64_t build = simulation != nullptr ? simulation->buildCount() : 0;
    if (build != m_boxedBuild) {
        m_boxedBuild = build;
        m_boxedFaults.clear();
    }
    if (m_quietActivation || staleNets) return false;
    for (const Diagnosis& boxed : m_boxedFaults)
        if (sameFault(boxed, fault)) return false;
    m_boxedFaults.push_back(fault);
    return true;
}

void Simulator::startProblemList() {
    m_problems = ProblemList{m_problems.number + 1, {}};
    if (m_problemsSink != nullptr) m_problemsSink->problemsChanged(m_problems);
}

// A syntax error, in the record every diagnosis travels in; Problems lists it
// with the faults of the build.
void Simulator::syntaxDiagnosis(const SyntaxDiagnosis& syntax) {
    Diagnosis d;
    d.kind = DiagnosisKind::SyntaxError;
    d.message = syntax.message;
    d.row = syntax.row;
    d.instruction = syntax.instruction;
    d.detail = syntax.text;
    d.text = syntax.text;
    m_problems.add({d, false});
    if (m_problemsSink != nullptr) m_problemsSink->problemsChanged(m_problems);
    if (m_diagnoses != nullptr) m_diagnoses->diagnosis(d);
}

// ---------------------------------------------------------------- window events

void Simulator::FormCreate() {
    m_program = CompiledProgram{};
    m_program.changed();
    m_display = DisplayState{};
    m_host.clearDisplay();
    m_flags.runActive = 0;
    m_cpu->eitPending = false;
    m_options = Options{};
    m_host.setCommandEnabled(CommandButton::Stop, false);
    m_cpu->busPhase = 0;
    m_flags.stackViewBase = 0;
    m_board.keypadAcknowledgeRelease();
    m_board.clearBoard();
    startProblemList();
    m_board.buildAndCheckBoard();
    ResetCpu();
}

void Simulator::FormActivate(bool mayRaiseBox) {
    // While a program runs (also paused or between steps) the bus belongs to
    // it: the idle sequence would leave the CPU driving the data bus in the
    // middle of the program's cycles, so a chip that answers the next read
    // would be reported as a short, and a stepped cycle would lose its phase.
    if (m_flags.runActive != 0) return;
    const BusActionScope action(m_activity, busaction::kActivation);
    m_quietActivation = !mayRaiseBox;
    m_board.setBusControl(kControlIdle);
    m_board.setBusAddress(m_idle.address());
    m_board.setBusData(m_idle.data());
    m_board.readBusData();
    m_flags.lastIntLevel = m_board.readBusData() & kBusIT;
    m_quietActivation = false;
}

// ---------------------------------------------------------------- commands

int Simulator::assembleAndBuild() {
    startProblemList();
    Assembler assembler(m_program, *m_cpu);
    assembler.setDiagnosisSink(this);
    if (assembler.AssembleProgram(m_editor, m_host) != 0) {
        m_lastEnd = RunEnd::SyntaxError;
        return 1;
    }
    if (m_board.buildAndCheckBoard() != 0) {
        m_lastEnd = RunEnd::BoardError;
        return 1;
    }
    return 0;
}

int Simulator::SyntaxButtonClick() {
    return velkor::SyntaxButtonClick(m_editor, m_host, m_program, *m_cpu, this);
}

void Simulator::lockForRun() {
    setCommandButtons(m_host, false, false, false, false, true);
}

void Simulator::setIdleButtons() {
    setCommandButtons(m_host, true, true, true, true, false);
}

void Simulator::setSteppingButtons() {
    // Paused or between steps; Run waits until a stepped bus cycle is complete.
    setCommandButtons(m_host, false, true, m_cpu->busPhase == 0, true, false);
}

void Simulator::makeEditable() {
    m_editor.setReadOnly(false);
    m_editor.setFocus();
}

void Simulator::RunButtonClick() {
    m_flags.stepMode = 0;
    int result;
    if (m_flags.runActive != 0) {
        m_flags.stopRequested = 0;
        if (m_flags.lineHighlighted != 0) {
            m_flags.lineHighlighted = 0;
            ClearHighlight();
        }
        lockForRun();
        result = RunProgram();
    } else if (assembleAndBuild() != 0) {
        result = 0;
    } else {
        result = 1;
        if (ResetCpu() == 0) {
            m_editor.setReadOnly(true);
            lockForRun();
            m_flags.runActive = 1;
            result = RunProgram();
        } else {
            m_lastEnd = RunEnd::BoardError;
        }
    }
    if (result == -1) {
        m_flags.runActive = 1;
        setSteppingButtons();
        return;
    }
    m_flags.runActive = 0;
    m_flags.stopRequested = 0;
    m_cpu->eitPending = false;
    makeEditable();
    setIdleButtons();
}

void Simulator::endStepRun() {
    m_flags.runActive = 0;
    m_flags.stopRequested = 0;
    m_cpu->eitPending = false;
    m_editor.setReadOnly(false);
    m_host.setCommandEnabled(CommandButton::Syntax, true);
    if (m_flags.lineHighlighted != 0) {
        m_flags.lineHighlighted = 0;
        ClearHighlight();
    }
}

void Simulator::StepButtonClick() {
    if (m_flags.runActive != 0) {
        if (StepProgram() == 1) endStepRun();
        return;
    }
    if (assembleAndBuild() != 0) return;
    if (ResetCpu() == 1) {
        m_lastEnd = RunEnd::BoardError;
        endStepRun();
    } else if (StepProgram() == 1) {
        m_lastEnd = RunEnd::Ended;
        endStepRun();
        m_host.setMicroHelp("");
    } else {
        m_flags.runActive = 1;
        m_editor.setReadOnly(true);
        m_host.setCommandEnabled(CommandButton::Syntax, false);
        if (m_cpu->busPhase != 0) m_host.setCommandEnabled(CommandButton::Run, false);
    }
}

void Simulator::StopButtonClick() {
    m_flags.stopRequested = 1;
    m_cpu->busPhase = 0;
    m_host.setMicroHelp("");
}

void Simulator::ResetButtonClick() {
    ResetCpu();
    m_flags.runActive = 0;
    m_cpu->eitPending = false;
    m_flags.stopRequested = 0;
    m_editor.setReadOnly(false);
    m_board.keypadAcknowledgeRelease();
    if (m_flags.lineHighlighted != 0) {
        m_flags.lineHighlighted = 0;
        ClearHighlight();
    }
    m_editor.setFocus();
}

void Simulator::ButtonUpClick() {
    m_flags.stackViewBase = (m_flags.stackViewBase + 1) & 0xFFFF;
    ShowStack();
}

void Simulator::ButtonDownClick() {
    m_flags.stackViewBase = (m_flags.stackViewBase - 1) & 0xFFFF;
    ShowStack();
}

// ---------------------------------------------------------------- breakpoints

int Simulator::caretRow(int& rowStart) const {
    const int caret = m_editor.selectionStart();
    int sum = 0;
    for (int row = 0; row < m_editor.rowCount(); ++row) {
        const int length = editorLength(m_editor.rowText(row));
        sum += length + 2;
        if (caret < sum) {
            rowStart = sum - length - 2;
            return row;
        }
    }
    return -1;
}

bool Simulator::isBreakRow(int row) const {
    return std::any_of(m_program.BreakRows.begin(), m_program.BreakRows.end(),
                       [row](const std::string& entry) { return listNumber(entry) == row; });
}

void Simulator::rebuildBreakLines() {
    const std::size_t n = m_program.CodeLines.size();
    m_breakLines.assign(n, 0);
    for (std::size_t i = 0; i < n && i < m_program.CodeRows.size(); ++i)
        m_breakLines[i] = isBreakRow(listNumber(m_program.CodeRows[i])) ? 1 : 0;
    m_fastLines = buildFastLines(m_program, *m_cpu, m_breakLines);
}

void Simulator::BreakButtonClick() {
    if (m_editor.rowCount() == 0) return;
    const bool modified = m_editor.modified();
    const int caret = m_editor.selectionStart();
    int start = 0;
    const int row = caretRow(start);
    if (row < 0) return;
    const int length = editorLength(m_editor.rowText(row));
    if (length > 0) {
        m_editor.select(start, length + 2);
        m_editor.setSelectionColor(kColorRed);
        m_editor.select(caret, 0);
        m_editor.setModified(modified);
    }
    if (m_flags.runActive != 0 && !isBreakRow(row)) {
        m_program.BreakRows.push_back(std::to_string(row));
        rebuildBreakLines();
    }
}

void Simulator::ClearBreakButtonClick() {
    const bool modified = m_editor.modified();
    const int caret = m_editor.selectionStart();
    int start = 0;
    const int row = caretRow(start);
    if (row < 0) return;
    const int length = editorLength(m_editor.rowText(row));
    m_editor.select(start, length + 2);
    m_editor.setSelectionColor(kColorBlack);
    m_editor.select(caret, 0);
    m_editor.setModified(modified);
    if (m_flags.runActive == 0) return;
    auto& rows = m_program.BreakRows;
    const auto it = std::find_if(rows.begin(), rows.end(), [row](const std::string& entry) {
        return listNumber(entry) == row;
    });
    if (it != rows.end()) {
        rows.erase(it);
        rebuildBreakLines();
    }
}

void Simulator::ClearBreakAllButtonClick() {
    const bool modified = m_editor.modified();
    const int caret = m_editor.selectionStart();
    int total = 0;
    for (int row = 0; row < m_editor.rowCount(); ++row)
        total += editorLength(m_editor.rowText(row)) + 2;
    m_editor.select(0, total);
    m_editor.setSelectionColor(kColorBlack);
    m_editor.select(0, 0);
    m_editor.setDefaultColor(kColorBlack);
    m_editor.select(caret, 0);
    m_editor.setModified(modified);
    m_program.BreakRows.clear();
    rebuildBreakLines();
}

} // namespace velkor
