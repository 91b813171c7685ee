/*
 * Turns the editor's rows into a CompiledProgram and the CPU's BYTE table. AssembleProgram resets
 * that state, records each row's starting text offset and then tokenizes row by row: label
 * definitions are registered, and the first instruction token is handed to EncodeInstruction,
 * which adds code lines, label references and BYTE values. After the rows, every referenced label
 * must be defined, each label is moved to the first code row at or after it, and code rows whose
 * start is coloured red are added to BreakRows. The first error stops the work. It is selected in
 * the editor, passed to the optional diagnosis sink and shown as a warning.
 */
#include "assembler/assembler.h"

#include "assembler/tokenizer.h"
#include "machine/program_text.h"
#include "machine/text.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace velkor {

namespace {

constexpr const char* kSyntaxCaption = "Syntax Error";

struct ResultMessage {
    EncodeResult result;
    const char* text;
};

// Message for each failing result of EncodeInstruction; "%i" is the row from 1.
constexpr std::array<ResultMessage, 4> kResultMessages = {{
    {EncodeResult::TooManyParameters, "Row %i\nToo much parameters!"},
    {EncodeResult::UnknownInstruction, "Row %i\nUnknown instruction!"},
    {EncodeResult::IncorrectParameters, "Row %i\nIncorrect instruction parameters!"},
    {EncodeResult::ByteTableFull, "Row %i\nToo many BYTE values!"},
}};

// Linear search of the table; any result not listed gets the generic text.
const char* messageFor(EncodeResult result) {
    for (const auto& m : kResultMessages) {
        if (m.result == result) return m.text;
    }
    return "Row %i\nUnknown error!";
}

} // namespace

void MarkErrorRow(ProgramEditor& editor, const CompiledProgram& program, int row) {
    editor.setSelectionVisible(true);
    const std::size_t r = static_cast<std::size_t>(row);
    // A row with no RowStarts entry is selected from offset 0.
    const int start = r < program.RowStarts.size() ? listNumber(program.RowStarts[r]) : 0;
    editor.select(start, editorLength(editor.rowText(row)));
}

void Assembler::reportRowError(ProgramEditor& editor, Host& host, int row, const std::string& text,
                               SyntaxDiagnosis diagnosis) {
    MarkErrorRow(editor, m_program, row);
    // The diagnosis is completed with the row and its trimmed text only when a sink exists; the
    // warning box is shown either way.
    if (m_sink != nullptr) {
        finishSyntaxDiagnosis(diagnosis, row, assemblerRow(editor.rowText(row)), text);
        m_sink->syntaxDiagnosis(diagnosis);
    }
    showWarning(host, kSyntaxCaption, text);
}

int Assembler::AssembleProgram(ProgramEditor& editor, Host& host) {
    // The BYTE table and program lists are cleared first, so nothing from an earlier assembly
    // survives.
    m_cpu.ByteCount = 0;
    m_cpu.busPhase = 0;
    m_cpu.ByteTable.fill(0);
    m_program.clearForAssembly();

    const int rows = editor.rowCount();
    editor.setSelectionVisible(false);
    // RowStarts holds decimal text offsets: each row starts at the previous start plus that row's
    // length plus 2 for the line break. For example, rows "MOV A,B" (7) and "HLT" give "0" and
    // "9".
    if (rows >= 1) {
        auto& starts = m_program.RowStarts;
        starts.clear();
        starts.reserve(static_cast<std::size_t>(rows));
        long long offset = 0;
        starts.push_back("0");
        for (int r = 1; r < rows; ++r) {
            offset += editorLength(editor.rowText(r - 1)) + 2;
            starts.push_back(std::to_string(offset));
        }
    }

    // Rows of CodeRows and LabelRows as numbers, kept beside the text lists so
    // that resolving labels needs no parsing.
    std::vector<int> codeRows;
    std::vector<int> labelRows;
    std::vector<std::string> tokens;
    std::string lineBuffer;
    bool error = false;
    // Lookup indexes of the label lists for this assembly only.
    std::unordered_set<std::string> labelSet;
    std::unordered_map<std::string, std::size_t> refIndex;
    // referenceIndex uses this local map only while the pointer is set. It is reset to null below,
    // before the map goes out of scope, and referenceIndex then falls back to a linear search.
    m_refIndex = &refIndex;

    // The loop ends after the row that holds the first error.
    for (int row = 0; row < rows && !error; ++row) {
        // The one place where rows become the assembler's Latin-1 text.
        SplitSourceLine(assemblerRow(editor.rowText(row)), tokens);
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            const std::string& token = tokens[t];
            // A comment token ends the row.
            if (token[0] == ';') break;
            // A token ending in ':' defines a label. Several may come before the instruction on
            // one row; each accepted label continues with the next token.
            if (token.back() == ':') {
                const std::string name = token.substr(0, token.size() - 1);
                if (IsIdentifier(name) != 0) {
                    reportRowError(editor, host, row, format("Row %i\nIncorrect label!", row + 1),
                                   diagnoseIncorrectLabel(name));
                    error = true;
                } else if (!labelSet.insert(name).second) {
                    const auto first =
                        std::find(m_program.LabelNames.begin(), m_program.LabelNames.end(), name);
                    reportRowError(
                        editor, host, row,
                        format("Row %i\nLabel '%s' already exist!", row + 1, name.c_str()),
                        diagnoseDuplicateLabel(name, labelRows[static_cast<std::size_t>(
                                                         first - m_program.LabelNames.begin())]));
                    error = true;
                } else {
                    m_program.LabelNames.push_back(name);
                    m_program.LabelRows.push_back(std::to_string(row));
                    labelRows.push_back(row);
                    continue;
                }
                // After a label error the rest of the row is not examined.
                break;
            }
            // The first token that is not a label is taken as the mnemonic. EncodeInstruction
            // consumes the remaining tokens, so the loop ends after it whatever the result.
            const EncodeResult result = EncodeInstruction(tokens, t, row, lineBuffer);
            if (result == EncodeResult::Ok) {
                m_program.CodeRows.push_back(std::to_string(row));
                m_program.CodeLines.push_back(lineBuffer);
                codeRows.push_back(row);
            } else if (result != EncodeResult::DataOnly) {
                reportRowError(editor, host, row, format(messageFor(result), row + 1),
                               diagnoseInstruction(tokens, t, result));
                error = true;
            }
            break;
        }
        // Focus goes back to the editor so the marked row can be edited.
        if (error) editor.setFocus();
    }

    m_refIndex = nullptr;

    if (!error) {
        const auto& refs = m_program.RefNames;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            // Here existence is tested by exact spelling, while referenceIndex merged references
            // that differ only by case. A reference written in another case than its label
            // therefore ends here, and the similar-name search below offers the defined spelling.
            if (labelSet.contains(refs[i])) continue;
            const int row = listNumber(m_program.RefRows[i]);
            const std::string text =
                format("Row %i : Label '%s' does not exist!", row + 1, refs[i].c_str());
            MarkErrorRow(editor, m_program, row);
            if (m_sink != nullptr) {
                // A label that differs only in case is the likely meaning.
                std::size_t similar = 0;
                while (similar < m_program.LabelNames.size() &&
                       !equalsIgnoreCase(m_program.LabelNames[similar], refs[i]))
                    ++similar;
                const bool found = similar < m_program.LabelNames.size();
                SyntaxDiagnosis d =
                    diagnoseMissingLabel(refs[i], found ? m_program.LabelNames[similar] : "",
                                         found ? labelRows[similar] : -1);
                finishSyntaxDiagnosis(d, row, assemblerRow(editor.rowText(row)), text);
                m_sink->syntaxDiagnosis(d);
            }
            showWarning(host, kSyntaxCaption, text);
            error = true;
            // Only the first undefined label is reported.
            break;
        }
    }

    // Runs only when there was no error.
    if (!error) {
        // CodeRows is strictly increasing, so the first code line at or below a
        // label is found by binary search.
        for (std::size_t i = 0; i < labelRows.size(); ++i) {
            // A label moves to the first code row at or after it; a label below the last code row
            // keeps its own row. For example, a label on row 2 with code rows 1 and 4 gets "4".
            const auto line = std::lower_bound(codeRows.begin(), codeRows.end(), labelRows[i]);
            if (line != codeRows.end()) m_program.LabelRows[i] = std::to_string(*line);
        }
    }
    // changed() is called on both the error and the success path.
    m_program.changed();

    if (error) {
        editor.setSelectionVisible(true);
        return 1;
    }

    // Each code row's start is selected with zero length so that its colour can be read. A red
    // start adds the row to BreakRows. The selection stays hidden during this, from the call at
    // the top.
    for (std::size_t i = 0; i < codeRows.size(); ++i) {
        editor.select(listNumber(m_program.RowStarts[static_cast<std::size_t>(codeRows[i])]), 0);
        if (editor.selectionColor() == kColorRed)
            m_program.BreakRows.push_back(m_program.CodeRows[i]);
    }
    // The caret goes back to the start before the selection is shown again.
    editor.select(0, 0);
    editor.setSelectionVisible(true);
    return 0;
}

int SyntaxButtonClick(ProgramEditor& editor, Host& host, CompiledProgram& program, CpuState& cpu,
                      SyntaxDiagnosisSink* sink) {
    // A new Assembler for each command; the program and cpu given are overwritten in place.
    Assembler assembler(program, cpu);
    assembler.setDiagnosisSink(sink);
    const int result = assembler.AssembleProgram(editor, host);
    // Only success needs a box here; an error has already shown its own warning.
    if (result == 0)
        host.messageBox("Program check", "Program syntax OK!", MessageIcon::None,
                        MessageButtons::Ok);
    return result;
}

} // namespace velkor
