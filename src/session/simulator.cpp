#include "session/simulator.h"

#include "assembler/assembler.h"
#include "machine/instruction_set.h"
#include "machine/program_text.h"
#include "machine/text.h"
#include "session/board_control.h"

#include <algorithm>

namespace velkor {

namespace {

constexpr const char* kRuntimeError = "Runtime Error";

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
    m_board.buildAndCheckBoard();
    ResetCpu();
}

void Simulator::FormActivate() {
    // While a program runs (also paused or between steps) the bus belongs to
    // it: the idle sequence would leave the CPU driving the data bus in the
    // middle of the program's cycles, so a chip that answers the next read
    // would be reported as a short, and a stepped cycle would lose its phase.
    if (m_flags.runActive != 0) return;
    const BusActionScope action(m_activity, busaction::kActivation);
    m_board.setBusControl(kControlIdle);
    m_board.setBusAddress(m_idle.address());
    m_board.setBusData(m_idle.data());
    m_board.readBusData();
    m_flags.lastIntLevel = m_board.readBusData() & kBusIT;
}

// ---------------------------------------------------------------- commands

int Simulator::assembleAndBuild() {
    if (Assembler(m_program, *m_cpu).AssembleProgram(m_editor, m_host) != 0) {
        m_lastEnd = RunEnd::SyntaxError;
        return 1;
    }
    if (m_board.buildAndCheckBoard() != 0) {
        m_lastEnd = RunEnd::BoardError;
        return 1;
    }
    return 0;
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

// ---------------------------------------------------------------- run control

void Simulator::keypadFollowUp(int& result) {
    if (m_keypad->keypadState == -2) m_board.keypadAcknowledgeRelease();
    const BusActionScope action(m_activity, busaction::kKeypadIdle);
    if (m_board.setBusAddress(m_idle.address()) != 0) result = BoardError;
}

void Simulator::openSteppedCycle(int line) {
    if (m_options.microStep == 0) return;
    const std::string& code = m_program.CodeLines[static_cast<std::size_t>(line)];
    const int opcode = code.empty() ? 0 : static_cast<signed char>(code[0]);
    if (isBusInstruction(opcode)) {
        m_host.setMicroHelp("Setting address");
        m_cpu->busPhase = 1;
    } else {
        m_host.setMicroHelp("");
    }
}

int Simulator::RunProgram() {
    CpuState& cpu = *m_cpu;
    const int n = m_program.codeLineCount();
    int i = cpu.PC;
    rebuildBreakLines();
    // The hot loop keeps its counters in locals: register stores through the
    // executor's byte pointers may alias any member, which would force reloads.
    // The break table keeps its size during a run, so its data pointer stays valid
    // when the breakpoint buttons rebuild it inside an event.
    const std::uint8_t* breaks = m_breakLines.data();
    const int* keypadState = &m_keypad->keypadState;
    BusActivity* activity = m_activity;
    std::uint64_t executed = m_executed;
    bool limitReached = executed >= m_stepLimit;
    m_lastEvents = m_lastCheck = std::chrono::steady_clock::now();
    m_lastCheckAt = executed;
    m_slice = kSliceInstructions;
    m_nextCheck = std::min(executed + m_slice, m_monitorAt);
    std::uint64_t checkAt = std::min(m_nextCheck, m_stepLimit);
    const bool fast = !m_referencePath;
    std::uint64_t plainLines = 0; // lines run by ExecuteLine since the last checkpoint
    while (i < n && !limitReached) {
        // Register-only lines run in the fast path while nothing can intervene
        // between them: it stops in front of every line that needs the checks
        // below and one instruction before the next event slice or step limit,
        // which the plain path then runs.
        // (A monitor may ask for a count already passed by Steps in between.)
        if (fast && checkAt > executed + 1 && fastPathOpen()) {
            const FastRunResult run = runRegisterLines(cpu, m_fastLines, i, checkAt - executed - 1);
            if (run.executed > 0) {
                executed += run.executed;
                if (m_options.speedUp == 0 || m_flags.stepMode != 0) {
                    m_flags.stackViewBase = run.spBeforeLast;
                    m_registersPending = true;
                }
                if (i >= n) break;
            }
        }
        cpu.PC = i;
        if (cpu.eitPending) [[unlikely]] {
            cpu.IE = 1;
            cpu.eitPending = false;
        }
        if (m_flags.skipBreakOnce != 0) [[unlikely]] {
            m_flags.skipBreakOnce = 0;
        } else if (breaks[i] != 0) [[unlikely]] {
            m_executed = executed;
            m_flags.skipBreakOnce = 1;
            HighlightLine(listNumber(m_program.CodeRows[static_cast<std::size_t>(i)]));
            openSteppedCycle(i);
            ShowRegisters();
            m_lastEnd = RunEnd::Paused;
            return -1;
        }
        showRegistersDeferred();
        if (activity != nullptr) [[unlikely]] {
            activity->instruction = executed;
            activity->line = i;
        }
        int r = m_executor.ExecuteLine(i);
        if (*keypadState != -1 && cpu.busPhase == 0) [[unlikely]]
            keypadFollowUp(r);
        // Lines on this path may settle the board, take interrupts or write the
        // display, each far slower than a register line: however large the slice
        // grew on register lines, the clock is read after a short run of them.
        ++plainLines;
        if (++executed >= checkAt || plainLines >= kSliceInstructions) [[unlikely]] {
            m_executed = executed;
            if (executed >= m_nextCheck || plainLines >= kSliceInstructions) {
                plainLines = 0;
                runCheckpoint();
                activity = m_activity;
            }
            limitReached = executed >= m_stepLimit;
            checkAt = std::min(m_nextCheck, m_stepLimit);
        }
        if (m_flags.stopRequested != 0) [[unlikely]]
            break;
        if (r >= NextLine && cpu.IE == 1) [[unlikely]] {
            r = InterruptTest(r, i);
            if (r == kInterruptFailed) {
                m_executed = executed;
                m_flags.runActive = 0;
                ShowRegisters();
                m_lastEnd = RunEnd::RuntimeError;
                return 1;
            }
        }
        if (r < NextLine) [[unlikely]] {
            m_executed = executed;
            if (r == BadOpcode) runtimeError("Unknown instruction!");
            m_flags.runActive = 0;
            ShowRegisters();
            m_lastEnd = r == BadOpcode ? RunEnd::RuntimeError : RunEnd::BoardError;
            return 1;
        }
        i = r == NextLine ? i + 1 : r;
    }
    m_executed = executed;
    int result = 0;
    if (m_flags.stopRequested != 0) {
        result = 1;
        m_lastEnd = RunEnd::Stopped;
    } else {
        cpu.PC = i;
        limitReached = limitReached && i < n; // passing the last line with the last step ends it
        result = limitReached ? 1 : 0;
        m_lastEnd = limitReached ? RunEnd::StepLimit : RunEnd::Ended;
    }
    m_flags.runActive = 0;
    ShowRegisters();
    return result;
}

// True when the instructions from here on can run without the per-instruction
// checks: no breakpoint test to skip, no EIT to apply, no keypad follow-up, no
// stop, and either interrupts off or an interrupt test that would change
// nothing (the idle bus settles to what it already is and IT cannot trigger).
bool Simulator::fastPathOpen() {
    if (m_flags.skipBreakOnce != 0 || m_cpu->eitPending || m_keypad->keypadState != -1 ||
        m_flags.stopRequested != 0)
        return false;
    if (m_cpu->IE == 0) return true;
    // A bus recorder takes a sample at every interrupt test's idle settle.
    if (m_activity != nullptr) return false;
    if (!m_board.idleSettled()) return false;
    const int it = m_board.readBusData() & kBusIT;
    return it == m_flags.lastIntLevel && (it == 0 || m_options.intOnLevel == 0);
}

void Simulator::runCheckpoint() {
    if (m_monitor != nullptr && m_executed >= m_monitorAt)
        m_monitorAt = m_monitor->atInstruction(m_executed);
    const auto now = std::chrono::steady_clock::now();
    const auto sliceTime = now - m_lastCheck;
    const bool wholeSlice = m_executed - m_lastCheckAt >= m_slice;
    m_lastCheck = now;
    m_lastCheckAt = m_executed;
    if (sliceTime < kShortSlice && wholeSlice)
        m_slice = std::min(m_slice * 2, kMaxSliceInstructions);
    else if (sliceTime > kLongSlice)
        m_slice = std::max(m_slice / 2, kSliceInstructions);
    m_nextCheck = m_executed + m_slice;
    if (now - m_lastEvents >= kEventInterval) {
        flushRegisters();
        m_host.processEvents();
        m_lastEvents = std::chrono::steady_clock::now();
    }
    m_nextCheck = std::min(m_nextCheck, m_monitorAt);
}

// A board error inside a running program: the row and the text of the
// instruction at PC, and the bus cycle and phase it was in.
void Simulator::diagnosis(const Diagnosis& board) {
    if (m_diagnoses == nullptr) return;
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
            d.phase = "IA = 0";
        }
        d.compose();
    }
    m_diagnoses->diagnosis(d);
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

int Simulator::StepProgram() {
    CpuState& cpu = *m_cpu;
    m_flags.stepMode = 1;
    const int n = m_program.codeLineCount();
    if (m_flags.runActive == 0) {
        if (n < 1) return 1;
        HighlightLine(listNumber(m_program.CodeRows[0]));
        openSteppedCycle(0);
        return 0;
    }
    const int a = cpu.PC;
    int r = a; // a PC beyond the last line ends the run as the end does
    if (a >= 0 && a < n) {
        if (cpu.eitPending) {
            cpu.IE = 1;
            cpu.eitPending = false;
        }
        if (m_activity != nullptr) {
            m_activity->instruction = m_executed;
            m_activity->line = a;
        }
        r = m_executor.ExecuteLine(a);
        if (cpu.busPhase == 0) {
            ++m_executed;
            if (m_keypad->keypadState != -1) keypadFollowUp(r);
        }
        setSteppingButtons();
        if (m_flags.stopRequested != 0) {
            runtimeError("Program stopped by user!");
            ShowRegisters();
            m_lastEnd = RunEnd::Stopped;
            return 1;
        }
        if (r >= NextLine && cpu.busPhase == 0 && cpu.IE == 1) {
            r = InterruptTest(r, a);
            if (r == kInterruptFailed) {
                m_lastEnd = RunEnd::RuntimeError;
                return 1;
            }
        }
        if (r == BoardError) {
            m_lastEnd = RunEnd::BoardError;
            return 1;
        }
        if (r == BadOpcode) {
            runtimeError("Unknown instruction!");
            m_lastEnd = RunEnd::RuntimeError;
            return 1;
        }
        if (r == NextLine) r = cpu.busPhase == 0 ? a + 1 : a;
    }
    cpu.PC = r;
    if (r >= 0 && r < n) {
        removeBold();
        HighlightLine(listNumber(m_program.CodeRows[static_cast<std::size_t>(r)]));
        if (cpu.busPhase == 0) {
            openSteppedCycle(r);
            // The line just highlighted may have opened a stepped bus cycle:
            // Run stays disabled until it is complete, so the buttons
            // set after the instruction are set again now that busPhase is known.
            setSteppingButtons();
        }
    } else {
        // Past the last line (or a target beyond it): the run ends normally.
        ClearHighlight();
        m_flags.lineHighlighted = 0;
        makeEditable();
        m_flags.runActive = 0;
        cpu.busPhase = 0;
        cpu.eitPending = false; // a run that ends leaves no EIT pending
        m_host.setCommandEnabled(CommandButton::Syntax, true);
        m_lastEnd = RunEnd::Ended;
    }
    ShowRegisters();
    return 0;
}

int Simulator::ResetCpu() {
    CpuState& cpu = *m_cpu;
    cpu.A = cpu.B = cpu.C = cpu.D = cpu.F = cpu.IE = 0;
    cpu.eitPending = false; // a new run never starts with interrupts about to be enabled
    cpu.PC = cpu.SP = cpu.MP = 0;
    m_flags.stackViewBase = 0;
    cpu.ByteCount = 0;
    cpu.busPhase = 0;
    cpu.DataMemory.fill(0);
    cpu.StackMemory.fill(0);
    ShowRegisters();
    m_display = DisplayState{};
    m_host.clearDisplay();

    if (m_activity != nullptr) {
        ++m_activity->resets;
        m_activity->instruction = m_executed;
        m_activity->line = -1;
    }
    const BusActionScope action(m_activity, busaction::kReset);
    m_board.setCpuDrivesData(0);
    if (m_board.setBusControl(kControlIdle) != 0) return 1;
    if (m_board.setBusAddress(m_idle.address()) != 0) return 1;
    // setBusData toggles the driving flag: set it first so the random data is not driven.
    m_board.setCpuDrivesData(1);
    if (m_board.setBusData(m_idle.data()) != 0) return 1;
    m_board.setCpuDrivesData(0);
    m_flags.lastIntLevel = m_board.readBusData() & kBusIT;

    setIdleButtons();
    m_flags.skipBreakOnce = 0;
    m_host.setMicroHelp("");
    m_board.clearKeypadLatches();
    return 0;
}

// ---------------------------------------------------------------- highlighting

void Simulator::HighlightLine(int row) {
    const bool modified = m_editor.modified();
    const int start = row >= 0 && static_cast<std::size_t>(row) < m_program.RowStarts.size()
                          ? listNumber(m_program.RowStarts[static_cast<std::size_t>(row)])
                          : 0;
    const int length =
        row >= 0 && row < m_editor.rowCount() ? editorLength(m_editor.rowText(row)) : 0;
    m_editor.select(start, length);
    m_flags.highlightStart = start;
    m_flags.highlightLength = length;
    m_editor.setSelectionBold(true);
    m_editor.setModified(modified);
    m_flags.lineHighlighted = 1;
}

void Simulator::removeBold() {
    const bool modified = m_editor.modified();
    m_editor.select(m_flags.highlightStart, m_flags.highlightLength);
    m_editor.setSelectionBold(false);
    m_editor.setModified(modified);
}

void Simulator::ClearHighlight() {
    const bool modified = m_editor.modified();
    m_editor.select(m_flags.highlightStart, m_flags.highlightLength);
    m_editor.setSelectionBold(false);
    m_editor.select(m_flags.highlightStart, 0);
    m_editor.setModified(modified);
}

// ---------------------------------------------------------------- interrupts

int Simulator::InterruptTest(int r, int here) {
    const BusActionScope test(m_activity, busaction::kInterruptTest);
    m_board.setBusControl(kControlIdle);
    const int it = m_board.readBusData() & kBusIT;
    const bool trigger =
        m_options.intOnLevel != 0 ? it != 0 : (it != 0 && m_flags.lastIntLevel == 0);
    m_flags.lastIntLevel = it;
    if (!trigger) return r;

    CpuState& cpu = *m_cpu;
    cpu.IE = 0;
    if (m_activity != nullptr) m_activity->phase = busaction::kInterruptAcknowledge;
    m_board.setBusControl(kControlAcknowledge);
    const int vector = m_board.readBusData() & 15;
    m_board.setBusControl(kControlIdle);
    const std::string name = format("int0%.1x", static_cast<unsigned>(vector));
    const int line = FindLabelLine(m_program, name);
    if (line < 0) {
        runtimeError("Nonexisting label " + name + ": !");
        return kInterruptFailed;
    }
    const int returnLine = r == NextLine ? here + 1 : r;
    const auto push = [&cpu](int value) {
        cpu.StackMemory[static_cast<std::size_t>(cpu.SP & 0xFFFF)] =
            static_cast<std::uint8_t>(value);
        cpu.SP = (cpu.SP - 1) & 0xFFFF;
    };
    push(returnLine >> 8);
    push(returnLine);
    return line;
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

// ---------------------------------------------------------------- register view

RegisterValues Simulator::registerValues() const {
    const CpuState& c = *m_cpu;
    return {c.A, c.B, c.C, c.D, c.F, c.IE, c.PC, c.SP, c.MP};
}

StackWindow Simulator::stackWindow() const {
    StackWindow w;
    w.base = m_flags.stackViewBase;
    w.SP = m_cpu->SP;
    for (int row = 0; row < 4; ++row)
        w.bytes[static_cast<std::size_t>(row)] =
            m_cpu->StackMemory[static_cast<std::size_t>((w.base + 3 - row) & 0xFFFF)];
    return w;
}

void Simulator::ShowRegisters() {
    if (m_flags.runActive != 0 && m_options.speedUp != 0 && m_flags.stepMode == 0 &&
        m_flags.skipBreakOnce == 0)
        return;
    m_flags.stackViewBase = m_cpu->SP;
    publishRegisters();
}

// The run loop calls this before every instruction: the same logic as
// ShowRegisters, but the view is only told at the next event slice.
void Simulator::showRegistersDeferred() {
    if (m_options.speedUp != 0 && m_flags.stepMode == 0 && m_flags.skipBreakOnce == 0) return;
    m_flags.stackViewBase = m_cpu->SP;
    m_registersPending = true;
}

void Simulator::publishRegisters() {
    m_registersPending = false;
    m_view.showRegisters(registerValues(), stackWindow());
}

void Simulator::flushRegisters() {
    if (m_registersPending) publishRegisters();
}

void Simulator::runtimeError(const std::string& text) {
    // A Run refreshes the panel by time slice: show what the program has done
    // before the box holds the window.
    flushRegisters();
    showWarning(m_host, kRuntimeError, text);
}

void Simulator::ShowStack() {
    m_view.showStack(stackWindow());
}

void Simulator::ButtonUpClick() {
    m_flags.stackViewBase = (m_flags.stackViewBase + 1) & 0xFFFF;
    ShowStack();
}

void Simulator::ButtonDownClick() {
    m_flags.stackViewBase = (m_flags.stackViewBase - 1) & 0xFFFF;
    ShowStack();
}

// ---------------------------------------------------------------- services

void Simulator::DisplayChar(std::uint8_t code) {
    putDisplayChar(m_display, code, m_host);
}

int Simulator::WaitForKey() {
    m_host.setMicroHelp("Waiting for a key");
    m_host.setCommandEnabled(CommandButton::Reset, false);
    m_host.setCommandEnabled(CommandButton::Run, false);
    m_host.setCommandEnabled(CommandButton::Step, false);
    m_host.setCommandEnabled(CommandButton::Stop, true);
    m_host.setDisplayEnabled(false);
    flushRegisters();
    int code = 0;
    for (;;) {
        // Every round: whatever took the focus (the editor, a keypad button, a
        // panel field) gives it back, so every key reaches the window.
        m_host.focusMainWindow();
        // A keypad press has been noticed; its release (-2) stays pending for
        // the run loop, which lets the board see the key go up.
        m_board.keypadAcknowledgePress();
        if (m_keyFeed != nullptr && m_keyFeed->keyAvailable()) {
            code = m_keyFeed->takeKey();
            break;
        }
        if (m_keyFeed != nullptr || m_keys.keyHeld == 0) {
            m_host.waitForEvents(kWaitSliceMs);
            if (m_flags.stopRequested != 0) {
                m_host.setDisplayEnabled(true);
                return 0;
            }
            continue;
        }
        m_keys.keyHeld = 0;
        code = translateKey(m_keys.lastKeyCode, m_host.shiftHeld());
        if (code != kShiftKey) break;
    }
    m_host.setMicroHelp("");
    if (m_flags.stepMode != 0) {
        m_host.setCommandEnabled(CommandButton::Reset, true);
        m_host.setCommandEnabled(CommandButton::Run, true);
        m_host.setCommandEnabled(CommandButton::Step, true);
        m_host.setCommandEnabled(CommandButton::Stop, false);
    }
    m_host.setDisplayEnabled(true);
    return code;
}

bool Simulator::KeyHeldTest() {
    if (m_keyFeed != nullptr) return m_keyFeed->keyAvailable();
    m_host.focusMainWindow();
    return m_keys.keyHeld != 0;
}

} // namespace velkor
