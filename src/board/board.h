#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velkor {

/// Size of the contact grid: columns 0..62 grow to the right, rows 0..32 grow down.
inline constexpr int kGridColumns = 63;
inline constexpr int kGridRows = 33;
/// Most chips and wires a board holds (the scheme file accepts up to these).
inline constexpr int kMaxChips = 9;
inline constexpr int kMaxWires = 150;
/// Most pins of any package (the 28-pin U6264B); pin arrays are this long.
inline constexpr int kMaxPins = 28;
/// Bytes of the store of a U6264B static RAM.
inline constexpr int kRamSize = 8192;
inline constexpr int kHoleCount = 830;
inline constexpr int kFixedContactCount = 94;

/// A contact position on the board grid.
struct GridPoint {
    int column = 0;
    int row = 0;

    bool operator==(const GridPoint&) const = default;
};

/// True when the point lies on the 63 x 33 grid.
constexpr bool onGrid(GridPoint p) {
    return p.column >= 0 && p.column < kGridColumns && p.row >= 0 && p.row < kGridRows;
}

/// Index ranges of the fixed contacts (see FixedContacts).
namespace contact {
inline constexpr int kAddress = 0;    ///< 16 contacts, index i carries address bit 15 - i
inline constexpr int kData = 16;      ///< 8 contacts, index 16 + i carries data bit 7 - i
inline constexpr int kControl = 24;   ///< 9 contacts MW, MR, IW, IR, IA, IT, RY, BQ, BA
inline constexpr int kIT = 29;        ///< interrupt request, read by the CPU
inline constexpr int kRY = 30;        ///< ready, read by the CPU
inline constexpr int kBQ = 31;        ///< bus request, reported to the CPU
inline constexpr int kBA = 32;        ///< bus acknowledge, reported to the CPU
inline constexpr int kGnd = 33;       ///< 12 GND contacts, 33..44
inline constexpr int kGndCount = 12;  ///< number of GND contacts
inline constexpr int kVcc = 45;       ///< 4 +5V contacts, 45..48
inline constexpr int kVccCount = 4;   ///< number of +5V contacts
inline constexpr int kKeyColumn = 49; ///< keyboard COLUMN 1..4, left to right
inline constexpr int kKeyRow = 53;    ///< keyboard ROW lines; 53 is ROW 4 .. 56 is ROW 1
inline constexpr int kSegment = 57;   ///< 4 displays x 8 segments a..h, 57..88
inline constexpr int kSelect = 89;    ///< display select A1..A4, 89..92
inline constexpr int kProbe = 93;     ///< the logic probe input
} // namespace contact

namespace detail {
constexpr std::array<GridPoint, kHoleCount> makeBreadboardHoles() {
    std::array<GridPoint, kHoleCount> holes{};
    constexpr int railRows[4] = {3, 4, 21, 22};
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 10; ++g)
            for (int k = 0; k < 5; ++k)
                holes[static_cast<std::size_t>(50 * r + 5 * g + k)] = {6 * g + k + 2, railRows[r]};
    for (int c = 0; c < kGridColumns; ++c)
        for (int k = 0; k < 5; ++k) {
            holes[static_cast<std::size_t>(200 + 5 * c + k)] = {c, 7 + k};
            holes[static_cast<std::size_t>(515 + 5 * c + k)] = {c, 14 + k};
        }
    return holes;
}

constexpr std::array<GridPoint, kFixedContactCount> makeFixedContacts() {
    std::array<GridPoint, kFixedContactCount> fc{};
    std::size_t n = 0;
    auto add = [&](int column, int row) { fc[n++] = {column, row}; };
    for (int c = 14; c <= 29; ++c)
        add(c, 1); // address header
    for (int c = 35; c <= 42; ++c)
        add(c, 1); // data header
    for (int c = 44; c <= 52; ++c)
        add(c, 1);                                // control header
    add(6, 1), add(7, 1), add(55, 1), add(56, 1); // GND
    for (int c = 55; c <= 58; ++c)
        add(c, 24); // GND
    for (int r = 28; r <= 31; ++r)
        add(15, r);                                     // GND
    add(15, 25), add(16, 25), add(52, 25), add(53, 25); // +5V
    for (int c = 46; c <= 49; ++c)
        add(c, 25); // keyboard columns
    for (int c = 55; c <= 58; ++c)
        add(c, 25); // keyboard rows
    for (int d = 0; d < 4; ++d)
        for (int r = 25; r <= 32; ++r)
            add(4 * d, r); // display segments
    for (int r = 28; r <= 31; ++r)
        add(16, r); // display selects
    add(18, 25);    // probe
    return fc;
}
} // namespace detail

/// The 830 breadboard holes: rails (rows 3, 4, 21, 22; 50 each) then the upper
/// strips (rows 7-11) and lower strips (rows 14-18), five holes per column.
inline constexpr std::array<GridPoint, kHoleCount> BreadboardHoles = detail::makeBreadboardHoles();
/// The 94 fixed contacts of the headers, supplies, keyboard, displays and probe.
inline constexpr std::array<GridPoint, kFixedContactCount> FixedContacts =
    detail::makeFixedContacts();

/// True for the four rail rows, where all 50 holes of a row are one conductor.
constexpr bool isRailRow(int row) {
    return row == 3 || row == 4 || row == 21 || row == 22;
}
/// True when a breadboard hole is at this point.
constexpr bool isBreadboardHole(GridPoint p) {
    if (!onGrid(p)) return false;
    if (isRailRow(p.row)) return p.column >= 2 && p.column <= 60 && (p.column - 2) % 6 != 5;
    return (p.row >= 7 && p.row <= 11) || (p.row >= 14 && p.row <= 18);
}
/// Index into FixedContacts of the contact at this point, or -1.
int fixedContactAt(GridPoint p);

/// Per grid position: 0 = a free contact, 1 = no free contact (no contact
/// there, or taken by a wire end or a chip pin).
struct OccupancyGrid {
    std::array<std::array<int, kGridRows>, kGridColumns> cells{};

    /// The cell of an on-grid point.
    int& at(GridPoint p) {
        return cells[static_cast<std::size_t>(p.column)][static_cast<std::size_t>(p.row)];
    }
    int at(GridPoint p) const {
        return cells[static_cast<std::size_t>(p.column)][static_cast<std::size_t>(p.row)];
    }
    /// True when the point is on the grid and its contact is free.
    bool isFree(GridPoint p) const { return onGrid(p) && at(p) == 0; }
};

/// One chip plugged into the board.
struct PlacedChip {
    int column = 0; ///< leftmost column the chip occupies
    int kind = 0;   ///< ChipKind number 0..15
    /// Internal register of a clocked chip (74164: bits 0-7 outputs, bit 8 clock
    /// was high; 74573: latched byte). 0 when placed or loaded; never saved.
    int state = 0;
    /// The 8192-byte store of a U6264B (zero-filled when the chip is placed);
    /// empty for every other kind. Lives as long as the chip.
    std::vector<std::uint8_t> chipRam;
    /// U6264B: address of the most recent write into the store (a write cycle
    /// or an edit), -1 before the first. Not saved.
    int lastWrite = -1;
};

/// One wire between two contacts; the colour has no electrical meaning.
struct Wire {
    int column1 = 0;
    int row1 = 0;
    int column2 = 0;
    int row2 = 0;
    int color = 0; ///< red + 256 * green + 65536 * blue

    GridPoint end1() const { return {column1, row1}; }
    GridPoint end2() const { return {column2, row2}; }

    bool operator==(const Wire&) const = default;
};

/// The editable breadboard: chips and wires in their list order, and which
/// contacts are taken. The editor and the scheme loader own its contents; the
/// simulation compiles it into nets (buildNets) and reads chips' state and RAM.
///
/// The operations below keep the occupancy grid and the limits consistent. A
/// scheme loader may also fill `chips` and `wires` directly (overlapping chips,
/// repeated wire ends, ends on positions without a contact); the net builder and
/// the simulation accept any contents without reading outside their tables.
struct Board {
    std::vector<PlacedChip> chips; ///< placement order; chipCount = chips.size()
    std::vector<Wire> wires;       ///< creation order; wireCount = wires.size()
    OccupancyGrid occupancy;
    /// Editor state that clearBoard also resets: the pending first click of a
    /// wire, and whether the board was edited since it was cleared, loaded or saved.
    bool wireStartPending = false;
    GridPoint wireStart{};
    int schemeChanged = 0;
    /// Grows with every chip placed or removed and every clearBoard, so the
    /// simulation can tell a new chip from the one that held its slot before.
    std::uint64_t chipRevision = 0;

    int chipCount() const { return static_cast<int>(chips.size()); }
    int wireCount() const { return static_cast<int>(wires.size()); }
};

/// Empties the board: no chips (stores released), no wires, every contact free
/// and every other grid position blocked, no pending wire start, schemeChanged 0.
void clearBoard(Board& board);
/// Re-initialises only the occupancy grid as clearBoard does.
void resetOccupancy(OccupancyGrid& grid);

/// Where pin `pin` (1..2n) of a chip of `kind` at `column` sits: pins 1..n along
/// row 14 left to right, pins n+1..2n along row 11 right to left. Returns
/// {-1, -1} for a pin the package does not have.
GridPoint pinPosition(int kind, int column, int pin);
/// The same for a placed chip.
inline GridPoint pinPosition(const PlacedChip& chip, int pin) {
    return pinPosition(chip.kind, chip.column, pin);
}

/// True when a chip of `kind` fits at `column`: a known kind, the package
/// inside the grid, all 2n pin cells free, and fewer than kMaxChips chips.
bool canPlaceChip(const Board& board, int kind, int column);
/// Appends a chip (state 0, a zeroed store for a U6264B) and takes its pin
/// cells. Returns 0, or 1 when canPlaceChip refuses (nothing changes).
int placeChip(Board& board, int kind, int column);
/// Removes chip `index`: frees its pin cells, releases its store; later chips
/// move down one slot keeping their state and RAM. Out-of-range index: no-op.
void removeChip(Board& board, int index);

/// Puts `chip` (with its state and store) back at list position `index`
/// (clamped to the list), taking its pin cells; later chips move up one slot.
/// For undoing a removal: the chip is not checked against the limits.
void insertChip(Board& board, int index, PlacedChip chip);

/// True when a wire may be added: two distinct free contacts and fewer than
/// kMaxWires wires. (The mouse editor stops one earlier, at 149.)
bool canAddWire(const Board& board, GridPoint end1, GridPoint end2);
/// Appends a wire and takes both end cells. Returns 0, or 1 when refused.
int addWire(Board& board, GridPoint end1, GridPoint end2, int color);
/// Removes wire `index`, freeing both end cells (only cells of real contacts);
/// later wires move down. Out-of-range index: no-op.
void removeWire(Board& board, int index);

/// Puts `wire` back at list position `index` (clamped to the list), taking its
/// end cells; later wires move up. For undoing a removal: not checked.
void insertWire(Board& board, int index, const Wire& wire);

/// The nine wire colours, in palette order: red, black, blue, olive, fuchsia,
/// teal, gray, green, maroon.
inline constexpr std::array<int, 9> kWireColors = {255,     0,       16711680, 32896, 16711935,
                                                   8421376, 8421504, 32768,    128};

} // namespace velkor
