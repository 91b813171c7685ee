// The window driven through its real buttons and mouse clicks, with the core
// behind it: run control, breakpoints, the examples, the board picture and the
// scheme commands.

#include "app/main_form.h"
#include "app/qt_host.h"
#include "scripted_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velkor;

namespace {

// The scripted window with helpers to press its buttons and read its widgets.
class ScriptedWindow : public velkor::testing::ScriptedDialogs {
  public:
    QToolButton* button(const char* name) { return findChild<QToolButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickBoard(int x, int y, Qt::MouseButton mouse = Qt::LeftButton) {
        QTest::mouseClick(centralWidget(), mouse, {}, QPoint(x, y));
    }
    QString field(const char* name) { return findChild<QLineEdit*>(name)->text(); }
    QString display() { return findChild<QPlainTextEdit*>("Displej1")->toPlainText(); }
    QColor pixel(int x, int y) { return drawingSurface().image().pixelColor(x, y); }
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const ShownMessage& m : host().shownMessages)
            texts.push_back(m.text);
        return texts;
    }
    void setProgram(const QStringList& lines) {
        programEditor().setLines(lines);
        programEditor().setModified(false);
    }
    // The rows shown bold (the highlighted next line).
    QList<int> boldRows() {
        QList<int> rows;
        for (QTextBlock b = richEdit().document()->begin(); b.isValid(); b = b.next()) {
            QTextCursor cursor(b);
            cursor.movePosition(QTextCursor::NextCharacter);
            if (!b.text().isEmpty() && cursor.charFormat().fontWeight() >= QFont::Bold)
                rows << b.blockNumber();
        }
        return rows;
    }
    void putCaretOnRow(int row) {
        QTextCursor cursor(richEdit().document()->findBlockByNumber(row));
        richEdit().setTextCursor(cursor);
    }
};

QString example(const QString& name) {
    return QDir(QStringLiteral(VELKOR_EXAMPLES_DIR)).filePath(name);
}

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kChipGray(128, 128, 128);

} // namespace

class WindowCoreTest : public QObject {
    Q_OBJECT
  private slots:
    void runAndStepThroughTheButtons();
    void breakpointPausesARunThatContinues();
    void undoReplaysTypingOnlyAndWaitsWhileTheProgramRuns();
    void highlightingALongRowKeepsItsStartInView();
    void examplesOpenAndRunWithoutMessages_data();
    void examplesOpenAndRunWithoutMessages();
    void stopEndsAnEndlessRunAndTheWindowStaysLive();
    void boardPictureAndMouseEditing();
    void lampsFillTheirRectangleWithoutItsRightAndBottomEdges();
    void chipErrorMarkMixesWithThePictureAndUndoesItself();
    void schemeOpenAsksFirstAndKeepsTheBoardOnCancelOrCorruption();
    void activationErrorIsBoxedOncePerBuild();
    void keysTypedBeforeABoxNeverReachTheEditor();
    void activationDuringARunLeavesTheBusToTheProgram();
    void keypadButtonsDriveTheBoardKeypad();
    void steppedBusCycleKeepsRunDisabledUntilItIsComplete();
    void keyWaitKeepsTheFocusAndDisablesTheDisplay();
    void keypadKeyStaysHeldWhenTheMouseSlidesOff();
    void keypadClickDuringAKeyWaitIsReleasedOnTheBoard();
    void displayShowsTheTextAndKeepsTheNewestLineInView();
};

void WindowCoreTest::runAndStepThroughTheButtons() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setProgram({"        MVI A,5", "        ADI A,3", "        MVI D,'O'", "        SCALL dsp",
                  "        MVI D,'K'", "        SCALL dsp"});

    w.click("RunButton");
    QCOMPARE(w.runActive(), 0);
    QCOMPARE(w.field("EditA"), QStringLiteral("8"));
    QCOMPARE(w.field("EditD"), QStringLiteral("75"));
    QCOMPARE(w.display(), QStringLiteral("OK"));
    QVERIFY(w.button("RunButton")->isEnabled());
    QVERIFY(!w.button("StopButton")->isEnabled());
    QVERIFY(!w.richEdit().isReadOnly());

    // Step: the first click shows the first line as the next one, each further
    // click executes one line and moves the bold row on.
    w.click("StepButton");
    QCOMPARE(w.runActive(), 1);
    QCOMPARE(w.boldRows(), QList<int>{0});
    QVERIFY(w.richEdit().isReadOnly());
    QVERIFY(!w.button("SyntaxButton")->isEnabled());
    QCOMPARE(w.display(), QString()); // the reset at the start cleared it
    w.click("StepButton");
    QCOMPARE(w.boldRows(), QList<int>{1});
    QCOMPARE(w.field("EditA"), QStringLiteral("5"));
    w.click("StepButton");
    QCOMPARE(w.boldRows(), QList<int>{2});
    QCOMPARE(w.field("EditA"), QStringLiteral("8"));
    for (int i = 0; i < 4; ++i)
        w.click("StepButton");
    QCOMPARE(w.runActive(), 0);
    QCOMPARE(w.boldRows(), QList<int>{});
    QCOMPARE(w.display(), QStringLiteral("OK"));
    QVERIFY(w.button("SyntaxButton")->isEnabled());
    QVERIFY(w.messages().empty());
}

void WindowCoreTest::breakpointPausesARunThatContinues() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setProgram({"        MVI B,0", "loop:   INC B", "        CMI B,100", "        JNZ loop",
                  "        MVI D,'E'", "        SCALL dsp"});
    w.putCaretOnRow(4);
    w.click("BreakButton");

    w.click("RunButton");
    QCOMPARE(w.runActive(), 1);
    QCOMPARE(w.boldRows(), QList<int>{4});
    QCOMPARE(w.field("EditB"), QStringLiteral("100"));
    QCOMPARE(w.display(), QString());
    QVERIFY(w.button("RunButton")->isEnabled());
    QVERIFY(!w.button("SyntaxButton")->isEnabled());

    w.click("RunButton");
    QCOMPARE(w.runActive(), 0);
    QCOMPARE(w.display(), QStringLiteral("E"));
    QCOMPARE(w.boldRows(), QList<int>{});
    QVERIFY(w.messages().empty());
}

void WindowCoreTest::undoReplaysTypingOnlyAndWaitsWhileTheProgramRuns() {
    const auto typeRows = [](QPlainTextEdit& edit) {
        for (const char* row : {"        MVI A,1", "        MVI A,2", "        MVI A,3"}) {
            QTest::keyClicks(&edit, QString::fromLatin1(row));
            QTest::keyClick(&edit, Qt::Key_Return);
        }
    };
    // A plain editor typed the same way gives the texts each Undo must show.
    QPlainTextEdit plain;
    typeRows(plain);
    const QString plainTyped = plain.toPlainText();
    QStringList undoTexts;
    while (plain.document()->isUndoAvailable()) {
        plain.undo();
        undoTexts << plain.toPlainText();
    }
    QVERIFY(undoTexts.size() >= 2);
    QCOMPARE(undoTexts.last(), QString());

    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAction* undo = w.menuItem("EditUndo");
    // A fresh window has nothing to undo: its margins are no edit.
    undo->trigger();
    QTest::keyClick(&w.richEdit(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!w.programEditor().modified());

    typeRows(w.richEdit());
    const QString typed = w.richEdit().toPlainText();
    QCOMPARE(typed, plainTyped);
    w.putCaretOnRow(1);
    w.click("BreakButton");
    for (int i = 0; i < 3; ++i)
        w.click("StepButton");
    QCOMPARE(w.runActive(), 1);

    // While the program waits between steps the editor takes no edits.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    w.richEdit().selectAll();
    for (int i = 0; i < 12; ++i)
        undo->trigger();
    w.menuItem("EditCut")->trigger();
    w.menuItem("EditPaste")->trigger();
    QCOMPARE(w.richEdit().toPlainText(), typed);
    w.click("StepButton");
    QCOMPARE(w.runActive(), 0); // the last row ran: the program ended normally
    QVERIFY(w.messages().empty());

    // In editing, each Undo takes back typing, never a highlight or a colour.
    for (const QString& text : undoTexts) {
        undo->trigger();
        QCOMPARE(w.richEdit().toPlainText(), text);
        QCOMPARE(w.boldRows(), QList<int>{});
    }
    QVERIFY(!w.programEditor().modified()); // back where the window started
    // Redo brings the typing back, step by step.
    for (qsizetype i = undoTexts.size() - 2; i >= -1; --i) {
        QTest::keySequence(&w.richEdit(), QKeySequence(QKeySequence::Redo));
        QCOMPARE(w.richEdit().toPlainText(), i >= 0 ? undoTexts[i] : typed);
    }
    QVERIFY(w.programEditor().modified());
}

void WindowCoreTest::highlightingALongRowKeepsItsStartInView() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString comment = QStringLiteral(" ; ") + QString(150, u'x');
    w.setProgram({QStringLiteral("start:  MVI A,1") + comment, QStringLiteral("        MVI A,2"),
                  QStringLiteral("        JMP start") + comment});
    QPlainTextEdit& edit = w.richEdit();
    QScrollBar& sideways = *edit.horizontalScrollBar();
    // Whether the first character of a row is inside the editor's view.
    const auto rowStartShown = [&edit](int row) {
        const QRect caret = edit.cursorRect(QTextCursor(edit.document()->findBlockByNumber(row)));
        return caret.left() >= 0 && caret.right() < edit.viewport()->width();
    };
    w.click("StepButton");
    QCOMPARE(w.boldRows(), QList<int>{0});
    QVERIFY(sideways.maximum() > 0); // the row is wider than the editor
    QCOMPARE(sideways.value(), 0);
    w.click("StepButton");
    w.click("StepButton");
    QCOMPARE(w.boldRows(), QList<int>{2});
    QVERIFY(rowStartShown(2));
    // Scrolled to the end of the rows by hand, the view goes back only as far
    // as it takes to show the start of the next highlighted row.
    sideways.setValue(sideways.maximum());
    QVERIFY(!rowStartShown(0));
    w.click("StepButton"); // JMP start: row 0 is next
    QCOMPARE(w.boldRows(), QList<int>{0});
    QVERIFY(rowStartShown(0));
    QVERIFY(sideways.value() <= 6); // not beyond the start of the row
    // The view, held while rows are selected, follows once the window is idle.
    QTRY_VERIFY(edit.viewport()->updatesEnabled());
    QVERIFY(w.messages().empty());
}

void WindowCoreTest::examplesOpenAndRunWithoutMessages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("async");
    // The examples that wait for keys or keypad presses are only checked.
    for (const char* name : {"echo", "interrupts", "keypad_scan", "output_port"})
        QTest::newRow(name) << QString::fromLatin1(name) << false << false;
    for (const char* name : {"hello", "ram_test", "input_port", "gates", "multiplexers"})
        QTest::newRow(name) << QString::fromLatin1(name) << true << false;
    QTest::newRow("async_bus") << QStringLiteral("async_bus") << true << true;
}

void WindowCoreTest::examplesOpenAndRunWithoutMessages() {
    QFETCH(QString, name);
    QFETCH(bool, runs);
    QFETCH(bool, async);
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.openChoices = {example(name + ".sch"), example(name + ".asm")};
    w.click("ButtonOpenScheme");
    w.menuItem("FileOpen")->trigger();
    QVERIFY(w.openChoices.empty());
    QCOMPARE(w.programFileName, example(name + ".asm"));
    QVERIFY(w.messages().empty());

    w.click("SyntaxButton");
    QCOMPARE(w.messages(), std::vector<std::string>{"Program syntax OK!"});
    if (!runs) return;

    if (async) w.menuItem("OptionsAsynchr")->trigger();
    // A run that does not end within 20 s is stopped, which fails the test.
    QTimer::singleShot(20000, &w, [&w] { w.StopButtonClick(); });
    w.click("RunButton");
    QCOMPARE(w.runActive(), 0);
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Ended);
    QCOMPARE(w.messages(), std::vector<std::string>{"Program syntax OK!"});
}

void WindowCoreTest::stopEndsAnEndlessRunAndTheWindowStaysLive() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setProgram({"loop:   INC B", "        JMP loop", "        MVI D,'X'", "        SCALL dsp"});
    int ticksDuringRun = 0;
    connect(&w, &TMainForm::timerTick, &w, [&] { ticksDuringRun += w.runActive(); });
    // During the run: Stop is the only live command button, and a breakpoint
    // set on the unreachable row does not end it.
    bool stopEnabled = false;
    bool runEnabled = true;
    QTimer::singleShot(200, &w, [&] {
        stopEnabled = w.button("StopButton")->isEnabled();
        runEnabled = w.button("RunButton")->isEnabled();
        w.putCaretOnRow(2);
        w.click("BreakButton");
    });
    QTimer::singleShot(400, &w, [&] { w.click("StopButton"); });
    QElapsedTimer clock;
    clock.start();
    w.click("RunButton");
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(stopEnabled);
    QVERIFY(!runEnabled);
    QVERIFY(ticksDuringRun > 0);
    QCOMPARE(w.runActive(), 0);
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Stopped);
    QCOMPARE(w.display(), QString());
    QVERIFY(w.simulator().executedCount() > 1000);

    // Closing the window during a run ends the run, so the application can quit.
    QTimer::singleShot(200, &w, [&w] { w.close(); });
    w.click("RunButton");
    QVERIFY(!w.isVisible());
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Stopped);
}

void WindowCoreTest::boardPictureAndMouseEditing() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.button("ButtonRed")->isChecked());
    // Contact column 0 row 7: the 4 x 4 square from (345, 338).
    QCOMPARE(w.pixel(345, 338), kBlack);
    QCOMPARE(w.pixel(348, 341), kBlack);
    QCOMPARE(w.pixel(349, 341), QColor(Qt::white));
    // Rails: blue above, red below each pair of rail rows.
    QCOMPARE(w.pixel(400, 292), kBlue);
    QCOMPARE(w.pixel(400, 316), kRed);
    QCOMPARE(w.pixel(900, 472), kBlue);
    // Lamps: the probe lamp (nothing connected) off; the lamp of address bit 15
    // (column 14) follows the random idle address.
    QCOMPARE(w.pixel(550, 519), QColor(120, 120, 0));
    const bool a15 = (w.boardSimulation().bus().busAddress & 0x8000) != 0;
    QCOMPARE(w.pixel(486, 271), a15 ? QColor(255, 0, 0) : QColor(120, 0, 0));
    // The widget shows the picture.
    QTRY_COMPARE(w.centralWidget()->grab().toImage().pixelColor(400, 292), kBlue);

    // A 7400 placed by a click in the chip band at column 2.
    w.click("Button7400");
    QVERIFY(!w.button("ButtonRed")->isChecked());
    w.clickBoard(367, 395);
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);
    QCOMPARE(w.boardSimulation().board().chips[0].column, 2);
    QCOMPARE(w.pixel(362, 381), kBlack);            // outline
    QCOMPARE(w.pixel(428, 405), kChipGray);         // body
    QCOMPARE(w.pixel(433, 405), QColor(Qt::white)); // right edge exclusive
    QCOMPARE(w.schemeChanged(), 1);

    // A blue wire from column 20 to column 25 in row 7.
    w.click("ButtonBlue");
    w.clickBoard(546, 339);
    QCOMPARE(w.pixel(547, 340), kBlue); // the pending start
    // Clicks on a panel between its buttons are no board clicks: the start stays.
    QTest::mouseClick(w.findChild<QWidget*>("Panel3"), Qt::LeftButton, {}, QPoint(520, 10));
    QTest::mouseClick(w.findChild<QWidget*>("Panel4"), Qt::RightButton, {}, QPoint(28, 10));
    QVERIFY(w.boardSimulation().board().wireStartPending);
    QCOMPARE(w.pixel(547, 340), kBlue);
    // A chip button drops the pending start; its square turns black again.
    w.click("Button7404");
    QCOMPARE(w.pixel(547, 340), kBlack);
    w.click("ButtonBlue");
    w.clickBoard(546, 339);
    w.clickBoard(596, 339);
    QCOMPARE(w.boardSimulation().board().wireCount(), 1);
    QCOMPARE(w.boardSimulation().board().wires[0].color, 16711680);
    QCOMPARE(w.pixel(570, 339), kBlue);
    QCOMPARE(w.pixel(597, 340), kBlue);

    // Refresh repaints everything from the model: the wire and chip stay.
    w.click("ButtonKresli");
    QCOMPARE(w.pixel(570, 339), kBlue);
    QCOMPARE(w.pixel(428, 405), kChipGray);

    // A right click on the chip removes it (an unpowered chip would stop a run).
    w.clickBoard(400, 395, Qt::RightButton);
    QCOMPARE(w.boardSimulation().board().chipCount(), 0);
    QCOMPARE(w.pixel(428, 405), QColor(Qt::white));

    // No edits during a run (stepped program between steps).
    w.setProgram({"        MVI A,1", "        MVI A,2"});
    w.click("StepButton");
    QCOMPARE(w.runActive(), 1);
    w.clickBoard(596, 339, Qt::RightButton);
    QCOMPARE(w.boardSimulation().board().wireCount(), 1);
    w.click("ResetButton");
    QCOMPARE(w.runActive(), 0);
    w.clickBoard(570, 339, Qt::RightButton);
    QCOMPARE(w.boardSimulation().board().wireCount(), 0);
    QCOMPARE(w.pixel(570, 339), QColor(Qt::white));
    QVERIFY(w.messages().empty());
}

void WindowCoreTest::lampsFillTheirRectangleWithoutItsRightAndBottomEdges() {
    ScriptedWindow w;
    struct Lamp {
        const char* name;
        QRect rectangle; // from its left, top to the exclusive right, bottom
        QColor lit;
        QColor dark;
    };
    const Lamp lamps[] = {
        {"address bit 15", QRect(484, 269, 5, 5), QColor(255, 0, 0), QColor(120, 0, 0)},
        {"data bit 0", QRect(764, 269, 5, 5), QColor(0, 255, 0), QColor(0, 120, 0)},
        {"MW", QRect(784, 269, 5, 5), QColor(255, 255, 0), QColor(120, 120, 0)},
        {"BA", QRect(864, 269, 5, 5), QColor(255, 255, 0), QColor(120, 120, 0)},
        {"probe", QRect(547, 516, 7, 7), QColor(255, 255, 0), QColor(120, 120, 0)},
    };
    for (const Lamp& lamp : lamps) {
        // The pixels in the lamp's colours, lit or dark, near its rectangle.
        QRect covered;
        const QRect around = lamp.rectangle.adjusted(-3, -3, 3, 3);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const QColor c = w.pixel(x, y);
                if (c == lamp.lit || c == lamp.dark) covered |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(covered == lamp.rectangle, lamp.name);
    }
}

void WindowCoreTest::chipErrorMarkMixesWithThePictureAndUndoesItself() {
    ScriptedWindow w;
    w.click("Button7400");
    w.clickBoard(367, 395); // column 2: body (362, 381)-(433, 408), label at (373, 385)
    const QImage before = w.drawingSurface().image().copy();
    // A label pixel: white text on the gray body.
    QPoint label;
    for (int y = 385; y < 400 && label.isNull(); ++y) {
        for (int x = 373; x < 420 && label.isNull(); ++x) {
            if (before.pixelColor(x, y) == QColor(Qt::white)) label = QPoint(x, y);
        }
    }
    QVERIFY(!label.isNull());

    w.setProgram({"        MVI A,1"});
    w.click("RunButton"); // the unpowered chip stops the run and is marked
    QCOMPARE(w.messages(), std::vector<std::string>{"Missing power supply!"});
    // Not-xor with a black brush inverts the inside, with a red pen the outline.
    QCOMPARE(w.pixel(400, 400), QColor(127, 127, 127));
    QCOMPARE(w.pixel(label.x(), label.y()), QColor(0, 0, 0));
    QCOMPARE(w.pixel(362, 390), QColor(0, 255, 255));
    QCOMPARE(w.pixel(432, 407), QColor(0, 255, 255));
    QCOMPARE(w.pixel(433, 400), before.pixelColor(433, 400)); // right edge exclusive

    // The same mark again restores the picture.
    w.click("RunButton");
    QCOMPARE(w.messages().size(), std::size_t{2});
    QCOMPARE(w.drawingSurface().image(), before);
}

void WindowCoreTest::schemeOpenAsksFirstAndKeepsTheBoardOnCancelOrCorruption() {
    QTemporaryDir dir;
    const QString corrupt = dir.filePath("corrupt.sch");
    {
        QFile file(corrupt);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n0\n16\n0\n");
    }
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.click("Button7400");
    w.clickBoard(367, 395);
    QCOMPARE(w.schemeChanged(), 1);

    // Cancel at the prompt: no dialog, the board stays.
    w.openChoices = {example("hello.sch")};
    w.host().scriptedAnswers = {MessageAnswer::Cancel};
    w.click("ButtonOpenScheme");
    QCOMPARE(w.messages(), std::vector<std::string>{"Scheme changed! Save?"});
    QCOMPARE(w.openChoices.size(), std::size_t{1});
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);
    QCOMPARE(w.schemeChanged(), 1);

    // Yes, then Cancel in the save dialog: the same as Cancel, at Open and at
    // the close.
    w.host().scriptedAnswers = {MessageAnswer::Yes, MessageAnswer::Yes};
    w.click("ButtonOpenScheme");
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(w.saveDialogsShown.size(), std::size_t{2});
    QCOMPARE(w.openChoices.size(), std::size_t{1});
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);
    QCOMPARE(w.schemeChanged(), 1);

    // No, then a corrupted file: reported, and the board is still there.
    w.host().shownMessages.clear();
    w.openChoices = {corrupt};
    w.host().scriptedAnswers = {MessageAnswer::No};
    w.click("ButtonNew");
    QCOMPARE(w.messages(), (std::vector<std::string>{"Scheme changed! Save?", "File corrupted!"}));
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);
    QCOMPARE(w.pixel(428, 405), kChipGray);

    // Yes saves first (the saved file holds the chip), then the load replaces the board.
    w.host().shownMessages.clear();
    const QString saved = dir.filePath("saved.sch");
    w.saveChoices = {saved};
    w.openChoices = {example("hello.sch")};
    w.host().scriptedAnswers = {MessageAnswer::Yes};
    w.click("ButtonOpenScheme");
    QCOMPARE(w.messages(), std::vector<std::string>{"Scheme changed! Save?"});
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1\n2\n0\n0\n"));
    QCOMPARE(w.boardSimulation().board().chipCount(), 0);
    QCOMPARE(w.schemeChanged(), 0);
    QCOMPARE(w.pixel(428, 405), QColor(Qt::white));
    QCOMPARE(w.dialogs().SaveSchemaDialog.fileName, example("hello.sch"));

    // Nothing acts during a run. A changed board cannot be saved then, so Yes
    // at the close keeps the window.
    w.setProgram({"        MVI A,1", "        MVI A,2"});
    w.click("StepButton");
    w.openChoices = {saved};
    w.click("ButtonOpenScheme");
    QCOMPARE(w.openChoices.size(), std::size_t{1});
    w.boardSimulation().board().schemeChanged = 1; // edited before the run
    w.host().scriptedAnswers = {MessageAnswer::Yes};
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
}

void WindowCoreTest::activationErrorIsBoxedOncePerBuild() {
    // A data contact wired to GND: once the nets are built, the idle data the
    // CPU drives at every activation shorts the data bus. Closing the error box
    // activates the window again, which must not raise the box once more, and
    // nor may any later activation on the same build.
    QTemporaryDir dir;
    const QString shorted = dir.filePath("short.sch");
    {
        QFile file(shorted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0\n1\n35\n1\n6\n1\n255\n");
    }
    ScriptedWindow w;
    w.openChoices = {shorted};
    w.click("ButtonOpenScheme");
    w.setProgram({"        MVI A,1", "        MVI A,2"});
    w.click("RunButton"); // builds the nets; no bus cycle, so no short yet
    QCOMPARE(w.runActive(), 0);
    QVERIFY(w.messages().empty());

    const auto activate = [&w] {
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &event);
    };
    const std::vector<std::string> once{"Short connection on data bus!"};
    activate();
    QCOMPARE(w.messages(), once);
    // Closing the box gives the activation back to the window, on a busy
    // machine long after the box has gone; later the user comes back.
    QTest::qWait(600);
    activate();
    activate();
    QCOMPARE(w.messages(), once);
    // A new build may show the fault once more.
    w.click("RunButton");
    activate();
    activate();
    QCOMPARE(w.messages().size(), std::size_t{2});
    // The window stays usable.
    w.click("ResetButton");
    QCOMPARE(w.runActive(), 0);
}

void WindowCoreTest::keysTypedBeforeABoxNeverReachTheEditor() {
    // Typing goes on as a box comes up: the keys already on their way must
    // neither press the box's button nor land in the editor once it closes.
    QWidget window;
    window.resize(300, 200);
    auto* editor = new QPlainTextEdit(&window);
    const QString row = QStringLiteral("        SMI 0x2000,A");
    editor->setPlainText(row);
    editor->selectAll();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editor->setFocus();
    HostWidgets widgets;
    widgets.window = &window;
    QtHost host(widgets);

    for (const QChar c : QStringLiteral(" D,2"))
        QCoreApplication::postEvent(
            editor, new QKeyEvent(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c)));
    const auto pressOnBox = [](Qt::Key key) {
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, key);
    };
    QTimer::singleShot(30, [&] { pressOnBox(Qt::Key_Return); }); // before the typist saw it
    QTimer::singleShot(QtHost::kKeyGraceMs + 200, [&] { pressOnBox(Qt::Key_Return); });
    QTimer::singleShot(5000, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    QElapsedTimer open;
    open.start();
    QCOMPARE(host.messageBox("Simulation Error", "Short connection between outputs!",
                             MessageIcon::Warning, MessageButtons::Ok),
             MessageAnswer::Ok);
    QVERIFY(open.elapsed() >= QtHost::kKeyGraceMs);
    QVERIFY(open.elapsed() < 5000);
    QCoreApplication::processEvents();
    QCOMPARE(editor->toPlainText(), row);
}

void WindowCoreTest::activationDuringARunLeavesTheBusToTheProgram() {
    // A RAM answers every read of the program; coming back to the window
    // between steps must not leave the CPU driving the data bus against it.
    ScriptedWindow w;
    w.openChoices = {QString::fromUtf8(VELKOR_EXAMPLES_DIR "/ram_test.sch")};
    w.click("ButtonOpenScheme");
    w.setProgram({"        LMI A,0x2000", "        LMI B,0x2001"});
    w.click("StepButton");
    QEvent event(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w, &event);
    w.click("StepButton");
    w.click("StepButton");
    QVERIFY(w.messages().empty());
    QCOMPARE(w.runActive(), 0);
}

void WindowCoreTest::keypadButtonsDriveTheBoardKeypad() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const KeypadState& keypad = w.boardSimulation().keypad();
    QToolButton* keyA = w.button("ButtonA");

    // Normal mode: the key is held while the mouse is down, then released.
    QTest::mousePress(keyA, Qt::LeftButton);
    QCOMPARE(keypad.keypadState, 10);
    QCOMPARE(keypad.keypadHeldKey, 10);
    QTest::mouseRelease(keyA, Qt::LeftButton);
    QCOMPARE(keypad.keypadState, -2);
    QVERIFY(!keyA->autoRaise());

    // Two Click: each click toggles the latch, and the button looks it.
    w.menuItem("OptionsTwoClick")->trigger();
    w.click("ButtonA");
    QCOMPARE(keypad.keypadLatched[10], 1);
    QVERIFY(keyA->autoRaise());
    w.click("Button3");
    w.click("ButtonA");
    QCOMPARE(keypad.keypadLatched[10], 0);
    QVERIFY(!keyA->autoRaise());
    QVERIFY(w.button("Button3")->autoRaise());
    // A CPU reset releases every latch, on the board and on screen.
    w.click("ResetButton");
    QCOMPARE(keypad.keypadLatched[3], 0);
    QVERIFY(!w.button("Button3")->autoRaise());
}

void WindowCoreTest::steppedBusCycleKeepsRunDisabledUntilItIsComplete() {
    // ram_test stepped with Micro Step to its first SMR: the Step that lands
    // on it opens the bus cycle, and Run stays disabled until the cycle is
    // complete; a Run from the middle of the cycle would write
    // without its MW strobe and report RAM ERROR.
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.openChoices = {example("ram_test.sch"), example("ram_test.asm")};
    w.click("ButtonOpenScheme");
    w.menuItem("FileOpen")->trigger();
    QAction* micro = w.menuItem("OptionsMicro");
    micro->trigger();
    QVERIFY(micro->isChecked());
    for (int i = 0; i < 4; ++i) // shows MXI, runs MXI, MVI C and MVI A
        w.click("StepButton");
    QCOMPARE(w.cpu().busPhase, 1);
    QCOMPARE(w.findChild<QLabel*>("MicroHelp")->text(), QStringLiteral("Setting address"));
    QVERIFY(!w.button("RunButton")->isEnabled());
    QVERIFY(w.button("StepButton")->isEnabled());
    w.click("RunButton"); // disabled: nothing happens
    QCOMPARE(w.runActive(), 1);
    QCOMPARE(w.cpu().busPhase, 1);
    micro->trigger(); // cannot be switched off inside the cycle
    QVERIFY(micro->isChecked());

    for (int phase = 1; phase <= 5; ++phase)
        w.click("StepButton");
    QCOMPARE(w.cpu().busPhase, 0);
    QVERIFY(w.button("RunButton")->isEnabled());
    // Run does not open stepped cycles: the rest of the program runs whole.
    QTimer::singleShot(20000, &w, [&w] { w.StopButtonClick(); });
    w.click("RunButton");
    QCOMPARE(w.runActive(), 0);
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Ended);
    QCOMPARE(w.display(), QStringLiteral("RAM OK"));
    QCOMPARE(w.field("EditB"), QStringLiteral("0"));
    QVERIFY(w.messages().empty());
    // After the run Micro Step can be switched off again.
    micro->trigger();
    QVERIFY(!micro->isChecked());
    QCOMPARE(w.options().microStep, 0);
}

void WindowCoreTest::keyWaitKeepsTheFocusAndDisablesTheDisplay() {
    // During SCALL key the window keeps the focus, whatever takes it
    // meanwhile, so Space and the arrows reach the program; the display memo
    // is greyed out and takes no clicks until the wait ends.
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.setProgram({"        SCALL key", "        MOV A,D", "        SCALL key", "        MOV B,D"});
    auto* memo = w.findChild<QPlainTextEdit*>("Displej1");
    bool memoDisabled = false;
    QTimer::singleShot(100, &w, [&] {
        memoDisabled = !memo->isEnabled();
        w.richEdit().setFocus(); // e.g. a click into the editor
    });
    // Press and release come in separate rounds of the wait: a tap handled
    // within one round is not seen.
    const auto type = [&w](int pressAt, Qt::Key key) {
        QTimer::singleShot(pressAt, &w,
                           [key] { QTest::keyPress(QApplication::focusWidget(), key); });
        QTimer::singleShot(pressAt + 100, &w,
                           [key] { QTest::keyRelease(QApplication::focusWidget(), key); });
    };
    type(300, Qt::Key_Space);
    QTimer::singleShot(500, &w, [&] { w.richEdit().setFocus(); });
    type(700, Qt::Key_Right);
    QTimer::singleShot(5000, &w, [&w] { w.StopButtonClick(); }); // a lost key fails the test
    w.click("RunButton");
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Ended);
    QCOMPARE(w.field("EditA"), QStringLiteral("32"));
    QCOMPARE(w.field("EditB"), QStringLiteral("39"));
    QVERIFY(memoDisabled);
    QVERIFY(memo->isEnabled());
}

void WindowCoreTest::keypadKeyStaysHeldWhenTheMouseSlidesOff() {
    // A key counts as held from mouse-down until mouse-up, also
    // while the mouse is off the button.
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const KeypadState& keypad = w.boardSimulation().keypad();
    QToolButton* keyA = w.button("ButtonA");
    QTest::mousePress(keyA, Qt::LeftButton);
    QCOMPARE(keypad.keypadState, 10);
    const QPoint outside(keyA->width() + 20, keyA->height() + 20);
    QMouseEvent slide(QEvent::MouseMove, outside, keyA->mapToGlobal(outside), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(keyA, &slide);
    QVERIFY(!keyA->isDown()); // the button looks released
    QCOMPARE(keypad.keypadState, 10);
    QCOMPARE(keypad.keypadHeldKey, 10);
    QTest::mouseRelease(keyA, Qt::LeftButton, {}, outside);
    QCOMPARE(keypad.keypadState, -2);
    QCOMPARE(keypad.keypadHeldKey, 10); // until the CPU side acknowledges it
}

void WindowCoreTest::keypadClickDuringAKeyWaitIsReleasedOnTheBoard() {
    // A keypad click while SCALL key waits: the release is honoured after the
    // instruction, so the key does not stay pressed on the board.
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.setProgram({"        SCALL key", "        MOV A,D"});
    QTimer::singleShot(100, &w, [&] { QTest::mousePress(w.button("Button6"), Qt::LeftButton); });
    QTimer::singleShot(200, &w, [&] { QTest::mouseRelease(w.button("Button6"), Qt::LeftButton); });
    QTimer::singleShot(300, &w, [] { QTest::keyPress(QApplication::focusWidget(), Qt::Key_A); });
    QTimer::singleShot(400, &w, [] { QTest::keyRelease(QApplication::focusWidget(), Qt::Key_A); });
    QTimer::singleShot(5000, &w, [&w] { w.StopButtonClick(); });
    w.click("RunButton");
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Ended);
    QCOMPARE(w.field("EditA"), QStringLiteral("97"));
    QCOMPARE(w.boardSimulation().keypad().keypadHeldKey, -1);
    QCOMPARE(w.boardSimulation().keypad().keypadState, -1);
}

void WindowCoreTest::displayShowsTheTextAndKeepsTheNewestLineInView() {
    ScriptedWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Forty lines "#", then a skipped row, a last line that is overwritten and
    // holds control and Latin-1 characters, and a padded one; then a key wait.
    w.setProgram(
        {"        MVI B,40",  "loop:   MVI D,'#'", "        SCALL dsp", "        MVI D,13",
         "        SCALL dsp", "        MVI D,10",  "        SCALL dsp", "        DEC B",
         "        JNZ loop",  "        SCALL dsp", "        MVI D,'a'", "        SCALL dsp",
         "        MVI D,8",   "        SCALL dsp", "        MVI D,9",   "        SCALL dsp",
         "        MVI D,233", "        SCALL dsp", "        MVI D,13",  "        SCALL dsp",
         "        MVI D,'Z'", "        SCALL dsp", "        MVI D,10",  "        SCALL dsp",
         "        MVI D,'q'", "        SCALL dsp", "        SCALL key"});
    // The memo shows everything written before the key wait while it waits;
    // Stop ends the wait and the run.
    QString shownInTheWait;
    QTimer::singleShot(100, &w, [&] {
        shownInTheWait = w.display();
        w.button("StopButton")->click();
    });
    w.click("RunButton");
    QVERIFY(w.messages().empty());
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("#");
    lines << QStringLiteral(" ") << QString::fromLatin1("Z\b\t\xE9") << QStringLiteral(" q");
    QCOMPARE(shownInTheWait, lines.join(u'\n'));
    QCOMPARE(w.display(), lines.join(u'\n'));

    auto* memo = w.findChild<QPlainTextEdit*>("Displej1");
    const QScrollBar* bar = memo->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The reset of the next run empties the memo again.
    w.setProgram({"        MVI A,1"});
    w.click("RunButton");
    QCOMPARE(w.display(), QString());
}

QTEST_MAIN(WindowCoreTest)
#include "window_core_test.moc"
