/*
 * Tests the editor's scheme-file commands against real files in a temporary directory: save, load,
 * the error boxes shown through FakeHost, and the confirmation asked before a changed scheme is
 * dropped. The file format is plain decimal lines: a chip count followed by column and kind per
 * chip, then a wire count followed by two ends and a colour per wire. A failed load must leave the
 * board, its RAM, pending start, change flag and bus exactly as they were. A save replaces the
 * target whole, leaves no temporary file behind, and keeps links and permissions.
 */
#include "board/chip_catalogue.h"
#include "editor/scheme_file.h"
#include "editor_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using testing::EditorFixture;

// Each test gets its own directory on top of the editor fixture.
struct SchemeCommandsTest : ::testing::Test, EditorFixture {
    fs::path dir;

    // The directory is named after the test, so tests never share files, and it is removed first
    // so that files from an earlier run cannot affect the result.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velkor-scheme-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }
    // The file is read in binary, so line ends are compared byte for byte.
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    /// A small edited board: a 7400, a RAM and two wires.
    void editSomething() {
        ASSERT_EQ(placeChip(board(), 0, 10), 0);
        ASSERT_EQ(placeChip(board(), kRamKind, 30), 0);
        ASSERT_EQ(addWire(board(), {12, 8}, {20, 3}, 255), 0);
        ASSERT_EQ(addWire(board(), {6, 1}, {2, 4}, 0), 0);
        board().schemeChanged = 1;
    }
    // Expects exactly one message: an "Error" caption, a warning icon, an OK button and the given
    // text.
    void expectErrorBox(const char* text) {
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].caption, "Error");
        EXPECT_EQ(host.messages[0].text, text);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
    }
};

TEST_F(SchemeCommandsTest, SaveThenLoadGivesTheSameBoardInAFreshSimulation) {
    editSomething();
    ASSERT_EQ(editor.saveScheme(path("a.sch")), 0);
    EXPECT_EQ(board().schemeChanged, 0);
    EXPECT_TRUE(host.messages.empty());
    // 2 chips, (column 10, kind 0) and (30, 15); then 2 wires, (12, 8)-(20, 3) with colour 255 and
    // (6, 1)-(2, 4) with colour 0.
    EXPECT_EQ(contents(path("a.sch")), "2\n10\n0\n30\n15\n2\n12\n8\n20\n3\n255\n6\n1\n2\n4\n0\n");
    // A single entry means the save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    EditorFixture other;
    other.board().schemeChanged = 1;
    // The bus is set to non-default values, so the check below shows that a load resets it to
    // address 0, data 0 and control 31.
    other.sim.bus() = {0x1234, 0x56, 30, 0, 0, 0};
    ASSERT_EQ(other.editor.loadScheme(path("a.sch")), 0);
    EXPECT_TRUE(other.host.messages.empty());
    EXPECT_EQ(writeSchemeText(other.board()), writeSchemeText(board()));
    EXPECT_EQ(other.board().occupancy.cells, board().occupancy.cells);
    EXPECT_EQ(other.board().schemeChanged, 0);
    EXPECT_EQ(other.sim.bus().busAddress, 0);
    EXPECT_EQ(other.sim.bus().busData, 0);
    EXPECT_EQ(other.sim.bus().busControl, 31);
    // The nets were built for the emptied board; the loaded one waits for a Run.
    EXPECT_EQ(other.sim.nets().chipPinNet.size(), 0u);
    // At least two full draws of the board's rectangles: the emptied board, then the loaded one.
    EXPECT_GT(other.surface.count("rectangle"), 2 * 924); // drawn empty, then loaded
}

TEST_F(SchemeCommandsTest, EmptyBoardIsTwoZeroLinesAndLoadsWithoutMessage) {
    ASSERT_EQ(editor.saveScheme(path("empty.sch")), 0);
    EXPECT_EQ(contents(path("empty.sch")), "0\n0\n");
    editSomething();
    ASSERT_EQ(editor.loadScheme(path("empty.sch")), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(board().chipCount(), 0);
    EXPECT_EQ(board().wireCount(), 0);
    EXPECT_EQ(board().schemeChanged, 0);
}

TEST_F(SchemeCommandsTest, MissingOrCorruptedFileKeepsTheBoardAndItsChangedFlag) {
    // bad.sch holds one chip at column 57, where a 7400 package cannot fit; short.sch ends after
    // the first chip's two lines.
    write(path("bad.sch"), "1\n57\n0\n0\n");
    write(path("short.sch"), "1\n10\n");
    fs::create_directory(dir / "folder.sch");
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"missing.sch", "Unable to open file!"},
        {"folder.sch", "Unable to open file!"},
        {"bad.sch", "File corrupted!"},
        {"short.sch", "File corrupted!"},
    };
    // Every piece of state a partial load could touch is set first: RAM contents, the pending
    // start, the flag and the bus address.
    editSomething();
    board().chips[1].chipRam[5] = 42;
    board().wireStartPending = true;
    board().wireStart = {40, 8};
    const std::string before = writeSchemeText(board());
    const OccupancyGrid occupancy = board().occupancy;
    sim.bus().busAddress = 0x1234;
    for (const Case& c : cases) {
        host.messages.clear();
        EXPECT_EQ(editor.loadScheme(path(c.file)), 1) << c.file;
        expectErrorBox(c.message);
        EXPECT_EQ(writeSchemeText(board()), before) << c.file;
        EXPECT_EQ(board().occupancy.cells, occupancy.cells) << c.file;
        EXPECT_EQ(board().chips[1].chipRam[5], 42) << c.file;
        EXPECT_EQ(board().schemeChanged, 1) << c.file;
        EXPECT_TRUE(board().wireStartPending) << c.file;
        EXPECT_EQ(sim.bus().busAddress, 0x1234) << c.file;
    }
}

TEST_F(SchemeCommandsTest, FilesThatAreTooLargeOrNotRegularAreRefused) {
    // Only the size tells these apart from a good file: a valid board padded
    // with line ends, once just up to the limit and once one byte beyond it.
    std::string atLimit = "0\n0\n";
    // The padded file is exactly kMaxSchemeFileBytes long and still loads; one extra line end
    // makes it "File corrupted!".
    atLimit.resize(kMaxSchemeFileBytes, '\n');
    write(path("at-limit.sch"), atLimit);
    write(path("too-large.sch"), atLimit + "\n");
    // /dev/null exists but is not a regular file, so it is reported as unopenable.
    fs::create_symlink("/dev/null", dir / "device.sch");

    editSomething();
    const std::string before = writeSchemeText(board());
    EXPECT_EQ(editor.loadScheme(path("too-large.sch")), 1);
    expectErrorBox("File corrupted!");
    host.messages.clear();
    EXPECT_EQ(editor.loadScheme(path("device.sch")), 1);
    expectErrorBox("Unable to open file!");
    EXPECT_EQ(writeSchemeText(board()), before);

    host.messages.clear();
    EXPECT_EQ(editor.loadScheme(path("at-limit.sch")), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(board().chipCount(), 0);
}

TEST_F(SchemeCommandsTest, SaveWritesThroughALinkAndKeepsThePermissions) {
    editSomething();
    write(path("real.sch"), "0\n0\n");
    fs::permissions(path("real.sch"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.sch", dir / "link.sch");

    ASSERT_EQ(editor.saveScheme(path("link.sch")), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.sch"));
    EXPECT_EQ(contents(path("real.sch")), writeSchemeText(board()));
    EXPECT_EQ(fs::status(path("real.sch")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only the real file and the link remain, so no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(SchemeCommandsTest, FailedSaveReportsAndKeepsTheFlagAndTheOldFile) {
    editSomething();
    write(path("old.sch"), "0\n0\n");
    fs::create_directory(dir / "folder.sch"); // a folder where the file should go
    fs::create_directory(dir / "folder.sch" / "inside");
    // A folder cannot be replaced by the file, and a file in a folder that does not exist cannot
    // be created.
    const std::string targets[] = {path("folder.sch"), (dir / "no-such-folder" / "a.sch").string()};
    for (const std::string& target : targets) {
        host.messages.clear();
        EXPECT_EQ(editor.saveScheme(target), 1) << target;
        expectErrorBox("Unable to create file!");
        EXPECT_EQ(board().schemeChanged, 1) << target;
    }
    // The failed save leaves the folder and its contents in place.
    EXPECT_TRUE(fs::is_directory(dir / "folder.sch" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "no temporary file is left behind";

    // A file of the user's that looks like a temporary one is no obstacle and
    // stays as it is.
    write(path("old.sch.tmp~"), "mine");
    // A successful save replaces old.sch but leaves the user's old.sch.tmp~ untouched.
    ASSERT_EQ(editor.saveScheme(path("old.sch")), 0); // replaces the old file whole
    EXPECT_EQ(contents(path("old.sch")), writeSchemeText(board()));
    EXPECT_EQ(contents(path("old.sch.tmp~")), "mine");
}

// An unchanged scheme answers No without asking. A changed one shows a Yes/No/Cancel question and
// returns the answer queued in the host.
TEST_F(SchemeCommandsTest, AsksToSaveOnlyAChangedScheme) {
    EXPECT_EQ(editor.askToSaveScheme(), MessageAnswer::No);
    EXPECT_TRUE(host.messages.empty());
    board().schemeChanged = 1;
    host.answers = {MessageAnswer::Cancel};
    EXPECT_EQ(editor.askToSaveScheme(), MessageAnswer::Cancel);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Confirmation");
    EXPECT_EQ(host.messages[0].text, "Scheme changed! Save?");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNoCancel);
}

} // namespace
} // namespace velkor
