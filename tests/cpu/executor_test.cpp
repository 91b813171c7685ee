/*
 * Checks Executor, which runs one compiled code line at a time against a CpuState and a
 * CompiledProgram. It uses a bus for memory and I/O cycles and a services object for keys and
 * display; here both are fakes that record cycles, characters and waits. A code line is an opcode
 * byte followed by operand text. ExecuteLine(row) returns NextLine to go on, a row to jump to, or
 * an error such as BadOpcode or BoardError. The fixture's load() and labels() rebuild the
 * program's tables and call changed(), which makes the executor decode them again. Flags, shifts
 * and the stack are pinned down by tables of cases and a stepwise reference model.
 */
#include "cpu/executor.h"
#include "fakes/fake_cpu_io.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velkor {
namespace {

using testing::FakeBus;
using testing::FakeServices;

// Short names for the two flag bits used in the tables below.
constexpr std::uint8_t Z = kFlagZ;
constexpr std::uint8_t CY = kFlagCY;

/// A code line as the assembler builds it: the opcode byte, then the operand text.
std::string code(int opcode, std::string_view operands = {}) {
    // Only the low byte of opcode survives the cast to char.
    return std::string(1, static_cast<char>(opcode)) + std::string(operands);
}

class ExecutorTest : public ::testing::Test {
  protected:
    CpuState cpu;
    CompiledProgram program;
    FakeBus bus;
    FakeServices services;
    // Declared after the four members it is built from, so they are constructed before it is.
    Executor executor{cpu, program, bus, services};

    /// Makes these the program's code lines, one per row from row 0.
    void load(std::vector<std::string> lines) {
        // CodeRows gets "0", "1" and so on: each code line's source row is its index, written as
        // text.
        program.CodeRows.clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            program.CodeRows.push_back(std::to_string(i));
        program.CodeLines = std::move(lines);
        // changed() makes the executor decode again; ChangedProgramIsDecodedAgain shows that a
        // same-length edit is not noticed without it.
        program.changed();
    }
    /// Defines labels (name, row) and the names jumps refer to, in RefNames order.
    void labels(std::vector<std::pair<std::string, int>> defs, std::vector<std::string> refs) {
        // Label rows are stored as text, and every RefRows entry is "0"; a jump operand is an
        // index into RefNames, not a label name.
        program.LabelNames.clear();
        program.LabelRows.clear();
        for (auto& [name, row] : defs) {
            program.LabelNames.push_back(name);
            program.LabelRows.push_back(std::to_string(row));
        }
        program.RefNames = std::move(refs);
        program.RefRows.assign(program.RefNames.size(), "0");
        program.changed();
    }
    int run(const std::string& line) {
        // Replaces the whole program with this one line and runs it as row 0; labels set earlier
        // are kept.
        load({line});
        return executor.ExecuteLine(0);
    }
    /// Runs from line 0 as the run loop does until execution passes the last line.
    int runProgram(int limit = 1000) {
        int pc = 0, steps = 0;
        while (pc >= 0 && pc < program.codeLineCount() && steps < limit) {
            const int next = executor.ExecuteLine(pc);
            if (next < NextLine) return next;
            pc = next == NextLine ? pc + 1 : next;
            ++steps;
        }
        return steps;
    }
};

// The instruction list shown to students names the flags each instruction
// writes; it must agree with what the executor does. A flag counts as written
// when some state changes it, and a flag not named must never change.
TEST_F(ExecutorTest, InstructionListNamesExactlyTheFlagsThatChange) {
    // A and B take each of 4 values, F each of the 4 Z/CY states, and MP 3 values: 192 runs per
    // operand, with immediates also tried at 0, 1, 3 and 255.
    const std::uint8_t values[] = {0, 1, 128, 255};
    const std::uint8_t flagStates[] = {0, Z, CY, Z | CY};
    const int pointers[] = {0, 1, 65535};
    const char* counts[] = {"0", "1", "3", "255"};
    // Opcode 0 and kLastInstruction itself are never tried.
    for (int op = 1; op < kLastInstruction; ++op) {
        const MnemonicInfo& info = kMnemonics[static_cast<std::size_t>(op)];
        std::vector<std::string> operands;
        switch (info.form) {
        case OperandForm::RegReg: operands = {"AB"}; break;
        case OperandForm::RegImm8:
            for (const char* n : counts)
                operands.push_back(std::string("A") + n);
            break;
        case OperandForm::RegAddr: operands = {"A100"}; break;
        case OperandForm::AddrReg: operands = {"A100"}; break;
        case OperandForm::OneReg: operands = {"A"}; break;
        case OperandForm::OnePointer: operands = {"M"}; break;
        case OperandForm::PointerImm16: operands = {"M5"}; break;
        case OperandForm::StackReg: operands = {"A", "M"}; break;
        case OperandForm::RegPair: operands = {"SA", "CM"}; break;
        case OperandForm::NoOperand: operands = {""}; break;
        default: continue; // jumps, services and directives are checked elsewhere
        }
        // A flag counts as written if any single combination changes it.
        bool zChanged = false, cyChanged = false;
        for (const std::string& operand : operands)
            for (std::uint8_t a : values)
                for (std::uint8_t b : values)
                    for (std::uint8_t f : flagStates)
                        for (int mp : pointers) {
                            // The state is reset every time so that memory or pointers left by one
                            // run cannot affect the next.
                            cpu = CpuState{};
                            cpu.A = a;
                            cpu.B = b;
                            cpu.F = f;
                            cpu.MP = mp;
                            cpu.SP = 100;
                            run(code(op, operand));
                            // XOR with the starting F keeps just the bits the instruction changed.
                            zChanged |= ((cpu.F ^ f) & Z) != 0;
                            cyChanged |= ((cpu.F ^ f) & CY) != 0;
                        }
        const std::string flags(info.flags);
        // Z is matched as a single letter and CY as a two-letter substring of the flags text.
        EXPECT_EQ(flags.find('Z') != std::string::npos, zChanged) << info.name;
        EXPECT_EQ(flags.find("CY") != std::string::npos, cyChanged) << info.name;
    }
}

// ---------------------------------------------------------------- ALU and flags

struct AluCase {
    const char* what;
    std::string line;
    std::uint8_t a, b, f;
    std::uint8_t wantA, wantB, wantF;
};

TEST_F(ExecutorTest, ArithmeticLogicAndCompareSetRegistersAndFlags) {
    // Worked cases: 200 + 100 = 300 leaves 44 with CY; F 0xFF becomes 0xF9 once Z and CY clear, so
    // those two flags are the bits 0x06 and the rest survive; '\xff' acts as -1, so ADI gives 5 -
    // 1 = 4 without CY and SBI gives 5 + 1 = 6; SUC 5 - 5 - 1 borrows to 255.
    const AluCase cases[] = {
        {"ADD with carry out", code(ADD, "AB"), 200, 100, 0, 44, 100, CY},
        {"ADD to zero", code(ADD, "AB"), 128, 128, 0, 0, 128, Z | CY},
        {"ADD keeps F bits other than Z and CY", code(ADD, "AB"), 1, 2, 0xFF, 3, 2, 0xF9},
        {"ADD a register to itself, lower case", code(ADD, "aa"), 3, 0, 0, 6, 0, 0},
        {"ADC adds the carry", code(ADC, "AB"), 255, 0, CY, 0, 0, Z | CY},
        {"ADC without carry", code(ADC, "AB"), 1, 1, Z, 2, 1, 0},
        {"SUB borrows", code(SUB, "AB"), 1, 2, 0, 255, 2, CY},
        {"SUC subtracts the carry", code(SUC, "AB"), 5, 5, CY, 255, 5, CY},
        {"SUC without carry", code(SUC, "AB"), 5, 5, 0, 0, 5, Z},
        {"ORR keeps CY", code(ORR, "AB"), 0x0F, 0xF0, CY, 0xFF, 0xF0, CY},
        {"AND keeps CY, sets Z", code(AND, "AB"), 0x0F, 0xF0, CY, 0, 0xF0, Z | CY},
        {"XOR keeps clear CY", code(XOR, "AB"), 0xFF, 0xFF, 0, 0, 0xFF, Z},
        {"INC at 255", code(INC, "A"), 255, 0, 0, 0, 0, Z | CY},
        {"INC at 7 clears CY", code(INC, "A"), 7, 0, CY, 8, 0, 0},
        {"DEC at 0", code(DEC, "A"), 0, 0, 0, 255, 0, CY},
        {"DEC to 0", code(DEC, "b"), 0, 1, CY, 0, 0, Z},
        {"RCL moves bit 7 to bit 0 and CY", code(RCL, "A1"), 0x81, 0, 0, 0x03, 0, CY},
        {"RTL keeps CY", code(RTL, "A1"), 0x81, 0, CY, 0x03, 0, CY},
        {"RTL keeps clear CY", code(RTL, "A1"), 0x81, 0, 0, 0x03, 0, 0},
        {"RCR CY is the last bit moved", code(RCR, "A3"), 0x01, 0, CY, 0x20, 0, 0},
        {"SHL by 8 gives 0", code(SHL, "A8"), 0xFF, 0, CY, 0, 0, Z},
        {"SHL by 32 changes nothing", code(SHL, "A32"), 0x81, 0, CY, 0x81, 0, 0},
        {"SHR clears CY", code(SHR, "A1"), 0x81, 0, CY, 0x40, 0, 0},
        {"SCR by 0 only sets Z", code(SCR, "A0"), 0, 0, CY, 0, 0, Z | CY},
        {"SCR shifts the low bit into CY", code(SCR, "A1"), 0x81, 0, 0, 0x40, 0, CY},
        {"ADI with carry, hex", code(ADI, "A0x1F"), 0xF0, 0, 0, 0x0F, 0, CY},
        {"ADI with a character literal", code(ADI, "A'A'"), 0, 0, 0, 65, 0, 0},
        {"ADI with a negative literal sets no CY", code(ADI, "A'\xff'"), 5, 0, 0, 4, 0, 0},
        {"SBI with a negative literal sets no CY", code(SBI, "A'\xff'"), 5, 0, 0, 6, 0, 0},
        {"SBI borrows", code(SBI, "A6"), 5, 0, 0, 255, 0, CY},
        {"ORI uses the low byte of a negative literal", code(ORI, "A'\x80'"), 1, 0, CY, 0x81, 0,
         CY},
        {"ANI, octal", code(ANI, "A017"), 0xF3, 0, 0, 0x03, 0, 0},
        {"XRI with a negative literal", code(XRI, "A'\xff'"), 0x0F, 0, 0, 0xF0, 0, 0},
        {"CMP equal", code(CMP, "AB"), 7, 7, CY, 7, 7, Z},
        {"CMP below", code(CMP, "AB"), 1, 2, Z, 1, 2, CY},
        {"CMI equal", code(CMI, "A5"), 5, 0, 0, 5, 0, Z},
        {"CMI below", code(CMI, "A6"), 5, 0, Z, 5, 0, CY},
        {"CMI with a negative literal never sets Z", code(CMI, "A'\xf0'"), 0xF0, 0, Z | CY, 0xF0, 0,
         0},
        {"rotate count from a negative literal does nothing", code(RTL, "A'\xff'"), 0x81, 0, CY,
         0x81, 0, CY},
        {"MOV leaves the flags", code(MOV, "AB"), 0, 9, Z | CY, 9, 9, Z | CY},
        {"MVI takes the low byte of a literal", code(MVI, "A'\xe9'"), 0, 0, Z, 0xE9, 0, Z},
        {"MVI lower case register", code(MVI, "b0x7"), 0, 0, CY, 0, 7, CY},
    };
    // RCR by 3 from 0x01 gives 0x80, 0x40, 0x20 and ends with CY from the last bit moved, 0; SHL
    // by 32 leaves 0x81 but clears CY.
    for (const AluCase& c : cases) {
        SCOPED_TRACE(c.what);
        cpu.A = c.a;
        cpu.B = c.b;
        cpu.F = c.f;
        EXPECT_EQ(run(c.line), NextLine);
        EXPECT_EQ(cpu.A, c.wantA);
        EXPECT_EQ(cpu.B, c.wantB);
        EXPECT_EQ(cpu.F, c.wantF);
    }
}

struct Shifted {
    std::uint8_t value;
    bool carry;
};

/// Rotates and shifts spelled out one step at a time, as the instruction set defines them.
Shifted stepwise(int opcode, std::uint8_t x, int n, bool carry) {
    unsigned v = x;
    // Wraps negative counts into 0 to 31 as well: -33 gives (-1 + 32) % 32 = 31, and -32 gives 0.
    const int mod32 = ((n % 32) + 32) % 32;
    for (int i = 0; i < n && opcode != SHL && opcode != SHR; ++i) {
        switch (opcode) {
        case RTL: v = ((v << 1) | (v >> 7)) & 0xFF; break;
        case RTR: v = (v >> 1) | ((v & 1) << 7); break;
        case RCL:
            carry = (v >> 7) != 0;
            v = ((v << 1) | (v >> 7)) & 0xFF;
            break;
        case RCR:
            carry = (v & 1) != 0;
            v = (v >> 1) | ((v & 1) << 7);
            break;
        case SCR:
            carry = (v & 1) != 0;
            v >>= 1;
            break;
        }
    }
    // mod32 below 32 keeps the unsigned shift defined; 0xFF shifted left by 31 masks to 0.
    if (opcode == SHL) v = (v << mod32) & 0xFF, carry = false;
    if (opcode == SHR) v = v >> mod32, carry = false;
    return {static_cast<std::uint8_t>(v), carry};
}

TEST_F(ExecutorTest, RotatesAndShiftsMatchTheirStepwiseDefinitionForEveryCount) {
    // The counts cover negatives, the 32 boundary and values past 255, so they are checked as
    // whole integers, not as bytes.
    std::vector<int> counts = {-1000, -33, -32, -1, 255, 256, 257, 1000};
    for (int n = 0; n <= 40; ++n)
        counts.push_back(n);
    for (int opcode : {RTL, RTR, RCL, RCR, SHL, SHR, SCR}) {
        for (int n : counts) {
            // Loaded once per count; the same line then runs for each start value and carry.
            load({code(opcode, "A" + std::to_string(n))});
            for (int x : {0x00, 0x01, 0x40, 0x81, 0xA5, 0xFF}) {
                for (bool carry : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "op " << opcode << " n " << n << " x " << x << " cy " << carry);
                    cpu.A = static_cast<std::uint8_t>(x);
                    cpu.F = carry ? CY : 0;
                    ASSERT_EQ(executor.ExecuteLine(0), NextLine);
                    const Shifted want = stepwise(opcode, static_cast<std::uint8_t>(x), n, carry);
                    EXPECT_EQ(cpu.A, want.value);
                    EXPECT_EQ(cpu.flag(kFlagCY), want.carry);
                    // Z must be set exactly when the result is 0.
                    EXPECT_EQ(cpu.flag(kFlagZ), want.value == 0);
                }
            }
        }
    }
}

TEST_F(ExecutorTest, PrivateMemoriesStoreLoadAndByteTable) {
    cpu.A = 5;
    cpu.B = 9;
    cpu.F = Z | CY;
    // STR A,B stores B at DataMemory[A], here 9 at 5, and LDR C,A reads it back into C.
    EXPECT_EQ(run(code(STR, "AB")), NextLine);
    EXPECT_EQ(cpu.DataMemory[5], 9);
    EXPECT_EQ(run(code(LDR, "CA")), NextLine);
    EXPECT_EQ(cpu.C, 9);
    EXPECT_EQ(cpu.F, Z | CY); // STR and LDR leave the flags

    cpu.ByteTable[3] = 0;
    cpu.ByteTable[4] = 0x77;
    cpu.B = 4;
    cpu.F = Z;
    // MMR D,B loads ByteTable[B] into D and sets Z from that byte while keeping CY.
    run(code(MMR, "DB"));
    EXPECT_EQ(cpu.D, 0x77);
    EXPECT_EQ(cpu.F, 0); // Z from the byte, CY kept (clear)
    cpu.B = 3;
    cpu.F = CY;
    run(code(MMR, "DB"));
    EXPECT_EQ(cpu.D, 0);
    EXPECT_EQ(cpu.F, Z | CY);
}

// ---------------------------------------------------------------- pointers

struct PointerCase {
    const char* what;
    std::string line;
    int sp, mp;
    std::uint8_t f;
    int wantSp, wantMp;
    std::uint8_t wantF;
};

TEST_F(ExecutorTest, PointerInstructionsWrapAt16Bits) {
    // DCX from 0 wraps to 65535 and sets CY; INX from 65535 wraps to 0 and sets both flags; MXI
    // leaves the flags and keeps 65537 as 1.
    const PointerCase cases[] = {
        {"DCX S from 0 wraps", code(DCX, "S"), 0, 0, 0, 65535, 0, CY},
        {"DCX S to 0", code(DCX, "S"), 1, 0, CY, 0, 0, Z},
        {"INX M from 65535 wraps", code(INX, "M"), 0, 65535, 0, 0, 0, Z | CY},
        {"INX s lower case", code(INX, "s"), 5, 0, Z | CY, 6, 0, 0},
        {"MXI S,0xFFFF leaves the flags", code(MXI, "S0xFFFF"), 0, 0, Z | CY, 65535, 0, Z | CY},
        {"MXI m, decimal", code(MXI, "m4660"), 0, 0, 0, 0, 0x1234, 0},
        {"MXI keeps a wider value to 16 bits", code(MXI, "S65537"), 0, 0, 0, 1, 0, 0},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.what);
        cpu.SP = c.sp;
        cpu.MP = c.mp;
        cpu.F = c.f;
        EXPECT_EQ(run(c.line), NextLine);
        EXPECT_EQ(cpu.SP, c.wantSp);
        EXPECT_EQ(cpu.MP, c.wantMp);
        EXPECT_EQ(cpu.F, c.wantF);
    }
}

TEST_F(ExecutorTest, MvxMovesRegisterPairsHighByteFirst) {
    cpu.A = 0x34;
    cpu.B = 0x12;
    cpu.F = Z | CY;
    // MVX SA builds SP from B as the high byte and A as the low, so 0x12 and 0x34 give 0x1234; MVX
    // CS splits it back with C high and D low, and no MVX changes the flags.
    run(code(MVX, "SA"));
    EXPECT_EQ(cpu.SP, 0x1234);
    run(code(MVX, "CS"));
    EXPECT_EQ(cpu.C, 0x12);
    EXPECT_EQ(cpu.D, 0x34);

    cpu.A = 0xCD;
    cpu.B = 0xAB;
    run(code(MVX, "ma"));
    EXPECT_EQ(cpu.MP, 0xABCD);
    run(code(MVX, "cm"));
    EXPECT_EQ(cpu.C, 0xAB);
    EXPECT_EQ(cpu.D, 0xCD);
    EXPECT_EQ(cpu.SP, 0x1234);
    EXPECT_EQ(cpu.F, Z | CY);
}

// ---------------------------------------------------------------- stack

TEST_F(ExecutorTest, PushAndPopWrapAroundTheStackMemory) {
    // From SP 0 a 16-bit push writes the high byte at SP and the low byte at SP - 1, which wraps
    // to 65535, leaving SP two lower; POP reads the low byte from SP + 1 and the high byte from SP
    // + 2.
    cpu.MP = 0x1234;
    cpu.F = Z;
    run(code(PUS, "M"));
    EXPECT_EQ(cpu.StackMemory[0], 0x12);
    EXPECT_EQ(cpu.StackMemory[65535], 0x34);
    EXPECT_EQ(cpu.SP, 65534);
    cpu.MP = 0;
    run(code(POP, "m"));
    EXPECT_EQ(cpu.MP, 0x1234);
    EXPECT_EQ(cpu.SP, 0);

    cpu.A = 0x5A;
    run(code(PUS, "A")); // first push after reset: byte 0, SP 65535
    EXPECT_EQ(cpu.StackMemory[0], 0x5A);
    EXPECT_EQ(cpu.SP, 65535);
    run(code(POP, "D")); // pop at 65535 reads byte 0
    EXPECT_EQ(cpu.D, 0x5A);
    EXPECT_EQ(cpu.SP, 0);
    EXPECT_EQ(cpu.F, Z);
}

TEST_F(ExecutorTest, PushAndPopOfFMoveTheWholeByte) {
    // All eight bits of F travel through the stack, not only Z and CY.
    cpu.F = 0xA3;
    run(code(PUS, "F"));
    EXPECT_EQ(cpu.StackMemory[0], 0xA3);
    cpu.StackMemory[0] = 0x5D;
    cpu.F = 0;
    run(code(POP, "f"));
    EXPECT_EQ(cpu.F, 0x5D);
}

TEST_F(ExecutorTest, CallPushesTheNextLineHighByteFirstAndRetReturnsIt) {
    // With 301 lines the return row 300 needs both bytes; the operand "0" selects RefNames[0],
    // "sub", at row 4.
    std::vector<std::string> lines(301, code(RET));
    lines[299] = code(CAL, "0");
    load(lines);
    labels({{"sub", 4}}, {"sub"});
    cpu.SP = 100;
    EXPECT_EQ(executor.ExecuteLine(299), 4);
    EXPECT_EQ(cpu.StackMemory[100], 0x01); // 300 = 0x012C
    EXPECT_EQ(cpu.StackMemory[99], 0x2C);
    EXPECT_EQ(cpu.SP, 98);
    // RET reads 0x2C at 99 and 0x01 at 100, returning to row 300 with SP back at 100.
    EXPECT_EQ(executor.ExecuteLine(4), 300);
    EXPECT_EQ(cpu.SP, 100);

    // load() keeps the labels, so this call still goes to row 4; from SP 0 the return row 8 puts
    // 0x00 at byte 0 and 0x08 at 65535.
    lines[7] = code(CAL, "0");
    load(lines);
    cpu.SP = 0;
    EXPECT_EQ(executor.ExecuteLine(7), 4);
    EXPECT_EQ(cpu.StackMemory[0], 0x00);
    EXPECT_EQ(cpu.StackMemory[65535], 0x08);
    EXPECT_EQ(executor.ExecuteLine(4), 8);
}

TEST_F(ExecutorTest, RetOnAnEmptyStackReturnsTheBytesAboveSp) {
    // From SP 0 with an empty stack, RET pops bytes 1 and 2 and returns row 0 with SP 2; the next
    // RET reads the low byte at 3 and the high byte at 4, giving 0x0102.
    EXPECT_EQ(run(code(RET)), 0);
    EXPECT_EQ(cpu.SP, 2);
    cpu.StackMemory[3] = 0x02;
    cpu.StackMemory[4] = 0x01;
    EXPECT_EQ(executor.ExecuteLine(0), 0x0102);
}

// ---------------------------------------------------------------- jumps and calls

struct BranchCase {
    int opcode;
    std::uint8_t f;
    bool taken;
};

TEST_F(ExecutorTest, ConditionalJumpsAndCallsFollowTheFlags) {
    const BranchCase cases[] = {
        {JMP, 0, true},  {JMP, Z | CY, true}, {JZR, Z, true},  {JZR, CY, false}, {JNZ, 0, true},
        {JNZ, Z, false}, {JCY, CY, true},     {JCY, Z, false}, {JNC, Z, true},   {JNC, CY, false},
        {CAL, 0, true},  {CZR, Z, true},      {CZR, 0, false}, {CNZ, CY, true},  {CNZ, Z, false},
        {CCY, CY, true}, {CCY, Z, false},     {CNC, 0, true},  {CNC, CY, false},
    };
    for (const BranchCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "opcode " << c.opcode << " F " << int{c.f});
        // Each branch sits on row 1 and targets row 3 through RefNames[0]; an untaken branch
        // returns NextLine.
        load({code(INC, "A"), code(c.opcode, "0"), code(INC, "A"), code(INC, "A")});
        labels({{"target", 3}}, {"target"});
        cpu.F = c.f;
        cpu.SP = 10;
        EXPECT_EQ(executor.ExecuteLine(1), c.taken ? 3 : NextLine);
        // Among these opcodes, those from CAL upward are calls; a taken call pushes a two-byte
        // return row, moving SP from 10 to 8.
        const bool isCall = c.opcode >= CAL;
        EXPECT_EQ(cpu.SP, c.taken && isCall ? 8 : 10);
        EXPECT_EQ(cpu.F, c.f);
    }
}

TEST_F(ExecutorTest, JumpTargetsResolveThroughRefNamesAndEndTheProgramWhenMissing) {
    struct Case {
        const char* what;
        std::string index;
        int want;
    };
    const Case cases[] = {
        {"first name", "0", 1},
        {"second name", "1", 3},
        {"label below the last line", "2", 4},
        {"name not defined (case differs)", "3", 4},
        {"index past RefNames", "4", 4},
        {"index that is no number", "x", 4},
    };
    load({code(INC, "A"), code(INC, "A"), code(INC, "A"), code(INC, "A")});
    // With four code lines, 4 is the line count: a label past the last line, an undefined name
    // (Loop differs from loop in case), an index past RefNames and an index that is no number all
    // yield 4, which ends the program.
    labels({{"a", 1}, {"b", 3}, {"c", 9}, {"Loop", 0}}, {"a", "b", "c", "loop"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program.CodeLines[0] = code(JMP, c.index);
        program.changed();
        EXPECT_EQ(executor.ExecuteLine(0), c.want);
    }
}

TEST_F(ExecutorTest, CountingLoopRunsToTheEnd) {
    load({code(DEC, "A"), code(JNZ, "0"), code(INC, "B")});
    labels({{"loop", 0}}, {"loop"});
    cpu.A = 3;
    // A starts at 3: three DEC and JNZ pairs, the last JNZ falling through, then INC B make 3 * 2
    // + 1 = 7 steps.
    EXPECT_EQ(runProgram(), 7);
    EXPECT_EQ(cpu.A, 0);
    EXPECT_EQ(cpu.B, 1);
}

// ---------------------------------------------------------------- bus

TEST_F(ExecutorTest, BusInstructionsRunOneCycleWithAddressSpaceAndRegister) {
    struct Case {
        const char* what;
        std::string line;
        bool write;
        int address;
        BusSpace space;
        int reg; ///< 0..3 = A..D, the register written or read into
    };
    // Operands name a register and then an address in hex, decimal or octal ("D07" is 7), or a
    // register alone, with MP as the address.
    const Case cases[] = {
        {"SMI", code(SMI, "D0x8000"), true, 0x8000, BusSpace::MemorySpace, 3},
        {"LMI", code(LMI, "a16"), false, 16, BusSpace::MemorySpace, 0},
        {"SMR uses MP", code(SMR, "C"), true, 0x1234, BusSpace::MemorySpace, 2},
        {"LMR uses MP", code(LMR, "b"), false, 0x1234, BusSpace::MemorySpace, 1},
        {"OUT", code(OUT, "A0xFFFF"), true, 0xFFFF, BusSpace::IoSpace, 0},
        {"INN", code(INN, "D07"), false, 7, BusSpace::IoSpace, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cpu.A = 0xA1, cpu.B = 0xB2, cpu.C = 0xC3, cpu.D = 0xD4;
        cpu.MP = 0x1234;
        cpu.F = Z | CY;
        std::array<std::uint8_t, 4> want = {0xA1, 0xB2, 0xC3, 0xD4};
        const std::uint8_t before = want[static_cast<std::size_t>(c.reg)];
        // Only a read changes its register, to the fake bus's 0x99.
        if (!c.write) want[static_cast<std::size_t>(c.reg)] = 0x99;
        bus.cycles.clear();
        bus.readValue = 0x99;
        EXPECT_EQ(run(c.line), NextLine);
        ASSERT_EQ(bus.cycles.size(), 1u);
        EXPECT_EQ(bus.cycles[0].write, c.write);
        EXPECT_EQ(bus.cycles[0].address, c.address);
        EXPECT_EQ(bus.cycles[0].space, c.space);
        // The recorded cycle value is the register's old content for reads and writes alike.
        EXPECT_EQ(bus.cycles[0].value, before);
        EXPECT_EQ((std::array<std::uint8_t, 4>{cpu.A, cpu.B, cpu.C, cpu.D}), want);
        EXPECT_EQ(cpu.F, Z | CY);
    }
}

TEST_F(ExecutorTest, BusInstructionReturnsTheCycleResult) {
    // A failing bus result passes through ExecuteLine unchanged, for a read and for a write.
    bus.result = BoardError;
    EXPECT_EQ(run(code(LMI, "A5")), BoardError);
    EXPECT_EQ(run(code(OUT, "A5")), BoardError);
}

// ---------------------------------------------------------------- services and interrupts

TEST_F(ExecutorTest, ServiceCallsReachTheKeyAndDisplayServices) {
    cpu.D = 'H';
    cpu.F = Z | CY;
    // SCALL d shows the character in D, k puts the next key into D, and p sets CY to whether a key
    // is held, leaving Z alone.
    EXPECT_EQ(run(code(SCALL, "d")), NextLine);
    EXPECT_EQ(services.displayed, std::vector<int>{'H'});

    services.keys = {'x'};
    EXPECT_EQ(run(code(SCALL, "k")), NextLine);
    EXPECT_EQ(cpu.D, 'x');
    EXPECT_EQ(cpu.F, Z | CY);

    services.keyHeld = false;
    run(code(SCALL, "p"));
    EXPECT_EQ(cpu.F, Z); // CY cleared, Z untouched
    services.keyHeld = true;
    cpu.F = 0;
    run(code(SCALL, "p"));
    EXPECT_EQ(cpu.F, CY);
    // Exactly one wait is expected over the k call and the two p calls.
    EXPECT_EQ(services.waitCalls, 1);
}

TEST_F(ExecutorTest, EitOnlyMarksThePendingEnableAndDitClearsIe) {
    // EIT only marks the enable as pending, so IE is still 0 after it.
    EXPECT_EQ(run(code(EIT)), NextLine);
    EXPECT_TRUE(cpu.eitPending);
    EXPECT_EQ(cpu.IE, 0);
    cpu.IE = 1;
    EXPECT_EQ(run(code(DIT)), NextLine);
    EXPECT_EQ(cpu.IE, 0);
}

// ---------------------------------------------------------------- bad and truncated lines

TEST_F(ExecutorTest, LinesThatAreNoCompleteInstructionGiveBadOpcodeAndChangeNothing) {
    // The lines cover an empty line, opcodes 0 and 56, the BYTE directive, opcode bytes 0x80 and
    // 0xFF, and missing operands. They also use registers of the wrong kind, such as M where an
    // 8-bit register belongs, F for INC, A for DCX or a bad pair for MVX.
    const std::string lines[] = {
        "",
        code(0, "AB"),
        code(BYTE, "A"),
        code(56, "AB"),
        "\x80"
        "AB",
        "\xff"
        "AB",
        code(ADD),
        code(ADD, "A"),
        code(ADD, "AM"),
        code(ADD, "A?"),
        code(INC, "F"),
        code(INC),
        code(MVI, "A"),
        code(MVI, "M5"),
        code(SMI, "A"),
        code(DCX, "A"),
        code(DCX),
        code(MXI, "A5"),
        code(MXI, "S"),
        code(PUS, "S"),
        code(POP),
        code(MVX, "SB"),
        code(MVX, "AS"),
        code(MVX, "S"),
        code(JMP),
        code(SCALL),
        code(SCALL, "x"),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line));
        cpu.A = 1, cpu.B = 2, cpu.C = 3, cpu.D = 4, cpu.F = 0x55;
        cpu.SP = 7, cpu.MP = 9;
        EXPECT_EQ(run(line), BadOpcode);
        // With A to D set to 1 to 4 the sum reads 4321, so a change to any one register shows.
        EXPECT_EQ(cpu.A + cpu.B * 10 + cpu.C * 100 + cpu.D * 1000, 4321);
        EXPECT_EQ(cpu.F, 0x55);
        EXPECT_EQ(cpu.SP, 7);
        EXPECT_EQ(cpu.MP, 9);
    }
    // No bad line may start a bus cycle, display anything or wait.
    EXPECT_TRUE(bus.cycles.empty());
    EXPECT_TRUE(services.displayed.empty());
    EXPECT_EQ(services.waitCalls, 0);
}

TEST_F(ExecutorTest, LineIndexOutsideTheProgramGivesBadOpcode) {
    EXPECT_EQ(executor.ExecuteLine(0), BadOpcode); // no code lines at all
    load({code(INC, "A")});
    // Negative indices, the index just past the end and the int extremes are all refused.
    for (int line : {-1, 1, INT_MAX, INT_MIN})
        EXPECT_EQ(executor.ExecuteLine(line), BadOpcode);
    EXPECT_EQ(cpu.A, 0);
}

// ---------------------------------------------------------------- decoded cache

TEST_F(ExecutorTest, ChangedProgramIsDecodedAgain) {
    run(code(MVI, "A5"));
    EXPECT_EQ(cpu.A, 5);
    // The new line has the old length, so only changed() tells the executor to decode it again.
    program.CodeLines[0] = code(MVI, "A7"); // same length: only the revision tells
    program.changed();
    executor.ExecuteLine(0);
    EXPECT_EQ(cpu.A, 7);

    // No changed() call here: the larger line count alone is enough for row 1 to be decoded.
    program.CodeLines.push_back(code(INC, "A")); // a new line is noticed by the count
    EXPECT_EQ(executor.ExecuteLine(1), NextLine);
    EXPECT_EQ(cpu.A, 8);

    load({code(JMP, "0"), code(INC, "A"), code(INC, "A")});
    labels({{"x", 1}}, {"x"});
    EXPECT_EQ(executor.ExecuteLine(0), 1);
    // Label rows are decoded as well; after changed(), the jump follows the new row 2.
    program.LabelRows[0] = "2";
    program.changed();
    EXPECT_EQ(executor.ExecuteLine(0), 2);
}

TEST_F(ExecutorTest, TwoExecutorsKeepTheirOwnState) {
    CpuState other;
    CompiledProgram otherProgram;
    otherProgram.CodeLines = {code(MVI, "A9")};
    otherProgram.CodeRows = {"0"};
    // Shares the bus and services but has its own state and program, so neither executor may see
    // the other's registers or lines.
    Executor second(other, otherProgram, bus, services);
    run(code(MVI, "A1"));
    second.ExecuteLine(0);
    EXPECT_EQ(cpu.A, 1);
    EXPECT_EQ(other.A, 9);
}

} // namespace
} // namespace velkor
