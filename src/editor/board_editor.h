#pragma once

#include "board/board_simulation.h"
#include "editor/board_geometry.h"
#include "editor/board_history.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

class DrawingSurface;
class Host;
struct Options;
enum class MessageAnswer;

/// What the palette has chosen: a wire colour or a chip kind. Exactly one of the
/// 25 palette buttons is down, so this is a single value.
struct EditorTool {
    enum class Type { WireColour, Chip };
    Type type = Type::WireColour;
    int value = 255; ///< colour number for a wire colour, ChipKind number for a chip

    /// A wire colour button (colour number red + 256 * green + 65536 * blue).
    static constexpr EditorTool wire(int colour) { return {Type::WireColour, colour}; }
    /// A chip button (ChipKind number 0..15).
    static constexpr EditorTool chip(int kind) { return {Type::Chip, kind}; }
    bool isWire() const { return type == Type::WireColour; }
};

/// The mouse button of a click on the board.
enum class MouseButton { Left, Right, Middle };

/// What the lamps and displays show, remembered so that only changes are painted.
/// All 0 (dark) after a full redraw.
struct IndicatorState {
    std::array<int, 16> addressLamps{};
    std::array<int, 8> dataLamps{};
    std::array<int, 5> controlLamps{}; ///< MW, MR, IW, IR, IA
    std::array<int, 2> statusLamps{};  ///< IT, RY
    int probeLamp = 0;
    /// Per display and segment a..h: the value of the last settle.
    std::array<std::array<int, 8>, 4> segmentLit{};
    /// How often segmentLit changed since the last timer tick.
    std::array<std::array<int, 8>, 4> segmentChanges{};
    /// What is painted.
    std::array<std::array<int, 8>, 4> segmentDrawn{};
};

/// The board editor: paints the board of a BoardSimulation, keeps its lamps and
/// displays up to date, edits it with the mouse and saves and loads schemes.
/// The pending wire start and `schemeChanged` live in the Board (clearBoard
/// resets them); the lamp and display memory lives here. Registers itself as
/// the simulation's indicator sink for as long as it exists.
class BoardEditor : public IndicatorSink {
  public:
    BoardEditor(BoardSimulation& simulation, DrawingSurface& surface, Host& host,
                const Options& options);
    ~BoardEditor() override;
    BoardEditor(const BoardEditor&) = delete;
    BoardEditor& operator=(const BoardEditor&) = delete;

    // --- Painting ------------------------------------------------------------

    /// Paints the whole board, lamps and displays dark, then lights the lamps
    /// that are on (drawIndicators). The displays follow at the next timer tick.
    void drawBoard();
    /// Feeds the display counters and repaints every lamp whose state changed
    /// (the bus lamps are left alone while Speed Up is set).
    void drawIndicators() override;
    /// Before a net build: the displays restart from what is painted.
    void beforeBuild() override;
    /// True when nothing drawIndicators reads has changed since it last ran.
    bool indicatorsCurrent() const override;
    /// With `on`, drawIndicators recomputes every lamp and segment on every call
    /// (the reference that skipping unchanged calls is tested against).
    void setReferencePath(bool on) { m_alwaysRecompute = on; }
    /// A run without a window (velkor-run, grading) has no lamps to show:
    /// with `shown` false drawIndicators keeps only the display segments (and
    /// their counters), and the lamps are looked at afresh once shown again.
    void setLampsShown(bool shown);
    /// The 50 ms timer tick: repaints the display segments, lighting for one
    /// tick every segment that changed at least twice since the last tick.
    void refreshDisplays();
    /// The lamp and display memory.
    const IndicatorState& indicators() const { return m_indicators; }

    // --- Mouse editing -------------------------------------------------------

    /// A mouse-down on the window at client pixel (x, y) with the palette's
    /// `tool`. Left with a colour: wire click; right: delete click; otherwise a
    /// chip click. Does nothing while `runActive` (a program has not ended).
    void FormMouseDown(MouseButton button, int x, int y, const EditorTool& tool, bool runActive);
    /// Drops a pending wire start and paints its contact black again. The window
    /// calls it when a chip button is clicked.
    void cancelPendingWire();
    /// The contact a click at client pixel (x, y) lands on, as the wire click
    /// finds it; nullopt outside the contact field or between contacts.
    std::optional<GridPoint> contactAt(int x, int y) const;
    /// The wire a right click at (x, y) would remove (its list index), if any.
    std::optional<int> wireUnder(int x, int y) const;
    /// What the last mouse command refused and why ("Contact (12,5) is taken: a
    /// wire ends there"); empty when it was not refused. The refused contact
    /// carries a mark until the next mouse command or a repaint of the board.
    const std::string& notice() const { return m_notice; }
    /// The contact marked as refused, if any.
    std::optional<GridPoint> refusedContact() const { return m_refusedMark; }

    // --- Moving and clearing ---------------------------------------------------

    /// Shift + mouse-down at (x, y): takes hold of the chip there, of the wire
    /// end on that contact, or of the wire under the mouse (as a right click
    /// finds it). Returns whether something was taken. Nothing while `runActive`.
    bool beginMove(int x, int y, bool runActive);
    /// The mouse-up of a move: the chip goes to the column, the wire end to
    /// the contact, or the whole wire by the grid steps from where it was
    /// taken, if the placement rules allow it there (one undo step); otherwise
    /// nothing moves and notice() says why.
    void endMove(int x, int y);
    /// Whether a move holds something.
    bool moving() const { return m_grab.has_value(); }
    /// Takes every chip and wire off the board as one undoable edit; nothing
    /// while `runActive` or when the board is already empty.
    bool clearBoardEdit(bool runActive);

    // --- Undo and redo of board edits -----------------------------------------

    /// Reverts the last placement or removal of a chip or wire, or the last
    /// scheme load, and repaints the board. Nothing while `runActive`.
    /// schemeChanged follows: 0 when the board is back where it matched its
    /// file. Returns whether an edit was undone.
    bool undoBoardEdit(bool runActive);
    /// Applies the last undone edit again; as undoBoardEdit otherwise.
    bool redoBoardEdit(bool runActive);
    bool canUndoBoardEdit() const { return m_history.canUndo(); }
    bool canRedoBoardEdit() const { return m_history.canRedo(); }
    const BoardHistory& boardHistory() const { return m_history; }

    // --- Scheme files --------------------------------------------------------

    /// Writes the board to `path` with saveFileContents (a link is written
    /// through, permissions are kept, a failed save leaves any previous file
    /// whole). 0 and schemeChanged 0 on success; otherwise "Unable to create
    /// file!" and 1, with schemeChanged unchanged.
    int saveScheme(const std::string& path);
    /// Reads and checks the whole file at `path`; only a good file replaces the
    /// board (bus reset to address 0, data 0, control 31, nets built on the empty
    /// board, then the file's chips and wires, schemeChanged 0) and it is drawn.
    /// "Unable to open file!" (missing, unreadable, a folder or a device) or
    /// "File corrupted!" (also for a file longer than kMaxSchemeFileBytes) leave
    /// the board and schemeChanged as they were. 0 on success, 1 after a message.
    int loadScheme(const std::string& path);
    /// When the board was edited since it was cleared, loaded or saved, asks
    /// "Scheme changed! Save?" (Yes, No, Cancel) and returns the answer; returns
    /// No without asking otherwise. The window saves on Yes and stops on Cancel.
    MessageAnswer askToSaveScheme();
    /// 1 when the board was edited since it was last cleared, loaded or saved.
    int schemeChanged() const { return m_simulation.board().schemeChanged; }

  private:
    void wireClick(int x, int y, int colour);
    void refuse(std::optional<GridPoint> contact, std::string text);
    void dropRefusal();
    void markContact(GridPoint p);
    void moveChipTo(int index, int column);
    void moveWireTo(int index, const Wire& to);
    void deleteClick(int x, int y);
    void chipClick(int x, int y, const EditorTool& tool);
    void afterRemoval();
    void afterHistoryStep();
    void drawLabels();
    void drawChips();
    void drawWires();
    void drawIndicatorsOff();
    int netLevel(int net) const;

    BoardSimulation& m_simulation;
    DrawingSurface& m_surface;
    Host& m_host;
    const Options& m_options;
    IndicatorState m_indicators;
    BoardHistory m_history;
    std::string m_notice;
    std::optional<GridPoint> m_refusedMark; ///< drawn in NotXor mode: a second paint removes it

    /// What a Shift + drag holds: a chip, one end of a wire, or a whole wire.
    struct Grab {
        enum class What { Chip, WireEnd1, WireEnd2, Wire } what;
        int index;
        GridPoint from; ///< the grid point where the mouse took hold
    };
    std::optional<Grab> m_grab;

    /// What drawIndicators read when it last ran; equal inputs find every lamp
    /// and segment as remembered, so the call can return at once.
    struct IndicatorInputs {
        std::uint64_t netEpoch = 0;
        int busAddress = 0, busData = 0, busControl = 0, speedUp = 0;
        bool operator==(const IndicatorInputs&) const = default;
    };
    IndicatorInputs indicatorInputs() const;
    void drawIndicatorsPlain();
    void noteWiring();

    /// A display segment whose select and segment contacts are both on nets.
    struct WiredSegment {
        int select, segment;
        std::size_t display, index;
    };
    /// Net read by a lamp whose net lies outside the net table (reads as none).
    static constexpr int kOutsideNets = -2;
    /// The nets and shapes the lamps use, noted after each build.
    struct LampWiring {
        int probe = kNoNet;
        std::array<int, 8> data{};
        std::array<int, 2> status{}; ///< IT, RY
        std::array<geometry::Box, 16> addressLamps{};
        std::array<geometry::Box, 8> dataLamps{};
        std::array<geometry::Box, 5> controlLamps{};
        std::array<geometry::Box, 2> statusLamps{};
    };
    std::vector<WiredSegment> m_wiredSegments;
    LampWiring m_wiring;
    std::uint64_t m_wiringBuild = 0; ///< buildCount() the wiring was noted for
    /// The remembered bus lamps as bit words (bit 15 - i = address lamp i,
    /// bit 7 - k = data lamp k, bit j = control lamp j).
    unsigned m_shownAddress = 0, m_shownData = 0, m_shownControl = 0;
    IndicatorInputs m_drawnFor;
    bool m_drawnValid = false; ///< m_drawnFor holds; cleared when the memory is reset
    bool m_alwaysRecompute = false;
    bool m_lampsShown = true;
};

} // namespace velkor
