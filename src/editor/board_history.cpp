#include "editor/board_history.h"

#include <utility>

namespace velkor {

namespace {

// A replaced board comes back without a pending wire start: the click that
// began it belonged to the board that was there.
// Its chip revision keeps growing: the chips that come back are not the ones
// the simulation last settled.
void putBoard(Board& board, const Board& from) {
    const std::uint64_t revision = board.chipRevision;
    board = from;
    board.wireStartPending = false;
    board.chipRevision = revision + 1;
}

void apply(const BoardEdit& e, Board& board) {
    switch (e.kind) {
    case BoardEdit::Kind::AddWire: insertWire(board, e.index, e.wire); break;
    case BoardEdit::Kind::RemoveWire: removeWire(board, e.index); break;
    case BoardEdit::Kind::PlaceChip: insertChip(board, e.index, e.chip); break;
    case BoardEdit::Kind::RemoveChip: removeChip(board, e.index); break;
    case BoardEdit::Kind::ReplaceBoard: putBoard(board, *e.after); break;
    }
}

void revert(const BoardEdit& e, Board& board) {
    switch (e.kind) {
    case BoardEdit::Kind::AddWire: removeWire(board, e.index); break;
    case BoardEdit::Kind::RemoveWire: insertWire(board, e.index, e.wire); break;
    case BoardEdit::Kind::PlaceChip: removeChip(board, e.index); break;
    case BoardEdit::Kind::RemoveChip: insertChip(board, e.index, e.chip); break;
    case BoardEdit::Kind::ReplaceBoard: putBoard(board, *e.before); break;
    }
}

} // namespace

BoardEdit BoardEdit::addWire(int index, const Wire& wire) {
    BoardEdit e;
    e.kind = Kind::AddWire;
    e.index = index;
    e.wire = wire;
    return e;
}

BoardEdit BoardEdit::removeWire(int index, const Wire& wire) {
    BoardEdit e = addWire(index, wire);
    e.kind = Kind::RemoveWire;
    return e;
}

BoardEdit BoardEdit::placeChip(int index, PlacedChip chip) {
    BoardEdit e;
    e.kind = Kind::PlaceChip;
    e.index = index;
    e.chip = std::move(chip);
    return e;
}

BoardEdit BoardEdit::removeChip(int index, PlacedChip chip) {
    BoardEdit e = placeChip(index, std::move(chip));
    e.kind = Kind::RemoveChip;
    return e;
}

BoardEdit BoardEdit::replaceBoard(Board before, Board after) {
    BoardEdit e;
    e.kind = Kind::ReplaceBoard;
    e.before = std::make_shared<const Board>(std::move(before));
    e.after = std::make_shared<const Board>(std::move(after));
    return e;
}

void BoardHistory::record(BoardEdit edit) {
    m_edits.erase(m_edits.begin() + static_cast<std::ptrdiff_t>(m_position), m_edits.end());
    if (m_saved && *m_saved > m_position) m_saved.reset(); // that state can no longer be reached
    m_edits.push_back(std::move(edit));
    ++m_position;
    if (m_edits.size() > kMaxEdits) {
        m_edits.pop_front();
        --m_position;
        if (m_saved) m_saved = *m_saved == 0 ? std::optional<std::size_t>() : *m_saved - 1;
    }
}

bool BoardHistory::undo(Board& board) {
    if (!canUndo()) return false;
    revert(m_edits[--m_position], board);
    return true;
}

bool BoardHistory::redo(Board& board) {
    if (!canRedo()) return false;
    apply(m_edits[m_position++], board);
    return true;
}

void BoardHistory::clear() {
    m_edits.clear();
    m_position = 0;
    m_saved = 0;
}

} // namespace velkor
