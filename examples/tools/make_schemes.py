#!/usr/bin/env python3
"""Builds the example boards (examples/*.sch) from short wiring descriptions.

A board is described by chips placed at columns and by connections between
named points: chip pins, header contacts, supply rails and the keypad and
display contacts. The script finds free holes in the column strips and rails
for every wire end, so a description reads like a schematic. Run it from the
repository root after changing a description; the files it writes are in the
exact format the program saves.
"""

import os
import sys

# Part numbers in catalogue order; the index is the kind number in a scheme file.
KINDS = ["7400", "7402", "7404", "7408", "7410", "7430", "7432", "7486", "74125", "74138",
         "74151", "74153", "74164", "74148", "74573", "U6264B"]
PINS_PER_SIDE = [7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 7, 8, 10, 14]

RED, BLACK, BLUE, OLIVE, FUCHSIA, TEAL, GRAY, GREEN, MAROON = (
    255, 0, 16711680, 32896, 16711935, 8421376, 8421504, 32768, 128)

RAIL_COLUMNS = [6 * g + k + 2 for g in range(10) for k in range(5)]


class Holes:
    """A conductor with several holes: a column strip or a rail row."""

    def __init__(self, name, points):
        self.name = name
        self.points = points


class Board:
    def __init__(self):
        self.chips = []  # (column, kind)
        self.wires = []  # (c1, r1, c2, r2, colour)
        self.used = set()
        # Supplies: GND on the top rail row 3 and the bottom rail row 21,
        # +5V on the top rail row 4 and the bottom rail row 22.
        self.gnd_top = Holes("GND rail", [(c, 3) for c in RAIL_COLUMNS])
        self.vcc_top = Holes("+5V rail", [(c, 4) for c in RAIL_COLUMNS])
        self.gnd_bottom = Holes("GND rail", [(c, 21) for c in RAIL_COLUMNS])
        self.vcc_bottom = Holes("+5V rail", [(c, 22) for c in RAIL_COLUMNS])
        self.wire((6, 1), self.gnd_top, BLACK)
        self.wire((55, 24), self.gnd_bottom, BLACK)
        self.wire((53, 25), self.vcc_top, RED)
        self.wire((16, 25), self.vcc_bottom, RED)

    # Placing chips and naming their pins.
    def chip(self, part, column):
        kind = KINDS.index(part)
        n = PINS_PER_SIDE[kind]
        for i in range(n):
            for row in (11, 14):
                if (column + i, row) in self.used:
                    sys.exit(f"{part} at column {column} overlaps")
                self.used.add((column + i, row))
        if column + n > 63:
            sys.exit(f"{part} at column {column} does not fit")
        self.chips.append((column, kind))
        chip = Chip(self, column, kind)
        self.wire(chip.pin(2 * n), self.vcc_top, RED)
        self.wire(chip.pin(n), self.gnd_bottom, BLACK)
        return chip

    # Wire ends.
    def end(self, point):
        if isinstance(point, Holes):
            for p in point.points:
                if p not in self.used:
                    self.used.add(p)
                    return p
            sys.exit(f"no free hole left in {point.name}")
        if point in self.used:
            sys.exit(f"contact {point} already holds a wire")
        self.used.add(point)
        return point

    def wire(self, a, b, colour):
        pa = self.end(a)
        pb = self.end(b)
        self.wires.append((pa[0], pa[1], pb[0], pb[1], colour))

    def gnd(self, near_row):
        return self.gnd_top if near_row < 12 else self.gnd_bottom

    def vcc(self, near_row):
        return self.vcc_top if near_row < 12 else self.vcc_bottom

    def tie(self, pin, level):
        """Ties a chip pin to a supply: 0 = GND, 1 = +5V."""
        row = pin.points[0][1]
        self.wire(pin, self.vcc(row) if level else self.gnd(row), RED if level else BLACK)

    def text(self):
        if len(self.chips) > 9 or len(self.wires) > 149:
            sys.exit("board over its limits")
        numbers = [len(self.chips)]
        for column, kind in self.chips:
            numbers += [column, kind]
        numbers.append(len(self.wires))
        for w in self.wires:
            numbers += list(w)
        return "".join(f"{n}\n" for n in numbers)


class Chip:
    def __init__(self, board, column, kind):
        self.board = board
        self.column = column
        self.kind = kind
        self.n = PINS_PER_SIDE[kind]

    def pin(self, p):
        """The column strip of pin p, without the hole the pin itself takes."""
        n = self.n
        if p <= n:
            column = self.column + p - 1
            return Holes(f"{KINDS[self.kind]} pin {p}", [(column, r) for r in range(15, 19)])
        column = self.column + 2 * n - p
        return Holes(f"{KINDS[self.kind]} pin {p}", [(column, r) for r in range(10, 6, -1)])


# Fixed contacts.
def AB(bit):
    return (29 - bit, 1)


def DB(bit):
    return (42 - bit, 1)


MW, MR, IW, IR, IA, IT, RY, BQ, BA = [(44 + i, 1) for i in range(9)]


def COLUMN(i):  # keypad COLUMN 1..4
    return (45 + i, 25)


def ROW(i):  # keypad ROW 1..4
    return (59 - i, 25)


def SEGMENT(display, segment):  # display 1..4, segment "a".."h"
    return (4 * (display - 1), 25 + "abcdefgh".index(segment))


def SELECT(display):  # A1..A4
    return (16, 27 + display)


PROBE = (18, 25)


# The example boards.

def ram_test():
    b = Board()
    ram = b.chip("U6264B", 2)
    dec = b.chip("74138", 20)
    address_pins = [10, 9, 8, 7, 6, 5, 4, 3, 25, 24, 21, 23, 2]
    for bit, pin in enumerate(address_pins):
        b.wire(AB(bit), ram.pin(pin), GREEN)
    for bit, pin in enumerate([11, 12, 13, 15, 16, 17, 18, 19]):
        b.wire(DB(bit), ram.pin(pin), BLUE)
    b.wire(MR, ram.pin(22), OLIVE)  # /OE
    b.wire(MW, ram.pin(27), MAROON)  # /WE
    b.tie(ram.pin(26), 1)  # CS2
    # 74138: A13..A15 select one 8 kB block; Y1 (0x2000-0x3FFF) selects the RAM.
    b.wire(AB(13), dec.pin(1), GREEN)
    b.wire(AB(14), dec.pin(2), GREEN)
    b.wire(AB(15), dec.pin(3), GREEN)
    b.tie(dec.pin(4), 0)
    b.tie(dec.pin(5), 0)
    b.tie(dec.pin(6), 1)
    b.wire(dec.pin(14), ram.pin(20), FUCHSIA)  # Y1 -> /CS1
    return b


def output_port():
    b = Board()
    seg = b.chip("74573", 0)
    sel = b.chip("74573", 22)
    nor = b.chip("7402", 42)
    inv = b.chip("7404", 52)
    # Segment latch: D1..D7 from DB0..DB6, Q1..Q7 drive segments a..g of all four displays.
    for i in range(7):
        b.wire(DB(i), seg.pin(2 + i), BLUE)
        for d in range(1, 5):
            b.wire(seg.pin(19 - i), SEGMENT(d, "abcdefg"[i]), TEAL)
    # Select latch: D1..D4 share DB0..DB3 with the segment latch; Q1..Q4 drive A1..A4.
    for i in range(4):
        b.wire(seg.pin(2 + i), sel.pin(2 + i), BLUE)
        b.wire(sel.pin(19 - i), SELECT(i + 1), GRAY)
    b.tie(seg.pin(1), 0)
    b.tie(sel.pin(1), 0)
    # Latch enables: port with A0 = 0 -> segments, A0 = 1 -> selects, only while IW is low.
    b.wire(IW, nor.pin(2), MAROON)
    b.wire(nor.pin(2), nor.pin(5), MAROON)
    b.wire(AB(0), inv.pin(1), GREEN)
    b.wire(inv.pin(1), nor.pin(3), GREEN)   # gate 1: NOR(IW, A0)      -> segments
    b.wire(inv.pin(2), nor.pin(6), GREEN)   # gate 2: NOR(IW, NOT A0)  -> selects
    b.wire(nor.pin(1), seg.pin(11), FUCHSIA)
    b.wire(nor.pin(4), sel.pin(11), FUCHSIA)
    return b


def input_port():
    b = Board()
    buf = b.chip("74125", 2)
    orr = b.chip("7432", 12)
    inv = b.chip("7404", 22)
    # Four switches: the buffer inputs are tied high or low (pattern 1010).
    for data_pin, level in ((2, 0), (5, 1), (9, 0), (12, 1)):
        b.tie(buf.pin(data_pin), level)
    for bit, out_pin in enumerate((3, 6, 8, 11)):
        b.wire(buf.pin(out_pin), DB(bit), BLUE)
    # Enable (active low) = IR OR NOT A5: the port answers at addresses with A5 = 1.
    b.wire(AB(5), inv.pin(1), GREEN)
    b.wire(inv.pin(2), orr.pin(2), GREEN)
    b.wire(IR, orr.pin(1), OLIVE)
    b.wire(orr.pin(3), buf.pin(1), FUCHSIA)
    b.wire(buf.pin(1), buf.pin(4), FUCHSIA)
    b.wire(buf.pin(4), buf.pin(10), FUCHSIA)
    b.wire(buf.pin(10), buf.pin(13), FUCHSIA)
    return b


def keypad_scan():
    b = Board()
    buf = b.chip("74125", 2)
    lat = b.chip("74573", 20)
    inv = b.chip("7404", 42)
    # The address of an INN selects the keypad row: ROW1..ROW4 follow A8..A11.
    for i in range(4):
        b.wire(AB(8 + i), ROW(i + 1), GREEN)
    # COLUMN1..4 are read through the buffer onto DB0..DB3 while IR is low.
    for i, (data_pin, out_pin) in enumerate(((2, 3), (5, 6), (9, 8), (12, 11))):
        b.wire(COLUMN(i + 1), buf.pin(data_pin), TEAL)
        b.wire(buf.pin(out_pin), DB(i), BLUE)
        b.wire(buf.pin(out_pin), lat.pin(2 + i), BLUE)
    b.wire(IR, buf.pin(1), OLIVE)
    b.wire(buf.pin(1), buf.pin(4), OLIVE)
    b.wire(buf.pin(4), buf.pin(10), OLIVE)
    b.wire(buf.pin(10), buf.pin(13), OLIVE)
    # The segment latch takes every I/O write (LE = NOT IW) and lights display 1.
    for i in range(4, 7):
        b.wire(DB(i), lat.pin(2 + i), BLUE)
    for i in range(7):
        b.wire(lat.pin(19 - i), SEGMENT(1, "abcdefg"[i]), TEAL)
    b.tie(lat.pin(1), 0)
    b.wire(IW, inv.pin(1), MAROON)
    b.wire(inv.pin(2), lat.pin(11), FUCHSIA)
    b.wire(SELECT(1), b.gnd_bottom, BLACK)
    return b


def interrupts():
    b = Board()
    enc = b.chip("74148", 2)
    buf = b.chip("74125", 20)
    inv = b.chip("7404", 40)
    # Keypad ROW 1 is tied low, so keys 0..3 pull COLUMN 1..4 low while held.
    b.wire(ROW(1), b.gnd_bottom, BLACK)
    # COLUMN 1..4 -> I7..I4: key 0 gives vector 0, key 3 gives vector 3.
    for i, pin in enumerate((4, 3, 2, 1)):
        b.wire(COLUMN(i + 1), enc.pin(pin), TEAL)
    for pin in (10, 11, 12, 13):
        b.tie(enc.pin(pin), 1)
    b.tie(enc.pin(5), 0)  # EI
    # GS goes low while any input is low; inverted it raises IT.
    b.wire(enc.pin(14), inv.pin(1), FUCHSIA)
    b.wire(inv.pin(2), IT, FUCHSIA)
    # The vector A0..A2 reaches DB0..DB2 only during the acknowledge (IA low).
    for bit, (src, data_pin, out_pin) in enumerate(((9, 2, 3), (7, 5, 6), (6, 9, 8))):
        b.wire(enc.pin(src), buf.pin(data_pin), GRAY)
        b.wire(buf.pin(out_pin), DB(bit), BLUE)
    b.wire(IA, buf.pin(1), OLIVE)
    b.wire(buf.pin(1), buf.pin(4), OLIVE)
    b.wire(buf.pin(4), buf.pin(10), OLIVE)
    return b


def async_bus():
    b = Board()
    ram = b.chip("U6264B", 2)
    sr = b.chip("74164", 20)
    nand = b.chip("7400", 30)
    address_pins = [10, 9, 8, 7, 6, 5, 4, 3, 25, 24, 21, 23, 2]
    for bit, pin in enumerate(address_pins):
        b.wire(AB(bit), ram.pin(pin), GREEN)
    for bit, pin in enumerate([11, 12, 13, 15, 16, 17, 18, 19]):
        b.wire(DB(bit), ram.pin(pin), BLUE)
    b.wire(MR, ram.pin(22), OLIVE)
    b.wire(MW, ram.pin(27), MAROON)
    b.tie(ram.pin(26), 1)
    b.wire(AB(13), ram.pin(20), GREEN)  # RAM at 0x0000-0x1FFF
    # X = NAND(MW, MR) is 1 while a memory command is on the bus. It clocks a 1
    # into the shift register and releases its clear, so QA (RY) answers the
    # command; between commands the register is held clear and RY is 0.
    b.wire(ram.pin(27), nand.pin(1), MAROON)
    b.wire(ram.pin(22), nand.pin(2), OLIVE)
    b.tie(sr.pin(1), 1)
    b.tie(sr.pin(2), 1)
    b.wire(nand.pin(3), sr.pin(8), FUCHSIA)
    b.wire(sr.pin(8), sr.pin(9), FUCHSIA)
    b.wire(sr.pin(3), RY, FUCHSIA)
    return b


def buffers_onto_data_bus(b, outputs, enable):
    """Puts gate outputs onto DB0.. through 74125 buffers enabled by `enable`,
    so that the board drives the data bus only while the CPU reads it."""
    for i in range(0, len(outputs), 4):
        group = outputs[i:i + 4]
        buf = b.chip("74125", b.next_column)
        b.next_column += 8
        enables = [buf.pin(p) for p in (1, 4, 10, 13)[:len(group)]]
        b.wire(enable, enables[0], OLIVE)
        for a, c in zip(enables, enables[1:]):
            b.wire(a, c, OLIVE)
        enable = enables[0]
        for k, source in enumerate(group):
            data_pin, out_pin = ((2, 3), (5, 6), (9, 8), (12, 11))[k]
            b.wire(source, buf.pin(data_pin), GRAY)
            b.wire(buf.pin(out_pin), DB(i + k), BLUE)


def chain(b, first, pins, colour):
    """Wires `first` to each pin in turn, every pin feeding the next."""
    previous = first
    for pin in pins:
        b.wire(previous, pin, colour)
        previous = pin


def gates():
    b = Board()
    parts = ["7400", "7402", "7404", "7408", "7432", "7486"]
    chip = {p: b.chip(p, 8 * i) for i, p in enumerate(parts)}
    b.next_column = 48
    x = [chip["7400"].pin(1), chip["7402"].pin(2), chip["7404"].pin(1), chip["7408"].pin(1),
         chip["7432"].pin(1), chip["7486"].pin(1)]
    y = [chip["7400"].pin(2), chip["7402"].pin(3), chip["7408"].pin(2), chip["7432"].pin(2),
         chip["7486"].pin(2)]
    chain(b, AB(0), x, GREEN)
    chain(b, AB(1), y, GREEN)
    outputs = [chip["7400"].pin(3), chip["7402"].pin(1), chip["7404"].pin(2),
               chip["7408"].pin(3), chip["7432"].pin(3), chip["7486"].pin(3)]
    buffers_onto_data_bus(b, outputs, MR)
    return b


def multiplexers():
    b = Board()
    mux8 = b.chip("74151", 0)
    mux4 = b.chip("74153", 9)
    nand3 = b.chip("7410", 18)
    nand8 = b.chip("7430", 26)
    b.next_column = 34
    # 74151: select C B A = A2 A1 A0; D0..D7 hold the pattern 0x69 (0110 1001).
    b.tie(mux8.pin(7), 0)
    for bit, pin in enumerate((4, 3, 2, 1, 15, 14, 13, 12)):
        b.tie(mux8.pin(pin), (0x69 >> bit) & 1)
    # 74153: select B A = A1 A0; section 1 holds 1001, section 2 holds 0110.
    b.tie(mux4.pin(1), 0)
    b.tie(mux4.pin(15), 0)
    for bit, pin in enumerate((6, 5, 4, 3)):
        b.tie(mux4.pin(pin), (0b1001 >> bit) & 1)
    for bit, pin in enumerate((10, 11, 12, 13)):
        b.tie(mux4.pin(pin), (0b0110 >> bit) & 1)
    # Address decoders: the 7410 goes low for A2 A1 A0 = 111, the 7430 for a
    # low address byte of 0xFF.
    chain(b, AB(0), [mux8.pin(11), mux4.pin(14), nand3.pin(1), nand8.pin(1)], GREEN)
    chain(b, AB(1), [mux8.pin(10), mux4.pin(2), nand3.pin(2), nand8.pin(2)], GREEN)
    chain(b, AB(2), [mux8.pin(9), nand3.pin(13), nand8.pin(3)], GREEN)
    for bit, pin in zip(range(3, 8), (4, 5, 6, 11, 12)):
        b.wire(AB(bit), nand8.pin(pin), GREEN)
    outputs = [mux8.pin(5), mux8.pin(6), mux4.pin(7), mux4.pin(9), nand3.pin(12), nand8.pin(8)]
    buffers_onto_data_bus(b, outputs, MR)
    return b


def empty_board():
    return "0\n0\n"


def main():
    boards = {
        "ram_test": ram_test,
        "output_port": output_port,
        "input_port": input_port,
        "keypad_scan": keypad_scan,
        "interrupts": interrupts,
        "async_bus": async_bus,
        "gates": gates,
        "multiplexers": multiplexers,
    }
    os.makedirs("examples", exist_ok=True)
    for name in ("hello", "echo"):
        with open(os.path.join("examples", name + ".sch"), "w", newline="\n") as f:
            f.write(empty_board())
    for name, make in boards.items():
        board = make()
        with open(os.path.join("examples", name + ".sch"), "w", newline="\n") as f:
            f.write(board.text())
        print(f"{name}.sch: {len(board.chips)} chips, {len(board.wires)} wires")


if __name__ == "__main__":
    main()
