/*
 * Turns mouse clicks and drags on the board picture into board edits. A left click with a wire
 * tool picks two free contacts and adds a wire, a right click removes the wire or chip under it,
 * other clicks place a chip, and a press and release pair (beginMove, endMove) moves a wire, a
 * wire end or a chip. Each change goes into m_history, either recorded after it is applied or
 * applied and recorded through perform; each change sets schemeChanged, while undo and redo
 * recompute it from the saved position. Pixels become offsets from (345, 268), with a contact at
 * every multiple of 10. Refusals store a notice and frame a contact that the next dropRefusal
 * erases.
 */
#include "board/chip_catalogue.h"
#include "board/drawing_surface.h"
#include "board/pin_names.h"
#include "editor/board_editor.h"
#include "editor/board_geometry.h"

#include <algorithm>
#include <utility>

namespace velkor {

using namespace geometry;

namespace {

/// The mouse editor refuses the 150th wire (a scheme file may hold 150).
constexpr int kMouseWireLimit = 149;

/// Offsets of a click from the corner of the contact field.
struct FieldOffset {
    int dx, dy;
};
// A click at (400, 300) gives the offsets (55, 32).
FieldOffset fieldOffset(int x, int y) {
    return {x - 345, y - 268};
}
// The bounds are strict, so the offsets run from 1 to 629 across and from 1 to 329 down.
bool inContactField(int x, int y) {
    return x > 345 && x < 975 && y > 268 && y < 598;
}

/// Whether a right click at offsets (dx, dy) lands on the wire. A sloped wire
/// is hit within two pixels above or below its line; the slope and the
/// expected offset are computed in single precision.
bool wireHit(const Wire& w, int dx, int dy) {
    // The horizontal span gets one pixel of slack on the right: a wire between columns 3 and 7 is
    // hit for dx from 30 to 71.
    if (dx < 10 * std::min(w.column1, w.column2) || dx > 10 * std::max(w.column1, w.column2) + 1)
        return false;
    // A vertical wire has no slope; only its row span counts, with no slack.
    if (w.column1 == w.column2)
        return dy >= 10 * std::min(w.row1, w.row2) && dy <= 10 * std::max(w.row1, w.row2);
    // Wire from (0,0) to (10,5): m is 0.5, dx 21 gives g = 1 + 0.5 * 20 = 11, so dy 13 hits
    // (difference 2) and dy 14 misses (3). The cast truncates toward zero, so a dy less than 3
    // pixels from g counts.
    const float m = static_cast<float>(w.row2 - w.row1) / static_cast<float>(w.column2 - w.column1);
    const float g =
        static_cast<float>(10 * w.row1 + 1) + m * static_cast<float>(dx - 10 * w.column1 - 1);
    const int difference = static_cast<int>(static_cast<float>(dy) - g);
    return difference >= -2 && difference <= 2;
}

/// Why a contact cannot take a wire end: "a wire ends there", "pin 3 of the
/// 7400 at column 12 is there"; empty for a free contact or a point with none.
std::string takenBy(const Board& board, GridPoint p) {
    // A point that is neither a breadboard hole nor a fixed contact never has an occupant.
    if (!isBreadboardHole(p) && fixedContactAt(p) < 0) return {};
    if (board.occupancy.at(p) == 0) return {};
    // Wire ends are reported before chip pins; the first match in list order names the occupant.
    for (const Wire& w : board.wires)
        if (w.end1() == p || w.end2() == p) return "a wire ends there";
    for (const PlacedChip& chip : board.chips)
        for (int pin = 1; pin <= 2 * pinsPerSide(chip.kind); ++pin)
            if (pinPosition(chip, pin) == p)
                return "pin " + std::to_string(pin) + " of the " + chipKind(chip.kind).label +
                       " at column " + std::to_string(chip.column) + " is there";
    // Occupied, yet no wire end or pin is found there.
    return "it is in use";
}

// Callers use this only after checking that takenBy is not empty.
std::string takenText(const Board& board, GridPoint p) {
    return "Contact " + contactText(p) + " is taken: " + takenBy(board, p);
}

} // namespace

// dropRefusal runs first, so the last notice and frame are gone before any new refusal. A left
// click without a wire tool, and any other button, goes to chipClick, which ignores tools that are
// not chips.
void BoardEditor::FormMouseDown(MouseButton button, int x, int y, const EditorTool& tool,
                                bool runActive) {
    if (runActive) return;
    dropRefusal();
    if (button == MouseButton::Left && tool.isWire())
        wireClick(x, y, tool.value);
    else if (button == MouseButton::Right)
        deleteClick(x, y);
    else
        chipClick(x, y, tool);
}

// The pending start was painted in the wire colour; painting kContact over it shows the contact as
// free again.
void BoardEditor::cancelPendingWire() {
    Board& board = m_simulation.board();
    if (!board.wireStartPending) return;
    board.wireStartPending = false;
    fillBox(m_surface, contactSquare(board.wireStart), kContact);
}

std::optional<GridPoint> BoardEditor::contactAt(int x, int y) const {
    if (!inContactField(x, y)) return std::nullopt;
    const auto [dx, dy] = fieldOffset(x, y);
    // Only the 5 by 5 square at each contact counts: dx 54 is column 5, dx 55 is between columns.
    if (dx % 10 >= 5 || dy % 10 >= 5) return std::nullopt; // between contacts
    return GridPoint{dx / 10, dy / 10};
}

void BoardEditor::wireClick(int x, int y, int colour) {
    Board& board = m_simulation.board();
    // A click outside the field drops a started wire.
    if (!inContactField(x, y)) {
        cancelPendingWire();
        return;
    }
    const auto contact = contactAt(x, y);
    if (!contact) return;
    // When the point is neither a hole nor a fixed contact, takenBy is empty and the click is
    // ignored silently.
    if (board.occupancy.at(*contact) != 0) {
        // Refused, but said so; a pending start stays for the next click.
        if (!takenBy(board, *contact).empty()) refuse(*contact, takenText(board, *contact));
        return;
    }
    const GridPoint here = *contact;

    // Both clicks paint their contact in the wire colour before the wire is drawn.
    fillBox(m_surface, contactSquare(here), colour);
    if (!board.wireStartPending) {
        board.wireStartPending = true;
        board.wireStart = here;
        return;
    }
    // A second click on the start contact is ignored and the start stays pending.
    if (here == board.wireStart) return;

    board.wireStartPending = false;
    board.schemeChanged = 1;
    // The start is used up from here. With 149 wires already on the board, nothing more is added.
    if (board.wireCount() >= kMouseWireLimit) return;

    // A nonzero result means addWire refused the wire, so nothing is recorded. On success the
    // record takes the last wire as the one just added.
    if (addWire(board, board.wireStart, here, colour) != 0) return;
    m_history.record(BoardEdit::addWire(board.wireCount() - 1, board.wires.back()));
    // Only the new line is drawn, 2 pixels wide, instead of redrawing the board.
    const Pixel a = wireEndPoint(board.wireStart);
    const Pixel b = wireEndPoint(here);
    m_surface.setPenColor(colour);
    m_surface.setPenWidth(2);
    m_surface.moveTo(a.x, a.y);
    m_surface.lineTo(b.x, b.y);
    m_surface.setPenWidth(1);
}

// A removal cannot be painted over in place, so the whole board is redrawn.
void BoardEditor::afterRemoval() {
    cancelPendingWire();
    drawBoard();
    m_simulation.board().schemeChanged = 1;
}

// The first wire in list order that is hit wins, so overlapping wires are taken by index.
std::optional<int> BoardEditor::wireUnder(int x, int y) const {
    if (!inContactField(x, y)) return std::nullopt;
    const auto [dx, dy] = fieldOffset(x, y);
    const Board& board = m_simulation.board();
    for (int i = 0; i < board.wireCount(); ++i)
        if (wireHit(board.wires[static_cast<std::size_t>(i)], dx, dy)) return i;
    return std::nullopt;
}

void BoardEditor::deleteClick(int x, int y) {
    Board& board = m_simulation.board();
    if (!inContactField(x, y)) return;
    const auto [dx, dy] = fieldOffset(x, y);

    // A wire under the pointer is removed in preference to a chip.
    if (const auto i = wireUnder(x, y)) {
        // The edit is recorded before removeWire, while the wire is still at index i.
        m_history.record(BoardEdit::removeWire(*i, board.wires[static_cast<std::size_t>(*i)]));
        removeWire(board, *i);
        afterRemoval();
        return;
    }

    // Chips are hit only in the band from dy 114 to 139.
    if (dy < 114 || dy > 139) return; // outside the chip band
    for (int i = 0; i < board.chipCount(); ++i) {
        const PlacedChip& chip = board.chips[static_cast<std::size_t>(i)];
        const int n = pinsPerSide(chip.kind);
        // The hit span runs from 3 pixels left of the first pin to 2 pixels short of column + n: a
        // chip at column 12 with 7 pins a side spans dx 117 to 188.
        if (dx >= 10 * chip.column - 3 && dx <= 10 * (chip.column + n) - 2) {
            m_history.record(BoardEdit::removeChip(i, chip)); // keeps its state and RAM
            removeChip(board, i);
            afterRemoval();
            return;
        }
    }
}

void BoardEditor::chipClick(int x, int y, const EditorTool& tool) {
    if (tool.type != EditorTool::Type::Chip) return;
    // Chips are placed from a narrower band, y 383 to 406, which is dy 115 to 138; the column is
    // dx / 10.
    if (!(x > 345 && x < 975 && y > 382 && y < 407)) return;
    Board& board = m_simulation.board();
    if (placeChip(board, tool.value, fieldOffset(x, y).dx / 10) != 0) return; // does not fit
    m_history.record(BoardEdit::placeChip(board.chipCount() - 1, board.chips.back()));
    drawBoard();
    board.schemeChanged = 1;
}

// ------------------------------------------------------------------ refusals

void BoardEditor::refuse(std::optional<GridPoint> contact, std::string text) {
    // Only one notice is kept; a new refusal replaces the text.
    m_notice = std::move(text);
    if (contact) markContact(*contact);
}

void BoardEditor::markContact(GridPoint p) {
    // A frame around the contact in NotXor mode: visible on any colour, and
    // painted again it leaves the picture as it was.
    const Box b = contactSquare(p);
    m_surface.setPenMode(PenMode::NotXor);
    m_surface.setPenColor(kContact);
    m_surface.setPenWidth(1);
    m_surface.moveTo(b.left - 3, b.top - 3);
    m_surface.lineTo(b.right + 2, b.top - 3);
    m_surface.lineTo(b.right + 2, b.bottom + 2);
    m_surface.lineTo(b.left - 3, b.bottom + 2);
    m_surface.lineTo(b.left - 3, b.top - 3);
    m_surface.setPenMode(PenMode::Copy);
    // The mark toggles whatever p is: the first call stores the contact and the erasing call
    // clears it. So each mark must be erased before the next one, which holds because
    // FormMouseDown and beginMove call dropRefusal first.
    m_refusedMark = m_refusedMark ? std::nullopt : std::optional<GridPoint>(p);
}

void BoardEditor::dropRefusal() {
    m_notice.clear();
    if (m_refusedMark) markContact(*m_refusedMark);
}

// ------------------------------------------------------------------ moving

bool BoardEditor::beginMove(int x, int y, bool runActive) {
    // A grab left over from an unfinished drag is dropped even when a run refuses the move.
    m_grab.reset();
    if (runActive) return false;
    dropRefusal();
    cancelPendingWire();
    if (!inContactField(x, y)) return false;
    const Board& board = m_simulation.board();
    const auto [dx, dy] = fieldOffset(x, y);
    // The truncated cell is the drag origin even between contacts; endMove measures the shift from
    // it.
    const GridPoint at{dx / 10, dy / 10};
    // Grab priority is a wire end on a contact's square first, then a chip in its band, then any
    // wire body.
    if (const auto contact = contactAt(x, y)) {
        for (int i = 0; i < board.wireCount(); ++i) {
            const Wire& w = board.wires[static_cast<std::size_t>(i)];
            if (w.end1() == *contact) m_grab = Grab{Grab::What::WireEnd1, i, at};
            if (w.end2() == *contact) m_grab = Grab{Grab::What::WireEnd2, i, at};
            if (m_grab) return true;
        }
    }
    if (dy >= 114 && dy <= 139) {
        for (int i = 0; i < board.chipCount(); ++i) {
            const PlacedChip& chip = board.chips[static_cast<std::size_t>(i)];
            if (dx >= 10 * chip.column - 3 &&
                dx <= 10 * (chip.column + pinsPerSide(chip.kind)) - 2) {
                m_grab = Grab{Grab::What::Chip, i, at};
                return true;
            }
        }
    }
    if (const auto i = wireUnder(x, y)) m_grab = Grab{Grab::What::Wire, *i, at};
    return m_grab.has_value();
}

void BoardEditor::endMove(int x, int y) {
    if (!m_grab) return;
    const Grab grab = *m_grab;
    m_grab.reset();
    Board& board = m_simulation.board();
    const auto [dx, dy] = fieldOffset(x, y);
    // Pressing at dx 123 (column 12) and releasing at dx 158 (column 15) gives columns = 3.
    const int columns = dx / 10 - grab.from.column;
    const int rows = dy / 10 - grab.from.row;
    // An undo between the mouse-down and the mouse-up may have taken it away.
    const int count = grab.what == Grab::What::Chip ? board.chipCount() : board.wireCount();
    if (grab.index >= count) return;

    if (grab.what == Grab::What::Chip) {
        const PlacedChip& chip = board.chips[static_cast<std::size_t>(grab.index)];
        const int column = chip.column + columns;
        // Chips move only along the row; any vertical shift is ignored.
        if (columns == 0) return;
        // The test runs on a copy without the chip, so its own pins do not block the new column.
        Board without = board;
        removeChip(without, grab.index);
        if (!canPlaceChip(without, chip.kind, column)) {
            refuse(std::nullopt, std::string("The ") + chipKind(chip.kind).label +
                                     " cannot go to column " + std::to_string(column) +
                                     ": its pins need free contacts on the board");
            return;
        }
        moveChipTo(grab.index, column);
        return;
    }

    const Wire& wire = board.wires[static_cast<std::size_t>(grab.index)];
    Wire to = wire;
    // A whole wire is shifted by the same columns and rows at both ends.
    if (grab.what == Grab::What::Wire) {
        if (columns == 0 && rows == 0) return;
        to.column1 += columns, to.column2 += columns;
        to.row1 += rows, to.row2 += rows;
    } else {
        // A dragged end must land on a contact's hot square.
        const auto contact = inContactField(x, y) ? contactAt(x, y) : std::nullopt;
        if (!contact) {
            refuse(std::nullopt, "A wire end goes on a contact");
            return;
        }
        (grab.what == Grab::What::WireEnd1 ? to.column1 : to.column2) = contact->column;
        (grab.what == Grab::What::WireEnd1 ? to.row1 : to.row2) = contact->row;
        if (to == wire) return;
    }
    // The copy without the wire lets an end stay on a contact that the wire itself holds.
    Board without = board;
    removeWire(without, grab.index);
    if (!canAddWire(without, to.end1(), to.end2())) {
        // The first end that has an occupant is named and framed; otherwise a general reason is
        // given.
        for (const GridPoint end : {to.end1(), to.end2()})
            if (onGrid(end) && !takenBy(without, end).empty()) {
                refuse(end, takenText(without, end));
                return;
            }
        refuse(std::nullopt, to.end1() == to.end2() ? "A wire needs two different contacts"
                                                    : "There is no contact for the wire there");
        return;
    }
    moveWireTo(grab.index, to);
}

// perform both applies the move and records it, so undo can shift the chip back to its old column.
void BoardEditor::moveChipTo(int index, int column) {
    Board& board = m_simulation.board();
    const PlacedChip& chip = board.chips[static_cast<std::size_t>(index)];
    m_history.perform(BoardEdit::moveChip(index, chip.kind, chip.column, column), board);
    board.schemeChanged = 1;
    drawBoard();
}

void BoardEditor::moveWireTo(int index, const Wire& to) {
    Board& board = m_simulation.board();
    m_history.perform(BoardEdit::moveWire(index, board.wires[static_cast<std::size_t>(index)], to),
                      board);
    board.schemeChanged = 1;
    drawBoard();
}

bool BoardEditor::clearBoardEdit(bool runActive) {
    Board& board = m_simulation.board();
    // With no chips and no wires there is nothing to clear, and nothing is recorded.
    if (runActive || (board.chips.empty() && board.wires.empty())) return false;
    dropRefusal();
    cancelPendingWire();
    m_grab.reset();
    Board cleared;
    clearBoard(cleared);
    // The edit holds copies of the old and the cleared board, so undo restores chips with their
    // state.
    m_history.perform(BoardEdit::replaceBoard(board, cleared, "clear board"), board);
    board.schemeChanged = 1;
    drawBoard();
    return true;
}

bool BoardEditor::undoBoardEdit(bool runActive) {
    if (runActive) return false;
    cancelPendingWire();
    // A false result means there was nothing to undo, and the board is not redrawn.
    if (!m_history.undo(m_simulation.board())) return false;
    afterHistoryStep();
    return true;
}

bool BoardEditor::redoBoardEdit(bool runActive) {
    if (runActive) return false;
    cancelPendingWire();
    // A false result means there was nothing to redo, and the board is not redrawn.
    if (!m_history.redo(m_simulation.board())) return false;
    afterHistoryStep();
    return true;
}

void BoardEditor::afterHistoryStep() {
    // A grab index may point at a different item after the step, so any grab is dropped.
    m_grab.reset();
    // Like any edit, this leaves the nets stale until the next Run or Step.
    m_simulation.board().schemeChanged = m_history.atSavedState() ? 0 : 1;
    drawBoard();
}

} // namespace velkor
