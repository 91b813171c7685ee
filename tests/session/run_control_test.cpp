#include "board/board.h"
#include "simulator_fixture.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace velkor::testing {
namespace {

using Buttons = std::vector<bool>;
const Buttons kIdle{true, true, true, true, false};
const Buttons kStepping{false, true, true, true, false};

TEST_F(SimulatorTest, StartUpLeavesTheIdleState) {
    EXPECT_EQ(board.clears, 1);
    EXPECT_EQ(board.builds, 1);
    EXPECT_EQ(buttons(), kIdle);
    EXPECT_EQ(board.pad.keypadState, -1);
    EXPECT_EQ(sim->options().syncBus, 1);
    // The reset's bus sequence: idle control word, random address, undriven random data.
    const std::vector<std::string> reset{"drive0", "C31", "A", "drive1", "D", "drive0", "R"};
    EXPECT_EQ(board.shapes(), reset);
    EXPECT_EQ(board.cpuDrivesData, 0);
}

TEST_F(SimulatorTest, RunGoesToTheEndAndRestoresTheIdleState) {
    program({"MVI A,3", "loop: DEC A", "JNZ loop", "MVI B,7"});
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(cpu().PC, 4);
    EXPECT_EQ(cpu().B, 7);
    EXPECT_EQ(sim->executedCount(), 8u);
    EXPECT_EQ(buttons(), kIdle);
    EXPECT_FALSE(editor.readOnly);
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_EQ(view.values.PC, 4); // the end shows the registers at once
}

TEST_F(SimulatorTest, ActivationLeavesTheBusAloneWhileAProgramRuns) {
    program({"LMI A,5", "LMI B,6"});
    sim->StepButtonClick(); // the run has started: the first line is shown
    board.calls.clear();
    sim->FormActivate(); // the user comes back to the window between steps
    EXPECT_TRUE(board.calls.empty());
    EXPECT_EQ(board.cpuDrivesData, 0);

    sim->StopButtonClick();
    sim->ResetButtonClick();
    board.calls.clear();
    sim->FormActivate(); // no program: the bus goes idle with random values
    const std::vector<std::string> idle{"C31", "A", "D", "R", "R"};
    EXPECT_EQ(board.shapes(), idle);
}

TEST_F(SimulatorTest, RunOfAnEmptyProgramEndsAtOnce) {
    program({"; nothing", ""});
    sim->RunButtonClick();
    EXPECT_EQ(cpu().PC, 0);
    EXPECT_EQ(buttons(), kIdle);
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
}

TEST_F(SimulatorTest, SyntaxErrorStartsNoRun) {
    program({"MVI Q,1"});
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::SyntaxError);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Syntax Error");
    EXPECT_EQ(buttons(), kIdle);
}

TEST_F(SimulatorTest, StepOfAnEmptyProgramEndsTheRun) {
    program({""});
    host.microHelp = "stale";
    sim->StepButtonClick();
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_EQ(host.microHelp, "");
    EXPECT_EQ(sim->executedCount(), 0u);
    EXPECT_FALSE(editor.readOnly);
}

TEST_F(SimulatorTest, StepsShowTheNextLineAndEndPastTheLast) {
    program({"start:", "MVI A,1", "", "MVI B,2"});
    sim->StepButtonClick();
    EXPECT_EQ(boldRow(), 1);
    EXPECT_EQ(cpu().A, 0); // the first Step executes nothing
    EXPECT_TRUE(editor.readOnly);
    EXPECT_EQ(buttons(), kStepping);
    sim->StepButtonClick();
    EXPECT_EQ(cpu().A, 1);
    EXPECT_EQ(boldRow(), 3);
    EXPECT_EQ(editor.selection, (FakeProgramEditor::Selection{editor.rowStart(3), 7}));
    sim->StepButtonClick();
    EXPECT_EQ(cpu().B, 2);
    EXPECT_EQ(cpu().PC, 2);
    EXPECT_EQ(boldRow(), -1);
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_FALSE(editor.readOnly);
    EXPECT_FALSE(editor.isModified);
}

TEST_F(SimulatorTest, StepToATargetBeyondTheProgramEndsTheRun) {
    // RET to line 300 of a two-line program.
    program({"MXI S,5", "RET"});
    sim->StepButtonClick();
    sim->StepButtonClick();
    sim->cpu().StackMemory[6] = 44;
    sim->cpu().StackMemory[7] = 1;
    sim->StepButtonClick();
    EXPECT_EQ(cpu().PC, 300);
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_EQ(boldRow(), -1);
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
}

TEST_F(SimulatorTest, StopEndsARunSilentlyOnTheExecutingLine) {
    program({"loop: INC A", "JMP loop"});
    host.onEvents = [&] { sim->StopButtonClick(); };
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Stopped);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(buttons(), kIdle);
    EXPECT_EQ(sim->flags().stopRequested, 0);
    // Events are handled by time slice, so the run got some way first.
    EXPECT_GT(sim->executedCount(), 0u);
}

TEST_F(SimulatorTest, StepLimitStopsBeforeTheNextInstruction) {
    program({"MVI A,1", "MVI B,2", "MVI C,3"});
    sim->setStepLimit(2);
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::StepLimit);
    EXPECT_EQ(cpu().PC, 2);
    EXPECT_EQ(cpu().C, 0);

    // The last allowed step passing the last line is a normal end.
    sim->setStepLimit(sim->executedCount() + 3);
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(cpu().PC, 3);
}

TEST_F(SimulatorTest, UnknownInstructionEndsTheRun) {
    program({"MVI A,1", "MVI B,2"});
    sim->StepButtonClick(); // assembles, run active
    sim->program().CodeLines[1] = std::string(1, '\x38') + "A";
    sim->program().changed();
    sim->RunButtonClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"Runtime Error: Unknown instruction!"});
    EXPECT_EQ(cpu().PC, 1);
    EXPECT_EQ(cpu().A, 1);
    EXPECT_EQ(buttons(), kIdle);
}

TEST_F(SimulatorTest, ResetWhilePausedClearsEverything) {
    program({"MVI A,5", "PUS A", "STR A,A", "MVI B,1"});
    editor.colorRow(3, kColorRed);
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Paused);
    EXPECT_EQ(boldRow(), 3);
    sim->ResetButtonClick();
    EXPECT_EQ(boldRow(), -1);
    EXPECT_EQ(cpu().A, 0);
    EXPECT_EQ(cpu().SP, 0);
    EXPECT_EQ(cpu().StackMemory[0], 0);
    EXPECT_EQ(cpu().DataMemory[5], 0);
    EXPECT_FALSE(editor.readOnly);
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_EQ(buttons(), kIdle);
}

TEST_F(SimulatorTest, HeldKeypadKeySettlesAfterEveryInstruction) {
    program({"MVI A,1", "MVI A,2", "MVI A,3"});
    board.pad.keypadState = 5;
    board.pad.keypadHeldKey = 5;
    int released = 0;
    struct Release : RunMonitor {
        FakeBoardControl& board;
        int& released;
        Release(FakeBoardControl& b, int& r) : board(b), released(r) {}
        std::uint64_t atInstruction(std::uint64_t) override {
            board.pad.keypadState = -2; // mouse-up after the first instruction
            ++released;
            return UINT64_MAX;
        }
    } release(board, released);
    sim->setRunMonitor(&release, sim->executedCount() + 1);
    board.calls.clear();
    sim->RunButtonClick();
    // Reset (C31 A D R), then one extra settle after instruction 1 and one after 2.
    const auto shapes = board.shapes();
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(), "A"), 3);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(board.pad.keypadState, -1);
    EXPECT_EQ(board.pad.keypadHeldKey, -1);
}

// ---------------------------------------------------------------- breakpoints

TEST_F(SimulatorTest, BreakpointPausesBeforeItsLineAndIsSkippedOnce) {
    program({"MVI A,2", "loop: DEC A", "JNZ loop", "MVI B,1"});
    editor.colorRow(1, kColorRed);
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Paused);
    EXPECT_EQ(cpu().PC, 1);
    EXPECT_EQ(cpu().A, 2);
    EXPECT_EQ(boldRow(), 1);
    EXPECT_EQ(buttons(), kStepping);
    EXPECT_EQ(view.values.PC, 1);

    sim->RunButtonClick(); // runs the paused line, meets it again through the loop
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Paused);
    EXPECT_EQ(cpu().A, 1);
    EXPECT_EQ(cpu().PC, 1);

    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(cpu().B, 1);
}

TEST_F(SimulatorTest, ClearAllDuringAPauseRemovesEveryPause) {
    program({"MVI A,2", "loop: DEC A", "JNZ loop", "MVI B,1"});
    editor.colorRow(1, kColorRed);
    editor.colorRow(3, kColorRed);
    editor.isModified = true;
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Paused);
    sim->ClearBreakAllButtonClick();
    EXPECT_TRUE(sim->program().BreakRows.empty());
    EXPECT_EQ(editor.selectionColor(), kColorBlack);
    EXPECT_TRUE(editor.isModified);
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
}

TEST_F(SimulatorTest, BreakpointButtonsDuringARunEditTheList) {
    program({"MVI A,1", "", "MVI B,1", "MVI C,1"});
    editor.colorRow(0, kColorRed);
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Paused);

    editor.select(editor.rowStart(3) + 2, 0);
    sim->BreakButtonClick();
    sim->BreakButtonClick(); // twice: still one entry
    editor.select(editor.rowStart(1), 0);
    sim->BreakButtonClick(); // empty row: listed, not coloured
    EXPECT_EQ(sim->program().BreakRows, (std::vector<std::string>{"0", "3", "1"}));
    EXPECT_EQ(editor.rowColors[3], kColorRed);
    EXPECT_EQ(editor.rowColors[1], kColorBlack);
    EXPECT_EQ(editor.selection, (FakeProgramEditor::Selection{editor.rowStart(1), 0}));
    EXPECT_FALSE(editor.isModified);

    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Paused);
    EXPECT_EQ(cpu().PC, 2); // the code line of row 3

    editor.select(editor.rowStart(3), 0);
    sim->ClearBreakButtonClick();
    EXPECT_EQ(sim->program().BreakRows, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(editor.rowColors[3], kColorBlack);
}

TEST_F(SimulatorTest, StepNeitherTestsNorClearsTheSkip) {
    program({"MVI A,1", "MVI A,2", "MVI A,3"});
    editor.colorRow(0, kColorRed);
    editor.colorRow(2, kColorRed);
    sim->RunButtonClick();
    ASSERT_EQ(cpu().PC, 0);
    sim->StepButtonClick(); // executes line 0, shows line 1
    sim->StepButtonClick(); // executes line 1, shows line 2 (a breakpoint row)
    EXPECT_EQ(cpu().PC, 2);
    sim->RunButtonClick(); // the pending skip lets line 2 run
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(cpu().A, 3);
}

// ---------------------------------------------------------------- interrupts

TEST_F(SimulatorTest, InterruptWaitsOneInstructionAfterEit) {
    // Level mode with IT held at 1; the routine disables further entries.
    program({"EIT", "MOV A,A", "MVI B,1", "JMP end", "int03: MVI C,9", "RET", "end:"});
    board.onRead = [&] {
        return board.calls.size() >= 2 && board.calls[board.calls.size() - 2] == "C15" ? 0xF3
                                                                                       : 0x100;
    };
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(cpu().C, 9);
    EXPECT_EQ(cpu().B, 1);
    // The return line saved is the one after MOV A,A.
    EXPECT_EQ(cpu().StackMemory[0], 0);
    EXPECT_EQ(cpu().StackMemory[65535], 2);
    EXPECT_EQ(cpu().IE, 0);
}

struct ReturnCase {
    const char* name;
    std::vector<std::string> rows; ///< EIT first; the interrupt is taken after row 1's instruction
    int savedLine;
};

class InterruptReturnTest : public SimulatorTest,
                            public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(InterruptReturnTest, SavesTheLineExecutionWouldContinueWith) {
    program(GetParam().rows);
    board.onRead = [&] {
        const bool ack = board.calls.size() >= 2 && board.calls[board.calls.size() - 2] == "C15";
        if (ack) return 0;
        return cpu().PC >= 2 ? 0x100 : 0; // IT rises during the instruction on line 2
    };
    sim->setStepLimit(sim->executedCount() + 3);
    sim->RunButtonClick();
    const CpuState& c = cpu();
    const int top = (c.SP + 1) & 0xFFFF;
    const int saved = c.StackMemory[static_cast<std::size_t>(top)] +
                      256 * c.StackMemory[static_cast<std::size_t>((top + 1) & 0xFFFF)];
    EXPECT_EQ(saved, GetParam().savedLine);
}

INSTANTIATE_TEST_SUITE_P(
    Interrupts, InterruptReturnTest,
    ::testing::Values(
        ReturnCase{"AfterTakenJump",
                   {"EIT", "MOV A,A", "JMP far", "MOV A,A", "far: MOV A,A", "int00: DIT"},
                   4},
        ReturnCase{"AfterNotTakenJump",
                   {"EIT", "MOV A,A", "JCY far", "MOV A,A", "far: MOV A,A", "int00: DIT"},
                   3},
        ReturnCase{"AfterCall",
                   {"EIT", "MOV A,A", "CAL sub", "MOV A,A", "sub: MOV A,A", "int00: DIT"},
                   4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, ChangeModeTakesOneInterruptPerRise) {
    program({"EIT", "loop: INC A", "CMI A,6", "JNZ loop", "JMP end", "int00: INC B", "EIT", "RET",
             "end:"});
    sim->options().intOnLevel = 0;
    board.onRead = [&] {
        const bool ack = board.calls.size() >= 2 && board.calls[board.calls.size() - 2] == "C15";
        // IT rises with the first INC A and stays at 1.
        return ack || cpu().A == 0 ? 0 : 0x100;
    };
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(cpu().B, 1);

    sim->options().intOnLevel = 1;
    sim->setStepLimit(sim->executedCount() + 40);
    sim->RunButtonClick();
    EXPECT_GT(cpu().B, 3); // level mode re-enters after every RET
}

TEST_F(SimulatorTest, MissingRoutineEndsTheRunWithItsName) {
    program({"EIT", "MOV A,A", "MOV A,A", "int0A: MOV A,A"});
    board.onRead = [&] {
        const bool ack = board.calls.size() >= 2 && board.calls[board.calls.size() - 2] == "C15";
        return ack ? 0x3A : 0x100;
    };
    sim->RunButtonClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"Runtime Error: Nonexisting label int0a: !"});
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::RuntimeError);
    EXPECT_EQ(cpu().IE, 0);
    EXPECT_EQ(cpu().SP, 0); // nothing pushed
    EXPECT_EQ(buttons(), kIdle);
}

// ---------------------------------------------------------------- key and display

TEST_F(SimulatorTest, KeyWaitTakesATranslatedKey) {
    program({"SCALL key", "MOV A,D", "SCALL key"});
    host.shift = true;
    int round = 0;
    host.onEvents = [&] {
        ++round;
        if (round == 2) sim->FormKeyDown(kShiftKey); // skipped
        if (round == 3) sim->FormKeyDown(49);        // Shift+1
        if (round == 5) sim->FormKeyDown(65);        // Shift+A
    };
    sim->RunButtonClick();
    EXPECT_EQ(cpu().A, 33);
    EXPECT_EQ(cpu().D, 65);
    EXPECT_EQ(sim->keys().keyHeld, 0);
    EXPECT_EQ(host.microHelp, "");
}

TEST_F(SimulatorTest, StopDuringAKeyWaitInAStepEndsTheRun) {
    program({"MVI D,9", "SCALL key", "MVI A,1"});
    sim->StepButtonClick();
    sim->StepButtonClick();
    host.onEvents = [&] {
        EXPECT_EQ(host.microHelp, "Waiting for a key");
        EXPECT_EQ(buttons(), (Buttons{false, false, false, false, true}));
        sim->StopButtonClick();
    };
    sim->StepButtonClick();
    EXPECT_EQ(cpu().D, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Runtime Error: Program stopped by user!"});
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_EQ(cpu().A, 0);
}

TEST_F(SimulatorTest, KeyHeldTestFollowsTheKeyWithoutTakingIt) {
    program({"SCALL kpr", "PUS F", "SCALL key"});
    sim->FormKeyDown(90);
    sim->RunButtonClick();
    EXPECT_EQ(cpu().StackMemory[0] & kFlagCY, kFlagCY);
    EXPECT_EQ(cpu().D, 'z');
    sim->FormKeyUp();
    program({"SCALL kpr"});
    sim->RunButtonClick();
    EXPECT_FALSE(cpu().flag(kFlagCY));
}

TEST_F(SimulatorTest, DisplayServiceWritesTheMemo) {
    program({"MVI D,65", "SCALL dsp", "MVI D,10", "SCALL dsp", "MVI D,66", "SCALL dsp"});
    sim->RunButtonClick();
    EXPECT_EQ(host.displayLines, (std::vector<std::string>{"A", " B"}));
    sim->ResetButtonClick();
    EXPECT_TRUE(host.displayLines.empty());
}

// A long line costs the window no more than its characters: every character
// reaches the host once, not the whole memo again.
TEST_F(SimulatorTest, DisplayServiceSendsEachCharacterOnce) {
    program({"MVI B,200", "MVI D,'x'", "loop: SCALL dsp", "DEC B", "JNZ loop", "MVI D,10",
             "SCALL dsp", "MVI D,'y'", "SCALL dsp"});
    sim->RunButtonClick();
    const std::string xs(200, 'x');
    EXPECT_EQ(host.displayLines, (std::vector<std::string>{xs, std::string(200, ' ') + "y"}));
    EXPECT_EQ(host.displayCharsSent, 401u);
}

// ---------------------------------------------------------------- issue 11

TEST_F(SimulatorTest, RunStaysDisabledWhileAStepLandsInABusCycle) {
    // Run stays disabled while busPhase is not 0. A Step that executes
    // a line and then highlights a bus instruction opens its cycle after the
    // buttons of the step were set; the buttons follow the opened cycle.
    program({"MVI A,7", "SMI 5,A", "MVI B,1"});
    sim->options().microStep = 1;
    sim->StepButtonClick(); // shows line 0
    sim->StepButtonClick(); // runs MVI A,7, lands on SMI
    EXPECT_EQ(cpu().busPhase, 1);
    EXPECT_EQ(host.microHelp, "Setting address");
    EXPECT_EQ(buttons(), (Buttons{false, true, false, true, false}));
    for (int phase = 1; phase < 5; ++phase) {
        sim->StepButtonClick();
        EXPECT_EQ(buttons(), (Buttons{false, true, false, true, false})) << "phase " << phase;
    }
    sim->StepButtonClick(); // the last phase: the cycle is complete
    EXPECT_EQ(cpu().busPhase, 0);
    EXPECT_EQ(cpu().PC, 2);
    EXPECT_EQ(buttons(), kStepping);
    // A whole write cycle reached the board, strobe included.
    const auto shapes = board.shapes();
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), "C30"), shapes.end());
}

TEST_F(SimulatorTest, RunStaysDisabledWhenAnInterruptStepLandsInABusCycle) {
    // The interrupt routine's first line is a bus instruction: the Step that
    // takes the interrupt opens its cycle, and Run follows.
    program({"EIT", "MOV A,A", "JMP end", "int00: SMI 5,A", "end:"});
    sim->options().microStep = 1;
    board.onRead = [&] {
        const bool ack = board.calls.size() >= 2 && board.calls[board.calls.size() - 2] == "C15";
        return ack ? 0 : 0x100;
    };
    sim->StepButtonClick();
    sim->StepButtonClick(); // EIT
    sim->StepButtonClick(); // MOV A,A, then the interrupt: SMI highlighted
    EXPECT_EQ(cpu().PC, 3);
    EXPECT_EQ(cpu().busPhase, 1);
    EXPECT_EQ(buttons(), (Buttons{false, true, false, true, false}));
}

TEST_F(SimulatorTest, StepRunEndingAfterEitLeavesNoPendingEit) {
    // The Step command's end of a run clears eitPending. A
    // program without EIT run next must not find interrupts enabled.
    program({"EIT"});
    sim->StepButtonClick();
    sim->StepButtonClick(); // runs EIT; the run ends past the last line
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_FALSE(cpu().eitPending);

    board.readValue = kBusIT; // IT held high: an enabled interrupt would be taken
    program({"MVI A,1", "MVI A,2"});
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(cpu().IE, 0);
    EXPECT_EQ(view.values.IE, 0);
}

TEST_F(SimulatorTest, CpuResetClearsAPendingEit) {
    // A reset, or the reset of a new run, starts with no pending EIT.
    cpu().eitPending = true;
    EXPECT_EQ(sim->ResetCpu(), 0);
    EXPECT_FALSE(cpu().eitPending);

    cpu().eitPending = true;
    board.readValue = kBusIT;
    program({"MVI A,1"});
    sim->StepButtonClick();
    sim->StepButtonClick();
    EXPECT_EQ(cpu().IE, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SimulatorTest, MessageBoxOfARunShowsTheCurrentRegisters) {
    // The panel is refreshed by time slice during a Run; a box raised in the
    // middle of it must not show the values of an older slice.
    program({"MVI A,199", "MXI M,0x1234", "EIT", "MOV A,A", "MOV A,A"});
    board.readValue = kBusIT; // no routine int00: the interrupt ends the run
    RegisterValues atBox{};
    host.onMessage = [&] { atBox = view.values; };
    sim->RunButtonClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"Runtime Error: Nonexisting label int00: !"});
    EXPECT_EQ(atBox.A, 199);
    EXPECT_EQ(atBox.MP, 0x1234);
    EXPECT_EQ(atBox.IE, 0); // the interrupt has been acknowledged
}

TEST_F(SimulatorTest, UnknownInstructionBoxOfARunShowsTheCurrentRegisters) {
    program({"MVI A,1", "MVI B,42", "MVI C,3"});
    sim->StepButtonClick(); // assembles, run active
    sim->program().CodeLines[2] = std::string(1, '\x38') + "A";
    sim->program().changed();
    RegisterValues atBox{};
    host.onMessage = [&] { atBox = view.values; };
    sim->RunButtonClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"Runtime Error: Unknown instruction!"});
    EXPECT_EQ(atBox.A, 1);
    EXPECT_EQ(atBox.B, 42);
}

TEST_F(SimulatorTest, KeyWaitKeepsTheFocusAndDisablesTheDisplay) {
    // The wait gives the window the focus on every round (whatever
    // took it meanwhile) and disables the display memo until it ends.
    program({"SCALL key", "SCALL key"});
    int rounds = 0;
    int focusAtRound = 0;
    bool displayDuringWait = true;
    host.onEvents = [&] {
        ++rounds;
        displayDuringWait = displayDuringWait && host.displayEnabled;
        if (rounds == 3) focusAtRound = host.mainWindowFocusCalls;
        if (rounds == 6) sim->FormKeyDown(32);
        if (rounds == 8) sim->StopButtonClick();
    };
    sim->RunButtonClick();
    EXPECT_EQ(cpu().D, 0); // the second wait was stopped
    EXPECT_FALSE(displayDuringWait);
    EXPECT_TRUE(host.displayEnabled); // enabled again after the key and after Stop
    // Rounds 4, 5 and 6 each took the focus back.
    EXPECT_GE(host.mainWindowFocusCalls - focusAtRound, 3);
}

TEST_F(SimulatorTest, KeypadReleaseDuringAKeyWaitIsHonoured) {
    // A keypad click during the wait: the press is noticed, the release stays
    // pending so that the run loop lets the key go up on the board.
    program({"SCALL key", "MOV A,A"});
    int rounds = 0;
    host.onEvents = [&] {
        ++rounds;
        if (rounds == 2) board.pad.keypadState = board.pad.keypadHeldKey = 6; // mouse-down on key 6
        if (rounds == 4) board.pad.keypadState = -2;                          // mouse-up
        if (rounds == 6) sim->FormKeyDown(65);
    };
    sim->RunButtonClick();
    EXPECT_EQ(cpu().D, 'a');
    EXPECT_EQ(board.pad.keypadState, -1);
    EXPECT_EQ(board.pad.keypadHeldKey, -1); // the key is up for the board again
}

TEST_F(SimulatorTest, KeypadPressDuringAKeyWaitStaysHeldUntilItsRelease) {
    // The wait notices a press but the key stays held for
    // the board until its release has been handled.
    program({"SCALL key", "MOV A,A", "MOV A,A"});
    int rounds = 0;
    host.onEvents = [&] {
        ++rounds;
        if (rounds == 2) board.pad.keypadState = board.pad.keypadHeldKey = 6;
        if (rounds == 4) sim->FormKeyDown(65);
    };
    struct Release : RunMonitor {
        FakeBoardControl& board;
        int heldBefore = -9;
        explicit Release(FakeBoardControl& b) : board(b) {}
        std::uint64_t atInstruction(std::uint64_t) override {
            heldBefore = board.pad.keypadHeldKey;
            board.pad.keypadState = -2;
            return UINT64_MAX;
        }
    } release(board);
    sim->setRunMonitor(&release, sim->executedCount() + 2);
    sim->RunButtonClick();
    EXPECT_EQ(release.heldBefore, 6);
    EXPECT_EQ(board.pad.keypadHeldKey, -1);
    EXPECT_EQ(board.pad.keypadState, -1);
}

TEST(BoardMessageDuringARun, ShowsTheCurrentRegisters) {
    // A board error raised inside a bus cycle of a Run: the box comes from the
    // board simulation, and the panel is brought up to date before it.
    FakeHost host;
    FakeProgramEditor editor;
    FakeRegisterView view;
    Simulator sim(host, editor, view);
    sim.FormCreate();
    Board& board = sim.boardSimulation()->board();
    ASSERT_EQ(addWire(board, FixedContacts[contact::kData + 4], FixedContacts[contact::kGnd], 255),
              0);
    editor.rows = {"MVI A,199", "MVI B,5", "SMI 5,A"};
    RegisterValues atBox{};
    host.onMessage = [&] { atBox = view.values; };
    sim.RunButtonClick();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Short connection on data bus!");
    EXPECT_EQ(atBox.A, 199);
    EXPECT_EQ(atBox.B, 5);
    EXPECT_EQ(atBox.PC, 2);
}

TEST_F(SimulatorTest, SlowLinesAfterFastOnesStillLetTheWindowHandleItsEvents) {
    // Register-only lines grow the run's slice to its largest; then every line
    // reads a board that takes 20 microseconds to answer. The window must get
    // its events within a few hundred of those lines, not a whole slice later
    // (which froze the window for seconds once a key started interrupts).
    program({"MVI C,4", "outer: MVI B,0", "mid: MVI A,0", "inner: DEC A", "JNZ inner", "DEC B",
             "JNZ mid", "DEC C", "JNZ outer", "slow: INN A,0x10", "JMP slow"});
    bool slow = false;
    board.onRead = [&] {
        if (cpu().PC != 9) return 0; // reads of the reset, not of INN
        slow = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < until) {
        }
        return 0;
    };
    std::vector<std::uint64_t> eventsAt;
    host.onEvents = [&] {
        if (!slow) return;
        eventsAt.push_back(sim->executedCount());
        if (eventsAt.size() == 5) sim->StopButtonClick();
    };
    sim->RunButtonClick();
    ASSERT_EQ(eventsAt.size(), 5u);
    for (std::size_t k = 1; k < eventsAt.size(); ++k)
        EXPECT_LT(eventsAt[k] - eventsAt[k - 1], 4000u) << "instructions between event rounds";
}

} // namespace
} // namespace velkor::testing
