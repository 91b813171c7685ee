#pragma once

#include "app/key_codes.h"
#include "app/program_file.h"
#include "app/qt_drawing_surface.h"
#include "app/qt_host.h"
#include "app/qt_program_editor.h"
#include "app/qt_register_view.h"
#include "machine/compiled_program.h"
#include "machine/cpu_state.h"
#include "machine/options.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolButton;

namespace velkor {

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

    // State the window owns for the simulator it shows.
    Options& options() { return m_options; }
    CpuState& cpu() { return *m_cpu; }
    CompiledProgram& program() { return m_program; }
    KeyboardState& keyboard() { return m_keyboard; }
    FileDialogs& dialogs() { return m_dialogs; }
    QtHost& host() { return *m_host; }
    QtProgramEditor& programEditor() { return *m_programEditor; }
    QtDrawingSurface& drawingSurface() { return *m_surface; }
    QTextEdit& richEdit() { return *m_richEdit; }
    QtRegisterView& registerView() { return *m_registerView; }

    /// A program started by Run or Step has not ended: the file commands and
    /// Exit do nothing. Run control keeps it up to date.
    int runActive = 0;
    /// The board was edited since it was last cleared, loaded or saved.
    int schemeChanged = 0;
    /// The current program file; "Untitled" while the program has none.
    QString programFileName;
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
    void FormMouseDown(Qt::MouseButton button, QPoint position);

    /// Asks to save a changed program and then a changed scheme. Returns false
    /// when the caller must stop: the user chose Cancel or a save failed.
    bool askToSaveChanges();
    /// Shows "name - Velkor" (the name without folders) and remembers the whole name.
    void setWindowCaption(const QString& name);
    /// Puts the editor's text 6 pixels in from its left and right edges.
    void setEditorMargins();
    /// Shows a hint (the status tip of the control under the mouse) in the status bar.
    void showHint(const QString& hint);

    // File menu and tool bar.
    void FileNewClick();
    void FileOpenClick();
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

    /// Shows keypad key `key` (0..15) flat while latched, raised otherwise.
    void setKeypadButtonLatched(int key, bool latched);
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
    /// Saves the scheme for the close and New/Open prompts; false when the
    /// save failed and the caller must stop.
    virtual bool saveScheme();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    enum class SaveResult { Saved, Cancelled, Failed };

    void buildMenus();
    void buildSpeedBar();
    void buildRegisterPanel();
    void buildKeypad();
    void buildStatusPanel();
    SaveResult saveProgram();
    SaveResult saveProgramAs();
    bool writeEditorTo(const QString& path);

    Options m_options;
    std::unique_ptr<CpuState> m_cpu; // large (the 64 kB stack): kept off the stack
    CompiledProgram m_program;
    KeyboardState m_keyboard;
    FileDialogs m_dialogs;

    ClientArea* m_client = nullptr;
    QFrame* m_speedBar = nullptr;
    QTextEdit* m_richEdit = nullptr;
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

    std::unique_ptr<QtProgramEditor> m_programEditor;
    std::unique_ptr<QtHost> m_host;
    std::unique_ptr<QtDrawingSurface> m_surface;
    std::unique_ptr<QtRegisterView> m_registerView;
};

} // namespace velkor
