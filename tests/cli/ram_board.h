#pragma once

#include "board/board.h"
#include "board/board_simulation.h"
#include "board/chip_catalogue.h"

#include <cstddef>
#include <stdexcept>

namespace velkor::testing {

/// Wires a U6264B at 0x0000-0x1FFF (or `select` times 0x2000 on) onto the
/// bus: address and data pins on AB and DB, /OE on MR, /WE on MW, CS2 tied
/// high and /CS1 from output Y0 (Y`select`) of a 74138 that decodes A13-A15.
/// Every pin is reached through a free hole of its column strip.
inline void wireRamBoard(Board& board, int select = 0) {
    struct Wiring {
        Board& board;
        GridPoint hole(int chip, int pin) {
            const GridPoint p = pinPosition(board.chips[static_cast<std::size_t>(chip)], pin);
            const int top = p.row < 14 ? 7 : 14;
            for (int r = top; r < top + 5; ++r)
                if (board.occupancy.isFree({p.column, r})) return {p.column, r};
            throw std::runtime_error("no free hole");
        }
        GridPoint rail(int row) {
            for (GridPoint p : BreadboardHoles)
                if (p.row == row && board.occupancy.isFree(p)) return p;
            throw std::runtime_error("no free rail hole");
        }
        void wire(GridPoint a, GridPoint b) {
            if (addWire(board, a, b, 255) != 0) throw std::runtime_error("wire refused");
        }
        void tie(int chip, int pin, int level) { wire(hole(chip, pin), rail(level ? 3 : 22)); }
        void power(int chip) {
            const int n = pinsPerSide(board.chips[static_cast<std::size_t>(chip)].kind);
            tie(chip, 2 * n, 1);
            tie(chip, n, 0);
        }
        void fixed(int chip, int pin, int contactIndex) {
            wire(hole(chip, pin), FixedContacts[static_cast<std::size_t>(contactIndex)]);
        }
    } w{board};

    w.wire(FixedContacts[contact::kVcc], w.rail(3));
    w.wire(FixedContacts[contact::kGnd], w.rail(22));
    placeChip(board, 15, 0); // chip 0: U6264B
    placeChip(board, 9, 16); // chip 1: 74138
    w.power(0);
    w.power(1);
    const Ram6264Pins& ram = kRam6264Pins;
    for (int i = 0; i < 13; ++i)
        w.fixed(0, ram.address[static_cast<std::size_t>(i)], contact::kAddress + 15 - i);
    for (int i = 0; i < 8; ++i)
        w.fixed(0, ram.data[static_cast<std::size_t>(i)], contact::kData + 7 - i);
    w.fixed(0, ram.outputEnable, contact::kControl + control::kMR);
    w.fixed(0, ram.writeEnable, contact::kControl + control::kMW);
    w.tie(0, ram.chipSelectHigh, 1);
    const Decoder138Pins& dec = kDecoder138Pins;
    w.fixed(1, dec.a, contact::kAddress + 2); // A13
    w.fixed(1, dec.b, contact::kAddress + 1); // A14
    w.fixed(1, dec.c, contact::kAddress + 0); // A15
    w.tie(1, dec.g1, 1);
    w.tie(1, dec.g2a, 0);
    w.tie(1, dec.g2b, 0);
    w.wire(w.hole(1, dec.outputs[static_cast<std::size_t>(select)]), w.hole(0, ram.chipSelectLow));
    // RY tied high: asynchronous cycles end their wait at once.
    w.wire(FixedContacts[contact::kControl + control::kRY], w.rail(3));
}

/// Only the supplies and the IT line tied high: every interrupt test triggers.
inline void wireInterruptHigh(Board& board) {
    board.wires.clear();
    const auto rail = [&board](int row) {
        for (GridPoint p : BreadboardHoles)
            if (p.row == row && board.occupancy.isFree(p)) return p;
        throw std::runtime_error("no free rail hole");
    };
    addWire(board, FixedContacts[contact::kVcc], rail(3), 255);
    addWire(board, FixedContacts[contact::kGnd], rail(22), 255);
    addWire(board, FixedContacts[contact::kControl + control::kIT], rail(3), 255);
}

} // namespace velkor::testing
