// Where the program open dialog starts, which board comes with an example, and
// which board a recent program comes back with.
#include "session/program_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Folder of the bundled examples, taken from a macro that the build defines; the board tests below
// read `ram_test.asm` and `ram_test.sch` from it.
const std::string kExamples = VELKOR_EXAMPLES_DIR;

TEST(ProgramOpenFolder, AnExampleIsAlwaysLookedForInTheExamples) {
    // The dialog folder is where a Yes at the save prompt just saved to.
    EXPECT_EQ(programOpenFolder(ProgramOpenCommand::OpenExample, "/home/s/work", "/ex"), "/ex");
    // A plain Open ignores the examples folder and starts in the work folder.
    EXPECT_EQ(programOpenFolder(ProgramOpenCommand::Open, "/home/s/work", "/ex"), "/home/s/work");
    // With an empty examples folder, an example open falls back to the work folder.
    EXPECT_EQ(programOpenFolder(ProgramOpenCommand::OpenExample, "/home/s/work", ""),
              "/home/s/work");
}

TEST(BoardWithProgram, OnlyAnExampleFromTheExamplesBringsItsBoard) {
    // A scratch folder holding a program and board pair with the same names as the example, so
    // that matching names alone are shown not to bring a board.
    const fs::path other = fs::temp_directory_path() / "velkor_board_with_program";
    fs::create_directories(other);
    std::ofstream(other / "ram_test.asm") << "\n";
    std::ofstream(other / "ram_test.sch") << "\n";
    const std::string example = kExamples + "/ram_test.asm";
    const std::string board = boardWithProgram(ProgramOpenCommand::OpenExample, example, kExamples);
    // Compared with `fs::equivalent` rather than string equality, so only the file it names
    // matters, not how the path is spelled.
    EXPECT_TRUE(fs::equivalent(board, kExamples + "/ram_test.sch")) << board;
    // A plain Open brings no board, even for a file inside the examples folder.
    EXPECT_EQ(boardWithProgram(ProgramOpenCommand::Open, example, kExamples), "");
    EXPECT_EQ(boardWithProgram(ProgramOpenCommand::OpenExample, (other / "ram_test.asm").string(),
                               kExamples),
              "");
    // An example without a board of its name comes alone.
    EXPECT_EQ(
        boardWithProgram(ProgramOpenCommand::OpenExample, kExamples + "/no_such.asm", kExamples),
        "");
    // The scratch folder is removed only when the test reaches this line.
    fs::remove_all(other);
}

TEST(RecentPrograms, EachProgramComesBackWithItsBoard) {
    // Each kind drives one `RecentPrograms` call in the loop below.
    enum Kind { Opened, SavedAs, Scheme };
    struct Step {
        Kind kind;
        std::string program; ///< the program opened or saved, or open while a scheme was used
        std::string scheme;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> menu; ///< the menu texts afterwards, newest first
    };
    // Menu texts are the program's file name, plus ` + ` and the board's file name when a board is
    // paired.
    const Case cases[] = {
        {"an example opened with its board",
         {{Opened, "/ex/ram_test.asm", ""}, {Scheme, "/ex/ram_test.asm", "/ex/ram_test.sch"}},
         {"ram_test.asm + ram_test.sch"}},
        {"a program opened alone",
         {{Scheme, "", "/b/board.sch"}, {Opened, "/p/a.asm", ""}},
         {"a.asm"}},
        {"a scheme loaded while no program file is open pairs with none",
         {{Opened, "/p/a.asm", ""}, {Scheme, "", "/b/board.sch"}},
         {"a.asm"}},
        {"a later scheme replaces the board",
         {{Opened, "/p/a.asm", ""},
          {Scheme, "/p/a.asm", "/b/one.sch"},
          {Scheme, "/p/a.asm", "/b/two.sch"}},
         {"a.asm + two.sch"}},
        {"opening a program alone again keeps its board",
         {{Opened, "/p/a.asm", ""},
          {Scheme, "/p/a.asm", "/b/one.sch"},
          {Opened, "/p/c.asm", ""},
          {Opened, "/p/a.asm", ""}},
         {"a.asm + one.sch", "c.asm"}},
        {"save as takes the board in the window along",
         {{Opened, "/ex/ram_test.asm", ""},
          {Scheme, "/ex/ram_test.asm", "/ex/ram_test.sch"},
          {SavedAs, "/home/mine.asm", ""}},
         {"mine.asm + ram_test.sch", "ram_test.asm + ram_test.sch"}},
        {"save as with no board from a file comes alone",
         {{SavedAs, "/home/mine.asm", ""}},
         {"mine.asm"}},
    };
    for (const Case& c : cases) {
        // The capacity of 8 exceeds the entries of every case, so nothing is evicted and each menu
        // shows only the pairing rules.
        RecentPrograms recent(8);
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Opened: recent.programOpened(s.program); break;
            case SavedAs: recent.programSavedAs(s.program); break;
            case Scheme: recent.schemeUsed(s.program, s.scheme); break;
            }
        }
        std::vector<std::string> menu;
        for (const RecentProgram& e : recent.entries())
            menu.push_back(recentProgramText(e));
        EXPECT_EQ(menu, c.menu) << c.name;
    }
}

TEST(RecentPrograms, KeepsTheNewestUpToItsCapacity) {
    // Three starting entries for a capacity of 2: the size check shows that only two are kept.
    RecentPrograms recent(2, {{"/p/a.asm", "/b/a.sch"}, {"/p/b.asm", ""}, {"/p/c.asm", ""}});
    ASSERT_EQ(recent.entries().size(), 2u);
    recent.programOpened("/p/b.asm");
    // Reopening b moved it to the front; opening d then leaves room for only d and b, newest
    // first.
    recent.programOpened("/p/d.asm");
    ASSERT_EQ(recent.entries().size(), 2u);
    EXPECT_EQ(recent.entries()[0].program, "/p/d.asm");
    EXPECT_EQ(recent.entries()[1].program, "/p/b.asm");
    // An entry pushed out by the capacity can no longer be found.
    EXPECT_EQ(recent.find("/p/a.asm"), nullptr);
}

} // namespace
} // namespace velkor
