/*
 * Checks the bus calls the simulator makes for the memory and port instructions against the fake
 * board, which records each call as a short string: an address, data, control value, read or
 * drive0. Whole cycles are compared by shape for synchronous and asynchronous bus, then by their
 * values. Micro-step mode is checked phase by phase with its status text. The RY waits are checked
 * for how they end, how often they handle events, Stop, and board errors that end a Step or a Run.
 */
#include "simulator_fixture.h"

#include <gtest/gtest.h>

namespace velkor::testing {
namespace {

using Shapes = std::vector<std::string>;

struct CycleCase {
    const char* name;
    const char* row; ///< the one instruction of the program
    int syncBus;
    // For a write, the cycle ends with an idle address, idle data and drive0.
    Shapes expected; ///< bus calls of the cycle, idle values without their numbers
};

class CycleOrderTest : public SimulatorTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CycleOrderTest, MakesTheBusCallsInOrder) {
    const CycleCase& c = GetParam();
    program({"MXI M,0x1234", c.row});
    sim->options().syncBus = c.syncBus;
    board.readValue = 0x8000 | 0x5A; // RY = 1, data 0x5A
    sim->StepButtonClick();          // highlights line 0
    sim->StepButtonClick();          // MXI
    // Cleared after MXI has set MP, so only the tested instruction's cycle is compared. PC 2 then
    // shows that the instruction completed.
    board.calls.clear();
    sim->StepButtonClick();
    EXPECT_EQ(board.shapes(), c.expected);
    EXPECT_EQ(cpu().PC, 2);
    EXPECT_TRUE(host.messages.empty());
}

// C30 comes with SMI and SMR, C29 with LMI and LMR, C27 with OUT and C23 with INN, and C31 follows
// each. Asynchronous cycles add one R after the command for the RY wait, which the RY bit in
// readValue ends at once. The asynchronous read then reads a second time for its data.
INSTANTIATE_TEST_SUITE_P(
    Cycles, CycleOrderTest,
    ::testing::Values(
        CycleCase{"SyncMemoryWrite", "SMI 5,A", 1, {"A", "D", "C30", "C31", "A", "D", "drive0"}},
        CycleCase{"SyncMemoryRead", "LMI A,5", 1, {"A", "C29", "R", "C31", "A"}},
        CycleCase{"SyncIoWrite", "OUT 5,A", 1, {"A", "D", "C27", "C31", "A", "D", "drive0"}},
        CycleCase{"SyncIoRead", "INN A,5", 1, {"A", "C23", "R", "C31", "A"}},
        CycleCase{"SyncWriteThroughMP", "SMR A", 1, {"A", "D", "C30", "C31", "A", "D", "drive0"}},
        CycleCase{
            "AsyncMemoryWrite", "SMI 5,A", 0, {"A", "D", "C30", "R", "C31", "A", "D", "drive0"}},
        CycleCase{"AsyncMemoryRead", "LMR A", 0, {"A", "C29", "R", "R", "C31", "A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, CycleAddressesAndDataAreThoseOfTheInstruction) {
    program({"MVI A,77", "MXI M,0x1234", "SMR A", "LMI B,300"});
    board.readValue = 0x1C3; // IT and data 0xC3: only the low byte is the data
    sim->RunButtonClick();
    ASSERT_GE(board.calls.size(), 2u);
    const auto at = [&](const std::string& call) {
        return std::find(board.calls.begin(), board.calls.end(), call) != board.calls.end();
    };
    // MXI M,0x1234 makes MP 4660, so SMR A puts A4660 on the bus with D77 from MVI A,77. LMI B,300
    // gives A300.
    EXPECT_TRUE(at("A4660"));
    EXPECT_TRUE(at("D77"));
    EXPECT_TRUE(at("A300"));
    EXPECT_EQ(cpu().B, 0xC3);
}

TEST_F(SimulatorTest, IdleValuesStayInTheirRanges) {
    program({"loop: SMI 5,A", "JMP loop"});
    sim->setStepLimit(2000);
    sim->RunButtonClick();
    int addresses = 0;
    // The loop looks for each triple of an address call, a data call and drive0, which closes a
    // write cycle, and parses the numbers after the first letter.
    for (std::size_t k = 0; k + 2 < board.calls.size(); ++k) {
        // A write cycle ends with the random address, the random data, drive0.
        if (board.calls[k + 2] != "drive0" || board.calls[k][0] != 'A') continue;
        const int address = std::stoi(board.calls[k].substr(1));
        const int data = std::stoi(board.calls[k + 1].substr(1));
        // Idle values are expected never to reach the top of their ranges: 65535 for addresses and
        // 255 for data.
        EXPECT_LE(address, 65534);
        EXPECT_LE(data, 254);
        ++addresses;
    }
    // A limit of 2000 on a two-row loop runs about 1000 SMI cycles, so at least 900 triples are
    // expected.
    EXPECT_GE(addresses, 900);
}

// Stepping in micro-step mode: every Step performs one phase and the status
// line names the next one; PC moves only with the last phase.
struct MicroCase {
    const char* name;
    const char* row;
    int syncBus;
    std::vector<std::string>
        helps; ///< MicroHelp after the line is highlighted, then after each Step
};

class MicroStepTest : public SimulatorTest, public ::testing::WithParamInterface<MicroCase> {};

TEST_P(MicroStepTest, OnePhasePerStep) {
    const MicroCase& c = GetParam();
    program({c.row, "MOV A,A"});
    sim->options().microStep = 1;
    sim->options().syncBus = c.syncBus;
    board.readValue = 0x8000 | 0x42;
    // The first Step only highlights the row; helps[0] is the status text naming the first phase.
    sim->StepButtonClick();
    std::vector<std::string> seen{host.microHelp};
    std::vector<int> pcs;
    for (std::size_t k = 1; k < c.helps.size(); ++k) {
        // While a cycle is between phases, Run stays disabled.
        EXPECT_FALSE(host.commandEnabled[CommandButton::Run]) << "before step " << k;
        sim->StepButtonClick();
        seen.push_back(host.microHelp);
        pcs.push_back(cpu().PC);
    }
    EXPECT_EQ(seen, c.helps);
    std::vector<int> expectedPcs(c.helps.size() - 1, 0);
    // PC stays 0 through every phase and moves to 1 only with the last, which also empties the
    // status text.
    expectedPcs.back() = 1;
    EXPECT_EQ(pcs, expectedPcs);
    EXPECT_EQ(cpu().busPhase, 0);
    EXPECT_TRUE(host.commandEnabled[CommandButton::Run]);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, MicroStepTest,
    ::testing::Values(
        MicroCase{"SyncLMI",
                  "LMI A,5",
                  1,
                  {"Setting address", "Setting command MR = 0", "Reading data", "Command cancel",
                   "Address cancel", ""}},
        MicroCase{"AsyncSMI",
                  "SMI 5,A",
                  0,
                  {"Setting address", "Setting data", "Setting command MW = 0",
                   "Waiting for RDY = 1", "Command cancel", "Address and data cancel", ""}},
        MicroCase{"SyncOUT",
                  "OUT 9,A",
                  1,
                  {"Setting address", "Setting data", "Setting command IOW = 0", "Command cancel",
                   "Address and data cancel", ""}},
        MicroCase{"AsyncINN",
                  "INN A,9",
                  0,
                  {"Setting address", "Setting command IOR = 0", "Waiting for RDY = 1",
                   "Reading data", "Command cancel", "Address cancel", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, SteppedReadStoresTheRegisterOnlyInTheReadPhase) {
    program({"LMI A,5"});
    sim->options().microStep = 1;
    // No RY bit is set: A must stay 0 after the command phase and take 0x42 only when the read
    // phase runs.
    board.readValue = 0x42;
    sim->StepButtonClick();
    sim->StepButtonClick(); // address
    sim->StepButtonClick(); // MR = 0
    EXPECT_EQ(cpu().A, 0);
    sim->StepButtonClick(); // read
    EXPECT_EQ(cpu().A, 0x42);
}

TEST_F(SimulatorTest, ReadyWaitEndsAfterOneReadWhenRyIsOne) {
    program({"LMI A,5"});
    sim->options().syncBus = 0;
    // The RY bit is set, so the first read of the wait ends it and the second read takes the data
    // 7.
    board.readValue = 0x8000 | 7;
    sim->RunButtonClick();
    const Shapes shapes = board.shapes();
    const auto command = std::find(shapes.begin(), shapes.end(), "C29");
    ASSERT_NE(command, shapes.end());
    EXPECT_EQ(Shapes(command, shapes.end()), (Shapes{"C29", "R", "R", "C31", "A"}));
    EXPECT_EQ(cpu().A, 7);
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::Ended);
}

TEST_F(SimulatorTest, ReadyWaitsThatEndAtOnceDoNotHandleEventsEveryCycle) {
    // Handling the window's events (and its repaints) in every asynchronous
    // cycle made asynchronous Runs crawl; they are handled by time slice.
    program({"loop: LMI A,5", "JMP loop"});
    sim->options().syncBus = 0;
    board.readValue = 0x8000 | 7;
    sim->setStepLimit(4000);
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::StepLimit);
    // 4000 steps of a two-row loop are 2000 asynchronous reads. Fewer than 500 processEvents calls
    // means fewer than one call per four cycles.
    EXPECT_LT(host.processEventsCalls, 500) << "2000 cycles";
}

TEST_F(SimulatorTest, StopDuringReadyWaitLeavesTheRegisterAndTheCommandLine) {
    program({"MVI A,9", "LMI A,5", "MOV B,A"});
    sim->options().syncBus = 0;
    // onEvents is called from inside the wait, and its third call presses Stop.
    board.readValue = 0x42; // RY = 0: the wait lasts until Stop
    int waits = 0;
    host.onEvents = [&] {
        if (++waits == 3) sim->StopButtonClick();
    };
    sim->RunButtonClick();
    EXPECT_EQ(waits, 3);
    // A keeps the 9 from MVI and PC stays 1 on LMI, because the read that would store the data
    // never happens. The last bus call is the R of the wait, and the C29 command was sent once.
    EXPECT_EQ(cpu().A, 9);
    EXPECT_EQ(cpu().PC, 1);
    EXPECT_EQ(board.calls.back(), "R");
    EXPECT_EQ(std::count(board.calls.begin(), board.calls.end(), "C29"), 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(SimulatorTest, StopDuringSteppedReadyWaitReportsIt) {
    program({"SMI 5,A"});
    sim->options().syncBus = 0;
    // During a stepped wait Stop is enabled and Step is not. Unlike a stopped Run, the stop is
    // reported with a message and the highlight is removed.
    host.onEvents = [&] {
        EXPECT_TRUE(host.commandEnabled[CommandButton::Stop]);
        EXPECT_FALSE(host.commandEnabled[CommandButton::Step]);
        sim->StopButtonClick();
    };
    sim->StepButtonClick();
    sim->StepButtonClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"Runtime Error: Program stopped by user!"});
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_EQ(board.calls.back(), "R");
    EXPECT_EQ(boldRow(), -1);
}

TEST_F(SimulatorTest, BoardErrorInASteppedPhaseKeepsThePhase) {
    program({"SMI 5,A"});
    sim->options().microStep = 1;
    sim->StepButtonClick();
    sim->StepButtonClick(); // phase 1
    // The next settle fails, which falls inside phase 2. busPhase stays at 2 and Run stays
    // disabled afterwards.
    board.failAt = board.settles + 1;
    sim->StepButtonClick(); // phase 2 fails
    EXPECT_EQ(cpu().busPhase, 2);
    EXPECT_EQ(sim->flags().runActive, 0);
    EXPECT_FALSE(host.commandEnabled[CommandButton::Run]);
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::BoardError);
}

TEST_F(SimulatorTest, BoardErrorEndsARunWithoutAMessage) {
    program({"SMI 5,A", "MVI B,1"});
    board.failAt = board.settles + 6; // reset takes three settles, then the cycle
    sim->RunButtonClick();
    EXPECT_EQ(sim->lastRunEnd(), RunEnd::BoardError);
    // B is still 0 and PC still 0, because the failure comes within the SMI cycle, before MVI B,1
    // runs.
    EXPECT_EQ(cpu().B, 0);
    EXPECT_EQ(cpu().PC, 0);
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
} // namespace velkor::testing
