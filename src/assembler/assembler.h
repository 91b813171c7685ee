#pragma once

#include "assembler/encoder.h"
#include "assembler/syntax_diagnosis.h"
#include "machine/compiled_program.h"
#include "machine/cpu_state.h"
#include "machine/host.h"
#include "machine/program_editor.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace velkor {

/// Assembles the editor's text into a CompiledProgram and the BYTE table of a
/// CpuState. It holds only references to that state and keeps nothing of its
/// own between calls.
class Assembler {
  public:
    Assembler(CompiledProgram& program, CpuState& cpu) : m_program(program), m_cpu(cpu) {}

    /// Encodes the instruction whose mnemonic is tokens[index] (tokens of row
    /// `row`). On Ok `lineBuffer` holds the code line; a label operand registers
    /// its name in RefNames/RefRows, a BYTE directive appends to ByteTable.
    EncodeResult EncodeInstruction(const std::vector<std::string>& tokens, std::size_t index,
                                   int row, std::string& lineBuffer);

    /// Assembles every row of the editor. Returns 0 when the program is accepted,
    /// 1 after the first error, which has been shown through `host` with its row
    /// selected in the editor.
    int AssembleProgram(ProgramEditor& editor, Host& host);
    /// Receives the diagnosis of an error just before its box (nullptr: none).
    void setDiagnosisSink(SyntaxDiagnosisSink* sink) { m_sink = sink; }

  private:
    /// Index of `name` in RefNames (compared without regard to case), adding it
    /// with `row` when it is new.
    std::size_t referenceIndex(const std::string& name, int row);
    /// Reports a row error: selects the row, hands the diagnosis to the sink and
    /// shows `text` as a syntax error.
    void reportRowError(ProgramEditor& editor, Host& host, int row, const std::string& text,
                        SyntaxDiagnosis diagnosis);

    CompiledProgram& m_program;
    CpuState& m_cpu;
    SyntaxDiagnosisSink* m_sink = nullptr;
    /// While AssembleProgram runs: RefNames indexed by upper-cased name, so that
    /// long programs do not search the list for every jump. Null otherwise.
    std::unordered_map<std::string, std::size_t>* m_refIndex = nullptr;
};

/// Selects the whole text of `row` (from its RowStarts offset, over its length)
/// and makes the selection visible.
void MarkErrorRow(ProgramEditor& editor, const CompiledProgram& program, int row);

/// The Syntax command: assembles the program and, when it is accepted, says so in
/// a "Program check" box. Returns the result of AssembleProgram. An error's
/// diagnosis goes to `sink` when there is one.
int SyntaxButtonClick(ProgramEditor& editor, Host& host, CompiledProgram& program, CpuState& cpu,
                      SyntaxDiagnosisSink* sink = nullptr);

} // namespace velkor
