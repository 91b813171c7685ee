/*
 * Describes board edits as reversible steps and applies or reverts them on a Board. Each BoardEdit
 * holds what both directions need: the wire or chip and its list index, both columns or wires of a
 * move, or shared copies of the whole board before and after. BoardHistory keeps the edits and a
 * position: edits before it are done, and edits from it on are undone and can be redone. record
 * drops the redo tail and keeps at most kMaxEdits edits. m_saved is the position whose board
 * matches the scheme file.
 */
#include "editor/board_history.h"

#include "board/chip_catalogue.h"
#include "board/pin_names.h"

#include <utility>

namespace velkor {

namespace {

// A replaced board comes back without a pending wire start: the click that
// began it belonged to the board that was there.
// Its chip revision keeps growing: the chips that come back are not the ones
// the simulation last settled.
void putBoard(Board& board, const Board& from) {
    // `board = from` would copy the stored, older revision, so the current one is kept and raised
    // by one.
    const std::uint64_t revision = board.chipRevision;
    board = from;
    board.wireStartPending = false;
    board.chipRevision = revision + 1;
}

// Puts wire `index` where `to` says, as one removal and one insertion at the
// same list position.
void putWire(Board& board, int index, const Wire& to) {
    // Removing and inserting at the same index keeps the wire order, so the indices held by other
    // recorded edits still point at the same wires.
    removeWire(board, index);
    insertWire(board, index, to);
}

void putChip(Board& board, int index, int column) {
    // An index outside the chip list leaves the board as it is.
    if (index < 0 || index >= board.chipCount()) return;
    // A copy is taken because the removal erases the list entry.
    PlacedChip chip = board.chips[static_cast<std::size_t>(index)];
    removeChip(board, index);
    chip.column = column;
    insertChip(board, index, std::move(chip));
}

std::string wireText(const Wire& w) {
    return "wire from " + contactText(w.end1()) + " to " + contactText(w.end2());
}

std::string chipText(int kind, int column) {
    // An unknown kind is named "chip", e.g. "chip at column 7".
    const std::string name = isKnownKind(kind) ? chipKind(kind).label : "chip";
    return name + " at column " + std::to_string(column);
}

void apply(const BoardEdit& e, Board& board) {
    switch (e.kind) {
    case BoardEdit::Kind::AddWire: insertWire(board, e.index, e.wire); break;
    case BoardEdit::Kind::RemoveWire: removeWire(board, e.index); break;
    case BoardEdit::Kind::PlaceChip: insertChip(board, e.index, e.chip); break;
    case BoardEdit::Kind::RemoveChip: removeChip(board, e.index); break;
    case BoardEdit::Kind::ReplaceBoard: putBoard(board, *e.after); break;
    case BoardEdit::Kind::MoveWire: putWire(board, e.index, e.movedWire); break;
    // A move only changes the column; kind and everything else of the chip stay.
    case BoardEdit::Kind::MoveChip: putChip(board, e.index, e.toColumn); break;
    }
}

void revert(const BoardEdit& e, Board& board) {
    switch (e.kind) {
    case BoardEdit::Kind::AddWire: removeWire(board, e.index); break;
    case BoardEdit::Kind::RemoveWire: insertWire(board, e.index, e.wire); break;
    case BoardEdit::Kind::PlaceChip: removeChip(board, e.index); break;
    case BoardEdit::Kind::RemoveChip: insertChip(board, e.index, e.chip); break;
    case BoardEdit::Kind::ReplaceBoard: putBoard(board, *e.before); break;
    // Reverting a move puts the wire as it was before, e.wire, back at the same index.
    case BoardEdit::Kind::MoveWire: putWire(board, e.index, e.wire); break;
    case BoardEdit::Kind::MoveChip: putChip(board, e.index, e.fromColumn); break;
    }
}

} // namespace

std::string contactText(GridPoint p) {
    const int fixed = fixedContactAt(p);
    // Fixed contacts go by their label; any other point is written as "(column,row)", e.g.
    // "(12,5)".
    if (fixed >= 0) return fixedContactName(fixed).label;
    return "(" + std::to_string(p.column) + "," + std::to_string(p.row) + ")";
}

BoardEdit BoardEdit::addWire(int index, const Wire& wire) {
    BoardEdit e;
    e.kind = Kind::AddWire;
    e.index = index;
    e.wire = wire;
    e.description = wireText(wire);
    return e;
}

BoardEdit BoardEdit::removeWire(int index, const Wire& wire) {
    // Same fields as an add, with the description prefixed, e.g. "removal of wire from (3,4) to
    // (12,5)".
    BoardEdit e = addWire(index, wire);
    e.kind = Kind::RemoveWire;
    e.description = "removal of " + e.description;
    return e;
}

BoardEdit BoardEdit::placeChip(int index, PlacedChip chip) {
    BoardEdit e;
    e.kind = Kind::PlaceChip;
    e.index = index;
    e.description = chipText(chip.kind, chip.column);
    e.chip = std::move(chip);
    return e;
}

BoardEdit BoardEdit::removeChip(int index, PlacedChip chip) {
    BoardEdit e = placeChip(index, std::move(chip));
    e.kind = Kind::RemoveChip;
    e.description = "removal of " + e.description;
    return e;
}

BoardEdit BoardEdit::moveWire(int index, const Wire& from, const Wire& to) {
    BoardEdit e;
    e.kind = Kind::MoveWire;
    e.index = index;
    e.wire = from;
    e.movedWire = to;
    // E.g. "move of wire from (3,4) to (12,5) to (3,4)-(13,5)".
    e.description = "move of " + wireText(from) + " to " + contactText(to.end1()) + "-" +
                    contactText(to.end2());
    return e;
}

BoardEdit BoardEdit::moveChip(int index, int kind, int fromColumn, int toColumn) {
    BoardEdit e;
    e.kind = Kind::MoveChip;
    e.index = index;
    e.fromColumn = fromColumn;
    e.toColumn = toColumn;
    e.description =
        "move of " + chipText(kind, fromColumn) + " to column " + std::to_string(toColumn);
    return e;
}

BoardEdit BoardEdit::replaceBoard(Board before, Board after, std::string description) {
    BoardEdit e;
    e.kind = Kind::ReplaceBoard;
    // The boards are held through pointers to const, so copies of the edit share them rather than
    // copying two whole boards.
    e.before = std::make_shared<const Board>(std::move(before));
    e.after = std::make_shared<const Board>(std::move(after));
    e.description = std::move(description);
    return e;
}

void BoardHistory::record(BoardEdit edit) {
    // Recording after undos discards the edits that could have been redone.
    m_edits.erase(m_edits.begin() + static_cast<std::ptrdiff_t>(m_position), m_edits.end());
    // A saved position past the current one lay in the discarded tail. A saved position equal to
    // the current one stays valid.
    if (m_saved && *m_saved > m_position) m_saved.reset(); // that state can no longer be reached
    m_edits.push_back(std::move(edit));
    ++m_position;
    // The oldest edit is dropped and every position shifts down by one. A saved position 0 is
    // lost, since the board before the dropped edit can no longer be reached.
    if (m_edits.size() > kMaxEdits) {
        m_edits.pop_front();
        --m_position;
        if (m_saved) m_saved = *m_saved == 0 ? std::optional<std::size_t>() : *m_saved - 1;
    }
}

void BoardHistory::perform(BoardEdit edit, Board& board) {
    // The edit is applied to the board before it is recorded.
    apply(edit, board);
    record(std::move(edit));
}

bool BoardHistory::undo(Board& board) {
    if (!canUndo()) return false;
    // The edit just before the position is reverted, and the position moves back onto it.
    revert(m_edits[--m_position], board);
    return true;
}

bool BoardHistory::redo(Board& board) {
    if (!canRedo()) return false;
    // The edit at the position is applied again, and the position moves past it.
    apply(m_edits[m_position++], board);
    return true;
}

std::string BoardHistory::undoDescription() const {
    // Empty when there is nothing to undo.
    return canUndo() ? m_edits[m_position - 1].description : std::string();
}

void BoardHistory::clear() {
    m_edits.clear();
    m_position = 0;
    // After clearing, the current board counts as the saved one, at position 0.
    m_saved = 0;
}

} // namespace velkor
