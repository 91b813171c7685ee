// Tools > "Check against tests...": the window's program and board checked
// against an assignment's visible cases in a worker thread, the results
// dialog, and that nothing of the user's changes.

#include "app/main_form.h"
#include "app/test_check.h"
#include "editor/board_editor.h"
#include "scripted_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace velkor;

namespace {

// The examples directory is fixed at build time by VELKOR_EXAMPLES_DIR. Example schemes, programs
// and assignments are read from it.
const QString kExamples = QStringLiteral(VELKOR_EXAMPLES_DIR);

// Reads a file as Latin-1 and splits it on LF into the row list the program editor takes. A
// trailing LF gives an empty last row.
QStringList fileLines(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
}

class Window : public velkor::testing::ScriptedDialogs {
  public:
    // Clearing the modified flag after loading the rows lets a test tell whether the check itself
    // touched the program.
    void setProgram(const QStringList& lines) {
        programEditor().setLines(lines);
        programEditor().setModified(false);
    }
    /// Chooses `assignment` in the file dialog and runs the check to its end.
    TestCheckDialog* check(const QString& assignment) {
        // Queues the path for chooseOpenFile to answer the dialog opened by the menu item.
        // findChild returns nullptr when no results dialog was made, as happens for a faulty
        // assignment.
        openChoices.push_back(assignment);
        menuItem(QStringLiteral("ToolsCheckTests"))->trigger();
        return findChild<TestCheckDialog*>(QStringLiteral("TestCheckDialog"));
    }
    static QString score(TestCheckDialog* d) {
        return d->findChild<QLabel*>(QStringLiteral("TestCheckScore"))->text();
    }
    static QTreeWidget* table(TestCheckDialog* d) {
        return d->findChild<QTreeWidget*>(QStringLiteral("TestCheckResults"));
    }
};

} // namespace

// QTest runs each private slot as one test case, in the order declared.
class TestCheckTest : public QObject {
    Q_OBJECT
  private slots:
    void checksTheWindowsProgramOnItsOwnBoard();
    void failedCasesShowExpectedAndActual();
    void faultyAssignmentFileIsReportedWithItsPlace();
    void failureTextWrapsAndADoubleClickGoesToItsRow();
    void assignmentDialogStartsInTheExamplesThenWhereItWasLeft();
};

void TestCheckTest::checksTheWindowsProgramOnItsOwnBoard() {
    QTemporaryDir dir;
    const QString toml = dir.filePath(QStringLiteral("a.toml"));
    QFile file(toml);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("title = \"RAM on your board\"\n"
               "[submission]\nprogram = \"ram_test.asm\"\n"
               "[[case]]\nname = \"reports RAM OK\"\npoints = 2\n"
               "[case.expect]\ndisplay = [\"RAM OK\"]\nresult = \"end\"\n"
               "[[case]]\nname = \"keeps the last byte\"\n"
               "[case.expect]\nmemory = [{ address = 0x1FFF, bytes = [0xA5] }]\n"
               "[[case]]\nname = \"a hidden case\"\nhidden = true\n"
               "[case.expect]\nresult = \"timeout\"\n");
    file.close();

    Window w;
    w.show();
    // loadScheme reports success with 0.
    QCOMPARE(w.boardEditor().loadScheme((kExamples + "/ram_test.sch").toStdString()), 0);
    const QStringList program = fileLines(kExamples + "/ram_test.asm");
    w.setProgram(program);
    const std::size_t chips = w.boardSimulation().board().chips.size();

    TestCheckDialog* dialog = w.check(toml);
    QVERIFY(dialog != nullptr);
    // The check runs in a worker: the dialog is up before any result.
    QCOMPARE(Window::score(dialog), QStringLiteral("Checking..."));
    // QTRY polls while processing events, for up to 20 s, until the worker's results reach the
    // dialog.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isFinished(), 20000);
    QCOMPARE(Window::score(dialog), QStringLiteral("Score: 3/3 (2 visible cases)"));
    QTreeWidget* table = Window::table(dialog);
    QCOMPARE(table->topLevelItemCount(), 2);
    QCOMPARE(table->topLevelItem(0)->text(0), QStringLiteral("reports RAM OK"));
    QCOMPARE(table->topLevelItem(0)->text(1), QStringLiteral("passed"));
    QCOMPARE(table->topLevelItem(1)->text(2), QStringLiteral("1/1"));

    // The user's program, board and files are as they were.
    QCOMPARE(w.programEditor().rowCount(), program.size());
    QVERIFY(!w.programEditor().modified());
    QCOMPARE(w.boardSimulation().board().chips.size(), chips);
    // The passing case expected 0xA5 at 0x1FFF, yet the window's own chip RAM there still reads 0.
    QCOMPARE(w.boardSimulation().board().chips[0].chipRam[0x1FFF], std::uint8_t{0});
    // runActive 0 means the check left the window outside any run.
    QCOMPARE(w.runActive(), 0);
    QVERIFY(w.host().shownMessages.empty());
}

void TestCheckTest::failedCasesShowExpectedAndActual() {
    Window w;
    w.show();
    w.setProgram(fileLines(kExamples + "/assignments/print_hello/faulty/hello.asm"));
    TestCheckDialog* dialog = w.check(kExamples + "/assignments/print_hello/assignment.toml");
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isFinished(), 20000);
    // The faulty program scores 1 of 5 points, and only the 3 visible cases get rows.
    QCOMPARE(Window::score(dialog), QStringLiteral("Score: 1/5 (3 visible cases)"));
    QTreeWidgetItem* first = Window::table(dialog)->topLevelItem(0);
    QCOMPARE(first->text(1), QStringLiteral("failed"));
    QCOMPARE(first->text(2), QStringLiteral("0/3"));
    // Column 3 names the failed expectation with its expected and actual values.
    QCOMPARE(first->text(3), QStringLiteral("display: expected [\"HELLO\"], got [\"ELLO\"]"));
}

void TestCheckTest::faultyAssignmentFileIsReportedWithItsPlace() {
    QTemporaryDir dir;
    const QString toml = dir.filePath(QStringLiteral("bad.toml"));
    QFile file(toml);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("title = \"T\"\n[submission]\nprogram = \"p.asm\"\n[[case]]\nname = \"c\"\n"
               "[case.expect]\nresutl = \"end\"\n");
    file.close();
    Window w;
    // A parse failure opens no results dialog and raises exactly one Error box.
    QVERIFY(w.check(toml) == nullptr);
    QCOMPARE(w.host().shownMessages.size(), std::size_t{1});
    const ShownMessage& box = w.host().shownMessages[0];
    QCOMPARE(box.caption, std::string("Error"));
    QVERIFY2(box.text.find("bad.toml:7:1: unknown key 'resutl'") != std::string::npos,
             box.text.c_str());
    // A cancelled file dialog does nothing.
    w.menuItem(QStringLiteral("ToolsCheckTests"))->trigger();
    QCOMPARE(w.host().shownMessages.size(), std::size_t{1});
}

void TestCheckTest::failureTextWrapsAndADoubleClickGoesToItsRow() {
    QTemporaryDir dir;
    const QString toml = dir.filePath(QStringLiteral("a.toml"));
    QFile file(toml);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second case expects no write to 0x2000 and a timeout. The program writes there and then
    // ends, so both of its expectations fail.
    file.write("title = \"No writes\"\n[submission]\nprogram = \"p.asm\"\n"
               "[[case]]\nname = \"ends\"\n[case.expect]\nresult = \"end\"\n"
               "[[case]]\nname = \"writes nothing\"\n[case.expect]\n"
               "bus = [{ write = 0x2000, never = true }]\nresult = \"timeout\"\n");
    file.close();
    Window w;
    w.show();
    // The write to 0x2000 is row 3, the third instruction executed.
    w.setProgram({QStringLiteral("        MVI A,5"), QStringLiteral("        MVI B,1"),
                  QStringLiteral("        SMI 0x2000,A"), QStringLiteral("        MVI C,2")});
    TestCheckDialog* dialog = w.check(toml);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isFinished(), 20000);
    QTreeWidget* table = Window::table(dialog);
    QTreeWidgetItem* failed = table->topLevelItem(1);
    QCOMPARE(failed->text(1), QStringLiteral("failed"));
    // Each failed expectation gives one LF-separated line. The bus line names the row and
    // instruction that broke it.
    const QString failure =
        QStringLiteral("result: expected timeout, got end\n"
                       "bus: memory write to 0x2000: expected never, got 1 time, at row 3, "
                       "instruction 3");
    QCOMPARE(failed->toolTip(3), failure);

    // The whole text of the chosen case, wrapped and selectable.
    auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("TestCheckDetails"));
    QVERIFY(details != nullptr);
    // The first failed case is the one selected when the check finishes.
    QCOMPARE(details->toPlainText(), failure); // the first failed case is chosen
    QCOMPARE(details->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(details->isReadOnly());
    QVERIFY(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Selecting the passed case replaces the details with its one-word result.
    table->setCurrentItem(table->topLevelItem(0));
    QCOMPARE(details->toPlainText(), QStringLiteral("passed"));

    // A double-click goes to the row the failure names; a case naming none stays put.
    emit table->itemDoubleClicked(failed, 3);
    // Each of rows 1 and 2 is 15 characters plus CR LF, so 2 × 17 = 34 is where row 3 starts.
    QCOMPARE(w.programEditor().selectionStart(), 34); // rows 1 and 2 with their CR LF
    QCOMPARE(w.richEdit().textCursor().selectedText(), QStringLiteral("        SMI 0x2000,A"));
    w.programEditor().select(0, 0);
    emit table->itemDoubleClicked(table->topLevelItem(0), 0);
    QVERIFY(!w.richEdit().textCursor().hasSelection());
}

void TestCheckTest::assignmentDialogStartsInTheExamplesThenWhereItWasLeft() {
    Window w;
    // openChoices is empty here, so this first dialog is cancelled. It still records where it
    // started.
    w.menuItem(QStringLiteral("ToolsCheckTests"))->trigger(); // cancelled
    QCOMPARE(w.openDialogsShown.size(), std::size_t{1});
    QCOMPARE(QDir(w.openDialogsShown[0].initialDir).canonicalPath(),
             QDir(kExamples + "/assignments").canonicalPath());
    // The check adds the second recorded dialog (index 1).
    TestCheckDialog* dialog = w.check(kExamples + "/assignments/print_hello/assignment.toml");
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isFinished(), 20000);
    dialog->close();
    w.menuItem(QStringLiteral("ToolsCheckTests"))->trigger();
    // canonicalPath makes the comparison independent of separators and links. The third dialog
    // starts in the folder of the last chosen assignment.
    QCOMPARE(QDir(w.openDialogsShown[2].initialDir).canonicalPath(),
             QDir(kExamples + "/assignments/print_hello").canonicalPath());
}

// QTEST_MAIN makes a main that creates the application object and runs the slots. The moc include
// is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestCheckTest)
#include "test_check_test.moc"
