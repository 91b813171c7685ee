// Undo and redo of board edits: random sequences of mouse edits and scheme
// loads, undone to the start and redone to the end, must pass through exactly
// the boards they made (scheme text, occupancy and chip state), and the
// "changed" flag must follow the position where the board matched its file.

#include "board/chip_catalogue.h"
#include "editor/scheme_file.h"
#include "editor_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace velkor {
namespace {

using testing::contactX;
using testing::contactY;
using testing::EditorFixture;

/// Everything undo must give back: what the file would hold, which contacts
/// are taken, and each chip's register and RAM.
struct BoardImage {
    std::string scheme;
    OccupancyGrid occupancy;
    std::vector<int> states;
    std::vector<std::vector<std::uint8_t>> rams;

    explicit BoardImage(const Board& b) : scheme(writeSchemeText(b)), occupancy(b.occupancy) {
        for (const PlacedChip& c : b.chips) {
            states.push_back(c.state);
            rams.push_back(c.chipRam);
        }
    }
    friend void PrintTo(const BoardImage& image, std::ostream* os) { *os << image.scheme; }
    bool operator==(const BoardImage& o) const {
        return scheme == o.scheme && occupancy.cells == o.occupancy.cells && states == o.states &&
               rams == o.rams;
    }
};

struct BoardHistoryTest : ::testing::Test, EditorFixture {
    // Named for the test too: under Node every process has the same pid, and
    // ctest runs tests side by side.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("velkor_history_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());

    BoardHistoryTest() { std::filesystem::create_directories(folder); }
    ~BoardHistoryTest() override { std::filesystem::remove_all(folder); }

    void wireBetween(GridPoint a, GridPoint b) {
        for (GridPoint p : {a, b})
            editor.FormMouseDown(MouseButton::Left, contactX(p.column), contactY(p.row),
                                 EditorTool::wire(255), false);
    }
    void placeChip(int kind, int column) {
        editor.FormMouseDown(MouseButton::Left, column * 10 + 350, 395, EditorTool::chip(kind),
                             false);
    }
    std::string writeFile(const std::string& name, const std::string& text) const {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST(BoardHistory, RandomEditsUndoneAndRedoneGiveEveryBoardBack) {
    std::mt19937 rng(20261215);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    constexpr int kRows[] = {1, 3, 4, 7, 9, 11, 14, 16, 18, 21, 22, 25, 28, 30, 32};
    const std::string loadPath = (std::filesystem::temp_directory_path() /
                                  ("velkor_history_load_" + std::to_string(::getpid()) + ".sch"))
                                     .string();
    std::vector<std::string> schemes; // boards of earlier rounds, loaded into later ones

    for (int round = 0; round < 20; ++round) {
        EditorFixture f;
        std::vector<BoardImage> images{BoardImage(f.board())};
        for (int step = 0; step < 60; ++step) {
            const std::size_t before = f.editor.boardHistory().undoCount();
            const int action = pick(10);
            if (action < 5) { // a wire click, usually completing a wire
                f.editor.FormMouseDown(
                    MouseButton::Left, contactX(pick(63)), contactY(kRows[pick(15)]),
                    EditorTool::wire(kWireColors[static_cast<std::size_t>(pick(9))]), false);
            } else if (action < 7) { // a chip click in the chip band
                f.editor.FormMouseDown(MouseButton::Left, 346 + pick(628), 383 + pick(24),
                                       EditorTool::chip(pick(16)), false);
            } else if (action < 9) { // a delete click anywhere in the contact field
                f.editor.FormMouseDown(MouseButton::Right, 346 + pick(628), 269 + pick(329),
                                       EditorTool::wire(255), false);
            } else { // a scheme load: a board of this round or an earlier one
                schemes.push_back(
                    images[static_cast<std::size_t>(pick(static_cast<int>(images.size())))].scheme);
                std::ofstream(loadPath, std::ios::binary)
                    << schemes[static_cast<std::size_t>(pick(static_cast<int>(schemes.size())))];
                ASSERT_EQ(f.editor.loadScheme(loadPath), 0);
            }
            const std::size_t after = f.editor.boardHistory().undoCount();
            ASSERT_TRUE(after == before || after == before + 1) << step;
            if (after == before + 1)
                images.emplace_back(f.board());
            else
                ASSERT_EQ(BoardImage(f.board()), images.back()) << "an edit went unrecorded";
        }
        const std::size_t edits = images.size() - 1;
        for (std::size_t k = edits; k-- > 0;) {
            ASSERT_TRUE(f.editor.undoBoardEdit(false));
            ASSERT_EQ(BoardImage(f.board()), images[k]) << "round " << round << ", undo to " << k;
        }
        EXPECT_FALSE(f.editor.undoBoardEdit(false));
        for (std::size_t k = 1; k <= edits; ++k) {
            ASSERT_TRUE(f.editor.redoBoardEdit(false));
            ASSERT_EQ(BoardImage(f.board()), images[k]) << "round " << round << ", redo to " << k;
        }
        EXPECT_FALSE(f.editor.redoBoardEdit(false));
    }
    std::filesystem::remove(loadPath);
}

TEST_F(BoardHistoryTest, RemovedRamComesBackWithItsContent) {
    placeChip(kRamKind, 10);
    ASSERT_EQ(board().chipCount(), 1);
    board().chips[0].chipRam[0x123] = 0x5A; // as a program's write cycle leaves it
    board().chips[0].chipRam[8191] = 0xA5;
    const BoardImage written(board());

    editor.FormMouseDown(MouseButton::Right, 10 * 10 + 350, 395, EditorTool::wire(255), false);
    ASSERT_EQ(board().chipCount(), 0);
    ASSERT_TRUE(editor.undoBoardEdit(false));
    EXPECT_EQ(BoardImage(board()), written);
    ASSERT_TRUE(editor.redoBoardEdit(false));
    EXPECT_EQ(board().chipCount(), 0);
}

TEST_F(BoardHistoryTest, ChangedFlagFollowsThePositionWhereTheFileMatched) {
    wireBetween({2, 7}, {9, 14});
    ASSERT_EQ(editor.saveScheme((folder / "saved.sch").string()), 0);
    ASSERT_EQ(board().schemeChanged, 0);

    wireBetween({3, 7}, {10, 14});
    EXPECT_EQ(board().schemeChanged, 1);
    editor.undoBoardEdit(false);
    EXPECT_EQ(board().schemeChanged, 0) << "back where the file was saved";
    editor.undoBoardEdit(false);
    EXPECT_EQ(board().schemeChanged, 1) << "before the saved state";
    editor.redoBoardEdit(false);
    EXPECT_EQ(board().schemeChanged, 0);

    // A new edit made from an earlier position drops the saved state for good.
    editor.undoBoardEdit(false);
    wireBetween({4, 7}, {11, 14});
    editor.undoBoardEdit(false);
    EXPECT_EQ(board().schemeChanged, 1);
    EXPECT_FALSE(editor.redoBoardEdit(false) && board().schemeChanged == 0);
}

TEST_F(BoardHistoryTest, LoadIsUndoneAndFailedLoadsAndRunsLeaveHistoryAlone) {
    placeChip(0, 5);
    wireBetween({5, 11}, {5, 4});
    const BoardImage edited(board());
    const std::size_t depth = editor.boardHistory().undoCount();

    EXPECT_EQ(editor.loadScheme((folder / "missing.sch").string()), 1);
    EXPECT_EQ(editor.loadScheme(writeFile("bad.sch", "1\n5\n")), 1);
    EXPECT_EQ(editor.boardHistory().undoCount(), depth) << "a refused file is no edit";

    ASSERT_EQ(editor.loadScheme(writeFile("empty.sch", "0\n0\n")), 0);
    EXPECT_EQ(board().chipCount(), 0);
    EXPECT_EQ(board().schemeChanged, 0);

    EXPECT_FALSE(editor.undoBoardEdit(true)) << "nothing while a program runs";
    EXPECT_EQ(board().chipCount(), 0);

    ASSERT_TRUE(editor.undoBoardEdit(false));
    EXPECT_EQ(BoardImage(board()), edited);
    EXPECT_EQ(board().schemeChanged, 1) << "the board differs from the file last loaded";
}

TEST_F(BoardHistoryTest, UndoDropsAPendingWireStart) {
    wireBetween({2, 7}, {9, 14});
    editor.FormMouseDown(MouseButton::Left, contactX(20), contactY(8), EditorTool::wire(255),
                         false);
    ASSERT_TRUE(board().wireStartPending);
    ASSERT_TRUE(editor.undoBoardEdit(false));
    EXPECT_FALSE(board().wireStartPending);
    EXPECT_EQ(board().wireCount(), 0);
    EXPECT_TRUE(board().occupancy.isFree({20, 8}));
}

} // namespace
} // namespace velkor
