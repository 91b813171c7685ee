// The editor's syntax colours and the instruction list.

#include "app/board_picture.h"
#include "app/instruction_set_window.h"
#include "app/qt_program_editor.h"
#include "app/syntax_highlighter.h"
#include "app/window_comforts.h"
#include "app/wire_hover.h"
#include "machine/instruction_set.h"
#include "scripted_window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

using namespace velkor;

namespace {

// The display colour the highlighter gives character `column` of row `row`.
QColor shownColour(QTextDocument& doc, int row, int column) {
    const QTextBlock block = doc.findBlockByNumber(row);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length)
            return range.format.foreground().color();
    return {};
}

} // namespace

class ComfortTest : public QObject {
    Q_OBJECT
  private slots:
    void highlighterColoursEachKindOfToken();
    void highlighterLeavesDocumentFormatsAndColouredRowsAlone();
    void rowNumbersShiftTheTextAndLeaveTheProgramAlone();
    void viewSettingsNeverMarkTheProgramChanged();
    void instructionWindowListsEveryInstruction();
    void boardPicturesShowTheBoardAsTheWindowDoes();
    void boardPixelsAreThoseTheBrowserPageIsCheckedAgainst();
    void printedBoardHasTheLabelsOfThePicture();
    void shortcutsActWhenIdleAndStandBackForARunningProgram();
    void recentFilesAndFoldersPersist();
    void openExampleStartsInTheExamplesAfterASaveElsewhere();
    void recentProgramComesBackWithItsBoard();
    void toolButtonTooltipsNameTheirKeys();
    void undoAndRedoActOnTheBoardAfterABoardClick();
    void undoKeysReachTheBoardWhileTheEditorHasTheFocus();
    void shiftDragMovesAChipAndTheWireUnderTheMouseIsOutlined();
};

void ComfortTest::highlighterColoursEachKindOfToken() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("loop: x2: DEC A ; count\n"
                                    "  MVI B,0x1F\n"
                                    "  JNZ loop\n"
                                    "  SCALL dsp\n"
                                    "  MVI C,','\n"
                                    "  FOO A"));
    SyntaxHighlighter highlighter(&doc);
    QApplication::processEvents(); // the first colouring is queued
    const auto& f = highlighter.formats();
    struct Case {
        int row, column;
        QColor expected;
    };
    const Case cases[] = {
        {0, 0, f.label.foreground().color()},
        {0, 6, f.label.foreground().color()},
        {0, 10, f.mnemonic.foreground().color()},
        {0, 14, f.reg.foreground().color()},
        {0, 16, f.comment.foreground().color()},
        {1, 6, f.reg.foreground().color()},
        {1, 8, f.number.foreground().color()},
        {2, 6, f.reference.foreground().color()},
        {3, 8, f.mnemonic.foreground().color()},
        {4, 8, f.number.foreground().color()},
        {4, 10, f.number.foreground().color()},
        {5, 2, QColor()}, // no such mnemonic
        {5, 6, QColor()},
    };
    for (const Case& c : cases)
        QVERIFY2(shownColour(doc, c.row, c.column) == c.expected,
                 qPrintable(QStringLiteral("row %1 column %2").arg(c.row).arg(c.column)));

    highlighter.setEnabled(false);
    QCOMPARE(shownColour(doc, 0, 10), QColor());
}

void ComfortTest::highlighterLeavesDocumentFormatsAndColouredRowsAlone() {
    QPlainTextEdit edit;
    edit.setPlainText(QStringLiteral("  DEC A\n  JNZ x\n  INC B"));
    QtProgramEditor editor(edit);
    SyntaxHighlighter highlighter(edit.document());

    // Row 1 becomes a breakpoint row (colour 255, red) the way the core marks it.
    const int rowStart = 9; // core offsets count a line break as two characters
    editor.select(rowStart, 7);
    editor.setSelectionColor(255);
    QApplication::processEvents();

    // The colour read back for the core is the document's, not the highlighter's.
    editor.select(rowStart, 1);
    QCOMPARE(editor.selectionColor(), 255);
    editor.select(0, 1);
    QCOMPARE(editor.selectionColor(), 0);
    // The breakpoint row keeps its red; the other rows are coloured.
    QCOMPARE(shownColour(*edit.document(), 1, 2), QColor());
    QCOMPARE(shownColour(*edit.document(), 0, 2),
             highlighter.formats().mnemonic.foreground().color());
    // Colouring is no edit: no undo step, no modification.
    const int undoSteps = edit.document()->availableUndoSteps();
    const bool modified = edit.document()->isModified();
    highlighter.setEnabled(false);
    highlighter.setEnabled(true);
    QApplication::processEvents();
    QCOMPARE(edit.document()->availableUndoSteps(), undoSteps);
    QCOMPARE(edit.document()->isModified(), modified);
}

void ComfortTest::rowNumbersShiftTheTextAndLeaveTheProgramAlone() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ProgramTextEdit& edit = w.richEdit();
    w.programEditor().setLines(QStringList(40, QStringLiteral("        MVI A,1")));
    w.programEditor().select(17, 0); // the second row becomes a breakpoint row
    w.findChild<QToolButton*>("BreakButton")->click();
    w.programEditor().setModified(false);
    const QString text = edit.toPlainText();

    const auto textLeft = [&edit] { return edit.viewport()->mapTo(&edit, QPoint(0, 0)).x(); };
    // How much is drawn left of where the text starts with numbers shown, on
    // the third to fifth rows in view (they start with spaces; the caret is
    // on the first).
    const auto inkLeftOfText = [&edit](int width) {
        QApplication::processEvents(); // what is pending, scrolling included
        const QImage image = edit.grab().toImage();
        const int rowHeight = edit.fontMetrics().height();
        const int top = edit.viewport()->mapTo(&edit, QPoint(0, 0)).y() + 2 * rowHeight;
        const QColor background = image.pixelColor(edit.frameWidth() + 1, top + 1);
        int ink = 0;
        for (int y = top; y < top + 3 * rowHeight; ++y)
            for (int x = edit.frameWidth(); x < edit.frameWidth() + width; ++x)
                ink += image.pixelColor(x, y) != background ? 1 : 0;
        return ink;
    };
    // Off at first: the text starts 6 pixels inside the frame.
    QAction* numbers = w.findChild<QAction*>("ToolsRowNumbers");
    QVERIFY(!numbers->isChecked());
    QCOMPARE(edit.gutterWidth(), 0);
    const int plainLeft = textLeft();
    QCOMPARE(plainLeft, edit.frameWidth() + 6);

    numbers->trigger();
    const int gutter = edit.gutterWidth();
    QVERIFY(gutter > 0);
    QCOMPARE(textLeft(), plainLeft + gutter);
    QVERIFY(inkLeftOfText(gutter) > 0);
    // The window sets its editor's margins on every paint; they keep the gutter.
    w.setEditorMargins();
    w.repaint();
    QCOMPARE(textLeft(), plainLeft + gutter);
    // A click on a row number puts the caret at the start of that row.
    const QRect row3 = edit.cursorRect(QTextCursor(edit.document()->findBlockByNumber(3)));
    const QPoint onNumber(edit.frameWidth() + 2, edit.viewport()->mapTo(&edit, row3.center()).y());
    QWidget* strip = edit.childAt(onNumber);
    QVERIFY(strip != nullptr && strip != edit.viewport());
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->mapFrom(&edit, onNumber));
    QCOMPARE(edit.textCursor().blockNumber(), 3);
    QCOMPARE(edit.textCursor().positionInBlock(), 0);
    // The wheel over the numbers scrolls the rows.
    const QPointF inStrip = strip->mapFrom(&edit, onNumber);
    QWheelEvent wheel(inStrip, strip->mapToGlobal(inStrip), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &wheel);
    QVERIFY(edit.verticalScrollBar()->value() > 0);
    // The numbers follow the rows when they scroll.
    const QImage top = edit.grab(QRect(0, 0, gutter, edit.height())).toImage();
    edit.verticalScrollBar()->setValue(20);
    QVERIFY(edit.grab(QRect(0, 0, gutter, edit.height())).toImage() != top);
    edit.verticalScrollBar()->setValue(0);

    // The numbers are no part of the program: same text, no undo step, not
    // modified, the breakpoint colour read back as before.
    QCOMPARE(edit.toPlainText(), text);
    QVERIFY(!w.programEditor().modified());
    w.findChild<QAction*>("EditUndo")->trigger();
    QCOMPARE(edit.toPlainText(), text);
    w.programEditor().select(17, 0);
    QCOMPARE(w.programEditor().selectionColor(), kColorRed);
    w.programEditor().select(0, 0);
    QCOMPARE(w.programEditor().selectionColor(), kColorBlack);

    // The choice is kept for the next start; switched off, the text is back.
    testing::ScriptedDialogs next;
    WindowComforts nextComforts(next, settings);
    QVERIFY(next.richEdit().rowNumbersVisible());
    QVERIFY(next.findChild<QAction*>("ToolsRowNumbers")->isChecked());
    numbers->trigger();
    QCOMPARE(edit.gutterWidth(), 0);
    QCOMPARE(textLeft(), plainLeft);
    QCOMPARE(inkLeftOfText(gutter), 0);
    QCOMPARE(settings.value("editor/rowNumbers").toBool(), false);
}

// A teacher's round: open a program, run Syntax (its rows get their colours),
// switch the view settings back and forth, then New. The program is as it was
// read, so New asks nothing and writes nothing.
void ComfortTest::viewSettingsNeverMarkTheProgramChanged() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.programEditor().modified()); // the first colouring is no edit either
    const QString path = dir.filePath("p.asm");
    QVERIFY(QFile::copy(VELKOR_EXAMPLES_DIR "/ram_test.asm", path));
    const QByteArray bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    w.openProgram(path);
    w.findChild<QToolButton*>("SyntaxButton")->click();
    QApplication::processEvents();
    QVERIFY(!w.programEditor().modified());

    for (const char* setting : {"ToolsSyntaxColours", "ToolsRowNumbers"}) {
        QAction* action = w.findChild<QAction*>(setting);
        QVERIFY(action != nullptr);
        for (int i = 0; i < 2; ++i) {
            action->trigger();
            QApplication::processEvents(); // colouring may be queued
            QVERIFY2(!w.programEditor().modified(), setting);
        }
    }

    const std::size_t boxes = w.host().shownMessages.size();
    w.FileNewClick();
    QCOMPARE(w.host().shownMessages.size(), boxes);
    QCOMPARE(w.richEdit().toPlainText(), QString());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

void ComfortTest::instructionWindowListsEveryInstruction() {
    InstructionSetWindow window;
    window.show();
    QTableWidget& table = window.table();
    QStringList listed;
    for (int row = 0; row < table.rowCount(); ++row)
        listed << table.item(row, 0)->text();
    for (int op = 1; op < kMnemonicCount; ++op) {
        const std::string_view name = kMnemonics[static_cast<std::size_t>(op)].name;
        const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        QVERIFY2(listed.count(text) == 1, qPrintable(text));
    }
    QVERIFY(!listed.contains(QStringLiteral("NIC")));
}

void ComfortTest::boardPicturesShowTheBoardAsTheWindowDoes() {
    testing::ScriptedDialogs w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.boardEditor().loadScheme(VELKOR_EXAMPLES_DIR "/ram_test.sch"), 0);
    w.boardSimulation().buildAndCheckBoard();
    w.boardEditor().drawBoard();
    const QImage window = w.drawingSurface().image();

    // The vector drawing, painted onto pixels, is the window's picture.
    QImage painted(window.size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        paintBoard(painter, w.boardSimulation());
    }
    QCOMPARE(painted.copy(kBoardArea), window.copy(kBoardArea));

    QTemporaryDir dir;
    const QString png = dir.filePath("board.png");
    const QString svg = dir.filePath("board.svg");
    QVERIFY(saveBoardPicture(png, window, w.boardSimulation()));
    QVERIFY(saveBoardPicture(svg, window, w.boardSimulation()));
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), window.copy(kBoardArea));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox().size(), kBoardArea.size());
    // The board itself is in the drawing, not an embedded picture.
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("<image"));
    QVERIFY(text.contains("U6264B") || text.contains("74138"));

    // The wiring list of the same board, through the Tools command's writer.
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    WindowComforts comforts(w, settings);
    QVERIFY(comforts.saveWiringListTo(dir.filePath("wiring.csv")));
    QFile csv(dir.filePath("wiring.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(csv.readAll().contains("MW, U6264B pin 27 (/WE) at column 2"));
}

// The printout is the board picture scaled to the page: every label of the
// SVG drawing is a word of the PDF, at its place and at the picture's size.
void ComfortTest::printedBoardHasTheLabelsOfThePicture() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("poppler-utils is not installed (scripts/install-deps.sh installs it)");
    testing::ScriptedDialogs w;
    QCOMPARE(w.boardEditor().loadScheme(VELKOR_EXAMPLES_DIR "/ram_test.sch"), 0);
    w.boardSimulation().buildAndCheckBoard();
    QTemporaryDir dir;

    // The labels of the picture, from its SVG drawing.
    const QString svg = dir.filePath("board.svg");
    QVERIFY(saveBoardPicture(svg, QImage(), w.boardSimulation()));
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    static const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    QSet<QString> labels;
    for (const QRegularExpressionMatch& m : text.globalMatch(QString::fromUtf8(svgFile.readAll())))
        for (const QString& token : m.captured(1).split(u' ', Qt::SkipEmptyParts))
            if (token.contains(letter)) labels.insert(token);
    for (const char* label : {"GND", "PROBE", "AB", "DB", "U6264B"})
        QVERIFY2(labels.contains(QLatin1String(label)), label);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString pdf = dir.filePath("board.pdf");
    printer.setOutputFileName(pdf);
    printBoard(printer, w.boardSimulation());

    QProcess process;
    process.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000) && process.exitCode() == 0);
    const QString boxes = QString::fromUtf8(process.readAllStandardOutput());
    // Board pixels per PDF point, and where the board starts on the page.
    const QRectF page = printer.pageLayout().paintRect(QPageLayout::Point);
    const double scale =
        std::min(page.width() / kBoardArea.width(), page.height() / kBoardArea.height());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QHash<QString, QPointF> found; // a word's top left, in board pixels
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        // The board's labels are 7 to 12 points on the screen: 9 to 16 pixels,
        // a box a little higher.
        QVERIFY2(box.height() / scale > 8 && box.height() / scale < 20,
                 qPrintable(m.captured(5) + QStringLiteral(" %1").arg(box.height() / scale)));
        found.insert(m.captured(5), (box.topLeft() - page.topLeft()) / scale);
    }
    for (const QString& label : labels)
        QVERIFY2(found.contains(label), qPrintable(label));
    // PROBE is written at (535, 526) of the window.
    const QPointF probe = found.value(QStringLiteral("PROBE")) + kBoardArea.topLeft();
    QVERIFY2(std::abs(probe.x() - 535) < 3 && std::abs(probe.y() - 526) < 4,
             qPrintable(QStringLiteral("%1,%2").arg(probe.x()).arg(probe.y())));
}

void ComfortTest::shortcutsActWhenIdleAndStandBackForARunningProgram() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto field = [&w](const char* name) { return w.findChild<QLineEdit*>(name)->text(); };

    // Idle: F5 is Run.
    w.programEditor().setLines({"        MVI A,7"});
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_COMPARE(field("EditA"), QStringLiteral("7"));

    // Running: F5 and F8 are keys of the program. It polls with kpr, reads
    // the key, and stops at Esc; Shift+F5 (Stop) would end it too early.
    w.programEditor().setLines({"wait:   SCALL kpr", "        JNC wait", "        SCALL key",
                                "        MOV B,D", "next:   SCALL key", "        MOV C,D"});
    const auto tap = [&w](int at, Qt::Key key) {
        QTimer::singleShot(at, &w, [key] { QTest::keyPress(QApplication::focusWidget(), key); });
        QTimer::singleShot(at + 100, &w,
                           [key] { QTest::keyRelease(QApplication::focusWidget(), key); });
    };
    tap(200, Qt::Key_F5);
    tap(500, Qt::Key_F8);
    QTimer::singleShot(5000, &w, [&w] { w.StopButtonClick(); }); // a stolen key fails the test
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_VERIFY(w.runActive() == 0);
    QCOMPARE(field("EditB"), QStringLiteral("116")); // F5's key code
    QCOMPARE(field("EditC"), QStringLiteral("119")); // F8's
}

void ComfortTest::toolButtonTooltipsNameTheirKeys() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    const std::pair<const char*, const char*> buttons[] = {
        {"SyntaxButton", "Syntax check (F9)"},
        {"RunButton", "Run program (F5)"},
        {"StepButton", "Step (F8)"},
        {"StopButton", "Stop program (Shift+F5)"},
        {"ResetButton", "CPU reset (Ctrl+F2)"},
        {"BreakButton", "Set breakpoint (F2)"},
        {"ClearBreakButton", "Clear breakpoint (Shift+F2)"},
    };
    for (const auto& [name, tip] : buttons) {
        auto* button = w.findChild<QToolButton*>(QLatin1String(name));
        QVERIFY2(button != nullptr, name);
        QCOMPARE(button->toolTip(), QLatin1String(tip));
        // The status line keeps the hint as it is.
        QVERIFY(!button->statusTip().contains(QLatin1Char('(')));
    }
}

void ComfortTest::recentFilesAndFoldersPersist() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("velkor.ini");
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << dir.filePath(QStringLiteral("p%1.asm").arg(i));
        QFile f(files.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("        MVI A,1\r\n");
    }
    {
        QSettings settings(ini, QSettings::IniFormat);
        testing::ScriptedDialogs w;
        WindowComforts comforts(w, settings);
        for (const QString& f : files)
            w.openProgram(f);
        w.openProgram(files[4]); // again: to the front, once
        QCOMPARE(comforts.recentPrograms().size(), WindowComforts::kRecentCount);
        QCOMPARE(comforts.recentPrograms().front(), QFileInfo(files[4]).absoluteFilePath());
        QCOMPARE(comforts.recentPrograms()[1], QFileInfo(files[9]).absoluteFilePath());
        QCOMPARE(comforts.recentPrograms().count(QFileInfo(files[4]).absoluteFilePath()), 1);
        QVERIFY(!comforts.recentPrograms().contains(QFileInfo(files[1]).absoluteFilePath()));
        QVERIFY(w.boardEditor().saveScheme(dir.filePath("b.sch").toStdString()) == 0);
        w.openScheme(dir.filePath("b.sch"));
        QCOMPARE(comforts.recentSchemes(),
                 QStringList{QFileInfo(dir.filePath("b.sch")).absoluteFilePath()});
    }
    // A new start: the lists and the folders are still there.
    QSettings settings(ini, QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    QCOMPARE(comforts.recentPrograms().front(), QFileInfo(files[4]).absoluteFilePath());
    const QString folder = QFileInfo(files[0]).absolutePath();
    QCOMPARE(w.dialogs().OpenDialog.initialDir, folder);
    QCOMPARE(w.dialogs().SaveSchemaDialog.initialDir, folder);
    QVERIFY(w.dialogs().OpenDialog.initialDir != QCoreApplication::applicationDirPath());
}

void ComfortTest::openExampleStartsInTheExamplesAfterASaveElsewhere() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    w.programEditor().setLines({QStringLiteral("        MVI A,1")});
    w.programEditor().setModified(true);
    w.boardSimulation().board().schemeChanged = 1;
    // Yes to "Programm changed! Save?" saves elsewhere, No keeps the board unsaved.
    w.host().scriptedAnswers = {MessageAnswer::Yes, MessageAnswer::No};
    w.saveChoices.push_back(dir.filePath("mine.asm"));
    w.openChoices.push_back(QStringLiteral(VELKOR_EXAMPLES_DIR "/ram_test.asm"));
    comforts.openExample();

    QCOMPARE(w.openDialogsShown.size(), std::size_t{1});
    QCOMPARE(QDir(w.openDialogsShown[0].initialDir).canonicalPath(),
             QDir(WindowComforts::examplesFolder()).canonicalPath());
    QVERIFY(QFileInfo::exists(dir.filePath("mine.asm")));
    // The example came with its board, after the one prompt for the board.
    QCOMPARE(w.programFileName, QStringLiteral(VELKOR_EXAMPLES_DIR "/ram_test.asm"));
    QVERIFY(!w.boardSimulation().board().chips.empty());
    QCOMPARE(w.schemeChanged(), 0);
    QCOMPARE(w.host().shownMessages.size(), std::size_t{2});
}

void ComfortTest::recentProgramComesBackWithItsBoard() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("velkor.ini");
    const QString other = dir.filePath("other.asm");
    QVERIFY(QFile::copy(VELKOR_EXAMPLES_DIR "/hello.asm", other));
    auto recentAction = [](testing::ScriptedDialogs& w, const QString& text) -> QAction* {
        auto* menu = w.findChild<QMenu*>(QStringLiteral("ToolsRecentPrograms"));
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    };
    std::size_t exampleChips = 0;
    std::size_t exampleWires = 0;
    {
        QSettings settings(ini, QSettings::IniFormat);
        testing::ScriptedDialogs w;
        WindowComforts comforts(w, settings);
        w.openChoices.push_back(QStringLiteral(VELKOR_EXAMPLES_DIR "/ram_test.asm"));
        comforts.openExample();
        exampleChips = w.boardSimulation().board().chips.size();
        exampleWires = w.boardSimulation().board().wires.size();
        QVERIFY(exampleChips > 0);
        // Another program, and a board loaded while it is open.
        w.openProgram(other);
        w.openScheme(QStringLiteral(VELKOR_EXAMPLES_DIR "/hello.sch"));
        QVERIFY(w.boardSimulation().board().wires.size() != exampleWires);
        QVERIFY(recentAction(w, QStringLiteral("other.asm + hello.sch")) != nullptr);
    }
    // A new start: the example comes back with its board, after the same prompts as Open.
    QSettings settings(ini, QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    QAction* example = recentAction(w, QStringLiteral("ram_test.asm + ram_test.sch"));
    QVERIFY(example != nullptr);
    w.programEditor().setLines({QStringLiteral("        MVI A,1")});
    w.programEditor().setModified(true);
    w.host().scriptedAnswers = {MessageAnswer::Cancel};
    example->trigger();
    QCOMPARE(w.programEditor().rowCount(), 1);
    QVERIFY(w.boardSimulation().board().chips.empty());

    w.host().scriptedAnswers = {MessageAnswer::No};
    example->trigger();
    QCOMPARE(w.programFileName, QStringLiteral(VELKOR_EXAMPLES_DIR "/ram_test.asm"));
    QCOMPARE(w.boardSimulation().board().chips.size(), exampleChips);
    QCOMPARE(w.boardSimulation().board().wires.size(), exampleWires);
    QCOMPARE(w.schemeChanged(), 0);
    QCOMPARE(w.host().shownMessages.size(), std::size_t{2});
}

void ComfortTest::undoAndRedoActOnTheBoardAfterABoardClick() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.programEditor().setLines({"        MVI A,7"});
    auto* chip = w.findChild<QToolButton*>("Button7400");
    QVERIFY(chip != nullptr);
    chip->click();
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(400, 395));
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);

    w.findChild<QAction*>("EditUndo")->trigger();
    QCOMPARE(w.boardSimulation().board().chipCount(), 0);
    QCOMPARE(w.programEditor().rowCount(), 1); // the program is left alone
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);

    // Once the editor is clicked, Undo is the editor's again.
    QTest::mouseClick(w.richEdit().viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QVERIFY(!w.boardHasEditFocus());
    w.findChild<QAction*>("EditUndo")->trigger();
    QCOMPARE(w.boardSimulation().board().chipCount(), 1);
}

// The keys go to the focused widget, which stays the editor after a board
// click; they must still reach the board, also after the window is activated
// again, and the text once the editor is used.
void ComfortTest::undoKeysReachTheBoardWhileTheEditorHasTheFocus() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("velkor.ini"), QSettings::IniFormat);
    testing::ScriptedDialogs w;
    WindowComforts comforts(w, settings);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.richEdit().setFocus();
    QTest::keyClicks(&w.richEdit(), "MVI A,7");
    w.findChild<QToolButton*>("Button7400")->click();
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(400, 395));
    QTest::mouseClick(w.centralWidget(), Qt::LeftButton, {}, QPoint(500, 395));
    const Board& board = w.boardSimulation().board();
    QCOMPARE(board.chipCount(), 2);
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    QWidget* focused = QApplication::focusWidget();
    QCOMPARE(focused, &w.richEdit());
    const QString text = w.richEdit().toPlainText();

    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(board.chipCount(), 1);
    QCOMPARE(w.richEdit().toPlainText(), text);
    QVERIFY(w.menuItem("EditUndo")->toolTip().startsWith("Undo: 7400"));
    QCOMPARE(w.menuItem("EditUndo")->text(), QStringLiteral("&Undo"));
    QTest::keyClick(focused, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(board.chipCount(), 2);
    QTest::keyClick(focused, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(board.chipCount(), 2); // nothing left to redo, and the text stays
    QCOMPARE(w.richEdit().toPlainText(), text);

    // A window activation (it gives the editor the focus) keeps the target.
    w.FormActivate();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(board.chipCount(), 1);
    QCOMPARE(w.richEdit().toPlainText(), text);

    // Typing makes the text the target.
    QTest::keyClicks(&w.richEdit(), "X");
    QVERIFY(w.menuItem("EditUndo")->toolTip() == QStringLiteral("Undo: typing"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!w.richEdit().toPlainText().contains('X'));
    QCOMPARE(board.chipCount(), 1);
}

void ComfortTest::shiftDragMovesAChipAndTheWireUnderTheMouseIsOutlined() {
    testing::ScriptedDialogs w;
    WireHover hover(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* board = w.centralWidget();
    w.findChild<QToolButton*>("Button7400")->click();
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(467, 395)); // column 12
    const Board& b = w.boardSimulation().board();
    QCOMPARE(b.chipCount(), 1);

    QTest::mousePress(board, Qt::LeftButton, Qt::ShiftModifier, QPoint(470, 395));
    QTest::mouseRelease(board, Qt::LeftButton, Qt::ShiftModifier, QPoint(570, 395));
    QCOMPARE(b.chipCount(), 1);
    QCOMPARE(b.chips[0].column, 22);
    QVERIFY(w.menuItem("EditUndo")->toolTip().startsWith("Undo: move of 7400"));
    w.menuItem("EditUndo")->trigger();
    QCOMPARE(b.chips[0].column, 12);

    // A wire in column 5 from row 7 to row 9: its band is x 395..396.
    w.findChild<QToolButton*>("ButtonRed")->click();
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(397, 340));
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(397, 360));
    QCOMPARE(b.wireCount(), 1);
    QTest::mouseMove(board, QPoint(395, 350));
    QTRY_COMPARE(hover.outlined(), std::optional<int>(0));
    QTest::mouseMove(board, QPoint(399, 350));
    QTRY_COMPARE(hover.outlined(), std::optional<int>());
}

// The browser edition's canvas is compared with these points of the window's
// picture; the window must show them so.
void ComfortTest::boardPixelsAreThoseTheBrowserPageIsCheckedAgainst() {
    QFile file(QString::fromUtf8(VELKOR_BOARD_PIXELS));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
    QByteArray scheme;
    for (const QJsonValue number : fixture.value(QStringLiteral("scheme")).toArray())
        scheme += QByteArray::number(number.toInt()) + '\n';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pixels.sch"));
    QFile schemeFile(path);
    QVERIFY(schemeFile.open(QIODevice::WriteOnly));
    schemeFile.write(scheme);
    schemeFile.close();

    testing::ScriptedDialogs w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.boardEditor().loadScheme(path.toStdString()), 0);
    w.boardEditor().drawBoard();
    const QImage picture = w.drawingSurface().image();
    const QJsonArray points = fixture.value(QStringLiteral("points")).toArray();
    QVERIFY(!points.isEmpty());
    for (const QJsonValue value : points) {
        const QJsonObject point = value.toObject();
        const QJsonArray rgb = point.value(QStringLiteral("rgb")).toArray();
        const QColor expected(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt());
        const QColor shown = picture.pixelColor(point.value(QStringLiteral("x")).toInt(),
                                                point.value(QStringLiteral("y")).toInt());
        QVERIFY2(shown == expected,
                 qPrintable(QStringLiteral("%1: %2 instead of %3")
                                .arg(point.value(QStringLiteral("what")).toString(), shown.name(),
                                     expected.name())));
    }
}

QTEST_MAIN(ComfortTest)
#include "comfort_test.moc"
