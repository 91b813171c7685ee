/*
 * Describes the instruction set in two tables: kMnemonics, one row per Opcode value with the name,
 * operand form, flags touched and effect, and kOperandForms, one row per OperandForm with its
 * syntax, a longer explanation, an example, the operand count and the kind of each operand. The
 * lookup functions read both tables by enum value and classify register letters. The assembler
 * side finds an opcode with findMnemonic, then uses operandFormInfo of that row's form to check
 * operands. It checks register letters with inRegisterClass and maps them with registerCell.
 */
#include "machine/instruction_set.h"

#include "machine/text.h"

namespace velkor {

using enum OperandForm;

// clang-format off
const std::array<MnemonicInfo, kMnemonicCount> kMnemonics = {{
    {"NIC",   None,         "",     "not an instruction: refused by the assembler"},
    {"ADD",   RegReg,       "Z CY", "R1 := R1 + R2"},
    {"ADC",   RegReg,       "Z CY", "R1 := R1 + R2 + CY"},
    {"SUB",   RegReg,       "Z CY", "R1 := R1 - R2"},
    {"SUC",   RegReg,       "Z CY", "R1 := R1 - R2 - CY"},
    {"RTL",   RegImm8,      "Z",    "rotate R left imm8 times, bit 7 into bit 0"},
    {"RTR",   RegImm8,      "Z",    "rotate R right imm8 times, bit 0 into bit 7"},
    {"RCL",   RegImm8,      "Z CY", "rotate R left imm8 times; CY gets the last bit moved across"},
    {"RCR",   RegImm8,      "Z CY", "rotate R right imm8 times; CY gets the last bit moved across"},
    {"SHL",   RegImm8,      "Z CY", "shift R left by imm8 mod 32, zero fill; CY := 0"},
    {"SHR",   RegImm8,      "Z CY", "shift R right by imm8 mod 32, zero fill; CY := 0"},
    {"SCR",   RegImm8,      "Z CY", "shift R right imm8 times; CY gets the last bit shifted out"},
    {"ADI",   RegImm8,      "Z CY", "R := R + imm8"},
    {"SBI",   RegImm8,      "Z CY", "R := R - imm8"},
    {"ORR",   RegReg,       "Z",    "R1 := R1 or R2"},
    {"AND",   RegReg,       "Z",    "R1 := R1 and R2"},
    {"DCX",   OnePointer,   "Z CY", "decrement MP or SP (16 bits, 0 becomes 65535)"},
    {"XOR",   RegReg,       "Z",    "R1 := R1 xor R2"},
    {"ORI",   RegImm8,      "Z",    "R := R or imm8"},
    {"ANI",   RegImm8,      "Z",    "R := R and imm8"},
    {"XRI",   RegImm8,      "Z",    "R := R xor imm8"},
    {"INC",   OneReg,       "Z CY", "R := R + 1"},
    {"DEC",   OneReg,       "Z CY", "R := R - 1"},
    {"INX",   OnePointer,   "Z CY", "increment MP or SP (16 bits, 65535 becomes 0)"},
    {"MOV",   RegReg,       "",     "R1 := R2"},
    {"MVI",   RegImm8,      "",     "R := imm8"},
    {"SMI",   AddrReg,      "",     "memory write cycle: R to address addr16"},
    {"LMI",   RegAddr,      "",     "memory read cycle: R := the byte at address addr16"},
    {"SMR",   OneReg,       "",     "memory write cycle: R to the address in MP"},
    {"LMR",   OneReg,       "",     "memory read cycle: R := the byte at the address in MP"},
    {"MVX",   RegPair,      "",     "S,A: SP := BA; M,A: MP := BA; C,S: CD := SP; C,M: CD := MP"},
    {"MXI",   PointerImm16, "",     "MP or SP := imm16"},
    {"PUS",   StackReg,     "",     "push the register (M: two bytes, high first)"},
    {"POP",   StackReg,     "",     "pop into the register (POP F replaces the flags)"},
    {"JMP",   LabelRef,     "",     "jump to the label"},
    {"JZR",   LabelRef,     "",     "jump if Z = 1"},
    {"JNZ",   LabelRef,     "",     "jump if Z = 0"},
    {"JCY",   LabelRef,     "",     "jump if CY = 1"},
    {"JNC",   LabelRef,     "",     "jump if CY = 0"},
    {"CAL",   LabelRef,     "",     "call: push the next line, jump to the label"},
    {"CZR",   LabelRef,     "",     "call if Z = 1"},
    {"CNZ",   LabelRef,     "",     "call if Z = 0"},
    {"CCY",   LabelRef,     "",     "call if CY = 1"},
    {"CNC",   LabelRef,     "",     "call if CY = 0"},
    {"RET",   NoOperand,    "",     "return: pop the line to continue at"},
    {"OUT",   AddrReg,      "",     "input/output write cycle: R to port addr16"},
    {"INN",   RegAddr,      "",     "input/output read cycle: R := the byte at port addr16"},
    {"EIT",   NoOperand,    "",     "enable interrupts from the next instruction on"},
    {"DIT",   NoOperand,    "",     "disable interrupts at once"},
    {"CMP",   RegReg,       "Z CY", "compare: the flags of R1 - R2, R1 unchanged"},
    {"CMI",   RegImm8,      "Z CY", "compare: the flags of R - imm8, R unchanged"},
    {"STR",   RegReg,       "",     "DataMemory[R1] := R2"},
    {"LDR",   RegReg,       "",     "R1 := DataMemory[R2]"},
    {"MMR",   RegReg,       "Z",    "R1 := ByteTable[R2] (the BYTE values)"},
    {"SCALL", ServiceName,  "CY",   "key: wait for a key, its code into D; kpr: CY := 1 while a "
                                    "key is held down; dsp: show the character in D"},
    {"BYTE",  ByteValue,    "",     "directive: append imm8 to ByteTable (no code line)"},
}};
// clang-format on

namespace {

using enum OperandPart;

// Indexed by OperandForm.
// clang-format off
const std::array<OperandFormInfo, 14> kOperandForms = {{
    /* None */         {"", "nothing: it is not an instruction", "", 0, {}},
    /* RegReg */       {"R1,R2", "two registers (A, B, C or D) separated by a comma", "A,B", 2,
                        {DataRegister, DataRegister}},
    /* RegImm8 */      {"R,imm8", "a register (A, B, C or D) and a number from 0 to 255, "
                        "separated by a comma", "A,5", 2, {DataRegister, Number8}},
    /* RegAddr */      {"R,addr16", "a register (A, B, C or D) and an address from 0 to 65535, "
                        "separated by a comma", "A,0x2000", 2, {DataRegister, Address}},
    /* PointerImm16 */ {"P,imm16", "M or S and a number from 0 to 65535, separated by a comma",
                        "M,0x2000", 2, {PointerRegister, Number16}},
    /* AddrReg */      {"addr16,R", "an address from 0 to 65535 and a register (A, B, C or D), "
                        "separated by a comma", "0x2000,A", 2, {Address, DataRegister}},
    /* OneReg */       {"R", "one register: A, B, C or D", "A", 1, {DataRegister}},
    /* OnePointer */   {"P", "one pointer register: M or S", "M", 1, {PointerRegister}},
    /* StackReg */     {"X", "one register: A, B, C, D, F or M", "A", 1, {StackRegister}},
    /* RegPair */      {"S,A | C,S | M,A | C,M", "one of the register pairs S,A C,S M,A or C,M",
                        "S,A", 1, {RegisterPair}},
    /* LabelRef */     {"label", "a label name", "loop", 1, {Label}},
    /* NoOperand */    {"", "no operand", "", 0, {}},
    /* ServiceName */  {"key | kpr | dsp", "a service name: key, kpr or dsp", "dsp", 1, {Service}},
    /* ByteValue */    {"imm8", "a number from 0 to 255 or a character such as 'A'", "0x41", 1,
                        {Number8}},
}};
// clang-format on

} // namespace

// The form's enum value indexes the table directly, with no range check. Its 14 rows run in enum
// order from None to ByteValue.
const OperandFormInfo& operandFormInfo(OperandForm form) {
    return kOperandForms[static_cast<std::size_t>(form)];
}

// For example, "R,imm8" for RegImm8; None and NoOperand both give an empty text.
std::string_view operandSyntax(OperandForm form) {
    return operandFormInfo(form).syntax;
}

// Linear search, case-insensitive through equalsIgnoreCase. The first matching row wins, so "mov"
// gives MOV (row 24). The directive BYTE is found here like any instruction.
std::optional<Opcode> findMnemonic(std::string_view text) {
    // Starting at 1 skips row 0, NIC, so "nic" gives nullopt just like an unknown word.
    for (int op = 1; op < kMnemonicCount; ++op) {
        // The row index becomes the Opcode, which ties the order of kMnemonics to the values of
        // Opcode.
        if (equalsIgnoreCase(text, kMnemonics[static_cast<std::size_t>(op)].name))
            return static_cast<Opcode>(op);
    }
    // No row matched, including any empty or over-long text.
    return std::nullopt;
}

// Lower-case letters count like capitals.
bool inRegisterClass(char letter, RegisterClass cls) {
    switch (toUpperAscii(letter)) {
    case 'A':
    case 'B':
    case 'C':
    // A to D fit every class except PointerRegister, so they serve as data registers and can be
    // pushed.
    case 'D': return cls != RegisterClass::PointerRegister;
    // F is accepted only where a stack register is allowed, as in PUS F or POP F.
    case 'F': return cls == RegisterClass::StackRegister;
    // M fits pointer and stack operands but never a data operand: PUS M passes, MOV M,A fails.
    case 'M': return cls != RegisterClass::DataRegister;
    // S fits only the pointer operand, as in MXI S,imm16.
    case 'S': return cls == RegisterClass::PointerRegister;
    // Any other letter belongs to no class.
    default: return false;
    }
}

// Maps a letter to its cell without checking any class, so callers check the class with
// inRegisterClass first. Letters are case-insensitive.
RegisterCell registerCell(char letter) {
    switch (toUpperAscii(letter)) {
    case 'A': return RegisterCell::A;
    case 'B': return RegisterCell::B;
    case 'C': return RegisterCell::C;
    case 'D': return RegisterCell::D;
    case 'F': return RegisterCell::F;
    case 'M': return RegisterCell::M;
    case 'S': return RegisterCell::S;
    // A letter that names no register gives RegisterCell::None.
    default: return RegisterCell::None;
    }
}

} // namespace velkor
