/*
 * Builds two lookup tables once, on first use, and answers name queries from them: one holds the
 * name and role of every pin of every chip kind, the other the printed and prose names of every
 * fixed board contact. The pin table is split from the space-separated strings in kPinNames, with
 * each role worked out from the name and the catalogue's output pins. The contact table is
 * generated from the contact group offsets. The public functions check their index or pin range
 * and return an empty record rather than reading outside a table.
 */
#include "board/pin_names.h"

#include "board/board.h"
#include "board/chip_catalogue.h"
#include "machine/bus_contract.h"

#include <array>
#include <cctype>
#include <cstddef>

namespace velkor {

namespace {

// The names of pins 1..2n of each kind, separated by spaces. Roles follow
// from the catalogue: VCC and GND are the supply, NC is not used, the
// catalogue's output pins drive (the RAM's data pins both ways), the rest are
// inputs.
constexpr std::array<const char*, kChipKindCount> kPinNames = {{
    "1A 1B 1Y 2A 2B 2Y GND 3Y 3A 3B 4Y 4A 4B VCC",                         // 7400
    "1Y 1A 1B 2Y 2A 2B GND 3A 3B 3Y 4A 4B 4Y VCC",                         // 7402
    "1A 1Y 2A 2Y 3A 3Y GND 4Y 4A 5Y 5A 6Y 6A VCC",                         // 7404
    "1A 1B 1Y 2A 2B 2Y GND 3Y 3A 3B 4Y 4A 4B VCC",                         // 7408
    "1A 1B 2A 2B 2C 2Y GND 3Y 3A 3B 3C 1Y 1C VCC",                         // 7410
    "A B C D E F GND Y NC NC G H NC VCC",                                  // 7430
    "1A 1B 1Y 2A 2B 2Y GND 3Y 3A 3B 4Y 4A 4B VCC",                         // 7432
    "1A 1B 1Y 2A 2B 2Y GND 3Y 3A 3B 4Y 4A 4B VCC",                         // 7486
    "/1OE 1A 1Y /2OE 2A 2Y GND 3Y 3A /3OE 4Y 4A /4OE VCC",                 // 74125
    "A B C /G2A /G2B G1 /Y7 GND /Y6 /Y5 /Y4 /Y3 /Y2 /Y1 /Y0 VCC",          // 74138
    "D3 D2 D1 D0 Y /W /G GND C B A D7 D6 D5 D4 VCC",                       // 74151
    "/1G B 1C3 1C2 1C1 1C0 1Y GND 2Y 2C0 2C1 2C2 2C3 A /2G VCC",           // 74153
    "A B QA QB QC QD GND CLK /CLR QE QF QG QH VCC",                        // 74164
    "/I4 /I5 /I6 /I7 /EI /A2 /A1 GND /A0 /I0 /I1 /I2 /I3 /GS /EO VCC",     // 74148
    "/OE D1 D2 D3 D4 D5 D6 D7 D8 GND LE Q8 Q7 Q6 Q5 Q4 Q3 Q2 Q1 VCC",      // 74573
    "NC A12 A7 A6 A5 A4 A3 A2 A1 A0 D0 D1 D2 GND D3 D4 D5 D6 D7 /CS1 A10 " // U6264B
    "/OE A11 A9 A8 CS2 /WE VCC",
}};

// The names split once into fixed strings, with the roles worked out.
struct PinTable {
    // Each name is a zero-filled 8-char buffer, so at most 7 characters are kept and the string
    // always ends in a null. Slots past a kind's last pin stay empty, and their role stays the
    // zero enumerator, Input; pinName's range check keeps those slots from being returned.
    std::array<std::array<std::array<char, 8>, kMaxPins>, kChipKindCount> names{};
    std::array<std::array<PinRole, kMaxPins>, kChipKindCount> roles{};
};

// Supply and NC names are tested before the catalogue, so a VCC or GND pin never becomes an
// output. `pin` is 1-based here, matching the catalogue, which is why the caller passes pin + 1.
PinRole roleOf(int kind, int pin, const std::string& name) {
    if (name == "VCC" || name == "GND") return PinRole::Supply;
    if (name == "NC") return PinRole::NotUsed;
    if (chipKind(kind).outputPins.contains(pin))
        return kind == kRamKind ? PinRole::InputOutput : PinRole::Output;
    return PinRole::Input;
}

const PinTable& table() {
    // The lambda runs once, on the first call; a function-local static is initialised only once,
    // even with concurrent callers.
    static const PinTable t = [] {
        PinTable result;
        for (std::size_t k = 0; k < kPinNames.size(); ++k) {
            const char* p = kPinNames[k];
            // Each pass takes one word up to a space, then skips the spaces after it. For 7430,
            // pin index 0 gets "A" and index 7 gets "Y". A string with more than kMaxPins words is
            // cut off there.
            for (std::size_t pin = 0; *p != '\0' && pin < kMaxPins; ++pin) {
                std::string name;
                while (*p != '\0' && *p != ' ')
                    name += *p++;
                while (*p == ' ')
                    ++p;
                std::size_t n = 0;
                for (char c : name)
                    if (n + 1 < result.names[k][pin].size()) result.names[k][pin][n++] = c;
                result.roles[k][pin] = roleOf(static_cast<int>(k), static_cast<int>(pin) + 1, name);
            }
        }
        return result;
    }();
    return t;
}

// The names of every fixed contact, worked out once from the contact groups.
using ContactNameTable = std::array<ContactName, kFixedContactCount>;

const ContactNameTable& contactNames() {
    static const ContactNameTable t = [] {
        using namespace contact;
        ContactNameTable names;
        auto at = [&](int index) -> ContactName& { return names[static_cast<std::size_t>(index)]; };
        // Address contacts run from the high bit down: i = 0 gives label "AB15" and prose "A15".
        // Data contacts do the same, with i = 0 giving "DB7".
        for (int i = 0; i < 16; ++i) {
            const std::string bit = std::to_string(15 - i);
            at(kAddress + i) = {"AB" + bit, "A" + bit};
        }
        for (int i = 0; i < 8; ++i) {
            const std::string bit = std::to_string(7 - i);
            at(kData + i) = {"DB" + bit, "D" + bit};
        }
        for (int i = 0; i < control::kLineCount; ++i)
            at(kControl + i) = {control::kNames[static_cast<std::size_t>(i)],
                                control::kNames[static_cast<std::size_t>(i)]};
        for (int i = 0; i < kGndCount; ++i)
            at(kGnd + i) = {"GND", "GND"};
        for (int i = 0; i < kVccCount; ++i)
            at(kVcc + i) = {"+5V", "+5V"};
        for (int i = 0; i < 4; ++i) {
            const std::string column = std::to_string(i + 1);
            at(kKeyColumn + i) = {"COLUMN" + column, "COLUMN " + column};
            // Rows run opposite to columns: at i = 0 the column is "COLUMN1" but the row is
            // "ROW4".
            const std::string row = std::to_string(4 - i); // ROW 4 comes first
            at(kKeyRow + i) = {"ROW" + row, "ROW " + row};
            const std::string select = "A" + std::to_string(i + 1);
            at(kSelect + i) = {select, "select " + select};
        }
        // There are 8 segments per display: i = 10 gives display 2, segment 'c', label "S2c" and
        // prose "display 2 segment c".
        for (int i = 0; i < 32; ++i) {
            const std::string display = std::to_string(i / 8 + 1);
            const char segment = static_cast<char>('a' + i % 8);
            at(kSegment + i) = {"S" + display + segment,
                                "display " + display + " segment " + segment};
        }
        at(kProbe) = {"PROBE", "PROBE"};
        return names;
    }();
    return t;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const ContactName& fixedContactName(int index) {
    // A shared empty record is returned by reference for any index out of range.
    static const ContactName none;
    if (index < 0 || index >= kFixedContactCount) return none;
    return contactNames()[static_cast<std::size_t>(index)];
}

int fixedContactByLabel(std::string_view label) {
    const ContactNameTable& names = contactNames();
    // The scan is linear and returns the first match. The GND and +5V groups repeat one label, so
    // the lowest index of each group wins.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameIgnoringCase(names[i].label, label)) return static_cast<int>(i);
    return -1;
}

PinName pinName(int kind, int pin) {
    const int n = pinsPerSide(kind);
    // A negative side count marks an unknown kind; valid pins run from 1 to twice the side count.
    if (n < 0 || pin < 1 || pin > 2 * n) return {};
    const auto k = static_cast<std::size_t>(kind);
    const auto p = static_cast<std::size_t>(pin - 1);
    const char* name = table().names[k][p].data();
    // The name points into the static table, so it stays valid after the call; activeLow is read
    // from a leading '/'.
    return {name, table().roles[k][p], name[0] == '/'};
}

const char* pinRoleText(PinRole role) {
    switch (role) {
    case PinRole::Input: return "input";
    case PinRole::Output: return "output";
    case PinRole::InputOutput: return "input/output";
    case PinRole::Supply: return "supply";
    case PinRole::NotUsed: return "not used";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

std::string describePin(int kind, int pin) {
    const PinName p = pinName(kind, pin);
    std::string text = "pin " + std::to_string(pin);
    // An empty name (unknown kind or pin out of range) gives just "pin N".
    if (p.name[0] == '\0') return text;
    text += std::string(", ") + p.name + ", " + pinRoleText(p.role);
    if (p.activeLow) text += ", active low";
    return text;
}

} // namespace velkor
