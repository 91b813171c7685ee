/*
 * Session forwards each front-end command to the simulator or the board editor, then refreshes
 * what the SessionHost shows, such as the keypad latches and the Options check marks. The save
 * prompts pass through goOnAfter, which runs the host's save only on Yes and lets the caller go on
 * only when that save wrote the file. Run and Step wrap the simulator call in a DeferredPaints
 * scope that ends before the display is flushed. The undo target moves to the board on board
 * clicks, moves, clears and loads, and back to the program through programEditorUsed. Undo and
 * redo follow that target.
 */
#include "session/session.h"

#include "assembler/assembler.h"
#include "board/drawing_surface.h"

namespace velkor {

namespace {

// A prompt's answer turned into whether the caller may go on.
bool goOnAfter(MessageAnswer answer, SaveResult (SessionHost::*save)(), SessionHost* host) {
    // Cancel stops the caller, and No or Ok let it go on without saving. Yes goes on only when a
    // host exists and its save returns Saved, so a cancelled or failed save stops the caller too,
    // and so does a null host.
    switch (answer) {
    case MessageAnswer::Cancel: return false;
    case MessageAnswer::Yes: return host != nullptr && (host->*save)() == SaveResult::Saved;
    case MessageAnswer::No:
    case MessageAnswer::Ok: break;
    }
    return true;
}

// Holds lamp paints back for the length of a command, where the front end asks for it.
class DeferredPaints {
  public:
    // The surface is kept only when `on` is set, so the destructor switches deferring off just
    // where it was switched on. Copying is deleted so that a second object cannot switch it off
    // early.
    DeferredPaints(DrawingSurface& surface, bool on) : m_surface(on ? &surface : nullptr) {
        if (m_surface != nullptr) m_surface->setDeferring(true);
    }
    ~DeferredPaints() {
        if (m_surface != nullptr) m_surface->setDeferring(false);
    }
    DeferredPaints(const DeferredPaints&) = delete;
    DeferredPaints& operator=(const DeferredPaints&) = delete;

  private:
    DrawingSurface* m_surface;
};

} // namespace

Session::Session(Host& host, ProgramEditor& editor, RegisterView& view, DrawingSurface& surface,
                 SessionHost* sessionHost, SessionSettings settings)
    : m_host(host), m_surface(surface), m_sessionHost(sessionHost), m_settings(settings),
      m_simulator(m_host, editor, view),
      // The editor registers itself as the board's lamp and display sink.
      m_boardEditor(*m_simulator.boardSimulation(), surface, m_host, m_simulator.options()) {
    // Without a shown board, the simulation never gets the surface and the editor hides its lamps,
    // so nothing is painted.
    if (m_settings.showsBoard) {
        m_simulator.boardSimulation()->setDrawingSurface(&surface);
    } else {
        m_boardEditor.setLampsShown(false);
    }
}

Session::~Session() = default;

// ------------------------------------------------------------------ window events

void Session::FormCreate() {
    m_simulator.FormCreate();
    if (!m_settings.showsBoard) return;
    m_boardEditor.drawBoard();
    showLatches();
    if (m_sessionHost != nullptr) m_sessionHost->showOptions(optionsView());
}

void Session::FormActivate() {
    // A box is open: whatever raised it is still in the middle of its work.
    if (m_host.openBoxes() > 0) return;
    // Closing a box makes the window active again; that activation keeps the
    // bus coupling but must not raise a box of its own, or OK would only bring
    // the next one.
    const std::uint64_t closed = m_host.closedBoxes();
    // Example: m_closedAtActivation is 3 and the user closes a box, so closedBoxes gives 4.
    // afterBox is then true and the simulator is called with false. A later activation still sees
    // 4 and calls it with true.
    const bool afterBox = closed != m_closedAtActivation;
    m_closedAtActivation = closed;
    m_simulator.FormActivate(!afterBox);
}

void Session::TimerTimer() {
    m_boardEditor.refreshDisplays();
    showLatches();
}

// ------------------------------------------------------------------ tool bar

void Session::SyntaxButtonClick() {
    m_simulator.startProblemList();
    m_simulator.SyntaxButtonClick();
}

void Session::RunButtonClick() {
    {
        // The inner block ends the deferring before flushDisplay and showLatches run.
        const DeferredPaints deferred(m_surface, m_settings.defersPainting);
        m_simulator.RunButtonClick();
    }
    m_host.flushDisplay();
    showLatches();
}

void Session::StepButtonClick() {
    {
        const DeferredPaints deferred(m_surface, m_settings.defersPainting);
        m_simulator.StepButtonClick();
    }
    m_host.flushDisplay();
    showLatches();
}

void Session::ResetButtonClick() {
    m_simulator.ResetButtonClick();
    showLatches();
}

// ------------------------------------------------------------------ keypad

void Session::keypadMouseDown(int key) {
    boardSimulation().keypadMouseDown(key);
}

void Session::keypadMouseUp() {
    boardSimulation().keypadMouseUp();
}

void Session::keypadClick(int key) {
    boardSimulation().keypadClick(key);
    showLatches();
}

KeypadLatches Session::keypadLatches() const {
    KeypadLatches latched{};
    const KeypadState& keypad = boardSimulation().keypad();
    // Each of the 16 keypadLatched counters becomes a bool: any nonzero value means the key is
    // latched.
    for (std::size_t key = 0; key < latched.size(); ++key)
        latched[key] = keypad.keypadLatched[key] != 0;
    return latched;
}

void Session::showLatches() {
    if (m_sessionHost != nullptr) m_sessionHost->showKeypadLatches(keypadLatches());
}

// ------------------------------------------------------------------ options

void Session::optionsClick(OptionsItem item) {
    // The CPU's current busPhase is handed along with the item, and the front end is then shown
    // every check mark again.
    optionsItemClick(options(), item, m_simulator.cpu().busPhase);
    if (m_sessionHost != nullptr) m_sessionHost->showOptions(optionsView());
}

OptionsView Session::optionsView() const {
    OptionsView view;
    const Options& flags = m_simulator.options();
    for (std::size_t i = 0; i < kOptionsItems.size(); ++i)
        view.checked[i] = optionsItemChecked(flags, kOptionsItems[i].item);
    view.busMode = busModeText(flags);
    return view;
}

// ------------------------------------------------------------------ board

void Session::boardMouseDown(MouseButton button, int x, int y, const EditorTool& tool) {
    m_undoTarget = UndoTarget::Board;
    m_boardEditor.FormMouseDown(button, x, y, tool, runActive() != 0);
}

bool Session::boardMoveStart(int x, int y) {
    m_undoTarget = UndoTarget::Board;
    return m_boardEditor.beginMove(x, y, runActive() != 0);
}

void Session::boardMoveEnd(int x, int y) {
    // Only the end of a move checks runActive here; the start hands runActive to the editor, which
    // decides.
    if (runActive() == 0) m_boardEditor.endMove(x, y);
}

void Session::clearBoard() {
    // The undo target moves to the board only when clearBoardEdit reports that the clear took
    // place.
    if (m_boardEditor.clearBoardEdit(runActive() != 0)) m_undoTarget = UndoTarget::Board;
}

void Session::chipButtonClick() {
    m_boardEditor.cancelPendingWire();
}

void Session::refresh() {
    if (runActive() != 0) return;
    m_surface.invalidate();
    m_boardEditor.drawBoard();
}

bool Session::undoBoardEdit() {
    return m_boardEditor.undoBoardEdit(runActive() != 0);
}

bool Session::redoBoardEdit() {
    return m_boardEditor.redoBoardEdit(runActive() != 0);
}

void Session::undo() {
    // The target starts as Program. Board undo's result is dropped here, since only the
    // undoBoardEdit entry point reports it.
    if (m_undoTarget == UndoTarget::Board)
        undoBoardEdit();
    else
        m_simulator.editor().undo();
}

void Session::redo() {
    if (m_undoTarget == UndoTarget::Board)
        redoBoardEdit();
    else
        m_simulator.editor().redo();
}

std::string Session::undoCaption() const {
    // The text caption is fixed. The board caption comes from the history's last description, with
    // a fallback when that is empty.
    if (m_undoTarget == UndoTarget::Program) return "Undo: typing";
    const std::string last = m_boardEditor.boardHistory().undoDescription();
    return last.empty() ? "Undo: nothing on the board" : "Undo: " + last;
}

// ------------------------------------------------------------------ files and prompts

bool Session::askToSaveChanges() {
    if (m_simulator.editor().modified()) {
        const MessageAnswer answer =
            m_host.messageBox("Confirmation", "Programm changed! Save?", MessageIcon::Question,
                              MessageButtons::YesNoCancel);
        if (!goOnAfter(answer, &SessionHost::saveProgram, m_sessionHost)) return false;
    }
    // The board prompt comes only after the program prompt has let the caller go on, so one Cancel
    // ends both.
    if (schemeChanged() == 1) {
        if (!goOnAfter(m_boardEditor.askToSaveScheme(), &SessionHost::saveScheme, m_sessionHost))
            return false;
    }
    return true;
}

bool Session::mayLoadScheme() {
    if (runActive() != 0) return false;
    return goOnAfter(m_boardEditor.askToSaveScheme(), &SessionHost::saveScheme, m_sessionHost);
}

int Session::loadScheme(const std::string& path) {
    if (runActive() != 0) return 1;
    const int result = m_boardEditor.loadScheme(path);
    // Only a successful load makes the board the undo target and starts a new problem list. On a
    // shown board the repaint follows either way, so a failed load still leaves it painted.
    if (result == 0) {
        m_undoTarget = UndoTarget::Board;
        m_simulator.startProblemList();
    }
    if (m_settings.showsBoard) {
        m_surface.invalidate();
        m_boardEditor.drawBoard();
    }
    return result;
}

int Session::saveScheme(const std::string& path) {
    if (runActive() != 0) return 1;
    return m_boardEditor.saveScheme(path);
}

} // namespace velkor
