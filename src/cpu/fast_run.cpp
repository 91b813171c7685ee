// The run loop's fast path: register-only code lines in a threaded loop with
// the registers held in locals. Every handler mirrors the matching case of
// `Executor::ExecuteLine`; the differential test in tests/cpu runs programs
// through both and compares every register, message and display.

#include "cpu/fast_run.h"

#include "cpu/executor.h"

#include <array>

namespace velkor {

namespace {

// Numbered right after the last `DecodedOp` value so it clashes with no opcode or split operation;
// `kFastOpCount` is then the size of the dispatch table, whose last slot is this fused operation.
inline constexpr std::uint8_t kFastDecJnz = DecodedOp::ServiceKpr + 1;
inline constexpr int kFastOpCount = kFastDecJnz + 1;

// Register-only operations: everything but the bus cycles, the services, EIT
// and DIT (which change what may interrupt) and lines that are no instruction.
bool registerOnly(std::uint8_t op) {
    // Ops at or above `kFastOpCount` also give false, so every op kept in a table entry indexes
    // `kOps` within its bounds.
    switch (op) {
    case DecodedOp::NotAnInstruction:
    case SMI:
    case LMI:
    case SMR:
    case LMR:
    case OUT:
    case INN:
    case EIT:
    case DIT:
    case DecodedOp::ServiceDsp:
    case DecodedOp::ServiceKey:
    case DecodedOp::ServiceKpr: return false;
    default: return op < kFastOpCount;
    }
}

// Gives the index of the register in the local array `R` of `runRegisterLines` (A, B, C, D, F in
// that order); any pointer that is not B, C, D or F, A included, gives 0.
std::uint8_t byteIndex(const std::uint8_t* reg, const CpuState& cpu) {
    if (reg == &cpu.B) return 1;
    if (reg == &cpu.C) return 2;
    if (reg == &cpu.D) return 3;
    if (reg == &cpu.F) return 4;
    return 0;
}

} // namespace

std::vector<FastLine> buildFastLines(const CompiledProgram& program, CpuState& cpu,
                                     const std::vector<std::uint8_t>& breakLines) {
    const std::size_t n = program.CodeLines.size();
    std::vector<FastLine> lines(n);
    // Every line is decoded before the table is filled so that the fusion below can look at the
    // line after a DEC.
    std::vector<DecodedLine> decoded(n);
    for (std::size_t i = 0; i < n; ++i)
        decoded[i] = Executor::decode(program.CodeLines[i], cpu, program);
    const auto hasBreak = [&](std::size_t i) {
        return i < breakLines.size() && breakLines[i] != 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const DecodedLine& d = decoded[i];
        // Skipped entries keep the default op 0, which is `kFastExit`, so the fast path stops in
        // front of them and a line with a breakpoint is never run here.
        if (!registerOnly(d.op) || hasBreak(i)) continue;
        FastLine& f = lines[i];
        f.op = d.op;
        f.n = d.n;
        if (d.r1 != nullptr) f.r1 = byteIndex(d.r1, cpu);
        if (d.r2 != nullptr) f.r2 = byteIndex(d.r2, cpu);
        // For DCX, INX and MXI the first register slot instead picks the word in the local array
        // `W`: 0 = MP, 1 = SP.
        if (d.wide != nullptr) f.r1 = d.wide == &cpu.SP ? 1 : 0;
        // The JNZ line keeps its own entry, so a jump that lands on it directly still runs it; a
        // breakpoint on the JNZ blocks the fusion so the fast path still stops in front of that
        // line.
        if (d.op == DEC && i + 1 < n && decoded[i + 1].op == JNZ && !hasBreak(i + 1)) {
            f.op = kFastDecJnz;
            f.n = decoded[i + 1].n;
        }
    }
    return lines;
}

// Dispatch jumps through a table of label addresses (computed goto, a GNU
// extension that GCC and Clang both provide): one indirect jump per line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

FastRunResult runRegisterLines(CpuState& cpu, const std::vector<FastLine>& table, int& line,
                               std::uint64_t budget) {
    // The registers live in locals for the whole stretch; nothing outside can
    // see them until they are written back at the end.
    std::array<std::uint8_t, 5> R = {cpu.A, cpu.B, cpu.C, cpu.D, cpu.F};
    std::array<int, 2> W = {cpu.MP, cpu.SP}; // DCX, INX and MXI: 0 = MP, 1 = SP
    int& MP = W[0];
    int& SP = W[1];
    std::uint8_t& F = R[4];
    std::uint8_t* const stack = cpu.StackMemory.data();
    std::uint8_t* const data = cpu.DataMemory.data();
    const std::uint8_t* const bytes = cpu.ByteTable.data();
    const FastLine* const lines = table.data();
    // Unsigned, so a negative line, cast to unsigned in DISPATCH, also fails the range check.
    const auto count = static_cast<unsigned>(table.size());
    const std::uint64_t start = budget;
    int i = line;
    // SP before the last instruction that changed it, and the budget at that
    // instruction: tells at the end whether the last instruction moved SP.
    int spBefore = SP;
    // The budget value at which `noteSp` last ran; since budget only falls, it equals budget + 1
    // at the end only when the last counted instruction called `noteSp`, and its start value 0 can
    // never match.
    std::uint64_t spMark = 0;
    const FastLine* d = nullptr;
    using Wide = std::int64_t;

    // Works on the local copy of F, so flag changes stay invisible to `cpu` until the write-back
    // at `done`.
    const auto setFlags = [&F](std::uint8_t result, bool carry) {
        F = static_cast<std::uint8_t>((F & ~(kFlagZ | kFlagCY)) | (result == 0 ? kFlagZ : 0) |
                                      (carry ? kFlagCY : 0));
    };
    const auto push = [&](std::uint8_t value) {
        stack[static_cast<std::size_t>(SP & 0xFFFF)] = value;
        SP = (SP - 1) & 0xFFFF;
    };
    const auto pop = [&]() {
        SP = (SP + 1) & 0xFFFF;
        return stack[static_cast<std::size_t>(SP)];
    };
    // Called before each instruction that may change SP; DCX, INX and MXI call it for MP as well,
    // which leaves `spBefore` equal to the unchanged SP.
    const auto noteSp = [&] {
        spBefore = SP;
        spMark = budget;
    };
    const auto cy = [&F] { return (F & kFlagCY) != 0; };
    const auto z = [&F] { return (F & kFlagZ) != 0; };
#define R1 R[d->r1]
#define R2 R[d->r2]

    // Indexed directly by `FastLine::op`, so the order must follow the opcode numbering, then the
    // `DecodedOp` values, then `kFastDecJnz`; slots of ops that are never register-only go to
    // `done`.
    static void* const kOps[kFastOpCount] = {
        &&L_Exit,  &&L_ADD,    &&L_ADC,   &&L_SUB,   &&L_SUC,   &&L_RTL,   &&L_RTR,  &&L_RCL,
        &&L_RCR,   &&L_SHL,    &&L_SHR,   &&L_SCR,   &&L_ADI,   &&L_SBI,   &&L_ORR,  &&L_AND,
        &&L_DCX,   &&L_XOR,    &&L_ORI,   &&L_ANI,   &&L_XRI,   &&L_INC,   &&L_DEC,  &&L_INX,
        &&L_MOV,   &&L_MVI,    &&L_Exit,  &&L_Exit,  &&L_Exit,  &&L_Exit,  &&L_Exit, &&L_MXI,
        &&L_PUS,   &&L_POP,    &&L_JMP,   &&L_JZR,   &&L_JNZ,   &&L_JCY,   &&L_JNC,  &&L_CAL,
        &&L_CZR,   &&L_CNZ,    &&L_CCY,   &&L_CNC,   &&L_RET,   &&L_Exit,  &&L_Exit, &&L_Exit,
        &&L_Exit,  &&L_CMP,    &&L_CMI,   &&L_STR,   &&L_LDR,   &&L_MMR,   &&L_Exit, &&L_Exit,
        &&L_PushM, &&L_PopM,   &&L_MvxSA, &&L_MvxMA, &&L_MvxCS, &&L_MvxCM, &&L_Exit, &&L_Exit,
        &&L_Exit,  &&L_DecJnz,
    };
#define CASE(name) L_##name:
// Stops with `i` unchanged when the line is outside the table or the budget is spent, so `line`
// then names the line still to run.
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        if (static_cast<unsigned>(i) >= count || budget == 0) goto done;                           \
        d = &lines[i];                                                                             \
        goto* kOps[d->op];                                                                         \
    } while (false)
// The budget is charged before the next line is checked, so the instruction just finished always
// counts even when the loop stops right after it.
#define NEXT(target)                                                                               \
    do {                                                                                           \
        --budget;                                                                                  \
        i = (target);                                                                              \
        DISPATCH();                                                                                \
    } while (false)
    // Every handler ends in NEXT or a goto, so the code after an early NEXT inside a handler runs
    // only when that branch is not taken.
    DISPATCH();

    CASE(Exit) goto done;
    CASE(ADD) {
        const int sum = R1 + R2;
        R1 = static_cast<std::uint8_t>(sum);
        setFlags(R1, sum > 255);
        NEXT(i + 1);
    }
    CASE(ADC) {
        const int sum = R1 + R2 + (cy() ? 1 : 0);
        R1 = static_cast<std::uint8_t>(sum);
        setFlags(R1, sum > 255);
        NEXT(i + 1);
    }
    CASE(SUB) {
        const int diff = R1 - R2;
        R1 = static_cast<std::uint8_t>(diff);
        setFlags(R1, diff < 0);
        NEXT(i + 1);
    }
    CASE(SUC) {
        const int diff = R1 - R2 - (cy() ? 1 : 0);
        R1 = static_cast<std::uint8_t>(diff);
        setFlags(R1, diff < 0);
        NEXT(i + 1);
    }
    CASE(RTL) {
        R1 = rotateLeft(R1, d->n);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    CASE(RTR) {
        R1 = rotateRight(R1, d->n);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    // CY is read before the rotation; for n of 1 or more the new CY is the bit that wrapped last,
    // e.g. 0x81 rotated left once gives 0x03 with CY 1.
    CASE(RCL) {
        const bool carry = cy();
        R1 = rotateLeft(R1, d->n);
        setFlags(R1, d->n < 1 ? carry : (R1 & 1) != 0);
        NEXT(i + 1);
    }
    CASE(RCR) {
        const bool carry = cy();
        R1 = rotateRight(R1, d->n);
        setFlags(R1, d->n < 1 ? carry : (R1 & 0x80) != 0);
        NEXT(i + 1);
    }
    CASE(SHL) {
        R1 = static_cast<std::uint8_t>(static_cast<unsigned>(R1) << (d->n & 31));
        setFlags(R1, false);
        NEXT(i + 1);
    }
    CASE(SHR) {
        R1 = static_cast<std::uint8_t>(static_cast<unsigned>(R1) >> (d->n & 31));
        setFlags(R1, false);
        NEXT(i + 1);
    }
    // Example: x = 0x06 with n = 2 shifts out bit 1 (set), leaving 0x01 with CY 1; n = 9 leaves 0
    // with CY clear.
    CASE(SCR) {
        if (d->n < 1) {
            setFlags(R1, cy());
            NEXT(i + 1);
        }
        const unsigned x = R1;
        const bool out = d->n <= 8 && ((x >> (d->n - 1)) & 1) != 0;
        R1 = static_cast<std::uint8_t>(d->n >= 8 ? 0 : x >> d->n);
        setFlags(R1, out);
        NEXT(i + 1);
    }
    // The immediate may be any int, so the sum is formed in 64 bits before the carry test.
    CASE(ADI) {
        const Wide sum = Wide{R1} + d->n;
        R1 = static_cast<std::uint8_t>(sum);
        setFlags(R1, sum > 255);
        NEXT(i + 1);
    }
    CASE(SBI) {
        const Wide diff = Wide{R1} - d->n;
        R1 = static_cast<std::uint8_t>(diff);
        setFlags(R1, diff < 0);
        NEXT(i + 1);
    }
    CASE(ORR) {
        R1 = static_cast<std::uint8_t>(R1 | R2);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    CASE(AND) {
        R1 = static_cast<std::uint8_t>(R1 & R2);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    CASE(XOR) {
        R1 = static_cast<std::uint8_t>(R1 ^ R2);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    CASE(ORI) {
        R1 = static_cast<std::uint8_t>(R1 | d->n);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    CASE(ANI) {
        R1 = static_cast<std::uint8_t>(R1 & d->n);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    CASE(XRI) {
        R1 = static_cast<std::uint8_t>(R1 ^ d->n);
        setFlags(R1, cy());
        NEXT(i + 1);
    }
    // Z is set when the word reaches 0 and CY when it wraps below 0, e.g. MP = 0 becomes 0xFFFF
    // with Z clear and CY set.
    CASE(DCX) {
        noteSp();
        int& w = W[d->r1];
        const int old = w & 0xFFFF;
        w = (old - 1) & 0xFFFF;
        setFlags(w == 0 ? 0 : 1, old == 0);
        NEXT(i + 1);
    }
    CASE(INX) {
        noteSp();
        int& w = W[d->r1];
        const int old = w & 0xFFFF;
        w = (old + 1) & 0xFFFF;
        setFlags(w == 0 ? 0 : 1, old == 0xFFFF);
        NEXT(i + 1);
    }
    CASE(INC) {
        const std::uint8_t x = R1;
        R1 = static_cast<std::uint8_t>(x + 1);
        setFlags(R1, x == 255);
        NEXT(i + 1);
    }
    CASE(DEC) {
        const std::uint8_t x = R1;
        R1 = static_cast<std::uint8_t>(x - 1);
        setFlags(R1, x == 0);
        NEXT(i + 1);
    }
    CASE(DecJnz) {
        // DEC r and the JNZ after it; the jump is taken when the result is not 0.
        const std::uint8_t x = R1;
        const auto v = static_cast<std::uint8_t>(x - 1);
        R1 = v;
        setFlags(v, x == 0);
        // With one instruction left in the budget only the DEC is counted and the JNZ line runs
        // next as its own entry, so the count matches the plain path exactly.
        if (budget < 2) NEXT(i + 1);
        --budget;
        // Z was just set from v, so v != 0 is the JNZ condition; this second charge counts the
        // JNZ, and the not-taken path skips the JNZ line to i + 2.
        NEXT(v != 0 ? d->n : i + 2);
    }
    CASE(MOV) {
        R1 = R2;
        NEXT(i + 1);
    }
    CASE(MVI) {
        R1 = static_cast<std::uint8_t>(d->n);
        NEXT(i + 1);
    }
    CASE(MvxSA) {
        noteSp();
        // B is the high byte and A the low byte: B = 0x12, A = 0x34 gives SP = 0x1234.
        SP = R[1] * 256 + R[0];
        NEXT(i + 1);
    }
    CASE(MvxMA) {
        MP = R[1] * 256 + R[0];
        NEXT(i + 1);
    }
    CASE(MvxCS) {
        R[2] = static_cast<std::uint8_t>(SP >> 8);
        R[3] = static_cast<std::uint8_t>(SP);
        NEXT(i + 1);
    }
    CASE(MvxCM) {
        R[2] = static_cast<std::uint8_t>(MP >> 8);
        R[3] = static_cast<std::uint8_t>(MP);
        NEXT(i + 1);
    }
    CASE(MXI) {
        noteSp();
        W[d->r1] = d->n;
        NEXT(i + 1);
    }
    CASE(PUS) {
        noteSp();
        push(R1);
        NEXT(i + 1);
    }
    CASE(POP) {
        noteSp();
        R1 = pop();
        NEXT(i + 1);
    }
    CASE(PushM) {
        noteSp();
        push(static_cast<std::uint8_t>(MP >> 8));
        push(static_cast<std::uint8_t>(MP));
        NEXT(i + 1);
    }
    CASE(PopM) {
        noteSp();
        const int low = pop();
        MP = low + 256 * pop();
        NEXT(i + 1);
    }
    CASE(JMP) NEXT(d->n);
    CASE(JZR) NEXT(z() ? d->n : i + 1);
    CASE(JNZ) NEXT(z() ? i + 1 : d->n);
    CASE(JCY) NEXT(cy() ? d->n : i + 1);
    CASE(JNC) NEXT(cy() ? i + 1 : d->n);
    CASE(CAL) {
        noteSp();
        // The return line i + 1 goes high byte first, so with SP moving down the low byte ends on
        // top, where RET pops it first.
        push(static_cast<std::uint8_t>((i + 1) >> 8));
        push(static_cast<std::uint8_t>(i + 1));
        NEXT(d->n);
    }
    // A taken conditional call goes on to the CAL handler, which records SP and pushes the return
    // line; a call not taken leaves SP alone.
    CASE(CZR) {
        if (!z()) NEXT(i + 1);
        goto L_CAL;
    }
    CASE(CNZ) {
        if (z()) NEXT(i + 1);
        goto L_CAL;
    }
    CASE(CCY) {
        if (!cy()) NEXT(i + 1);
        goto L_CAL;
    }
    CASE(CNC) {
        if (cy()) NEXT(i + 1);
        goto L_CAL;
    }
    CASE(RET) {
        noteSp();
        const int low = pop();
        NEXT(low + 256 * pop());
    }
    CASE(CMP) {
        setFlags(R1 == R2 ? 0 : 1, R1 < R2);
        NEXT(i + 1);
    }
    CASE(CMI) {
        setFlags(R1 == d->n ? 0 : 1, R1 < d->n);
        NEXT(i + 1);
    }
    CASE(STR) {
        // The index is a register byte, so only the first 256 entries of the data memory are
        // reached.
        data[R1] = R2;
        NEXT(i + 1);
    }
    CASE(LDR) {
        R1 = data[R2];
        NEXT(i + 1);
    }
    // Z follows the loaded byte while CY is kept, as in the ORR-style handlers.
    CASE(MMR) {
        R1 = bytes[R2];
        setFlags(R1, cy());
        NEXT(i + 1);
    }
// Registers and MP/SP reach `cpu` only here, so whoever reads `cpu` sees the state of the whole
// stretch at once.
done:
    cpu.A = R[0];
    cpu.B = R[1];
    cpu.C = R[2];
    cpu.D = R[3];
    cpu.F = R[4];
    cpu.MP = MP;
    cpu.SP = SP;
    line = i;
    FastRunResult result;
    // The fused DEC/JNZ charges the budget twice, so this counts instructions, not table entries.
    result.executed = start - budget;
    // Example: PUS run with budget 10 sets `spMark` to 10 and NEXT leaves 9; stopping there gives
    // 10 == 9 + 1, so the SP from before the push is reported; otherwise the last instruction left
    // SP alone and the current SP is the answer.
    result.spBeforeLast = spMark == budget + 1 ? spBefore : SP;
    return result;
}

#undef R1
#undef R2
#undef CASE
#undef DISPATCH
#undef NEXT

#pragma GCC diagnostic pop

} // namespace velkor
