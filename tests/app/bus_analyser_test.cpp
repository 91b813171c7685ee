// The bus analyser window over the main window: opened from the Tools menu,
// it records a Run of the ram_test example and shows, reads out, exports and
// pictures it; board clicks add watch points while it picks.

#include "app/bus_analyser_window.h"
#include "board/board.h"
#include "scripted_window.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

using namespace velkor;

namespace {

QString example(const QString& name) {
    return QStringLiteral(VELKOR_EXAMPLES_DIR "/") + name;
}

class Window : public velkor::testing::ScriptedDialogs {
  public:
    void click(const char* name) {
        QTest::mouseClick(findChild<QToolButton*>(name), Qt::LeftButton);
    }
    /// Opens ram_test's board and program and the analyser, then runs it.
    BusAnalyserWindow& runRamTestWithAnalyser() {
        openChoices = {example("ram_test.sch"), example("ram_test.asm")};
        click("ButtonOpenScheme");
        menuItem("FileOpen")->trigger();
        menuItem("ToolsBusAnalyser")->trigger();
        click("RunButton");
        return *busAnalyser();
    }
};

/// The first sample with MW active.
std::uint64_t firstWriteStrobe(const BusRecorder& recorder) {
    for (std::uint64_t n = recorder.firstNumber(); n < recorder.total(); ++n)
        if (recorder.sample(n).line(line::kMW) == Level::Low) return n;
    return recorder.total();
}

} // namespace

class BusAnalyserTest : public QObject {
    Q_OBJECT
  private slots:
    void opensFromTheToolsMenuAsASeparateWindow();
    void opensWhollyOnTheScreen();
    void showsLanesAfterARunAndTheCursorReadsEveryLane();
    void clickingASampleSelectsItsRowInTheEditor();
    void exportsAndSavesAPicture();
    void pickingABoardContactAddsAWatchLane();
};

void BusAnalyserTest::opensFromTheToolsMenuAsASeparateWindow() {
    Window w;
    QVERIFY(w.busAnalyser() == nullptr);
    const QList<QAction*> tools = w.findChild<QMenu*>("ToolsMenu")->actions();
    QVERIFY(!tools.isEmpty());
    QCOMPARE(tools.at(0), w.menuItem("ToolsBusAnalyser"));
    tools.at(0)->trigger();
    BusAnalyserWindow* analyser = w.busAnalyser();
    QVERIFY(analyser != nullptr);
    QVERIFY(analyser->isWindow());
    QVERIFY(analyser->isVisible());
    QVERIFY(!analyser->isModal());
    QVERIFY(analyser->recording());
    QCOMPARE(w.simulator().boardSimulation()->settleObserver(),
             static_cast<const SettleObserver*>(&analyser->recorder()));
    // Closing stops the recording (no observer left on the board); reopening
    // records again in the same window.
    analyser->close();
    QVERIFY(w.simulator().boardSimulation()->settleObserver() == nullptr);
    w.menuItem("ToolsBusAnalyser")->trigger();
    QCOMPARE(w.busAnalyser(), analyser);
    QVERIFY(analyser->recording());
}

// The window asks for more room than a small screen has: it opens smaller,
// frame included, and nowhere past the screen's edges.
void BusAnalyserTest::opensWhollyOnTheScreen() {
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.menuItem("ToolsBusAnalyser")->trigger();
    BusAnalyserWindow* analyser = w.busAnalyser();
    QVERIFY(QTest::qWaitForWindowExposed(analyser));
    const QRect available = analyser->screen()->availableGeometry();
    const QRect frame = analyser->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(available.width())
                                                       .arg(available.height())));
    QVERIFY(analyser->diagram().height() > 100);
    QVERIFY(analyser->findChild<QWidget*>("AnalyserLegend")->isVisible());
}

void BusAnalyserTest::showsLanesAfterARunAndTheCursorReadsEveryLane() {
    Window w;
    BusAnalyserWindow& analyser = w.runRamTestWithAnalyser();
    QVERIFY(w.simulator().lastRunEnd() == RunEnd::Ended);
    const BusRecorder& recorder = analyser.recorder();
    QVERIFY(recorder.total() > 640);
    QTRY_VERIFY(analyser.findChild<QLabel*>("AnalyserStatus")
                    ->text()
                    .startsWith(QString::number(recorder.size()) + " samples"));
    QStringList names;
    for (const AnalyserLane& lane : analyser.view().lanes)
        names << QString::fromStdString(lane.signal.name);
    QCOMPARE(names, (QStringList{"AB", "DB", "MW", "MR", "IW", "IR", "IA", "IT", "RY", "BQ", "BA",
                                 "PROBE"}));

    const std::uint64_t strobe = firstWriteStrobe(recorder);
    QVERIFY(strobe < recorder.total());
    analyser.setCursorSample(strobe);
    const QString text = analyser.cursorText();
    QVERIFY2(text.contains("phase Setting command MW = 0"), qPrintable(text));
    QVERIFY2(text.contains(QString(", row %1: SMR A, phase").arg(recorder.sample(strobe).row + 1)),
             qPrintable(text));
    for (const char* value : {"AB=2000", "DB=5A", "MW=0", "MR=1", "IT=Z"})
        QVERIFY2(text.contains(value), qPrintable(text));
    QCOMPARE(analyser.findChild<QLabel*>("AnalyserCursor")->text(), text);

    // A hidden lane leaves the read-out; a moved one changes its place.
    analyser.setLaneVisible(8, false); // RY
    analyser.moveLane(2, -2);          // MW first
    QVERIFY(analyser.view().lanes.front().signal.name == "MW");
    QVERIFY(!analyser.view().lanes[8].visible);

    // Fit shows the selection when there is one.
    analyser.selectRange(strobe - 2, strobe + 97);
    analyser.fit();
    QCOMPARE(analyser.view().firstSample, static_cast<double>(strobe - 2));
    QCOMPARE(analyser.view().pixelsPerSample, analyser.diagram().waveWidth() / 100.0);
    QCOMPARE(analyser.exportRange().first, strobe - 2);
    QCOMPARE(analyser.exportRange().last, strobe + 98);

    // The next Run is a new recording: the read-out and the selection of the
    // old one go, Fit shows the whole new one.
    w.click("RunButton");
    QTRY_COMPARE(analyser.findChild<QLabel*>("AnalyserCursor")->text(),
                 QString::fromLatin1(kAnalyserNoCursorHint));
    QVERIFY(!analyser.view().cursor);
    QVERIFY(!analyser.view().selectionEnd);
    analyser.fit();
    QCOMPARE(analyser.exportRange().first, recorder.firstNumber());
    QCOMPARE(analyser.exportRange().last, recorder.total());
    // Its instructions count from its own reset, as the first Run's did.
    analyser.setCursorSample(firstWriteStrobe(recorder));
    QVERIFY2(analyser.cursorText().contains(", instruction 4, row"),
             qPrintable(analyser.cursorText()));
}

void BusAnalyserTest::clickingASampleSelectsItsRowInTheEditor() {
    Window w;
    w.resize(w.sizeHint());
    BusAnalyserWindow& analyser = w.runRamTestWithAnalyser();
    QVERIFY(QTest::qWaitForWindowExposed(&analyser));
    const BusRecorder& recorder = analyser.recorder();
    const std::uint64_t strobe = firstWriteStrobe(recorder);
    // Zoomed out so the whole run fits, then the strobe's pixel clicked.
    analyser.fit();
    const AnalyserView& view = analyser.view();
    const int x = TimingDiagram::kLabelWidth +
                  static_cast<int>((static_cast<double>(strobe) + 0.5 - view.firstSample) *
                                   view.pixelsPerSample);
    QTest::mouseClick(&analyser.diagram(), Qt::LeftButton, {},
                      QPoint(x, TimingDiagram::kHeaderHeight + 5));
    QVERIFY(view.cursor.has_value());
    const int row = recorder.sample(*view.cursor).row;
    QVERIFY(row >= 0);
    QCOMPARE(w.richEdit().textCursor().selectedText(),
             QString::fromStdString(w.programEditor().rowText(row)));
}

void BusAnalyserTest::exportsAndSavesAPicture() {
    Window w;
    BusAnalyserWindow& analyser = w.runRamTestWithAnalyser();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"run.vcd", "run.json", "run.csv"}) {
        const QString path = dir.filePath(name);
        QCOMPARE(analyser.exportTo(path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.size() > 1000, name);
    }
    QVERIFY(!analyser.exportTo(dir.filePath("run.txt")).isEmpty());

    const QString png = dir.filePath("diagram.png");
    analyser.fit();
    QCOMPARE(analyser.savePicture(png), QString());
    const QImage picture(png);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), analyser.diagram().size() * analyser.diagram().devicePixelRatio());
}

void BusAnalyserTest::pickingABoardContactAddsAWatchLane() {
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.menuItem("ToolsBusAnalyser")->trigger();
    BusAnalyserWindow& analyser = *w.busAnalyser();
    QTest::mouseClick(analyser.findChild<QToolButton*>("AnalyserPick"), Qt::LeftButton);
    // The contact of address line 13 (header column 16, row 1), in the middle
    // of its 4 x 4 square.
    const GridPoint ab13 = FixedContacts[contact::kAddress + 2];
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {},
                      QPoint(ab13.column * 10 + 347, ab13.row * 10 + 270));
    QVERIFY(!w.simulator().boardSimulation()->board().wireStartPending);
    QVERIFY(!analyser.findChild<QToolButton*>("AnalyserPick")->isChecked());
    QCOMPARE(analyser.view().lanes.back().signal.name, std::string("AB13"));

    // A later board click edits the board again.
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {},
                      QPoint(ab13.column * 10 + 347, ab13.row * 10 + 270));
    QVERIFY(w.simulator().boardSimulation()->board().wireStartPending);

    // A chip pin's lane names the chip's kind and the pin, the contact in brackets.
    w.openChoices = {example("ram_test.sch")};
    w.click("ButtonOpenScheme");
    QTest::mouseClick(analyser.findChild<QToolButton*>("AnalyserPick"), Qt::LeftButton);
    const GridPoint y1 = pinPosition(w.simulator().boardSimulation()->board().chips[1], 14);
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {},
                      QPoint(y1.column * 10 + 347, y1.row * 10 + 270));
    QCOMPARE(analyser.view().lanes.back().signal.name, std::string("74138 /Y1 (2:14)"));
}

QTEST_MAIN(BusAnalyserTest)
#include "bus_analyser_test.moc"
