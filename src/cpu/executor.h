#pragma once

#include "cpu/bus_interfaces.h"
#include "cpu/execute_result.h"
#include "machine/compiled_program.h"
#include "machine/cpu_state.h"
#include "machine/instruction_set.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velkor {

/// One code line decoded for execution. The code line text stays the program;
/// this is only a cache of what reading that text gives, so that a line is not
/// parsed again every time it runs.
struct DecodedLine {
    /// An `Opcode` (1..54 but SCALL), one of the split operations of
    /// `DecodedOp`, or `DecodedOp::NotAnInstruction`.
    std::uint8_t op = 0;
    /// Immediate or count as `ParseImmediate` reads it, a 16-bit address, a
    /// 16-bit pointer value, or the code line a jump or call goes to.
    int n = 0;
    std::uint8_t* r1 = nullptr; ///< first (or only) register byte
    std::uint8_t* r2 = nullptr; ///< second register byte
    int* wide = nullptr;        ///< MP or SP for DCX, INX and MXI
};

/// Operations that one opcode splits into once its operands are known, numbered
/// after the last opcode so that they share one switch with the opcodes.
namespace DecodedOp {
inline constexpr std::uint8_t NotAnInstruction = 0;
inline constexpr std::uint8_t PushM = kMnemonicCount;
inline constexpr std::uint8_t PopM = PushM + 1;
inline constexpr std::uint8_t MvxSA = PushM + 2;
inline constexpr std::uint8_t MvxMA = PushM + 3;
inline constexpr std::uint8_t MvxCS = PushM + 4;
inline constexpr std::uint8_t MvxCM = PushM + 5;
inline constexpr std::uint8_t ServiceDsp = PushM + 6;
inline constexpr std::uint8_t ServiceKey = PushM + 7;
inline constexpr std::uint8_t ServiceKpr = PushM + 8;
} // namespace DecodedOp

/// Carries out code lines of a `CompiledProgram` against a `CpuState`.
///
/// Memory and input/output instructions go to `BusCycles`, SCALL to `CpuServices`.
/// The executor keeps nothing between calls but its decoded copy of the code
/// lines, rebuilt whenever `CompiledProgram::revision` or the number of code lines
/// changes. It holds pointers into the `CpuState`, so it is neither copied nor moved.
///
/// A line that is not a complete instruction gives `BadOpcode` and changes nothing:
/// an empty line, an opcode byte outside 1..54 (55 is BYTE, which never becomes a
/// code line), a register letter missing or outside the class the instruction
/// takes, a missing immediate, label index or service letter, an unknown service
/// letter or register pair. A label index that is not a number or names no
/// `RefNames` entry is treated like a label without a code line: the jump goes
/// just past the last line. A line index outside the program also gives `BadOpcode`.
class Executor {
  public:
    Executor(CpuState& cpu, const CompiledProgram& program, BusCycles& bus, CpuServices& services);
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    /// Executes code line `line` and returns the line to go to next, `NextLine`,
    /// `BadOpcode` or `BoardError`.
    int ExecuteLine(int line);

    /// Decodes one code line against `cpu` and `program` (exposed for tests).
    static DecodedLine decode(std::string_view text, CpuState& cpu, const CompiledProgram& program);

  private:
    void rebuildCache();

    void push(std::uint8_t value) {
        m_cpu.StackMemory[static_cast<std::size_t>(m_cpu.SP & 0xFFFF)] = value;
        m_cpu.SP = (m_cpu.SP - 1) & 0xFFFF;
    }
    std::uint8_t pop() {
        m_cpu.SP = (m_cpu.SP + 1) & 0xFFFF;
        return m_cpu.StackMemory[static_cast<std::size_t>(m_cpu.SP)];
    }
    void pushWord(int value) {
        push(static_cast<std::uint8_t>(value >> 8));
        push(static_cast<std::uint8_t>(value));
    }
    int popWord() {
        const int low = pop();
        return low + 256 * pop();
    }
    /// Writes Z from the result and CY; the other bits of F stay as they are.
    void setFlags(std::uint8_t result, bool carry) {
        m_cpu.F = static_cast<std::uint8_t>((m_cpu.F & ~(kFlagZ | kFlagCY)) |
                                            (result == 0 ? kFlagZ : 0) | (carry ? kFlagCY : 0));
    }
    int call(int line, int target) {
        pushWord(line + 1);
        return target;
    }

    CpuState& m_cpu;
    const CompiledProgram& m_program;
    BusCycles& m_bus;
    CpuServices& m_services;
    std::vector<DecodedLine> m_lines;
    std::uint64_t m_revision = 0;
};

/// RTL/RCL result after n one-bit left rotations (none when n < 1).
constexpr std::uint8_t rotateLeft(std::uint8_t x, int n) {
    const int k = n < 1 ? 0 : n % 8;
    return static_cast<std::uint8_t>((x << k) | (x >> ((8 - k) % 8)));
}
/// RTR/RCR result after n one-bit right rotations (none when n < 1).
constexpr std::uint8_t rotateRight(std::uint8_t x, int n) {
    const int k = n < 1 ? 0 : n % 8;
    return static_cast<std::uint8_t>((x >> k) | (x << ((8 - k) % 8)));
}

inline int Executor::ExecuteLine(int line) {
    if (m_program.revision != m_revision || m_program.CodeLines.size() != m_lines.size())
        [[unlikely]]
        rebuildCache();
    if (line < 0 || static_cast<std::size_t>(line) >= m_lines.size()) [[unlikely]]
        return BadOpcode;
    const DecodedLine& d = m_lines[static_cast<std::size_t>(line)];
    CpuState& c = m_cpu;
    const bool cy = c.flag(kFlagCY);
    const bool z = c.flag(kFlagZ);
    // Counts and immediates are whole values, so sums with them are formed in 64 bits.
    using Wide = std::int64_t;

    switch (d.op) {
    case ADD:
    case ADC: {
        const int sum = *d.r1 + *d.r2 + (d.op == ADC && cy ? 1 : 0);
        *d.r1 = static_cast<std::uint8_t>(sum);
        setFlags(*d.r1, sum > 255);
        return NextLine;
    }
    case SUB:
    case SUC: {
        const int diff = *d.r1 - *d.r2 - (d.op == SUC && cy ? 1 : 0);
        *d.r1 = static_cast<std::uint8_t>(diff);
        setFlags(*d.r1, diff < 0);
        return NextLine;
    }
    case RTL:
        *d.r1 = rotateLeft(*d.r1, d.n);
        setFlags(*d.r1, cy);
        return NextLine;
    case RTR:
        *d.r1 = rotateRight(*d.r1, d.n);
        setFlags(*d.r1, cy);
        return NextLine;
    case RCL:
        // The bit carried round in the last step is the new bit 0.
        *d.r1 = rotateLeft(*d.r1, d.n);
        setFlags(*d.r1, d.n < 1 ? cy : (*d.r1 & 1) != 0);
        return NextLine;
    case RCR:
        *d.r1 = rotateRight(*d.r1, d.n);
        setFlags(*d.r1, d.n < 1 ? cy : (*d.r1 & 0x80) != 0);
        return NextLine;
    case SHL:
        *d.r1 = static_cast<std::uint8_t>(static_cast<unsigned>(*d.r1) << (d.n & 31));
        setFlags(*d.r1, false);
        return NextLine;
    case SHR:
        *d.r1 = static_cast<std::uint8_t>(static_cast<unsigned>(*d.r1) >> (d.n & 31));
        setFlags(*d.r1, false);
        return NextLine;
    case SCR: {
        if (d.n < 1) {
            setFlags(*d.r1, cy);
            return NextLine;
        }
        // n one-bit steps: the last bit out is bit n-1, and zero once n passes 8.
        const unsigned x = *d.r1;
        const bool out = d.n <= 8 && ((x >> (d.n - 1)) & 1) != 0;
        *d.r1 = static_cast<std::uint8_t>(d.n >= 8 ? 0 : x >> d.n);
        setFlags(*d.r1, out);
        return NextLine;
    }
    case ADI: {
        const Wide sum = Wide{*d.r1} + d.n;
        *d.r1 = static_cast<std::uint8_t>(sum);
        setFlags(*d.r1, sum > 255);
        return NextLine;
    }
    case SBI: {
        const Wide diff = Wide{*d.r1} - d.n;
        *d.r1 = static_cast<std::uint8_t>(diff);
        setFlags(*d.r1, diff < 0);
        return NextLine;
    }
    case ORR:
        *d.r1 = static_cast<std::uint8_t>(*d.r1 | *d.r2);
        setFlags(*d.r1, cy);
        return NextLine;
    case AND:
        *d.r1 = static_cast<std::uint8_t>(*d.r1 & *d.r2);
        setFlags(*d.r1, cy);
        return NextLine;
    case XOR:
        *d.r1 = static_cast<std::uint8_t>(*d.r1 ^ *d.r2);
        setFlags(*d.r1, cy);
        return NextLine;
    case ORI:
        *d.r1 = static_cast<std::uint8_t>(*d.r1 | d.n);
        setFlags(*d.r1, cy);
        return NextLine;
    case ANI:
        *d.r1 = static_cast<std::uint8_t>(*d.r1 & d.n);
        setFlags(*d.r1, cy);
        return NextLine;
    case XRI:
        *d.r1 = static_cast<std::uint8_t>(*d.r1 ^ d.n);
        setFlags(*d.r1, cy);
        return NextLine;
    case DCX: {
        const int old = *d.wide & 0xFFFF;
        *d.wide = (old - 1) & 0xFFFF;
        setFlags(*d.wide == 0 ? 0 : 1, old == 0);
        return NextLine;
    }
    case INX: {
        const int old = *d.wide & 0xFFFF;
        *d.wide = (old + 1) & 0xFFFF;
        setFlags(*d.wide == 0 ? 0 : 1, old == 0xFFFF);
        return NextLine;
    }
    case INC: {
        const std::uint8_t x = *d.r1;
        *d.r1 = static_cast<std::uint8_t>(x + 1);
        setFlags(*d.r1, x == 255);
        return NextLine;
    }
    case DEC: {
        const std::uint8_t x = *d.r1;
        *d.r1 = static_cast<std::uint8_t>(x - 1);
        setFlags(*d.r1, x == 0);
        return NextLine;
    }
    case MOV: *d.r1 = *d.r2; return NextLine;
    case MVI: *d.r1 = static_cast<std::uint8_t>(d.n); return NextLine;
    case SMI: return m_bus.WriteCycle(d.n, *d.r1, BusSpace::MemorySpace);
    case LMI: return m_bus.ReadCycle(d.n, *d.r1, BusSpace::MemorySpace);
    case SMR: return m_bus.WriteCycle(c.MP, *d.r1, BusSpace::MemorySpace);
    case LMR: return m_bus.ReadCycle(c.MP, *d.r1, BusSpace::MemorySpace);
    case OUT: return m_bus.WriteCycle(d.n, *d.r1, BusSpace::IoSpace);
    case INN: return m_bus.ReadCycle(d.n, *d.r1, BusSpace::IoSpace);
    case DecodedOp::MvxSA: c.SP = c.B * 256 + c.A; return NextLine;
    case DecodedOp::MvxMA: c.MP = c.B * 256 + c.A; return NextLine;
    case DecodedOp::MvxCS:
        c.C = static_cast<std::uint8_t>(c.SP >> 8);
        c.D = static_cast<std::uint8_t>(c.SP);
        return NextLine;
    case DecodedOp::MvxCM:
        c.C = static_cast<std::uint8_t>(c.MP >> 8);
        c.D = static_cast<std::uint8_t>(c.MP);
        return NextLine;
    case MXI: *d.wide = d.n; return NextLine;
    case PUS: push(*d.r1); return NextLine;
    case POP: *d.r1 = pop(); return NextLine;
    case DecodedOp::PushM: pushWord(c.MP); return NextLine;
    case DecodedOp::PopM: c.MP = popWord(); return NextLine;
    case JMP: return d.n;
    case JZR: return z ? d.n : NextLine;
    case JNZ: return z ? NextLine : d.n;
    case JCY: return cy ? d.n : NextLine;
    case JNC: return cy ? NextLine : d.n;
    case CAL: return call(line, d.n);
    case CZR: return z ? call(line, d.n) : NextLine;
    case CNZ: return z ? NextLine : call(line, d.n);
    case CCY: return cy ? call(line, d.n) : NextLine;
    case CNC: return cy ? NextLine : call(line, d.n);
    case RET: return popWord();
    case EIT: c.eitPending = true; return NextLine;
    case DIT: c.IE = 0; return NextLine;
    case CMP: setFlags(*d.r1 == *d.r2 ? 0 : 1, *d.r1 < *d.r2); return NextLine;
    case CMI: setFlags(*d.r1 == d.n ? 0 : 1, *d.r1 < d.n); return NextLine;
    case STR: c.DataMemory[*d.r1] = *d.r2; return NextLine;
    case LDR: *d.r1 = c.DataMemory[*d.r2]; return NextLine;
    case MMR:
        *d.r1 = c.ByteTable[*d.r2];
        setFlags(*d.r1, cy);
        return NextLine;
    case DecodedOp::ServiceDsp: m_services.DisplayChar(c.D); return NextLine;
    case DecodedOp::ServiceKey:
        c.D = static_cast<std::uint8_t>(m_services.WaitForKey());
        return NextLine;
    case DecodedOp::ServiceKpr: c.setFlag(kFlagCY, m_services.KeyHeldTest()); return NextLine;
    default: return BadOpcode;
    }
}

} // namespace velkor
