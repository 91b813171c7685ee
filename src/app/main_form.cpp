#include "app/main_form.h"

#include "app/about_form.h"
#include "app/tool_icons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTimer>
#include <QToolButton>

namespace velkor {
namespace {

constexpr const char* kUntitled = "Untitled";
constexpr const char* kProgramFilter = "ASM Files (*.asm)|*.asm|Text Files (*.txt)|*.txt";
constexpr const char* kSaveProgramFilter = "ASM files (*.asm)|*.asm|Text Files (*.txt)|*.txt";
constexpr const char* kSynchronousText = "Synchronous bus mode";
constexpr const char* kAsynchronousText = "Asynchronous bus mode";
constexpr int kEditorHelpContext = 400;

using Handler = void (TMainForm::*)();

struct MenuItemRow {
    const char* name; ///< nullptr for a separator
    const char* caption;
    const char* hint;
    int helpContext; ///< 0 for none
    Handler handler;
    bool checkable;
    bool checked;
};

struct MenuRow {
    const char* name;
    const char* caption;
    int helpContext;
    std::initializer_list<MenuItemRow> items;
};

constexpr MenuItemRow kSeparator{nullptr, nullptr, nullptr, 0, nullptr, false, false};

const std::array kMenus{
    MenuRow{
        "FileMenu",
        "&File",
        100,
        {
            {"FileNew", "&New", "Create a new file", 101, &TMainForm::FileNewClick, false, false},
            {"FileOpen", "&Open...", "Open an existing file", 102, &TMainForm::FileOpenClick, false,
             false},
            {"FileSave", "&Save", "Save current file", 103, &TMainForm::FileSaveClick, false,
             false},
            {"FileSaveAs", "Save &As...", "Save current file under a new name", 104,
             &TMainForm::FileSaveAsClick, false, false},
            kSeparator,
            {"FilePrint", "&Print", "Print current file", 105, &TMainForm::FilePrintClick, false,
             false},
            kSeparator,
            {"FileExit", "E&xit", "Exit this application", 106, &TMainForm::FileExitClick, false,
             false},
        }},
    MenuRow{"EditMenu",
            "&Edit",
            200,
            {
                {"EditUndo", "&Undo", "Undo the last action", 201, &TMainForm::EditUndoClick, false,
                 false},
                kSeparator,
                {"EditCut", "Cu&t", "Delete selected item", 202, &TMainForm::EditCutClick, false,
                 false},
                {"EditCopy", "&Copy", "Copy selected item to clipboard", 203,
                 &TMainForm::EditCopyClick, false, false},
                {"EditPaste", "&Paste", "Paste contents of clipboard", 204,
                 &TMainForm::EditPasteClick, false, false},
            }},
    MenuRow{"OptionsMenu",
            "&Options",
            300,
            {
                {"OptionsSynchr", "Synchr.", "Synchronous communication", 301,
                 &TMainForm::OptionsSynchrClick, true, true},
                {"OptionsAsynchr", "Asynchr.", "Asynchronous communication", 302,
                 &TMainForm::OptionsAsynchrClick, true, false},
                kSeparator,
                {"OptionsINTlevel", "INT - level", "Interrupt on level", 303,
                 &TMainForm::OptionsINTlevelClick, true, true},
                {"OptionsINTchange", "INT - change", "Interrupt on change", 304,
                 &TMainForm::OptionsINTchangeClick, true, false},
                kSeparator,
                {"OptionsMicro", "Micro Step", "Enable/disable micro step", 305,
                 &TMainForm::OptionsMicroClick, true, false},
                {"OptionsSpeed", "Speed Up", "Optimalize for speed", 306,
                 &TMainForm::OptionsSpeedClick, true, false},
                kSeparator,
                {"OptionsTwoClick", "Two Click", "Allow two click button control", 307,
                 &TMainForm::OptionsTwoClickClick, true, false},
            }},
    MenuRow{"HelpMenu",
            "&Help",
            0,
            {
                {"HelpAbout", "&About...", "Show program information", 0,
                 &TMainForm::HelpAboutClick, false, false},
            }},
};

struct SpeedButtonRow {
    const char* name;
    int x;
    bool picture;
    ToolPicture icon;
    const char* caption;
    const char* hint;
    Handler handler;
};

const std::array kSpeedButtons{
    SpeedButtonRow{"OpenButton", 8, true, ToolPicture::Open, "", "Open program",
                   &TMainForm::FileOpenClick},
    SpeedButtonRow{"SaveButton", 33, true, ToolPicture::Save, "", "Save program",
                   &TMainForm::FileSaveClick},
    SpeedButtonRow{"PrintButton", 58, true, ToolPicture::Print, "", "Print program",
                   &TMainForm::FilePrintClick},
    SpeedButtonRow{"BreakButton", 105, true, ToolPicture::SetBreak, "", "Set breakpoint",
                   &TMainForm::BreakButtonClick},
    SpeedButtonRow{"ClearBreakButton", 130, true, ToolPicture::ClearBreak, "", "Clear breakpoint",
                   &TMainForm::ClearBreakButtonClick},
    SpeedButtonRow{"ClearBreakAllButton", 155, true, ToolPicture::ClearAllBreaks, "",
                   "Clear all breakpoints", &TMainForm::ClearBreakAllButtonClick},
    SpeedButtonRow{"SyntaxButton", 356, false, ToolPicture::Open, "Syntax", "Syntax check",
                   &TMainForm::SyntaxButtonClick},
    SpeedButtonRow{"ResetButton", 426, false, ToolPicture::Open, "Reset", "CPU reset",
                   &TMainForm::ResetButtonClick},
    SpeedButtonRow{"RunButton", 496, false, ToolPicture::Open, "Run", "Run program",
                   &TMainForm::RunButtonClick},
    SpeedButtonRow{"StepButton", 566, false, ToolPicture::Open, "Step", "Step",
                   &TMainForm::StepButtonClick},
    SpeedButtonRow{"StopButton", 636, false, ToolPicture::Open, "Stop", "Stop program",
                   &TMainForm::StopButtonClick},
};

// Index of each command button in the host's table (CommandButton order).
constexpr std::array<const char*, 5> kCommandButtonNames{"SyntaxButton", "ResetButton", "RunButton",
                                                         "StepButton", "StopButton"};

QFont sansFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont monoFont(int pixels) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixels);
    return font;
}

QFrame* makePanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* makeReadOnlyEdit(QWidget* parent, const QString& name, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    return edit;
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
    m_form.FormMouseDown(event->button(), event->position().toPoint());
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

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), m_cpu(std::make_unique<CpuState>()) {
    setObjectName(QStringLiteral("MainForm"));
    m_client = new ClientArea(*this);
    m_client->setFixedSize(kClientWidth, kClientHeight);
    m_client->setFont(sansFont(11));
    setCentralWidget(m_client);

    m_richEdit = new QTextEdit(m_client);
    m_richEdit->setObjectName(QStringLiteral("RichEdit1"));
    m_richEdit->setGeometry(0, 32, 335, 632);
    m_richEdit->setMinimumSize(335, 480);
    m_richEdit->setAcceptRichText(false);
    m_richEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_richEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setTabChangesFocus(false);
    m_richEdit->setFont(sansFont(16));
    m_richEdit->setProperty("helpContext", kEditorHelpContext);
    m_programEditor = std::make_unique<QtProgramEditor>(*m_richEdit);

    buildMenus();
    buildSpeedBar();
    buildRegisterPanel();
    m_panel3 = makePanel(m_client, "Panel3", QRect(336, 200, 646, 49));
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

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &TMainForm::TimerTimer);

    // The window keeps the size of its client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(6, 8);

    setWindowCaption(QString::fromLatin1(kUntitled));
    FormCreate();
    m_timer->start();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildMenus() {
    for (const MenuRow& menuRow : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(menuRow.caption));
        menu->setObjectName(QString::fromLatin1(menuRow.name));
        if (menuRow.helpContext != 0) {
            menu->menuAction()->setProperty("helpContext", menuRow.helpContext);
        }
        for (const MenuItemRow& row : menuRow.items) {
            if (row.name == nullptr) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromLatin1(row.caption));
            action->setObjectName(QString::fromLatin1(row.name));
            action->setStatusTip(QString::fromLatin1(row.hint));
            if (row.helpContext != 0) action->setProperty("helpContext", row.helpContext);
            action->setCheckable(row.checkable);
            action->setChecked(row.checked);
            const Handler handler = row.handler;
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        }
    }
}

void TMainForm::buildSpeedBar() {
    m_speedBar = makePanel(m_client, "SpeedBar", QRect(0, 0, kClientWidth, 32));
    for (const SpeedButtonRow& row : kSpeedButtons) {
        auto* button = new QToolButton(m_speedBar);
        button->setObjectName(QString::fromLatin1(row.name));
        const QString hint = QString::fromLatin1(row.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setAutoRaise(row.picture);
        if (row.picture) {
            button->setGeometry(row.x, 5, 25, 25);
            button->setIcon(toolIcon(row.icon));
        } else {
            button->setGeometry(row.x, 5, 60, 25);
            button->setText(QString::fromLatin1(row.caption));
            button->setFont(sansFont(13, true));
        }
        const Handler handler = row.handler;
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        for (std::size_t i = 0; i < kCommandButtonNames.size(); ++i) {
            if (qstrcmp(row.name, kCommandButtonNames[i]) == 0) m_commandButtons[i] = button;
        }
    }
}

void TMainForm::buildRegisterPanel() {
    m_panel1 = makePanel(m_client, "Panel1", QRect(336, 32, 646, 169));

    // 16-bit registers: decimal and hexadecimal boxes.
    const std::array<const char*, 3> wide{"PC", "SP", "MP"};
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const int y = 10 + static_cast<int>(i) * 26;
        const QString name = QString::fromLatin1(wide[i]);
        makeLabel(m_panel1, QStringLiteral("Label") + name, name, QRect(8, y + 3, 22, 16));
        makeReadOnlyEdit(m_panel1, QStringLiteral("Edit") + name, QRect(32, y, 52, 21));
        makeReadOnlyEdit(m_panel1, QStringLiteral("Edit") + name + u'h', QRect(88, y, 60, 21));
    }
    // Data registers.
    const std::array<const char*, 4> data{"A", "B", "C", "D"};
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int y = 10 + static_cast<int>(i) * 26;
        const QString name = QString::fromLatin1(data[i]);
        makeLabel(m_panel1, QStringLiteral("Label") + name, name, QRect(162, y + 3, 14, 16));
        makeReadOnlyEdit(m_panel1, QStringLiteral("Edit") + name, QRect(178, y, 40, 21));
        makeReadOnlyEdit(m_panel1, QStringLiteral("Edit") + name + u'h', QRect(222, y, 44, 21));
    }
    // Flags.
    struct Flag {
        const char* label;
        const char* edit;
    };
    const std::array<Flag, 3> flags{Flag{"CY", "EditFCY"}, Flag{"Z", "EditFZ"},
                                    Flag{"IE", "EditFI"}};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const int y = 10 + static_cast<int>(i) * 26;
        makeLabel(m_panel1, QStringLiteral("LabelF") + QString::fromLatin1(flags[i].label),
                  QString::fromLatin1(flags[i].label), QRect(278, y + 3, 18, 16));
        makeReadOnlyEdit(m_panel1, QString::fromLatin1(flags[i].edit), QRect(298, y, 22, 21));
    }

    // The stack window: four rows, the highest address on top.
    auto* stack = new QGroupBox(QStringLiteral("Stack"), m_panel1);
    stack->setObjectName(QStringLiteral("Zasobnik"));
    stack->setGeometry(328, 2, 100, 163);
    for (int row = 0; row < 4; ++row) {
        const int y = 18 + row * 25;
        const QString n = QString::number(row + 1);
        auto* address =
            makeLabel(stack, QStringLiteral("stack") + n, QString(), QRect(4, y + 3, 40, 16));
        address->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        makeReadOnlyEdit(stack, QStringLiteral("EditS") + n, QRect(48, y, 34, 21));
        makeLabel(stack, QStringLiteral("stack") + n + u'p', QString(), QRect(85, y + 3, 10, 16));
    }
    struct Scroll {
        const char* name;
        ToolPicture picture;
        int x;
        Handler handler;
    };
    const std::array<Scroll, 2> scrolls{
        Scroll{"ButtonUp", ToolPicture::Up, 26, &TMainForm::ButtonUpClick},
        Scroll{"ButtonDown", ToolPicture::Down, 52, &TMainForm::ButtonDownClick}};
    for (const Scroll& scroll : scrolls) {
        auto* button = new QToolButton(stack);
        button->setObjectName(QString::fromLatin1(scroll.name));
        button->setGeometry(scroll.x, 120, 22, 22);
        button->setIcon(toolIcon(scroll.picture));
        const Handler handler = scroll.handler;
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    }

    m_display = new QPlainTextEdit(m_panel1);
    m_display->setObjectName(QStringLiteral("Displej1"));
    m_display->setGeometry(432, 4, 210, 161);
    m_display->setReadOnly(true);
    m_display->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_display->setFont(monoFont(13));
}

void TMainForm::buildKeypad() {
    m_panel4 = new QFrame(m_client);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel4->setGeometry(808, 536, 121, 121);
    m_panel4->setFrameShape(QFrame::NoFrame);
    m_panel4->setAutoFillBackground(true);
    QPalette palette = m_panel4->palette();
    palette.setColor(QPalette::Window, QColor(160, 200, 200));
    m_panel4->setPalette(palette);
    // Top row C D E F down to 0 1 2 3, as the keyboard matrix has them.
    for (int key = 0; key < 16; ++key) {
        const int column = key % 4;
        const int row = 3 - key / 4;
        auto* button = new QToolButton(m_panel4);
        const QString digit = QString::number(key, 16).toUpper();
        button->setObjectName(QStringLiteral("Button") + digit);
        button->setText(digit);
        button->setGeometry(column * 32, row * 32, 25, 25);
        connect(button, &QToolButton::pressed, this, [this, key] { emit keypadMouseDown(key); });
        connect(button, &QToolButton::released, this, [this, key] { emit keypadMouseUp(key); });
        connect(button, &QToolButton::clicked, this, [this, key] { emit keypadClick(key); });
        m_keypadButtons[static_cast<std::size_t>(key)] = button;
    }
}

void TMainForm::buildStatusPanel() {
    m_panel2 = makePanel(m_client, "Panel2", QRect(0, 664, kClientWidth, 20));
    m_statusBar = new QStatusBar(m_panel2);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setGeometry(0, 0, 200, 20);
    m_statusBar->setSizeGripEnabled(false);
    m_labelSyn =
        makeLabel(m_panel2, QStringLiteral("Label_syn"), QString(), QRect(208, 4, 180, 14));
    m_microHelp =
        makeLabel(m_panel2, QStringLiteral("MicroHelp"), QString(), QRect(392, 4, 300, 14));
}

// ---------------------------------------------------------------------------
// Window events

void TMainForm::FormCreate() {
    // Hints reach showHint through the status-tip events (see event()).
    const QString ownFolder = QCoreApplication::applicationDirPath();
    m_dialogs.OpenDialog = {QString::fromLatin1(kProgramFilter), QStringLiteral("asm"), ownFolder,
                            QString()};
    m_dialogs.SaveDialog = {QString::fromLatin1(kSaveProgramFilter), QStringLiteral("asm"),
                            ownFolder, QString()};
    m_dialogs.OpenSchemaDialog.initialDir = ownFolder;
    m_dialogs.SaveSchemaDialog.initialDir = ownFolder;
    m_program = CompiledProgram{};
    m_display->clear();
    runActive = 0;
    m_cpu->eitPending = false;
    m_options = Options{};
    m_commandButtons[static_cast<std::size_t>(CommandButton::Stop)]->setEnabled(false);
    m_labelSyn->setText(QString::fromLatin1(kSynchronousText));
    m_cpu->busPhase = 0;
    setEditorMargins();
    // Integration (run control): stackViewBase := 0 in its RunFlags.
    // Integration (board): keypadState and keypadHeldKey := -1.
    // Integration (board editor): currentWireColour := red (255), ButtonRed down.
    // Integration (board): clearBoard(), then buildAndCheckBoard() on the empty board.
    // Integration (run control): ResetCpu(), which also shows the registers.
}

void TMainForm::FormActivate() {
    helpFileName = QStringLiteral("RICHEDIT.HLP");
    m_programEditor->setFocus();
    // Integration (board bus coupling): setBusControl(31); setBusAddress(random
    // 0..65534); setBusData(random 0..254); readBusData() twice, and bit 256 of
    // the second result becomes lastIntLevel of the run-control flags.
}

void TMainForm::FormPaint(QPainter& painter) {
    painter.drawImage(0, 0, m_surface->image());
    // Integration (board rendering): drawBoard() paints into drawingSurface();
    // it runs when the board changes, not here, since the picture persists.
    setEditorMargins();
}

bool TMainForm::FormCloseQuery() {
    return askToSaveChanges();
}

void TMainForm::FormKeyDown(int key) {
    m_keyboard.keyHeld = 1;
    m_keyboard.lastKeyCode = key;
}

void TMainForm::FormKeyUp(int) {
    m_keyboard.keyHeld = 0;
}

void TMainForm::FormMouseDown(Qt::MouseButton button, QPoint position) {
    emit boardMouseDown(button, position);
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

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------
// Shell helpers

bool TMainForm::askToSaveChanges() {
    if (m_programEditor->modified()) {
        switch (m_host->messageBox("Confirmation", "Programm changed! Save?", MessageIcon::Question,
                                   MessageButtons::YesNoCancel)) {
        case MessageAnswer::Cancel: return false;
        case MessageAnswer::Yes:
            if (saveProgram() == SaveResult::Failed) return false;
            break;
        case MessageAnswer::No:
        case MessageAnswer::Ok: break;
        }
    }
    if (schemeChanged == 1) {
        switch (m_host->messageBox("Confirmation", "Scheme changed! Save?", MessageIcon::Question,
                                   MessageButtons::YesNoCancel)) {
        case MessageAnswer::Cancel: return false;
        case MessageAnswer::Yes:
            if (!saveScheme()) return false;
            break;
        case MessageAnswer::No:
        case MessageAnswer::Ok: break;
        }
    }
    return true;
}

void TMainForm::setWindowCaption(const QString& name) {
    setWindowTitle(
        QStringLiteral("%1 - %2").arg(QFileInfo(name).fileName(), QString::fromLatin1(kTitle)));
    programFileName = name;
}

void TMainForm::setEditorMargins() {
    QTextFrame* root = m_richEdit->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.leftMargin() == 6 && format.rightMargin() == 6 && format.topMargin() == 0 &&
        format.bottomMargin() == 0) {
        return;
    }
    const bool wasModified = m_programEditor->modified();
    format.setLeftMargin(6);
    format.setRightMargin(6);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    root->setFrameFormat(format);
    m_programEditor->setModified(wasModified);
}

void TMainForm::showHint(const QString& hint) {
    m_statusBar->showMessage(hint);
}

QAction* TMainForm::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

void TMainForm::setKeypadButtonLatched(int key, bool latched) {
    if (key < 0 || key >= 16) return;
    m_keypadButtons[static_cast<std::size_t>(key)]->setAutoRaise(latched);
}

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

bool TMainForm::saveScheme() {
    // Integration (scheme files): run saveScheme() of the board editor, which
    // does nothing while runActive is set; return false when it failed.
    return true;
}

bool TMainForm::writeEditorTo(const QString& path) {
    QString error;
    if (!writeProgramFile(path, m_programEditor->lines(), error)) {
        m_host->errorBox(QString::fromLatin1(kTitle), error);
        return false;
    }
    return true;
}

TMainForm::SaveResult TMainForm::saveProgram() {
    if (programFileName == QLatin1String(kUntitled)) return saveProgramAs();
    if (!writeEditorTo(programFileName)) return SaveResult::Failed;
    m_programEditor->setModified(false);
    return SaveResult::Saved;
}

TMainForm::SaveResult TMainForm::saveProgramAs() {
    const QString path = chooseSaveFile(m_dialogs.SaveDialog);
    if (path.isEmpty()) return SaveResult::Cancelled;
    if (!writeEditorTo(path)) return SaveResult::Failed;
    setWindowCaption(path);
    m_programEditor->setModified(false);
    handOverFolder(m_dialogs, FileEvent::ProgramSaveAs, path);
    return SaveResult::Saved;
}

void TMainForm::FileNewClick() {
    if (runActive) return;
    if (!askToSaveChanges()) return;
    setWindowCaption(QString::fromLatin1(kUntitled));
    m_richEdit->clear();
    m_programEditor->setModified(false);
    m_programEditor->setReadOnly(false);
    m_programEditor->resetTextColor();
    setEditorMargins();
}

void TMainForm::FileOpenClick() {
    if (runActive) return;
    if (!askToSaveChanges()) return;
    const QString path = chooseOpenFile(m_dialogs.OpenDialog);
    if (path.isEmpty()) return;
    QStringList lines;
    QString error;
    if (!readProgramFile(path, lines, error)) {
        m_host->errorBox(QString::fromLatin1(kTitle), error);
        return;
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
}

void TMainForm::FileSaveClick() {
    if (runActive) return;
    saveProgram();
}

void TMainForm::FileSaveAsClick() {
    if (runActive) return;
    saveProgramAs();
}

void TMainForm::printProgram(QPrinter& printer) {
    printer.setDocName(programFileName);
    m_richEdit->print(&printer);
}

void TMainForm::FilePrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    if (choosePrinter(printer)) printProgram(printer);
}

void TMainForm::FileExitClick() {
    if (runActive) return;
    close();
}

// ---------------------------------------------------------------------------
// Edit menu

void TMainForm::EditUndoClick() {
    m_richEdit->undo();
}
void TMainForm::EditCutClick() {
    m_richEdit->cut();
}
void TMainForm::EditCopyClick() {
    m_richEdit->copy();
}
void TMainForm::EditPasteClick() {
    m_richEdit->paste();
}

// ---------------------------------------------------------------------------
// Options menu

void TMainForm::OptionsSynchrClick() {
    m_options.syncBus = 1;
    menuItem(QStringLiteral("OptionsSynchr"))->setChecked(true);
    menuItem(QStringLiteral("OptionsAsynchr"))->setChecked(false);
    m_labelSyn->setText(QString::fromLatin1(kSynchronousText));
}

void TMainForm::OptionsAsynchrClick() {
    m_options.syncBus = 0;
    menuItem(QStringLiteral("OptionsSynchr"))->setChecked(false);
    menuItem(QStringLiteral("OptionsAsynchr"))->setChecked(true);
    m_labelSyn->setText(QString::fromLatin1(kAsynchronousText));
}

void TMainForm::OptionsINTlevelClick() {
    m_options.intOnLevel = 1;
    menuItem(QStringLiteral("OptionsINTlevel"))->setChecked(true);
    menuItem(QStringLiteral("OptionsINTchange"))->setChecked(false);
}

void TMainForm::OptionsINTchangeClick() {
    m_options.intOnLevel = 0;
    menuItem(QStringLiteral("OptionsINTlevel"))->setChecked(false);
    menuItem(QStringLiteral("OptionsINTchange"))->setChecked(true);
}

void TMainForm::OptionsMicroClick() {
    // Micro-step mode stays on while a bus instruction is between its phases.
    if (m_options.microStep == 0) {
        m_options.microStep = 1;
    } else if (m_cpu->busPhase == 0) {
        m_options.microStep = 0;
    }
    menuItem(QStringLiteral("OptionsMicro"))->setChecked(m_options.microStep == 1);
}

void TMainForm::OptionsSpeedClick() {
    m_options.speedUp = 1 - m_options.speedUp;
    menuItem(QStringLiteral("OptionsSpeed"))->setChecked(m_options.speedUp == 1);
}

void TMainForm::OptionsTwoClickClick() {
    m_options.twoClick = 1 - m_options.twoClick;
    menuItem(QStringLiteral("OptionsTwoClick"))->setChecked(m_options.twoClick == 1);
}

void TMainForm::HelpAboutClick() {
    TForm2 about(this);
    about.exec();
}

// ---------------------------------------------------------------------------
// Commands of other subsystems

void TMainForm::SyntaxButtonClick() {
    // Integration (assembler): AssembleProgram on programEditor() into program().
}
void TMainForm::ResetButtonClick() {
    // Integration (run control): the Reset command.
}
void TMainForm::RunButtonClick() {
    // Integration (run control): the Run command.
}
void TMainForm::StepButtonClick() {
    // Integration (run control): the Step command.
}
void TMainForm::StopButtonClick() {
    // Integration (run control): the Stop command.
}
void TMainForm::BreakButtonClick() {
    // Integration (breakpoints): set breakpoint at the caret's row.
}
void TMainForm::ClearBreakButtonClick() {
    // Integration (breakpoints): clear breakpoint at the caret's row.
}
void TMainForm::ClearBreakAllButtonClick() {
    // Integration (breakpoints): clear all breakpoints.
}
void TMainForm::ButtonUpClick() {
    // Integration (register view): stackViewBase + 1 (65535 wraps to 0), ShowStack.
}
void TMainForm::ButtonDownClick() {
    // Integration (register view): stackViewBase - 1 (0 wraps to 65535), ShowStack.
}
void TMainForm::TimerTimer() {
    emit timerTick();
}

} // namespace velkor
