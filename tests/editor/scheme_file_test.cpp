/*
 * Checks the text scheme format that writeSchemeText produces and readSchemeText accepts. The
 * expected text is one number per line: the chip count, then each chip's column and kind, then the
 * wire count, then each wire's two ends and colour. Reading accepts any number syntax the number
 * reader takes and rejects counts, positions, kinds and colours outside their ranges. Round trips
 * are judged by the records plus an occupancy grid rebuilt independently from them, since a chip's
 * state is not part of the text.
 */
#include "board/chip_catalogue.h"
#include "editor/scheme_file.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

/// A board with the most a scheme can hold: nine chips of assorted kinds (a RAM
/// among them; the file does not forbid overlaps) and 150 wires in every colour.
Board fullBoard() {
    // Clearing first gives an empty board with a reset occupancy grid, so only the records pushed
    // below exist.
    Board b;
    clearBoard(b);
    const int kinds[kMaxChips] = {0, 1, 2, 9, 10, 12, 13, 14, kRamKind};
    for (int i = 0; i < kMaxChips; ++i) {
        // Columns run 0, 6, …, 48, so the RAM lands at 48, inside the 0 to 49 range the case table
        // below allows it, and every other chip stays at or below 56.
        PlacedChip chip{6 * i, kinds[i], 0, {}};
        // Only the RAM kind owns a memory buffer; expectSameRecords checks the loaded board sizes
        // it the same way.
        if (chip.kind == kRamKind) chip.chipRam.assign(kRamSize, 0);
        b.chips.push_back(std::move(chip));
    }
    // Ends use i % 63 and i % 33, so columns reach 62 and rows 32, the largest values the reader
    // accepts; colours cycle through the whole palette.
    for (int i = 0; i < kMaxWires; ++i)
        b.wires.push_back({i % 63, i % 33, (i * 7) % 63, (i * 5) % 33,
                           kWireColors[static_cast<std::size_t>(i) % kWireColors.size()]});
    return b;
}

// Compares column and kind per chip, but requires the loaded chip's state to be 0 and checks only
// the size of its RAM, since neither state nor RAM contents are written.
void expectSameRecords(const Board& a, const Board& b) {
    ASSERT_EQ(a.chipCount(), b.chipCount());
    for (int i = 0; i < a.chipCount(); ++i) {
        const auto& x = a.chips[static_cast<std::size_t>(i)];
        const auto& y = b.chips[static_cast<std::size_t>(i)];
        EXPECT_EQ(x.column, y.column) << i;
        EXPECT_EQ(x.kind, y.kind) << i;
        EXPECT_EQ(y.state, 0) << i;
        EXPECT_EQ(y.chipRam.size(), y.kind == kRamKind ? std::size_t{kRamSize} : 0u) << i;
    }
    ASSERT_EQ(a.wireCount(), b.wireCount());
    for (int i = 0; i < a.wireCount(); ++i) {
        const auto& x = a.wires[static_cast<std::size_t>(i)];
        const auto& y = b.wires[static_cast<std::size_t>(i)];
        // Comparing the five wire fields as one vector makes a failure print the whole record
        // instead of one field.
        EXPECT_EQ(std::vector<int>({x.column1, x.row1, x.column2, x.row2, x.color}),
                  std::vector<int>({y.column1, y.row1, y.column2, y.row2, y.color}))
            << i;
    }
}

TEST(SchemeText, WritesOneNumberPerLineInRecordOrder) {
    Board b;
    clearBoard(b);
    // An empty board still writes both counts.
    EXPECT_EQ(writeSchemeText(b), "0\n0\n");
    ASSERT_EQ(placeChip(b, 0, 10), 0);
    ASSERT_EQ(addWire(b, {12, 8}, {20, 3}, 255), 0);
    // The expected text shows placeChip's 0 becoming the kind and 10 the column.
    EXPECT_EQ(writeSchemeText(b), "1\n10\n0\n1\n12\n8\n20\n3\n255\n");
}

TEST(SchemeText, FullBoardReadsBackToTheSameRecordsAndOccupancy) {
    Board original = fullBoard();
    original.chips[0].state = 77; // not saved: loaded chips start at 0
    Board loaded;
    ASSERT_TRUE(readSchemeText(writeSchemeText(original), loaded));
    expectSameRecords(original, loaded);
    // The expected grid marks both ends of every wire and every pin of every chip, pins numbered 1
    // to twice the pins per side.
    OccupancyGrid expected;
    resetOccupancy(expected);
    for (const Wire& w : original.wires)
        expected.at(w.end1()) = expected.at(w.end2()) = 1;
    for (const PlacedChip& c : original.chips)
        for (int pin = 1; pin <= 2 * pinsPerSide(c.kind); ++pin)
            expected.at(pinPosition(c, pin)) = 1;
    EXPECT_EQ(loaded.occupancy.cells, expected.cells);
}

TEST(SchemeText, ReadsTheExampleWithAnyNumberSyntax) {
    Board b;
    // Traced: 01 is octal 1 chip, 0xA is column 10, 0 the kind, +1 one wire, 014 octal 12, then 8,
    // 20, 3, and 0xff is 255; the trailing words come after the last record and are ignored.
    ASSERT_TRUE(readSchemeText("  01\t0xA\n0 +1 014 8\r\n20 3 0xff trailing words", b));
    ASSERT_EQ(b.chipCount(), 1);
    EXPECT_EQ(b.chips[0].column, 10);
    EXPECT_EQ(b.chips[0].kind, 0);
    ASSERT_EQ(b.wireCount(), 1);
    EXPECT_EQ(b.wires[0].column1, 12);
    EXPECT_EQ(b.wires[0].color, 255);
    // Column 16 is marked and 17 is not, so this chip's pins end six columns past its start at 10.
    EXPECT_EQ(b.occupancy.at({10, 11}), 1);
    EXPECT_EQ(b.occupancy.at({16, 14}), 1);
    EXPECT_EQ(b.occupancy.at({17, 14}), 0);
}

// A null text stands for the generated 150-wire file built below.
struct SchemeCase {
    const char* name;
    const char* text;
    bool good;
};

TEST(SchemeText, AcceptsWhatIsInRangeAndRejectsEverythingElse) {
    // Colours pass by palette membership, not by size: 32768 is accepted while 65280 is refused.
    // In the last case, 1.5 reads as 1 and the dot stops the reader, so the colour is missing.
    const SchemeCase cases[] = {
        {"empty board", "0\n0\n", true},
        {"chip count 10", "10\n", false},
        {"chip count 0x0A", "0x0A\n", false},
        {"chip count 011 is 9, then the file ends", "011\n", false},
        {"chip count -1", "-1\n0\n", false},
        {"7400 at column 56", "1\n56\n0\n0\n", true},
        {"7400 at column 57", "1\n57\n0\n0\n", false},
        {"chip at column -1", "1\n-1\n0\n0\n", false},
        {"U6264B at column 0", "1\n0\n15\n0\n", true},
        {"U6264B at column 49", "1\n49\n15\n0\n", true},
        {"U6264B at column 50", "1\n50\n15\n0\n", false},
        {"kind 16", "1\n0\n16\n0\n", false},
        {"kind -1", "1\n0\n-1\n0\n", false},
        {"overlapping chips are not checked", "2\n0\n0\n3\n0\n0\n", true},
        {"wire count 150", nullptr, true},
        {"wire count 151", "0\n151\n", false},
        {"wire count -1", "0\n-1\n", false},
        {"wire in the corners", "0\n1\n0\n0\n62\n32\n0\n", true},
        {"wire column 63", "0\n1\n63\n0\n0\n0\n0\n", false},
        {"wire row 33", "0\n1\n0\n33\n0\n0\n0\n", false},
        {"second end column -1", "0\n1\n0\n0\n-1\n0\n0\n", false},
        {"second end row 33", "0\n1\n0\n0\n0\n33\n0\n", false},
        {"repeated ends are not checked", "0\n2\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n", true},
        {"colour 65280", "0\n1\n0\n0\n1\n1\n65280\n", false},
        {"colour 32768", "0\n1\n0\n0\n1\n1\n32768\n", true},
        {"colour -1", "0\n1\n0\n0\n1\n1\n-1\n", false},
        {"empty file", "", false},
        {"no wire count", "0\n", false},
        {"ends inside a chip", "1\n0\n", false},
        {"ends inside a wire", "0\n1\n0\n0\n1\n1\n", false},
        {"a word for a number", "0\nzero\n", false},
        {"a sign alone", "0\n-\n", false},
        {"a fraction stops the next number", "0\n1\n0\n0\n1\n1.5\n255\n", false},
    };
    // 150 identical in-range wires, too long to write out in the table.
    std::string wires150 = "0\n150\n";
    for (int i = 0; i < 150; ++i)
        wires150 += "1 2 3 4 128\n";
    for (const auto& c : cases) {
        Board b;
        EXPECT_EQ(readSchemeText(c.text ? c.text : wires150.c_str(), b), c.good) << c.name;
    }
}

// Each palette colour must read, and its neighbours only when they happen to be palette colours
// themselves; the single-line text shows spaces separate numbers as well as newlines.
TEST(SchemeText, EveryPaletteColourIsAcceptedAndNoNeighbour) {
    for (int color : kWireColors) {
        for (int delta : {-1, 0, 1}) {
            Board b;
            const std::string text = "0 1 0 0 1 1 " + std::to_string(color + delta);
            const bool expected = delta == 0 || isWireColor(color + delta);
            EXPECT_EQ(readSchemeText(text, b), expected) << color + delta;
        }
    }
}

} // namespace
} // namespace velkor
