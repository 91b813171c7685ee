/*
 * Builds every widget of the main window at fixed pixel positions from static tables: the menus,
 * the speed bar, the register panel, the board palette, the keypad and the status panel. Each
 * table row gives an object name, a caption or picture, a hint and a member-function pointer. The
 * build function creates the widget, names it, and connects its click to a lambda that calls that
 * member on this form. The panels are parented to `m_client`, so it must exist before any build
 * function other than `buildMenus` runs. Palette buttons share one exclusive button group whose
 * ids `currentTool` turns back into a wire colour or chip kind.
 */
#include "app/about_form.h"
#include "app/bus_analyser_window.h"
#include "app/main_form.h"
#include "app/main_form_parts.h"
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
namespace form_parts {

// The size is set in pixels, not points, so the text keeps the same size as the fixed pixel
// layout.
QFont sansFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The Monospace style hint and fixed pitch let font matching fall back to another fixed-width
// family when Liberation Mono is not installed.
QFont monoFont(int pixels) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixels);
    return font;
}

} // namespace form_parts

namespace {

using form_parts::kCommandButtonNames;
using form_parts::KeypadMouseFilter;
using form_parts::monoFont;
using form_parts::sansFont;

using Handler = void (TMainForm::*)();

// One menu entry. The name becomes the action's object name, and the hint becomes its status tip,
// which the status bar shows while the mouse is over the entry.
struct MenuItemRow {
    const char* name; ///< nullptr for a separator
    const char* caption;
    const char* hint;
    int helpContext; ///< 0 for none
    Handler handler;
    bool checkable;
    bool checked;
};

// A top-level menu and its entries in display order; a help context of 0 means none.
struct MenuRow {
    const char* name;
    const char* caption;
    int helpContext;
    std::initializer_list<MenuItemRow> items;
};

// `buildMenus` checks only `name` to tell a separator from an item, so the other fields are never
// read.
constexpr MenuItemRow kSeparator{nullptr, nullptr, nullptr, 0, nullptr, false, false};

// An Options item as the core's menu table gives it, checked as at start-up.
MenuItemRow optionsRow(OptionsItem item, Handler handler) {
    // The core's table is indexed by the enum value, so its rows must be in the order of
    // `OptionsItem`.
    const OptionsItemRow& row = kOptionsItems[static_cast<std::size_t>(item)];
    // The check marks come from a default-constructed `Options`, so the menu starts out matching
    // the start-up options until `showOptions` updates it.
    const bool checked = optionsItemChecked(Options{}, item);
    return {row.name, row.caption, row.hint, row.helpContext, handler, true, checked};
}

// Menus in menu-bar order. Only the File, Edit and Options menus and their entries carry help
// contexts; the Tools and Help rows use 0, so they get no "helpContext" property.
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
                {"ToolsClearBoard", "Clear board", "Take every chip and wire off the board", 0,
                 &TMainForm::ToolsClearBoardClick, false, false},
            }},
    MenuRow{"HelpMenu",
            "&Help",
            0,
            {
                {"HelpAbout", "&About...", "Show program information", 0,
                 &TMainForm::HelpAboutClick, false, false},
            }},
};

// One speed-bar button. `x` is its left edge in the bar. `picture` chooses between a 25×25 flat
// icon button and a 60-pixel-wide button with caption text. `icon` is read only for picture
// buttons.
struct SpeedButtonRow {
    const char* name;
    int x;
    bool picture;
    ToolPicture icon;
    const char* caption;
    const char* hint;
    Handler handler;
};

// Buttons from left to right. The icon buttons sit 25 pixels apart (8, 33, 58, then 105, 130,
// 155). The caption buttons sit 70 pixels apart, which leaves a 10-pixel gap after each 60-pixel
// button.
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
    // Left edge inside Panel3.
    const char* name;
    int x;
    // Top edge inside Panel3: 0 for the upper row, 24 for the lower.
    int y;
    const char* caption;
    const char* hint;
    Handler handler;
};

// Two columns of 48-pixel buttons at x 536 and 584, in two rows 24 pixels high. New and Open call
// the same handler.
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

// A raised frame panel on the client area, named so that it can be found by object name.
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

// A named label with fixed geometry.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// A named read-only line edit: the register boxes only show values.
QLineEdit* makeReadOnlyEdit(QWidget* parent, const QString& name, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// Adds one QMenu per table row and one QAction per item. Help contexts are stored as the dynamic
// property "helpContext", on the menu's own action for a whole menu.
void TMainForm::buildMenus() {
    for (const MenuRow& menuRow : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(menuRow.caption));
        menu->setObjectName(QString::fromLatin1(menuRow.name));
        if (menuRow.helpContext != 0) {
            menu->menuAction()->setProperty("helpContext", menuRow.helpContext);
        }
        for (const MenuItemRow& row : menuRow.items) {
            // A separator row adds a divider and creates no action.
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
            // The handler is copied so the lambda captures it by value. The lambda takes no
            // arguments, so the `checked` value that `triggered` passes is dropped.
            const Handler handler = row.handler;
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        }
    }
}

// The bar runs across the whole top of the client area and is 32 pixels high; every button in it
// is 25 pixels high at y 5.
void TMainForm::buildSpeedBar() {
    m_speedBar = makePanel(m_client, "SpeedBar", QRect(0, 0, kClientWidth, 32));
    for (const SpeedButtonRow& row : kSpeedButtons) {
        auto* button = new QToolButton(m_speedBar);
        button->setObjectName(QString::fromLatin1(row.name));
        const QString hint = QString::fromLatin1(row.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        // Icon buttons stay flat until the mouse is over them; caption buttons keep their frame.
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
        // Puts each button whose name appears in `kCommandButtonNames` into the slot with the same
        // index. A button whose name is not in that list gets no slot.
        for (std::size_t i = 0; i < kCommandButtonNames.size(); ++i) {
            if (qstrcmp(row.name, kCommandButtonNames[i]) == 0) m_commandButtons[i] = button;
        }
    }
}

// The panel lies right of the program editor (x 336) and under the speed bar (y 32).
void TMainForm::buildRegisterPanel() {
    m_panel1 = makePanel(m_client, "Panel1", QRect(336, 32, 646, 169));

    // 16-bit registers: decimal and hexadecimal boxes.
    const std::array<const char*, 3> wide{"PC", "SP", "MP"};
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Rows are 26 pixels apart from y 10, so PC is at 10, SP at 36 and MP at 62. Each label
        // sits 3 pixels lower so that it lines up with its 21-pixel box.
        const int y = 10 + static_cast<int>(i) * 26;
        const QString name = QString::fromLatin1(wide[i]);
        makeLabel(m_panel1, QStringLiteral("Label") + name, name, QRect(8, y + 3, 22, 16));
        makeReadOnlyEdit(m_panel1, QStringLiteral("Edit") + name, QRect(32, y, 52, 21));
        // The hexadecimal box is named after the decimal one with an "h" added, e.g. EditPC and
        // EditPCh.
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
    // Edit names do not always follow the label: the IE flag's box is EditFI.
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
    // Four rows 25 pixels apart from y 18: address label stackN, value box EditSN and marker label
    // stackNp, with N from 1 to 4. The labels start out empty.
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
        // The scroll buttons sit at y 120, under the fourth row, which ends at 93 + 21.
        button->setGeometry(scroll.x, 120, 22, 22);
        button->setIcon(toolIcon(scroll.picture));
        const Handler handler = scroll.handler;
        connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    }

    // The memo to the right of the stack box fills the rest of the panel. It does not wrap lines
    // and uses a fixed-width font, so text stays in columns.
    m_display = new QPlainTextEdit(m_panel1);
    m_display->setObjectName(QStringLiteral("Displej1"));
    m_display->setGeometry(432, 4, 210, 161);
    m_display->setReadOnly(true);
    m_display->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_display->setFont(monoFont(13));
    // Programs write the memo a character at a time; nobody undoes that.
    m_display->setUndoRedoEnabled(false);
}

// Builds the board palette under the register panel (y 200): colour buttons, chip buttons and the
// scheme buttons.
void TMainForm::buildPalette() {
    m_panel3 = makePanel(m_client, "Panel3", QRect(336, 200, 646, 49));
    m_palette = new QButtonGroup(this);
    // Exclusive, so pressing one palette button releases the one that was down before.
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
        // A colour button's id is its index in `kColourButtons`.
        m_palette->addButton(button, static_cast<int>(i));
        connect(button, &QToolButton::clicked, this, &TMainForm::ButtonFarbaClick);
    }
    for (std::size_t i = 0; i < kChipButtons.size(); ++i) {
        const ChipButtonRow& row = kChipButtons[i];
        auto* button = new QToolButton(m_panel3);
        button->setObjectName(QString::fromLatin1(row.name));
        // Chip buttons are 24 pixels high; each row's width comes from `chipButtonWidth`.
        button->setGeometry(row.x, row.y, chipButtonWidth(row), 24);
        button->setCheckable(true);
        button->setText(QString::fromLatin1(row.caption));
        const QString hint = QString::fromLatin1(row.hint);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        // A chip button's id is 100 plus its index, e.g. the fourth chip button gets 103. This
        // keeps chip ids apart from colour ids only while there are fewer than 100 colours.
        m_palette->addButton(button, kChipIdBase + static_cast<int>(i));
        connect(button, &QToolButton::clicked, this, &TMainForm::Button74XXClick);
    }
    // The scheme buttons stay out of the group, so clicking them never changes the tool.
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

// Turns the group's checked id back into a tool. For example, id 103 gives the kind of
// `kChipButtons[3]`, and id 2 gives a wire in the colour of `kColourButtons[2]`.
EditorTool TMainForm::currentTool() const {
    const int id = m_palette->checkedId();
    if (id >= kChipIdBase) {
        return EditorTool::chip(kChipButtons[static_cast<std::size_t>(id - kChipIdBase)].kind);
    }
    // `checkedId` is -1 while no button is down; clamping to 0 then gives a wire in the first
    // colour.
    return EditorTool::wire(kColourButtons[static_cast<std::size_t>(std::max(id, 0))].colour);
}

// The keypad has no frame and fills its background with its own colour. Like the other panels, it
// keeps its mouse clicks away from the board.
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
        // Lays the keys out as a 4×4 grid, 32 pixels apart. Key 14 (E) gets column 2 of the top
        // row (3 − 14/4 = 0), and key 1 gets column 1 of the bottom row.
        const int column = key % 4;
        const int row = 3 - key / 4;
        auto* button = new QToolButton(m_panel4);
        // Keys are named Button0 to ButtonF, with upper-case hexadecimal digits.
        const QString digit = QString::number(key, 16).toUpper();
        button->setObjectName(QStringLiteral("Button") + digit);
        button->setText(digit);
        button->setGeometry(column * 32, row * 32, 25, 25);
        // The filter reports the raw press and release, so a key can be held down. `clicked` below
        // fires only when both happen on the same button.
        button->installEventFilter(new KeypadMouseFilter(
            button, [this, key] { emit keypadMouseDown(key); },
            [this, key] { emit keypadMouseUp(key); }));
        connect(button, &QToolButton::clicked, this, [this, key] { emit keypadClick(key); });
        m_keypadButtons[static_cast<std::size_t>(key)] = button;
    }
}

// The status panel takes the bottom 20 pixels of the client area (y 664 = 684 − 20).
void TMainForm::buildStatusPanel() {
    m_panel2 = makePanel(m_client, "Panel2", QRect(0, 664, kClientWidth, 20));
    m_statusBar = new QStatusBar(m_panel2);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setGeometry(0, 0, 200, 20);
    m_statusBar->setSizeGripEnabled(false);
    // The field keeps its size; a text longer than it is read whole in the tooltip.
    connect(m_statusBar, &QStatusBar::messageChanged, m_statusBar,
            [bar = m_statusBar](const QString& text) { bar->setToolTip(text); });
    // `showOptions` writes the bus mode here.
    m_labelSyn =
        makeLabel(m_panel2, QStringLiteral("Label_syn"), QString(), QRect(208, 4, 180, 14));
    m_microHelp =
        makeLabel(m_panel2, QStringLiteral("MicroHelp"), QString(), QRect(392, 4, 300, 14));
}

} // namespace velkor
