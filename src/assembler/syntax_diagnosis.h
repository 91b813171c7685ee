#pragma once

// Diagnoses of syntax errors: beside the terse text of the "Syntax Error"
// box, the same error in plain words: what was found, what belongs there and
// a right form to copy. They are made from the instruction table (the
// operand forms, their parts and examples), so every instruction and every
// error is covered by the same few rules. The box text never changes.

#include "assembler/encoder.h"
#include "machine/instruction_set.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

/// Which error a syntax diagnosis explains (one per text of the box).
enum class SyntaxErrorKind {
    IncorrectLabel,      ///< "Incorrect label!"
    DuplicateLabel,      ///< "Label '%s' already exist!"
    TooManyParameters,   ///< "Too much parameters!"
    UnknownInstruction,  ///< "Unknown instruction!"
    IncorrectParameters, ///< "Incorrect instruction parameters!"
    ByteTableFull,       ///< "Too many BYTE values!"
    MissingLabel,        ///< "Label '%s' does not exist!"
    Unknown,             ///< "Unknown error!"
};

/// Everything said about one syntax error.
struct SyntaxDiagnosis {
    SyntaxErrorKind kind = SyntaxErrorKind::Unknown;
    int row = -1;            ///< program row, from 0
    std::string message;     ///< the box text it explains, verbatim
    std::string instruction; ///< the row's text without the blanks around it
    std::string found;       ///< what was found, as written ("A 5")
    std::string expected;    ///< what belongs there, in words
    std::string example;     ///< a right form ("MVI A,5")
    std::string text;        ///< the whole diagnosis in one paragraph
};

/// Receives the diagnosis of a syntax error just before its message box.
class SyntaxDiagnosisSink {
  public:
    virtual ~SyntaxDiagnosisSink() = default;
    /// The assembler refused a row (or a label) for the reason described.
    virtual void syntaxDiagnosis(const SyntaxDiagnosis& diagnosis) = 0;
};

/// The first fault of `operand` against `form`, in words ("'Q' is not a
/// register (A, B, C or D)"); empty exactly when the encoder accepts it.
std::string operandFault(OperandForm form, std::string_view operand);

/// The diagnosis of an instruction the encoder refused with `result`: the
/// mnemonic is tokens[index], the row's tokens as the tokenizer cut them.
/// Fills kind, found, expected, example and the explanation in `text`
/// (without the row, which `finishSyntaxDiagnosis` adds).
SyntaxDiagnosis diagnoseInstruction(const std::vector<std::string>& tokens, std::size_t index,
                                    EncodeResult result);
/// A label definition whose name is no identifier.
SyntaxDiagnosis diagnoseIncorrectLabel(const std::string& name);
/// A label defined again; `firstRow` (from 0) holds its first definition.
SyntaxDiagnosis diagnoseDuplicateLabel(const std::string& name, int firstRow);
/// A label used but never defined; `similar` is a defined label that differs
/// from it only in case (empty when there is none), defined on `similarRow`.
SyntaxDiagnosis diagnoseMissingLabel(const std::string& name, const std::string& similar,
                                     int similarRow);

/// Puts row, message and source text in place and the row in front of the
/// explanation: "Row 2, `MVI A 5`: MVI takes ...".
void finishSyntaxDiagnosis(SyntaxDiagnosis& diagnosis, int row, const std::string& rowText,
                           const std::string& message);

} // namespace velkor
