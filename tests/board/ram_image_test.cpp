// The RAM view's core: the hex dump, edited cells, image files, and edits and
// write tracking on the simulated U6264B.

#include "board/ram_decode.h"
#include "board/ram_image.h"
#include "board_test_support.h"
#include "cli/ram_board.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace velkor::testing {
namespace {

// Byte i holds (i * 7 + 3) mod 256, so neighbouring cells always differ and a read is easy to
// check against its address; for example index 7 holds 52 (0x34).
std::vector<std::uint8_t> pattern() {
    std::vector<std::uint8_t> ram(kRamSize);
    for (int i = 0; i < kRamSize; ++i)
        ram[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
    return ram;
}

// Row r of the dump starts at byte 16 * r, so row 1 shows bytes 16-31 under address 0010 and the
// last row starts at 1FF0; bytes 0x20-0x7E appear as text and every other byte, here 0x7F, 0x1F
// and 0x80, appears as a dot.
TEST(RamDump, RowsShowAddressBytesAndPrintableText) {
    std::vector<std::uint8_t> ram(kRamSize, 0);
    const std::string text = "RAM OK\x7f\x1f\x80 ~!";
    std::copy(text.begin(), text.end(), ram.begin() + 16);
    ram[kRamSize - 1] = 0xA5;
    EXPECT_EQ(dumpLine(ram, 1),
              "0010  52 41 4D 20 4F 4B 7F 1F 80 20 7E 21 00 00 00 00  RAM OK... ~!....");
    EXPECT_EQ(dumpLine(ram, kDumpRows - 1),
              "1FF0  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A5  ................");
}

// parseDumpByte ignores surrounding blanks and takes an optional 0x prefix before one or two hex
// digits of either case; an empty value, three digits, a sign, an inner blank or a suffix all give
// no value.
TEST(RamDump, EditedCellsTakeOneOrTwoHexDigits) {
    const struct {
        const char* text;
        std::optional<std::uint8_t> value;
    } rows[] = {
        {"A5", 0xA5}, {"a5", 0xA5}, {"7", 7},    {" 0x3f ", 0x3F}, {"00", 0},
        {"FF", 0xFF}, {"", {}},     {"  ", {}},  {"0x", {}},       {"100", {}},
        {"G1", {}},   {"-1", {}},   {"1 2", {}}, {"0x1FF", {}},    {"12h", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseDumpByte(row.text), row.value) << '"' << row.text << '"';
}

// A row counts as changed when any of its 16 bytes differs, so byte 17 marks row 1 and the last
// byte marks the last row.
TEST(RamDump, ChangedRowsAreThoseWithADifferentByte) {
    const std::vector<std::uint8_t> before = pattern();
    std::vector<std::uint8_t> after = before;
    EXPECT_TRUE(changedDumpRows(before, after).empty());
    after[17] ^= 1;
    after[kRamSize - 1] ^= 0x80;
    EXPECT_EQ(changedDumpRows(before, after), (std::vector<int>{1, kDumpRows - 1}));
    // Nothing seen before: every row is new.
    EXPECT_EQ(changedDumpRows({}, after).size(), static_cast<std::size_t>(kDumpRows));
}

// Each test gets a folder named after the process id, so runs in separate processes do not share
// files, and the folder is removed after every test.
class RamImageFiles : public ::testing::Test {
  protected:
    std::filesystem::path folder;
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("velkor_ram_image_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string file(const std::string& name, std::size_t size) {
        const std::string path = (folder / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the test reads it.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
};

// writeRamImage reports success with an empty string, and the file holds exactly kRamSize bytes.
TEST_F(RamImageFiles, ImagesOfExactlyEightKilobytesGoRoundTrip) {
    const std::string path = (folder / "ram.bin").string();
    EXPECT_EQ(writeRamImage(path, pattern()), "");
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kRamSize));
    const RamImage image = readRamImage(path);
    EXPECT_EQ(image.error, "");
    EXPECT_EQ(image.bytes, pattern());
}

// A wrong size is refused with the file's actual byte count in the message; a folder, a device and
// a missing path are all refused as not readable regular files.
TEST_F(RamImageFiles, OtherFilesAreRefusedWithTheReason) {
    const struct {
        std::string path;
        const char* reason;
    } rows[] = {
        {file("short.bin", 100), "this file 100."},
        {file("empty.bin", 0), "this file 0."},
        {file("long.bin", kRamSize + 1), "this file 8193."},
        {folder.string(), "not a readable regular file"},
        {"/dev/zero", "not a readable regular file"},
        {(folder / "missing.bin").string(), "not a readable regular file"},
    };
    for (const auto& row : rows) {
        const RamImage image = readRamImage(row.path);
        EXPECT_TRUE(image.bytes.empty()) << row.path;
        EXPECT_NE(image.error.find(row.reason), std::string::npos) << image.error;
    }
}

// A U6264B at 0x0000-0x1FFF on the bus (see wireRamBoard).
class RamOnTheBus : public BoardFixture {
  protected:
    // The bus is set idle before the build, so the first settle sees no memory write.
    void SetUp() override {
        wireRamBoard(board());
        sim.bus().busControl = kControlIdle;
        build();
    }
    PlacedChip& ram() { return board().chips[0]; }
    // Address and data are set before control goes to memory write and back to idle, so the RAM
    // latches the byte during that one pulse.
    void write(int address, int data) {
        ASSERT_EQ(sim.setBusAddress(address), 0);
        ASSERT_EQ(sim.setBusData(data), 0);
        ASSERT_EQ(sim.setBusControl(kControlMemoryWrite), 0);
        ASSERT_EQ(sim.setBusControl(kControlIdle), 0);
    }
};

// lastWrite stays -1 until the first write; a bus cycle or a setRamByte edit sets it to that
// address, and loading a whole image sets it back to -1.
TEST_F(RamOnTheBus, WriteCyclesAndEditsAreTheLastWrite) {
    EXPECT_EQ(ram().lastWrite, -1);
    write(0x0123, 0x5A);
    EXPECT_EQ(ram().chipRam[0x0123], 0x5A);
    EXPECT_EQ(ram().lastWrite, 0x0123);
    write(0x0040, ram().chipRam[0x0040]); // the same value again is a write too
    EXPECT_EQ(ram().lastWrite, 0x0040);
    EXPECT_EQ(sim.setRamByte(0, 0x1FFF, 0x77), 0);
    EXPECT_EQ(ram().chipRam[0x1FFF], 0x77);
    EXPECT_EQ(ram().lastWrite, 0x1FFF);
    EXPECT_EQ(sim.loadRam(0, pattern()), 0);
    EXPECT_EQ(ram().chipRam, pattern());
    EXPECT_EQ(ram().lastWrite, -1);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(RamOnTheBus, AnEditReachesTheDataBusAtTheNextSettle) {
    // The read of 0x0007 settles to a fixed point, so a repeat would be skipped.
    ASSERT_EQ(sim.setBusAddress(0x0007), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sim.setBusControl(kControlMemoryRead), 0);
    EXPECT_EQ(sim.readBusData() & 0xFF, 0);
    // The edit changes the cell behind an unchanged read, so the next settle must not be skipped
    // as a repeat.
    ASSERT_EQ(sim.setRamByte(0, 0x0007, 0x99), 0);
    ASSERT_EQ(sim.setBusControl(kControlMemoryRead), 0);
    EXPECT_EQ(sim.readBusData() & 0xFF, 0x99);
    ASSERT_EQ(sim.loadRam(0, pattern()), 0);
    ASSERT_EQ(sim.setBusControl(kControlMemoryRead), 0);
    EXPECT_EQ(sim.readBusData() & 0xFF, pattern()[7]);
}

// Each refused edit returns 1: a chip index that is not the RAM, an address below 0 or at kRamSize
// or above, or an image one byte short.
TEST_F(RamOnTheBus, EditsOfNoRamOrOutsideTheStoreChangeNothing) {
    const std::vector<std::uint8_t> before = ram().chipRam;
    EXPECT_EQ(sim.setRamByte(1, 0, 1), 1); // chip 1 is the 74138
    EXPECT_EQ(sim.setRamByte(2, 0, 1), 1);
    EXPECT_EQ(sim.setRamByte(0, kRamSize, 1), 1);
    EXPECT_EQ(sim.setRamByte(0, -1, 1), 1);
    EXPECT_EQ(sim.loadRam(0, std::vector<std::uint8_t>(kRamSize - 1, 0xFF)), 1);
    EXPECT_EQ(sim.loadRam(1, pattern()), 1);
    EXPECT_EQ(ram().chipRam, before);
    EXPECT_EQ(ram().lastWrite, -1);
    EXPECT_EQ(ramChipIndices(board()), std::vector<int>{0});
}

// Where the CPU finds the chip's cells, found on the side without a trace
// in the simulation.
class RamProbe : public BoardFixture {};

// The decoder output given by select places the chip at select * 0x2000, so select 7 maps cell
// 0x10 to 0xE010; the probe leaves the net epoch and bus state as they were.
TEST_F(RamProbe, FindsTheCpuAddressesTheDecoderGivesTheChip) {
    for (int select : {0, 1, 7}) {
        clearBoard(board());
        wireRamBoard(board(), select);
        sim.bus().busControl = kControlIdle;
        build();
        const BusState bus = sim.bus();
        const std::uint64_t epoch = sim.netEpoch();
        RamAddressProbe probe;
        const std::optional<RamAddressMap>& map = probe.of(sim, 0);
        ASSERT_TRUE(map.has_value()) << select;
        EXPECT_EQ(map->base, select * 0x2000);
        EXPECT_EQ(map->mirrors, 0);
        EXPECT_EQ(map->cpuAddress(0x0010), select * 0x2000 + 0x10);
        EXPECT_EQ(map->cpuAddress(0x1FFF), select * 0x2000 + 0x1FFF);
        EXPECT_EQ(sim.netEpoch(), epoch);
        EXPECT_EQ(sim.bus().busAddress, bus.busAddress);
        EXPECT_EQ(sim.bus().busControl, bus.busControl);
        EXPECT_TRUE(host.messages.empty());
    }
}

// The probe gives no map for a chip without RAM or when the board no longer builds.
TEST_F(RamProbe, SaysNothingWhenTheBoardDoesNotDecodeTheChip) {
    wireRamBoard(board());
    RamAddressProbe probe;
    EXPECT_TRUE(probe.of(sim, 0).has_value());
    EXPECT_FALSE(probe.of(sim, 1).has_value()); // the 74138, no RAM
    // The pin of A12 left unwired: the board does not build.
    const GridPoint a12 = FixedContacts[contact::kAddress + 3];
    // Only the first wire on the A12 contact is removed; the loop stops there because removal
    // shifts the later indices.
    for (std::size_t i = 0; i < board().wires.size(); ++i)
        if (board().wires[i].end1() == a12 || board().wires[i].end2() == a12) {
            removeWire(board(), static_cast<int>(i));
            break;
        }
    EXPECT_FALSE(probe.of(sim, 0).has_value());
}

} // namespace
} // namespace velkor::testing
