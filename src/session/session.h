#pragma once

#include "editor/board_editor.h"
#include "machine/options.h"
#include "session/box_watch.h"
#include "session/simulator.h"

#include <array>
#include <cstddef>
#include <string>

namespace velkor {

class DrawingSurface;

/// How a save that a prompt asked for went.
enum class SaveResult {
    Saved,     ///< written
    Cancelled, ///< its dialog was cancelled (or a run forbids saving now)
    Failed,    ///< the write failed; the front end has said so, or stays silent on a close
};

/// What the Options menu shows: a check mark per item (menu order) and the
/// status line's bus mode text.
struct OptionsView {
    std::array<bool, kOptionsItems.size()> checked{};
    const char* busMode = "";
};

/// The latched keys of Two Click mode, one per keypad key 0..15.
using KeypadLatches = std::array<bool, 16>;

/// What a session needs of its front end beyond the core's `Host`: the file
/// dialogs behind the save prompts, and the controls that show what a command
/// left behind. The window and the page implement it; headless runs have
/// nothing to show and never prompt.
class SessionHost {
  public:
    virtual ~SessionHost() = default;

    /// The program Save command as the front end does it (Save As while the
    /// program has no file).
    virtual SaveResult saveProgram() = 0;
    /// Asks for a scheme file and writes the board to it (`Session::saveScheme`).
    virtual SaveResult saveScheme() = 0;
    /// Shows each keypad key flat while latched, raised otherwise.
    virtual void showKeypadLatches(const KeypadLatches& latched) = 0;
    /// Shows the Options menu's check marks and the bus mode text.
    virtual void showOptions(const OptionsView& view) = 0;
};

/// What Edit > Undo and the undo and redo keys act on: the board after a
/// click on it or a board command, the program text after a click or a
/// keystroke in the editor.
enum class UndoTarget { Program, Board };

/// How a front end shows the board.
struct SessionSettings {
    /// The board is painted: faults are marked on the surface and the lamps
    /// are kept. Headless runs paint nothing and keep only the displays.
    bool showsBoard = true;
    /// The surface holds back repeated lamp paints while Run or Step goes on
    /// (`DrawingSurface::setDeferring`); the page does, the window need not.
    bool defersPainting = false;
};

/// One window's machine: the simulator with its board, and the board editor
/// that paints and edits that board, built once in the one right order. It
/// carries what every command does next, so that the window, the page and the
/// headless runner do not each write the sequence again: front ends translate
/// clicks and keys into these calls, show dialogs, and paint what they report.
class Session {
  public:
    Session(Host& host, ProgramEditor& editor, RegisterView& view, DrawingSurface& surface,
            SessionHost* sessionHost, SessionSettings settings = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    Simulator& simulator() { return m_simulator; }
    BoardSimulation& boardSimulation() { return *m_simulator.boardSimulation(); }
    const BoardSimulation& boardSimulation() const { return *m_simulator.boardSimulation(); }
    BoardEditor& boardEditor() { return m_boardEditor; }
    Options& options() { return m_simulator.options(); }

    /// 1 while a program started by Run or Step has not ended (also paused or
    /// between steps): file, scheme and board commands do nothing then.
    int runActive() const { return m_simulator.flags().runActive; }
    /// 1 when the board was edited since it was last cleared, loaded or saved.
    int schemeChanged() const { return m_boardEditor.schemeChanged(); }

    // --- Window events ----------------------------------------------------------

    /// Start-up: defaults, an empty built board, a CPU reset; the board is
    /// painted and the keypad and Options controls shown.
    void FormCreate();
    /// Activation: the idle bus with random values and the IT level noted.
    /// Nothing while a message box is open; the activation that closing a box
    /// causes raises no box (its board errors go to Problems only).
    void FormActivate();
    /// The 50 ms timer: display persistence, and the latches' look (a Run
    /// releases them when it starts).
    void TimerTimer();

    // --- Tool bar -----------------------------------------------------------------

    /// Syntax: the program checked, and a new list of problems started.
    void SyntaxButtonClick();
    /// Run, with lamp paints held back for surfaces that defer them.
    void RunButtonClick();
    /// Step, as Run.
    void StepButtonClick();
    void ResetButtonClick();

    // --- Keypad ---------------------------------------------------------------------

    /// Mouse-down on keypad key 0..15.
    void keypadMouseDown(int key);
    /// Mouse-up after a keypad mouse-down, wherever the mouse is.
    void keypadMouseUp();
    /// A whole click on key 0..15 (Two Click mode latches or releases it).
    void keypadClick(int key);
    KeypadLatches keypadLatches() const;

    // --- Options menu -----------------------------------------------------------------

    /// A click on an Options item; the front end is shown the result.
    void optionsClick(OptionsItem item);
    OptionsView optionsView() const;

    // --- Board --------------------------------------------------------------------------

    /// A mouse-down on the board with the palette's tool; nothing while a run is active.
    void boardMouseDown(MouseButton button, int x, int y, const EditorTool& tool);
    /// A chip button of the palette went down: a pending wire start is dropped.
    void chipButtonClick();
    /// Refresh: the whole board painted again, unless a program runs.
    void refresh();
    /// Board undo and redo (nothing while a program runs); whether an edit moved.
    bool undoBoardEdit();
    bool redoBoardEdit();
    /// Shift + mouse-down and the mouse-up after it: moves a chip or a wire
    /// (nothing while a run is active). Whether the mouse-down took hold of one.
    bool boardMoveStart(int x, int y);
    void boardMoveEnd(int x, int y);
    /// Tools > Clear board: one undoable edit; nothing while a run is active.
    void clearBoard();
    /// What the last board command refused, and why; empty when nothing was.
    const std::string& boardNotice() const { return m_boardEditor.notice(); }

    // --- Undo target ----------------------------------------------------------------

    /// A click or a keystroke in the program editor: Undo acts on the text.
    void programEditorUsed() { m_undoTarget = UndoTarget::Program; }
    UndoTarget undoTarget() const { return m_undoTarget; }
    /// Undo and redo on the target.
    void undo();
    void redo();
    /// What Undo will act on: "Undo: wire from AB3 to (20,5)", "Undo: typing".
    std::string undoCaption() const;

    // --- Files and prompts ---------------------------------------------------------

    /// Before New, Open, an example or anything that replaces the program and
    /// may replace the board: "Programm changed! Save?" for an edited program,
    /// then "Scheme changed! Save?" for an edited board. False when the caller
    /// must stop: Cancel, or Yes whose save did not happen (its dialog was
    /// cancelled or it failed), since going on would lose the edits the user
    /// just asked to keep.
    bool askToSaveChanges();
    /// Before a scheme load: nothing while a program runs; "Scheme changed!
    /// Save?" for an edited board, with the same answers as askToSaveChanges.
    /// True when the front end may go on to choose and load a file.
    bool mayLoadScheme();
    /// Loads a scheme file (nothing while a program runs): a good file replaces
    /// the board, can be undone, and the board is painted afresh either way.
    /// 0 loaded, 1 after a message (or during a run).
    int loadScheme(const std::string& path);
    /// Writes the board to `path`; 1 during a run or after "Unable to create file!".
    int saveScheme(const std::string& path);

  private:
    void showLatches();

    BoxWatch m_host;                        ///< the front end's host, its boxes counted
    std::uint64_t m_closedAtActivation = 0; ///< boxes closed before the last activation
    DrawingSurface& m_surface;
    SessionHost* m_sessionHost;
    SessionSettings m_settings;
    Simulator m_simulator;
    BoardEditor m_boardEditor;
    UndoTarget m_undoTarget = UndoTarget::Program;
};

} // namespace velkor
