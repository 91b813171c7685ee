#pragma once

#include "board/board.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace velkor {

/// One undoable change of the board: a wire or chip added, removed or moved at
/// a list position, or the whole board replaced (a scheme load, a clear).
/// Removals keep what they removed (a chip with its state and RAM), so undo
/// puts back exactly the board that was there; a replacement keeps both boards.
struct BoardEdit {
    enum class Kind {
        AddWire,
        RemoveWire,
        PlaceChip,
        RemoveChip,
        ReplaceBoard,
        MoveWire,
        MoveChip
    };
    Kind kind = Kind::AddWire;
    int index = 0;                       ///< list position of the wire or chip
    Wire wire{};                         ///< AddWire, RemoveWire; MoveWire: where it was
    Wire movedWire{};                    ///< MoveWire: where it went
    PlacedChip chip{};                   ///< PlaceChip, RemoveChip
    int fromColumn = 0, toColumn = 0;    ///< MoveChip
    std::shared_ptr<const Board> before; ///< ReplaceBoard: the board it replaced
    std::shared_ptr<const Board> after;  ///< ReplaceBoard: the board it put in place
    /// What the edit did, for the user: "wire from AB3 to (20,5)".
    std::string description;

    static BoardEdit addWire(int index, const Wire& wire);
    static BoardEdit removeWire(int index, const Wire& wire);
    static BoardEdit placeChip(int index, PlacedChip chip);
    static BoardEdit removeChip(int index, PlacedChip chip);
    static BoardEdit moveWire(int index, const Wire& from, const Wire& to);
    static BoardEdit moveChip(int index, int kind, int fromColumn, int toColumn);
    /// `description` names what replaced the board ("scheme load", "clear board").
    static BoardEdit replaceBoard(Board before, Board after, std::string description);
};

/// How a contact is named to the user: its label for a fixed contact ("AB3",
/// "GND"), "(column,row)" for any other grid point.
std::string contactText(GridPoint p);

/// The board's undo and redo history: a list of edits and the position between
/// the done and the undone ones. It also knows at which position the board
/// matched its file (cleared, loaded or saved), so undoing back to that point
/// makes the board unchanged again.
class BoardHistory {
  public:
    /// Edits kept; the oldest are forgotten beyond this.
    static constexpr std::size_t kMaxEdits = 1000;

    /// Records an edit that has just been applied; the undone edits are dropped.
    void record(BoardEdit edit);
    /// Applies an edit to `board` and records it.
    void perform(BoardEdit edit, Board& board);
    bool canUndo() const { return m_position > 0; }
    /// Number of edits that undo can revert.
    std::size_t undoCount() const { return m_position; }
    bool canRedo() const { return m_position < m_edits.size(); }
    /// Reverts the last done edit on `board`; false when there is none.
    bool undo(Board& board);
    /// Applies the next undone edit to `board` again; false when there is none.
    bool redo(Board& board);
    /// What undo would revert (its description); empty when there is nothing.
    std::string undoDescription() const;
    /// The board now matches its file.
    void markSaved() { m_saved = m_position; }
    /// Whether the board is at the position where it last matched its file.
    bool atSavedState() const { return m_saved == m_position; }
    /// Forgets every edit; the current board counts as matching its file.
    void clear();

  private:
    std::deque<BoardEdit> m_edits;
    std::size_t m_position = 0;
    std::optional<std::size_t> m_saved = 0;
};

} // namespace velkor
