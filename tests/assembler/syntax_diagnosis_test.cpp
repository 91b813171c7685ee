// Plain-words diagnoses of syntax errors, beside the unchanged box texts.

#include "assembler/assembler.h"
#include "assembler/syntax_diagnosis.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

using testing::FakeHost;
using testing::FakeProgramEditor;
using Strings = std::vector<std::string>;

// Records every diagnosis, and how many message boxes the host had shown at that moment. This lets
// the test prove that the diagnosis arrives before its box. host must be set before the first
// diagnosis, since it is dereferenced.
class Collector : public SyntaxDiagnosisSink {
  public:
    std::vector<SyntaxDiagnosis> received;
    std::size_t boxesBefore = 0; ///< message boxes shown when the last one arrived
    const FakeHost* host = nullptr;
    void syntaxDiagnosis(const SyntaxDiagnosis& d) override {
        received.push_back(d);
        boxesBefore = host->messages.size();
    }
};

class SyntaxDiagnosisTest : public ::testing::Test {
  protected:
    // Assembles `rows` and returns the one diagnosis it gave.
    SyntaxDiagnosis diagnose(Strings rows) {
        // Every call starts from a fresh host, editor and sink so the message and diagnosis counts
        // start at zero. Assigning a new Collector clears its host pointer, so the pointer is set
        // again afterwards.
        host = FakeHost{};
        editor = FakeProgramEditor{};
        editor.rows = std::move(rows);
        sink = Collector{};
        sink.host = &host;
        // A new Assembler is built for each call, over the fixture's program and cpu, with the
        // sink attached before assembling.
        Assembler assembler(program, cpu);
        assembler.setDiagnosisSink(&sink);
        // Every row set given here holds exactly one error, so AssembleProgram must return 1, send
        // one diagnosis and show one box. The diagnosis's message must equal the box text word for
        // word.
        EXPECT_EQ(assembler.AssembleProgram(editor, host), 1);
        EXPECT_EQ(sink.received.size(), 1u);
        EXPECT_EQ(sink.boxesBefore, 0u); // before its box
        EXPECT_EQ(host.messages.size(), 1u);
        // Returning a default diagnosis avoids indexing an empty vector after one of the checks
        // above has already failed.
        if (sink.received.empty() || host.messages.empty()) return {};
        EXPECT_EQ(sink.received[0].message, host.messages[0].text); // the box text as it was
        return sink.received[0];
    }

    CompiledProgram program;
    CpuState cpu;
    FakeProgramEditor editor;
    FakeHost host;
    Collector sink;
};

TEST_F(SyntaxDiagnosisTest, SaysWhatWasFoundWhatIsExpectedAndARightForm) {
    // row is zero-based: the second editor row is row 1, and the text says "Row 2". instruction
    // drops the leading blanks but keeps the comment. found joins the operand tokens with their
    // space. example is the corrected form.
    const SyntaxDiagnosis spaced = diagnose({"RET", "  MOV C, A ; copy"});
    EXPECT_EQ(spaced.kind, SyntaxErrorKind::TooManyParameters);
    EXPECT_EQ(spaced.row, 1);
    EXPECT_EQ(spaced.instruction, "MOV C, A ; copy");
    EXPECT_EQ(spaced.found, "C, A");
    EXPECT_EQ(spaced.example, "MOV C,A");
    EXPECT_EQ(spaced.text,
              "Row 2, `MOV C, A ; copy`: MOV takes two registers (A, B, C or D) separated by a "
              "comma, as in `MOV A,B`; found 'C, A': an operand holds no spaces; write "
              "`MOV C,A`.");

    // Here the two operand parts are separate tokens because the comma is missing, so found is "A
    // 5".
    const SyntaxDiagnosis comma = diagnose({"MVI A 5"});
    EXPECT_EQ(comma.kind, SyntaxErrorKind::TooManyParameters);
    EXPECT_EQ(comma.found, "A 5");
    EXPECT_EQ(comma.example, "MVI A,5");
    EXPECT_EQ(comma.text,
              "Row 1, `MVI A 5`: MVI takes a register (A, B, C or D) and a number from 0 to 255, "
              "separated by a comma, as in `MVI A,5`; found 'A 5': the comma is missing; write "
              "`MVI A,5`.");
}

// row is zero-based. says lists substrings that must each appear somewhere in text.
struct Case {
    const char* name;
    Strings rows;
    SyntaxErrorKind kind;
    int row;
    Strings says; ///< pieces the text must hold
};

// In the duplicate case the second "x:" is on zero-based row 2, and the text names the first
// definition as row 1, counted from one. The 257th BYTE row, index 256, is the first that no
// longer fits a 256-entry table.
TEST_F(SyntaxDiagnosisTest, EveryKindOfErrorIsExplained) {
    using enum SyntaxErrorKind;
    const Case cases[] = {
        {"operand of RET",
         {"RET A"},
         TooManyParameters,
         0,
         {"RET takes no operand", "'A'", "`RET ; A`"}},
        {"label after operand", {"INC A x:"}, TooManyParameters, 0, {"x:", "before"}},
        {"two words", {"MOV A,B C"}, TooManyParameters, 0, {"'A,B C'", "`MOV A,B ; C`"}},
        {"no operand", {"MVI"}, IncorrectParameters, 0, {"as in `MVI A,5`", "missing"}},
        {"only a comment", {"MOV ;x"}, IncorrectParameters, 0, {"comment", "missing"}},
        {"not a register", {"MOV A,Q"}, IncorrectParameters, 0, {"found 'A,Q'", "'Q'"}},
        {"register of two letters", {"INC AB"}, IncorrectParameters, 0, {"'AB'", "A, B, C or D"}},
        {"8-bit range", {"MVI A,300"}, IncorrectParameters, 0, {"300", "0 to 255"}},
        {"16-bit range", {"SMI 65536,B"}, IncorrectParameters, 0, {"65536", "0 to 65535"}},
        {"not a number", {"ADI B,08"}, IncorrectParameters, 0, {"'08' is not a number"}},
        {"missing number", {"MVI A,"}, IncorrectParameters, 0, {"number", "missing"}},
        {"comma missing in one word", {"OUT 16A"}, IncorrectParameters, 0, {"comma"}},
        {"operands swapped",
         {"OUT A,0x10"},
         IncorrectParameters,
         0,
         {"address comes first", "`OUT 0x10,A`"}},
        {"pointer", {"MXI A,5"}, IncorrectParameters, 0, {"M or S"}},
        {"stack register", {"PUS S"}, IncorrectParameters, 0, {"A, B, C, D, F or M"}},
        {"pair", {"MVX A,S"}, IncorrectParameters, 0, {"'A,S'", "S,A C,S M,A or C,M"}},
        {"label name", {"JMP loop-1"}, IncorrectParameters, 0, {"'loop-1'", "'-'"}},
        {"service", {"SCALL disp"}, IncorrectParameters, 0, {"'disp'", "key, kpr or dsp"}},
        {"byte", {"BYTE 256"}, IncorrectParameters, 0, {"256", "as in `BYTE 0x41`"}},
        {"near miss", {"MOVE A,B"}, UnknownInstruction, 0, {"'MOVE' is not an instruction", "MOV"}},
        {"nic", {"nic"}, UnknownInstruction, 0, {"'nic' is not an instruction"}},
        {"label without colon", {"loop MOV A,B"}, UnknownInstruction, 0, {"loop: MOV A,B"}},
        {"glued label", {"LABEL:MOV A,B"}, UnknownInstruction, 0, {"LABEL: MOV A,B"}},
        {"bad label", {"my-label: RET"}, IncorrectLabel, 0, {"'my-label'", "'-'", "my_label:"}},
        {"duplicate label", {"x: RET", "", "x: RET"}, DuplicateLabel, 2, {"'x'", "row 1"}},
        {"missing label", {"JMP nowhere"}, MissingLabel, 0, {"'nowhere'", "nowhere:"}},
        {"label of another case",
         {"JMP loop", "Loop: RET"},
         MissingLabel,
         0,
         {"'loop'", "'Loop'", "row 2"}},
        {"257 BYTE values", Strings(257, "BYTE 1"), ByteTableFull, 256, {"256"}},
    };
    for (const Case& c : cases) {
        const SyntaxDiagnosis d = diagnose(c.rows);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.row, c.row) << c.name;
        // found may be empty only for IncorrectParameters, as with "MVI" given no operand. example
        // may be empty only for ByteTableFull, which has no corrected form.
        EXPECT_FALSE(d.found.empty() && d.kind != IncorrectParameters) << c.name;
        EXPECT_FALSE(d.expected.empty()) << c.name;
        EXPECT_FALSE(d.example.empty() && d.kind != ByteTableFull) << c.name; // no right form
        // rfind starting at position 0 returns 0 only when text begins with "Row <row+1>, `", so
        // this is a prefix check.
        EXPECT_EQ(d.text.rfind("Row " + std::to_string(c.row + 1) + ", `", 0), 0u)
            << c.name << ": " << d.text;
        for (const std::string& piece : c.says)
            EXPECT_NE(d.text.find(piece), std::string::npos)
                << c.name << ": '" << piece << "' not in: " << d.text;
    }
}

// The explanation and the encoder agree on every form: an operand is faulted
// exactly when it is refused, for every instruction of the table.
TEST(OperandFault, AgreesWithTheEncoderForEveryInstruction) {
    // The operands cover every operand form, both valid and invalid: register pairs, immediates at
    // and past each width, addresses, pointers, label names, service names and misplaced commas.
    const char* operands[] = {
        "A,B",   "a,d", "A,5",    "A,255",  "A,256", "A,0x2000", "0x2000,A", "5,3,A",
        "M,5",   "s,0", "A",      "m",      "F",     "S,A",      "c,m",      "A,S",
        "loop",  "1st", "a-b",    "dsp",    "KEY",   "disp",     "5",        "'x'",
        "0",     "08",  "0x0000", "-1",     "A,5x",  "A,",       ",A",       "AB",
        "A,B,C", ",",   "A,'x'",  "0x10,a", "Q",     "65535,D",  "65536,D",
    };
    CompiledProgram program;
    CpuState cpu;
    Assembler assembler(program, cpu);
    std::string line;
    for (int op = 1; op < kMnemonicCount; ++op) {
        const MnemonicInfo& m = kMnemonics[static_cast<std::size_t>(op)];
        // Instructions with no operand are skipped, since only operand-bearing forms are compared.
        if (m.form == OperandForm::NoOperand) continue;
        for (const char* operand : operands) {
            // Resetting ByteCount keeps BYTE from reaching ByteTableFull. That refusal would
            // otherwise count against a valid operand.
            cpu.ByteCount = 0;
            const EncodeResult r =
                assembler.EncodeInstruction({std::string(m.name), operand}, 0, 0, line);
            // DataOnly counts as accepted because BYTE returns it instead of Ok.
            const bool accepted = r == EncodeResult::Ok || r == EncodeResult::DataOnly;
            // operandFault must return empty text exactly when the encoder accepts the operand, so
            // both sides must change together.
            EXPECT_EQ(operandFault(m.form, operand).empty(), accepted)
                << m.name << ' ' << operand << ": " << operandFault(m.form, operand);
        }
    }
}

} // namespace
} // namespace velkor
