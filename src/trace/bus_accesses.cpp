#include "trace/bus_accesses.h"

namespace velkor {

const char* accessKindName(AccessKind kind) {
    switch (kind) {
    case AccessKind::MemoryWrite: return "memory write";
    case AccessKind::MemoryRead: return "memory read";
    case AccessKind::IoWrite: return "I/O write";
    case AccessKind::IoRead: return "I/O read";
    }
    return "";
}

std::optional<BusAccess> AccessDetector::next(const BusSample& sample) {
    // The sample keeps the active-low control word in flags bits 2-6 (MW MR IW IR IA).
    const auto active = static_cast<std::uint8_t>(~(sample.flags >> 2) & 0x0F);
    const auto started = static_cast<std::uint8_t>(active & ~m_active);
    m_active = active;
    if (started == 0 || sample.failed()) return std::nullopt;
    // The CPU pulls one command line at a time; the lowest bit names it.
    int line = 0;
    while ((started >> line & 1) == 0)
        ++line;
    BusAccess access;
    access.kind = static_cast<AccessKind>(line);
    access.address = sample.address;
    access.data = sample.data();
    access.instruction = sample.instruction;
    access.row = sample.row;
    return access;
}

} // namespace velkor
