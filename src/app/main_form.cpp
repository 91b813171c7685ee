#include "app/main_form.h"

#include "app/about_form.h"
#include "app/bus_analyser_window.h"
#include "app/test_check.h"
#include "app/tool_icons.h"
#include "assembler/assembler.h"
#include "editor/palette.h"
#include "trace/bus_recorder.h"
#include "trace/watch_points.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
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

constexpr const char* kUntitled = "Untitled";
constexpr const char* kProgramFilter = "ASM Files (*.asm)|*.asm|Text Files (*.txt)|*.txt";
constexpr const char* kSaveProgramFilter = "ASM files (*.asm)|*.asm|Text Files (*.txt)|*.txt";
constexpr const char* kSchemeFilter = "SCH Files (*.sch)|*.sch";
constexpr int kEditorHelpContext = 400;
// Where the window's frame opens on the screen.
constexpr QPoint kFramePosition(6, 8);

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

// An Options item as the core's menu table gives it, checked as at start-up.
MenuItemRow optionsRow(OptionsItem item, Handler handler) {
    const OptionsItemRow& row = kOptionsItems[static_cast<std::size_t>(item)];
    const bool checked = optionsItemChecked(Options{}, item);
    return {row.name, row.caption, row.hint, row.helpContext, handler, true, checked};
}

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
                optionsRow(OptionsItem::Synchr, &TMainForm::OptionsSynchrClick),
                optionsRow(OptionsItem::Asynchr, &TMainForm::OptionsAsynchrClick),
                kSeparator,
                optionsRow(OptionsItem::INTlevel, &TMainForm::OptionsINTlevelClick),
                optionsRow(OptionsItem::INTchange, &TMainForm::OptionsINTchangeClick),
                kSeparator,
                optionsRow(OptionsItem::Micro, &TMainForm::OptionsMicroClick),
                optionsRow(OptionsItem::Speed, &TMainForm::OptionsSpeedClick),
                kSeparator,
                optionsRow(OptionsItem::TwoClick, &TMainForm::OptionsTwoClickClick),
            }},
    MenuRow{"ToolsMenu",
            "&Tools",
            0,
            {
                {"ToolsBusAnalyser", "Bus analyser...",
                 "Record the buses and show them as a timing diagram", 0,
                 &TMainForm::ToolsBusAnalyserClick, false, false},
                {"ToolsCheckTests", "Check against tests...",
                 "Run the visible test cases of an assignment on this program and board", 0,
                 &TMainForm::ToolsCheckTestsClick, false, false},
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

// The scheme buttons at the right of the palette.
struct SchemeButtonRow {
    const char* name;
    int x;
    int y;
    const char* caption;
    const char* hint;
    Handler handler;
};

const std::array kSchemeButtons{
    SchemeButtonRow{"ButtonKresli", 536, 0, "Refresh", "Refresh screen",
                    &TMainForm::ButtonKresliClick},
    SchemeButtonRow{"ButtonNew", 536, 24, "New", "New scheme", &TMainForm::ButtonOpenSchemeClick},
    SchemeButtonRow{"ButtonOpenScheme", 584, 0, "Open", "Open scheme",
                    &TMainForm::ButtonOpenSchemeClick},
    SchemeButtonRow{"ButtonSaveScheme", 584, 24, "Save", "Save scheme",
                    &TMainForm::ButtonSaveSchemeClick},
};

// Palette button ids in the exclusive group: colours 0..8, chips 100 + index.
constexpr int kChipIdBase = 100;

MouseButton editorButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    default: return MouseButton::Middle;
    }
}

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
    // A click on a panel, also between its controls, is the panel's own; only
    // clicks on the window's free area reach the board.
    panel->setAttribute(Qt::WA_NoMousePropagation);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// Mouse-down and mouse-up of one keypad button as the mouse events themselves
// report them. QAbstractButton's pressed() and released() follow the button's
// look instead: released() comes as soon as the mouse slides off a held
// button, and pressed() again when it slides back. A key counts as held from
// mouse-down until mouse-up, wherever the mouse is then.
class KeypadMouseFilter : public QObject {
  public:
    KeypadMouseFilter(QObject* parent, std::function<void()> down, std::function<void()> up)
        : QObject(parent), m_down(std::move(down)), m_up(std::move(up)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // a quick second click is a mouse-down too
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_down();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_up();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_down;
    std::function<void()> m_up;
};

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
    // Edit > Undo acts on the board once it is clicked, on the editor again
    // once the editor is clicked or gets the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == m_richEdit) m_boardHasEditFocus = false;
    });
    m_richEdit->viewport()->installEventFilter(new KeypadMouseFilter(
        m_richEdit, [this] { m_boardHasEditFocus = false; }, [] {}));
    m_richEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setTabChangesFocus(false);
    m_richEdit->setFont(sansFont(16));
    m_richEdit->setProperty("helpContext", kEditorHelpContext);
    m_programEditor = std::make_unique<QtProgramEditor>(*m_richEdit);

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
    m_simulator = std::make_unique<Simulator>(*m_host, *m_programEditor, *m_registerView);
    BoardSimulation& board = *m_simulator->boardSimulation();
    board.setDrawingSurface(m_surface.get());
    // The editor registers itself as the board's lamp and display sink.
    m_boardEditor =
        std::make_unique<BoardEditor>(board, *m_surface, *m_host, m_simulator->options());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &TMainForm::TimerTimer);

    // The keypad buttons reach the board's keypad; the latch look follows it.
    connect(this, &TMainForm::keypadMouseDown, this,
            [this](int key) { boardSimulation().keypadMouseDown(key); });
    connect(this, &TMainForm::keypadMouseUp, this,
            [this](int) { boardSimulation().keypadMouseUp(); });
    connect(this, &TMainForm::keypadClick, this, [this](int key) {
        boardSimulation().keypadClick(key);
        showKeypadLatches();
    });

    // The window keeps the size of its client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setWindowCaption(QString::fromLatin1(kUntitled));
    FormCreate();
    m_timer->start();
}

TMainForm::~TMainForm() {
    // The analyser and the editor unhook themselves from the board before the
    // simulator goes.
    delete m_analyser;
    m_analyser = nullptr;
    m_recorder.reset();
    m_boardEditor.reset();
}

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
    // Programs write the memo a character at a time; nobody undoes that.
    m_display->setUndoRedoEnabled(false);
}

void TMainForm::buildPalette() {
    m_panel3 = makePanel(m_client, "Panel3", QRect(336, 200, 646, 49));
    m_palette = new QButtonGroup(this);
    m_palette->setExclusive(true);
    for (std::size_t i = 0; i < kColourButtons.size(); ++i) {
        const ColourButtonRow& row = kColourButtons[i];
        auto* button = new QToolButton(m_panel3);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setGeometry(row.x, row.y, 40, 16);
        button->setCheckable(true);
        button->setAutoRaise(true);
        QPixmap swatch(32, 10);
        swatch.fill(colorFromNumber(row.colour));
        button->setIcon(QIcon(swatch));
        button->setIconSize(swatch.size());
        m_palette->addButton(button, static_cast<int>(i));
        connect(button, &QToolButton::clicked, this, &TMainForm::ButtonFarbaClick);
    }
    for (std::size_t i = 0; i < kChipButtons.size(); ++i) {
        const ChipButtonRow& row = kChipButtons[i];
        auto* button = new QToolButton(m_panel3);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setGeometry(row.x, row.y, chipButtonWidth(row), 24);
        button->setCheckable(true);
        button->setText(QString::fromLatin1(row.caption));
        const QString hint = QString::fromLatin1(row.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        m_palette->addButton(button, kChipIdBase + static_cast<int>(i));
        connect(button, &QToolButton::clicked, this, &TMainForm::Button74XXClick);
    }
    for (const SchemeButtonRow& row : kSchemeButtons) {
        auto* button = new QToolButton(m_panel3);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setGeometry(row.x, row.y, 48, 24);
        button->setText(QString::fromLatin1(row.caption));
        const QString hint = QString::fromLatin1(row.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        const Handler handler = row.handler;
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    }
}

EditorTool TMainForm::currentTool() const {
    const int id = m_palette->checkedId();
    if (id >= kChipIdBase) {
        return EditorTool::chip(kChipButtons[static_cast<std::size_t>(id - kChipIdBase)].kind);
    }
    return EditorTool::wire(kColourButtons[static_cast<std::size_t>(std::max(id, 0))].colour);
}

void TMainForm::buildKeypad() {
    m_panel4 = new QFrame(m_client);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel4->setGeometry(808, 536, 121, 121);
    m_panel4->setFrameShape(QFrame::NoFrame);
    m_panel4->setAttribute(Qt::WA_NoMousePropagation);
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
        button->installEventFilter(new KeypadMouseFilter(
            button, [this, key] { emit keypadMouseDown(key); },
            [this, key] { emit keypadMouseUp(key); }));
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
    m_simulator->FormCreate();
    showKeypadLatches();
    m_boardEditor->drawBoard();
}

void TMainForm::FormActivate() {
    helpFileName = QStringLiteral("RICHEDIT.HLP");
    m_programEditor->setFocus();
    // A board that fights the CPU on the idle bus raises a message box here;
    // closing it activates the window again. Those activations are ignored so
    // the error is reported once and the window stays usable.
    if (m_activating) return;
    if (m_boxReturnsActivation) {
        m_boxReturnsActivation = false;
        return;
    }
    m_activating = true;
    const std::size_t boxesBefore = m_host->messageBoxCount();
    m_simulator->FormActivate();
    m_activating = false;
    // A box takes the activation while it is open and gives it back when it
    // closes, however late the window system delivers that: unless the window
    // is already active again, the next activation is the box's own.
    if (m_host->messageBoxCount() != boxesBefore && !isActiveWindow())
        m_boxReturnsActivation = true;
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
    m_simulator->FormKeyDown(key);
}

void TMainForm::FormKeyUp(int) {
    m_simulator->FormKeyUp();
}

void TMainForm::FormMouseDown(Qt::MouseButton button, QPoint position) {
    if (m_pickingContact && m_analyser != nullptr) {
        // The analyser's pick mode takes this click instead of the board editor.
        if (const auto point = m_boardEditor->contactAt(position.x(), position.y())) {
            const Board& board = boardSimulation().board();
            m_analyser->contactPicked({watchPointName(board, *point), *point});
        }
        return;
    }
    m_boardHasEditFocus = true;
    m_boardEditor->FormMouseDown(editorButton(button), position.x(), position.y(), currentTool(),
                                 runActive() != 0);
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
        if (runActive() != 0) m_simulator->StopButtonClick();
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------
// Shell helpers

bool TMainForm::askToSaveChanges(SaveErrors errors) {
    if (m_programEditor->modified()) {
        switch (m_host->messageBox("Confirmation", "Programm changed! Save?", MessageIcon::Question,
                                   MessageButtons::YesNoCancel)) {
        case MessageAnswer::Cancel: return false;
        case MessageAnswer::Yes:
            if (saveProgram(errors) != SaveResult::Saved) return false;
            break;
        case MessageAnswer::No:
        case MessageAnswer::Ok: break;
        }
    }
    if (schemeChanged() == 1) {
        switch (m_boardEditor->askToSaveScheme()) {
        case MessageAnswer::Cancel: return false;
        case MessageAnswer::Yes:
            if (saveScheme() != SaveResult::Saved) return false;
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
    m_keypadButtons[static_cast<std::size_t>(key)]->setAutoRaise(latched);
}

void TMainForm::showKeypadLatches() {
    const KeypadState& keypad = boardSimulation().keypad();
    for (int key = 0; key < 16; ++key) {
        setKeypadButtonLatched(key, keypad.keypadLatched[static_cast<std::size_t>(key)] != 0);
    }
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

TMainForm::SaveResult TMainForm::saveScheme() {
    if (runActive() != 0) return SaveResult::Cancelled;
    const QString path = chooseSaveFile(m_dialogs.SaveSchemaDialog);
    if (path.isEmpty()) return SaveResult::Cancelled;
    handOverFolder(m_dialogs, FileEvent::SchemeSave, path);
    emit fileUsed(FileEvent::SchemeSave, path);
    return m_boardEditor->saveScheme(path.toStdString()) == 0 ? SaveResult::Saved
                                                              : SaveResult::Failed;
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
    if (runActive() != 0) return;
    if (!askToSaveChanges()) return;
    const QString path = chooseOpenFile(m_dialogs.OpenDialog);
    if (path.isEmpty()) return;
    loadProgramFile(path);
}

void TMainForm::openProgram(const QString& path) {
    if (runActive() != 0) return;
    if (!askToSaveChanges()) return;
    loadProgramFile(path);
}

void TMainForm::loadProgramFile(const QString& path) {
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
    emit fileUsed(FileEvent::ProgramOpen, path);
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
    if (m_boardHasEditFocus)
        m_boardEditor->undoBoardEdit(runActive() != 0);
    else
        m_programEditor->undo();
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
    optionsItemClick(options(), item, cpu().busPhase);
    for (const OptionsItemRow& row : kOptionsItems) {
        menuItem(QString::fromLatin1(row.name))
            ->setChecked(optionsItemChecked(options(), row.item));
    }
    m_labelSyn->setText(QString::fromLatin1(busModeText(options())));
}

// Tools menu

void TMainForm::ToolsCheckTestsClick() {
    if (runActive() != 0) return;
    const QString path = chooseOpenFile(m_assignmentDialog);
    if (path.isEmpty()) return;
    m_assignmentDialog.initialDir = QFileInfo(path).absolutePath();
    openTestCheck(this, host(), programEditor(), boardSimulation().board(), path);
}

void TMainForm::ToolsBusAnalyserClick() {
    if (m_analyser == nullptr) {
        m_recorder = std::make_unique<BusRecorder>();
        BusAnalyserWindow::Hooks hooks;
        hooks.rowText = [this](int row) {
            return row < m_programEditor->rowCount() ? m_programEditor->rowText(row)
                                                     : std::string();
        };
        hooks.selectRow = [this](int row) {
            if (row >= m_programEditor->rowCount()) return;
            int start = 0;
            for (int r = 0; r < row; ++r)
                start += static_cast<int>(m_programEditor->rowText(r).size()) + 2;
            m_programEditor->select(start, static_cast<int>(m_programEditor->rowText(row).size()));
        };
        hooks.pickContact = [this](bool on) { m_pickingContact = on; };
        m_analyser = new BusAnalyserWindow(*m_simulator, *m_recorder, std::move(hooks), this);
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
    velkor::SyntaxButtonClick(*m_programEditor, *m_host, program(), cpu());
}
void TMainForm::ResetButtonClick() {
    m_simulator->ResetButtonClick();
    showKeypadLatches();
}
void TMainForm::RunButtonClick() {
    m_simulator->RunButtonClick();
    m_host->flushDisplay();
    showKeypadLatches();
}
void TMainForm::StepButtonClick() {
    m_simulator->StepButtonClick();
    m_host->flushDisplay();
    showKeypadLatches();
}
void TMainForm::StopButtonClick() {
    m_simulator->StopButtonClick();
}
void TMainForm::BreakButtonClick() {
    m_simulator->BreakButtonClick();
}
void TMainForm::ClearBreakButtonClick() {
    m_simulator->ClearBreakButtonClick();
}
void TMainForm::ClearBreakAllButtonClick() {
    m_simulator->ClearBreakAllButtonClick();
}
void TMainForm::ButtonUpClick() {
    m_simulator->ButtonUpClick();
}
void TMainForm::ButtonDownClick() {
    m_simulator->ButtonDownClick();
}
void TMainForm::TimerTimer() {
    m_boardEditor->refreshDisplays();
    // A Run resets the keypad latches when it starts; the look follows here.
    showKeypadLatches();
    emit timerTick();
}

// ---------------------------------------------------------------------------
// Board palette and scheme commands

void TMainForm::ButtonFarbaClick() {
    // Nothing to store: a wire click reads the colour of the button that is down.
}

void TMainForm::Button74XXClick() {
    m_boardEditor->cancelPendingWire();
}

void TMainForm::ButtonKresliClick() {
    if (runActive() != 0) return;
    m_surface->invalidate();
    m_boardEditor->drawBoard();
}

void TMainForm::ButtonOpenSchemeClick() {
    openScheme(QString());
}

void TMainForm::openScheme(const QString& chosen) {
    if (runActive() != 0) return;
    // Loading replaces the board, so a changed board is offered for saving first.
    switch (m_boardEditor->askToSaveScheme()) {
    case MessageAnswer::Cancel: return;
    case MessageAnswer::Yes:
        if (saveScheme() != SaveResult::Saved) return;
        break;
    case MessageAnswer::No:
    case MessageAnswer::Ok: break;
    }
    const QString path = chosen.isEmpty() ? chooseOpenFile(m_dialogs.OpenSchemaDialog) : chosen;
    if (path.isEmpty()) return;
    handOverFolder(m_dialogs, FileEvent::SchemeLoad, path);
    const bool loaded = m_boardEditor->loadScheme(path.toStdString()) == 0;
    m_surface->invalidate();
    m_boardEditor->drawBoard();
    if (loaded) emit fileUsed(FileEvent::SchemeLoad, path);
}

void TMainForm::ButtonSaveSchemeClick() {
    saveScheme();
}

} // namespace velkor
