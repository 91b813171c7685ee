#pragma once

#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "fakes/fake_host.h"
#include "fakes/recording_surface.h"
#include "machine/options.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velkor::testing {

/// The recording host, for a board that only ever warns: every box must be a
/// warning, and every box answers OK.
class MessageLog : public FakeHost {
  public:
    MessageLog() { defaultAnswer = MessageAnswer::Ok; }

    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                             MessageButtons buttons) override {
        EXPECT_EQ(icon, MessageIcon::Warning);
        return FakeHost::messageBox(caption, text, icon, buttons);
    }

    /// The text of the only message shown, or "" when none (fails on several).
    std::string only() const {
        EXPECT_LE(messages.size(), 1u);
        return lastText();
    }
};

/// Rail rows the helpers use as supplies: row 3 carries +5V, row 22 GND.
inline constexpr int kVccRail = 3;
inline constexpr int kGndRail = 22;

/// A board under test with helpers to place chips and wire them by pin.
class BoardFixture : public ::testing::Test {
  protected:
    MessageLog host;
    Options options;
    BoardSimulation sim{host, options};
    RecordingSurface surface;

    BoardFixture() { sim.setDrawingSurface(&surface); }

    Board& board() { return sim.board(); }

    /// Places a chip and returns its index (fails the test if refused).
    int place(int kind, int column) {
        EXPECT_EQ(placeChip(board(), kind, column), 0) << "kind " << kind << " at " << column;
        return board().chipCount() - 1;
    }
    /// Adds a wire between two contacts (fails the test if refused).
    void wire(int c1, int r1, int c2, int r2) {
        EXPECT_EQ(addWire(board(), {c1, r1}, {c2, r2}, 255), 0)
            << "(" << c1 << "," << r1 << ")-(" << c2 << "," << r2 << ")";
    }
    void wire(GridPoint a, GridPoint b) { wire(a.column, a.row, b.column, b.row); }

    /// A free hole in the conductor of a chip pin (its column strip).
    GridPoint pinHole(int chip, int pin) {
        const GridPoint p = pinPosition(board().chips[static_cast<std::size_t>(chip)], pin);
        const int top = p.row < 14 ? 7 : 14;
        for (int r = top; r < top + 5; ++r)
            if (board().occupancy.isFree({p.column, r})) return {p.column, r};
        ADD_FAILURE() << "strip of pin " << pin << " is full";
        return p;
    }
    /// A free hole in a rail row.
    GridPoint railHole(int row) {
        for (GridPoint p : BreadboardHoles)
            if (p.row == row && board().occupancy.isFree(p)) return p;
        ADD_FAILURE() << "rail " << row << " is full";
        return {};
    }
    GridPoint fixed(int index) { return FixedContacts[static_cast<std::size_t>(index)]; }

    /// Joins the +5V rail to a +5V contact and the GND rail to a GND contact.
    void powerRails() {
        if (railsPowered) return;
        railsPowered = true;
        wire(fixed(contact::kVcc), railHole(kVccRail));
        wire(fixed(contact::kGnd), railHole(kGndRail));
    }
    /// Places a chip with its supply pins wired to the rails.
    int placePowered(int kind, int column) {
        powerRails();
        const int chip = place(kind, column);
        const int n = pinsPerSide(kind);
        tie(chip, 2 * n, 1);
        tie(chip, n, 0);
        return chip;
    }
    /// Wires a pin to the +5V (level 1) or GND (level 0) rail.
    void tie(int chip, int pin, int level) {
        powerRails();
        wire(pinHole(chip, pin), railHole(level ? kVccRail : kGndRail));
    }
    /// Wires two pins together.
    void link(int chipA, int pinA, int chipB, int pinB) {
        wire(pinHole(chipA, pinA), pinHole(chipB, pinB));
    }
    /// Wires a pin to a fixed contact.
    void toContact(int chip, int pin, int contactIndex) {
        wire(pinHole(chip, pin), fixed(contactIndex));
    }
    /// Wires a pin to the address contact of `bit`.
    void toAddress(int chip, int pin, int bit) {
        toContact(chip, pin, contact::kAddress + 15 - bit);
    }
    /// Wires a pin to the data contact of `bit`.
    void toData(int chip, int pin, int bit) { toContact(chip, pin, contact::kData + 7 - bit); }

    /// Gives an output pin a net of its own (wired to an empty column strip) so
    /// that it is driven and can be read back with pinValue.
    void observe(int chip, int pin) {
        for (int c = kGridColumns - 1; c >= 0; --c)
            for (int top : {7, 14}) {
                bool empty = true;
                for (int r = top; r < top + 5; ++r)
                    empty = empty && board().occupancy.isFree({c, r});
                if (empty) {
                    wire(pinHole(chip, pin), {c, top});
                    return;
                }
            }
        ADD_FAILURE() << "no empty strip left";
    }

    /// Value of a chip pin's net (-2 when unconnected).
    int pinValue(int chip, int pin) {
        const int net =
            sim.nets()
                .chipPinNet[static_cast<std::size_t>(chip)][static_cast<std::size_t>(pin - 1)];
        return net < 0 ? -2 : sim.nets().netValue[static_cast<std::size_t>(net)];
    }

    /// Starts again from an empty board (for table loops inside one test).
    void reset() {
        clearBoard(board());
        railsPowered = false;
        host.messages.clear();
        surface.clear();
    }

    /// Builds and expects success.
    void build() { ASSERT_EQ(sim.buildAndCheckBoard(), 0) << host.only(); }

  private:
    bool railsPowered = false;
};

} // namespace velkor::testing
