// Tools > Problems: the diagnoses of board errors in the window.

#include "app/board_inspector.h"
#include "app/problems_window.h"
#include "editor/board_geometry.h"
#include "scripted_window.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using namespace velkor;

class ProblemsTest : public QObject {
    Q_OBJECT
  private slots:
    void theListShowsTheFaultsOfTheCurrentBuildAndSelectsTheirRow();
    void ctrlHoverOutlinesTheNetAndPinsHaveTooltips();
    void hoverReadsTheBoardAsEditedSinceTheLastBuild();
    void anEntryFlashesItsPlaceAndLeavesTheBoardPictureAsItWas();
    void aSyntaxErrorIsExplainedAndTheStatusFieldShowsItWholeOnHover();
    void theNetOutlineGoesWithCtrlOrTheFocus();
};

namespace {

QPoint pixelOf(GridPoint p) {
    const geometry::Box b = geometry::contactSquare(p);
    return {b.left + 1, b.top + 1};
}

void hover(QWidget* area, GridPoint p, Qt::KeyboardModifiers modifiers) {
    QMouseEvent move(QEvent::MouseMove, pixelOf(p), area->mapToGlobal(pixelOf(p)), Qt::NoButton,
                     Qt::NoButton, modifiers);
    QApplication::sendEvent(area, &move);
}

} // namespace

// Places a chip, wires its pin 1 to the A13 contact and builds the nets without a supply. It then
// checks three things: a Ctrl-hover outlines the whole net and names it in the status bar; a plain
// hover, or Ctrl while a wire start is pending, clears the outline; and hovering never edits the
// board.
void ProblemsTest::ctrlHoverOutlinesTheNetAndPinsHaveTooltips() {
    testing::ScriptedDialogs w;
    BoardInspector inspector(w);
    Board& board = w.boardSimulation().board();
    // Each board edit in these tests is expected to return 0.
    QCOMPARE(placeChip(board, 9, 12), 0);
    const GridPoint pin1 = pinPosition(board.chips[0], 1);
    // Index 2 of the fixed contacts is the one the status text below calls A13.
    const GridPoint a13 = FixedContacts[2];
    // The wire starts on row 16 of pin 1's column, not on the pin itself, yet the outline below
    // still holds pin 1: the net reaches the pin through its column.
    QCOMPARE(addWire(board, {pin1.column, 16}, a13, 0), 0);
    w.boardSimulation().buildAndCheckBoard(); // no supply: the nets are built, values undetermined
    // Wire count and change counter are taken here, so that after all the hovering they can prove
    // the board was left unedited.
    const int wires = board.wireCount();
    const int changed = board.schemeChanged;
    auto* status = w.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    QWidget* area = w.centralWidget();

    hover(area, a13, Qt::ControlModifier);
    // The outline has exactly as many points as net 2 of the last build, and the membership check
    // adds that the chip pin is among them.
    QCOMPARE(inspector.outlined().size(), w.boardSimulation().nets().points(2).size());
    QVERIFY(std::find(inspector.outlined().begin(), inspector.outlined().end(), pin1) !=
            inspector.outlined().end());
    // The net text lists the contact name, then each chip pin with its signal and column, then the
    // net value, which is undetermined without a supply.
    QCOMPARE(status->currentMessage(),
             QStringLiteral("Net: A13, 74138 pin 1 (A) at column 12; value undetermined"));
    // The same hover without Ctrl clears the outline.
    hover(area, a13, Qt::NoModifier);
    QVERIFY(inspector.outlined().empty());
    // Even with Ctrl down, nothing is outlined while a wire start is pending; the flag is reset
    // straight after, so the later checks see a normal board.
    board.wireStartPending = true; // a wire waits for its second click
    hover(area, a13, Qt::ControlModifier);
    QVERIFY(inspector.outlined().empty());
    board.wireStartPending = false;
    QCOMPARE(board.wireCount(), wires);
    QCOMPARE(board.schemeChanged, changed);

    // A synchronous tooltip help event over pin 1 fills QToolTip's text with the chip, pin number,
    // signal, direction and net value.
    QHelpEvent help(QEvent::ToolTip, pixelOf(pin1), area->mapToGlobal(pixelOf(pin1)));
    QApplication::sendEvent(area, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("74138 pin 1, A, input; net value undetermined"));
}

// A wire laid with the mouse is never built into the simulation's nets. Ctrl-hover and tooltips
// must still see it, and a chip placed later. The simulation's net epoch, its net lookup and its
// message boxes must stay as they were.
void ProblemsTest::hoverReadsTheBoardAsEditedSinceTheLastBuild() {
    testing::ScriptedDialogs w;
    BoardInspector inspector(w);
    auto* status = w.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    QWidget* area = w.centralWidget();
    const GridPoint a13 = FixedContacts[2];
    // A free hole on column 30, away from any chip, chosen as the wire's far end.
    const GridPoint hole{30, 9};
    // A wire laid with the mouse after start-up, the last build of the nets.
    for (GridPoint p : {a13, hole})
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, pixelOf(p));
    // Two left clicks, first on A13 and then on the hole, lay exactly one wire.
    QCOMPARE(w.boardSimulation().board().wireCount(), 1);
    // The epoch and the message count are recorded so the end of the test can show that looking
    // built nothing and raised no box.
    const std::uint64_t epoch = w.boardSimulation().netEpoch();
    const std::size_t boxes = w.host().shownMessages.size();

    hover(area, a13, Qt::ControlModifier);
    const std::vector<GridPoint>& points = inspector.outlined();
    // Point {30,7} was never clicked; it shares column 30 with the hole, so its presence shows the
    // outline covers the column the wire ends on.
    for (GridPoint p : {a13, hole, GridPoint{30, 7}})
        QVERIFY(std::find(points.begin(), points.end(), p) != points.end());
    // The shown value is bit 13 of the bus address, 0 or 1, so the expected text is built from
    // whatever the bus currently holds.
    const int bit13 = (w.boardSimulation().bus().busAddress >> 13) & 1; // the idle address
    QCOMPARE(status->currentMessage(),
             QStringLiteral("Net: A13, hole (30,9); value %1").arg(bit13));

    // A chip placed afterwards: its pin on the wired strip names the net.
    Board& board = w.boardSimulation().board();
    // A chip at column 29, which the tooltip below names a 7404, with no build afterwards.
    QCOMPARE(placeChip(board, 2, 29), 0);
    const GridPoint pin13 = pinPosition(board.chips[0], 13);
    // Pin 13 lands on column 30, the wired column, so its tooltip must resolve the net from the
    // edited board.
    QCOMPARE(pin13, (GridPoint{30, 11}));
    QHelpEvent help(QEvent::ToolTip, pixelOf(pin13), area->mapToGlobal(pixelOf(pin13)));
    QApplication::sendEvent(area, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("7404 pin 13, 6A, input; net value undetermined"));

    // Looking builds nothing in the simulation itself and shows no message.
    QCOMPARE(w.boardSimulation().netEpoch(), epoch);
    // The simulation's own lookup still finds no net at A13: the hover's net was worked out aside,
    // not stored in the simulation.
    QCOMPARE(w.boardSimulation().netOfPoint(a13), kNoNet);
    QCOMPARE(w.host().shownMessages.size(), boxes);
}

// An unpowered Run yields one problem. Activating it flashes a magenta outline around the chip,
// and the flash ends by itself within five seconds. Afterwards the window pixels, the drawing
// surface image and the board are all exactly as before.
void ProblemsTest::anEntryFlashesItsPlaceAndLeavesTheBoardPictureAsItWas() {
    testing::ScriptedDialogs w;
    ProblemsWindow problems(w);
    Board& board = w.boardSimulation().board();
    QCOMPARE(placeChip(board, 9, 12), 0); // unpowered: "Missing power supply!"
    // One instruction is enough; the missing supply stops the Run before any fault of the program
    // could arise.
    w.programEditor().setLines({"        MVI A,1"});
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("RunButton")), Qt::LeftButton);
    QCOMPARE(problems.problems().size(), std::size_t{1});
    QWidget* area = w.centralWidget();
    // Fixed window rectangle used for the grabs; the pixel check below subtracts its origin, 342
    // and 250, to turn window coordinates into grab coordinates.
    const QRect boardArea(342, 250, 640, 420);
    // Two separate images are kept: the off-screen drawing surface and what the widget actually
    // paints. The flash must leave both unchanged.
    const QImage picture = w.drawingSurface().image();
    const QImage shown = area->grab(boardArea).toImage();
    const int changed = board.schemeChanged;

    problems.activate(0);
    QVERIFY(problems.flash().active());
    const QImage lit = area->grab(boardArea).toImage();
    QVERIFY(lit != shown);
    // The chip's body is outlined, 3 pixels out from its left edge.
    const geometry::Box body = geometry::chipBody(12, 8);
    // The x coordinate is the body's left edge minus 3, less 342 for the grab; the y coordinate
    // 395 becomes row 145 of the grab.
    QCOMPARE(lit.pixelColor(body.left - 3 - boardArea.left(), 395 - boardArea.top()),
             QColor(255, 0, 255));
    // QTRY polls for up to 5000 ms, spinning the event loop so the flash's timer can end it.
    QTRY_VERIFY_WITH_TIMEOUT(!problems.flash().active(), 5000);
    QCOMPARE(area->grab(boardArea).toImage(), shown);
    QCOMPARE(w.drawingSurface().image(), picture);
    QCOMPARE(board.chipCount(), 1);
    QCOMPARE(board.wireCount(), 0);
    QCOMPARE(board.schemeChanged, changed);
}

// The list holds only the faults of the latest build or run. Each case is checked in turn: a
// supply fault, a data-bus short whose entry selects its program line, and, once the board has
// changed after the last build, the same short tagged "(before the last edit)". A clean Run then
// empties the list, and the menu action shows the window modeless.
void ProblemsTest::theListShowsTheFaultsOfTheCurrentBuildAndSelectsTheirRow() {
    testing::ScriptedDialogs w;
    ProblemsWindow problems(w);
    auto* list = problems.findChild<QListWidget*>(QStringLiteral("ProblemsList"));
    auto* status = w.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    auto* run = w.findChild<QToolButton*>(QStringLiteral("RunButton"));
    QVERIFY(list && status && run);

    // A build error before the run: no row.
    Board& board = w.boardSimulation().board();
    QCOMPARE(placeChip(board, 9, 12), 0);
    // The SMI write is on row 2, the row the later fault names.
    w.programEditor().setLines({"        MVI A,1", "        SMI 5,A"});
    QTest::mouseClick(run, Qt::LeftButton);
    // back() is the most recent message box, the one this Run raised.
    QCOMPARE(w.host().shownMessages.back().text, std::string("Missing power supply!"));
    QCOMPARE(list->count(), 1);
    // The status bar shows the explanation, which starts by naming the unconnected VCC pin and the
    // chip's column.
    QVERIFY(status->currentMessage().startsWith(
        QStringLiteral("Pin 16 (VCC) of the 74138 at column 12 is not connected to +5V")));

    // The chip gone, an error during the write of row 2: the list shows that
    // one alone, and its entry selects the row.
    removeChip(board, 0);
    // A wire between data contacts 2 and 4 shorts two data lines, which shows up only when the SMI
    // writes to memory.
    QCOMPARE(
        addWire(board, FixedContacts[contact::kData + 2], FixedContacts[contact::kData + 4], 0), 0);
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(w.host().shownMessages.back().text, std::string("Short connection on data bus!"));
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Short connection on data bus!")));
    // The explanation places the fault in the program: the instruction text, its row, the bus
    // cycle and the phase within it.
    QVERIFY(status->currentMessage().startsWith(QStringLiteral(
        "During the memory write cycle of `SMI 5,A` on row 2, phase 'Setting data'")));
    // Activating the entry selects the whole of row 2 in the editor, leading spaces included.
    problems.activate(0);
    auto* editor = w.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("        SMI 5,A"));

    // Come back to the window after removing the wire: the activation still
    // meets the fault on the nets as last built, once, and says so.
    w.programEditor().setLines({"        MVI A,1"});
    QTest::mouseClick(run, Qt::LeftButton); // builds with the joined lines, no write
    // With only the MVI line there is no memory write, so the short causes no fault and the list
    // is empty.
    QCOMPARE(list->count(), 0);
    // Removing the wire after this Run leaves the board different from the nets last built.
    removeWire(board, 0);
    // Two activations in a row, to show below that the stale fault is listed once, not once per
    // activation.
    for (int i = 0; i < 2; ++i) {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &activation);
    }
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith(
        QStringLiteral("(before the last edit) Short connection on data bus!")));
    // Fixed: the next Run lists nothing.
    QTest::mouseClick(run, Qt::LeftButton);
    // This Run builds from the board without the wire, so no fault remains.
    QCOMPARE(list->count(), 0);

    // Tools > Problems shows the list without holding the window.
    auto* action = w.findChild<QAction*>(QStringLiteral("ToolsProblems"));
    QVERIFY(action != nullptr);
    // trigger() runs the action synchronously, so the window is already shown on the next line.
    action->trigger();
    QVERIFY(problems.isVisible());
    // Not modal: the main window stays usable while the list is open.
    QVERIFY(!problems.isModal());
}

// The syntax check is run on a line missing its comma. The long explanation goes into the status
// bar, which keeps its geometry, and the full text into the bar's tooltip. A Ctrl-hover's net text
// is mirrored into the tooltip in the same way.
void ProblemsTest::aSyntaxErrorIsExplainedAndTheStatusFieldShowsItWholeOnHover() {
    testing::ScriptedDialogs w;
    ProblemsWindow problems(w);
    auto* status = w.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    // Geometry taken before the long message, to show the field does not grow for it.
    const QRect field = status->geometry();
    w.programEditor().setLines({"MOV A,B", "MVI A 5"});
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("SyntaxButton")), Qt::LeftButton);
    // The message box keeps its short form, row number and message; the status text below is the
    // long explanation.
    QCOMPARE(w.host().shownMessages.back().text, std::string("Row 2\nToo much parameters!"));
    // Only the faulty row 2 is listed; row 1 is valid.
    QCOMPARE(problems.problems().size(), std::size_t{1});
    const QString text = QStringLiteral(
        "Row 2, `MVI A 5`: MVI takes a register (A, B, C or D) and a number from 0 to 255, "
        "separated by a comma, as in `MVI A,5`; found 'A 5': the comma is missing; write "
        "`MVI A,5`.");
    QCOMPARE(status->currentMessage(), text);
    // Far longer than the field, which keeps its size: the tooltip holds it all.
    QCOMPARE(status->geometry(), field);
    // The tooltip holds the whole explanation that the field cannot show.
    QCOMPARE(status->toolTip(), text);

    // So does the net text of a Ctrl-hover.
    BoardInspector inspector(w);
    Board& board = w.boardSimulation().board();
    // Column 35 is checked in the net text below to tell this chip apart.
    QCOMPARE(placeChip(board, 9, 35), 0);
    const GridPoint pin1 = pinPosition(board.chips[0], 1);
    // The same wiring as in the Ctrl-hover test: pin 1's column, row 16, to A13.
    QCOMPARE(addWire(board, {pin1.column, 16}, FixedContacts[2], 0), 0);
    hover(w.centralWidget(), FixedContacts[2], Qt::ControlModifier);
    QVERIFY(status->currentMessage().contains(QStringLiteral("74138 pin 1 (A) at column 35")));
    // The tooltip is refreshed from every new status message, not only from syntax explanations.
    QCOMPARE(status->toolTip(), status->currentMessage());
}

// The window is shown and exposed before any events are sent. The outline must then clear in two
// cases: Ctrl released while the keyboard focus is in the editor, and the window deactivated while
// Ctrl is still held.
void ProblemsTest::theNetOutlineGoesWithCtrlOrTheFocus() {
    testing::ScriptedDialogs w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    BoardInspector inspector(w);
    QWidget* area = w.centralWidget();
    const GridPoint a13 = FixedContacts[2];
    // One wire from A13 to a free hole gives a net with something to outline.
    QCOMPARE(addWire(w.boardSimulation().board(), a13, GridPoint{30, 9}, 0), 0);
    auto* editor = w.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));

    // Ctrl let go while the keyboard is with the editor.
    hover(area, a13, Qt::ControlModifier);
    QVERIFY(!inspector.outlined().empty());
    // The key release goes to the editor, not to the board area, yet the inspector must drop the
    // outline.
    QTest::keyRelease(editor, Qt::Key_Control);
    QVERIFY(inspector.outlined().empty());

    // The window loses the focus with Ctrl still down.
    hover(area, a13, Qt::ControlModifier);
    QVERIFY(!inspector.outlined().empty());
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent synchronously, so the outline is already gone on the next line.
    QApplication::sendEvent(&w, &deactivate);
    QVERIFY(inspector.outlined().empty());
}

// QTEST_MAIN builds main(), which runs every private slot of the class in order.
QTEST_MAIN(ProblemsTest)
#include "problems_test.moc"
