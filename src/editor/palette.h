#pragma once

#include <array>

namespace velkor {

/// A wire colour button of the board palette: a 40 x 16 swatch.
struct ColourButtonRow {
    const char* name;
    int x; ///< position inside the palette panel
    int y;
    int colour; ///< colour number red + 256 * green + 65536 * blue
};

/// The nine wire colours as the palette lays them out; the first is chosen at start-up.
inline constexpr std::array<ColourButtonRow, 9> kColourButtons{{
    {"ButtonRed", 0, 0, 255},
    {"ButtonBlack", 40, 0, 0},
    {"ButtonGray", 80, 0, 8421504},
    {"ButtonFuchsia", 0, 16, 16711935},
    {"ButtonOlive", 40, 16, 32896},
    {"ButtonGreen", 80, 16, 32768},
    {"ButtonBlue", 0, 32, 16711680},
    {"ButtonTeal", 40, 32, 8421376},
    {"ButtonMaroon", 80, 32, 128},
}};

/// A chip button of the board palette: a 48 x 24 text button (74164 one pixel wider).
struct ChipButtonRow {
    const char* name;
    int x; ///< position inside the palette panel
    int y;
    const char* caption;
    const char* hint;
    int kind; ///< ChipKind number
};

/// The sixteen chip kinds as the palette lays them out.
inline constexpr std::array<ChipButtonRow, 16> kChipButtons{{
    {"Button7400", 128, 0, "7400", "2 input NAND", 0},
    {"Button7402", 176, 0, "7402", "2 input NOR", 1},
    {"Button7404", 224, 0, "7404", "NOT", 2},
    {"Button7408", 272, 0, "7408", "2 input AND", 3},
    {"Button7410", 320, 0, "7410", "3 input NAND", 4},
    {"Button7430", 368, 0, "7430", "8 input NAND", 5},
    {"Button7432", 416, 0, "7432", "2 input OR", 6},
    {"Button7486", 464, 0, "7486", "2 input XOR", 7},
    {"Button74125", 128, 24, "74125", "BUS buffer", 8},
    {"Button74138", 176, 24, "74138", "3 to 8 decoder", 9},
    {"Button74148", 224, 24, "74148", "8 to 3 coder", 13},
    {"Button74151", 272, 24, "74151", "8 to 1 multiplexor", 10},
    {"Button74153", 320, 24, "74153", "4 to 1 multiplexor", 11},
    {"Button74164", 368, 24, "74164", "Serial shift register", 12},
    {"Button74573", 416, 24, "74573", "8bit register", 14},
    {"ButtonU6264B", 464, 24, "U6264B", "8 kB memory", 15},
}};

/// Width of a chip button.
constexpr int chipButtonWidth(const ChipButtonRow& row) {
    return row.kind == 12 ? 49 : 48;
}

} // namespace velkor
