#pragma once

#include "trace/bus_recorder.h"

#include <cstdint>
#include <optional>

namespace velkor {

/// The commands of the CPU's bus cycles, by the line each pulls low, in the
/// order of their bits in the control word.
enum class AccessKind : std::uint8_t {
    MemoryWrite, ///< MW = 0 (SMI, SMR)
    MemoryRead,  ///< MR = 0 (LMI, LMR)
    IoWrite,     ///< IW = 0 (OUT)
    IoRead,      ///< IR = 0 (INN)
};

/// "memory write", "memory read", "I/O write" or "I/O read".
const char* accessKindName(AccessKind kind);
/// True for the two write commands.
inline bool isWrite(AccessKind kind) {
    return kind == AccessKind::MemoryWrite || kind == AccessKind::IoWrite;
}

/// One memory or I/O access of the CPU as the board saw it.
struct BusAccess {
    AccessKind kind = AccessKind::MemoryWrite;
    std::uint16_t address = 0;
    /// The data bus in the settle that made the command active: the byte the
    /// CPU wrote (what a RAM stores then) or the byte it reads.
    std::uint8_t data = 0;
    std::uint64_t instruction = 0; ///< instructions executed before the one making the access
    std::int32_t row = -1;         ///< program row (from 0) of that instruction, -1 = none
};

/// Picks the accesses out of a run's samples as they come. An access is the
/// settle in which MW, MR, IW or IR goes low: a write cycle strobes its data
/// there, and a read cycle reads the data bus as that settle left it (nothing
/// settles between the command and the read). The interrupt acknowledge (IA)
/// is no access. A settle that failed makes none: its run ends with a board error.
class AccessDetector {
  public:
    /// The access that `sample`, the next sample of the run, starts; nullopt for none.
    std::optional<BusAccess> next(const BusSample& sample);

  private:
    std::uint8_t m_active = 0; ///< command lines low in the previous sample, bit 0 = MW
};

} // namespace velkor
