#pragma once

#include "machine/compiled_program.h"
#include "machine/cpu_state.h"

#include <cstdint>
#include <vector>

namespace velkor {

/// One code line as the run loop's fast path sees it. Lines that only touch the
/// processor's registers and private memories carry their decoded operation;
/// every other line (bus cycles, services, EIT, DIT, lines that are no
/// instruction) and every line with a breakpoint carries `kFastExit`, so the
/// fast path stops in front of it and the plain path runs it.
struct FastLine {
    std::uint8_t op = 0; ///< a `DecodedLine` op, `kFastDecJnz`, or `kFastExit`
    std::uint8_t r1 = 0; ///< first register: 0..3 = A..D, 4 = F; for DCX, INX, MXI 0 = MP, 1 = SP
    std::uint8_t r2 = 0; ///< second register, 0..3 = A..D
    int n = 0;           ///< immediate, count or target line, as `DecodedLine::n`
};

/// The line stops the fast path.
inline constexpr std::uint8_t kFastExit = 0;

/// Builds the fast path's table for `program`: one entry per code line. A
/// `DEC r` followed by a `JNZ` without a breakpoint becomes one fused entry.
/// `breakLines` holds 1 for every line whose row has a breakpoint.
std::vector<FastLine> buildFastLines(const CompiledProgram& program, CpuState& cpu,
                                     const std::vector<std::uint8_t>& breakLines);

/// What one stretch of the fast path did.
struct FastRunResult {
    std::uint64_t executed = 0; ///< instructions executed
    int spBeforeLast = 0;       ///< SP as the last executed instruction found it
};

/// Executes register-only lines from `line` with the registers in locals, each
/// exactly as `ExecuteLine` would. Stops in front of a `kFastExit` line, at a
/// line outside the program (0..lines.size()-1) and after `budget`
/// instructions; `line` is then the line to run next.
FastRunResult runRegisterLines(CpuState& cpu, const std::vector<FastLine>& lines, int& line,
                               std::uint64_t budget);

} // namespace velkor
