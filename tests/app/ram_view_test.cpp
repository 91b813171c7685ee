// Tools > RAM view: a U6264B's store as a hex dump that follows a Run, takes
// edits while no program runs, and loads and saves raw images.

#include "app/ram_view_window.h"
#include "board/chip_catalogue.h"
#include "scripted_window.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velkor;

namespace {

// VELKOR_EXAMPLES_DIR is a string literal macro, joined to "/" at compile time; the name is
// appended at run time.
QString example(const QString& name) {
    return QStringLiteral(VELKOR_EXAMPLES_DIR "/") + name;
}

// The dump's model, read through the table named RamTable, as a user would see it.
QAbstractItemModel* dump(RamViewWindow& view) {
    return view.findChild<QTableView*>(QStringLiteral("RamTable"))->model();
}

/// The cell of `address` as the view shows it.
QString cell(RamViewWindow& view, int address) {
    // Sixteen bytes per row: for example, 0x1FFF is row 0x1FF, column 15, and 0x12 is row 1,
    // column 2.
    QAbstractItemModel* model = dump(view);
    return model->data(model->index(address / 16, address % 16)).toString();
}

// A cell counts as marked when the model gives it any background.
bool marked(RamViewWindow& view, int address) {
    QAbstractItemModel* model = dump(view);
    return model->data(model->index(address / 16, address % 16), Qt::BackgroundRole).isValid();
}

} // namespace

// Each slot builds its own scripted window and RAM view, so no state passes between the slots.
class RamViewTest : public QObject {
    Q_OBJECT
  private slots:
    void showsWhatRamTestWroteDuringItsRun();
    void followsTheStoreWhileAProgramStillRuns();
    void editsReachTheChipOnlyWhileNoProgramRuns();
    void loadsAndSavesRawImagesAndRefusesOtherFiles();
};

// Starting with an empty board, the view shows the empty label. After the RAM test scheme and
// program are opened and run, the view shows what the run wrote, marks the last write, and labels
// each row with both chip and CPU addresses. Closing the view stops its refresh timer.
void RamViewTest::showsWhatRamTestWroteDuringItsRun() {
    testing::ScriptedDialogs w;
    RamViewWindow view(w);
    auto* chooser = view.findChild<QComboBox*>(QStringLiteral("RamChooser"));
    auto* empty = view.findChild<QLabel*>(QStringLiteral("RamEmpty"));
    auto* timer = view.findChild<QTimer*>(QStringLiteral("RamRefresh"));
    QVERIFY(!timer->isActive()); // a closed view costs a Run nothing
    w.menuItem(QStringLiteral("ToolsRamView"))->trigger();
    // Opening the view through the menu starts the timer; the view is not modal.
    QVERIFY(timer->isActive());
    QVERIFY(view.isVisible() && !view.isModal());
    QCOMPARE(chooser->count(), 0);
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("There is no U6264B on the board."));

    // Queued answers for the next two open dialogs, the scheme first and then the program.
    w.openChoices = {example("ram_test.sch"), example("ram_test.asm")};
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("ButtonOpenScheme")),
                      Qt::LeftButton);
    w.menuItem(QStringLiteral("FileOpen"))->trigger();
    // QTRY polls with the event loop running, so the view's own refresh picks up the newly loaded
    // board.
    QTRY_COMPARE(chooser->count(), 1); // the open view follows the board by itself
    const int ram = view.chip();
    const PlacedChip& chip = w.boardSimulation().board().chips[static_cast<std::size_t>(ram)];
    QCOMPARE(chooser->itemText(0), QStringLiteral("U6264B at column %1").arg(chip.column));
    QVERIFY(!empty->isVisible());
    QCOMPARE(cell(view, 0), QStringLiteral("00"));

    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("RunButton")), Qt::LeftButton);
    // An empty list of message boxes: the run finished without a fault.
    QCOMPARE(w.host().shownMessages.size(), std::size_t{0});
    // The fill loop's pattern from 0x2000 (the chip's 0), and 0xA5 at 0x3FFF
    // (its last byte), which is also the last write.
    QTRY_COMPARE(cell(view, 0x1FFF), QStringLiteral("A5"));
    QCOMPARE(cell(view, 0), QStringLiteral("5A"));
    QCOMPARE(cell(view, 1), QStringLiteral("B7"));
    QCOMPARE(cell(view, 64), QStringLiteral("00")); // past the 64 bytes tested
    // All 64 tested bytes match the chip's store, formatted as two upper-case hex digits.
    for (int address = 0; address < 64; ++address)
        QCOMPARE(cell(view, address),
                 QString::asprintf("%02X", chip.chipRam[static_cast<std::size_t>(address)]));
    QVERIFY(marked(view, 0x1FFF));
    QVERIFY(!marked(view, 0));
    QVERIFY(view.findChild<QLabel*>(QStringLiteral("RamStatus"))
                ->text()
                .startsWith(QStringLiteral("Last write at 1FFF (marked).")));
    QAbstractItemModel* model = dump(view);
    // Beside the chip's addresses, the CPU addresses its decoder answers to.
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("0000 (0x2000)"));
    QCOMPARE(model->headerData(0x1FF, Qt::Vertical).toString(), QStringLiteral("1FF0 (0x3FF0)"));
    QVERIFY(view.findChild<QLabel*>(QStringLiteral("RamStatus"))
                ->text()
                .endsWith(QStringLiteral("The CPU reaches it at 0x2000-0x3FFF.")));
    // Column 16 is the text column, one character per byte of the row; here all 16 show as dots.
    QCOMPARE(model->data(model->index(0x1FF, 16)).toString(), QStringLiteral("................"));
    view.close();
    QVERIFY(!timer->isActive());
}

// A program writes 0x42 to 0x2000 and then loops forever, so the Run only ends when stopped. A
// timer looks at the view from inside the run and then stops it.
void RamViewTest::followsTheStoreWhileAProgramStillRuns() {
    testing::ScriptedDialogs w;
    RamViewWindow view(w);
    w.openScheme(example(QStringLiteral("ram_test.sch")));
    w.menuItem(QStringLiteral("ToolsRamView"))->trigger();
    w.programEditor().setLines({"        MVI A,0x42", "        SMI 0x2000,A", "loop:   JMP loop"});
    QString seen;
    bool editable = true;
    int running = 0;
    // Looks at the view from inside the run loop's event slices, then stops the run.
    QTimer::singleShot(3 * RamViewWindow::kRefreshMs, &w, [&] {
        running = w.runActive();
        seen = cell(view, 0);
        editable = dump(view)->flags(dump(view)->index(0, 0)) & Qt::ItemIsEditable;
        w.StopButtonClick();
    });
    // Returns only after the lambda's StopButtonClick ends the run.
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("RunButton")), Qt::LeftButton);
    QCOMPARE(running, 1);
    QCOMPARE(seen, QStringLiteral("42"));
    QVERIFY(!editable);
    // The last write was to chip address 0, so that cell is still marked after the stop.
    QVERIFY(marked(view, 0));
}

// Edits write straight into the chip's store, accept only two-digit hex, and touch neither the
// undo history nor the scheme's change counter. The view keeps its chip when an earlier chip is
// removed. A stepped run makes the dump read-only and disables loading until Reset.
void RamViewTest::editsReachTheChipOnlyWhileNoProgramRuns() {
    testing::ScriptedDialogs w;
    Board& board = w.boardSimulation().board();
    // Another chip placed first at column 2, so the RAM becomes chip 1.
    QCOMPARE(placeChip(board, 0, 2), 0);
    QCOMPARE(placeChip(board, kRamKind, 20), 0);
    RamViewWindow view(w);
    QCOMPARE(view.chip(), 1);
    QAbstractItemModel* model = dump(view);
    // Row 1, column 2 is address 0x12.
    const QModelIndex at0x12 = model->index(1, 2);
    const std::size_t undoable = w.boardEditor().boardHistory().undoCount();
    const int changed = w.schemeChanged();

    QVERIFY(model->flags(at0x12) & Qt::ItemIsEditable);
    QVERIFY(!(model->flags(model->index(1, 16)) & Qt::ItemIsEditable)); // the text column
    // Lower-case hex is accepted and shown upper-case.
    QVERIFY(model->setData(at0x12, QStringLiteral("3c")));
    QCOMPARE(board.chips[1].chipRam[0x12], std::uint8_t{0x3C});
    QCOMPARE(model->data(at0x12).toString(), QStringLiteral("3C"));
    QVERIFY(marked(view, 0x12));
    QVERIFY(!model->setData(at0x12, QStringLiteral("zz")));
    // "zz" is not hex and "100" is 256, past a byte; both are refused and the byte stays 0x3C.
    QVERIFY(!model->setData(at0x12, QStringLiteral("100")));
    QCOMPARE(board.chips[1].chipRam[0x12], std::uint8_t{0x3C});
    // The store is no part of the scheme file or of the board's edit history.
    QCOMPARE(w.boardEditor().boardHistory().undoCount(), undoable);
    QCOMPARE(w.schemeChanged(), changed);

    // The chosen chip stays chosen when an earlier chip leaves the board.
    removeChip(board, 0);
    // refresh() is called directly rather than waiting for the timer.
    view.refresh();
    // The RAM's index drops from 1 to 0, and the view follows it.
    QCOMPARE(view.chip(), 0);
    QCOMPARE(model->data(at0x12).toString(), QStringLiteral("3C"));

    // A stepped program keeps the run going between steps: read-only then.
    w.openScheme(example(QStringLiteral("ram_test.sch")));
    view.refresh();
    QCOMPARE(view.chip(), 0);
    const QModelIndex first = model->index(0, 0);
    w.programEditor().setLines({"        MVI A,1", "        MVI A,2"});
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("StepButton")), Qt::LeftButton);
    // After one step the run stays active between steps.
    QCOMPARE(w.runActive(), 1);
    view.refresh();
    QVERIFY(!(model->flags(first) & Qt::ItemIsEditable));
    QVERIFY(!model->setData(first, QStringLiteral("44")));
    // The refused edit left the byte at 0, and the one step taken has not written it.
    QCOMPARE(board.chips[0].chipRam[0], std::uint8_t{0});
    // Loading an image is disabled too while the run is active.
    QVERIFY(!view.findChild<QWidget*>(QStringLiteral("RamLoad"))->isEnabled());
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("ResetButton")), Qt::LeftButton);
    // Reset ends the run, and edits are accepted again after the next refresh.
    QCOMPARE(w.runActive(), 0);
    view.refresh();
    QVERIFY(model->setData(first, QStringLiteral("44")));
    QCOMPARE(board.chips[0].chipRam[0], std::uint8_t{0x44});
}

// Loads and saves raw images of the store. Only a file of exactly the RAM's size is loaded. Each
// refused file shows one message box and leaves the store unchanged, and a save writes back the
// same bytes.
void RamViewTest::loadsAndSavesRawImagesAndRefusesOtherFiles() {
    testing::ScriptedDialogs w;
    Board& board = w.boardSimulation().board();
    QCOMPARE(placeChip(board, kRamKind, 20), 0);
    RamViewWindow view(w);
    QTemporaryDir folder;
    // Writes the bytes to a new file in the temporary folder and returns its path.
    auto file = [&](const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    // Byte i is i * 13 cut to eight bits; for example, 0x1FFF * 13 = 106483, whose low byte is
    // 0xF3.
    QByteArray image(kRamSize, '\0');
    for (int i = 0; i < kRamSize; ++i)
        image[i] = static_cast<char>(i * 13);

    QVERIFY(view.loadFrom(file(QStringLiteral("ram.bin"), image)));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(board.chips[0].chipRam.data()), kRamSize),
             image);
    QCOMPARE(cell(view, 0x1FFF), QString::asprintf("%02X", (0x1FFF * 13) & 0xFF));
    QVERIFY(w.host().shownMessages.empty());

    const std::vector<std::uint8_t> before = board.chips[0].chipRam;
    // Refused in turn: 100 bytes, one byte too many, a folder, and /dev/zero, which never ends.
    for (const QString& refused : {file(QStringLiteral("short.bin"), image.left(100)),
                                   file(QStringLiteral("long.bin"), image + "x"), folder.path(),
                                   QStringLiteral("/dev/zero")}) {
        const std::size_t boxes = w.host().shownMessages.size();
        QVERIFY2(!view.loadFrom(refused), qPrintable(refused));
        // Each refusal shows exactly one message box.
        QCOMPARE(w.host().shownMessages.size(), boxes + 1);
        QCOMPARE(board.chips[0].chipRam, before);
    }
    // The first box, for the short file, states the required size of 8192 bytes.
    QVERIFY(QString::fromStdString(w.host().shownMessages.front().text).contains("8192 bytes"));

    const QString saved = folder.filePath(QStringLiteral("saved.bin"));
    // The saved file must equal the loaded image byte for byte.
    QVERIFY(view.saveTo(saved));
    QFile back(saved);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), image);
}

// Generates main(), which runs every private slot of the class.
QTEST_MAIN(RamViewTest)
#include "ram_view_test.moc"
