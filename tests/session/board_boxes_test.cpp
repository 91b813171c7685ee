// When a board error may raise its message box, and what Problems lists: one
// box per fault and build, none for nets the user has edited since, none
// while a box is open or because one closed; the list holds the faults of the
// current build, each once.
#include "fakes/fake_board_control.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"
#include "fakes/fake_session_host.h"
#include "fakes/recording_surface.h"
#include "session/session.h"

#include <gtest/gtest.h>
#include <memory>

namespace velkor::testing {
namespace {

constexpr int kVccRail = 3;
constexpr int kGndRail = 22;
constexpr const char* kOutputShort = "Short connection between outputs!";
constexpr const char* kDataShort = "Short connection on data bus!";

class BoardBoxesTest : public ::testing::Test {
  protected:
    FakeHost host;
    FakeProgramEditor editor{{"        MVI A,5", "        MVI B,6"}};
    FakeRegisterView view;
    RecordingSurface surface;
    FakeSessionHost front;
    std::unique_ptr<Session> session;

    void SetUp() override {
        session = std::make_unique<Session>(host, editor, view, surface, &front);
        session->FormCreate();
    }

    Board& board() { return session->boardSimulation().board(); }
    static GridPoint fixed(int index) { return FixedContacts[static_cast<std::size_t>(index)]; }
    void wire(GridPoint a, GridPoint b) { ASSERT_EQ(addWire(board(), a, b, 255), 0); }
    GridPoint freeHole(int column, int firstRow, int rows) {
        for (int r = firstRow; r < firstRow + rows; ++r)
            if (board().occupancy.isFree({column, r})) return {column, r};
        ADD_FAILURE() << "no free hole in column " << column;
        return {};
    }
    GridPoint railHole(int row) {
        for (int c = 0; c < kGridColumns; ++c)
            if (board().occupancy.isFree({c, row})) return {c, row};
        ADD_FAILURE() << "rail " << row << " is full";
        return {};
    }
    GridPoint pinHole(int pin) {
        const GridPoint p = pinPosition(board().chips[0], pin);
        return freeHole(p.column, p.row < 14 ? 7 : 14, 5);
    }
    // A powered 7404 whose outputs 1Y (low) and 2Y (high) are joined; the
    // joining wire is the board's last.
    void invertersWithJoinedOutputs() {
        wire(fixed(contact::kVcc), railHole(kVccRail));
        wire(fixed(contact::kGnd), railHole(kGndRail));
        ASSERT_EQ(placeChip(board(), 2, 10), 0);
        wire(pinHole(14), railHole(kVccRail));
        wire(pinHole(7), railHole(kGndRail));
        wire(pinHole(1), railHole(kVccRail));
        wire(pinHole(3), railHole(kGndRail));
        wire(pinHole(2), pinHole(4));
    }
    // Two data lines joined (a short only while the CPU drives data, as every
    // activation does), and IT on +5V.
    void joinedDataLines() {
        wire(fixed(contact::kData + 2), fixed(contact::kData + 4));
        wire(fixed(contact::kVcc), railHole(kVccRail));
        wire(fixed(contact::kIT), railHole(kVccRail));
    }
    std::size_t boxes(const char* text) const {
        std::size_t n = 0;
        for (const FakeHost::Message& m : host.messages)
            n += m.text == text ? 1 : 0;
        return n;
    }
    const ProblemList& problems() { return session->simulator().problems(); }
};

TEST_F(BoardBoxesTest, AFaultIsBoxedOncePerBuildAndTheFixedBoardRunsClean) {
    invertersWithJoinedOutputs();
    session->RunButtonClick();
    EXPECT_EQ(boxes(kOutputShort), 1u);
    ASSERT_EQ(problems().problems.size(), 1u);

    // OK gives the activation back, and later the user comes back to the
    // window: the same fault on the same build is neither boxed nor listed again.
    session->FormActivate();
    session->FormActivate();
    EXPECT_EQ(boxes(kOutputShort), 1u);
    EXPECT_EQ(problems().problems.size(), 1u);

    // The joining wire removed: the activation still settles the nets as last
    // built, but the fault belongs to a board the user has changed since.
    removeWire(board(), board().wireCount() - 1);
    session->FormActivate();
    session->FormActivate();
    EXPECT_EQ(boxes(kOutputShort), 1u);
    ASSERT_EQ(problems().problems.size(), 1u);
    EXPECT_TRUE(problems().problems[0].beforeEdit);

    // The next Run builds the board as edited: clean, and the list is empty.
    const std::uint64_t list = problems().number;
    session->RunButtonClick();
    EXPECT_EQ(session->simulator().lastRunEnd(), RunEnd::Ended);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_GT(problems().number, list);
    EXPECT_TRUE(problems().problems.empty());
}

TEST_F(BoardBoxesTest, AnActivationOnEditedNetsListsTheFaultAndKeepsItsBusCoupling) {
    joinedDataLines();
    session->RunButtonClick(); // builds; register moves only, so nothing drives the data bus
    ASSERT_TRUE(host.messages.empty());
    wire(railHole(kVccRail), {20, 9}); // any edit

    session->simulator().flags().lastIntLevel = 0;
    session->FormActivate();
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(problems().problems.size(), 1u);
    EXPECT_EQ(problems().problems[0].diagnosis.message, kDataShort);
    EXPECT_TRUE(problems().problems[0].beforeEdit);
    EXPECT_EQ(session->simulator().flags().lastIntLevel, kBusIT);
    EXPECT_EQ(session->boardSimulation().bus().busControl, kControlIdle);
}

TEST_F(BoardBoxesTest, NoBoxWhileABoxIsOpenNorFromTheActivationItsClosingCauses) {
    joinedDataLines();
    session->RunButtonClick();
    ASSERT_TRUE(host.messages.empty());
    // The window becomes active again while the box is still up.
    int activationsInBox = 0;
    host.onMessage = [&] {
        if (++activationsInBox < 5) session->FormActivate();
    };

    session->SyntaxButtonClick(); // "Program syntax OK!"; closing it activates the window
    session->FormActivate();
    EXPECT_EQ(boxes(kDataShort), 0u);
    EXPECT_EQ(problems().problems.size(), 1u); // listed all the same

    session->FormActivate(); // the user comes back: the fault's first box on this build
    EXPECT_EQ(boxes(kDataShort), 1u);
    EXPECT_EQ(activationsInBox, 2);
    session->FormActivate();
    session->FormActivate();
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(problems().problems.size(), 1u);
}

TEST_F(BoardBoxesTest, EveryCommandThatChecksStartsANewList) {
    invertersWithJoinedOutputs();
    const std::pair<const char*, void (Session::*)()> commands[] = {
        {"Run", &Session::RunButtonClick},
        {"Step", &Session::StepButtonClick},
    };
    for (const auto& [name, command] : commands) {
        (session.get()->*command)();
        ASSERT_EQ(problems().problems.size(), 1u) << name;
        EXPECT_EQ(problems().problems[0].diagnosis.message, kOutputShort) << name;
    }
    EXPECT_EQ(boxes(kOutputShort), 2u); // a box per build
    session->SyntaxButtonClick();
    EXPECT_TRUE(problems().problems.empty());
    session->RunButtonClick();
    ASSERT_EQ(problems().problems.size(), 1u);
    EXPECT_EQ(session->loadScheme(VELKOR_EXAMPLES_DIR "/ram_test.sch"), 0);
    EXPECT_TRUE(problems().problems.empty());
}

} // namespace
} // namespace velkor::testing
