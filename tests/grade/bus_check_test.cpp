// Bus expectations: each kind met and missed against a fixed list of accesses,
// with what the failure tells the student, and one case graded on a real run.

#include "board/board.h"
#include "cli/ram_board.h"
#include "grade/bus_check.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Builds one recorded access. Row and instruction are counted from zero here, and the failure
// texts below show each plus one, so row 4, instruction 3 reads as "row 5, instruction 4".
BusAccess at(AccessKind kind, std::uint16_t address, std::uint8_t data, std::uint64_t instruction,
             std::int32_t row) {
    return {kind, address, data, instruction, row};
}

/// A small run: two writes to 0x2000, one to 0x2002, a read back, one OUT.
const std::vector<BusAccess> kRun = {
    at(AccessKind::MemoryWrite, 0x2000, 0x5A, 3, 4),
    at(AccessKind::MemoryWrite, 0x2000, 0xB7, 9, 4),
    at(AccessKind::MemoryWrite, 0x2002, 0x72, 15, 4),
    at(AccessKind::MemoryRead, 0x2000, 0xB7, 20, 11),
    at(AccessKind::IoWrite, 0x0011, 0x3F, 30, 15),
};

// Builds one expectation over first..last, both ends included. With data unset any byte matches.
// With count unset the access must happen at least once, while a count, zero included, asks for
// exactly that many matching accesses.
BusExpect expect(AccessKind kind, std::uint16_t first, std::uint16_t last,
                 std::optional<std::uint8_t> data = std::nullopt,
                 std::optional<std::uint64_t> count = std::nullopt) {
    return {kind, first, last, data, count};
}

// One row of the table: the expectations to check, and the single mismatch they must give, or
// empty texts when they are met.
struct BusCase {
    const char* name;
    std::vector<BusExpect> each;
    // Entries met one after another, each by its own later access, unlike each, which is judged
    // over the whole run.
    std::vector<BusExpect> inOrder;
    std::string what;   ///< empty: the expectations are met
    std::string actual; ///< what the failure says the run did
};

// Lets the test runner name a failing parameter by its case name.
void PrintTo(const BusCase& c, std::ostream* os) {
    *os << c.name;
}

class BusExpectations : public ::testing::TestWithParam<BusCase> {};

TEST_P(BusExpectations, MetOrMissedWithWhatTheRunDid) {
    const BusCase& c = GetParam();
    CaseExpect e;
    e.bus = c.each;
    e.busInOrder = c.inOrder;
    // The check is built from the expectations first, then fed every access in run order;
    // mismatches are read only once the run is over.
    BusCheck check(e);
    for (const BusAccess& a : kRun)
        check.access(a);
    const std::vector<Mismatch> found = check.mismatches();
    if (c.what.empty()) {
        // The streamed message is evaluated only when the assertion fails, that is when found is
        // not empty, so found[0] exists whenever it is read.
        EXPECT_TRUE(found.empty()) << found[0].what << ": " << found[0].actual;
        return;
    }
    // A missed case must yield exactly one mismatch, so a row that also trips a second expectation
    // fails here instead of passing on the first.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].what, c.what);
    EXPECT_EQ(found[0].actual, c.actual);
}

constexpr auto MW = AccessKind::MemoryWrite;
constexpr auto MR = AccessKind::MemoryRead;
constexpr auto IW = AccessKind::IoWrite;
constexpr auto IR = AccessKind::IoRead;

// Traced on the run: 0x2000 saw 0x5A and then 0xB7, so a byte never written there lists both
// bytes, the two writes and the earliest one. An unwritten address names the latest write at each
// nearest neighbour, which is why 0xB7 appears rather than 0x5A. Count 0 with byte 0x72 fails on
// the one 0x72 write, and exactly three writes fall in 0x2000..0x2FFF. In order, an access that
// came before the previous entry's match is named as "the first" but does not count.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BusExpectations,
    ::testing::Values(
        BusCase{"WriteSeen", {expect(MW, 0x2000, 0x2000, 0xB7)}, {}, "", ""},
        BusCase{"WriteOfAnyByteSeen", {expect(MW, 0x2002, 0x2002)}, {}, "", ""},
        BusCase{"WriteOfAnotherByte",
                {expect(MW, 0x2000, 0x2000, 0x41)},
                {},
                "bus: memory write to 0x2000",
                "only 0x5A, 0xB7 (2 times, the first at row 5, instruction 4)"},
        // The nearest addresses written show where the bytes went instead.
        BusCase{"AddressNeverWritten",
                {expect(MW, 0x2001, 0x2001, 0xB7)},
                {},
                "bus: memory write to 0x2001",
                "none: 0x2001 was never written; the nearest memory writes: 0x2000 with 0xB7 "
                "(row 5, instruction 10) and 0x2002 with 0x72 (row 5, instruction 16)"},
        BusCase{"RangeNeverRead",
                {expect(MR, 0x3000, 0x3FFF)},
                {},
                "bus: memory read from 0x3000..0x3FFF",
                "none: nothing at 0x3000..0x3FFF was read; the nearest memory read: 0x2000 with "
                "0xB7 (row 12, instruction 21)"},
        BusCase{"NoAccessOfTheKind",
                {expect(IR, 0x0010, 0x0010)},
                {},
                "bus: I/O read from port 0x0010",
                "none: no I/O read at all"},
        BusCase{"PortWritten", {expect(IW, 0x0011, 0x0011, 0x3F)}, {}, "", ""},
        BusCase{"NeverKept", {expect(MW, 0x0000, 0x1FFF, std::nullopt, 0)}, {}, "", ""},
        BusCase{"NeverBroken",
                {expect(MW, 0x2000, 0x3FFF, 0x72, 0)},
                {},
                "bus: memory write to 0x2000..0x3FFF",
                "1 time, at row 5, instruction 16"},
        BusCase{"CountMet", {expect(MW, 0x2000, 0x2FFF, std::nullopt, 3)}, {}, "", ""},
        BusCase{"CountMissed",
                {expect(MW, 0x2000, 0x2000, std::nullopt, 1)},
                {},
                "bus: memory write to 0x2000",
                "2 times, the first at row 5, instruction 4"},
        BusCase{"InOrderMet",
                {},
                {expect(MW, 0x2000, 0x2000, 0xB7), expect(MR, 0x2000, 0x2000, 0xB7),
                 expect(IW, 0x0011, 0x0011)},
                "",
                ""},
        // Each entry takes an access of its own.
        BusCase{"InOrderNeedsTwoAccessesForTwoEntries",
                {},
                {expect(MR, 0x2000, 0x2000), expect(MR, 0x2000, 0x2000)},
                "bus in order, entry 2 of 2: memory read from 0x2000",
                "none after it (the first at row 12, instruction 21)"},
        BusCase{"InOrderReversed",
                {},
                {expect(IW, 0x0011, 0x0011), expect(MW, 0x2002, 0x2002)},
                "bus in order, entry 2 of 2: memory write to 0x2002",
                "none after it (the first at row 5, instruction 16)"},
        BusCase{"InOrderNeverSeen",
                {},
                {expect(MW, 0x2000, 0x2000, 0x5A), expect(MR, 0x2000, 0x2000, 0x5A)},
                "bus in order, entry 2 of 2: memory read from 0x2000",
                "only 0xB7 (1 time, the first at row 12, instruction 21)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mismatches come in list order, first for the plain expectations and then for the in-order ones.
TEST(BusExpectations, TheExpectedSideSaysByteCountAndOrder) {
    CaseExpect e;
    e.bus = {expect(MW, 1, 1, 0x41), expect(MW, 2, 2, std::nullopt, 0), expect(MW, 3, 3, 7, 2)};
    e.busInOrder = {expect(MW, 0x2000, 0x2000), expect(MW, 0x2000, 0x2000, 0x99)};
    BusCheck check(e);
    for (const BusAccess& a : kRun)
        check.access(a);
    const std::vector<Mismatch> found = check.mismatches();
    ASSERT_EQ(found.size(), 3u); // the second is met: address 2 was never written
    EXPECT_EQ(found[0].expected, "0x41, at least once");
    EXPECT_EQ(found[1].expected, "0x07, exactly 2 times");
    // Entry 1 takes any write to 0x2000 and is met by the first one, at row index 4, instruction
    // index 3. No later write there carries 0x99.
    EXPECT_EQ(found[2].expected, "0x99, after entry 1 (met at row 5, instruction 4)");
}

TEST(BusExpectations, ACaseGradedOnARealRunSeesItsAccesses) {
    // The RAM answers at 0x0000-0x1FFF; nothing answers at 0x4000.
    Board board;
    clearBoard(board);
    velkor::testing::wireRamBoard(board);
    SubmissionFiles files;
    // The expectations below assume these rows write 0x5A to 0x0010, read it back, read 0x4000 and
    // send 0x5A to port 0x0003.
    files.rows = {"MVI A,0x5A", "SMI 0x0010,A", "LMI B,0x0010", "LMI C,0x4000", "OUT 0x0003,B"};
    files.board = &board;
    TestCase test;
    test.limits.maxSteps = 100;
    // The read from 0x4000, where no chip answers, is still expected on the bus, with byte 0.
    test.expect.bus = {expect(MW, 0x0010, 0x0010, 0x5A, 1), expect(MR, 0x4000, 0x4000, 0),
                       expect(IW, 0x0003, 0x0003, 0x5A)};
    test.expect.busInOrder = {expect(MW, 0x0010, 0x0010, 0x5A), expect(MR, 0x0010, 0x0010, 0x5A)};
    // On failure the message shows the first mismatch's actual text, or the note when the case
    // failed without any mismatch.
    const CaseResult passed = gradeCase(test, files);
    EXPECT_TRUE(passed.passed) << (passed.mismatches.empty() ? passed.note
                                                             : passed.mismatches[0].actual);

    // Only 0x0010 was written, so a single nearest write is named: the second row, second
    // instruction.
    test.expect.bus = {expect(MW, 0x0011, 0x0011, 0x5A)};
    test.expect.busInOrder.clear();
    const CaseResult failed = gradeCase(test, files);
    ASSERT_EQ(failed.mismatches.size(), 1u);
    EXPECT_EQ(failed.mismatches[0].actual,
              "none: 0x0011 was never written; the nearest memory write: 0x0010 with 0x5A (row "
              "2, instruction 2)");
}

// The report is built by hand with only a result set. A bus expectation checked against it fails
// under the plain name "bus" instead of passing for want of accesses.
TEST(BusExpectations, UnwatchedBusFailsTheCase) {
    TestCase test;
    test.expect.bus = {expect(MW, 0, 0)};
    RunReport report;
    report.result = "end";
    const CaseResult r = checkCase(test, report);
    EXPECT_FALSE(r.passed);
    ASSERT_EQ(r.mismatches.size(), 1u);
    EXPECT_EQ(r.mismatches[0].what, "bus");
}

} // namespace
} // namespace velkor
