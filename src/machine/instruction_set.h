#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velkor {

/// Shape of the single operand token of an instruction.
enum class OperandForm : std::uint8_t {
    None, ///< NIC: never assembled
    RegReg,
    RegImm8,
    RegAddr,
    PointerImm16,
    AddrReg,
    OneReg,
    OnePointer,
    StackReg,
    RegPair,
    LabelRef,
    NoOperand,
    ServiceName,
    ByteValue,
};

/// Opcodes: the position of the mnemonic in the mnemonic table.
// clang-format off
enum Opcode : std::uint8_t {
    NIC = 0, ADD, ADC, SUB, SUC, RTL, RTR, RCL, RCR, SHL, SHR, SCR, ADI, SBI, ORR, AND, DCX,
    XOR, ORI, ANI, XRI, INC, DEC, INX, MOV, MVI, SMI, LMI, SMR, LMR, MVX, MXI, PUS, POP,
    JMP, JZR, JNZ, JCY, JNC, CAL, CZR, CNZ, CCY, CNC, RET, OUT, INN, EIT, DIT, CMP, CMI,
    STR, LDR, MMR, SCALL, BYTE,
};
// clang-format on

inline constexpr int kMnemonicCount = 56;
/// Highest opcode that a code line may carry (BYTE never becomes a code line).
inline constexpr int kLastInstruction = SCALL;

struct MnemonicInfo {
    std::string_view name;
    OperandForm form;
    std::string_view flags;   ///< flags the instruction writes: "Z CY", "Z", "" for none
    std::string_view summary; ///< one line saying what it does, for the instruction list
};

/// The 56 mnemonics in opcode order.
extern const std::array<MnemonicInfo, kMnemonicCount> kMnemonics;

/// One part of an operand: what may stand there.
enum class OperandPart : std::uint8_t {
    DataRegister,    ///< A B C D
    PointerRegister, ///< M S
    StackRegister,   ///< A B C D F M
    Number8,         ///< an 8-bit number or a character in apostrophes
    Number16,        ///< a 16-bit number
    Address,         ///< a 16-bit number used as a memory or port address
    RegisterPair,    ///< S,A C,S M,A C,M as one part
    Label,           ///< a label name
    Service,         ///< key kpr dsp
};

/// How the operand of a form is written and explained.
struct OperandFormInfo {
    std::string_view syntax;      ///< notation of the instruction list: "R,imm8"
    std::string_view description; ///< the operand in words, as a syntax error explains it
    std::string_view example;     ///< an operand of this form: "A,5"
    int partCount;                ///< 0 (no operand), 1, or 2 parts separated by a comma
    std::array<OperandPart, 2> parts;
};

/// The description of `form`.
const OperandFormInfo& operandFormInfo(OperandForm form);

/// How an operand of `form` is written, for the instruction list ("R1,R2",
/// "R,imm8", "label", ...); empty for instructions without an operand.
std::string_view operandSyntax(OperandForm form);

/// Opcode of a mnemonic compared without regard to case, searching entries
/// 1..55 (NIC never matches); nullopt when the text names no instruction.
std::optional<Opcode> findMnemonic(std::string_view text);

/// True for the six instructions that run a bus cycle.
constexpr bool isBusInstruction(int opcode) {
    return (opcode >= SMI && opcode <= LMR) || opcode == OUT || opcode == INN;
}

/// Operand classes of register letters.
enum class RegisterClass : std::uint8_t {
    DataRegister,    ///< A B C D
    PointerRegister, ///< M S
    StackRegister,   ///< A B C D F M
};

/// True when the letter, in either case, belongs to the class.
bool inRegisterClass(char letter, RegisterClass cls);

/// Storage a register letter names in a code line.
enum class RegisterCell : std::uint8_t { A, B, C, D, F, M, S, None };

/// Cell of a letter (either case); None for anything else.
RegisterCell registerCell(char letter);

} // namespace velkor
