#include "machine/instruction_set.h"

#include "machine/text.h"

namespace velkor {

using enum OperandForm;

// clang-format off
const std::array<MnemonicInfo, kMnemonicCount> kMnemonics = {{
    {"NIC", None},          {"ADD", RegReg},        {"ADC", RegReg},
    {"SUB", RegReg},        {"SUC", RegReg},        {"RTL", RegImm8},
    {"RTR", RegImm8},       {"RCL", RegImm8},       {"RCR", RegImm8},
    {"SHL", RegImm8},       {"SHR", RegImm8},       {"SCR", RegImm8},
    {"ADI", RegImm8},       {"SBI", RegImm8},       {"ORR", RegReg},
    {"AND", RegReg},        {"DCX", OnePointer},    {"XOR", RegReg},
    {"ORI", RegImm8},       {"ANI", RegImm8},       {"XRI", RegImm8},
    {"INC", OneReg},        {"DEC", OneReg},        {"INX", OnePointer},
    {"MOV", RegReg},        {"MVI", RegImm8},       {"SMI", AddrReg},
    {"LMI", RegAddr},       {"SMR", OneReg},        {"LMR", OneReg},
    {"MVX", RegPair},       {"MXI", PointerImm16},  {"PUS", StackReg},
    {"POP", StackReg},      {"JMP", LabelRef},      {"JZR", LabelRef},
    {"JNZ", LabelRef},      {"JCY", LabelRef},      {"JNC", LabelRef},
    {"CAL", LabelRef},      {"CZR", LabelRef},      {"CNZ", LabelRef},
    {"CCY", LabelRef},      {"CNC", LabelRef},      {"RET", NoOperand},
    {"OUT", AddrReg},       {"INN", RegAddr},       {"EIT", NoOperand},
    {"DIT", NoOperand},     {"CMP", RegReg},        {"CMI", RegImm8},
    {"STR", RegReg},        {"LDR", RegReg},        {"MMR", RegReg},
    {"SCALL", ServiceName}, {"BYTE", ByteValue},
}};
// clang-format on

std::optional<Opcode> findMnemonic(std::string_view text) {
    for (int op = 1; op < kMnemonicCount; ++op) {
        if (equalsIgnoreCase(text, kMnemonics[static_cast<std::size_t>(op)].name))
            return static_cast<Opcode>(op);
    }
    return std::nullopt;
}

bool inRegisterClass(char letter, RegisterClass cls) {
    switch (toUpperAscii(letter)) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': return cls != RegisterClass::PointerRegister;
    case 'F': return cls == RegisterClass::StackRegister;
    case 'M': return cls != RegisterClass::DataRegister;
    case 'S': return cls == RegisterClass::PointerRegister;
    default: return false;
    }
}

RegisterCell registerCell(char letter) {
    switch (toUpperAscii(letter)) {
    case 'A': return RegisterCell::A;
    case 'B': return RegisterCell::B;
    case 'C': return RegisterCell::C;
    case 'D': return RegisterCell::D;
    case 'F': return RegisterCell::F;
    case 'M': return RegisterCell::M;
    case 'S': return RegisterCell::S;
    default: return RegisterCell::None;
    }
}

} // namespace velkor
