/*
 * Checks and encodes one instruction as a compact code line: the opcode as one character, then
 * operand letters and immediate texts as written. Operand forms that depend only on the operand
 * text go through a table of small encoders indexed by form. A label operand becomes an index into
 * RefNames, obtained through referenceIndex. A BYTE value is stored in the CPU's byte table
 * instead of producing a code line. The 0-or-1 check helpers are also used by the assembler and
 * the diagnosis code.
 */
#include "assembler/encoder.h"

#include "assembler/assembler.h"
#include "machine/text.h"

#include <array>

namespace velkor {

// A nonzero reading must lie in 1..0xFF or 1..0xFFFF, so "256" at width 8 gives 1 and negative
// values fail. A text that reads as 0 passes only when it is one of the listed zero spellings,
// compared without case, so "0X00" passes.
int CheckImmediate(std::string_view text, int width) {
    if (width == 8 && isCharLiteral(text)) return 0;
    const int value = readNumber(text);
    if (value != 0) {
        const int highest = width == 8 ? 0xFF : 0xFFFF;
        return value > 0 && value <= highest ? 0 : 1;
    }
    static constexpr std::array<std::string_view, 5> kZeroTexts = {"0", "0x0", "0x00", "0x000",
                                                                   "0x0000"};
    for (const auto zero : kZeroTexts) {
        if (equalsIgnoreCase(text, zero)) return 0;
    }
    return 1;
}

int CheckRegister(char letter, RegisterClass cls) {
    return inRegisterClass(letter, cls) ? 0 : 1;
}

int IsIdentifier(std::string_view text) {
    for (const char c : text) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return 1;
    }
    return 0;
}

namespace {

bool isData(char c) {
    return inRegisterClass(c, RegisterClass::DataRegister);
}

// Register letter, comma, immediate of `width` bits: the letter and the
// immediate's text go into the line.
bool registerImmediate(std::string_view op, std::string& line, RegisterClass cls, int width) {
    // The operand needs a register letter of the class, a comma and at least one immediate
    // character. For example, "A,10" puts "A10" into the line.
    if (op.size() < 3 || !inRegisterClass(op[0], cls) || op[1] != ',' ||
        CheckImmediate(op.substr(2), width) != 0)
        return false;
    // The immediate is kept as its text, not as a converted value.
    line += op[0];
    line += op.substr(2);
    return true;
}

bool encodeRegReg(std::string_view op, std::string& line) {
    // Exactly three characters: data register, comma, data register.
    if (op.size() != 3 || !isData(op[0]) || !isData(op[2]) || op[1] != ',') return false;
    line += op[0];
    line += op[2];
    return true;
}

bool encodeRegImm8(std::string_view op, std::string& line) {
    return registerImmediate(op, line, RegisterClass::DataRegister, 8);
}

bool encodeRegAddr(std::string_view op, std::string& line) {
    return registerImmediate(op, line, RegisterClass::DataRegister, 16);
}

bool encodePointerImm16(std::string_view op, std::string& line) {
    return registerImmediate(op, line, RegisterClass::PointerRegister, 16);
}

bool encodeAddrReg(std::string_view op, std::string& line) {
    const std::size_t n = op.size();
    // The address comes first and the register last; a nonzero CheckImmediate result counts as
    // failure.
    if (n < 3 || !isData(op[n - 1]) || op[n - 2] != ',' || CheckImmediate(op.substr(0, n - 2), 16))
        return false;
    // As in the other forms, the register goes into the line before the address: "0x1234,B" gives
    // "B0x1234".
    line += op[n - 1];
    line += op.substr(0, n - 2);
    return true;
}

bool singleLetter(std::string_view op, std::string& line, RegisterClass cls) {
    // Exactly one character, which must be a letter of the class.
    if (op.size() > 1 || op.empty() || !inRegisterClass(op[0], cls)) return false;
    line += op[0];
    return true;
}

bool encodeOneReg(std::string_view op, std::string& line) {
    return singleLetter(op, line, RegisterClass::DataRegister);
}

bool encodeOnePointer(std::string_view op, std::string& line) {
    return singleLetter(op, line, RegisterClass::PointerRegister);
}

bool encodeStackReg(std::string_view op, std::string& line) {
    return singleLetter(op, line, RegisterClass::StackRegister);
}

bool encodeRegPair(std::string_view op, std::string& line) {
    static constexpr std::array<std::string_view, 4> kPairs = {"SA", "CS", "MA", "CM"};
    // The pair is compared upper-cased, but the line keeps the letters as typed: "s,a" gives "sa".
    if (op.size() != 3 || op[1] != ',') return false;
    const char pair[2] = {toUpperAscii(op[0]), toUpperAscii(op[2])};
    for (const auto p : kPairs) {
        if (p == std::string_view(pair, 2)) {
            line += op[0];
            line += op[2];
            return true;
        }
    }
    return false;
}

bool encodeServiceName(std::string_view op, std::string& line) {
    struct Service {
        std::string_view name;
        char letter;
    };
    static constexpr std::array<Service, 3> kServices = {
        {{"key", 'k'}, {"kpr", 'p'}, {"dsp", 'd'}}};
    // Each service name, in any case, becomes its single letter.
    for (const auto& s : kServices) {
        if (equalsIgnoreCase(op, s.name)) {
            line += s.letter;
            return true;
        }
    }
    return false;
}

using FormEncoder = bool (*)(std::string_view op, std::string& line);

// The operand forms whose code line depends on the operand alone, indexed by
// OperandForm. LabelRef and ByteValue touch program state and are handled apart.
constexpr std::array<FormEncoder, 14> kFormEncoders = [] {
    // Entries left unset stay nullptr, for example LabelRef and ByteValue. EncodeInstruction
    // treats a null encoder as incorrect parameters.
    std::array<FormEncoder, 14> t{};
    t[static_cast<std::size_t>(OperandForm::RegReg)] = encodeRegReg;
    t[static_cast<std::size_t>(OperandForm::RegImm8)] = encodeRegImm8;
    t[static_cast<std::size_t>(OperandForm::RegAddr)] = encodeRegAddr;
    t[static_cast<std::size_t>(OperandForm::PointerImm16)] = encodePointerImm16;
    t[static_cast<std::size_t>(OperandForm::AddrReg)] = encodeAddrReg;
    t[static_cast<std::size_t>(OperandForm::OneReg)] = encodeOneReg;
    t[static_cast<std::size_t>(OperandForm::OnePointer)] = encodeOnePointer;
    t[static_cast<std::size_t>(OperandForm::StackReg)] = encodeStackReg;
    t[static_cast<std::size_t>(OperandForm::RegPair)] = encodeRegPair;
    t[static_cast<std::size_t>(OperandForm::ServiceName)] = encodeServiceName;
    return t;
}();

bool isComment(const std::string& token) {
    return !token.empty() && token[0] == ';';
}

} // namespace

std::size_t Assembler::referenceIndex(const std::string& name, int row) {
    auto& names = m_program.RefNames;
    // With the index map, the key is the upper-cased name and try_emplace reserves the index that
    // the name is about to get; a new name then falls through to be appended. For example, "loop"
    // and then "LOOP" both return 0. Either way the first spelling is kept, and RefRows holds the
    // row of the first reference.
    if (m_refIndex != nullptr) {
        std::string key = name;
        for (char& c : key)
            c = toUpperAscii(c);
        const auto [it, added] = m_refIndex->try_emplace(std::move(key), names.size());
        if (!added) return it->second;
    } else {
        // Without the map, the same result comes from a case-insensitive linear search.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (equalsIgnoreCase(names[i], name)) return i;
        }
    }
    names.push_back(name);
    m_program.RefRows.push_back(std::to_string(row));
    return names.size() - 1;
}

EncodeResult Assembler::EncodeInstruction(const std::vector<std::string>& tokens, std::size_t index,
                                          int row, std::string& lineBuffer) {
    lineBuffer.clear();
    // Counts every token after the mnemonic, comments included.
    const std::size_t parameters = tokens.size() - index - 1;
    const auto opcode = findMnemonic(tokens[index]);
    if (!opcode) return EncodeResult::UnknownInstruction;
    // The opcode byte is the first character of the code line.
    lineBuffer += static_cast<char>(*opcode);
    const OperandForm form = kMnemonics[*opcode].form;

    if (form == OperandForm::NoOperand) {
        // An instruction without an operand allows at most one trailing token, and only a comment.
        if (parameters > 1 || (parameters == 1 && !isComment(tokens[index + 1])))
            return EncodeResult::TooManyParameters;
        return EncodeResult::Ok;
    }
    // Other forms allow the operand plus at most one comment.
    if (parameters > 2 || (parameters == 2 && !isComment(tokens.back())))
        return EncodeResult::TooManyParameters;
    if (parameters == 0) return EncodeResult::IncorrectParameters;

    const std::string& operand = tokens[index + 1];
    switch (form) {
    case OperandForm::LabelRef:
        if (IsIdentifier(operand) != 0) return EncodeResult::IncorrectParameters;
        // The line holds the decimal reference index, not the name; whether the label exists is
        // checked after all rows.
        lineBuffer += std::to_string(referenceIndex(operand, row));
        return EncodeResult::Ok;
    case OperandForm::ByteValue:
        if (CheckImmediate(operand, 8) != 0) return EncodeResult::IncorrectParameters;
        // ByteTable has 256 places; a further value is refused rather than lost.
        if (m_cpu.ByteCount < 0 || m_cpu.ByteCount >= kByteTableSize)
            return EncodeResult::ByteTableFull;
        m_cpu.ByteTable[static_cast<std::size_t>(m_cpu.ByteCount)] =
            static_cast<std::uint8_t>(ParseImmediate(operand) & 0xFF);
        ++m_cpu.ByteCount;
        // AssembleProgram records no code row for DataOnly.
        return EncodeResult::DataOnly;
    default: {
        const FormEncoder encode = kFormEncoders[static_cast<std::size_t>(form)];
        if (encode == nullptr || !encode(operand, lineBuffer))
            return EncodeResult::IncorrectParameters;
        return EncodeResult::Ok;
    }
    }
}

} // namespace velkor
