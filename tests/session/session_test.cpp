// What a command does next, as every front end gets it from the session: the
// save prompts, the scheme load, the Options menu, the keypad latches and the
// painting around a run.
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

// Directory of example schemes given at build time; the scheme test loads gates.sch from it.
const std::string kExamples = VELKOR_EXAMPLES_DIR;

class SessionTest : public ::testing::Test {
  protected:
    FakeHost host;
    FakeProgramEditor editor{{"MVI A,5"}};
    FakeRegisterView view;
    RecordingSurface surface;
    FakeSessionHost front;
    // Held by pointer so start() can build a new session with other settings, destroying the old
    // one.
    std::unique_ptr<Session> session;

    void start(SessionSettings settings = {}) {
        session = std::make_unique<Session>(host, editor, view, surface, &front, settings);
        session->FormCreate();
    }
    void SetUp() override { start(); }

    // Only messages captioned Confirmation count, kept in the order shown, so other messages the
    // host got do not disturb the comparison.
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const FakeHost::Message& m : host.messages)
            if (m.caption == "Confirmation") texts.push_back(m.text);
        return texts;
    }
};

// These texts must match the session's prompts character for character, since prompts() is
// compared with them exactly.
constexpr const char* kProgramPrompt = "Programm changed! Save?";
constexpr const char* kSchemePrompt = "Scheme changed! Save?";

// answers are fed to the host one per prompt, the save lists are the results the front hands back
// per save call, goesOn is the expected return of askToSaveChanges and prompts the questions
// expected; each save list's length is also the number of save calls expected.
struct PromptCase {
    const char* name;
    bool programChanged;
    bool schemeChanged;
    std::vector<MessageAnswer> answers;
    std::vector<SaveResult> programSaves;
    std::vector<SaveResult> schemeSaves;
    bool goesOn;
    std::vector<std::string> prompts;
};

TEST_F(SessionTest, SavePromptsBeforeReplacingWork) {
    using A = MessageAnswer;
    using S = SaveResult;
    // For example, in "Cancel at the scheme prompt" No skips the program save, then Cancel makes
    // askToSaveChanges return false with both prompts shown and no save made.
    const PromptCase cases[] = {
        {"nothing changed, nothing asked", false, false, {}, {}, {}, true, {}},
        {"Cancel stops", true, true, {A::Cancel}, {}, {}, false, {kProgramPrompt}},
        {"No to both goes on",
         true,
         true,
         {A::No, A::No},
         {},
         {},
         true,
         {kProgramPrompt, kSchemePrompt}},
        {"Yes saves and goes on", true, false, {A::Yes}, {S::Saved}, {}, true, {kProgramPrompt}},
        // Going on would lose the edits the user has just asked to keep.
        {"Yes with its dialog cancelled stops",
         true,
         true,
         {A::Yes},
         {S::Cancelled},
         {},
         false,
         {kProgramPrompt}},
        {"Yes with a failed save stops",
         true,
         false,
         {A::Yes},
         {S::Failed},
         {},
         false,
         {kProgramPrompt}},
        {"only the scheme changed asks only for it",
         false,
         true,
         {A::Yes},
         {},
         {S::Saved},
         true,
         {kSchemePrompt}},
        {"a cancelled scheme save stops",
         false,
         true,
         {A::Yes},
         {},
         {S::Cancelled},
         false,
         {kSchemePrompt}},
        {"Cancel at the scheme prompt stops",
         true,
         true,
         {A::No, A::Cancel},
         {},
         {},
         false,
         {kProgramPrompt, kSchemePrompt}},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the fake's queues and call counters in place; start() then builds a fresh
        // session, so nothing carries over between cases.
        front = FakeSessionHost{};
        start();
        // Cleared after start() so only the messages of askToSaveChanges are compared.
        host.messages.clear();
        host.answers.assign(c.answers.begin(), c.answers.end());
        front.programSaves.assign(c.programSaves.begin(), c.programSaves.end());
        front.schemeSaves.assign(c.schemeSaves.begin(), c.schemeSaves.end());
        editor.isModified = c.programChanged;
        session->boardSimulation().board().schemeChanged = c.schemeChanged ? 1 : 0;
        EXPECT_EQ(session->askToSaveChanges(), c.goesOn);
        EXPECT_EQ(prompts(), c.prompts);
        EXPECT_EQ(front.programSaveCalls, static_cast<int>(c.programSaves.size()));
        EXPECT_EQ(front.schemeSaveCalls, static_cast<int>(c.schemeSaves.size()));
    }
}

TEST_F(SessionTest, SchemeLoadIsGuardedPromptedAndUndoable) {
    // During a run neither the prompt nor the load happens.
    session->boardSimulation().board().schemeChanged = 1;
    // Setting the flag directly makes the session act as if a program were running.
    session->simulator().flags().runActive = 1;
    EXPECT_FALSE(session->mayLoadScheme());
    // A refused load returns 1 and leaves the board empty.
    EXPECT_EQ(session->loadScheme(kExamples + "/gates.sch"), 1);
    EXPECT_TRUE(session->boardSimulation().board().chips.empty());
    EXPECT_TRUE(prompts().empty());
    session->simulator().flags().runActive = 0;

    host.answers = {MessageAnswer::Cancel};
    // With the scheme marked changed, Cancel at the prompt refuses the load, while No lets it go
    // on without saving.
    EXPECT_FALSE(session->mayLoadScheme());
    EXPECT_EQ(prompts(), std::vector<std::string>{kSchemePrompt});
    host.answers = {MessageAnswer::No};
    EXPECT_TRUE(session->mayLoadScheme());

    surface.calls.clear();
    ASSERT_EQ(session->loadScheme(kExamples + "/gates.sch"), 0);
    EXPECT_FALSE(session->boardSimulation().board().chips.empty());
    // A freshly loaded scheme counts as unchanged.
    EXPECT_EQ(session->schemeChanged(), 0);
    EXPECT_FALSE(surface.calls.empty()) << "the loaded board is painted";
    // The load is one step of board undo: the edited board comes back.
    EXPECT_TRUE(session->undoBoardEdit());
    EXPECT_TRUE(session->boardSimulation().board().chips.empty());
    EXPECT_TRUE(session->redoBoardEdit());
    EXPECT_FALSE(session->boardSimulation().board().chips.empty());
}

TEST_F(SessionTest, OptionsClicksShowCheckMarksAndBusMode) {
    // The session shows the Options menu from FormCreate, before any click; back() is always the
    // latest view.
    ASSERT_FALSE(front.options.empty()) << "start-up shows the menu";
    EXPECT_STREQ(front.options.back().busMode, "Synchronous bus mode");
    session->optionsClick(OptionsItem::Asynchr);
    const OptionsView& view = front.options.back();
    EXPECT_STREQ(view.busMode, "Asynchronous bus mode");
    EXPECT_FALSE(view.checked[static_cast<std::size_t>(OptionsItem::Synchr)]);
    EXPECT_TRUE(view.checked[static_cast<std::size_t>(OptionsItem::Asynchr)]);
    EXPECT_TRUE(view.checked[static_cast<std::size_t>(OptionsItem::INTlevel)]);
    EXPECT_EQ(session->options().syncBus, 0);

    // Micro Step stays on while a bus instruction is between its phases.
    session->optionsClick(OptionsItem::Micro);
    session->simulator().cpu().busPhase = 2;
    session->optionsClick(OptionsItem::Micro);
    EXPECT_TRUE(front.options.back().checked[static_cast<std::size_t>(OptionsItem::Micro)]);
    session->simulator().cpu().busPhase = 0;
    session->optionsClick(OptionsItem::Micro);
    EXPECT_FALSE(front.options.back().checked[static_cast<std::size_t>(OptionsItem::Micro)]);
}

TEST_F(SessionTest, TwoClickLatchesAreShownAndARunReleasesThem) {
    session->optionsClick(OptionsItem::TwoClick);
    // In two-click mode, down, up and click on key 5 latch it; both the front's latest latch view
    // and the session's own latches show it held.
    session->keypadMouseDown(5);
    session->keypadMouseUp();
    session->keypadClick(5);
    ASSERT_FALSE(front.latches.empty());
    EXPECT_TRUE(front.latches.back()[5]);
    EXPECT_TRUE(session->keypadLatches()[5]);

    session->RunButtonClick();
    EXPECT_FALSE(front.latches.back()[5]) << "a Run starts with every key released";
}

TEST_F(SessionTest, RunHoldsLampPaintsBackOnlyWhereTheSurfaceDefersThem) {
    // Collects the argument of each setDeferring call in the order the surface got them.
    const auto deferrals = [&] {
        std::vector<int> on;
        for (const RecordingSurface::Call& call : surface.calls)
            if (call.op == "setDeferring") on.push_back(call.args[0]);
        return on;
    };
    session->RunButtonClick();
    // With default settings a run makes no setDeferring call at all.
    EXPECT_TRUE(deferrals().empty());

    SessionSettings page;
    page.defersPainting = true;
    start(page);
    surface.calls.clear();
    session->RunButtonClick();
    session->StepButtonClick();
    // Run and Step each bracket their work with setDeferring(1) then setDeferring(0).
    EXPECT_EQ(deferrals(), (std::vector<int>{1, 0, 1, 0}));
}

// Pixel of the contact at (column, row), as a click finds it.
int pixelX(int column) {
    // Column 26 gives 26 * 10 + 347 = 607, column 20 gives 547.
    return column * 10 + 347;
}
int pixelY(int row) {
    // Row 1 gives 280, row 7 gives 340.
    return row * 10 + 270;
}

TEST_F(SessionTest, UndoActsOnWhatWasUsedLastAndSaysSo) {
    // The reference stays valid here because this test never rebuilds the session.
    const Board& board = session->boardSimulation().board();
    EXPECT_EQ(session->undoTarget(), UndoTarget::Program);
    EXPECT_EQ(session->undoCaption(), "Undo: typing");

    // Board clicks make the board the target: AB3 is the header's column 26.
    const EditorTool red = EditorTool::wire(255);
    // Two clicks with the wire tool, at (607, 280) and (547, 340), lay one wire; the third click,
    // with the chip tool, places a chip.
    session->boardMouseDown(MouseButton::Left, pixelX(26), pixelY(1), red);
    session->boardMouseDown(MouseButton::Left, pixelX(20), pixelY(7), red);
    session->boardMouseDown(MouseButton::Left, 500, 395, EditorTool::chip(0));
    ASSERT_EQ(board.wireCount(), 1);
    ASSERT_EQ(board.chipCount(), 1);
    EXPECT_EQ(session->undoTarget(), UndoTarget::Board);
    EXPECT_EQ(session->undoCaption(), "Undo: 7400 at column 15");
    // Each undo moves the caption back to the edit before it, ending at nothing on the board.
    session->undo();
    EXPECT_EQ(board.chipCount(), 0);
    EXPECT_EQ(session->undoCaption(), "Undo: wire from AB3 to (20,7)");
    session->undo();
    EXPECT_EQ(board.wireCount(), 0);
    EXPECT_EQ(session->undoCaption(), "Undo: nothing on the board");
    // Redo puts back only the wire, the last edit undone.
    session->redo();
    EXPECT_EQ(board.wireCount(), 1);
    // Board undo and redo never reach the program editor.
    EXPECT_EQ(editor.undoCalls + editor.redoCalls, 0) << "the text is left alone";

    // The editor used: the text again; an activation changes nothing.
    session->programEditorUsed();
    // FormActivate leaves the undo target as the editor left it.
    session->FormActivate();
    EXPECT_EQ(session->undoCaption(), "Undo: typing");
    session->undo();
    session->redo();
    EXPECT_EQ(editor.undoCalls, 1);
    EXPECT_EQ(editor.redoCalls, 1);
    // Editor undo and redo leave the board's wire in place.
    EXPECT_EQ(board.wireCount(), 1);

    // Board commands take the target back: a clear, and a board click even
    // when it edits nothing. While a program runs the board stays as it is.
    session->clearBoard();
    EXPECT_EQ(board.wireCount(), 0);
    EXPECT_EQ(session->undoCaption(), "Undo: clear board");
    session->simulator().flags().runActive = 1;
    // While runActive is set, board undo leaves the board as it is.
    session->undo();
    EXPECT_EQ(board.wireCount(), 0);
    session->simulator().flags().runActive = 0;
    session->programEditorUsed();
    // A board click at (360, 100) makes the board the target again; the undo then reverses the
    // clear, bringing the wire back without touching the editor.
    session->boardMouseDown(MouseButton::Left, 360, 100, red);
    EXPECT_EQ(session->undoTarget(), UndoTarget::Board);
    session->undo();
    EXPECT_EQ(board.wireCount(), 1);
    EXPECT_EQ(editor.undoCalls, 1);
}

} // namespace
} // namespace velkor::testing
