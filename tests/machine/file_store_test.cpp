#include "machine/file_store.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace velkor {
namespace {

namespace fs = std::filesystem;

/// The file system as a user without rights sees it: new files cannot be
/// created beside the target (the folder is closed to the user, or the attempt
/// fails with `createError`) and, if `fileWritable` is false, existing files
/// cannot be written either. The tests run with every right, so these refusals
/// are played here rather than set up with permissions.
struct RestrictedFileSystem : SaveFileSystem {
    std::error_code createError = std::make_error_code(std::errc::permission_denied);
    bool fileWritable = true;
    int createCalls = 0;

    std::FILE* createBeside(const fs::path&, fs::path&, std::error_code& error) override {
        ++createCalls;
        error = createError;
        return nullptr;
    }
    bool mayWrite(const fs::path&) override { return fileWritable; }
};

struct FileStoreTest : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velkor-store-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    long entries() const {
        return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    }
};

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(FileStoreTest, ClosedFolderFallsBackToWritingTheFileDirectly) {
    write(path("old.sch"), "a much longer old content\n");
    fs::permissions(path("old.sch"), kOwnerOnly);
    RestrictedFileSystem closedFolder;
    EXPECT_FALSE(saveFileContents(path("old.sch"), "new\n", closedFolder));
    EXPECT_EQ(closedFolder.createCalls, 1);
    EXPECT_EQ(contents(path("old.sch")), "new\n");
    EXPECT_EQ(fs::status(path("old.sch")).permissions(), kOwnerOnly);
    EXPECT_EQ(entries(), 1);

    // A failure that is not about rights does not put the old file at risk.
    closedFolder.createError = std::make_error_code(std::errc::no_space_on_device);
    EXPECT_EQ(saveFileContents(path("old.sch"), "lost\n", closedFolder),
              std::errc::no_space_on_device);
    EXPECT_EQ(contents(path("old.sch")), "new\n");
}

/// A disk that fills up during the save: the new file is created, but every
/// write to it fails as on a full disk.
struct FullDisk : SaveFileSystem {
    std::FILE* createBeside(const fs::path& target, fs::path& created,
                            std::error_code& error) override {
        std::FILE* real = SaveFileSystem::createBeside(target, created, error);
        if (!real) return nullptr;
        std::fclose(real);
        return std::fopen("/dev/full", "wb");
    }
};

TEST_F(FileStoreTest, FailedWriteLeavesTheOldFileWhole) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    write(path("old.sch"), "old\n");
    FullDisk full;
    EXPECT_EQ(saveFileContents(path("old.sch"), "new\n", full), std::errc::no_space_on_device);
    EXPECT_EQ(contents(path("old.sch")), "old\n");
    EXPECT_EQ(entries(), 1);
}

TEST_F(FileStoreTest, FileTheUserMayNotWriteIsRefusedAndKept) {
    write(path("locked.sch"), "old\n");
    RestrictedFileSystem readOnly;
    readOnly.fileWritable = false;
    EXPECT_EQ(saveFileContents(path("locked.sch"), "new\n", readOnly),
              std::errc::permission_denied);
    EXPECT_EQ(contents(path("locked.sch")), "old\n");
    EXPECT_EQ(readOnly.createCalls, 0);
}

TEST_F(FileStoreTest, DirectWritesAreChecked) {
    // /dev/full takes the open and fails every write: a device is written
    // directly, never replaced, and its failure is reported.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    fs::create_symlink("/dev/full", dir / "full.sch");
    EXPECT_EQ(saveFileContents(path("full.sch"), "0\n0\n"), std::errc::no_space_on_device);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(FileStoreTest, ChainOfLinksEndingNowhereCreatesTheFileAtItsEnd) {
    fs::create_directory(dir / "sub");
    fs::create_symlink("sub/middle.sch", dir / "first.sch");
    fs::create_symlink("target.sch", dir / "sub" / "middle.sch"); // relative to sub/
    EXPECT_FALSE(saveFileContents(path("first.sch"), "0\n0\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "first.sch"));
    EXPECT_TRUE(fs::is_symlink(dir / "sub" / "middle.sch"));
    EXPECT_EQ(contents((dir / "sub" / "target.sch").string()), "0\n0\n");

    fs::create_symlink("loop.sch", dir / "loop.sch");
    EXPECT_EQ(saveFileContents(path("loop.sch"), "0\n0\n"),
              std::errc::too_many_symbolic_link_levels);
}

TEST_F(FileStoreTest, ReadsOnlyRegularFilesWithinTheLimit) {
    write(path("four.txt"), "1234");
    fs::create_directory(dir / "folder");
    struct Case {
        std::string file;
        std::size_t limit;
        FileReadResult result;
    };
    const Case cases[] = {
        {path("four.txt"), 4, FileReadResult::Read},
        {path("four.txt"), 3, FileReadResult::TooLarge},
        {path("missing.txt"), 100, FileReadResult::NotRead},
        {path("folder"), 100, FileReadResult::NotRead},
        {"/dev/null", 100, FileReadResult::NotRead},
    };
    for (const Case& c : cases) {
        std::string text = "untouched";
        EXPECT_EQ(readFileUpTo(c.file, c.limit, text), c.result) << c.file << " " << c.limit;
        EXPECT_EQ(text, c.result == FileReadResult::Read ? "1234" : "untouched") << c.file;
    }
}

} // namespace
} // namespace velkor
