// Boards as hand-edited scheme files can make them: chips that overlap, wire
// ends stacked in one hole or on positions without a contact, huge nets. A few
// hundred random ones are loaded, drawn, built, driven through bus cycles,
// keypad presses and mouse edits; the model must stay within its limits and
// the sanitizers must see no fault.

#include "board/board_simulation.h"
#include "editor/board_editor.h"
#include "editor/scheme_file.h"
#include "fakes/fake_host.h"
#include "fakes/recording_surface.h"
#include "machine/options.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace velkor {
namespace {

constexpr int kPinsPerSide[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 7, 8, 10, 14};
constexpr int kColours[9] = {255, 0, 16711680, 32896, 16711935, 8421376, 8421504, 32768, 128};
// Rows with holes or fixed contacts, and a few without, so ends land on both.
constexpr int kRows[18] = {1, 3, 4, 7, 9, 11, 14, 16, 18, 21, 22, 24, 25, 28, 30, 32, 0, 12};

std::string randomSchemeText(std::mt19937& rng) {
    std::string text;
    const int chips = static_cast<int>(rng() % 10);
    text += std::to_string(chips) + "\n";
    for (int c = 0; c < chips; ++c) {
        const int kind = static_cast<int>(rng() % 16);
        text += std::to_string(rng() % static_cast<unsigned>(64 - kPinsPerSide[kind])) + "\n" +
                std::to_string(kind) + "\n";
    }
    const int wires = static_cast<int>(rng() % 151);
    text += std::to_string(wires) + "\n";
    for (int w = 0; w < wires; ++w) {
        for (int end = 0; end < 2; ++end)
            text += std::to_string(rng() % 63) + "\n" + std::to_string(kRows[rng() % 18]) + "\n";
        text += std::to_string(kColours[rng() % 9]) + "\n";
    }
    return text;
}

void expectWithinLimits(const BoardSimulation& sim, int iteration) {
    const Board& board = sim.board();
    ASSERT_LE(board.chips.size(), 9u) << iteration;
    ASSERT_LE(board.wires.size(), 150u) << iteration;
    for (const Wire& w : board.wires) {
        EXPECT_FALSE(board.occupancy.isFree(w.end1())) << iteration;
        EXPECT_FALSE(board.occupancy.isFree(w.end2())) << iteration;
    }
    for (int value : sim.nets().netValue) {
        EXPECT_GE(value, -1) << iteration;
        EXPECT_LE(value, 1) << iteration;
    }
    // Only the data bus, IT, BQ, RY and BA bits are ever set.
    constexpr int kLines = 0xFF | 1 << 8 | 1 << 9 | 1 << 15 | 1 << 21;
    EXPECT_EQ(sim.readBusData() & ~kLines, 0) << iteration;
}

TEST(RandomBoards, LoadBuildSettleAndEditWithinTheirLimits) {
    std::mt19937 rng(20261215);
    for (int iteration = 0; iteration < 300; ++iteration) {
        Board loaded;
        ASSERT_TRUE(readSchemeText(randomSchemeText(rng), loaded)) << iteration;

        testing::FakeHost host;
        Options options;
        options.twoClick = static_cast<int>(rng() % 2);
        testing::RecordingSurface surface;
        BoardSimulation sim(host, options);
        sim.setDrawingSurface(&surface);
        BoardEditor editor(sim, surface, host, options);
        sim.board() = std::move(loaded);
        editor.drawBoard();

        // A build reports at most one problem, and only when it fails.
        std::size_t before = host.messages.size();
        const int built = sim.buildAndCheckBoard();
        EXPECT_LE(host.messages.size() - before, 1u) << iteration;
        if (built == 0) EXPECT_EQ(host.messages.size(), before) << iteration;

        for (int step = 0; step < 30; ++step) {
            constexpr int kWords[6] = {31, 30, 29, 27, 23, 15};
            before = host.messages.size();
            int result = 0;
            switch (rng() % 6) {
            case 0: result = sim.setBusAddress(static_cast<int>(rng() % 65536)); break;
            case 1: result = sim.setBusData(static_cast<int>(rng() % 256)); break;
            case 2: result = sim.setBusControl(kWords[rng() % 6]); break;
            case 3: sim.keypadMouseDown(static_cast<int>(rng() % 16)); break;
            case 4: sim.keypadMouseUp(); break;
            case 5:
                editor.refreshDisplays();
                editor.FormMouseDown(rng() % 2 ? MouseButton::Left : MouseButton::Right,
                                     static_cast<int>(rng() % 990), static_cast<int>(rng() % 730),
                                     rng() % 2 ? EditorTool::wire(255)
                                               : EditorTool::chip(static_cast<int>(rng() % 16)),
                                     false);
                break;
            }
            // A bus operation reports an error once, and says so.
            EXPECT_EQ(host.messages.size() - before, result == 0 ? 0u : 1u) << iteration;
        }
        sim.buildAndCheckBoard();
        expectWithinLimits(sim, iteration);
    }
}

} // namespace
} // namespace velkor
