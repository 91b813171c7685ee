/*
 * Builds readable explanations for the assembler's errors. Each diagnose function fills a
 * SyntaxDiagnosis with a kind, the text found, the text expected, an example and a message.
 * finishSyntaxDiagnosis then adds the row and its trimmed text and puts the row in front of the
 * message. An operand fault is found by splitting the operand at a comma according to its form's
 * parts and testing each part with CheckImmediate and the register-class tests the encoder uses.
 * Typical slips such as a missing colon or comma, swapped parts, missing spaces or a mistyped
 * mnemonic are tried in turn, and when one explains the row a mended example is offered.
 */
#include "assembler/syntax_diagnosis.h"

#include "machine/compiled_program.h"
#include "machine/text.h"

#include <array>

namespace velkor {

namespace {

struct PartWords {
    std::string_view noun; ///< what may stand there: "a register (A, B, C or D)"
    std::string_view name; ///< what it is called when it is missing: "register"
};

// Indexed by OperandPart.
constexpr std::array<PartWords, 9> kPartWords = {{
    {"a register (A, B, C or D)", "register"},
    {"M or S", "pointer register"},
    {"a register (A, B, C, D, F or M)", "register"},
    {"a number from 0 to 255", "number"},
    {"a number from 0 to 65535", "number"},
    {"an address from 0 to 65535", "address"},
    {"one of the pairs S,A C,S M,A or C,M", "register pair"},
    {"a label name", "label"},
    {"key, kpr or dsp", "service name"},
}};

const PartWords& partWords(OperandPart part) {
    return kPartWords[static_cast<std::size_t>(part)];
}

// Tests one character with the same rule as label names.
bool isIdentifierChar(char c) {
    return IsIdentifier(std::string_view(&c, 1)) == 0;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string code(std::string_view text) {
    return "`" + std::string(text) + "`";
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += separator;
        out += w;
    }
    return out;
}

// Whether a register part is satisfied by `text`.
bool registerFits(OperandPart part, std::string_view text) {
    // Indexed by part, so the three register parts must be the first three OperandPart values, in
    // this order; only the register cases of partFault call this.
    static constexpr std::array<RegisterClass, 3> kClasses = {
        RegisterClass::DataRegister, RegisterClass::PointerRegister, RegisterClass::StackRegister};
    return text.size() == 1 && inRegisterClass(text[0], kClasses[static_cast<std::size_t>(part)]);
}

bool isRegisterPart(OperandPart part) {
    return part == OperandPart::DataRegister || part == OperandPart::PointerRegister ||
           part == OperandPart::StackRegister;
}

// The fault of one part of an operand; empty when it fits. The tests are those
// of the encoder, part by part.
std::string partFault(OperandPart part, std::string_view text) {
    const PartWords& w = partWords(part);
    // Empty text names the missing part, as in "the number is missing".
    if (text.empty()) return "the " + std::string(w.name) + " is missing";
    switch (part) {
    case OperandPart::DataRegister:
    case OperandPart::PointerRegister:
    case OperandPart::StackRegister:
        if (registerFits(part, text)) return "";
        break;
    case OperandPart::Number8:
    case OperandPart::Number16:
    case OperandPart::Address: {
        if (CheckImmediate(text, part == OperandPart::Number8 ? 8 : 16) == 0) return "";
        // A nonzero reading that CheckImmediate refuses is out of range: "300" as an 8-bit number
        // gives "300 is not a number from 0 to 255".
        if (readNumber(text) != 0) return std::string(text) + " is not " + std::string(w.noun);
        // The text read as 0 but is not a listed zero spelling. A leading 0 not followed by x, as
        // in "08", gets the octal hint.
        if (text.size() > 1 && text[0] == '0' && toUpperAscii(text[1]) != 'X')
            return quoted(text) + " is not a number (a leading 0 makes it octal: digits 0 to 7)";
        return quoted(text) + " is not a number";
    }
    case OperandPart::RegisterPair: {
        // A pair part covers the whole operand, comma included.
        static constexpr std::array<std::string_view, 4> kPairs = {"S,A", "C,S", "M,A", "C,M"};
        for (const auto pair : kPairs)
            if (equalsIgnoreCase(text, pair)) return "";
        break;
    }
    // The first character that is not a letter, digit or underscore is named.
    case OperandPart::Label:
        for (const char c : text)
            if (!isIdentifierChar(c))
                return quoted(text) + " is not a label name: " + quoted(std::string(1, c)) +
                       " is not a letter, digit or underscore";
        return "";
    case OperandPart::Service:
        for (const std::string_view name : {"key", "kpr", "dsp"})
            if (equalsIgnoreCase(text, name)) return "";
        break;
    }
    return quoted(text) + " is not " + std::string(w.noun);
}

// The mnemonic one typing slip away from `token` (a letter changed, added,
// dropped or two swapped), or empty.
std::string_view nearMnemonic(std::string_view token) {
    // The token is upper-cased once and compared with each name as stored in kMnemonics.
    std::string t;
    for (const char c : token)
        t += toUpperAscii(c);
    auto oneSlip = [&t](std::string_view m) {
        // Same length: one differing position is a changed letter. Exactly two differences at
        // adjacent positions with the letters crossed is a swap, so "MVO" matches "MOV".
        if (t.size() == m.size()) {
            std::size_t diff = 0, first = 0;
            for (std::size_t i = 0; i < t.size(); ++i)
                if (t[i] != m[i] && diff++ == 0) first = i;
            if (diff == 1) return true;
            return diff == 2 && first + 1 < t.size() && t[first] == m[first + 1] &&
                   t[first + 1] == m[first];
        }
        // Lengths that differ by one are compared by dropping each letter of the longer word in
        // turn, so "MOVV" matches "MOV".
        const std::string_view longer = t.size() > m.size() ? std::string_view(t) : m;
        const std::string_view shorter = t.size() > m.size() ? m : std::string_view(t);
        if (longer.size() != shorter.size() + 1) return false;
        for (std::size_t skip = 0; skip < longer.size(); ++skip)
            if (std::string(longer.substr(0, skip)) + std::string(longer.substr(skip + 1)) ==
                shorter)
                return true;
        return false;
    };
    // The search starts at entry 1, so entry 0 is never offered; the first match in table order
    // wins.
    for (int op = 1; op < kMnemonicCount; ++op)
        if (oneSlip(kMnemonics[static_cast<std::size_t>(op)].name))
            return kMnemonics[static_cast<std::size_t>(op)].name;
    return "";
}

// The operand words of an instruction: the tokens after the mnemonic up to a comment.
std::vector<std::string> operandWords(const std::vector<std::string>& tokens, std::size_t index) {
    std::vector<std::string> out;
    // Stops at the first token that starts with ';'.
    for (std::size_t t = index + 1; t < tokens.size() && tokens[t][0] != ';'; ++t)
        out.push_back(tokens[t]);
    return out;
}

// A label found among the operand words: "x:" with what is left of the instruction.
bool labelAmong(const std::vector<std::string>& words, std::string& label,
                std::vector<std::string>& rest) {
    // Only the first token ending in ':' is taken as the label; later ones stay among the rest.
    for (const std::string& w : words) {
        if (w.back() == ':' && label.empty())
            label = w;
        else
            rest.push_back(w);
    }
    return !label.empty();
}

std::string withOperand(std::string_view mnemonic, std::string_view operand) {
    return operand.empty() ? std::string(mnemonic)
                           : std::string(mnemonic) + " " + std::string(operand);
}

SyntaxDiagnosis unknownInstruction(const std::vector<std::string>& tokens, std::size_t index) {
    SyntaxDiagnosis d;
    d.kind = SyntaxErrorKind::UnknownInstruction;
    const std::string& token = tokens[index];
    const std::vector<std::string> rest = operandWords(tokens, index);
    d.found = token;
    d.expected = "an instruction such as MOV, MVI or JMP (the instruction list names them all)";
    std::string hint;
    const std::size_t colon = token.find(':');
    // A colon inside the token, followed by a mnemonic, means a missing space: "loop:MOV A,B"
    // becomes "loop: MOV A,B".
    if (colon != std::string::npos && findMnemonic(token.substr(colon + 1))) {
        d.example = token.substr(0, colon + 1) + " " +
                    withOperand(token.substr(colon + 1), joined(rest, " "));
        hint = "a label and its instruction are separated by a space";
    } else if (!rest.empty() && IsIdentifier(token) == 0 && findMnemonic(rest[0])) {
        const std::vector<std::string> operand(rest.begin() + 1, rest.end());
        d.example = token + ": " + withOperand(rest[0], joined(operand, " "));
        hint = "a label needs a colon after its name";
    } else if (const std::string_view near = nearMnemonic(token); !near.empty()) {
        const std::string_view example =
            operandFormInfo(kMnemonics[*findMnemonic(near)].form).example;
        // The row's own operand words are reused when there are any; otherwise the form's standard
        // example is used.
        d.example = withOperand(near, rest.empty() ? std::string(example) : joined(rest, " "));
        hint = "did you mean " + std::string(near) + "?";
    } else {
        d.example = "MOV A,B";
        hint = "an instruction starts with a mnemonic such as MOV, MVI or JMP";
    }
    // A hint ending in a question mark is followed by a new sentence; any other hint is joined
    // with a semicolon.
    const bool question = hint.back() == '?';
    d.text = quoted(token) + " is not an instruction: " + hint +
             (question ? " Write " : "; write ") + code(d.example) + ".";
    return d;
}

} // namespace

std::string operandFault(OperandForm form, std::string_view operand) {
    const OperandFormInfo& info = operandFormInfo(form);
    // No parts: any operand is a fault. One part: the whole operand is tested as that part.
    if (info.partCount < 2) {
        if (info.partCount == 0) return operand.empty() ? "" : "no operand belongs here";
        return partFault(info.parts[0], operand);
    }
    // The register of the second part is one letter: the comma before it is the last one.
    const std::size_t comma =
        isRegisterPart(info.parts[1]) ? operand.rfind(',') : operand.find(',');
    if (comma == std::string_view::npos)
        return "the comma between the " + std::string(partWords(info.parts[0]).name) + " and the " +
               std::string(partWords(info.parts[1]).name) + " is missing";
    if (std::string fault = partFault(info.parts[0], operand.substr(0, comma)); !fault.empty())
        return fault;
    return partFault(info.parts[1], operand.substr(comma + 1));
}

// UnknownInstruction, or a token that is not a mnemonic, goes to the unknown-instruction path.
SyntaxDiagnosis diagnoseInstruction(const std::vector<std::string>& tokens, std::size_t index,
                                    EncodeResult result) {
    const auto opcode = findMnemonic(tokens[index]);
    if (result == EncodeResult::UnknownInstruction || !opcode)
        return unknownInstruction(tokens, index);

    SyntaxDiagnosis d;
    const MnemonicInfo& m = kMnemonics[*opcode];
    const OperandFormInfo& info = operandFormInfo(m.form);
    const std::string mnemonic(m.name);
    const std::string standard = withOperand(mnemonic, info.example);
    d.expected = std::string(info.description);
    d.example = standard;
    const std::string takes = mnemonic + " takes " + d.expected + ", as in " + code(standard);
    const std::vector<std::string> words = operandWords(tokens, index);
    d.found = joined(words, " ");

    std::string reason;
    bool fixed = false; // the example is the row's own operand, mended
    switch (result) {
    case EncodeResult::TooManyParameters: {
        d.kind = SyntaxErrorKind::TooManyParameters;
        std::string label;
        std::vector<std::string> rest;
        // The words joined without spaces, so "A, B" becomes "A,B".
        const std::string together = joined(words, "");
        // The explanations are tried in order: a misplaced label, spaces inside the operand, a
        // missing comma, an unmarked comment, then a general reason.
        if (labelAmong(words, label, rest)) {
            d.example = label + " " + withOperand(mnemonic, joined(rest, " "));
            reason = "a label goes before the instruction";
            fixed = true;
        } else if (info.partCount > 0 && operandFault(m.form, together).empty()) {
            d.example = withOperand(mnemonic, together);
            reason = "an operand holds no spaces";
            fixed = true;
        } else if (info.partCount == 2 && words.size() == 2 &&
                   operandFault(m.form, joined(words, ",")).empty()) {
            d.example = withOperand(mnemonic, joined(words, ","));
            reason = "the comma is missing";
            fixed = true;
        } else if (info.partCount == 0 || operandFault(m.form, words[0]).empty()) {
            const std::size_t first = info.partCount == 0 ? 0 : 1;
            const std::vector<std::string> comment(words.begin() + first, words.end());
            d.example = withOperand(mnemonic, info.partCount == 0 ? "" : words[0]) + " ; " +
                        joined(comment, " ");
            fixed = true;
            reason = info.partCount == 0 ? "a comment starts with a semicolon"
                                         : "one operand follows an instruction, and a comment "
                                           "starts with a semicolon";
        } else {
            reason = "an operand is one word without spaces, and a comment starts with a "
                     "semicolon";
        }
        break;
    }
    case EncodeResult::IncorrectParameters: {
        d.kind = SyntaxErrorKind::IncorrectParameters;
        // Counted as in the encoder, comments included.
        const std::size_t parameters = tokens.size() - index - 1;
        if (parameters == 0) {
            d.text = takes + "; the operand is missing.";
            return d;
        }
        const std::string& operand = tokens[index + 1];
        // Only a comment follows the mnemonic.
        if (operand[0] == ';') {
            d.found = operand;
            d.text = takes + "; found only the comment " + quoted(operand) +
                     ": the operand is missing before it.";
            return d;
        }
        d.found = operand;
        reason = operandFault(m.form, operand);
        if (reason.empty()) reason = "it does not fit";
        // Both parts there, in the wrong order.
        if (const std::size_t comma = operand.find(',');
            info.partCount == 2 && comma != std::string::npos) {
            const std::string swapped = operand.substr(comma + 1) + "," + operand.substr(0, comma);
            if (operandFault(m.form, swapped).empty()) {
                reason = "the " + std::string(partWords(info.parts[0]).name) + " comes first";
                d.example = withOperand(mnemonic, swapped);
                fixed = true;
            }
        }
        break;
    }
    // There is no example, since no rewriting of the row can make room.
    case EncodeResult::ByteTableFull:
        d.kind = SyntaxErrorKind::ByteTableFull;
        d.found = tokens[index + 1];
        d.expected = "at most " + std::to_string(kByteTableSize) + " BYTE values in one program";
        d.example.clear();
        d.text = "a program holds at most " + std::to_string(kByteTableSize) +
                 " BYTE values; this is one more.";
        return d;
    // Any other result gets only the standard sentence and the text found.
    default:
        d.kind = SyntaxErrorKind::Unknown;
        d.text = takes + "; found " + quoted(d.found) + ".";
        return d;
    }
    d.text = takes + "; found " + quoted(d.found) + ": " + reason;
    // A "write" example is added only when the row's own operand was mended.
    d.text += fixed ? "; write " + code(d.example) + "." : ".";
    return d;
}

SyntaxDiagnosis diagnoseIncorrectLabel(const std::string& name) {
    SyntaxDiagnosis d;
    d.kind = SyntaxErrorKind::IncorrectLabel;
    d.found = name;
    d.expected = "a label name of letters, digits and underscores, then a colon";
    std::string fixed;
    char bad = 0;
    // Every bad character becomes '_', and the first bad one is named: "my-loop" gives "my_loop:".
    for (const char c : name) {
        const bool ok = isIdentifierChar(c);
        if (!ok && bad == 0) bad = c;
        fixed += ok ? c : '_';
    }
    d.example = fixed + ":";
    d.text = quoted(name) + " is not a label name: " + quoted(std::string(1, bad)) +
             " is not a letter, digit or underscore; write " + code(d.example) + ".";
    return d;
}

SyntaxDiagnosis diagnoseDuplicateLabel(const std::string& name, int firstRow) {
    SyntaxDiagnosis d;
    d.kind = SyntaxErrorKind::DuplicateLabel;
    d.found = name + ":";
    d.expected = "a label name not defined before (each name once)";
    // Suggests the name with "2" appended, or "label2:" for an empty name.
    d.example = (name.empty() ? std::string("label") : name) + "2:";
    d.text = "the label " + quoted(name) + " is already defined on row " +
             std::to_string(firstRow + 1) + "; give this one another name, as in " +
             code(d.example) + ".";
    return d;
}

SyntaxDiagnosis diagnoseMissingLabel(const std::string& name, const std::string& similar,
                                     int similarRow) {
    SyntaxDiagnosis d;
    d.kind = SyntaxErrorKind::MissingLabel;
    d.found = name;
    d.expected = "a label defined on some row, as " + name + ":";
    // similar is the case-differing label found by AssembleProgram, with its row.
    if (!similar.empty()) {
        d.example = similar;
        d.text = "no row defines the label " + quoted(name) + "; row " +
                 std::to_string(similarRow + 1) + " defines " + quoted(similar) +
                 ", and labels differ by case: write " + code(similar) + ", or define " +
                 code(name + ":") + ".";
    } else {
        d.example = name + ":";
        d.text = "no row defines the label " + quoted(name) + "; define it by writing " +
                 code(d.example) + " before the instruction to go to.";
    }
    return d;
}

void finishSyntaxDiagnosis(SyntaxDiagnosis& d, int row, const std::string& rowText,
                           const std::string& message) {
    d.row = row;
    d.message = message;
    // Surrounding blanks are trimmed; a row of blanks only gives an empty instruction.
    const auto first = rowText.find_first_not_of(" \t\r\n");
    d.instruction = first == std::string::npos
                        ? std::string()
                        : rowText.substr(first, rowText.find_last_not_of(" \t\r\n") - first + 1);
    // The row is shown counting from 1, in front of the text the diagnose function wrote; each
    // call adds this prefix again.
    d.text = "Row " + std::to_string(row + 1) + ", " + code(d.instruction) + ": " + d.text;
}

} // namespace velkor
