/*
 * Qt Test suite for the main window `TMainForm` and the Qt pieces it is built from. Most tests use
 * `ScriptedForm`, where file dialogs take paths from the `openChoices` and `saveChoices` queues
 * and message boxes take answers from `host().scriptedAnswers`. Every prompt or dialog is logged
 * in `host().shownMessages` and `saveDialogsShown`, so a test can count what appeared. Tests call
 * the click handlers directly and then compare the caption, editor text, modified flag, file
 * contents and the folders and names handed between dialogs. Further tests exercise
 * `QtProgramEditor`'s offset mapping, formatting and undo, the `QtHost` prompts, display and
 * waiting, PDF printing, the keypad, the drawing surface and the register view.
 */
#include "app/about_form.h"
#include "app/main_form.h"
#include "scripted_window.h"
#include "velkor/version.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <ctime>
#include <functional>

using namespace velkor;

namespace {

// The scripted window, with printing cancelled and scheme saves counted.
class ScriptedForm : public velkor::testing::ScriptedDialogs {
  public:
    // Number of `saveScheme` calls; `closePrompts` reads it to tell whether a Yes on the scheme
    // prompt led to a save.
    int schemeSaves = 0;

  protected:
    // Returning false cancels every print dialog, so `FilePrintClick` prints nothing;
    // `printsToPdf` prints through `printProgram` with its own printer instead.
    bool choosePrinter(QPrinter&) override { return false; }
    // Writes no file but reports `Saved`, so a close or New that asked to save the scheme goes on.
    SaveResult saveScheme() override {
        ++schemeSaves;
        return SaveResult::Saved;
    }
};

// Replaces the editor's text the way typing does, so the text counts as modified.
void typeText(TMainForm& form, const QString& text) {
    // The whole text is replaced through a cursor edit, the path typing takes, and the modified
    // checks in the tests rely on that.
    QTextCursor cursor(form.richEdit().document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

QString readAll(const QString& path) {
    QFile file(path);
    // A marker string instead of an empty one, so a failed read cannot match an expected empty
    // text and shows in the failure output.
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure `QVERIFY` returns from this helper only; the calling test goes on and fails at
    // its later checks on the file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each private slot is one test, run by `QTEST_MAIN` in declaration order. Each slot builds its
// own window, so no state carries from one test to the next.
class MainFormTest : public QObject {
    Q_OBJECT
  private slots:
    void startUpState();
    void layoutAndNames();
    void menuItemsCarryCaptionsHintsAndHelpContexts();
    void hintsGoToTheStatusBar();
    void optionsRadioPairsAndSwitches();
    void microStepStaysOnDuringABusInstruction();
    void saveOnNewProgramAsksForANameThenSavesSilently();
    void openLoadsFileSetsCaptionAndHandsFolderOn();
    void openResetsColoursAndModifiedFlag();
    void openThenSaveKeepsCharactersBeyondLatin1();
    void failedOpenAndSaveChangeNothing();
    void newAsksToSaveAndEmptiesTheEditor();
    void closePrompts();
    void saveDialogsAskBeforeReplacingAFile();
    void fileCommandsWaitWhileRunActive();
    void editorOffsetsCountLineBreaksTwice();
    void editorFormattingKeepsModifiedFlag();
    void editorUndoStepsAreThoseOfAPlainEditor();
    void editorRowTextsAreUtf8();
    void editorSelectionMovedWhileHiddenShowsWhenVisible();
    void keyEventsOfTheWindowReachTheKeyboardState();
    void hostAnswersFromScriptAndDrivesWidgets();
    void waitForEventsBlocksUntilTimeout();
    void printsToPdf();
    void aboutBoxIsModal();
    void keypadButtonsSignalAndLatch();
    void drawingSurfaceNotXorRestores();
    void activationSetsHelpFileAndFocus();
    void registerViewFillsThePanel();
};

void MainFormTest::startUpState() {
    ScriptedForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Untitled - Velkor"));
    QCOMPARE(form.programFileName, QStringLiteral("Untitled"));
    QCOMPARE(form.findChild<QLabel*>("Label_syn")->text(), QStringLiteral("Synchronous bus mode"));
    QVERIFY(!form.findChild<QToolButton*>("StopButton")->isEnabled());
    // At start-up only Stop is disabled; the four command buttons are usable.
    for (const char* name : {"SyntaxButton", "ResetButton", "RunButton", "StepButton"}) {
        QVERIFY2(form.findChild<QToolButton*>(name)->isEnabled(), name);
    }
    struct Check {
        const char* item;
        bool checked;
    };
    // Each radio pair starts on its first item (Synchr, INTlevel), and each switch starts off.
    for (const Check& c : {Check{"OptionsSynchr", true}, Check{"OptionsAsynchr", false},
                           Check{"OptionsINTlevel", true}, Check{"OptionsINTchange", false},
                           Check{"OptionsMicro", false}, Check{"OptionsSpeed", false},
                           Check{"OptionsTwoClick", false}}) {
        QVERIFY2(form.menuItem(c.item)->isChecked() == c.checked, c.item);
    }
    // The `Options` fields mirror the menu checks: 1 for the checked item of each pair, 0 for each
    // switch.
    const Options& o = form.options();
    QCOMPARE(o.syncBus, 1);
    QCOMPARE(o.intOnLevel, 1);
    QCOMPARE(o.microStep + o.speedUp + o.twoClick, 0);
    QCOMPARE(form.runActive(), 0);
    QVERIFY(!form.programEditor().modified());
    QVERIFY(form.findChild<QPlainTextEdit*>("Displej1")->toPlainText().isEmpty());
    // All file dialogs start in the application's own folder until a successful Open or Save hands
    // them another.
    const QString ownFolder = QCoreApplication::applicationDirPath();
    QCOMPARE(form.dialogs().OpenDialog.initialDir, ownFolder);
    QCOMPARE(form.dialogs().SaveSchemaDialog.initialDir, ownFolder);
    QCOMPARE(form.dialogs().OpenDialog.defaultExt, QStringLiteral("asm"));
}

void MainFormTest::layoutAndNames() {
    ScriptedForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 982 × 684 is the sum of the bands listed below: SpeedBar 32 high, RichEdit1 632 high
    // starting at 32, and Panel2 from 664 to 664 + 20 = 684.
    QCOMPARE(form.centralWidget()->size(), QSize(982, 684));
    // The frame, title bar included, opens at (6, 8); the client area lies inside
    // it. Also when the window system made the window before it was shown.
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(6, 8));
    QVERIFY(form.geometry().top() > 8);
    ScriptedForm early;
    // `winId()` creates the native window before `show()`, the case the frame position must also
    // survive.
    early.winId();
    early.show();
    QVERIFY(QTest::qWaitForWindowExposed(&early));
    QCOMPARE(early.frameGeometry().topLeft(), QPoint(6, 8));
    // Fixed size: the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    struct Place {
        const char* name;
        QRect geometry;
    };
    // `geometry()` is relative to each widget's parent, so keypad buttons and StatusBar give
    // offsets inside their containers. Small toolbar buttons are 25 wide and placed 25 apart (8,
    // 33, 58); the five command buttons are 60 wide and 70 apart (356, 426, …, 636).
    const Place places[] = {
        {"SpeedBar", {0, 0, 982, 32}},          {"RichEdit1", {0, 32, 335, 632}},
        {"Panel1", {336, 32, 646, 169}},        {"Panel3", {336, 200, 646, 49}},
        {"Panel4", {808, 536, 121, 121}},       {"Panel2", {0, 664, 982, 20}},
        {"OpenButton", {8, 5, 25, 25}},         {"SaveButton", {33, 5, 25, 25}},
        {"PrintButton", {58, 5, 25, 25}},       {"BreakButton", {105, 5, 25, 25}},
        {"ClearBreakButton", {130, 5, 25, 25}}, {"ClearBreakAllButton", {155, 5, 25, 25}},
        {"SyntaxButton", {356, 5, 60, 25}},     {"ResetButton", {426, 5, 60, 25}},
        {"RunButton", {496, 5, 60, 25}},        {"StepButton", {566, 5, 60, 25}},
        {"StopButton", {636, 5, 60, 25}},       {"ButtonC", {0, 0, 25, 25}},
        {"ButtonF", {96, 0, 25, 25}},           {"Button0", {0, 96, 25, 25}},
        {"Button3", {96, 96, 25, 25}},          {"Button9", {32, 32, 25, 25}},
        {"StatusBar", {0, 0, 200, 20}},
    };
    for (const Place& p : places) {
        auto* widget = form.findChild<QWidget*>(p.name);
        QVERIFY2(widget, p.name);
        QVERIFY2(widget->geometry() == p.geometry, p.name);
    }
    QCOMPARE(form.findChild<QLabel*>("Label_syn")->pos(), QPoint(208, 4));
    QCOMPARE(form.findChild<QLabel*>("MicroHelp")->pos(), QPoint(392, 4));
    QCOMPARE(form.findChild<QPlainTextEdit*>("Displej1")->width(), 210);
    QVERIFY(form.findChild<QPlainTextEdit*>("Displej1")->isReadOnly());
    QCOMPARE(form.findChild<QGroupBox*>("Zasobnik")->title(), QStringLiteral("Stack"));
    // Each register field exists as a read-only line edit, in decimal and with the `h` suffix
    // form.
    for (const char* name : {"EditPC", "EditPCh", "EditSP", "EditSPh", "EditMP", "EditMPh", "EditA",
                             "EditAh", "EditB", "EditBh", "EditC", "EditCh", "EditD", "EditDh",
                             "EditFCY", "EditFZ", "EditFI", "EditS1", "EditS4"}) {
        auto* edit = form.findChild<QLineEdit*>(name);
        QVERIFY2(edit && edit->isReadOnly(), name);
    }
    for (const char* name : {"stack1", "stack4", "stack1p", "stack4p"}) {
        QVERIFY2(form.findChild<QLabel*>(name), name);
    }
    QVERIFY(form.findChild<QToolButton*>("ButtonUp"));
    QVERIFY(form.findChild<QToolButton*>("ButtonDown"));
    QCOMPARE(form.findChild<QToolButton*>("RunButton")->text(), QStringLiteral("Run"));
    QCOMPARE(form.findChild<QToolButton*>("RunButton")->toolTip(), QStringLiteral("Run program"));
    QCOMPARE(form.findChild<QToolButton*>("ClearBreakAllButton")->toolTip(),
             QStringLiteral("Clear all breakpoints"));
    QVERIFY(form.findChild<QToolButton*>("RunButton")->font().bold());
    QCOMPARE(form.richEdit().font().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(form.richEdit().font().pixelSize(), 16);
    QCOMPARE(form.richEdit().lineWrapMode(), QPlainTextEdit::NoWrap);
    // The text starts 6 pixels in from the editor's frame, at its top.
    ProgramTextEdit& edit = form.richEdit();
    // The viewport's left edge lies `frameWidth()` + 6 inside the editor, and the first line's
    // caret rectangle has top 0, so there is no top margin.
    QCOMPARE(edit.viewport()->mapTo(&edit, QPoint(0, 0)).x(), edit.frameWidth() + 6);
    QCOMPARE(edit.cursorRect(QTextCursor(edit.document())).top(), 0);
    // Help context numbers are stored as a dynamic "helpContext" property on widgets and actions.
    QCOMPARE(form.richEdit().property("helpContext").toInt(), 400);
    QCOMPARE(form.findChild<QPlainTextEdit*>("Displej1")->font().family(),
             QStringLiteral("Liberation Mono"));
    QCOMPARE(form.findChild<QWidget*>("Panel4")->palette().color(QPalette::Window),
             QColor(160, 200, 200));
}

void MainFormTest::menuItemsCarryCaptionsHintsAndHelpContexts() {
    ScriptedForm form;
    struct Item {
        const char* name;
        const char* caption;
        const char* hint;
        int helpContext;
    };
    // The File, Edit and Options items use help contexts 101–106, 201–204 and 301–307; the Tools
    // and About items carry 0.
    const Item items[] = {
        {"FileNew", "&New", "Create a new file", 101},
        {"FileOpen", "&Open...", "Open an existing file", 102},
        {"FileSave", "&Save", "Save current file", 103},
        {"FileSaveAs", "Save &As...", "Save current file under a new name", 104},
        {"FilePrint", "&Print", "Print current file", 105},
        {"FileExit", "E&xit", "Exit this application", 106},
        {"EditUndo", "&Undo", "Undo the last action", 201},
        {"EditCut", "Cu&t", "Delete selected item", 202},
        {"EditCopy", "&Copy", "Copy selected item to clipboard", 203},
        {"EditPaste", "&Paste", "Paste contents of clipboard", 204},
        {"OptionsSynchr", "Synchr.", "Synchronous communication", 301},
        {"OptionsAsynchr", "Asynchr.", "Asynchronous communication", 302},
        {"OptionsINTlevel", "INT - level", "Interrupt on level", 303},
        {"OptionsINTchange", "INT - change", "Interrupt on change", 304},
        {"OptionsMicro", "Micro Step", "Enable/disable micro step", 305},
        {"OptionsSpeed", "Speed Up", "Optimalize for speed", 306},
        {"OptionsTwoClick", "Two Click", "Allow two click button control", 307},
        {"ToolsBusAnalyser", "Bus analyser...",
         "Record the buses and show them as a timing diagram", 0},
        {"ToolsCheckTests", "Check against tests...",
         "Run the visible test cases of an assignment on this program and board", 0},
        {"ToolsClearBoard", "Clear board", "Take every chip and wire off the board", 0},
        {"HelpAbout", "&About...", "Show program information", 0},
    };
    for (const Item& item : items) {
        QAction* action = form.menuItem(item.name);
        QVERIFY2(action, item.name);
        QCOMPARE(action->text(), QString::fromLatin1(item.caption));
        QCOMPARE(action->statusTip(), QString::fromLatin1(item.hint));
        // Caption, status-bar hint and help context are all read straight from the `QAction`, so
        // renaming an item changes all three lookups.
        QCOMPARE(action->property("helpContext").toInt(), item.helpContext);
    }
    QStringList menus;
    for (QAction* action : form.menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Options", "&Tools", "&Help"}));
    // Index 2 is the Options menu, whose own context 300 heads its items' 301–307.
    QCOMPARE(form.menuBar()->actions().at(2)->property("helpContext").toInt(), 300);
    // Separators sit where the menu groups its items.
    const QList<QAction*> options = form.findChild<QMenu*>("OptionsMenu")->actions();
    // Ten actions are the seven Options items plus three separators. Separators at 2, 5 and 8
    // split the items into groups of 2, 2, 2 and 1.
    QCOMPARE(options.size(), 10);
    QVERIFY(options.at(2)->isSeparator() && options.at(5)->isSeparator() &&
            options.at(8)->isSeparator());
}

void MainFormTest::hintsGoToTheStatusBar() {
    ScriptedForm form;
    auto* status = form.findChild<QStatusBar*>("StatusBar");
    // `showStatusText` on the form must put the action's hint into the named StatusBar widget.
    form.menuItem("FileSaveAs")->showStatusText(&form);
    QCOMPARE(status->currentMessage(), QStringLiteral("Save current file under a new name"));
    // A status-tip event sent to the Step button has to reach the same StatusBar, showing the
    // button's hint "Step".
    QStatusTipEvent tip(form.findChild<QToolButton*>("StepButton")->statusTip());
    QCoreApplication::sendEvent(form.findChild<QToolButton*>("StepButton"), &tip);
    QCOMPARE(status->currentMessage(), QStringLiteral("Step"));
}

void MainFormTest::optionsRadioPairsAndSwitches() {
    ScriptedForm form;
    auto* label = form.findChild<QLabel*>("Label_syn");
    const auto checked = [&](const char* name) { return form.menuItem(name)->isChecked(); };

    // Triggering the other item of a pair moves the check, the `Options` field and the bus-mode
    // label together.
    form.menuItem("OptionsAsynchr")->trigger();
    QCOMPARE(form.options().syncBus, 0);
    QVERIFY(!checked("OptionsSynchr") && checked("OptionsAsynchr"));
    QCOMPARE(label->text(), QStringLiteral("Asynchronous bus mode"));
    // Choosing the checked item again keeps it chosen.
    form.menuItem("OptionsAsynchr")->trigger();
    QVERIFY(!checked("OptionsSynchr") && checked("OptionsAsynchr"));
    form.menuItem("OptionsSynchr")->trigger();
    QCOMPARE(form.options().syncBus, 1);
    QVERIFY(checked("OptionsSynchr") && !checked("OptionsAsynchr"));
    QCOMPARE(label->text(), QStringLiteral("Synchronous bus mode"));

    form.menuItem("OptionsINTchange")->trigger();
    QCOMPARE(form.options().intOnLevel, 0);
    QVERIFY(!checked("OptionsINTlevel") && checked("OptionsINTchange"));
    form.menuItem("OptionsINTlevel")->trigger();
    // The second trigger hits an already checked item and must not uncheck it, so intOnLevel stays
    // 1.
    form.menuItem("OptionsINTlevel")->trigger();
    QCOMPARE(form.options().intOnLevel, 1);
    QVERIFY(checked("OptionsINTlevel") && !checked("OptionsINTchange"));

    struct Switch {
        const char* item;
        int Options::*flag;
    };
    // Pointers to members let one loop toggle each switch on and off again and check both the
    // field and the menu check.
    for (const Switch& s :
         {Switch{"OptionsSpeed", &Options::speedUp}, Switch{"OptionsTwoClick", &Options::twoClick},
          Switch{"OptionsMicro", &Options::microStep}}) {
        form.menuItem(s.item)->trigger();
        QVERIFY2(form.options().*s.flag == 1 && checked(s.item), s.item);
        form.menuItem(s.item)->trigger();
        QVERIFY2(form.options().*s.flag == 0 && !checked(s.item), s.item);
    }
    // The menu works during a run as well.
    form.simulator().flags().runActive = 1;
    form.menuItem("OptionsAsynchr")->trigger();
    QCOMPARE(label->text(), QStringLiteral("Asynchronous bus mode"));
}

void MainFormTest::microStepStaysOnDuringABusInstruction() {
    ScriptedForm form;
    QAction* micro = form.menuItem("OptionsMicro");
    micro->trigger();
    // While `busPhase` is non-zero, turning micro step off is refused: the field stays 1 and the
    // item stays checked. Only at phase 0 does the next trigger turn it off.
    form.cpu().busPhase = 2;
    micro->trigger();
    QCOMPARE(form.options().microStep, 1);
    QVERIFY(micro->isChecked());
    form.cpu().busPhase = 0;
    micro->trigger();
    QCOMPARE(form.options().microStep, 0);
    QVERIFY(!micro->isChecked());
    // Switching on is allowed in any phase.
    form.cpu().busPhase = 3;
    micro->trigger();
    QCOMPARE(form.options().microStep, 1);
}

void MainFormTest::saveOnNewProgramAsksForANameThenSavesSilently() {
    QTemporaryDir dir;
    ScriptedForm form;
    typeText(form, "mov a,1\nend");
    QVERIFY(form.programEditor().modified());

    // Cancelling Save As changes nothing.
    form.FileSaveClick();
    QCOMPARE(form.saveDialogsShown.size(), std::size_t{1});
    QCOMPARE(form.windowTitle(), QStringLiteral("Untitled - Velkor"));
    QVERIFY(form.programEditor().modified());

    const QString path = dir.filePath("first.asm");
    form.saveChoices.push_back(path);
    form.FileSaveClick();
    QCOMPARE(form.windowTitle(), QStringLiteral("first.asm - Velkor"));
    QCOMPARE(form.programFileName, path);
    QVERIFY(!form.programEditor().modified());
    // Each line is written with CR LF, the last one too: "mov a,1\nend" becomes "mov
    // a,1\r\nend\r\n".
    QCOMPARE(readAll(path), QStringLiteral("mov a,1\r\nend\r\n"));
    // A save hands its folder and file to the Open dialog, and its folder to the scheme Open
    // dialog, but leaves the scheme Save dialog's file name empty.
    QCOMPARE(form.dialogs().OpenDialog.initialDir, dir.path());
    QCOMPARE(form.dialogs().OpenDialog.fileName, path);
    QCOMPARE(form.dialogs().OpenSchemaDialog.initialDir, dir.path());
    QVERIFY(form.dialogs().SaveSchemaDialog.fileName.isEmpty());

    // Now Save writes without a dialog.
    form.richEdit().appendPlainText("nop");
    form.FileSaveClick();
    // The count is still 2 after three saves, because the third one found a program name and
    // showed no dialog.
    QCOMPARE(form.saveDialogsShown.size(), std::size_t{2});
    QCOMPARE(readAll(path), QStringLiteral("mov a,1\r\nend\r\nnop\r\n"));
    QVERIFY(!form.programEditor().modified());
    QVERIFY(form.host().shownMessages.empty());
}

void MainFormTest::openLoadsFileSetsCaptionAndHandsFolderOn() {
    QTemporaryDir dir;
    const QString path = dir.filePath("blink.asm");
    writeFile(path, "start:\r\n  mov a,1\nend");
    ScriptedForm form;
    form.openChoices.push_back(path);
    form.FileOpenClick();
    // CR LF and a bare LF both become line breaks in the editor.
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("start:\n  mov a,1\nend"));
    QCOMPARE(form.windowTitle(), QStringLiteral("blink.asm - Velkor"));
    QCOMPARE(form.programFileName, path);
    QVERIFY(!form.programEditor().modified());
    QVERIFY(!form.richEdit().isReadOnly());
    // Open hands its folder and file to the Save dialog, and only its folder to the scheme Open
    // dialog.
    QCOMPARE(form.dialogs().SaveDialog.initialDir, dir.path());
    QCOMPARE(form.dialogs().SaveDialog.fileName, path);
    QCOMPARE(form.dialogs().OpenSchemaDialog.initialDir, dir.path());
    QVERIFY(form.dialogs().OpenSchemaDialog.fileName.isEmpty());

    // Save As offers the folder and the file the Open handed over.
    form.FileSaveAsClick();
    QCOMPARE(form.saveDialogsShown.back().initialDir, dir.path());
    QCOMPARE(form.saveDialogsShown.back().fileName, path);
}

void MainFormTest::openResetsColoursAndModifiedFlag() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.asm");
    writeFile(path, "a\r\nb\r\n");
    ScriptedForm form;
    // The old text is made red and then marked unmodified, so the Open below does not stop at the
    // save prompt.
    form.richEdit().setPlainText("x\ny");
    form.programEditor().select(0, 4);
    form.programEditor().setSelectionColor(kColorRed);
    form.programEditor().setModified(false);
    form.openChoices.push_back(path);
    form.FileOpenClick();
    QCOMPARE(form.richEdit().textCursor().position(), 0);
    QVERIFY(!form.richEdit().textCursor().hasSelection());
    // Core offset 3 is the start of row 1, since row 0 "a" plus its two-character line break spans
    // 0–2. Both rows come out black after the Open.
    for (int offset : {0, 3}) {
        form.programEditor().select(offset, 0);
        QCOMPARE(form.programEditor().selectionColor(), kColorBlack);
    }
    // New text typed after the open is black too.
    form.richEdit().textCursor().insertText("z");
    form.programEditor().select(0, 0);
    QCOMPARE(form.programEditor().selectionColor(), kColorBlack);
}

void MainFormTest::openThenSaveKeepsCharactersBeyondLatin1() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.asm");
    const QByteArray bytes = "MVI A,'\xC3\xA9' ; \xE2\x82\xAC \xC4\x8D \xF0\x9F\x98\x80\r\n"
                             "foo\r\n";
    // Non-Latin-1 characters in the file must survive the whole path from Open through Syntax to
    // Save.
    writeFile(path, bytes);
    ScriptedForm form;
    form.openChoices.push_back(path);
    form.FileOpenClick();
    // The error row is found by offsets that count the characters before it
    // as the editor does (the emoji is two of them).
    form.SyntaxButtonClick();
    QCOMPARE(form.host().shownMessages.back().text, std::string("Row 2\nUnknown instruction!"));
    // The syntax check selects the faulty row's text, so "foo" shows that the offset it computed
    // for row 2 lines up with the editor.
    QCOMPARE(form.richEdit().textCursor().selectedText(), QStringLiteral("foo"));
    form.FileSaveClick();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Saving writes back exactly the bytes read, CR LF endings included.
    QCOMPARE(saved.readAll(), bytes);
}

void MainFormTest::failedOpenAndSaveChangeNothing() {
    QTemporaryDir dir;
    ScriptedForm form;
    typeText(form, "keep me");

    form.openChoices.push_back(dir.filePath("missing.asm"));
    // Open first asks to save the modified text; No lets it go on to read the missing file.
    form.host().scriptedAnswers.push_back(MessageAnswer::No); // "Programm changed! Save?"
    form.FileOpenClick();
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("keep me"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Untitled - Velkor"));
    QVERIFY(form.programEditor().modified());
    // Message 0 is that prompt and message 1 is the error naming the file; the editor, caption and
    // modified flag stay as they were.
    QCOMPARE(form.host().shownMessages.size(), std::size_t{2});
    QVERIFY(form.host().shownMessages[1].error);
    QVERIFY(QString::fromStdString(form.host().shownMessages[1].text).contains("missing.asm"));

    // A save into a folder that does not exist.
    form.saveChoices.push_back(dir.filePath("gone/p.asm"));
    form.FileSaveAsClick();
    QCOMPARE(form.windowTitle(), QStringLiteral("Untitled - Velkor"));
    QCOMPARE(form.programFileName, QStringLiteral("Untitled"));
    QVERIFY(form.programEditor().modified());
    QCOMPARE(form.host().shownMessages.size(), std::size_t{3});
    QVERIFY(form.host().shownMessages[2].error);

    // A failed save from the close prompt refuses the close without an error box.
    form.show();
    form.host().scriptedAnswers.push_back(MessageAnswer::Yes);
    form.saveChoices.push_back(dir.filePath("gone/p.asm"));
    // The prompt is answered Yes, but the save fails, so `close()` returns false and the window
    // stays visible. The fourth and last message is the prompt itself, so no error box follows
    // this failed save.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(form.host().shownMessages.size(), std::size_t{4});
    QCOMPARE(form.host().shownMessages[3].text, std::string("Programm changed! Save?"));
}

void MainFormTest::newAsksToSaveAndEmptiesTheEditor() {
    QTemporaryDir dir;
    ScriptedForm form;
    typeText(form, "mov a,1");

    form.host().scriptedAnswers.push_back(MessageAnswer::Cancel);
    form.FileNewClick();
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("mov a,1"));
    QCOMPARE(form.host().shownMessages.back().text, std::string("Programm changed! Save?"));
    // The prompt's caption, buttons and icon are checked too, because these are what the host
    // turns into the real box.
    QCOMPARE(form.host().shownMessages.back().caption, std::string("Confirmation"));
    QVERIFY(form.host().shownMessages.back().buttons == MessageButtons::YesNoCancel);
    QVERIFY(form.host().shownMessages.back().icon == MessageIcon::Question);

    // Yes saves first (through Save As for an untitled program), then empties.
    const QString path = dir.filePath("saved.asm");
    form.saveChoices.push_back(path);
    form.host().scriptedAnswers.push_back(MessageAnswer::Yes);
    form.FileNewClick();
    // Yes on an untitled program goes through Save As, taking the queued path, before New empties
    // the editor.
    QCOMPARE(readAll(path), QStringLiteral("mov a,1\r\n"));
    QVERIFY(form.richEdit().toPlainText().isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Untitled - Velkor"));
    QVERIFY(!form.programEditor().modified());
    // An emptied editor has no rows at all, as `editorOffsetsCountLineBreaksTwice` shows for a new
    // one.
    QCOMPARE(form.programEditor().rowCount(), 0);

    // Yes, then Cancel in the save dialog: nothing is saved, so nothing is
    // replaced either, by New or by Open.
    typeText(form, "x");
    form.openChoices.push_back(path);
    // With `saveChoices` empty, both Yes answers end in a cancelled save dialog. That stops New
    // and also stops Open before its file dialog, so `openChoices` keeps its one path.
    form.host().scriptedAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
    form.FileNewClick();
    form.FileOpenClick();
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("x"));
    QVERIFY(form.programEditor().modified());
    QCOMPARE(form.openChoices.size(), std::size_t{1});
    // Three save dialogs so far: one from the Yes above that saved, then one each for this New and
    // this Open.
    QCOMPARE(form.saveDialogsShown.size(), std::size_t{3});

    // The scheme prompt follows the program prompt.
    form.boardSimulation().board().schemeChanged = 1;
    form.host().scriptedAnswers.push_back(MessageAnswer::Cancel);
    typeText(form, "y");
    // `push_front` puts No ahead of the queued Cancel: No answers the program prompt, and Cancel
    // answers the scheme prompt that follows, so New stops and "y" stays.
    form.host().scriptedAnswers.push_front(MessageAnswer::No);
    form.FileNewClick();
    QCOMPARE(form.host().shownMessages.back().text, std::string("Scheme changed! Save?"));
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("y"));
}

void MainFormTest::closePrompts() {
    {
        ScriptedForm form;
        form.show();
        typeText(form, "edited");
        form.host().scriptedAnswers.push_back(MessageAnswer::Cancel);
        // Cancel refuses the close, with a single prompt shown.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(form.host().shownMessages.size(), std::size_t{1});

        // Yes, then Cancel in the save dialog, keeps the window too.
        form.host().scriptedAnswers.push_back(MessageAnswer::Yes);
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(form.saveDialogsShown.size(), std::size_t{1});
        form.host().shownMessages.clear();

        form.boardSimulation().board().schemeChanged = 1;
        // Two changed documents give two prompts in order, program then scheme; No to both closes
        // without a scheme save.
        form.host().scriptedAnswers = {MessageAnswer::No, MessageAnswer::No};
        QVERIFY(form.close());
        QCOMPARE(form.host().shownMessages.size(), std::size_t{2});
        QCOMPARE(form.host().shownMessages[1].text, std::string("Scheme changed! Save?"));
        QCOMPARE(form.schemeSaves, 0);
    }
    {
        // Only the scheme changed: only the scheme prompt; Yes saves it.
        ScriptedForm form;
        form.show();
        // With only `schemeChanged` set there is a single prompt, and Yes calls `saveScheme` once.
        form.boardSimulation().board().schemeChanged = 1;
        form.host().scriptedAnswers.push_back(MessageAnswer::Yes);
        QVERIFY(form.close());
        QCOMPARE(form.host().shownMessages.size(), std::size_t{1});
        QCOMPARE(form.host().shownMessages[0].text, std::string("Scheme changed! Save?"));
        QCOMPARE(form.host().shownMessages[0].caption, std::string("Confirmation"));
        QCOMPARE(form.schemeSaves, 1);
    }
    {
        // Nothing changed: no prompt at all. Exit closes, but not during a run.
        ScriptedForm form;
        form.show();
        // Exit is ignored while `runActive` is set and closes once it is cleared. With nothing
        // modified, no prompt appears either way.
        form.simulator().flags().runActive = 1;
        form.menuItem("FileExit")->trigger();
        QVERIFY(form.isVisible());
        form.simulator().flags().runActive = 0;
        form.menuItem("FileExit")->trigger();
        QVERIFY(!form.isVisible());
        QVERIFY(form.host().shownMessages.empty());
    }
}

void MainFormTest::saveDialogsAskBeforeReplacingAFile() {
    // The real file dialogs, opened on an existing file and answered as a
    // person would: press Save, then answer the question about replacing it.
    QTemporaryDir dir;
    // A plain `TMainForm`, not `ScriptedForm`: here the real `QFileDialog`s open, and the timer
    // below answers them.
    TMainForm form;
    form.host().unattended = true;
    QPointer<QFileDialog> accepted;
    QMessageBox::StandardButton reply = QMessageBox::No;
    QStringList questions;
    QTimer person;
    // Every 10 ms the timer acts on whatever modal widget is active. It answers a question box
    // with `reply` and records its text. It accepts a file dialog once, or rejects it if the same
    // dialog is still open after a No.
    connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            box->button(reply)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (files == accepted) { // still open after No
                files->reject();
                return;
            }
            // `accepted` is a `QPointer`, so it turns null once the dialog is destroyed and cannot
            // match a later dialog.
            accepted = files;
            // Queued: the question runs its own event loop, in which this
            // timer must go on answering.
            QMetaObject::invokeMethod(
                files, [files] { static_cast<QDialog*>(files)->accept(); }, Qt::QueuedConnection);
        }
    });
    person.start(10);

    struct Case {
        const char* file;
        FileDialogState& dialog;
        void (TMainForm::*command)();
    };
    const Case cases[] = {
        {"old.sch", form.dialogs().SaveSchemaDialog, &TMainForm::ButtonSaveSchemeClick},
        {"old.asm", form.dialogs().SaveDialog, &TMainForm::FileSaveAsClick},
    };
    for (const Case& c : cases) {
        const QString chosen = dir.filePath(c.file);
        writeFile(chosen, "keep");
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            reply = answer;
            questions.clear();
            accepted.clear();
            // The dialog opens on the existing file, so accepting it asks whether to replace that
            // file.
            c.dialog.fileName = chosen;
            (form.*c.command)();
            // Exactly one question per command, naming the chosen file.
            QCOMPARE(questions.size(), 1);
            QVERIFY2(questions[0].contains(c.file), qPrintable(questions[0]));
            // The old content survives exactly when the answer was No; with Yes the file is
            // overwritten.
            QCOMPARE(readAll(chosen) == QStringLiteral("keep"), answer == QMessageBox::No);
        }
    }
    // Neither the replace question nor the file dialogs go through the host's messages.
    QVERIFY(form.host().shownMessages.empty());
}

void MainFormTest::fileCommandsWaitWhileRunActive() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.asm");
    writeFile(path, "other");
    ScriptedForm form;
    typeText(form, "running");
    // With a run active, New, Open, Save and Save As do nothing: no dialog, no prompt, the queued
    // open path unused, the text kept.
    form.simulator().flags().runActive = 1;
    form.openChoices.push_back(path);
    form.saveChoices.push_back(dir.filePath("q.asm"));
    form.FileNewClick();
    form.FileOpenClick();
    form.FileSaveClick();
    form.FileSaveAsClick();
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("running"));
    QVERIFY(form.saveDialogsShown.empty());
    QCOMPARE(form.openChoices.size(), std::size_t{1});
    QVERIFY(form.host().shownMessages.empty());

    // Print still works.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("run.pdf"));
    // Printing is not blocked by the run; it must still write a non-empty PDF.
    form.printProgram(printer);
    QVERIFY(QFileInfo(dir.filePath("run.pdf")).size() > 0);
}

void MainFormTest::editorOffsetsCountLineBreaksTwice() {
    QPlainTextEdit edit;
    QtProgramEditor editor(edit);
    QCOMPARE(editor.rowCount(), 0);
    // Three rows, the middle one empty. In core offsets each line break counts as two characters,
    // as CR LF.
    edit.setPlainText("ab\n\ncde");
    QCOMPARE(editor.rowCount(), 3);
    // Rows start at core offsets 0, 4, 6 and Qt positions 0, 3, 4.
    struct Case {
        int core;
        int qt;
    };
    // Core 3 and 4 both map to Qt 3, and 5 and 6 both map to Qt 4, because a core line break spans
    // two offsets where Qt has one. Offsets past the end clamp: 100 gives 7, the text's length.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{5, 4}, Case{6, 4},
                          Case{9, 7}, Case{100, 7}}) {
        QCOMPARE(editor.qtPosition(c.core), c.qt);
    }
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{4, 3}, Case{6, 4}, Case{9, 7}}) {
        QCOMPARE(editor.coreOffset(c.qt), c.core);
    }
    // Selecting row 2 by its core offset and length selects its text.
    editor.select(6, 3);
    QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("cde"));
    QCOMPARE(editor.selectionStart(), 6);
    QCOMPARE(edit.textCursor().position(), 7); // the caret ends at the end
    // A row with its line break: length + 2.
    editor.select(0, 4);
    QCOMPARE(edit.textCursor().selectedText(), QString("ab") + QChar::ParagraphSeparator);
    QCOMPARE(editor.rowText(0), std::string("ab"));
    QCOMPARE(editor.rowText(1), std::string());
    QCOMPARE(editor.rowText(2), std::string("cde"));
}

void MainFormTest::editorFormattingKeepsModifiedFlag() {
    QPlainTextEdit edit;
    QtProgramEditor editor(edit);
    edit.setPlainText("mov a,1\nmov b,2");
    editor.setModified(false);
    // Row 1 starts at core 9: "mov a,1" is 7 characters, plus 2 for the break.
    editor.select(9, 7); // row 1
    editor.setSelectionColor(kColorRed);
    editor.setSelectionBold(true);
    QVERIFY(!editor.modified());
    editor.select(9, 0);
    QCOMPARE(editor.selectionColor(), kColorRed);
    editor.select(0, 0);
    QCOMPARE(editor.selectionColor(), kColorBlack);
    // `QTextCursor::charFormat` reports the character before the cursor, so the probe is moved
    // past the row's first character.
    QTextCursor probe(edit.document()->findBlockByNumber(1));
    probe.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(probe.charFormat().foreground().color(), QColor(255, 0, 0));
    // The colour in the middle of a row is the colour of the character there.
    editor.select(11, 2);
    editor.setSelectionColor(65280); // green
    editor.select(11, 0);
    QCOMPARE(editor.selectionColor(), 65280);
    editor.select(10, 0);
    QCOMPARE(editor.selectionColor(), kColorRed);
    editor.setSelectionBold(false);
    QVERIFY(!editor.modified());
    // The modified flag still records real edits.
    edit.textCursor().insertText("x");
    QVERIFY(editor.modified());
    editor.setSelectionColor(kColorBlack);
    QVERIFY(editor.modified());
    // Colour numbers must survive the round trip through `QColor` unchanged.
    QCOMPARE(colorNumber(colorFromNumber(0x123456)), 0x123456);
}

void MainFormTest::editorUndoStepsAreThoseOfAPlainEditor() {
    // Each script edits a plain editor and the program editor alike; the
    // program editor also gets colours and bold between the edits, which Undo
    // and Redo must pass over.
    using Script = std::function<void(QPlainTextEdit&)>;
    // Real key clicks, so each edit enters the undo stack as a user's typing would.
    const auto key = [](QPlainTextEdit& edit, Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(&edit, k, m);
    };
    const auto caretAt = [](QPlainTextEdit& edit, int position, int anchorShift = 0) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(position);
        if (anchorShift != 0) cursor.setPosition(position + anchorShift, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    };
    struct Case {
        const char* name;
        Script script;
    };
    const Case cases[] = {
        {"typing, Enter and Backspace",
         [&](QPlainTextEdit& e) {
             QTest::keyClicks(&e, "mov a,1");
             key(e, Qt::Key_Return);
             QTest::keyClicks(&e, "jmp x");
             key(e, Qt::Key_Backspace);
             key(e, Qt::Key_Backspace);
             QTest::keyClicks(&e, "start");
         }},
        {"typing over a selection and deleting one",
         [&](QPlainTextEdit& e) {
             QTest::keyClicks(&e, "one two three");
             caretAt(e, 4, 3);
             QTest::keyClicks(&e, "2");
             caretAt(e, 0, 4);
             key(e, Qt::Key_Delete);
         }},
        {"pasting rows and cutting them",
         [&](QPlainTextEdit& e) {
             QTest::keyClicks(&e, "x");
             QApplication::clipboard()->setText(QStringLiteral("a\nbb\nccc"));
             e.paste();
             caretAt(e, 1, 4);
             e.cut();
             key(e, Qt::Key_End, Qt::ControlModifier);
             e.paste();
         }},
    };
    for (const Case& c : cases) {
        QPlainTextEdit plain;
        c.script(plain);
        // `texts[0]` is the final text and each later entry is one plain-editor undo further back,
        // the last being fully undone. These are the steps the program editor must reproduce.
        QStringList texts{plain.toPlainText()};
        while (plain.document()->isUndoAvailable()) {
            plain.undo();
            texts << plain.toPlainText();
        }

        QPlainTextEdit edit;
        QtProgramEditor editor(edit);
        c.script(edit);
        QVERIFY2(edit.toPlainText() == texts.first(), c.name);
        // Colours and bolds the first row, as a run would, and then puts the caret back. Undo and
        // Redo must skip these format changes and land on the plain editor's texts.
        const auto markRunState = [&] {
            const int caret = editor.selectionStart();
            editor.select(0, 3);
            editor.setSelectionColor(kColorRed);
            editor.setSelectionBold(true);
            editor.select(caret, 0);
        };
        for (qsizetype i = 1; i < texts.size(); ++i) {
            markRunState();
            editor.undo();
            QVERIFY2(edit.toPlainText() == texts[i], c.name);
        }
        // An undo past the start leaves the text unchanged and the editor unmodified.
        editor.undo(); // nothing left
        QVERIFY2(edit.toPlainText() == texts.last(), c.name);
        QVERIFY2(!editor.modified(), c.name);
        // Redo walks the same texts back in reverse, from the second-to-last to `texts[0]`.
        for (qsizetype i = texts.size() - 2; i >= 0; --i) {
            markRunState();
            editor.redo();
            QVERIFY2(edit.toPlainText() == texts[i], c.name);
        }
        // Read-only, neither acts.
        editor.setReadOnly(true);
        editor.undo();
        QVERIFY2(edit.toPlainText() == texts.first(), c.name);
    }
}

void MainFormTest::editorSelectionMovedWhileHiddenShowsWhenVisible() {
    // An assembly hides the selection, reads the colour at every code row's
    // start and ends at the start of the text: what the editor shows at the
    // end, and every colour read on the way, must be as if each caret was set.
    QPlainTextEdit edit;
    QtProgramEditor editor(edit);
    edit.setPlainText("ab\ncde\nf");
    // Core 4 is row 1 "cde" (row 0 "ab" plus 2).
    editor.select(4, 3);
    editor.setSelectionColor(kColorRed); // row 1 is a breakpoint row
    editor.setSelectionVisible(false);
    // While hidden, `select` still moves the position that `selectionColor` reads, so each read
    // matches the row at that offset.
    editor.select(0, 0);
    QCOMPARE(editor.selectionColor(), kColorBlack);
    editor.select(4, 0);
    QCOMPARE(editor.selectionStart(), 4);
    QCOMPARE(editor.selectionColor(), kColorRed);
    editor.select(9, 0);
    QCOMPARE(editor.selectionColor(), kColorBlack);
    editor.select(0, 0);
    // Showing the selection again puts the last hidden caret, core 0, into the widget.
    editor.setSelectionVisible(true);
    QCOMPARE(edit.textCursor().position(), 0);
    QVERIFY(!edit.textCursor().hasSelection());

    // A change of format acts on the selection made while hidden.
    editor.setSelectionVisible(false);
    editor.select(9, 1);
    editor.setSelectionBold(true);
    // The bold change also left the widget's own cursor on the hidden selection "f" (core 9, row
    // 2).
    QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("f"));
    QTextCursor probe(edit.document()->lastBlock());
    probe.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));

    // A caret put by the user while the selection is hidden stays.
    editor.select(0, 0);
    QTextCursor user = edit.textCursor();
    // The user's caret at Qt 5 is row 1's offset 2, so it reads as core 4 + 2 = 6. Making the
    // selection visible keeps this caret rather than the earlier `select(0, 0)`.
    user.setPosition(5);
    edit.setTextCursor(user);
    editor.setSelectionVisible(true);
    QCOMPARE(edit.textCursor().position(), 5);
    QCOMPARE(editor.selectionStart(), 6);
}

void MainFormTest::editorRowTextsAreUtf8() {
    QPlainTextEdit edit;
    QtProgramEditor editor(edit);
    edit.setPlainText(QString::fromUtf8("mov a,'é' ; ž€"));
    // `rowText` returns UTF-8 bytes, so characters beyond ASCII come out as multi-byte sequences.
    QCOMPARE(editor.rowText(0), std::string("mov a,'\xC3\xA9' ; \xC5\xBE\xE2\x82\xAC"));
}

void MainFormTest::keyEventsOfTheWindowReachTheKeyboardState() {
    ScriptedForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Key events only reach the keyboard state while the central widget holds the focus, which
    // `QTRY_VERIFY` waits for.
    form.host().focusMainWindow();
    QWidget* target = form.centralWidget();
    QTRY_VERIFY(target->hasFocus());
    // A press sets `keyHeld` and the code `virtualKeyFor` gives: 65 for A, 103 for keypad 7, 9 for
    // Tab. A release clears `keyHeld` but keeps the last code.
    QTest::keyPress(target, Qt::Key_A);
    QCOMPARE(form.keyboard().keyHeld, 1);
    QCOMPARE(form.keyboard().lastKeyCode, 65);
    QTest::keyRelease(target, Qt::Key_A);
    QCOMPARE(form.keyboard().keyHeld, 0);
    QCOMPARE(form.keyboard().lastKeyCode, 65);
    QTest::keyPress(target, Qt::Key_7, Qt::KeypadModifier);
    QCOMPARE(form.keyboard().lastKeyCode, 103);
    QTest::keyPress(target, Qt::Key_Tab);
    QCOMPARE(form.keyboard().lastKeyCode, 9);
    // Tab is taken as a key, so focus does not move on to the next widget.
    QVERIFY(target->hasFocus());
    // Keys typed into the editor are the editor's, not the window's.
    form.programEditor().setFocus();
    QTRY_VERIFY(form.richEdit().hasFocus());
    QTest::keyClick(&form.richEdit(), Qt::Key_B);
    // The code stays 9 from the earlier Tab, showing that B typed into the editor never reached
    // the keyboard state.
    QCOMPARE(form.keyboard().lastKeyCode, 9);
    QCOMPARE(form.richEdit().toPlainText(), QStringLiteral("b"));
}

void MainFormTest::hostAnswersFromScriptAndDrivesWidgets() {
    ScriptedForm form;
    QtHost& host = form.host();
    // The scripted No is returned as the answer, and the box is still logged as message 0.
    host.scriptedAnswers = {MessageAnswer::No};
    QVERIFY(host.messageBox("Confirmation", "Q?", MessageIcon::Question,
                            MessageButtons::YesNoCancel) == MessageAnswer::No);
    showWarning(host, "Runtime Error", "Unknown instruction!");
    QCOMPARE(host.shownMessages.size(), std::size_t{2});
    QCOMPARE(host.shownMessages[1].caption, std::string("Runtime Error"));
    QCOMPARE(host.shownMessages[1].text, std::string("Unknown instruction!"));
    QVERIFY(host.shownMessages[1].icon == MessageIcon::Warning);

    host.setCommandEnabled(CommandButton::Stop, true);
    host.setCommandEnabled(CommandButton::Run, false);
    QVERIFY(form.findChild<QToolButton*>("StopButton")->isEnabled());
    QVERIFY(!form.findChild<QToolButton*>("RunButton")->isEnabled());
    host.setMicroHelp("Setting address");
    QCOMPARE(form.findChild<QLabel*>("MicroHelp")->text(), QStringLiteral("Setting address"));
    // Display writes: new lines, overwrites, lengthened lines and Latin-1, some
    // of them on text the memo already shows.
    auto* memo = form.findChild<QPlainTextEdit*>("Displej1");
    host.clearDisplay();
    // The arguments are row, column and text: (0, 1, …) changes the second character of the first
    // line, and rows past the end are added as new lines.
    host.writeDisplay(0, 0, "ABC");
    host.writeDisplay(1, 0, " ");
    host.flushDisplay();
    // Writes show only after `flushDisplay`; `clearDisplay` at the end empties the memo without
    // one.
    QCOMPARE(memo->toPlainText(), QStringLiteral("ABC\n "));
    host.writeDisplay(2, 0, "  x");
    host.writeDisplay(0, 1, "\xE9");
    host.writeDisplay(1, 1, "yz");
    // Writing at column 2 of row 2 overwrites the "x" of "  x" and lengthens the row by one.
    // Single bytes above 127 come out as the Latin-1 characters the expected text shows.
    host.writeDisplay(2, 2, "\xFF!");
    host.flushDisplay();
    QCOMPARE(memo->toPlainText(), QString::fromUtf8("AéC\n yz\n  ÿ!"));
    host.writeDisplay(2, 0, "Q");
    host.flushDisplay();
    QCOMPARE(memo->toPlainText(), QString::fromUtf8("AéC\n yz\nQ ÿ!"));
    host.clearDisplay();
    QCOMPARE(memo->toPlainText(), QString());
    host.writeDisplay(0, 0, "q");
    host.flushDisplay();
    QCOMPARE(memo->toPlainText(), QStringLiteral("q"));
    QVERIFY(!host.shiftHeld());
}

void MainFormTest::waitForEventsBlocksUntilTimeout() {
    // A host with no widgets is enough for waiting. The pending events are handled first, so none
    // of them ends the first wait before its 100 ms.
    QtHost host(HostWidgets{});
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuBefore = std::clock();
    host.waitForEvents(100);
    const auto cpuMs = (std::clock() - cpuBefore) * 1000 / CLOCKS_PER_SEC;
    // Expects at least 90 ms for a 100 ms wait and a generous ceiling of 2 s.
    QVERIFY2(clock.elapsed() >= 90, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() < 2000);
    // It sleeps: no spinning on the processor meanwhile.
    QVERIFY2(cpuMs < 50, qPrintable(QString::number(cpuMs)));
    // An event that arrives earlier ends the wait early and is handled.
    bool handled = false;
    QTimer::singleShot(5, [&] { handled = true; });
    clock.restart();
    // The 5 ms timer's event ends the 1000 ms wait and is handled inside it, well under 900 ms.
    host.waitForEvents(1000);
    QVERIFY(handled);
    QVERIFY(clock.elapsed() < 900);
}

void MainFormTest::printsToPdf() {
    // The PDF is read back with the poppler tools: word boxes, fonts, pixels.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftotext.isEmpty() || pdffonts.isEmpty() || pdftoppm.isEmpty()) {
        QSKIP("poppler-utils is not installed (scripts/install-deps.sh installs it)");
    }
    // Returns the tool's standard output, or "<failed>" on a 30-second timeout or non-zero exit,
    // so the checks below fail on a readable value.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitCode() == 0
                   ? QString::fromUtf8(process.readAllStandardOutput())
                   : QStringLiteral("<failed>");
    };

    QTemporaryDir dir;
    ScriptedForm form;
    form.programEditor().setLines({"start:  MVI A,1", "        JMP start"});
    // Row 0 "start:  MVI A,1" is 15 characters plus a 2-offset break, giving length 17. Row 1
    // starts at 17 and is also 17 long.
    form.programEditor().select(0, 17); // row 0, a breakpoint: red
    form.programEditor().setSelectionColor(kColorRed);
    form.programEditor().select(17, 17); // row 1, the current row: bold
    form.programEditor().setSelectionBold(true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("out.pdf");
    printer.setOutputFileName(pdf);
    form.printProgram(printer);
    // The print job is named after the program, "Untitled" for a new one.
    QCOMPARE(printer.docName(), QStringLiteral("Untitled"));

    // Every word at the editor's 16 pixels, 12 points: a box about 13 points
    // high (ascent and descent), inside the page's width.
    const QString boxes = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const double pageWidth = printer.pageRect(QPrinter::Point).width();
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QStringList words;
    // Each `<word>` element gives its box. The height yMax − yMin must lie between 11 and 16
    // points, and xMax must stay inside the printable width.
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
        words << m.captured(5);
        const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
        QVERIFY2(height > 11 && height < 16, qPrintable(m.captured(5)));
        QVERIFY2(m.captured(3).toDouble() < pageWidth, qPrintable(m.captured(5)));
    }
    QCOMPARE(words, (QStringList{"start:", "MVI", "A,1", "JMP", "start", "1"})); // page 1
    // Bold and colour as shown.
    QVERIFY(run(pdffonts, {pdf}).contains(QStringLiteral("Bold")));
    const QString page = dir.filePath("page");
    // Renders the page at 72 dpi into `page.png`; `-singlefile` drops the page-number suffix from
    // the file name.
    run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), pdf, page});
    const QImage picture(page + QStringLiteral(".png"));
    QVERIFY(!picture.isNull());
    int reddish = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 100 && c.blue() < 100) ++reddish;
        }
    }
    // More than 20 strongly red pixels show that the breakpoint colour reached the page.
    QVERIFY(reddish > 20);

    // The dialog hook decides: cancelled, nothing is printed.
    form.FilePrintClick();
}

void MainFormTest::aboutBoxIsModal() {
    ScriptedForm form;
    form.show();
    bool sawAbout = false;
    QString version;
    // A zero-delay timer fires inside the About box's own modal event loop, where it reads the box
    // and accepts it, so `trigger()` below can return.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        sawAbout = qobject_cast<TForm2*>(modal) != nullptr;
        if (auto* label = modal->findChild<QLabel*>("Version")) version = label->text();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
    });
    form.menuItem("HelpAbout")->trigger();
    QVERIFY(sawAbout);
    QCOMPARE(version, QStringLiteral("Version %1").arg(QLatin1String(velkor::kVersion)));
    // No `TForm2` child is left after the box closes.
    QVERIFY(form.findChildren<TForm2*>().isEmpty()); // destroyed when closed
}

void MainFormTest::keypadButtonsSignalAndLatch() {
    ScriptedForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QList<int> downs, ups, clicks;
    // Each keypad button passes its key number, 10 for ButtonA and 0 for Button0, through three
    // signals.
    QObject::connect(&form, &TMainForm::keypadMouseDown, [&](int k) { downs << k; });
    QObject::connect(&form, &TMainForm::keypadMouseUp, [&](int k) { ups << k; });
    QObject::connect(&form, &TMainForm::keypadClick, [&](int k) { clicks << k; });
    auto* buttonA = form.findChild<QToolButton*>("ButtonA");
    // Press emits only the down signal; release emits up and then click.
    QTest::mousePress(buttonA, Qt::LeftButton);
    QCOMPARE(downs, QList<int>{10});
    QVERIFY(ups.isEmpty());
    QTest::mouseRelease(buttonA, Qt::LeftButton);
    QCOMPARE(ups, QList<int>{10});
    QCOMPARE(clicks, QList<int>{10});
    QTest::mouseClick(form.findChild<QToolButton*>("Button0"), Qt::LeftButton);
    QCOMPARE(clicks, (QList<int>{10, 0}));

    // A grab of the released face, kept to compare the latched face against.
    const QImage raised = buttonA->grab().toImage();
    const QColor panel = buttonA->parentWidget()->palette().color(QPalette::Window);
    // Latching sets `autoRaise`, and unlatching clears it.
    form.setKeypadButtonLatched(10, true);
    QVERIFY(buttonA->autoRaise());
    // Latched, the key is still plainly there: its face is not the panel's
    // background, and it does not look as it does released.
    const QImage latched = buttonA->grab().toImage();
    QVERIFY(latched != raised);
    // The face is sampled at a quarter of the button's width and height and must differ from the
    // panel colour.
    QVERIFY(latched.pixelColor(latched.width() / 4, latched.height() / 4) != panel);
    form.setKeypadButtonLatched(10, false);
    QVERIFY(!buttonA->autoRaise());
    QVERIFY(buttonA->grab().toImage() != latched);
    form.setKeypadButtonLatched(16, true); // out of range: ignored
}

void MainFormTest::drawingSurfaceNotXorRestores() {
    QtDrawingSurface surface(50, 40, nullptr);
    surface.setBrushColor(rgb(0, 0, 255));
    surface.setPenColor(rgb(255, 0, 0));
    // Rectangle (10, 10)–(20, 15) covers x 10–19 and y 10–14. Its outline is the pen colour and
    // its inside the brush colour, while (20, 12) and (15, 15) stay white.
    surface.rectangle(10, 10, 20, 15);
    const QImage& image = surface.image();
    QCOMPARE(image.pixelColor(10, 10), QColor(255, 0, 0)); // outline
    QCOMPARE(image.pixelColor(19, 14), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(15, 12), QColor(0, 0, 255)); // fill
    QCOMPARE(image.pixelColor(20, 12), QColor(Qt::white)); // right edge is exclusive
    QCOMPARE(image.pixelColor(15, 15), QColor(Qt::white));

    const QImage before = image.copy();
    // In `NotXor` mode each pixel becomes NOT(old XOR pen). Drawing the same line twice gives
    // NOT(NOT(old XOR pen) XOR pen) = old, so the second line restores the image exactly.
    surface.setPenMode(PenMode::NotXor);
    surface.setPenColor(rgb(0, 255, 0));
    surface.moveTo(0, 12);
    surface.lineTo(49, 12);
    QVERIFY(surface.image() != before);
    // Not-xor of green on white: NOT(green XOR white) = green.
    QCOMPARE(surface.image().pixelColor(2, 12), QColor(0, 255, 0));
    surface.moveTo(0, 12);
    surface.lineTo(49, 12);
    QCOMPARE(surface.image(), before);
    // `qtFontFamily` maps the font names the program asks for onto the families used on screen.
    QCOMPARE(qtFontFamily("Arial"), QStringLiteral("Liberation Sans"));
    QCOMPARE(qtFontFamily("Courier"), QStringLiteral("Liberation Mono"));
}

void MainFormTest::activationSetsHelpFileAndFocus() {
    ScriptedForm form;
    // The help file is set only on activation, not at construction.
    QVERIFY(form.helpFileName.isEmpty());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Activation arrives through the event loop, so `QTRY` waits for both the help file and the
    // editor's focus.
    QTRY_COMPARE(form.helpFileName, QStringLiteral("RICHEDIT.HLP"));
    QTRY_VERIFY(form.richEdit().hasFocus());
}

void MainFormTest::registerViewFillsThePanel() {
    ScriptedForm form;
    RegisterValues values;
    // A is shown in decimal and as two hex digits ("0x0a"). PC 300 is shown as four ("0x012c").
    values.A = 10;
    values.F = kFlagCY;
    values.PC = 300;
    values.SP = 65535;
    // A four-row stack window whose base and SP are both 65535, the top of the address range.
    StackWindow stack;
    stack.base = 65535;
    stack.SP = 65535;
    stack.bytes = {7, 0, 0, 42};
    form.registerView().showRegisters(values, stack);
    const auto text = [&](const char* name) {
        if (auto* edit = form.findChild<QLineEdit*>(name)) return edit->text();
        return form.findChild<QLabel*>(name)->text();
    };
    QCOMPARE(text("EditA"), QStringLiteral("10"));
    QCOMPARE(text("EditAh"), QStringLiteral("0x0a"));
    QCOMPARE(text("EditPCh"), QStringLiteral("0x012c"));
    QCOMPARE(text("EditFCY"), QStringLiteral("1"));
    QCOMPARE(text("EditFZ"), QStringLiteral("0"));
    // stack4 shows the base address 65535, and stack1 shows base + 3 = 65538 wrapped to 16 bits,
    // which is 2. EditS1 and EditS4 show `bytes[0]` and `bytes[3]`.
    QCOMPARE(text("stack1"), QStringLiteral("2"));
    QCOMPARE(text("stack4"), QStringLiteral("65535"));
    QCOMPARE(text("EditS1"), QStringLiteral("7"));
    QCOMPARE(text("EditS4"), QStringLiteral("42"));
    // The "<" marks the row whose address equals SP, here stack4, and every other marker stays
    // empty.
    QCOMPARE(text("stack4p"), QStringLiteral("<"));
    QCOMPARE(text("stack1p"), QString());
    // The scroll buttons show the stack alone: the registers keep their texts.
    stack.base = 0;
    // After `showStack` with base 0, stack4 shows 0 and loses the marker, since SP is no longer at
    // that row. EditA still reads 10 because the registers are left alone.
    form.registerView().showStack(stack);
    QCOMPARE(text("stack4"), QStringLiteral("0"));
    QCOMPARE(text("stack4p"), QString());
    QCOMPARE(text("EditA"), QStringLiteral("10"));
}

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
