#pragma once

#include "assembler/syntax_diagnosis.h"
#include "board/board_simulation.h"
#include "cpu/bus_interfaces.h"
#include "cpu/bus_port.h"
#include "cpu/bus_sequencer.h"
#include "cpu/executor.h"
#include "cpu/fast_run.h"
#include "cpu/key_display.h"
#include "cpu/register_view.h"
#include "cpu/run_state.h"
#include "machine/compiled_program.h"
#include "machine/cpu_state.h"
#include "machine/host.h"
#include "machine/options.h"
#include "machine/program_editor.h"
#include "session/problem_list.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velkor {

/// How the last Run or Step command ended (for front ends that report it).
enum class RunEnd {
    None,         ///< no command has ended a run yet
    Ended,        ///< the program ran past its last line
    Paused,       ///< a breakpoint paused the Run
    Stopped,      ///< Stop (or a wait that ended as Stop)
    StepLimit,    ///< the instruction limit was reached
    SyntaxError,  ///< assembly failed
    BoardError,   ///< the board checks or a bus operation reported an error
    RuntimeError, ///< unknown instruction or a missing interrupt routine
};

/// Key codes for SCALL key from a script instead of the keyboard (headless runs).
class KeyFeed {
  public:
    virtual ~KeyFeed() = default;

    /// True while unread keys remain (SCALL kpr sees a key held).
    virtual bool keyAvailable() const = 0;
    /// Takes the next key code; only called while `keyAvailable()`.
    virtual int takeKey() = 0;
};

/// The key codes of a text, one byte each, in order.
class ScriptKeys : public KeyFeed {
  public:
    explicit ScriptKeys(std::string keys) : m_keys(std::move(keys)) {}
    bool keyAvailable() const override { return m_next < m_keys.size(); }
    int takeKey() override { return static_cast<unsigned char>(m_keys[m_next++]); }

  private:
    std::string m_keys;
    std::size_t m_next = 0;
};

/// Called between the instructions of a Run at instruction counts it asks for.
class RunMonitor {
  public:
    virtual ~RunMonitor() = default;

    /// Called once `executed` instructions have run (in the run loop's event
    /// step); returns the count at which it wants to be called next.
    virtual std::uint64_t atInstruction(std::uint64_t executed) = 0;
};

/// The whole machine of one window: CPU state, compiled program, options, run
/// flags, key and display state, and the board behind a `BoardControl`. It
/// implements the commands of the tool bar and the services that programs call;
/// the window reaches it through these functions only.
class Simulator : private CpuServices, private DiagnosisSink, private SyntaxDiagnosisSink {
  public:
    /// A simulator with a board simulation of its own (the window and the runner).
    Simulator(Host& host, ProgramEditor& editor, RegisterView& view);
    /// A simulator on a board reached through `board` (tests use a fake).
    Simulator(Host& host, ProgramEditor& editor, RegisterView& view, BoardControl& board);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    ~Simulator() override;

    // Window events.
    /// Start-up: defaults, empty lists, an empty built board and a CPU reset.
    void FormCreate();
    /// Activation: idle bus with random address and data, IT level noted;
    /// nothing while a program runs (also paused or between steps). A board
    /// error it meets is listed in Problems; it raises its box only with
    /// `mayRaiseBox`, on nets of the board as it is, and once per build.
    void FormActivate(bool mayRaiseBox = true);
    /// Key-down event of the main window.
    void FormKeyDown(int key) { velkor::FormKeyDown(m_keys, key); }
    /// Key-up event of the main window.
    void FormKeyUp() { velkor::FormKeyUp(m_keys); }

    // Tool bar commands.
    /// Run: starts or continues the program until it ends, pauses or stops.
    void RunButtonClick();
    /// Step: starts a stepped run or executes one line (or one bus phase).
    void StepButtonClick();
    /// Stop: asks the running loop or wait to end.
    void StopButtonClick();
    /// Syntax: assembles the program and says whether it is accepted; 0 when it is.
    int SyntaxButtonClick();
    /// Reset: resets the CPU and ends any run.
    void ResetButtonClick();
    /// Set breakpoint on the caret's row.
    void BreakButtonClick();
    /// Clear breakpoint on the caret's row.
    void ClearBreakButtonClick();
    /// Clear every breakpoint.
    void ClearBreakAllButtonClick();
    /// Scrolls the stack window up by one address.
    void ButtonUpClick();
    /// Scrolls the stack window down by one address.
    void ButtonDownClick();

    // Run control.
    /// Runs from PC: -1 paused at a breakpoint, 0 ran past the end, 1 stopped or failed.
    int RunProgram();
    /// One step: 0 go on, 1 the run is over.
    int StepProgram();
    /// Zeroes the CPU and puts the bus to idle: 0 done, 1 the board failed.
    int ResetCpu();
    /// Shows an editor row bold and selected as the next line.
    void HighlightLine(int row);
    /// Removes the bold of the highlighted row and empties the selection.
    void ClearHighlight();
    /// Refreshes the register panel and moves the stack window to SP.
    void ShowRegisters();
    /// Refreshes the stack window.
    void ShowStack();
    /// After an instruction with IE = 1: takes a pending interrupt. Returns the
    /// line to continue with or `kInterruptFailed`.
    int InterruptTest(int r, int here);
    /// Result of `InterruptTest` when the routine's label does not exist.
    static constexpr int kInterruptFailed = -4;

    // Services of SCALL (also used by tests).
    void DisplayChar(std::uint8_t code) override;
    int WaitForKey() override;
    bool KeyHeldTest() override;

    // State for the window and the front ends.
    CpuState& cpu() { return *m_cpu; }
    CompiledProgram& program() { return m_program; }
    Options& options() { return m_options; }
    const Options& options() const { return m_options; }
    RunFlags& flags() { return m_flags; }
    const RunFlags& flags() const { return m_flags; }
    KeyState& keys() { return m_keys; }
    const DisplayState& display() const { return m_display; }
    BoardControl& board() { return m_board; }
    /// The program editor the simulator reads its rows from and marks rows in.
    ProgramEditor& editor() { return m_editor; }
    /// The board simulation this simulator owns, or nullptr when it runs on an outside board.
    BoardSimulation* boardSimulation();
    const BoardSimulation* boardSimulation() const;
    /// How the last run ended.
    RunEnd lastRunEnd() const { return m_lastEnd; }
    /// Instructions executed since the simulator was created.
    std::uint64_t executedCount() const { return m_executed; }
    /// A Run stops before the next instruction once this many have executed.
    void setStepLimit(std::uint64_t limit) { m_stepLimit = limit; }
    /// Takes SCALL key codes from a script instead of the keyboard (nullptr: keyboard).
    void setKeyFeed(KeyFeed* feed) { m_keyFeed = feed; }
    /// Installs a monitor called between instructions of a Run (nullptr: none).
    void setRunMonitor(RunMonitor* monitor, std::uint64_t firstAt);
    /// With `on`, a Run executes every instruction through `ExecuteLine` with all
    /// its checks, one line at a time, and the own board settles in full every
    /// time (the reference the fast paths are tested against).
    void setReferencePath(bool on);
    /// Receives the board's diagnoses, completed with the program row, the
    /// instruction and the bus phase of a running program, and those of syntax
    /// errors (nullptr: none).
    void setDiagnosisSink(DiagnosisSink* sink) { m_diagnoses = sink; }
    /// The board errors of the current build, each once.
    const ProblemList& problems() const { return m_problems; }
    /// Starts an empty list of problems (a Run, Step, Syntax or scheme load).
    void startProblemList();
    /// Is told of every change of the problem list (nullptr: nobody).
    void setProblemsSink(ProblemsSink* sink) { m_problemsSink = sink; }
    /// Pushes the register values to the view if a Run left them pending.
    void flushRegisters();
    /// Keeps `activity` up to date for a bus recorder (nullptr: writes nothing).
    /// A Run already going picks a change up at its next event slice.
    void setBusActivity(BusActivity* activity);

    /// Fewest instructions between two looks at the clock in a Run.
    static constexpr std::uint64_t kSliceInstructions = 256;
    /// Most instructions between two looks at the clock: the slice doubles while
    /// one takes less than `kShortSlice` and halves when one takes longer than
    /// `kLongSlice`, so fast code reads the clock rarely and slow code often.
    static constexpr std::uint64_t kMaxSliceInstructions = 1u << 16;
    static constexpr std::chrono::microseconds kShortSlice{50};
    static constexpr std::chrono::microseconds kLongSlice{500};
    /// How often a Run lets the window handle its events.
    static constexpr std::chrono::milliseconds kEventInterval{5};
    /// How long one idle round of the key wait blocks for events.
    static constexpr int kWaitSliceMs = 20;

  private:
    int assembleAndBuild();
    void lockForRun();
    void setIdleButtons();
    void setSteppingButtons();
    void endStepRun();
    void makeEditable();
    void keypadFollowUp(int& result);
    void openSteppedCycle(int line);
    void removeBold();
    void showRegistersDeferred();
    void publishRegisters();
    void runtimeError(const std::string& text);
    void runCheckpoint();
    bool fastPathOpen();
    void diagnosis(const Diagnosis& board) override;
    bool mayShowBoardBox(const Diagnosis& fault, bool staleNets);
    void syntaxDiagnosis(const SyntaxDiagnosis& syntax) override;
    void rebuildBreakLines();
    int caretRow(int& rowStart) const;
    bool isBreakRow(int row) const;
    RegisterValues registerValues() const;
    StackWindow stackWindow() const;

    struct OwnedBoard;
    Simulator(Host& host, ProgramEditor& editor, RegisterView& view, BoardControl* board);

    Host& m_host;
    ProgramEditor& m_editor;
    RegisterView& m_view;
    Options m_options; // before the board, which keeps a reference to it
    std::unique_ptr<OwnedBoard> m_owned;
    BoardControl& m_board;

    std::unique_ptr<CpuState> m_cpu; // large (the 64 kB stack), so kept off the owner's stack
    CompiledProgram m_program;
    RunFlags m_flags;
    KeyState m_keys;
    DisplayState m_display;
    IdleValues m_idle;
    BusSequencer m_sequencer;
    Executor m_executor;

    const KeypadState* m_keypad; ///< the board's, read here; only the board changes it
    KeyFeed* m_keyFeed = nullptr;
    DiagnosisSink* m_diagnoses = nullptr;
    ProblemList m_problems;
    ProblemsSink* m_problemsSink = nullptr;
    // Board error boxes: the build whose faults have had one, those faults,
    // whether the running activation may raise any, and the decision for the
    // box that follows the diagnosis just received.
    std::uint64_t m_boxedBuild = std::numeric_limits<std::uint64_t>::max();
    std::vector<Diagnosis> m_boxedFaults;
    bool m_quietActivation = false;
    bool m_holdBox = false;
    RunMonitor* m_monitor = nullptr;
    BusActivity* m_activity = nullptr;
    std::uint64_t m_monitorAt = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_executed = 0;
    std::uint64_t m_stepLimit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_nextCheck = 0;
    std::chrono::steady_clock::time_point m_lastEvents{};
    std::chrono::steady_clock::time_point m_lastCheck{};
    std::uint64_t m_lastCheckAt = 0; ///< instructions executed at m_lastCheck
    std::uint64_t m_slice = kSliceInstructions;
    bool m_registersPending = false;
    RunEnd m_lastEnd = RunEnd::None;
    std::vector<std::uint8_t> m_breakLines; ///< per code line: its row holds a breakpoint
    std::vector<FastLine> m_fastLines;      ///< the fast path's view of the code lines
    bool m_referencePath = false;           ///< every instruction through ExecuteLine
};

} // namespace velkor
