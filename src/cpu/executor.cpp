#include "cpu/executor.h"

#include "machine/text.h"

#include <charconv>

namespace velkor {

Executor::Executor(CpuState& cpu, const CompiledProgram& program, BusCycles& bus,
                   CpuServices& services)
    : m_cpu(cpu), m_program(program), m_bus(bus), m_services(services) {
    rebuildCache();
}

void Executor::rebuildCache() {
    m_lines.clear();
    m_lines.reserve(m_program.CodeLines.size());
    for (const std::string& text : m_program.CodeLines)
        m_lines.push_back(decode(text, m_cpu, m_program));
    m_revision = m_program.revision;
}

namespace {

/// Byte register a letter names for an operand of class DataRegister (A-D), or,
/// with `withFlags`, also F; nullptr for anything else or a missing letter.
std::uint8_t* byteRegister(std::string_view text, std::size_t at, CpuState& cpu,
                           bool withFlags = false) {
    if (at >= text.size()) return nullptr;
    switch (registerCell(text[at])) {
    case RegisterCell::A: return &cpu.A;
    case RegisterCell::B: return &cpu.B;
    case RegisterCell::C: return &cpu.C;
    case RegisterCell::D: return &cpu.D;
    case RegisterCell::F: return withFlags ? &cpu.F : nullptr;
    case RegisterCell::M:
    case RegisterCell::S:
    case RegisterCell::None: return nullptr;
    }
    return nullptr;
}

/// MP or SP for a PointerRegister letter; nullptr otherwise.
int* pointerRegister(std::string_view text, std::size_t at, CpuState& cpu) {
    if (at >= text.size()) return nullptr;
    switch (registerCell(text[at])) {
    case RegisterCell::M: return &cpu.MP;
    case RegisterCell::S: return &cpu.SP;
    default: return nullptr;
    }
}

/// Code line a jump or call goes to: the label's line, or one past the last line
/// when the label has no code line or the index names no RefNames entry.
int jumpTarget(std::string_view indexText, const CompiledProgram& program) {
    const int end = program.codeLineCount();
    std::size_t index = 0;
    const auto [ptr, ec] =
        std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    if (ec != std::errc{} || index >= program.RefNames.size()) return end;
    const int line = FindLabelLine(program, program.RefNames[index]);
    return line < 0 ? end : line;
}

struct RegisterPair {
    char first, second;
    std::uint8_t op;
};

constexpr RegisterPair kPairs[] = {
    {'S', 'A', DecodedOp::MvxSA},
    {'M', 'A', DecodedOp::MvxMA},
    {'C', 'S', DecodedOp::MvxCS},
    {'C', 'M', DecodedOp::MvxCM},
};

struct Service {
    char letter;
    std::uint8_t op;
};

constexpr Service kServices[] = {
    {'d', DecodedOp::ServiceDsp},
    {'k', DecodedOp::ServiceKey},
    {'p', DecodedOp::ServiceKpr},
};

} // namespace

DecodedLine Executor::decode(std::string_view text, CpuState& cpu, const CompiledProgram& program) {
    const DecodedLine bad;
    if (text.empty()) return bad;
    // The opcode byte is signed: bytes from 128 up are negative and no instruction.
    const int opcode = static_cast<signed char>(text[0]);
    if (opcode < 1 || opcode > kLastInstruction) return bad;

    DecodedLine d;
    d.op = static_cast<std::uint8_t>(opcode);
    const std::string_view rest = text.substr(1);
    const std::string_view immediate = text.size() > 2 ? text.substr(2) : std::string_view{};

    switch (kMnemonics[static_cast<std::size_t>(opcode)].form) {
    case OperandForm::RegReg:
        d.r1 = byteRegister(text, 1, cpu);
        d.r2 = byteRegister(text, 2, cpu);
        if (!d.r1 || !d.r2) return bad;
        return d;
    case OperandForm::RegImm8:
    case OperandForm::RegAddr:
    case OperandForm::AddrReg:
        d.r1 = byteRegister(text, 1, cpu);
        if (!d.r1 || immediate.empty()) return bad;
        d.n = ParseImmediate(immediate);
        // Addresses are 16 bits wide; the assembler never lets a wider one through.
        if (d.op == LMI || d.op == SMI || d.op == OUT || d.op == INN) d.n &= 0xFFFF;
        return d;
    case OperandForm::PointerImm16:
        d.wide = pointerRegister(text, 1, cpu);
        if (!d.wide || immediate.empty()) return bad;
        // Kept to 16 bits so that SP always indexes StackMemory.
        d.n = ParseImmediate(immediate) & 0xFFFF;
        return d;
    case OperandForm::OneReg: d.r1 = byteRegister(text, 1, cpu); return d.r1 ? d : bad;
    case OperandForm::OnePointer: d.wide = pointerRegister(text, 1, cpu); return d.wide ? d : bad;
    case OperandForm::StackReg:
        if (text.size() > 1 && registerCell(text[1]) == RegisterCell::M) {
            d.op = d.op == PUS ? DecodedOp::PushM : DecodedOp::PopM;
            return d;
        }
        d.r1 = byteRegister(text, 1, cpu, true);
        return d.r1 ? d : bad;
    case OperandForm::RegPair:
        if (text.size() < 3) return bad;
        for (const RegisterPair& pair : kPairs) {
            if (toUpperAscii(text[1]) == pair.first && toUpperAscii(text[2]) == pair.second) {
                d.op = pair.op;
                return d;
            }
        }
        return bad;
    case OperandForm::LabelRef:
        if (rest.empty()) return bad;
        d.n = jumpTarget(rest, program);
        return d;
    case OperandForm::NoOperand: return d;
    case OperandForm::ServiceName:
        for (const Service& service : kServices) {
            if (!rest.empty() && rest[0] == service.letter) {
                d.op = service.op;
                return d;
            }
        }
        return bad;
    case OperandForm::None:
    case OperandForm::ByteValue: return bad;
    }
    return bad;
}

} // namespace velkor
