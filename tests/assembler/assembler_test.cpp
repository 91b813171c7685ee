/*
 * These tests drive Assembler::AssembleProgram through a fake editor and a fake host. They check
 * the messages shown, the row selection, visibility and focus, the tables filled into
 * CompiledProgram, and the BYTE table in CpuState. The fixture binds one assembler to one program
 * and one cpu, so every assemble call writes over the same objects. Cases that loop reset only the
 * host and the editor, which relies on each assembly starting afresh. SyntaxButtonClick is tested
 * on its own objects.
 */
#include "assembler/assembler.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using testing::FakeHost;
using testing::FakeProgramEditor;
using Strings = std::vector<std::string>;

class AssembleProgramTest : public ::testing::Test {
  protected:
    // Each call replaces the rows and reassembles into the same program and cpu. As the tests
    // show, it returns 0 on success and 1 on an error.
    int assemble(Strings rows) {
        editor.rows = std::move(rows);
        return assembler.AssembleProgram(editor, host);
    }
    // The selection that marks a whole row.
    FakeProgramEditor::Selection rowSelection(int row) const {
        // The selection starts at the editor's own start for that row and spans the row's length
        // in editor units.
        return {editor.rowStart(row), editorLength(editor.rows[static_cast<std::size_t>(row)])};
    }

    CompiledProgram program;
    CpuState cpu;
    // program and cpu are declared above the assembler, so they are constructed before it binds to
    // them.
    Assembler assembler{program, cpu};
    FakeProgramEditor editor;
    FakeHost host;
};

struct RowErrorCase {
    const char* name;
    Strings rows;
    std::string message;
    // The row index is 0-based, while the message names the row counted from 1.
    int row; // counted from 0
};

TEST_F(AssembleProgramTest, ReportsTheFirstRowErrorSelectsTheRowAndFocusesTheEditor) {
    const RowErrorCase cases[] = {
        {"duplicate label", {"x:", "x: RET"}, "Row 2\nLabel 'x' already exist!", 1},
        {"duplicate empty label", {":", "  :"}, "Row 2\nLabel '' already exist!", 1},
        {"label with a hyphen", {"my-label: RET"}, "Row 1\nIncorrect label!", 0},
        {"label in second place", {"RET", "ok: bad.name:"}, "Row 2\nIncorrect label!", 1},
        {"too many parameters", {"RET", "MOV A, B"}, "Row 2\nToo much parameters!", 1},
        {"label after operand", {"INC A x:"}, "Row 1\nToo much parameters!", 0},
        {"unknown instruction", {"; c", "", "foo A,B", "bar"}, "Row 3\nUnknown instruction!", 2},
        {"bad operand", {"lbl: INC Q"}, "Row 1\nIncorrect instruction parameters!", 0},
        {"glued label is a mnemonic", {"LABEL:MOV A,B"}, "Row 1\nUnknown instruction!", 0},
        // A character without a Latin-1 code is no one-character literal.
        {"literal beyond Latin-1",
         {"MVI A,'\xE2\x82\xAC'"},
         "Row 1\nIncorrect instruction parameters!",
         0},
        {"BYTE beyond Latin-1", {"BYTE '\xC4\x8D'"}, "Row 1\nIncorrect instruction parameters!", 0},
    };
    for (const auto& c : cases) {
        // The host and editor are rebuilt so that message counts and focus calls belong to this
        // case alone.
        host = FakeHost{};
        editor = FakeProgramEditor{};
        EXPECT_EQ(assemble(c.rows), 1) << c.name;
        ASSERT_EQ(host.messages.size(), 1u) << c.name;
        EXPECT_EQ(host.messages[0].caption, "Syntax Error");
        EXPECT_EQ(host.messages[0].text, c.message) << c.name;
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
        // The whole failing row is selected, made visible and focused once. Nothing is collected
        // into BreakRows after an error.
        EXPECT_EQ(editor.selection, rowSelection(c.row)) << c.name;
        EXPECT_TRUE(editor.selectionVisible) << c.name;
        EXPECT_EQ(editor.focusCalls, 1) << c.name;
        EXPECT_TRUE(program.BreakRows.empty());
    }
}

TEST_F(AssembleProgramTest, ReportsTheFirstMissingLabelAtItsFirstUseWithoutFocus) {
    EXPECT_EQ(assemble({"JMP nowhere"}), 1);
    // A missing label uses a one-line "Row N : ..." text, unlike the two-line row errors.
    EXPECT_EQ(host.lastText(), "Row 1 : Label 'nowhere' does not exist!");
    EXPECT_EQ(editor.selection, rowSelection(0));

    // Loop and LOOP share one reference, filed under its first spelling; only
    // LOOP exists, and `other` (used later) is not reported.
    host = FakeHost{};
    // Loop is first used on row index 1, so the message says Row 2. The single missing-label
    // message names only that reference, so the missing 'other' never appears.
    EXPECT_EQ(assemble({"RET", "  JMP Loop ; first", "JMP LOOP", "CAL other", "LOOP: RET"}), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Syntax Error");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(host.lastText(), "Row 2 : Label 'Loop' does not exist!");
    EXPECT_EQ(editor.selection, rowSelection(1));
    EXPECT_TRUE(editor.selectionVisible);
    // Unlike a row error, a missing label selects the row but leaves focus alone.
    EXPECT_EQ(editor.focusCalls, 0);
}

TEST_F(AssembleProgramTest, BuildsCodeLinesAndResolvesLabelsToTheFollowingCodeLine) {
    const Strings rows = {
        "start:",         // 0: own row, resolves to row 2
        "; comment",      // 1
        "  MVI A,3",      // 2
        "a: b:",          // 3: two labels over one line
        "BYTE 5",         // 4: no code line
        "Loop: DEC A",    // 5
        "loop: JNZ Loop", // 6: differs from Loop only in case
        "CAL Sub",        // 7
        "Sub: RET",       // 8
        "end:",           // 9: below the last instruction
    };
    ASSERT_EQ(assemble(rows), 0) << host.lastText();
    EXPECT_TRUE(host.messages.empty());
    // CodeRows holds the editor row of each code line, as text. Label-only, comment and BYTE rows
    // produce none.
    EXPECT_EQ(program.CodeRows, (Strings{"2", "5", "6", "7", "8"}));
    // A code line is the opcode character followed by its operands with no separators. A jump
    // target becomes an index into RefNames, so Loop is 0 and Sub is 1.
    EXPECT_EQ(program.CodeLines,
              (Strings{std::string{char(MVI)} + "A3", std::string{char(DEC)} + "A",
                       std::string{char(JNZ)} + "0", std::string{char(CAL)} + "1",
                       std::string{char(RET)}}));
    EXPECT_EQ(program.LabelNames, (Strings{"start", "a", "b", "Loop", "loop", "Sub", "end"}));
    // Each label resolves to the row of the next code line: a and b skip the BYTE row and land on
    // row 5. end has no code line after it and keeps its own row 9.
    EXPECT_EQ(program.LabelRows, (Strings{"2", "5", "5", "5", "6", "8", "9"}));
    // Each referenced name is listed once, with the row of its first use.
    EXPECT_EQ(program.RefNames, (Strings{"Loop", "Sub"}));
    EXPECT_EQ(program.RefRows, (Strings{"6", "7"}));
    EXPECT_EQ(FindLabelLine(program, "a"), 1);
    EXPECT_EQ(FindLabelLine(program, "end"), -1);
    EXPECT_EQ(cpu.ByteCount, 1);
    EXPECT_EQ(cpu.ByteTable[0], 5);
}

TEST_F(AssembleProgramTest, RowStartsCountTwoCharactersPerLineBreak) {
    ASSERT_EQ(assemble({"RET", "", "\tINC A ;x", "DIT"}), 0);
    // Each row start adds the previous row's length plus 2: 3 + 2 = 5, 0 + 2 = 7, and the tab row
    // has 9 characters, so 7 + 9 + 2 = 18.
    EXPECT_EQ(program.RowStarts, (Strings{"0", "5", "7", "18"}));
    MarkErrorRow(editor, program, 2);
    EXPECT_EQ(editor.selection, (FakeProgramEditor::Selection{7, 9}));
}

TEST_F(AssembleProgramTest, RowStartsCountCharactersAsTheEditorDoes) {
    // e acute and the euro sign are one unit each, the emoji two: row 1 is
    // 16 units long, and the failing row 3 starts at 16 + 2 + 0 + 2.
    EXPECT_EQ(assemble({"MVI A,'\xC3\xA9' ; \xE2\x82\xAC \xF0\x9F\x98\x80", "", "foo ; \xC4\x8D"}),
              1);
    EXPECT_EQ(program.RowStarts, (Strings{"0", "18", "20"}));
    EXPECT_EQ(host.lastText(), "Row 3\nUnknown instruction!");
    // The failing row is 7 units long: "foo ; " plus one character.
    EXPECT_EQ(editor.selection, (FakeProgramEditor::Selection{20, 7}));
}

TEST_F(AssembleProgramTest, CollectsBreakRowsFromRedCodeRowsAndLeavesTheCaretAtZero) {
    editor.colorRow(0, kColorRed); // label only
    editor.colorRow(1, kColorRed); // instruction
    editor.colorRow(2, 0x00FF00);  // green instruction
    editor.colorRow(3, kColorRed); // comment
    editor.colorRow(4, kColorRed); // BYTE
    editor.colorRow(5, kColorRed); // instruction under a label
    ASSERT_EQ(assemble({"top:", "INC A", "DEC A", "; note", "BYTE 1", "x: RET"}), 0);
    // Only red rows that produce a code line become break rows, here rows 1 and 5. The red label,
    // comment and BYTE rows are skipped, as is the green instruction.
    EXPECT_EQ(program.BreakRows, (Strings{"1", "5"}));
    EXPECT_EQ(editor.selection, (FakeProgramEditor::Selection{0, 0}));
    // The selection is hidden during assembly and shown again at the end, with the caret left at 0
    // and no focus call.
    EXPECT_EQ(editor.visibilityChanges, (std::vector<bool>{false, true}));
    EXPECT_EQ(editor.focusCalls, 0);
}

TEST_F(AssembleProgramTest, AnErrorKeepsEarlierRowsAndTheNextAssemblyStartsAfresh) {
    editor.colorRow(0, kColorRed);
    // Assembly stops at the failing row, so the later BYTE row is never counted. The red row 0 is
    // not collected either, since break rows appear only after a success.
    EXPECT_EQ(assemble({"MVI A,1", "top: INC A", "MOV A", "RET", "BYTE 9"}), 1);
    EXPECT_EQ(host.lastText(), "Row 3\nIncorrect instruction parameters!");
    EXPECT_EQ(program.CodeRows, (Strings{"0", "1"}));
    EXPECT_EQ(program.CodeLines.size(), 2u);
    EXPECT_EQ(program.LabelRows, (Strings{"1"})); // unresolved: still the definition row
    EXPECT_TRUE(program.BreakRows.empty());
    EXPECT_EQ(cpu.ByteCount, 0);

    // busPhase and revision are set up so the next run can be seen to reset the phase and raise
    // the revision.
    cpu.busPhase = 2;
    const auto revision = program.revision;
    EXPECT_EQ(assemble({"BYTE 4", "RET"}), 0);
    // Old entries are gone: the single RET sits on row 1, no labels remain, and the earlier table
    // entry reads 0.
    EXPECT_EQ(program.CodeRows, (Strings{"1"}));
    EXPECT_TRUE(program.LabelNames.empty());
    EXPECT_EQ(cpu.ByteCount, 1);
    EXPECT_EQ(cpu.ByteTable[0], 4);
    EXPECT_EQ(cpu.ByteTable[1], 0);
    EXPECT_EQ(cpu.busPhase, 0);
    EXPECT_GT(program.revision, revision);
}

TEST_F(AssembleProgramTest, AcceptsCaseDistinctLabelsCommentsAndBlankRows) {
    // A label may start with a digit. Rows holding only blanks or a comment produce no code line.
    ASSERT_EQ(assemble({"Loop: JMP loop", "   ", "\t; only a comment", "loop: 9lives: RET"}), 0)
        << host.lastText();
    EXPECT_EQ(program.CodeRows, (Strings{"0", "3"}));
    EXPECT_EQ(FindLabelLine(program, "loop"), 1);
    EXPECT_EQ(FindLabelLine(program, "Loop"), 0);
}

TEST_F(AssembleProgramTest, A257thByteIsASyntaxErrorAtItsRow) {
    // 256 BYTE rows fill the table exactly. The 257th is refused at its own row, and the values
    // already stored stay in place.
    Strings rows(256, "BYTE 0x7f");
    rows[255] = "BYTE 200";
    rows.push_back("BYTE 1");
    EXPECT_EQ(assemble(rows), 1);
    EXPECT_EQ(host.lastText(), "Row 257\nToo many BYTE values!");
    EXPECT_EQ(editor.selection, rowSelection(256));
    EXPECT_EQ(cpu.ByteCount, 256);
    EXPECT_EQ(cpu.ByteTable[255], 200);
}

TEST_F(AssembleProgramTest, LongRowsAndLabelsAssembleWhole) {
    const std::string label(150, 'L');
    const std::string pad(300, ' ');
    // Neither the 150-character label nor the 300 spaces is cut short.
    ASSERT_EQ(assemble({label + ":" + pad + "JMP " + label, "MVI A,0x000000000000000000000041"}), 0)
        << host.lastText();
    EXPECT_EQ(program.LabelNames, (Strings{label}));
    // The operand text is stored as written, leading zeros included.
    EXPECT_EQ(program.CodeLines[1], std::string{char(MVI)} + "A0x000000000000000000000041");
    // Row 1 starts after row 0's full length plus 2.
    EXPECT_EQ(program.RowStarts[1],
              std::to_string(label.size() + 1 + pad.size() + 4 + label.size() + 2));

    const std::string longBad = "INC A " + std::string(400, 'x');
    EXPECT_EQ(assemble({"RET", longBad}), 1);
    EXPECT_EQ(editor.selection, rowSelection(1));
    // Even a 406-character row is selected to its full length.
    EXPECT_EQ(editor.selection.length, static_cast<int>(longBad.size()));
}

TEST(SyntaxButtonClick, SaysOkOnlyWhenTheProgramIsAccepted) {
    CompiledProgram program;
    CpuState cpu;
    FakeProgramEditor editor;
    FakeHost host;
    // An empty editor passes the check and shows an OK box with no icon.
    EXPECT_EQ(SyntaxButtonClick(editor, host, program, cpu), 0); // empty editor
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Program check");
    EXPECT_EQ(host.messages[0].text, "Program syntax OK!");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);

    editor.rows = {"RET", "JMP x"};
    // A failing program returns 1 and shows only the error, not the OK box.
    EXPECT_EQ(SyntaxButtonClick(editor, host, program, cpu), 1);
    ASSERT_EQ(host.messages.size(), 2u); // only the error, no "OK" box
    EXPECT_EQ(host.messages[1].caption, "Syntax Error");
}

} // namespace
} // namespace velkor
