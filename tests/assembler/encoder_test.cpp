/*
 * Tests the assembler's instruction encoder and its operand checks. EncodeInstructionTest splits a
 * row with SplitSourceLine into a reused token vector and passes it, with the index of the
 * mnemonic token and a row number, to Assembler::EncodeInstruction. That call returns an
 * EncodeResult and writes the encoded line into `line`. The encoded line is one opcode byte
 * followed by operand text. Encoding also registers label references in the fixture's
 * CompiledProgram and appends BYTE values to CpuState's byte table. Free functions CheckImmediate,
 * CheckRegister and IsIdentifier are tested on their own; each returns 0 to accept and 1 to
 * refuse.
 */
#include "assembler/assembler.h"
#include "assembler/tokenizer.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Builds the expected encoded line: a single char holding the opcode's value, then the operand
// text. For example, code(MOV, "Ab") is the MOV byte followed by "Ab".
std::string code(Opcode op, const std::string& operands = "") {
    return std::string(1, static_cast<char>(op)) + operands;
}

class EncodeInstructionTest : public ::testing::Test {
  protected:
    // Encodes `row` with the mnemonic at token `index`.
    EncodeResult encode(const std::string& row, std::size_t index = 0, int rowNumber = 0) {
        // tokens and line are fixture members reused by every call; the tokenizer test shows
        // SplitSourceLine drops stale tokens, so earlier rows leave nothing behind.
        SplitSourceLine(row, tokens);
        return assembler.EncodeInstruction(tokens, index, rowNumber, line);
    }

    // program and cpu are declared before assembler so that they are constructed before it
    // receives them. The tests read encoder effects such as RefNames and ByteCount back from these
    // members.
    CompiledProgram program;
    CpuState cpu;
    Assembler assembler{program, cpu};
    std::vector<std::string> tokens;
    std::string line;
};

// line is compared only when both the expected and the actual result are Ok; refused rows carry
// "".
struct EncodeCase {
    const char* row;
    EncodeResult result;
    std::string line; // checked when result is Ok
};

using enum EncodeResult;

// Rows show the counting rules. A ';' token and everything after it is a comment and is not
// counted. A space inside an operand ("MOV A, B") makes an extra token, so it is reported as
// TooManyParameters. OUT and SMI take the address first in source, but the encoded line puts the
// register letter first. SCALL names map to one letter regardless of case. A label reference
// encodes as its index in RefNames, which is 0 here because program is reset for every row.
TEST_F(EncodeInstructionTest, ChecksParameterCountAndOperandForm) {
    const EncodeCase cases[] = {
        // parameter counting
        {"RET", Ok, code(RET)},
        {"ret ; back", Ok, code(RET)},
        {"RET A", TooManyParameters, ""},
        {"EIT A ;x", TooManyParameters, ""},
        {"MOV", IncorrectParameters, ""},
        {"MOV A,B C", TooManyParameters, ""},
        {"MOV A,b ; copy", Ok, code(MOV, "Ab")},
        {"MOV A, B", TooManyParameters, ""},
        {"MOV ;x", IncorrectParameters, ""},
        {"foo A,B", UnknownInstruction, ""},
        {"nic", UnknownInstruction, ""},
        {"MOVE A,B", UnknownInstruction, ""},
        // RegReg
        {"add d,C", Ok, code(ADD, "dC")},
        {"MOV A,M", IncorrectParameters, ""},
        {"MOV A;B", IncorrectParameters, ""}, // ";B" is a comment, "A" alone fails
        {"MOV A.B", IncorrectParameters, ""},
        {"MOV A,BC", IncorrectParameters, ""},
        // RegImm8 / RegAddr / PointerImm16
        {"ADI c,0x1F", Ok, code(ADI, "c0x1F")},
        {"MVI A,'x'", Ok, code(MVI, "A'x'")},
        {"MVI A,12ab", Ok, code(MVI, "A12ab")},
        {"MVI S,1", IncorrectParameters, ""},
        {"MVI A,", IncorrectParameters, ""},
        {"MVI A1", IncorrectParameters, ""},
        {"LMI b,0x8000", Ok, code(LMI, "b0x8000")},
        {"INN A,0x10", Ok, code(INN, "A0x10")},
        {"MXI S,0xFFFF", Ok, code(MXI, "S0xFFFF")},
        {"mxi m,0", Ok, code(MXI, "m0")},
        {"MXI A,1", IncorrectParameters, ""},
        {"MXI S,'A'", IncorrectParameters, ""},
        // AddrReg
        {"OUT 0x10,A", Ok, code(OUT, "A0x10")},
        {"OUT 16,a", Ok, code(OUT, "a16")},
        {"OUT A,0x10", IncorrectParameters, ""},
        {"SMI 0x8000,B", Ok, code(SMI, "B0x8000")},
        {"SMI 65536,B", IncorrectParameters, ""},
        {"SMI 1,S", IncorrectParameters, ""},
        {"SMI ,B", IncorrectParameters, ""},
        {"SMI 'A',B", IncorrectParameters, ""},
        // single letters
        {"INC b", Ok, code(INC, "b")},
        {"INC M", IncorrectParameters, ""},
        {"INC AB", IncorrectParameters, ""},
        {"INX s", Ok, code(INX, "s")},
        {"INX A", IncorrectParameters, ""},
        {"PUS F", Ok, code(PUS, "F")},
        {"PUS M", Ok, code(PUS, "M")},
        {"PUS S", IncorrectParameters, ""},
        // RegPair
        {"MVX S,A", Ok, code(MVX, "SA")},
        {"mvx c,m", Ok, code(MVX, "cm")},
        {"MVX M,a", Ok, code(MVX, "Ma")},
        {"MVX C,S", Ok, code(MVX, "CS")},
        {"MVX A,S", IncorrectParameters, ""},
        {"MVX S,B", IncorrectParameters, ""},
        {"MVX SA", IncorrectParameters, ""},
        // ServiceName
        {"SCALL Dsp", Ok, code(SCALL, "d")},
        {"scall KEY", Ok, code(SCALL, "k")},
        {"SCALL kpr", Ok, code(SCALL, "p")},
        {"SCALL disp", IncorrectParameters, ""},
        // LabelRef
        {"JMP 1st_loop", Ok, code(JMP, "0")},
        {"JMP loop-1", IncorrectParameters, ""},
        {"CAL a:", IncorrectParameters, ""},
        // BYTE
        {"BYTE 300", IncorrectParameters, ""},
        {"BYTE", IncorrectParameters, ""},
        {"BYTE 00", IncorrectParameters, ""},
    };
    for (const auto& c : cases) {
        // Resetting program keeps label indices at 0 and stops RefNames growing across rows. cpu
        // is not reset, which is what lets the final check see that no refused BYTE row added to
        // the table.
        program = CompiledProgram{};
        const EncodeResult result = encode(c.row);
        EXPECT_EQ(result, c.result) << c.row;
        // When the actual result is not Ok, line may still hold the previous row's output, so it
        // is not compared.
        if (c.result == Ok && result == Ok) {
            EXPECT_EQ(line, c.line) << c.row;
        }
    }
    EXPECT_EQ(cpu.ByteCount, 0) << "a refused BYTE must not add to the table";
}

TEST_F(EncodeInstructionTest, StartsAtTheMnemonicAfterLabels) {
    // Index 2 skips the two label tokens "a:" and "b:". A label written after the operands counts
    // as an extra parameter instead.
    EXPECT_EQ(encode("a: b: MOV A,B ;x", 2), Ok);
    EXPECT_EQ(line, code(MOV, "AB"));
    EXPECT_EQ(encode("MOV A,B c:", 0), TooManyParameters);
    EXPECT_EQ(encode("RET c:", 0), TooManyParameters);
}

TEST_F(EncodeInstructionTest, KeepsLongImmediatesWhole) {
    // 40 characters of immediate: valid because its value is 1.
    const std::string imm = "0x" + std::string(37, '0') + "1";
    EXPECT_EQ(encode("MXI M," + imm), Ok);
    EXPECT_EQ(line, code(MXI, "M" + imm));
    // substr(2) skips the opcode byte and the register letter 'M', leaving only the immediate
    // text, which parses to 1.
    EXPECT_EQ(ParseImmediate(std::string_view(line).substr(2)), 1);
    EXPECT_EQ(encode("OUT " + imm + ",c"), Ok);
    EXPECT_EQ(line, code(OUT, "c" + imm));
    // "1" followed by 30 zeros is a decimal value far above 255, so it is refused even though it
    // is well formed.
    EXPECT_EQ(encode("MVI A,1" + std::string(30, '0')), IncorrectParameters); // value too big
}

// Each new name gets the next index: Loop gets 0 and sub gets 1. "LOOP" matches "Loop" ignoring
// case, so it reuses 0 and adds no entry. RefRows keeps the row of the first use, as text. A name
// refused by the identifier check adds nothing.
TEST_F(EncodeInstructionTest, RegistersLabelReferencesOnceIgnoringCase) {
    EXPECT_EQ(encode("JMP Loop", 0, 4), Ok);
    EXPECT_EQ(line, code(JMP, "0"));
    EXPECT_EQ(encode("CAL sub", 0, 6), Ok);
    EXPECT_EQ(line, code(CAL, "1"));
    EXPECT_EQ(encode("JNZ LOOP", 0, 9), Ok);
    EXPECT_EQ(line, code(JNZ, "0"));
    EXPECT_EQ(program.RefNames, (std::vector<std::string>{"Loop", "sub"}));
    EXPECT_EQ(program.RefRows, (std::vector<std::string>{"4", "6"}));
    EXPECT_EQ(encode("JMP bad-name", 0, 10), IncorrectParameters);
    EXPECT_EQ(program.RefNames.size(), 2u);
}

// BYTE rows return DataOnly and produce no code line. Each value goes to ByteTable[ByteCount],
// after which ByteCount grows by one.
TEST_F(EncodeInstructionTest, ByteAppendsToTheTableAndStopsAtItsEnd) {
    EXPECT_EQ(encode("BYTE 'A'"), DataOnly);
    EXPECT_EQ(encode("byte 0xff"), DataOnly);
    EXPECT_EQ(encode("BYTE '\xe9'"), DataOnly); // a code above 127 keeps its low 8 bits
    EXPECT_EQ(cpu.ByteCount, 3);
    EXPECT_EQ(cpu.ByteTable[0], 65);
    EXPECT_EQ(cpu.ByteTable[1], 255);
    EXPECT_EQ(cpu.ByteTable[2], 0xe9);

    // The write to ByteTable[255] shows kByteTableSize - 1 is 255. One more value fills the table;
    // the next valid value gets ByteTableFull. An invalid value is still reported as
    // IncorrectParameters, ahead of the table being full. Neither refusal moves ByteCount past
    // 256.
    cpu.ByteCount = kByteTableSize - 1;
    EXPECT_EQ(encode("BYTE 7"), DataOnly);
    EXPECT_EQ(cpu.ByteTable[255], 7);
    EXPECT_EQ(encode("BYTE 8"), ByteTableFull);
    EXPECT_EQ(encode("BYTE 999"), IncorrectParameters); // a bad value is still reported as such
    EXPECT_EQ(cpu.ByteCount, kByteTableSize);
}

// result is 0 when CheckImmediate accepts text at the given bit width, and 1 when it refuses.
struct ImmediateCase {
    const char* text;
    int width;
    int result;
};

// Zero has fixed accepted spellings: "0", "0x0" and "0X00" at width 8, up to "0x0000" at width 16.
// "00", "-0" and "0x00000" are refused. A leading '+' passes, but any '-' fails. A quoted single
// character passes only at width 8. Values that overflow in either direction are refused rather
// than wrapped.
TEST(CheckImmediate, AcceptsValuesInsideTheRangeAndOnlyPlainZeroTexts) {
    const ImmediateCase cases[] = {
        {"255", 8, 0},
        {"0xFF", 8, 0},
        {"0377", 8, 0},
        {"256", 8, 1},
        {"0x100", 8, 1},
        {"-1", 8, 1},
        {"+1", 8, 0},
        {"65535", 16, 0},
        {"0xffff", 16, 0},
        {"65536", 16, 1},
        {"0x10000", 16, 1},
        {"1", 16, 0},
        {"0", 8, 0},
        {"0x0", 8, 0},
        {"0X00", 8, 0},
        {"0x000", 16, 0},
        {"0x0000", 16, 0},
        {"0x00000", 16, 1},
        {"00", 8, 1},
        {"-0", 8, 1},
        {"0x", 8, 1},
        {"08", 8, 1},
        {"x", 8, 1},
        {"", 8, 1},
        {"'x'", 8, 0},
        {"'x'", 16, 1},
        {"''", 8, 1},
        {"'ab'", 8, 1},
        {"12ab", 8, 0},
        {"99999999999", 16, 1},
        {"-99999999999", 16, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckImmediate(c.text, c.width), c.result) << c.text << " / " << c.width;
}

// DataRegister accepts a to d in either case and refuses f, m, s, e and a comma. PointerRegister
// accepts 's' but not 'a'. StackRegister accepts 'f' but refuses 'S'. IsIdentifier accepts a name
// starting with a digit and refuses '-', a byte above 127, and a space.
TEST(CheckRegisterAndIsIdentifier, FollowTheLetterClassesAndAsciiRule) {
    for (const char c : std::string("aAbBcCdD"))
        EXPECT_EQ(CheckRegister(c, RegisterClass::DataRegister), 0) << c;
    for (const char c : std::string("fFmMsSeE,"))
        EXPECT_EQ(CheckRegister(c, RegisterClass::DataRegister), 1) << c;
    EXPECT_EQ(CheckRegister('s', RegisterClass::PointerRegister), 0);
    EXPECT_EQ(CheckRegister('a', RegisterClass::PointerRegister), 1);
    EXPECT_EQ(CheckRegister('f', RegisterClass::StackRegister), 0);
    EXPECT_EQ(CheckRegister('S', RegisterClass::StackRegister), 1);

    EXPECT_EQ(IsIdentifier(""), 0);
    EXPECT_EQ(IsIdentifier("9lives_Ok"), 0);
    EXPECT_EQ(IsIdentifier("my-label"), 1);
    EXPECT_EQ(IsIdentifier("caf\xe9"), 1);
    EXPECT_EQ(IsIdentifier("a b"), 1);
}

} // namespace
} // namespace velkor
