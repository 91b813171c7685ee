#pragma once

// The catalogue of chip kinds: for every kind its part number, package, label,
// output pins, the input-check rules and the pin roles its logic uses. What a
// chip does is read from here by the net builder (chip_nets), the connection
// checks and the logic (chip_logic.cpp); nothing else hard-codes a pin number.

#include <array>
#include <initializer_list>

namespace velkor {

/// A short list of pin numbers (1-based), usable in constant tables.
struct PinList {
    int count = 0;
    std::array<int, 28> pins{};

    constexpr PinList() = default;
    constexpr PinList(std::initializer_list<int> list) {
        for (int p : list)
            pins[static_cast<std::size_t>(count++)] = p;
    }
    constexpr const int* begin() const { return pins.data(); }
    constexpr const int* end() const { return pins.data() + count; }
    constexpr bool contains(int pin) const {
        for (int p : *this)
            if (p == pin) return true;
        return false;
    }
};

/// How a kind's logic is computed (chip_logic.cpp has one routine per family).
enum class ChipFamily {
    Gate,       ///< simple gates, see GateFunction and ChipKindInfo::gates
    Buffer125,  ///< 74125 quad tri-state buffer
    Decoder138, ///< 74138 3-to-8 decoder
    Mux151,     ///< 74151 8-to-1 multiplexer
    Mux153,     ///< 74153 dual 4-to-1 multiplexer
    Shift164,   ///< 74164 serial-in parallel-out shift register
    Encoder148, ///< 74148 8-to-3 priority encoder
    Latch573,   ///< 74573 octal transparent latch, tri-state outputs
    Ram6264,    ///< U6264B 8K x 8 static RAM
};

/// Function of the gates of a Gate-family chip.
enum class GateFunction { None, Nand, Nor, Not, And, Or, Xor };

/// One gate: its output pin and its input pins, in evaluation order.
struct GateRole {
    int output = 0;
    PinList inputs;
};

/// A rule of the input check: when any of `outputs` is connected (or always, if
/// `outputs` is empty), every pin of `inputs` must be connected.
struct InputRule {
    PinList outputs;
    PinList inputs;
};

// Pin roles of the chips that are not simple gates.

/// 74125: per section (evaluated in this order) output, data and active-low enable.
struct Buffer125Section {
    int output, data, enable;
};
inline constexpr std::array<Buffer125Section, 4> kBuffer125Pins = {
    {{3, 2, 1}, {6, 5, 4}, {8, 9, 10}, {11, 12, 13}}};

/// 74138: select A, B, C; enables G2A, G2B (active low), G1 (active high);
/// outputs Y0..Y7 in evaluation order.
struct Decoder138Pins {
    int a = 1, b = 2, c = 3, g2a = 4, g2b = 5, g1 = 6;
    std::array<int, 8> outputs = {15, 14, 13, 12, 11, 10, 9, 7};
};
inline constexpr Decoder138Pins kDecoder138Pins{};

/// 74151: select A, B, C; strobe (active low); data D0..D7; outputs Y then W.
struct Mux151Pins {
    int a = 11, b = 10, c = 9, strobe = 7;
    std::array<int, 8> data = {4, 3, 2, 1, 15, 14, 13, 12};
    int y = 5, w = 6;
};
inline constexpr Mux151Pins kMux151Pins{};

/// 74153: shared select A, B; per section (evaluated 1 then 2) output, strobe
/// (active low) and data C0..C3.
struct Mux153Section {
    int output, strobe;
    std::array<int, 4> data;
};
struct Mux153Pins {
    int a = 14, b = 2;
    std::array<Mux153Section, 2> sections = {{{7, 1, {6, 5, 4, 3}}, {9, 15, {10, 11, 12, 13}}}};
};
inline constexpr Mux153Pins kMux153Pins{};

/// 74164: serial inputs A, B (ANDed); clock (rising edge); clear (active low);
/// outputs QA..QH = state bits 0..7, in evaluation order.
struct Shift164Pins {
    int a = 1, b = 2, clock = 8, clear = 9;
    std::array<int, 8> outputs = {3, 4, 5, 6, 10, 11, 12, 13};
};
inline constexpr Shift164Pins kShift164Pins{};

/// 74148: inputs I0..I7 (active low), enable EI (active low); outputs in
/// evaluation order A2, A1, A0, GS, EO.
struct Encoder148Pins {
    std::array<int, 8> inputs = {10, 11, 12, 13, 1, 2, 3, 4};
    int enable = 5;
    int a2 = 6, a1 = 7, a0 = 9, gs = 14, eo = 15;
};
inline constexpr Encoder148Pins kEncoder148Pins{};

/// 74573: data D1..D8; outputs Q1..Q8 (evaluation order); output enable
/// (active low); latch enable (active high, transparent while 1).
struct Latch573Pins {
    std::array<int, 8> data = {2, 3, 4, 5, 6, 7, 8, 9};
    std::array<int, 8> outputs = {19, 18, 17, 16, 15, 14, 13, 12};
    int outputEnable = 1, latchEnable = 11;
};
inline constexpr Latch573Pins kLatch573Pins{};

/// U6264B: address A0..A12; data D0..D7 (inputs when writing, outputs in this
/// order when reading); chip selects /CS1 (active low) and CS2 (active high);
/// /OE and /WE (active low). Pin 1 is not used.
struct Ram6264Pins {
    std::array<int, 13> address = {10, 9, 8, 7, 6, 5, 4, 3, 25, 24, 21, 23, 2};
    std::array<int, 8> data = {11, 12, 13, 15, 16, 17, 18, 19};
    int chipSelectLow = 20, chipSelectHigh = 26, outputEnable = 22, writeEnable = 27;
};
inline constexpr Ram6264Pins kRam6264Pins{};

/// Everything about one chip kind.
struct ChipKindInfo {
    int partNumber;    ///< the number printed in the catalogue (6264 for the RAM)
    int pinsPerSide;   ///< 7, 8, 10 or 14; VCC is pin 2n, GND pin n
    const char* label; ///< text drawn on the chip body
    ChipFamily family;
    GateFunction gate;             ///< Gate family only
    PinList outputPins;            ///< pins that drive (the supply short check looks at these)
    std::array<GateRole, 6> gates; ///< Gate family only, in evaluation order
    int gateCount;
    std::array<InputRule, 8> inputRules; ///< the input check, in order
    int inputRuleCount;
};

/// Number of chip kinds; kinds are numbered 0 .. kChipKindCount - 1.
inline constexpr int kChipKindCount = 16;
/// The ChipKind number of the U6264B static RAM.
inline constexpr int kRamKind = 15;

namespace detail {
// Gate layouts shared by several kinds.
inline constexpr std::array<GateRole, 6> kQuad2InputGates = {
    {{3, {1, 2}}, {6, {4, 5}}, {8, {9, 10}}, {11, {12, 13}}}};
inline constexpr std::array<InputRule, 8> kQuad2InputRules = {
    {{{3}, {1, 2}}, {{6}, {4, 5}}, {{8}, {9, 10}}, {{11}, {12, 13}}}};
inline constexpr PinList kQuad2InputOutputs = {3, 6, 8, 11};

constexpr ChipKindInfo gateKind(int part, const char* label, GateFunction f) {
    return {part,
            7,
            label,
            ChipFamily::Gate,
            f,
            kQuad2InputOutputs,
            kQuad2InputGates,
            4,
            kQuad2InputRules,
            4};
}
} // namespace detail

/// The catalogue, indexed by ChipKind number.
inline constexpr std::array<ChipKindInfo, kChipKindCount> kChipKinds = {{
    // 0: 7400 quad 2-input NAND
    detail::gateKind(7400, "7400", GateFunction::Nand),
    // 1: 7402 quad 2-input NOR
    {7402,
     7,
     "7402",
     ChipFamily::Gate,
     GateFunction::Nor,
     {1, 4, 10, 13},
     {{{1, {2, 3}}, {4, {5, 6}}, {10, {8, 9}}, {13, {11, 12}}}},
     4,
     {{{{1}, {2, 3}}, {{4}, {5, 6}}, {{10}, {8, 9}}, {{13}, {11, 12}}}},
     4},
    // 2: 7404 hex inverter
    {7404,
     7,
     "7404",
     ChipFamily::Gate,
     GateFunction::Not,
     {2, 4, 6, 8, 10, 12},
     {{{2, {1}}, {4, {3}}, {6, {5}}, {8, {9}}, {10, {11}}, {12, {13}}}},
     6,
     {{{{2}, {1}}, {{4}, {3}}, {{6}, {5}}, {{8}, {9}}, {{10}, {11}}, {{12}, {13}}}},
     6},
    // 3: 7408 quad 2-input AND
    detail::gateKind(7408, "7408", GateFunction::And),
    // 4: 7410 triple 3-input NAND
    {7410,
     7,
     "7410",
     ChipFamily::Gate,
     GateFunction::Nand,
     {12, 8, 6},
     {{{12, {1, 2, 13}}, {6, {3, 4, 5}}, {8, {9, 10, 11}}}},
     3,
     {{{{6}, {3, 4, 5}}, {{8}, {9, 10, 11}}, {{12}, {1, 2, 13}}}},
     3},
    // 5: 7430 8-input NAND
    {7430,
     7,
     "7430",
     ChipFamily::Gate,
     GateFunction::Nand,
     {8},
     {{{8, {1, 2, 3, 4, 5, 6, 11, 12}}}},
     1,
     {{{{8}, {1, 2, 3, 4, 5, 6, 11, 12}}}},
     1},
    // 6: 7432 quad 2-input OR
    detail::gateKind(7432, "7432", GateFunction::Or),
    // 7: 7486 quad 2-input XOR
    detail::gateKind(7486, "7486", GateFunction::Xor),
    // 8: 74125 quad tri-state buffer (pins in kBuffer125Pins)
    {74125,
     7,
     "74125",
     ChipFamily::Buffer125,
     GateFunction::None,
     {3, 6, 8, 11},
     {},
     0,
     detail::kQuad2InputRules,
     4},
    // 9: 74138 3-to-8 decoder (pins in kDecoder138Pins)
    {74138,
     8,
     "74138",
     ChipFamily::Decoder138,
     GateFunction::None,
     {15, 14, 13, 12, 11, 10, 9, 7},
     {},
     0,
     {{{{7, 9, 10, 11, 12, 13, 14, 15}, {1, 2, 3, 4, 5, 6}}}},
     1},
    // 10: 74151 8-to-1 multiplexer (pins in kMux151Pins); data inputs optional
    {74151,
     8,
     "74151",
     ChipFamily::Mux151,
     GateFunction::None,
     {5, 6},
     {},
     0,
     {{{{5, 6}, {7, 9, 10, 11}}}},
     1},
    // 11: 74153 dual 4-to-1 multiplexer (pins in kMux153Pins); data inputs optional
    {74153,
     8,
     "74153",
     ChipFamily::Mux153,
     GateFunction::None,
     {9, 7},
     {},
     0,
     {{{{7}, {1, 2, 14}}, {{9}, {15, 2, 14}}}},
     2},
    // 12: 74164 8-bit shift register (pins in kShift164Pins)
    {74164,
     7,
     "74164",
     ChipFamily::Shift164,
     GateFunction::None,
     {13, 12, 11, 10, 3, 4, 5, 6},
     {},
     0,
     {{{{3, 4, 5, 6, 10, 11, 12, 13}, {1, 2, 8, 9}}}},
     1},
    // 13: 74148 8-to-3 priority encoder (pins in kEncoder148Pins)
    {74148,
     8,
     "74148",
     ChipFamily::Encoder148,
     GateFunction::None,
     {6, 7, 9, 14, 15},
     {},
     0,
     {{{{6, 7, 9, 14, 15}, {1, 2, 3, 4, 5, 10, 11, 12, 13}}}},
     1},
    // 14: 74573 octal latch (pins in kLatch573Pins): each Q needs its D, /OE and LE
    {74573,
     10,
     "74573",
     ChipFamily::Latch573,
     GateFunction::None,
     {19, 18, 17, 16, 15, 14, 13, 12},
     {},
     0,
     {{{{19}, {2, 1, 11}},
       {{18}, {3, 1, 11}},
       {{17}, {4, 1, 11}},
       {{16}, {5, 1, 11}},
       {{15}, {6, 1, 11}},
       {{14}, {7, 1, 11}},
       {{13}, {8, 1, 11}},
       {{12}, {9, 1, 11}}}},
     8},
    // 15: U6264B static RAM (pins in kRam6264Pins): every pin but pin 1 must be wired
    {6264,
     14,
     "U6264B",
     ChipFamily::Ram6264,
     GateFunction::None,
     {11, 12, 13, 19, 18, 17, 16, 15},
     {},
     0,
     {{{{}, {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
             16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}}}},
     1},
}};

/// True for a kind number that is in the catalogue.
constexpr bool isKnownKind(int kind) {
    return kind >= 0 && kind < kChipKindCount;
}
/// The catalogue entry of a known kind.
constexpr const ChipKindInfo& chipKind(int kind) {
    return kChipKinds[static_cast<std::size_t>(kind)];
}
/// Pins per side of the package: 7, 8, 10 or 14; -1 for an unknown kind.
constexpr int pinsPerSide(int kind) {
    return isKnownKind(kind) ? chipKind(kind).pinsPerSide : -1;
}
/// Part number (6264 for the RAM); 0 for an unknown kind.
constexpr int partNumber(int kind) {
    return isKnownKind(kind) ? chipKind(kind).partNumber : 0;
}

} // namespace velkor
