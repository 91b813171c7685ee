/*
 * Covers the conversion between program file bytes and editor rows. decodeProgramRows splits on CR
 * LF, LF or a lone CR, drops a leading byte order mark, and reads each byte of an invalid UTF-8
 * sequence as a Latin-1 character. encodeProgramRows writes the rows back so that decoding them
 * again gives the same rows. The per-row views (editor length, assembler bytes, Latin-1 text) are
 * checked too, as are readProgramFile and writeProgramFile with their error messages.
 */
#include "machine/program_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Byte escapes are spelled out: the rows are UTF-8, the files need not be.
struct FileCase {
    const char* name;
    std::string bytes;
    Rows rows;
    bool savedBack; // UTF-8 with CR LF ends: a save writes the very bytes
};

// A final line end adds no empty row, so "\r\n" is one empty row. In "a\n\r\nb\rc" the LF ends a,
// the CR LF ends an empty row, the CR ends b and c runs to the end. An invalid byte such as 0xE9
// becomes the two bytes C3 A9.
const FileCase kFileCases[] = {
    {"empty file", "", {}, true},
    {"final row without a line end", "a", {"a"}, false},
    {"CR LF", "a\r\nb\r\n", {"a", "b"}, true},
    {"LF", "a\nb\n", {"a", "b"}, false},
    {"lone CR", "MVI A,1\rMVI B,2\r", {"MVI A,1", "MVI B,2"}, false},
    {"mixed line ends", "a\n\r\nb\rc", {"a", "", "b", "c"}, false},
    {"empty rows", "a\r\n\r\nb\r\n", {"a", "", "b"}, true},
    {"one empty row", "\r\n", {""}, true},
    {"UTF-8 accents",
     "MVI A,'\xC3\xA9' ; caf\xC3\xA9\r\n",
     {"MVI A,'\xC3\xA9' ; caf\xC3\xA9"},
     true},
    {"beyond Latin-1 in a comment",
     "RET ; \xE2\x82\xAC \xC4\x8D \xF0\x9F\x98\x80\r\n",
     {"RET ; \xE2\x82\xAC \xC4\x8D \xF0\x9F\x98\x80"},
     true},
    {"beyond Latin-1 in a literal", "MVI A,'\xE2\x82\xAC'\r\n", {"MVI A,'\xE2\x82\xAC'"}, true},
    {"Latin-1 byte", "caf\xE9;x\r\n", {"caf\xC3\xA9;x"}, false},
    {"Latin-1 byte beside UTF-8", "\xE9\xC3\xA9", {"\xC3\xA9\xC3\xA9"}, false},
    {"truncated sequence", "a\xC3\nb", {"a\xC3\x83", "b"}, false},
    {"overlong sequence", "\xC0\xAF", {"\xC3\x80\xC2\xAF"}, false},
    {"surrogate", "\xED\xA0\x80", {"\xC3\xAD\xC2\xA0\xC2\x80"}, false},
    {"byte order mark", "\xEF\xBB\xBFMVI A,1\r\n", {"MVI A,1"}, false},
};

TEST(ProgramText, FileBytesGiveTheirRowsAndSaveBack) {
    for (const FileCase& c : kFileCases) {
        const Rows rows = decodeProgramRows(c.bytes);
        EXPECT_EQ(rows, c.rows) << c.name;
        const std::string saved = encodeProgramRows(rows);
        // Only savedBack cases must come back byte for byte. The others may change in bytes and
        // are held only to the round trip on the next check.
        if (c.savedBack) EXPECT_EQ(saved, c.bytes) << c.name;
        // Whatever was read, a save and a new load give the same rows.
        EXPECT_EQ(decodeProgramRows(saved), rows) << c.name;
    }
}

TEST(ProgramText, RowsAsTheEditorsCountThemAndAsTheAssemblerReadsThem) {
    struct Case {
        const char* name;
        std::string row;
        int editorLength;
        std::string assembler;
        std::string latin1;
    };
    // editorLength counts UTF-16 units: a character beyond Latin-1 but inside the 16-bit plane
    // counts one, one beyond that plane counts two. assemblerRow turns Latin-1 letters into single
    // bytes and keeps other characters and stray bytes as they are. latin1Row does the same but
    // writes '?' for each character beyond Latin-1.
    const Case cases[] = {
        {"ASCII", "MVI A,1", 7, "MVI A,1", "MVI A,1"},
        {"Latin-1 letter", "'\xC3\xA9'", 3, "'\xE9'", "'\xE9'"},
        {"beyond Latin-1", "'\xE2\x82\xAC'", 3, "'\xE2\x82\xAC'", "'?'"},
        {"beyond the 16-bit plane", "\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80", "?"},
        {"byte that is not UTF-8", "\xE9", 1, "\xE9", "\xE9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editorLength(c.row), c.editorLength) << c.name;
        EXPECT_EQ(assemblerRow(c.row), c.assembler) << c.name;
        EXPECT_EQ(latin1Row(c.row), c.latin1) << c.name;
    }
}

class ProgramFileTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        // The process id and the test name keep concurrent runs and separate tests from sharing a
        // folder.
        dir = fs::temp_directory_path() /
              ("velkor_program_text_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(ProgramFileTest, OpenThenSaveKeepsTheBytes) {
    const std::string bytes =
        "start: MVI A,'\xC3\xA9' ; \xE2\x82\xAC \xC4\x8D\r\n\r\nJMP start\r\n";
    std::ofstream(path("p.asm"), std::ios::binary) << bytes;
    Rows rows;
    std::string error;
    ASSERT_TRUE(readProgramFile(path("p.asm"), rows, error)) << error;
    ASSERT_TRUE(writeProgramFile(path("q.asm"), rows, error)) << error;
    std::ifstream in(path("q.asm"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST_F(ProgramFileTest, UnreadableFilesAreRefusedWithAMessage) {
    fs::create_directory(dir / "folder.asm");
    // Just over the bound, sparse so that it costs nothing.
    { std::ofstream(path("huge.asm"), std::ios::binary); }
    // One byte past kMaxProgramBytes; the expected message below ties that bound to 16 MiB.
    fs::resize_file(path("huge.asm"), kMaxProgramBytes + 1);
    struct Case {
        std::string file;
        std::string error;
    };
    // A missing file gets the system's message text. Folders and devices such as /dev/zero are
    // refused as not regular before any read, and the size bound is checked when reading.
    const Case cases[] = {
        {path("missing.asm"),
         "Cannot open file \"" + path("missing.asm") + "\". No such file or directory"},
        {path("folder.asm"),
         "Cannot open file \"" + path("folder.asm") + "\". It is not a regular file."},
        {"/dev/zero", "Cannot open file \"/dev/zero\". It is not a regular file."},
        {path("huge.asm"),
         "Cannot read file \"" + path("huge.asm") + "\". It is larger than 16 MiB."},
    };
    for (const Case& c : cases) {
        // Seeded with a row so that each case shows a refused read leaves the caller's rows
        // unchanged.
        Rows rows{"keep"};
        std::string error;
        EXPECT_FALSE(readProgramFile(c.file, rows, error)) << c.file;
        EXPECT_EQ(rows, Rows{"keep"}) << c.file;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // A path under folders that do not exist makes the write fail with the create message.
    EXPECT_FALSE(writeProgramFile(path("no/folder/p.asm"), {"x"}, error));
    EXPECT_EQ(error,
              "Cannot create file \"" + path("no/folder/p.asm") + "\". No such file or directory");
}

} // namespace
} // namespace velkor
