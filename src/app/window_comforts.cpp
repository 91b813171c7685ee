/*
 * Adds everyday comforts to the main form: syntax colouring, row numbers, remembered dialog
 * folders, recent program and scheme lists, run-command shortcuts, redo keys and board exports,
 * all kept in the given QSettings. The constructor reads the settings, restores folders and recent
 * programs, and builds the Tools menu and shortcuts. It then listens to the form's fileUsed signal
 * and filters every event of the application. remember updates folders and recent lists on each
 * file event and writes the program list back through storeRecentPrograms. The event filter reads
 * the enabled state of the form's tool buttons to tell whether a program runs, and then holds back
 * every shortcut but Stop.
 */
#include "app/window_comforts.h"

#include "app/board_picture.h"
#include "app/instruction_set_window.h"
#include "app/main_form.h"
#include "app/qt_program_editor.h"
#include "app/syntax_highlighter.h"
#include "app/tools_menu.h"
#include "board/wiring_list.h"
#include "editor/board_editor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>

namespace velkor {

namespace {

// Paths are kept in settings as QStrings. kRecentBoardsKey is a parallel list, while the in-memory
// RecentPrograms holds file-name-encoded std::strings.
constexpr const char* kRecentProgramsKey = "recent/programs";
// The board each recent program comes back with, in the order of its list; empty for none.
constexpr const char* kRecentBoardsKey = "recent/programBoards";
constexpr const char* kRecentSchemesKey = "recent/schemes";
constexpr const char* kProgramFolderKey = "folders/programs";
constexpr const char* kSchemeFolderKey = "folders/schemes";
constexpr const char* kSyntaxColoursKey = "editor/syntaxColours";
constexpr const char* kRowNumbersKey = "editor/rowNumbers";

// The run commands of the tool bar with their keys. Stop's key is the one key
// that acts while a program runs.
struct CommandKey {
    const char* button;
    const char* caption;
    QKeyCombination key;
};
// Each entry becomes a Tools action named "Tools" plus the button name. The aboutToShow handler
// strips those five letters to find the button again, so the prefix and the button names must stay
// in step.
const CommandKey kCommandKeys[] = {
    {"SyntaxButton", "Syntax", QKeyCombination(Qt::Key_F9)},
    {"ResetButton", "Reset", QKeyCombination(Qt::ControlModifier, Qt::Key_F2)},
    {"RunButton", "Run", QKeyCombination(Qt::Key_F5)},
    {"StepButton", "Step", QKeyCombination(Qt::Key_F8)},
    {"StopButton", "Stop", QKeyCombination(Qt::ShiftModifier, Qt::Key_F5)},
    {"BreakButton", "Set breakpoint", QKeyCombination(Qt::Key_F2)},
    {"ClearBreakButton", "Clear breakpoint", QKeyCombination(Qt::ShiftModifier, Qt::Key_F2)},
};
// Must equal the Stop entry of kCommandKeys. While a program runs, the event filter lets only this
// combination through.
const QKeyCombination kStopKey(Qt::ShiftModifier, Qt::Key_F5);

// Standard keys of the File menu and Undo.
struct MenuKey {
    const char* action;
    QKeySequence::StandardKey key;
};
// Applied only to actions the form already has under these object names. A name not found is
// skipped.
const MenuKey kMenuKeys[] = {
    {"FileNew", QKeySequence::New},   {"FileOpen", QKeySequence::Open},
    {"FileSave", QKeySequence::Save}, {"FilePrint", QKeySequence::Print},
    {"EditUndo", QKeySequence::Undo},
};

// Falls back to the home folder when the platform reports no documents location.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

WindowComforts::WindowComforts(TMainForm& form, QSettings& settings)
    : QObject(&form), m_form(form), m_settings(settings) {
    // QSyntaxHighlighter takes the document as its parent. Colouring defaults to on when nothing
    // is saved.
    m_highlighter = new SyntaxHighlighter(form.richEdit().document());
    m_highlighter->setEnabled(m_settings.value(kSyntaxColoursKey, true).toBool());
    // Off unless chosen: the editor then looks as the fixed window has it.
    form.richEdit().setRowNumbersVisible(m_settings.value(kRowNumbersKey, false).toBool());
    restoreFolders();
    const QStringList programs = m_settings.value(kRecentProgramsKey).toStringList();
    const QStringList boards = m_settings.value(kRecentBoardsKey).toStringList();
    std::vector<RecentProgram> recent;
    // Boards are matched to programs by position. A program beyond the end of the board list gets
    // an empty board; for example, three programs and two boards leave the third program without
    // one.
    for (qsizetype i = 0; i < programs.size(); ++i)
        recent.push_back(
            {QFile::encodeName(programs[i]).toStdString(),
             i < boards.size() ? QFile::encodeName(boards[i]).toStdString() : std::string()});
    m_recentPrograms = RecentPrograms(kRecentCount, std::move(recent));
    buildToolsMenu();
    addShortcuts();
    connect(&form, &TMainForm::fileUsed, this, &WindowComforts::remember);
    // Installed on the application, the filter sees ShortcutOverride for every widget. The
    // destructor removes it again.
    qApp->installEventFilter(this);
}

WindowComforts::~WindowComforts() {
    qApp->removeEventFilter(this);
}

void WindowComforts::restoreFolders() {
    // The folders last used, kept across starts; the first time, the open
    // dialogs start in the examples of an installed window and everything else
    // in the user's documents, never in the folder of the executable.
    FileDialogs& d = m_form.dialogs();
    const StartFolders installed =
        startFolders(QCoreApplication::applicationDirPath(),
                     QStringLiteral(VELKOR_EXAMPLES_FROM_BINDIR), documentsFolder());
    // An open folder equal to the executable's folder counts as not installed, and the open
    // dialogs then start in the documents folder.
    const bool isInstalled = installed.open != QCoreApplication::applicationDirPath();
    const QString openStart = isInstalled ? installed.open : documentsFolder();
    const QString programs = m_settings.value(kProgramFolderKey).toString();
    const QString schemes = m_settings.value(kSchemeFolderKey).toString();
    // A saved folder wins over both defaults. Program and scheme dialogs keep separate folders,
    // and the save dialogs never start in the examples.
    d.OpenDialog.initialDir = programs.isEmpty() ? openStart : programs;
    d.SaveDialog.initialDir = programs.isEmpty() ? documentsFolder() : programs;
    d.OpenSchemaDialog.initialDir = schemes.isEmpty() ? openStart : schemes;
    d.SaveSchemaDialog.initialDir = schemes.isEmpty() ? documentsFolder() : schemes;
}

// Only ProgramOpen and ProgramSaveAs count as program events; every other event stores its folder
// under the scheme key. A scheme is recorded twice. It goes beside the current program in
// m_recentPrograms, with an empty program path when none is open. It also goes into the plain
// scheme list, which moves it to the front, drops duplicates and is cut to kRecentCount; a ninth
// distinct scheme pushes out the oldest.
void WindowComforts::remember(FileEvent event, const QString& path) {
    const bool program = event == FileEvent::ProgramOpen || event == FileEvent::ProgramSaveAs;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_settings.setValue(program ? kProgramFolderKey : kSchemeFolderKey,
                        QFileInfo(absolute).absolutePath());
    // RecentPrograms works on encoded std::string paths, matching what the constructor loads.
    const std::string file = QFile::encodeName(absolute).toStdString();
    switch (event) {
    case FileEvent::ProgramOpen: m_recentPrograms.programOpened(file); break;
    case FileEvent::ProgramSaveAs: m_recentPrograms.programSavedAs(file); break;
    case FileEvent::SchemeSave:
    case FileEvent::SchemeLoad: {
        const QString open = m_form.programFile();
        const QString program = open.isEmpty() ? QString() : QFileInfo(open).absoluteFilePath();
        m_recentPrograms.schemeUsed(QFile::encodeName(program).toStdString(), file);
        QStringList schemes = m_settings.value(kRecentSchemesKey).toStringList();
        schemes.removeAll(absolute);
        schemes.prepend(absolute);
        while (schemes.size() > kRecentCount)
            schemes.removeLast();
        m_settings.setValue(kRecentSchemesKey, schemes);
        break;
    }
    }
    // Both program lists are written back after every event, so the settings follow whatever the
    // RecentPrograms calls changed.
    storeRecentPrograms();
}

void WindowComforts::storeRecentPrograms() {
    QStringList programs;
    QStringList boards;
    for (const RecentProgram& entry : m_recentPrograms.entries()) {
        programs.append(QFile::decodeName(entry.program.c_str()));
        boards.append(QFile::decodeName(entry.scheme.c_str()));
    }
    m_settings.setValue(kRecentProgramsKey, programs);
    m_settings.setValue(kRecentBoardsKey, boards);
}

// Only the program paths; their boards are left out.
QStringList WindowComforts::recentPrograms() const {
    QStringList programs;
    for (const RecentProgram& entry : m_recentPrograms.entries())
        programs.append(QFile::decodeName(entry.program.c_str()));
    return programs;
}

// Read from the settings on each call, since no copy of this list is kept in memory.
QStringList WindowComforts::recentSchemes() const {
    return m_settings.value(kRecentSchemesKey).toStringList();
}

void WindowComforts::buildToolsMenu() {
    QMenu* tools = toolsMenuGroup(m_form);

    QMenu* commands = tools->addMenu(tr("Run commands"));
    commands->setObjectName(QStringLiteral("ToolsRunCommands"));
    for (const CommandKey& c : kCommandKeys) {
        QAction* action = commands->addAction(tr(c.caption));
        action->setObjectName(QStringLiteral("Tools%1").arg(QLatin1String(c.button)));
        action->setShortcut(QKeySequence(c.key));
        // WindowShortcut limits the key to the main window, so it does not fire while another
        // top-level window is active.
        action->setShortcutContext(Qt::WindowShortcut);
        auto* button = m_form.findChild<QToolButton*>(QLatin1String(c.button));
        // The tooltip names the key; the status line keeps the hint as it is.
        if (button != nullptr)
            button->setToolTip(QStringLiteral("%1 (%2)").arg(
                button->statusTip(), action->shortcut().toString(QKeySequence::NativeText)));
        // The action only forwards to the button, so the button's own handler and enabled state
        // decide what happens. A missing button leaves the action inert.
        connect(action, &QAction::triggered, this, [button] {
            if (button != nullptr) button->click(); // does nothing while disabled
        });
        // The shortcut must reach the window also while the menu is closed.
        m_form.addAction(action);
    }
    // Menu entries follow the buttons' enabled state each time the submenu opens, and mid(5)
    // removes the "Tools" prefix. The state set here lasts until the next opening, and Qt does not
    // fire the shortcut of a disabled action.
    connect(commands, &QMenu::aboutToShow, this, [this, commands] {
        for (QAction* action : commands->actions()) {
            auto* button = m_form.findChild<QToolButton*>(action->objectName().mid(5));
            action->setEnabled(button != nullptr && button->isEnabled());
        }
    });

    // The check mark starts from the highlighter, which the constructor set from the settings.
    // Toggling applies at once and is saved.
    QAction* colours = tools->addAction(tr("Syntax colours"));
    colours->setObjectName(QStringLiteral("ToolsSyntaxColours"));
    colours->setCheckable(true);
    colours->setChecked(m_highlighter->isEnabled());
    connect(colours, &QAction::toggled, this, [this](bool on) {
        m_highlighter->setEnabled(on);
        m_settings.setValue(kSyntaxColoursKey, on);
    });
    QAction* rowNumbers = tools->addAction(tr("Row numbers"));
    rowNumbers->setObjectName(QStringLiteral("ToolsRowNumbers"));
    rowNumbers->setCheckable(true);
    rowNumbers->setChecked(m_form.richEdit().rowNumbersVisible());
    connect(rowNumbers, &QAction::toggled, this, [this](bool on) {
        m_form.richEdit().setRowNumbersVisible(on);
        m_settings.setValue(kRowNumbersKey, on);
    });

    QAction* instructions = tools->addAction(tr("Instruction set"));
    instructions->setObjectName(QStringLiteral("ToolsInstructionSet"));
    connect(instructions, &QAction::triggered, this, [this] {
        // Created on first use as a child of the form. The QPointer goes null if that window is
        // deleted, and a later choice then makes a new one.
        if (m_instructions == nullptr) m_instructions = new InstructionSetWindow(&m_form);
        m_instructions->show();
        m_instructions->raise();
    });
    QAction* example = tools->addAction(tr("Open example..."));
    example->setObjectName(QStringLiteral("ToolsOpenExample"));
    connect(example, &QAction::triggered, this, &WindowComforts::openExample);

    QMenu* programs = tools->addMenu(tr("Recent programs"));
    programs->setObjectName(QStringLiteral("ToolsRecentPrograms"));
    // The recent menus are rebuilt each time they open, so they show the current lists.
    connect(programs, &QMenu::aboutToShow, this,
            [this, programs] { fillRecentPrograms(programs); });
    QMenu* schemes = tools->addMenu(tr("Recent schemes"));
    schemes->setObjectName(QStringLiteral("ToolsRecentSchemes"));
    connect(schemes, &QMenu::aboutToShow, this, [this, schemes] { fillRecentSchemes(schemes); });

    tools->addSeparator();
    QAction* picture = tools->addAction(tr("Save board picture..."));
    picture->setObjectName(QStringLiteral("ToolsSaveBoardPicture"));
    connect(picture, &QAction::triggered, this, &WindowComforts::saveBoardPicture);
    QAction* print = tools->addAction(tr("Print board..."));
    print->setObjectName(QStringLiteral("ToolsPrintBoard"));
    connect(print, &QAction::triggered, this, &WindowComforts::printBoard);
    QAction* wiring = tools->addAction(tr("Save wiring list..."));
    wiring->setObjectName(QStringLiteral("ToolsSaveWiringList"));
    connect(wiring, &QAction::triggered, this, &WindowComforts::saveWiringList);
}

void WindowComforts::fillRecentPrograms(QMenu* menu) {
    // Old actions are cleared first. Each entry opens its program together with its remembered
    // board, and an empty list shows one disabled "(none)" item.
    menu->clear();
    for (const RecentProgram& entry : m_recentPrograms.entries()) {
        const QString program = QFile::decodeName(entry.program.c_str());
        const QString board = QFile::decodeName(entry.scheme.c_str());
        QAction* action = menu->addAction(QFile::decodeName(recentProgramText(entry).c_str()));
        // With a board, the hint shows both paths as "program + board".
        const QString where = board.isEmpty() ? program : program + QStringLiteral(" + ") + board;
        action->setToolTip(where);
        action->setStatusTip(where);
        connect(action, &QAction::triggered, this,
                [this, program, board] { m_form.openProgram(program, board); });
    }
    if (m_recentPrograms.entries().empty()) menu->addAction(tr("(none)"))->setEnabled(false);
}

void WindowComforts::fillRecentSchemes(QMenu* menu) {
    menu->clear();
    const QStringList files = m_settings.value(kRecentSchemesKey).toStringList();
    for (const QString& file : files) {
        QAction* action = menu->addAction(QFileInfo(file).fileName());
        action->setToolTip(file);
        action->setStatusTip(file);
        connect(action, &QAction::triggered, this, [this, file] { m_form.openScheme(file); });
    }
    if (files.isEmpty()) menu->addAction(tr("(none)"))->setEnabled(false);
}

void WindowComforts::addShortcuts() {
    for (const MenuKey& k : kMenuKeys)
        if (auto* action = m_form.findChild<QAction*>(QLatin1String(k.action)))
            action->setShortcut(k.key);
    // Redo on what Undo acts on; typed into the editor, the editor hands
    // these keys to the session itself.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        // Both key sequences get their own QShortcut on the form. Each redoes on the session and
        // then calls showUndoTarget.
        auto* redo = new QShortcut(keys, &m_form);
        connect(redo, &QShortcut::activated, this, [this] {
            m_form.session().redo();
            m_form.showUndoTarget();
        });
    }
}

// Infers the running state from the buttons alone: Stop enabled while Run and Step are disabled. A
// missing button counts as disabled.
bool WindowComforts::programRunning() const {
    // A Run, or a wait inside a Run or a Step: only Stop is enabled then.
    auto enabled = [this](const char* name) {
        auto* button = m_form.findChild<QToolButton*>(QLatin1String(name));
        return button != nullptr && button->isEnabled();
    };
    return enabled("StopButton") && !enabled("RunButton") && !enabled("StepButton");
}

bool WindowComforts::eventFilter(QObject* watched, QEvent* event) {
    // While a program runs, every key is the program's (kpr and key see it):
    // shortcuts stand back, except Stop's.
    if (event->type() == QEvent::ShortcutOverride && programRunning()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Compared with modifiers included, so plain F5 is held back while Shift+F5 still reaches
        // Stop.
        if (key->keyCombination() != kStopKey) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowComforts::openExample() {
    m_form.openExample();
}

// Passes the form's current drawing-surface image and board simulation, with the path unchanged.
bool WindowComforts::saveBoardPictureTo(const QString& path) {
    return velkor::saveBoardPicture(path, m_form.drawingSurface().image(),
                                    m_form.boardSimulation());
}

void WindowComforts::saveBoardPicture() {
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        &m_form, tr("Save board picture"), m_form.dialogs().SaveSchemaDialog.initialDir,
        tr("PNG picture (*.png);;SVG drawing (*.svg)"), &filter);
    if (path.isEmpty()) return;
    QString target = path;
    // A name without a suffix gets one from the chosen filter: a filter containing "svg" gives
    // .svg, any other gives .png. Example: "board" with the SVG filter becomes "board.svg", while
    // "board.jpg" is kept as typed.
    if (QFileInfo(target).suffix().isEmpty())
        target += filter.contains(QStringLiteral("svg")) ? QStringLiteral(".svg")
                                                         : QStringLiteral(".png");
    if (!saveBoardPictureTo(target))
        m_form.host().errorBox(QString::fromLatin1(TMainForm::kTitle),
                               tr("The board picture could not be written to %1.").arg(target));
}

bool WindowComforts::saveWiringListTo(const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string csv = wiringListCsv(m_form.boardSimulation().board());
    // The CSV bytes are read as Latin-1 and written as UTF-8, so each byte above 127 becomes two
    // bytes in the file.
    file.write(QString::fromLatin1(csv.data(), static_cast<qsizetype>(csv.size())).toUtf8());
    return file.commit();
}

void WindowComforts::saveWiringList() {
    // Starts in the scheme save folder, like the board picture, and adds no suffix of its own.
    const QString path = QFileDialog::getSaveFileName(&m_form, tr("Save wiring list"),
                                                      m_form.dialogs().SaveSchemaDialog.initialDir,
                                                      tr("CSV list (*.csv);;Text (*.txt)"));
    if (path.isEmpty()) return;
    if (!saveWiringListTo(path))
        m_form.host().errorBox(QString::fromLatin1(TMainForm::kTitle),
                               tr("The wiring list could not be written to %1.").arg(path));
}

void WindowComforts::printBoard() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog, so landscape is offered as the default and the user can still change
    // it.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, &m_form);
    if (dialog.exec() != QDialog::Accepted) return;
    velkor::printBoard(printer, m_form.boardSimulation());
}

} // namespace velkor
