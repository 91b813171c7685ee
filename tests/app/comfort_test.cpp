// The editor's syntax colours and the instruction list.

#include "app/instruction_set_window.h"
#include "app/qt_program_editor.h"
#include "app/syntax_highlighter.h"
#include "machine/instruction_set.h"

#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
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
    void instructionWindowListsEveryInstruction();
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
    QTextEdit edit;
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

QTEST_MAIN(ComfortTest)
#include "comfort_test.moc"
