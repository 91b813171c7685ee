// Settling speed: a memory write cycle plus a read cycle, as the synchronous
// bus sequencer issues them, on a small decoded memory system.

#include "bench_support.h"
#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "machine/host.h"
#include "machine/options.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace {

using namespace velkor;

// Wiring helpers: every pin is reached through a free hole of its column strip.
struct Wiring {
    // Wiring keeps no state of its own: every lookup reads the board's current occupancy, so each
    // wire added changes which holes later calls find.
    Board& board;

    // Searches the five holes of the pin's column strip, rows 7-11 for a pin above row 14 and rows
    // 14-18 otherwise, and aborts if all five are taken. A pin at row 13 looks at rows 7 to 11.
    GridPoint hole(int chip, int pin) {
        const GridPoint p = pinPosition(board.chips[static_cast<std::size_t>(chip)], pin);
        const int top = p.row < 14 ? 7 : 14;
        for (int r = top; r < top + 5; ++r)
            if (board.occupancy.isFree({p.column, r})) return {p.column, r};
        std::abort();
    }
    // Takes the first free hole on the given row, scanning `BreadboardHoles` in order.
    // `buildMemorySystem` ties row 3 to Vcc and row 22 to Gnd.
    GridPoint rail(int row) {
        for (GridPoint p : BreadboardHoles)
            if (p.row == row && board.occupancy.isFree(p)) return p;
        std::abort();
    }
    void wire(GridPoint a, GridPoint b) {
        // Any nonzero result from `addWire` ends the benchmark at once, so a wiring mistake can
        // never go on to be measured.
        if (addWire(board, a, b, 255) != 0) std::abort();
    }
    // A nonzero level goes to row 3 (Vcc) and zero to row 22 (Gnd).
    void tie(int chip, int pin, int level) { wire(hole(chip, pin), rail(level ? 3 : 22)); }
    void power(int chip) {
        // With `n` pins per side, pin 2n goes high and pin n goes low. For a chip with 7 pins per
        // side, that is pin 14 to Vcc and pin 7 to Gnd.
        const int n = pinsPerSide(board.chips[static_cast<std::size_t>(chip)].kind);
        tie(chip, 2 * n, 1);
        tie(chip, n, 0);
    }
    void link(int a, int pa, int b, int pb) { wire(hole(a, pa), hole(b, pb)); }
    void fixed(int chip, int pin, int contactIndex) {
        wire(hole(chip, pin), FixedContacts[static_cast<std::size_t>(contactIndex)]);
    }
};

// U6264B at 0x0000-0x1FFF (74138 Y0 on /CS1), a 74573 output latch loaded by
// any write to 0x2000-0x3FFF (Y1 inverted by a 7400 gate drives LE), its
// outputs on the segments of display 1.
void buildMemorySystem(BoardSimulation& sim) {
    Board& board = sim.board();
    Wiring w{board};
    w.wire(FixedContacts[contact::kVcc], w.rail(3));
    w.wire(FixedContacts[contact::kGnd], w.rail(22));
    // Chips are indexed in the order they are placed, and every Wiring call below names them by
    // that index.
    placeChip(board, 15, 0);  // chip 0: RAM
    placeChip(board, 9, 14);  // chip 1: 74138
    placeChip(board, 14, 22); // chip 2: 74573
    placeChip(board, 0, 32);  // chip 3: 7400
    for (int chip = 0; chip < 4; ++chip)
        w.power(chip);

    const Ram6264Pins& ram = kRam6264Pins;
    for (int i = 0; i < 13; ++i)
        w.fixed(0, ram.address[static_cast<std::size_t>(i)], contact::kAddress + 15 - i);
    for (int i = 0; i < 8; ++i)
        w.fixed(0, ram.data[static_cast<std::size_t>(i)], contact::kData + 7 - i);
    w.fixed(0, ram.outputEnable, contact::kControl + control::kMR);
    w.fixed(0, ram.writeEnable, contact::kControl + control::kMW);
    // Holding this select high leaves the decoder's Y0 on /CS1 as the only thing that selects the
    // RAM.
    w.tie(0, ram.chipSelectHigh, 1);

    const Decoder138Pins& dec = kDecoder138Pins;
    // With A13 to A15 as inputs, the active output is address>>13: Y0 for 0x0000-0x1FFF and Y1 for
    // 0x2000-0x3FFF.
    w.fixed(1, dec.a, contact::kAddress + 2); // A13
    w.fixed(1, dec.b, contact::kAddress + 1); // A14
    w.fixed(1, dec.c, contact::kAddress + 0); // A15
    w.tie(1, dec.g1, 1);
    w.tie(1, dec.g2a, 0);
    w.tie(1, dec.g2b, 0);
    w.link(1, dec.outputs[0], 0, ram.chipSelectLow);

    // Gate inputs 1 and 2 are joined, so the gate inverts Y1. Its output on pin 3 raises LE
    // exactly while Y1 is low.
    w.link(1, dec.outputs[1], 3, 1);
    w.link(3, 1, 3, 2);
    const Latch573Pins& latch = kLatch573Pins;
    w.link(3, 3, 2, latch.latchEnable);
    w.tie(2, latch.outputEnable, 0);
    for (int i = 0; i < 8; ++i) {
        // The latch inputs share the RAM data pins, so the latch captures whatever the bus carries
        // during a write in its range.
        w.link(2, latch.data[static_cast<std::size_t>(i)], 0,
               ram.data[static_cast<std::size_t>(i)]);
        w.fixed(2, latch.outputs[static_cast<std::size_t>(i)], contact::kSegment + i);
    }
    // The control lines are set to idle before the board check and the first settle.
    sim.bus().busControl = kControlIdle;
    if (sim.buildAndCheckBoard() != 0) std::abort();
}

void BM_WriteReadCycle(benchmark::State& state) {
    bench::FakeHost host{bench::kNoMessages};
    Options options;
    BoardSimulation sim(host, options);
    buildMemorySystem(sim);
    std::uint32_t seed = 12345;
    // Xorshift on a fixed seed, so every run sees the same "random" addresses and data. Only the
    // low 16 bits are used as an address.
    auto random = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<int>(seed & 0xFFFF);
    };
    const long long settlesBefore = sim.stats().settles;
    const long long passesBefore = sim.stats().passes;
    int address = 0;
    for (auto _ : state) {
        // Counting 1..0x3FFF and then wrapping, the writes alternate between the RAM range and the
        // latch range.
        address = (address + 1) & 0x3FFF; // RAM and latch
        const int value = address & 0xFF;
        int fail = sim.setBusAddress(address);
        fail |= sim.setBusData(value);
        fail |= sim.setBusControl(kControlMemoryWrite);
        fail |= sim.setBusControl(kControlIdle);
        // Moving the address and data away after the write makes the read below depend on the
        // RAM's stored byte, not on values left on the bus.
        fail |= sim.setBusAddress(random());
        fail |= sim.setBusData(random() & 0xFF);
        // The CPU releases the data lines so that the RAM, not the CPU, drives them during the
        // read cycle.
        sim.bus().cpuDrivesData = 0;

        fail |= sim.setBusAddress(address);
        fail |= sim.setBusControl(kControlMemoryRead);
        const int read = sim.readBusData();
        fail |= sim.setBusControl(kControlIdle);
        fail |= sim.setBusAddress(random());
        // The readback is checked only below 0x2000, because the latch range selects no RAM to
        // answer the read.
        if (fail != 0 || (address < 0x2000 && (read & 0xFF) != value)) {
            state.SkipWithError("bus cycle failed");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations());
    // The counts taken before the loop are subtracted, so the settles and passes done while
    // building the board are left out.
    const double settles = static_cast<double>(sim.stats().settles - settlesBefore);
    state.counters["settles_per_pair"] = settles / static_cast<double>(state.iterations());
    state.counters["passes_per_settle"] =
        static_cast<double>(sim.stats().passes - passesBefore) / settles;
}
BENCHMARK(BM_WriteReadCycle);

} // namespace
