/*
 * Turns raw register values and a four-byte stack window into name and text pairs for the panel's
 * controls, and finds one text by its control name. registerTexts gives the decimal boxes first,
 * then the two- and four-digit hexadecimal ones. stackTexts gives three texts per row, from the
 * highest address down.
 */
#include "cpu/register_view.h"

#include "machine/cpu_state.h"
#include "machine/text.h"

namespace velkor {

std::vector<ControlText> registerTexts(const RegisterValues& v) {
    const auto dec = [](int value) { return format("%i", value); };
    const auto hex2 = [](int value) { return format("0x%.2x", static_cast<unsigned>(value)); };
    const auto hex4 = [](int value) { return format("0x%.4x", static_cast<unsigned>(value)); };
    return {
        {"EditA", dec(v.A)},
        {"EditB", dec(v.B)},
        {"EditC", dec(v.C)},
        {"EditD", dec(v.D)},
        {"EditFCY", dec((v.F & kFlagCY) != 0 ? 1 : 0)},
        {"EditFZ", dec((v.F & kFlagZ) != 0 ? 1 : 0)},
        {"EditFI", dec(v.IE != 0 ? 1 : 0)},
        {"EditPC", dec(v.PC)},
        {"EditSP", dec(v.SP)},
        {"EditMP", dec(v.MP)},
        {"EditAh", hex2(v.A)},
        {"EditBh", hex2(v.B)},
        {"EditCh", hex2(v.C)},
        {"EditDh", hex2(v.D)},
        {"EditPCh", hex4(v.PC)},
        {"EditSPh", hex4(v.SP)},
        {"EditMPh", hex4(v.MP)},
    };
}

std::vector<ControlText> stackTexts(const StackWindow& window) {
    std::vector<ControlText> texts;
    texts.reserve(12);
    for (int row = 0; row < 4; ++row) {
        // Row 0 is the top row, base + 3, and the address wraps in 16 bits: base 0xFFFE gives rows
        // 1, 0, 0xFFFF and 0xFFFE.
        const int address = (window.base + 3 - row) & 0xFFFF;
        const std::string n = std::to_string(row + 1);
        texts.push_back({"stack" + n, format("%i", address)});
        texts.push_back({"EditS" + n, format("%i", window.bytes[static_cast<std::size_t>(row)])});
        // Only the row whose address equals SP gets "<"; an SP outside the four addresses marks no
        // row.
        texts.push_back({"stack" + n + "p", address == window.SP ? "<" : ""});
    }
    return texts;
}

std::string textOf(const std::vector<ControlText>& texts, const std::string& name) {
    // With duplicate names the first entry wins.
    for (const ControlText& t : texts)
        if (t.name == name) return t.text;
    return "";
}

} // namespace velkor
