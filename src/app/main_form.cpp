#include "app/main_form.h"

#include "app/about_form.h"
#include "app/bus_analyser_window.h"
#include "app/main_form_parts.h"
#include "app/test_check.h"
#include "app/tool_icons.h"
#include "assembler/assembler.h"
#include "editor/palette.h"
#include "machine/program_text.h"
#include "trace/bus_recorder.h"
#include "trace/watch_points.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace velkor {
namespace {

using form_parts::kCommandButtonNames;
using form_parts::KeypadMouseFilter;
using form_parts::sansFont;

constexpr const char* kUntitled = "Untitled";
constexpr const char* kProgramFilter = "ASM Files (*.asm)|*.asm|Text Files (*.txt)|*.txt";
constexpr const char* kSaveProgramFilter = "ASM files (*.asm)|*.asm|Text Files (*.txt)|*.txt";
constexpr const char* kSchemeFilter = "SCH Files (*.sch)|*.sch";
constexpr int kEditorHelpContext = 400;
// Where the window's frame opens on the screen.
constexpr QPoint kFramePosition(6, 8);

MouseButton editorButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    default: return MouseButton::Middle;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// ClientArea

ClientArea::ClientArea(TMainForm& form) : QWidget(&form), m_form(form) {
    setObjectName(QStringLiteral("ClientArea"));
    // Only the key services move the focus here; a click on the board leaves
    // the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ClientArea::event(QEvent* event) {
    // Tab is a key like any other for the key services, not a focus move.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_form.FormPaint(painter);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    m_form.FormMouseDown(event->button(), event->position().toPoint(), event->modifiers());
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_form.FormMouseUp(event->position().toPoint());
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
    const int code = virtualKeyFor(event->key(), event->modifiers());
    if (code != 0) m_form.FormKeyDown(code);
}

void ClientArea::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat sends release-press pairs while a key is held: only the real
    // release ends the hold.
    if (event->isAutoRepeat()) return;
    const int code = virtualKeyFor(event->key(), event->modifiers());
    if (code != 0) m_form.FormKeyUp(code);
}

// ---------------------------------------------------------------------------
// TMainForm: construction

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    m_client = new ClientArea(*this);
    m_client->setFixedSize(kClientWidth, kClientHeight);
    m_client->setFont(sansFont(11));
    setCentralWidget(m_client);

    m_richEdit = new ProgramTextEdit(m_client);
    m_richEdit->setObjectName(QStringLiteral("RichEdit1"));
    m_richEdit->setGeometry(0, 32, 335, 632);
    m_richEdit->setMinimumSize(335, 480);
    m_richEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Undo acts on the board once it is clicked, on the text again once the
    // editor is clicked or typed into; the focus alone (an activation gives it
    // to the editor) changes nothing.
    m_richEdit->viewport()->installEventFilter(new KeypadMouseFilter(
        m_richEdit, [this] { editorUsed(); }, [] {}));
    m_richEdit->installEventFilter(
        new form_parts::TypingFilter(m_richEdit, [this] { editorUsed(); }));
    m_richEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setTabChangesFocus(false);
    m_richEdit->setFont(sansFont(16));
    m_richEdit->setProperty("helpContext", kEditorHelpContext);
    m_programEditor = std::make_unique<QtProgramEditor>(*m_richEdit);
    // The undo keys typed into the editor act on what Undo acts on.
    m_programEditor->setUndoKeyHandler([this](bool redo) {
        if (redo)
            m_session->redo();
        else
            m_session->undo();
        showUndoTarget();
    });

    buildMenus();
    buildSpeedBar();
    buildRegisterPanel();
    buildPalette();
    buildKeypad();
    buildStatusPanel();

    HostWidgets widgets;
    widgets.window = this;
    widgets.keyTarget = m_client;
    for (std::size_t i = 0; i < kCommandButtonNames.size(); ++i) {
        widgets.commandButtons[i] = m_commandButtons[i];
    }
    widgets.microHelp = m_microHelp;
    widgets.display = m_display;
    m_host = std::make_unique<QtHost>(widgets);
    m_surface = std::make_unique<QtDrawingSurface>(kClientWidth, kClientHeight, m_client);
    m_registerView = std::make_unique<QtRegisterView>(*m_panel1);
    m_sessionSide = std::make_unique<SessionSide>(*this);
    m_session = std::make_unique<Session>(*m_host, *m_programEditor, *m_registerView, *m_surface,
                                          m_sessionSide.get());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &TMainForm::TimerTimer);

    // The keypad buttons reach the board's keypad; the latch look follows it.
    connect(this, &TMainForm::keypadMouseDown, this,
            [this](int key) { m_session->keypadMouseDown(key); });
    connect(this, &TMainForm::keypadMouseUp, this, [this](int) { m_session->keypadMouseUp(); });
    connect(this, &TMainForm::keypadClick, this, [this](int key) { m_session->keypadClick(key); });

    // The window keeps the size of its client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setWindowCaption(QString::fromLatin1(kUntitled));
    if (auto* edit = findChild<QMenu*>(QStringLiteral("EditMenu"))) edit->setToolTipsVisible(true);
    menuItem(QStringLiteral("EditUndo"))
        ->setToolTip(QString::fromStdString(m_session->undoCaption()));
    FormCreate();
    m_timer->start();
}

TMainForm::~TMainForm() {
    // The analyser unhooks itself from the board before the session goes; the
    // session takes its board editor down before its simulator.
    delete m_analyser;
    m_analyser = nullptr;
    m_recorder.reset();
}

// ---------------------------------------------------------------------------
// Window events

void TMainForm::FormCreate() {
    // Hints reach showHint through the status-tip events (see event()).
    const StartFolders start =
        startFolders(QCoreApplication::applicationDirPath(),
                     QStringLiteral(VELKOR_EXAMPLES_FROM_BINDIR), QDir::homePath());
    m_dialogs.OpenDialog = {QString::fromLatin1(kProgramFilter), QStringLiteral("asm"), start.open,
                            QString()};
    m_dialogs.SaveDialog = {QString::fromLatin1(kSaveProgramFilter), QStringLiteral("asm"),
                            start.save, QString()};
    m_dialogs.OpenSchemaDialog = {QString::fromLatin1(kSchemeFilter), QStringLiteral("sch"),
                                  start.open, QString()};
    m_dialogs.SaveSchemaDialog = {QString::fromLatin1(kSchemeFilter), QStringLiteral("sch"),
                                  start.save, QString()};
    m_display->clear();
    m_labelSyn->setText(QString::fromLatin1(busModeText(Options{})));
    setEditorMargins();
    m_palette->button(0)->setChecked(true); // ButtonRed: red wires
    // Program lists, flags, options, an empty built board and a CPU reset; the
    // simulator disables Stop.
    m_session->FormCreate();
}

void TMainForm::FormActivate() {
    helpFileName = QStringLiteral("RICHEDIT.HLP");
    m_programEditor->setFocus();
    // The session decides whether the activation may raise a box (not while
    // one is open, not when a box closing caused it).
    m_session->FormActivate();
}

void TMainForm::FormPaint(QPainter& painter) {
    // The board picture persists in the drawing surface: the core paints it
    // when the board changes, the paint event only shows it.
    painter.drawImage(0, 0, m_surface->image());
    setEditorMargins();
}

bool TMainForm::FormCloseQuery() {
    // A save that fails here keeps the window open without a further message.
    return askToSaveChanges(SaveErrors::Silent);
}

void TMainForm::FormKeyDown(int key) {
    simulator().FormKeyDown(key);
}

void TMainForm::FormKeyUp(int) {
    simulator().FormKeyUp();
}

void TMainForm::FormMouseDown(Qt::MouseButton button, QPoint position,
                              Qt::KeyboardModifiers modifiers) {
    if (m_pickingContact && m_analyser != nullptr) {
        // The analyser's pick mode takes this click instead of the board editor.
        if (const auto point = boardEditor().contactAt(position.x(), position.y())) {
            const Board& board = boardSimulation().board();
            m_analyser->contactPicked({watchLaneName(board, *point), *point});
        }
        return;
    }
    if (button == Qt::LeftButton && (modifiers & Qt::ShiftModifier) != 0) {
        m_movingOnBoard = m_session->boardMoveStart(position.x(), position.y());
        showUndoTarget();
        return;
    }
    m_session->boardMouseDown(editorButton(button), position.x(), position.y(), currentTool());
    showUndoTarget();
    emit boardMouseDown(button, position);
}

void TMainForm::FormMouseUp(QPoint position) {
    if (!m_movingOnBoard) return;
    m_movingOnBoard = false;
    m_session->boardMoveEnd(position.x(), position.y());
    showUndoTarget();
}

void TMainForm::editorUsed() {
    if (m_session->undoTarget() == UndoTarget::Program) return;
    m_session->programEditorUsed();
    showUndoTarget();
}

void TMainForm::showUndoTarget() {
    const std::string& notice = m_session->boardNotice();
    const QString undo = QString::fromStdString(m_session->undoCaption());
    showHint(notice.empty() ? undo : QString::fromStdString(notice));
    if (QAction* item = menuItem(QStringLiteral("EditUndo"))) item->setToolTip(undo);
}

bool TMainForm::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::StatusTip: showHint(static_cast<QStatusTipEvent*>(event)->tip()); return true;
    case QEvent::WindowActivate: {
        const bool handled = QMainWindow::event(event);
        FormActivate();
        return handled;
    }
    default: return QMainWindow::event(event);
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placed) return;
    m_placed = true;
    // The frame with its title bar, not the client area, goes to (6, 8). A
    // window system may learn the frame's size only once the window is on
    // screen, so the frame position is asked for as such rather than derived.
    // Asked for here, showing the window would set the geometry again as that
    // of the client area; so it is asked for once the window is shown.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QWindow* window = windowHandle()) window->setFramePosition(kFramePosition);
        },
        Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        // A run that lets the window handle events would go on after the
        // window has gone: ask it to end so the application can quit.
        if (runActive() != 0) simulator().StopButtonClick();
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------
// Shell helpers

bool TMainForm::askToSaveChanges(SaveErrors errors) {
    m_promptSaveErrors = errors;
    const bool goOn = m_session->askToSaveChanges();
    m_promptSaveErrors = SaveErrors::Report;
    return goOn;
}

void TMainForm::setWindowCaption(const QString& name) {
    setWindowTitle(
        QStringLiteral("%1 - %2").arg(QFileInfo(name).fileName(), QString::fromLatin1(kTitle)));
    programFileName = name;
}

void TMainForm::setEditorMargins() {
    m_richEdit->setTextMargins(6, 6);
}

void TMainForm::showHint(const QString& hint) {
    m_statusBar->showMessage(hint);
}

QAction* TMainForm::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

void TMainForm::setKeypadButtonLatched(int key, bool latched) {
    if (key < 0 || key >= 16) return;
    QToolButton* button = m_keypadButtons[static_cast<std::size_t>(key)];
    button->setAutoRaise(latched);
    // Flat alone reads as a missing key: a latched one is drawn pressed in,
    // with a marked face.
    button->setStyleSheet(latched
                              ? QStringLiteral("QToolButton { border: 2px inset rgb(96, 96, 96); "
                                               "background-color: rgb(255, 214, 102); "
                                               "font-weight: bold; }")
                              : QString());
}

void TMainForm::showKeypadLatches() {
    const KeypadLatches latched = m_session->keypadLatches();
    for (std::size_t key = 0; key < latched.size(); ++key)
        setKeypadButtonLatched(static_cast<int>(key), latched[key]);
}

void TMainForm::showOptions(const OptionsView& view) {
    for (std::size_t i = 0; i < kOptionsItems.size(); ++i)
        menuItem(QString::fromLatin1(kOptionsItems[i].name))->setChecked(view.checked[i]);
    m_labelSyn->setText(QString::fromLatin1(view.busMode));
}

/// The window's side of its session: the file dialogs behind the save prompts
/// and the controls that show the keypad latches and the Options menu.
class TMainForm::SessionSide : public SessionHost {
  public:
    explicit SessionSide(TMainForm& form) : m_form(form) {}
    SaveResult saveProgram() override { return m_form.saveProgram(m_form.m_promptSaveErrors); }
    SaveResult saveScheme() override { return m_form.saveScheme(); }
    void showKeypadLatches(const KeypadLatches& latched) override {
        for (std::size_t key = 0; key < latched.size(); ++key)
            m_form.setKeypadButtonLatched(static_cast<int>(key), latched[key]);
    }
    void showOptions(const OptionsView& view) override { m_form.showOptions(view); }

  private:
    TMainForm& m_form;
};

// ---------------------------------------------------------------------------
// File commands

QString TMainForm::chooseOpenFile(FileDialogState& dialog) {
    QFileDialog box(this);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setNameFilter(qtNameFilter(dialog.filter));
    box.setDefaultSuffix(dialog.defaultExt);
    box.setDirectory(dialog.initialDir);
    if (!dialog.fileName.isEmpty()) box.selectFile(dialog.fileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return {};
    return box.selectedFiles().constFirst();
}

QString TMainForm::chooseSaveFile(FileDialogState& dialog) {
    QFileDialog box(this);
    box.setAcceptMode(QFileDialog::AcceptSave); // asks before replacing a file
    box.setFileMode(QFileDialog::AnyFile);
    box.setNameFilter(qtNameFilter(dialog.filter));
    box.setDefaultSuffix(dialog.defaultExt);
    box.setDirectory(dialog.initialDir);
    if (!dialog.fileName.isEmpty()) box.selectFile(dialog.fileName);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return {};
    return box.selectedFiles().constFirst();
}

bool TMainForm::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}

TMainForm::SaveResult TMainForm::saveScheme() {
    if (runActive() != 0) return SaveResult::Cancelled;
    const QString path = chooseSaveFile(m_dialogs.SaveSchemaDialog);
    if (path.isEmpty()) return SaveResult::Cancelled;
    handOverFolder(m_dialogs, FileEvent::SchemeSave, path);
    emit fileUsed(FileEvent::SchemeSave, path);
    return m_session->saveScheme(path.toStdString()) == 0 ? SaveResult::Saved : SaveResult::Failed;
}

bool TMainForm::writeEditorTo(const QString& path, SaveErrors errors) {
    QString error;
    if (!writeProgramFile(path, m_programEditor->lines(), error)) {
        if (errors == SaveErrors::Report) m_host->errorBox(QString::fromLatin1(kTitle), error);
        return false;
    }
    return true;
}

TMainForm::SaveResult TMainForm::saveProgram(SaveErrors errors) {
    if (programFileName == QLatin1String(kUntitled)) return saveProgramAs(errors);
    if (!writeEditorTo(programFileName, errors)) return SaveResult::Failed;
    m_programEditor->setModified(false);
    return SaveResult::Saved;
}

TMainForm::SaveResult TMainForm::saveProgramAs(SaveErrors errors) {
    const QString path = chooseSaveFile(m_dialogs.SaveDialog);
    if (path.isEmpty()) return SaveResult::Cancelled;
    if (!writeEditorTo(path, errors)) return SaveResult::Failed;
    setWindowCaption(path);
    m_programEditor->setModified(false);
    handOverFolder(m_dialogs, FileEvent::ProgramSaveAs, path);
    emit fileUsed(FileEvent::ProgramSaveAs, path);
    return SaveResult::Saved;
}

QString TMainForm::programFile() const {
    return programFileName == QLatin1String(kUntitled) ? QString() : programFileName;
}

void TMainForm::FileNewClick() {
    if (runActive() != 0) return;
    if (!askToSaveChanges()) return;
    setWindowCaption(QString::fromLatin1(kUntitled));
    m_programEditor->setLines({});
    m_programEditor->setModified(false);
    m_programEditor->setReadOnly(false);
    m_programEditor->resetTextColor();
    setEditorMargins();
}

void TMainForm::FileOpenClick() {
    openChosenProgram(ProgramOpenCommand::Open);
}

void TMainForm::openExample() {
    openChosenProgram(ProgramOpenCommand::OpenExample);
}

void TMainForm::openChosenProgram(ProgramOpenCommand command) {
    if (runActive() != 0) return;
    if (!askToSaveChanges()) return;
    // A Yes at the prompts saves and hands its folder on, so where the dialog
    // starts is decided only now.
    const std::string examples = QFile::encodeName(examplesFolder()).toStdString();
    FileDialogState dialog = m_dialogs.OpenDialog;
    const std::string start =
        programOpenFolder(command, QFile::encodeName(dialog.initialDir).toStdString(), examples);
    if (start != QFile::encodeName(dialog.initialDir).toStdString()) {
        dialog.initialDir = QFile::decodeName(start.c_str());
        dialog.fileName.clear();
    }
    const QString path = chooseOpenFile(dialog);
    if (path.isEmpty() || !loadProgramFile(path)) return;
    const std::string board =
        boardWithProgram(command, QFile::encodeName(path).toStdString(), examples);
    if (!board.empty()) loadBoardOfProgram(QFile::decodeName(board.c_str()));
}

void TMainForm::openProgram(const QString& path, const QString& scheme) {
    if (runActive() != 0) return;
    if (!askToSaveChanges()) return;
    if (loadProgramFile(path) && !scheme.isEmpty()) loadBoardOfProgram(scheme);
}

void TMainForm::loadBoardOfProgram(const QString& scheme) {
    // The board was offered for saving with the program: no second prompt.
    handOverFolder(m_dialogs, FileEvent::SchemeLoad, scheme);
    if (m_session->loadScheme(scheme.toStdString()) == 0)
        emit fileUsed(FileEvent::SchemeLoad, scheme);
}

bool TMainForm::loadProgramFile(const QString& path) {
    QStringList lines;
    QString error;
    if (!readProgramFile(path, lines, error)) {
        m_host->errorBox(QString::fromLatin1(kTitle), error);
        return false;
    }
    m_programEditor->setLines(lines);
    setWindowCaption(path);
    m_programEditor->setFocus();
    m_programEditor->setModified(false);
    m_programEditor->setReadOnly(false);
    handOverFolder(m_dialogs, FileEvent::ProgramOpen, path);
    m_programEditor->resetTextColor();
    setEditorMargins();
    m_programEditor->setModified(false);
    emit fileUsed(FileEvent::ProgramOpen, path);
    return true;
}

void TMainForm::FileSaveClick() {
    if (runActive() != 0) return;
    saveProgram();
}

void TMainForm::FileSaveAsClick() {
    if (runActive() != 0) return;
    saveProgramAs();
}

void TMainForm::printProgram(QPrinter& printer) {
    printer.setDocName(programFileName);
    // The editor's font is sized in screen pixels, which at a printer's
    // resolution make text about a point high. A copy of the text, with its
    // colours and bold, is printed in the same font at its size in points.
    const std::unique_ptr<QTextDocument> copy(m_richEdit->document()->clone());
    QFont font = m_richEdit->font();
    if (font.pixelSize() > 0) {
        font.setPointSizeF(font.pixelSize() * 72.0 / m_richEdit->logicalDpiY());
    }
    copy->setDefaultFont(font);
    copy->print(&printer);
}

void TMainForm::FilePrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    if (choosePrinter(printer)) printProgram(printer);
}

void TMainForm::FileExitClick() {
    if (runActive() != 0) return;
    close();
}

// ---------------------------------------------------------------------------
// Edit menu

// A read-only editor (a program runs or waits between steps) takes no edits.

void TMainForm::EditUndoClick() {
    m_session->undo();
    showUndoTarget();
}
void TMainForm::EditCutClick() {
    if (!m_richEdit->isReadOnly()) m_richEdit->cut();
}
void TMainForm::EditCopyClick() {
    m_richEdit->copy();
}
void TMainForm::EditPasteClick() {
    if (!m_richEdit->isReadOnly()) m_richEdit->paste();
}

// ---------------------------------------------------------------------------
// Options menu

void TMainForm::OptionsSynchrClick() {
    optionsClick(OptionsItem::Synchr);
}
void TMainForm::OptionsAsynchrClick() {
    optionsClick(OptionsItem::Asynchr);
}
void TMainForm::OptionsINTlevelClick() {
    optionsClick(OptionsItem::INTlevel);
}
void TMainForm::OptionsINTchangeClick() {
    optionsClick(OptionsItem::INTchange);
}
void TMainForm::OptionsMicroClick() {
    optionsClick(OptionsItem::Micro);
}
void TMainForm::OptionsSpeedClick() {
    optionsClick(OptionsItem::Speed);
}
void TMainForm::OptionsTwoClickClick() {
    optionsClick(OptionsItem::TwoClick);
}

void TMainForm::optionsClick(OptionsItem item) {
    m_session->optionsClick(item);
}

// Tools menu

void TMainForm::ToolsCheckTestsClick() {
    if (runActive() != 0) return;
    if (m_assignmentDialog.initialDir.isEmpty()) {
        const QDir assignments(examplesFolder() + QStringLiteral("/assignments"));
        m_assignmentDialog.initialDir =
            assignments.exists() ? assignments.absolutePath() : examplesFolder();
    }
    const QString path = chooseOpenFile(m_assignmentDialog);
    if (path.isEmpty()) return;
    m_assignmentDialog.initialDir = QFileInfo(path).absolutePath();
    TestCheckDialog* dialog =
        openTestCheck(this, host(), programEditor(), boardSimulation().board(), path);
    if (dialog != nullptr)
        connect(dialog, &TestCheckDialog::rowChosen, this, &TMainForm::selectProgramRow);
}

void TMainForm::selectProgramRow(int row) {
    if (row < 0 || row >= m_programEditor->rowCount()) return;
    int start = 0;
    for (int r = 0; r < row; ++r)
        start += editorLength(m_programEditor->rowText(r)) + 2;
    m_programEditor->select(start, editorLength(m_programEditor->rowText(row)));
    activateWindow();
    m_programEditor->setFocus();
}

void TMainForm::ToolsClearBoardClick() {
    m_session->clearBoard();
    showUndoTarget();
}

void TMainForm::ToolsBusAnalyserClick() {
    if (m_analyser == nullptr) {
        m_recorder = std::make_unique<BusRecorder>();
        BusAnalyserWindow::Hooks hooks;
        hooks.rowText = [this](int row) {
            // The analyser's texts are Latin-1, like every other text of the core.
            return row < m_programEditor->rowCount() ? latin1Row(m_programEditor->rowText(row))
                                                     : std::string();
        };
        hooks.selectRow = [this](int row) {
            if (row >= m_programEditor->rowCount()) return;
            int start = 0;
            for (int r = 0; r < row; ++r)
                start += editorLength(m_programEditor->rowText(r)) + 2;
            m_programEditor->select(start, editorLength(m_programEditor->rowText(row)));
        };
        hooks.pickContact = [this](bool on) { m_pickingContact = on; };
        m_analyser = new BusAnalyserWindow(simulator(), *m_recorder, std::move(hooks), this);
    }
    m_analyser->setRecording(true);
    m_analyser->show();
    m_analyser->raise();
    m_analyser->activateWindow();
}

void TMainForm::HelpAboutClick() {
    TForm2 about(this);
    about.exec();
}

// ---------------------------------------------------------------------------
// Commands of other subsystems

void TMainForm::SyntaxButtonClick() {
    m_session->SyntaxButtonClick();
}
void TMainForm::ResetButtonClick() {
    m_session->ResetButtonClick();
}
void TMainForm::RunButtonClick() {
    m_session->RunButtonClick();
}
void TMainForm::StepButtonClick() {
    m_session->StepButtonClick();
}
void TMainForm::StopButtonClick() {
    simulator().StopButtonClick();
}
void TMainForm::BreakButtonClick() {
    simulator().BreakButtonClick();
}
void TMainForm::ClearBreakButtonClick() {
    simulator().ClearBreakButtonClick();
}
void TMainForm::ClearBreakAllButtonClick() {
    simulator().ClearBreakAllButtonClick();
}
void TMainForm::ButtonUpClick() {
    simulator().ButtonUpClick();
}
void TMainForm::ButtonDownClick() {
    simulator().ButtonDownClick();
}
void TMainForm::TimerTimer() {
    m_session->TimerTimer();
    emit timerTick();
}

// ---------------------------------------------------------------------------
// Board palette and scheme commands

void TMainForm::ButtonFarbaClick() {
    // Nothing to store: a wire click reads the colour of the button that is down.
}

void TMainForm::Button74XXClick() {
    m_session->chipButtonClick();
}

void TMainForm::ButtonKresliClick() {
    m_session->refresh();
}

void TMainForm::ButtonOpenSchemeClick() {
    openScheme(QString());
}

void TMainForm::openScheme(const QString& chosen) {
    // Loading replaces the board, so a changed board is offered for saving first.
    if (!m_session->mayLoadScheme()) return;
    const QString path = chosen.isEmpty() ? chooseOpenFile(m_dialogs.OpenSchemaDialog) : chosen;
    if (path.isEmpty()) return;
    handOverFolder(m_dialogs, FileEvent::SchemeLoad, path);
    if (m_session->loadScheme(path.toStdString()) == 0) emit fileUsed(FileEvent::SchemeLoad, path);
}

void TMainForm::ButtonSaveSchemeClick() {
    saveScheme();
}

} // namespace velkor
