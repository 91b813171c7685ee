#include "board/chip_catalogue.h"
#include "board/drawing_surface.h"
#include "editor/board_editor.h"
#include "editor/board_geometry.h"

#include <algorithm>

namespace velkor {

using namespace geometry;

namespace {

/// The mouse editor refuses the 150th wire (a scheme file may hold 150).
constexpr int kMouseWireLimit = 149;

/// Offsets of a click from the corner of the contact field.
struct FieldOffset {
    int dx, dy;
};
FieldOffset fieldOffset(int x, int y) {
    return {x - 345, y - 268};
}
bool inContactField(int x, int y) {
    return x > 345 && x < 975 && y > 268 && y < 598;
}

/// Whether a right click at offsets (dx, dy) lands on the wire. A sloped wire
/// is hit within two pixels above or below its line; the slope and the
/// expected offset are computed in single precision.
bool wireHit(const Wire& w, int dx, int dy) {
    if (dx < 10 * std::min(w.column1, w.column2) || dx > 10 * std::max(w.column1, w.column2) + 1)
        return false;
    if (w.column1 == w.column2)
        return dy >= 10 * std::min(w.row1, w.row2) && dy <= 10 * std::max(w.row1, w.row2);
    const float m = static_cast<float>(w.row2 - w.row1) / static_cast<float>(w.column2 - w.column1);
    const float g =
        static_cast<float>(10 * w.row1 + 1) + m * static_cast<float>(dx - 10 * w.column1 - 1);
    const int difference = static_cast<int>(static_cast<float>(dy) - g);
    return difference >= -2 && difference <= 2;
}

} // namespace

void BoardEditor::FormMouseDown(MouseButton button, int x, int y, const EditorTool& tool,
                                bool runActive) {
    if (runActive) return;
    if (button == MouseButton::Left && tool.isWire())
        wireClick(x, y, tool.value);
    else if (button == MouseButton::Right)
        deleteClick(x, y);
    else
        chipClick(x, y, tool);
}

void BoardEditor::cancelPendingWire() {
    Board& board = m_simulation.board();
    if (!board.wireStartPending) return;
    board.wireStartPending = false;
    fillBox(m_surface, contactSquare(board.wireStart), kContact);
}

std::optional<GridPoint> BoardEditor::contactAt(int x, int y) const {
    if (!inContactField(x, y)) return std::nullopt;
    const auto [dx, dy] = fieldOffset(x, y);
    if (dx % 10 >= 5 || dy % 10 >= 5) return std::nullopt; // between contacts
    return GridPoint{dx / 10, dy / 10};
}

void BoardEditor::wireClick(int x, int y, int colour) {
    Board& board = m_simulation.board();
    if (!inContactField(x, y)) {
        cancelPendingWire();
        return;
    }
    const auto contact = contactAt(x, y);
    if (!contact || board.occupancy.at(*contact) != 0) return;
    const GridPoint here = *contact;

    fillBox(m_surface, contactSquare(here), colour);
    if (!board.wireStartPending) {
        board.wireStartPending = true;
        board.wireStart = here;
        return;
    }
    if (here == board.wireStart) return;

    board.wireStartPending = false;
    board.schemeChanged = 1;
    if (board.wireCount() >= kMouseWireLimit) return;

    if (addWire(board, board.wireStart, here, colour) != 0) return;
    m_history.record(BoardEdit::addWire(board.wireCount() - 1, board.wires.back()));
    const Pixel a = wireEndPoint(board.wireStart);
    const Pixel b = wireEndPoint(here);
    m_surface.setPenColor(colour);
    m_surface.setPenWidth(2);
    m_surface.moveTo(a.x, a.y);
    m_surface.lineTo(b.x, b.y);
    m_surface.setPenWidth(1);
}

void BoardEditor::afterRemoval() {
    cancelPendingWire();
    drawBoard();
    m_simulation.board().schemeChanged = 1;
}

void BoardEditor::deleteClick(int x, int y) {
    Board& board = m_simulation.board();
    if (!inContactField(x, y)) return;
    const auto [dx, dy] = fieldOffset(x, y);

    for (int i = 0; i < board.wireCount(); ++i)
        if (wireHit(board.wires[static_cast<std::size_t>(i)], dx, dy)) {
            m_history.record(BoardEdit::removeWire(i, board.wires[static_cast<std::size_t>(i)]));
            removeWire(board, i);
            afterRemoval();
            return;
        }

    if (dy < 114 || dy > 139) return; // outside the chip band
    for (int i = 0; i < board.chipCount(); ++i) {
        const PlacedChip& chip = board.chips[static_cast<std::size_t>(i)];
        const int n = pinsPerSide(chip.kind);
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
    if (!(x > 345 && x < 975 && y > 382 && y < 407)) return;
    Board& board = m_simulation.board();
    if (placeChip(board, tool.value, fieldOffset(x, y).dx / 10) != 0) return; // does not fit
    m_history.record(BoardEdit::placeChip(board.chipCount() - 1, board.chips.back()));
    drawBoard();
    board.schemeChanged = 1;
}

bool BoardEditor::undoBoardEdit(bool runActive) {
    if (runActive) return false;
    cancelPendingWire();
    if (!m_history.undo(m_simulation.board())) return false;
    afterHistoryStep();
    return true;
}

bool BoardEditor::redoBoardEdit(bool runActive) {
    if (runActive) return false;
    cancelPendingWire();
    if (!m_history.redo(m_simulation.board())) return false;
    afterHistoryStep();
    return true;
}

void BoardEditor::afterHistoryStep() {
    // Like any edit, this leaves the nets stale until the next Run or Step.
    m_simulation.board().schemeChanged = m_history.atSavedState() ? 0 : 1;
    drawBoard();
}

} // namespace velkor
