// The accesses picked out of a run's samples: which command makes which kind,
// the byte each carries, the instruction and row it belongs to, and that a
// listener sees a whole run whatever the recorder keeps.

#include "board/board.h"
#include "trace/bus_accesses.h"
#include "trace_fixture.h"

namespace velkor::testing {
namespace {

/// Collects the accesses of the samples it is told about.
struct AccessLog : SampleListener {
    AccessDetector detector;
    std::vector<BusAccess> accesses;
    void sampleRecorded(const BusSample& s) override {
        if (const auto a = detector.next(s)) accesses.push_back(*a);
    }
    std::vector<BusAccess> of(AccessKind kind) const {
        std::vector<BusAccess> out;
        for (const BusAccess& a : accesses)
            if (a.kind == kind) out.push_back(a);
        return out;
    }
};

TEST_F(RamTestRecording, EveryWriteAndReadOfTheRunReachesTheListener) {
    recorder.detach();
    BusRecorder small(16); // far fewer samples than the run makes
    AccessLog log;
    small.setListener(&log);
    small.attach(*sim);
    sim->RunButtonClick();
    ASSERT_EQ(sim->lastRunEnd(), RunEnd::Ended);
    EXPECT_GT(small.dropped(), 0u);

    const std::vector<std::uint8_t>& ram = sim->boardSimulation()->board().chips[0].chipRam;
    const auto writes = log.of(AccessKind::MemoryWrite);
    const auto reads = log.of(AccessKind::MemoryRead);
    ASSERT_EQ(writes.size(), 65u); // 64 pattern bytes and the last byte
    ASSERT_EQ(reads.size(), 66u);  // those read back, and 0x4000 where nothing answers
    EXPECT_EQ(log.accesses.size(), 131u);
    for (std::size_t i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].address, 0x2000 + i);
        EXPECT_EQ(writes[i].data, ram[i]); // the byte written is the byte the RAM keeps
        EXPECT_EQ(writes[i].row, rowOf("fill:   SMR A"));
        EXPECT_EQ(reads[i].address, 0x2000 + i);
        EXPECT_EQ(reads[i].data, ram[i]);
        EXPECT_EQ(reads[i].row, rowOf("check:  LMR D"));
    }
    // MXI, MVI and MVI come before the first write.
    EXPECT_EQ(writes[0].instruction, 3u);
    EXPECT_EQ(writes[64].address, 0x3FFF);
    EXPECT_EQ(writes[64].data, 0xA5);
    EXPECT_EQ(reads[64].data, 0xA5);
    EXPECT_EQ(reads[65].address, 0x4000);
    EXPECT_EQ(reads[65].data, 0);
}

/// A sample with control word `control` (active low: 31 idle, 30 MW ...).
BusSample sampleWith(int control, bool failed = false) {
    BusSample s;
    s.address = static_cast<std::uint16_t>(control);
    s.flags = static_cast<std::uint8_t>(control << 2 | (failed ? 2 : 0));
    return s;
}

TEST(AccessDetector, OneAccessPerCommandTheSettleItStartsIn) {
    struct Row {
        int control;
        bool failed;
        std::optional<AccessKind> access;
    };
    const Row rows[] = {
        {31, false, std::nullopt},
        {30, false, AccessKind::MemoryWrite},
        {30, false, std::nullopt}, // a second settle of the same command
        {31, false, std::nullopt},
        {29, false, AccessKind::MemoryRead},
        {31, false, std::nullopt},
        {27, false, AccessKind::IoWrite},
        {31, false, std::nullopt},
        {23, false, AccessKind::IoRead},
        {31, false, std::nullopt},
        {15, false, std::nullopt}, // interrupt acknowledge
        {31, false, std::nullopt},
        {30, true, std::nullopt}, // the settle failed: the run ends with a board error
        {30, false, std::nullopt},
    };
    AccessDetector detector;
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "control " << row.control);
        const auto a = detector.next(sampleWith(row.control, row.failed));
        ASSERT_EQ(a.has_value(), row.access.has_value());
        if (a) {
            EXPECT_EQ(a->kind, *row.access);
            EXPECT_EQ(a->address, row.control);
        }
    }
}

} // namespace
} // namespace velkor::testing
