#pragma once

#include "app/key_codes.h"
#include "app/program_file.h"
#include "app/program_text_edit.h"
#include "app/qt_drawing_surface.h"
#include "app/qt_host.h"
#include "app/qt_program_editor.h"
#include "app/qt_register_view.h"
#include "session/program_files.h"
#include "session/session.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QTimer;
class QToolButton;

namespace velkor {

class BusAnalyserWindow;
class BusRecorder;
class TMainForm;

/// The window's client area below the menu bar: it shows the board picture,
/// takes the board's mouse clicks and, while it has the focus, the key events
/// of the main window.
class ClientArea : public QWidget {
    Q_OBJECT
  public:
    explicit ClientArea(TMainForm& form);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    TMainForm& m_form;
};

/// The main window: program editor, tool bar, register panel, board palette,
/// board, hex keypad and status line, at fixed pixel positions.
class TMainForm : public QMainWindow {
    Q_OBJECT
  public:
    /// Size of the client area below the menu bar; every position is inside it.
    static constexpr int kClientWidth = 982;
    static constexpr int kClientHeight = 684;
    /// The application title, shown after the file name in the caption.
    static constexpr const char* kTitle = "Velkor";

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The machine the window shows: the session's simulator with its board,
    // and the board editor that paints that board on the window.
    Session& session() { return *m_session; }
    Simulator& simulator() { return m_session->simulator(); }
    BoardSimulation& boardSimulation() { return m_session->boardSimulation(); }
    BoardEditor& boardEditor() { return m_session->boardEditor(); }
    Options& options() { return m_session->options(); }
    CpuState& cpu() { return simulator().cpu(); }
    CompiledProgram& program() { return simulator().program(); }
    KeyState& keyboard() { return simulator().keys(); }
    FileDialogs& dialogs() { return m_dialogs; }
    QtHost& host() { return *m_host; }
    QtProgramEditor& programEditor() { return *m_programEditor; }
    QtDrawingSurface& drawingSurface() { return *m_surface; }
    ProgramTextEdit& richEdit() { return *m_richEdit; }
    QtRegisterView& registerView() { return *m_registerView; }

    /// 1 while a program started by Run or Step has not ended: the file and
    /// scheme commands, board clicks and Exit do nothing.
    int runActive() const { return m_session->runActive(); }
    /// 1 when the board was edited since it was last cleared, loaded or saved.
    int schemeChanged() const { return m_session->schemeChanged(); }
    /// The palette's choice: the wire colour or chip kind whose button is down.
    EditorTool currentTool() const;
    /// The current program file; "Untitled" while the program has none.
    QString programFileName;
    /// The current program file; empty while the program has none.
    QString programFile() const;
    /// The help file the help contexts refer to; set on activation.
    QString helpFileName;

    // Events of the window.
    void FormCreate();
    void FormActivate();
    void FormPaint(QPainter& painter);
    /// The close prompt: true when the window may close.
    bool FormCloseQuery();
    void FormKeyDown(int key);
    void FormKeyUp(int key);
    /// A mouse-down on the board; with Shift, the left button starts a move.
    void FormMouseDown(Qt::MouseButton button, QPoint position,
                       Qt::KeyboardModifiers modifiers = {});
    /// The mouse-up that ends a move started by a Shift + mouse-down.
    void FormMouseUp(QPoint position);

    /// How a failed program save at the save prompt is reported.
    enum class SaveErrors { Report, Silent };
    /// How a save command ended: written, not written because the user cancelled
    /// its dialog (or a run forbids saving the scheme), or failed.
    using SaveResult = velkor::SaveResult;
    /// Asks to save a changed program and then a changed scheme. Returns false
    /// when the caller must stop: the user chose Cancel, or chose Yes and the
    /// save did not happen (its dialog was cancelled or it failed). A failed
    /// program save shows its error box unless `errors` is Silent (the close
    /// prompt, which only refuses the close).
    bool askToSaveChanges(SaveErrors errors = SaveErrors::Report);
    /// Shows "name - Velkor" (the name without folders) and remembers the whole name.
    void setWindowCaption(const QString& name);
    /// Puts the editor's text 6 pixels in from its left edge (right of the row
    /// numbers, when shown) and its right edge, and at its top.
    void setEditorMargins();
    /// Shows a hint (the status tip of the control under the mouse) in the status bar.
    void showHint(const QString& hint);

    // File menu and tool bar.
    void FileNewClick();
    void FileOpenClick();
    /// Tools > Open example...: File > Open with its dialog in the examples
    /// folder, whatever the save prompts' saves handed over; an example with a
    /// board of its name beside it brings that board along.
    void openExample();
    /// Opens the program file `path` as File > Open does after its dialog:
    /// nothing while a program runs, and only after the save prompts. A
    /// `scheme` (a recent program's board) is loaded with it, under the same prompts.
    void openProgram(const QString& path, const QString& scheme = QString());
    /// Loads the scheme file `path` as the board's Open button does after its
    /// dialog: nothing while a program runs, and only after the save prompt.
    void openScheme(const QString& path);
    /// Whether the Edit menu's Undo and the undo and redo keys act on the board
    /// (after a board click) rather than on the text.
    bool boardHasEditFocus() const { return m_session->undoTarget() == UndoTarget::Board; }
    /// Shows in the status line and the Undo item's tooltip what Undo acts on,
    /// or what the last board command refused.
    void showUndoTarget();
    void FileSaveClick();
    void FileSaveAsClick();
    void FilePrintClick();
    void FileExitClick();
    /// Prints the program as shown, as one job named after the program file.
    void printProgram(QPrinter& printer);

    // Edit menu: the usual editing commands on the program editor.
    void EditUndoClick();
    void EditCutClick();
    void EditCopyClick();
    void EditPasteClick();

    // Options menu.
    void OptionsSynchrClick();
    void OptionsAsynchrClick();
    void OptionsINTlevelClick();
    void OptionsINTchangeClick();
    void OptionsMicroClick();
    void OptionsSpeedClick();
    void OptionsTwoClickClick();
    /// Applies a click of an Options item and shows the check marks and bus mode it leaves.
    void optionsClick(OptionsItem item);

    /// Tools menu: opens the bus analyser window (created at the first use).
    void ToolsBusAnalyserClick();
    /// The bus analyser window, nullptr until it was first opened.
    BusAnalyserWindow* busAnalyser() const { return m_analyser; }
    /// Tools > "Check against tests...": picks an assignment file (the dialog
    /// starts in the examples' assignments, then where it was left) and checks
    /// the program and board against its visible cases (nothing while a program runs).
    void ToolsCheckTestsClick();
    /// Tools > "Clear board": every chip and wire off the board, as one undo step.
    void ToolsClearBoardClick();
    /// Selects program row `row` (from 0) in the editor and gives it the focus.
    void selectProgramRow(int row);

    void HelpAboutClick();

    // Tool bar commands, handed on to run control and breakpoints.
    void SyntaxButtonClick();
    void ResetButtonClick();
    void RunButtonClick();
    void StepButtonClick();
    void StopButtonClick();
    void BreakButtonClick();
    void ClearBreakButtonClick();
    void ClearBreakAllButtonClick();
    void ButtonUpClick();
    void ButtonDownClick();
    void TimerTimer();

    // Board palette and scheme commands.
    /// A colour button went down: new wires take its colour (a pending wire stays).
    void ButtonFarbaClick();
    /// A chip button went down: a pending wire start is dropped.
    void Button74XXClick();
    /// Refresh: repaints the whole board unless a program runs.
    void ButtonKresliClick();
    /// New and Open: asks to save a changed scheme, then loads a chosen file.
    void ButtonOpenSchemeClick();
    /// Save: writes the board to a chosen file.
    void ButtonSaveSchemeClick();

    /// Shows keypad key `key` (0..15) flat and pressed in, with a marked face,
    /// while latched; raised otherwise.
    void setKeypadButtonLatched(int key, bool latched);
    /// Gives every keypad key the look of its latch in the board's keypad state.
    void showKeypadLatches();
    /// Shows the Options menu's check marks and the bus mode in `Label_syn`.
    void showOptions(const OptionsView& view);
    /// The menu item with this object name (e.g. "OptionsSynchr").
    QAction* menuItem(const QString& name) const;

  signals:
    /// Mouse button pressed on keypad key 0..15.
    void keypadMouseDown(int key);
    /// Mouse button released on a keypad key.
    void keypadMouseUp(int key);
    /// Keypad key clicked (pressed and released on it).
    void keypadClick(int key);
    /// Mouse button pressed on the client area outside every control (the board).
    void boardMouseDown(Qt::MouseButton button, QPoint position);
    /// A program or scheme file was opened, loaded or saved under `path`.
    void fileUsed(velkor::FileEvent event, const QString& path);
    /// The 50 ms timer of the board's displays.
    void timerTick();

  protected:
    /// Asks for a file to open with the dialog's settings; empty when cancelled.
    /// Tests replace it to choose without a dialog.
    virtual QString chooseOpenFile(FileDialogState& dialog);
    /// Asks for a file to save to (confirming replacement); empty when cancelled.
    virtual QString chooseSaveFile(FileDialogState& dialog);
    /// Lets the user choose and set up the printer; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer);
    /// Saves the scheme (the Save button, and Yes at the close and New/Open
    /// prompts). Cancelled when the dialog was cancelled or a program runs.
    virtual SaveResult saveScheme();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    /// A click or a keystroke in the editor: Undo acts on the text.
    void editorUsed();
    void buildMenus();
    void buildSpeedBar();
    void buildRegisterPanel();
    void buildPalette();
    void buildKeypad();
    void buildStatusPanel();
    void openChosenProgram(ProgramOpenCommand command);
    bool loadProgramFile(const QString& path);
    void loadBoardOfProgram(const QString& scheme);
    SaveResult saveProgram(SaveErrors errors = SaveErrors::Report);
    SaveResult saveProgramAs(SaveErrors errors = SaveErrors::Report);
    bool writeEditorTo(const QString& path, SaveErrors errors);

    FileDialogs m_dialogs;
    FileDialogState m_assignmentDialog{
        QStringLiteral("TOML Files (*.toml)|*.toml"), QStringLiteral("toml"), {}, {}};
    bool m_placed = false; ///< the frame was put at its start position

    ClientArea* m_client = nullptr;
    QFrame* m_speedBar = nullptr;
    ProgramTextEdit* m_richEdit = nullptr;
    QFrame* m_panel1 = nullptr;
    QFrame* m_panel2 = nullptr;
    QFrame* m_panel3 = nullptr;
    QFrame* m_panel4 = nullptr;
    QPlainTextEdit* m_display = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_labelSyn = nullptr;
    QLabel* m_microHelp = nullptr;
    QTimer* m_timer = nullptr;
    std::array<QToolButton*, 5> m_commandButtons{};
    std::array<QToolButton*, 16> m_keypadButtons{};
    QButtonGroup* m_palette = nullptr; ///< the 9 colour and 16 chip buttons, one down

    std::unique_ptr<QtProgramEditor> m_programEditor;
    std::unique_ptr<QtHost> m_host;
    std::unique_ptr<QtDrawingSurface> m_surface;
    bool m_movingOnBoard = false; ///< a Shift + mouse-down took hold of a chip or wire
    std::unique_ptr<QtRegisterView> m_registerView;
    class SessionSide;
    std::unique_ptr<SessionSide> m_sessionSide;
    /// How a program save asked for by a prompt reports a failure: silently
    /// while the close prompt runs, which only refuses the close.
    SaveErrors m_promptSaveErrors = SaveErrors::Report;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<BusRecorder> m_recorder;
    BusAnalyserWindow* m_analyser = nullptr; ///< a child window, deleted before the recorder
    bool m_pickingContact = false;           ///< the next board click picks a watch point
};

} // namespace velkor
