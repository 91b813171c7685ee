// Run control: the Run loop with its fast path hand-over and event slices, a
// Step, the CPU reset, and what the window shows of a run (the highlighted line
// and the register panel).

#include "cpu/bus_phase_names.h"
#include "machine/instruction_set.h"
#include "machine/program_text.h"
#include "session/simulator.h"

#include <algorithm>

namespace velkor {

namespace {

constexpr const char* kRuntimeError = "Runtime Error";

} // namespace

// ---------------------------------------------------------------- run control

void Simulator::openSteppedCycle(int line) {
    if (m_options.microStep == 0) return;
    const std::string& code = m_program.CodeLines[static_cast<std::size_t>(line)];
    const int opcode = code.empty() ? 0 : static_cast<signed char>(code[0]);
    if (isBusInstruction(opcode)) {
        m_host.setMicroHelp(busphase::kSettingAddress);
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

} // namespace velkor
