// Tools > Problems: the diagnoses of board errors in the window.

#include "app/problems_window.h"
#include "scripted_window.h"

#include <QAction>
#include <QListWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace velkor;

class ProblemsTest : public QObject {
    Q_OBJECT
  private slots:
    void diagnosesReachTheListAndTheStatusBarAndSelectTheirRow();
};

void ProblemsTest::diagnosesReachTheListAndTheStatusBarAndSelectTheirRow() {
    testing::ScriptedDialogs w;
    ProblemsWindow problems(w);
    auto* list = problems.findChild<QListWidget*>(QStringLiteral("ProblemsList"));
    auto* status = w.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    auto* run = w.findChild<QToolButton*>(QStringLiteral("RunButton"));
    QVERIFY(list && status && run);

    // A build error before the run: no row.
    Board& board = w.boardSimulation().board();
    QCOMPARE(placeChip(board, 9, 12), 0);
    w.programEditor().setLines({"        MVI A,1", "        SMI 5,A"});
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(w.host().shownMessages.back().text, std::string("Missing power supply!"));
    QCOMPARE(list->count(), 1);
    QVERIFY(status->currentMessage().startsWith(
        QStringLiteral("Pin 16 (VCC) of the 74138 at column 12 is not connected to +5V")));

    // An error during the write of row 2: the entry selects that row.
    removeChip(board, 0);
    QCOMPARE(
        addWire(board, FixedContacts[contact::kData + 2], FixedContacts[contact::kData + 4], 0), 0);
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(w.host().shownMessages.back().text, std::string("Short connection on data bus!"));
    QCOMPARE(list->count(), 2);
    QVERIFY(status->currentMessage().startsWith(QStringLiteral(
        "During the memory write cycle of `SMI 5,A` on row 2, phase 'setting data'")));
    problems.activate(1);
    auto* editor = w.findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("        SMI 5,A"));

    // Tools > Problems shows the list without holding the window.
    auto* action = w.findChild<QAction*>(QStringLiteral("ToolsProblems"));
    QVERIFY(action != nullptr);
    action->trigger();
    QVERIFY(problems.isVisible());
    QVERIFY(!problems.isModal());
}

QTEST_MAIN(ProblemsTest)
#include "problems_test.moc"
