/*
 * Checks the lookups of the instruction table. findMnemonic matches names in any case and finds
 * nothing for NIC, unknown or empty names. inRegisterClass accepts just the listed letters for
 * each class. isBusInstruction is true for six opcodes only, and the SCALL summary describes kpr
 * as reporting a held key.
 */
#include "machine/instruction_set.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

TEST(Mnemonics, LookupIgnoresCaseAndNeverFindsNic) {
    EXPECT_EQ(findMnemonic("add"), ADD);
    EXPECT_EQ(findMnemonic("ScAlL"), SCALL);
    EXPECT_EQ(findMnemonic("BYTE"), BYTE);
    EXPECT_EQ(findMnemonic("NIC"), std::nullopt);
    EXPECT_EQ(findMnemonic("nic"), std::nullopt);
    EXPECT_EQ(findMnemonic("ADDX"), std::nullopt);
    EXPECT_EQ(findMnemonic(""), std::nullopt);
    // The loop starts at 1, so table entry 0 is not looked up. Every later entry's name must lead
    // back to its own index.
    for (int op = 1; op < kMnemonicCount; ++op)
        EXPECT_EQ(findMnemonic(kMnemonics[static_cast<std::size_t>(op)].name), op);
}

TEST(RegisterClasses, AcceptTheirLettersInEitherCase) {
    struct Row {
        RegisterClass cls;
        const char* accepted;
    };
    const Row rows[] = {
        {RegisterClass::DataRegister, "ABCDabcd"},
        {RegisterClass::PointerRegister, "MSms"},
        {RegisterClass::StackRegister, "ABCDFMabcdfm"},
    };
    for (const auto& row : rows) {
        // All 256 char values are tried, the high ones included, which are negative where char is
        // signed. A NUL letter is expected to fall outside every class.
        for (int c = 0; c < 256; ++c) {
            const char letter = static_cast<char>(c);
            const bool expected =
                c != 0 && std::string_view(row.accepted).find(letter) != std::string_view::npos;
            EXPECT_EQ(inRegisterClass(letter, row.cls), expected)
                << "letter " << c << " class " << static_cast<int>(row.cls);
        }
    }
}

TEST(Opcodes, BusInstructionsAreTheSixMemoryAndPortAccesses) {
    // Every opcode value from 0 to 255 is checked, so a seventh opcode counted as a bus access
    // fails here.
    for (int op = 0; op < 256; ++op) {
        const bool expected =
            op == SMI || op == LMI || op == SMR || op == LMR || op == OUT || op == INN;
        EXPECT_EQ(isBusInstruction(op), expected) << op;
    }
}

TEST(Mnemonics, KprIsDescribedAsAKeyHeldDown) {
    const std::string_view scall = kMnemonics[SCALL].summary;
    EXPECT_NE(scall.find("kpr: CY := 1 while a key is held down"), std::string_view::npos) << scall;
    EXPECT_EQ(scall.find("typed"), std::string_view::npos) << scall;
}

} // namespace
} // namespace velkor
