#pragma once

#include "board/board.h"
#include "board/diagnosis.h"
#include "machine/bus_contract.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velkor {

class BoardSimulation;
class DrawingSurface;
class Host;
struct Options;

/// Net numbers of the two supplies; ordinary nets are numbered from 2 up, and
/// -1 means "not connected".
inline constexpr int kGndNet = 0;
inline constexpr int kVccNet = 1;
inline constexpr int kNoNet = -1;

// Chip output codes of netDriver must not overlap from one chip to the next.
static_assert(driver::kPinStride >= kMaxPins);

/// Net number of every fixed contact the simulation reads, by role.
struct HeaderNets {
    std::array<int, 16> address; ///< index i = FixedContacts i = address bit 15 - i
    std::array<int, 8> data;     ///< index i = FixedContacts 16 + i = data bit 7 - i
    std::array<int, 9> control;  ///< MW MR IW IR IA IT RY BQ BA (see namespace control)
    int probe;                   ///< the PROBE contact
    std::array<std::array<int, 8>, 4> segments; ///< [display][segment a..h]
    std::array<int, 4> selects;                 ///< display selects A1..A4
    std::array<int, 4> keyboardRows;            ///< index i = contact in column 55 + i (3 = ROW 1)
    std::array<int, 4> keyboardColumns;         ///< index i = COLUMN i + 1

    /// Sets every entry to kNoNet.
    void clear();
};

/// The nets compiled from a Board by buildNets, with the simulation's values.
/// Sizes follow the board (vectors), so boards beyond the usual limits only
/// make the tables longer.
struct BoardNets {
    std::vector<GridPoint> gndPoints; ///< net 0, in the order the grid was scanned
    std::vector<GridPoint> vccPoints; ///< net 1
    std::vector<std::vector<GridPoint>> ordinaryPoints; ///< net 2 + i, scan order
    /// Per chip slot at build time: net of each pin index 0..27 (pin - 1), kNoNet
    /// when unconnected or beyond the package.
    std::vector<std::array<int, kMaxPins>> chipPinNet;
    /// Per chip slot: the kind the slot held at build time. A settle on stale
    /// nets skips a slot whose chip has changed kind since.
    std::vector<int> chipKindAtBuild;
    /// Per chip slot: the column the chip stood in at build time.
    std::vector<int> chipColumnAtBuild;
    /// The wires the nets were built from.
    std::vector<Wire> wiresAtBuild;
    HeaderNets headerNets{};
    /// Per keyboard COLUMN: whether its net is also the net of a data contact.
    std::array<bool, 4> keyColumnOnDataBus{};
    /// Per net: 0 or 1, or -1 while undetermined (after a build that stopped at a check).
    std::vector<int> netValue;
    /// Per net: the driver code of what drives it in this settle, -1 = nothing.
    std::vector<int> netDriver;
    /// Net of each grid position (kNoNet where no wire leads).
    std::array<std::array<int, kGridRows>, kGridColumns> netGrid{};
    /// Counts the builds of these nets, for readers that cache net numbers.
    std::uint64_t builds = 0;

    /// Number of nets including the two supply nets.
    int netCount() const { return static_cast<int>(netValue.size()); }
    /// Points of a net (0 = GND, 1 = +5V, 2.. ordinary); empty for other numbers.
    const std::vector<GridPoint>& points(int net) const;
};

/// What the CPU side has put on the bus, and how the board couples to it.
struct BusState {
    int busAddress = 0;    ///< 16-bit address on the AB contacts
    int busData = 0;       ///< 8-bit value on the DB contacts
    int busControl = 0;    ///< bits 0..4 = MW MR IW IR IA, active low; 31 = idle
    int savedData = 0;     ///< busData put aside during a read cycle
    int cpuDrivesData = 0; ///< 1 while the CPU drives DB (nets marked driven and checked)
    int cpuReading = 0;    ///< 1 during a read: DB nets are preset to 0 every settle
};

/// The hex keypad beside the board.
struct KeypadState {
    /// -1 no pending event; 0..15 a key went down; -2 the key was released.
    int keypadState = -1;
    /// Key the board treats as held in normal mode, -1 = none.
    int keypadHeldKey = -1;
    /// Two Click mode: 1 for every latched key, index = key value.
    std::array<int, 16> keypadLatched{};
};

/// Result codes of evaluateChips (a chip index 0.. is the fourth kind of result).
namespace evalresult {
inline constexpr int kDone = -1;            ///< the pass completed
inline constexpr int kOutputConflict = 100; ///< an output met a net driven by something else
inline constexpr int kUnknownKind = 150;    ///< a chip of a kind not in the catalogue
inline constexpr int kAddressRange = 200;   ///< a U6264B address outside 0..8191
} // namespace evalresult

/// Counters for measuring the settling loop.
struct SettleStats {
    long long settles = 0; ///< settles that ran their pass loop
    long long passes = 0;  ///< evaluation passes over all settles
    int lastPasses = 0;    ///< passes of the most recent settle
    long long repeats = 0; ///< settles skipped because they would have changed nothing
};

/// Everything a settle reads besides the net values, chip states and RAM
/// contents it starts from: the CPU's bus values, the keypad, and the chips
/// the nets were built for (kinds of the first kMaxChips + 1 slots).
struct SettleInputs {
    int busAddress = 0, busData = 0, busControl = 0, cpuDrivesData = 0, cpuReading = 0;
    int twoClick = 0, heldKey = 0;
    std::array<int, 16> latchedKeys{};
    std::uint64_t boardRevision = 0;
    std::array<int, 10> chipKinds{};
    int chipCount = 0;
};

/// Where the lamps and displays are refreshed. The settling loop calls it; the
/// indicator code implements it. Optional: without one nothing is drawn.
/// Where evaluateChips notes the pin that ended a pass with an error; written
/// only on that path.
struct EvalFailure {
    int chip = -1; ///< chip index, -1 = none
    int pin = 0;   ///< pin number, 0 = none
    int net = -1;  ///< the pin's net, -1 = none
};

/// The nets a settle pass changed, each once with its value from before the
/// pass. The pass changed nothing exactly when every one is back at that value,
/// which is what a compare of the whole table would find, at the cost of the
/// nets written rather than of all of them.
struct PassChanges {
    std::vector<std::uint32_t> mark;      ///< per net: the pass that logged it
    std::vector<std::pair<int, int>> log; ///< (net, value before the pass)
    std::uint32_t pass = 0;
    /// The pass log owns `value` (net values) from here to the next start.
    int* value = nullptr;

    void start(int* values, std::size_t netCount) {
        value = values;
        log.clear();
        if (mark.size() != netCount || ++pass == 0) {
            mark.assign(netCount, 0);
            pass = 1;
        }
    }
    void set(int net, int v) {
        const int old = value[net];
        if (old == v) return;
        if (mark[static_cast<std::size_t>(net)] != pass) {
            mark[static_cast<std::size_t>(net)] = pass;
            log.emplace_back(net, old);
        }
        value[net] = v;
    }
    bool changed() const {
        for (const auto& [net, old] : log)
            if (value[net] != old) return true;
        return false;
    }
};

class IndicatorSink {
  public:
    virtual ~IndicatorSink() = default;
    /// Repaints changed lamps and feeds the display counters (after every
    /// successful settle and after the idle settle of a bus cycle).
    virtual void drawIndicators() = 0;
    /// Called by buildAndCheckBoard before it builds: reset display persistence.
    virtual void beforeBuild() = 0;
    /// True when `drawIndicators` now would neither paint nor count anything.
    virtual bool indicatorsCurrent() const { return false; }
};

/// Told about every settle of the board, for recording what the buses did.
/// Optional: without one a settle costs only the null check.
class SettleObserver {
  public:
    virtual ~SettleObserver() = default;
    /// Called after every settle of the bus operations and the build, before
    /// the bus state moves on: `settled` true after a successful one, false
    /// after one that reported an error (its message box already closed;
    /// `conflictNet()` names a fought-over net).
    virtual void boardSettled(const BoardSimulation& board, bool settled) = 0;
};

/// The board simulation: owns the Board, the nets compiled from it, the bus
/// state and the keypad state. All operations run on the caller's thread and
/// return the small codes of the tool: 0 = done, 1 = an error was already shown
/// to the user (caption "Connection Error" or "Simulation Error").
class BoardSimulation {
  public:
    BoardSimulation(Host& host, const Options& options);

    /// The editable board (the editor and the scheme file change it; nets go
    /// stale until the next buildAndCheckBoard).
    Board& board() { return m_board; }
    const Board& board() const { return m_board; }
    const BoardNets& nets() const { return m_nets; }
    BusState& bus() { return m_bus; }
    const BusState& bus() const { return m_bus; }
    KeypadState& keypad() { return m_keypad; }
    const KeypadState& keypad() const { return m_keypad; }
    const SettleStats& stats() const { return m_stats; }
    const Options& options() const { return m_options; }

    /// Surface for the marks of wiring errors; null draws nothing.
    void setDrawingSurface(DrawingSurface* surface) { m_surface = surface; }
    /// Lamp and display refresh; null refreshes nothing.
    void setIndicatorSink(IndicatorSink* sink) { m_indicators = sink; }
    /// Receives a diagnosis of every connection or simulation error, just
    /// before its message box; null drops them.
    void setDiagnosisSink(DiagnosisSink* sink) { m_diagnoses = sink; }
    /// The diagnosis of the most recent error, or null before the first one.
    const Diagnosis* lastDiagnosis() const {
        return m_lastDiagnosis.message.empty() ? nullptr : &m_lastDiagnosis;
    }
    /// The net on which two drivers met in the last settle, if that settle
    /// failed so; -1 otherwise.
    int conflictNet() const {
        return m_stats.settles == m_conflictSettles ? m_conflictNet : kNoNet;
    }
    /// Called just before an error message box is shown (the CPU side brings
    /// its register panel up to date); empty calls nothing.
    std::function<void()> beforeMessage;
    /// Asked just before an error message box, once the diagnosis has gone
    /// out: false keeps the box back (the error is returned all the same).
    /// Empty shows every box.
    std::function<bool()> mayShowMessage;
    /// Settle observer (the bus recorder); null observes nothing.
    void setSettleObserver(SettleObserver* observer) { m_observer = observer; }
    SettleObserver* settleObserver() const { return m_observer; }

    // --- Nets and connection checks --------------------------------------

    /// Builds the nets, runs the short, power and input checks, sets the
    /// initial net values and settles once. 0 = consistent and settled.
    int buildAndCheckBoard();
    /// Builds the nets from the wires and contacts; 1 after "Short connection!".
    int buildNets();
    /// Whether the point is in the point list of `net` (0 GND, 1 +5V, 2.. ordinary).
    bool netContains(GridPoint point, int net) const;
    /// The net of a point: 0 GND, 1 +5V, an ordinary net, or -1.
    int netOfPoint(GridPoint point) const;
    /// True when the nets were built from exactly the chips (kind and column)
    /// and wires that `board` holds, so they are its nets.
    bool netsBuiltFrom(const Board& board) const;

    // --- Logic and settling ----------------------------------------------

    /// One evaluation pass over all chips; evalresult codes or a chip index.
    int evaluateChips();
    /// Applies the pressed or latched keys to the keyboard nets; always succeeds.
    void applyKeypad();
    /// Puts the CPU's bus values on the header nets and evaluates until no net
    /// changes (at most 50 * chipCount + 50 passes). 0 = settled.
    int settleBoard();

    // --- CPU bus coupling --------------------------------------------------

    /// busAddress = a, then settle.
    int setBusAddress(int a);
    /// Toggles cpuDrivesData, busData = d, then settle (a failure clears driving).
    int setBusData(int d);
    /// busControl = w; 23 and 29 start a read, 31 ends a cycle after its settle.
    int setBusControl(int w);
    /// Data byte in bits 0-7, IT bit 8, BQ bit 9, RY bit 15, BA bit 21, from
    /// the nets as the last settle left them (no settle).
    int readBusData() const;
    /// True when `setBusControl(31)` now would change nothing at all: the bus is
    /// idle with nothing put aside, and the last settle ran on exactly these
    /// inputs from the state it ended in, so another one ends there again.
    bool idleSettled() const;
    /// Grows whenever a net value may have changed (every settle that runs and
    /// every build); the lamps compare it to know whether they need a look.
    std::uint64_t netEpoch() const { return m_netEpoch; }
    /// Grows with every build of the nets (header nets may have moved).
    std::uint64_t buildCount() const { return m_buildCount; }
    /// With `on`, every settle runs in full even when it would change nothing
    /// (the reference that skipping is tested against).
    void setReferencePath(bool on) { m_skipRepeats = !on; }

    // --- RAM contents -------------------------------------------------------

    /// Sets byte `address` of the store of U6264B chip `chip` as a person edits
    /// it (no bus cycle) and notes it as the chip's last write. The next settle
    /// sees the new byte. 0, or 1 when there is no such chip or address.
    int setRamByte(int chip, int address, std::uint8_t value);
    /// Replaces the whole store of U6264B chip `chip` (its last write is
    /// forgotten). 0, or 1 when there is no such chip or `bytes` is not
    /// kRamSize long; nothing changes then.
    int loadRam(int chip, const std::vector<std::uint8_t>& bytes);

    // --- Keypad buttons ----------------------------------------------------

    /// Mouse-down on key k: in normal mode the key is held and reported.
    void keypadMouseDown(int key);
    /// Mouse-up on any key: in normal mode the release becomes pending.
    void keypadMouseUp();
    /// Click on key k: in Two Click mode toggles its latch.
    void keypadClick(int key);
    /// The CPU side saw the pending release (or forgets the key on a reset): no
    /// event is pending and no key is held any more.
    void keypadAcknowledgeRelease();
    /// The CPU side saw a key go down: the event is consumed, the key stays held.
    void keypadAcknowledgePress();
    /// Every key latched in Two Click mode goes up.
    void keypadReleaseLatches();
    /// CPU reset: no pending event, no held key, no latched key.
    void keypadReset();

  private:
    void labelConductor(std::vector<int>& labels, GridPoint p, int label) const;
    int supplyShortCheck();
    int powerCheck();
    int inputCheck();
    void setInitialValues();
    void markPoint(GridPoint p);
    void markChip(int index);
    void connectionError(const char* text);
    void simulationError(const char* text);
    bool chipIsLive(int index) const;
    bool inputsRepeat() const;
    void noteInputs();
    int settlePasses();
    // Diagnoses of the errors (diagnosis.cpp), called on the error paths only.
    void diagnoseShort(GridPoint p);
    void diagnosePower(int chip);
    void diagnoseInput(int chip, int missingPin, int usedOutput);
    void diagnoseDataBus(int contactIndex);
    void diagnoseEvaluation(int result);
    void diagnoseSettleFailure();
    std::vector<int> netsFollowedBy(int chip, int pin) const;
    std::vector<int> activeKeys() const;
    void deliver(Diagnosis& d);
    int observeSettle(int result);

    Host& m_host;
    const Options& m_options;
    DrawingSurface* m_surface = nullptr;
    IndicatorSink* m_indicators = nullptr;
    SettleObserver* m_observer = nullptr;
    Board m_board;
    BoardNets m_nets;
    BusState m_bus;
    KeypadState m_keypad;
    SettleStats m_stats;
    std::vector<int> m_snapshot;    ///< net values at the last compare of a settle (reference)
    PassChanges m_passChanges;      ///< the nets the running pass changed
    std::vector<int> m_startValues; ///< net values as the running settle found them
    std::vector<int> m_startStates; ///< chip states as the running settle found them
    long long m_ramChanges = 0;     ///< RAM cells a write has changed, ever
    std::uint64_t m_netEpoch = 0;   ///< see netEpoch()
    std::uint64_t m_buildCount = 0; ///< see buildCount()
    bool m_skipRepeats = true;      ///< skip a settle that would change nothing
    bool m_atFixedPoint = false;    ///< the last settle ended where it started
    SettleInputs m_lastInputs;      ///< inputs of the last settle
    bool m_inputsNoted = false;     ///< m_lastInputs holds a settle's inputs
    DiagnosisSink* m_diagnoses = nullptr;
    EvalFailure m_failure;
    Diagnosis m_lastDiagnosis;
    int m_conflictNet = kNoNet;
    long long m_conflictSettles = -1; ///< m_stats.settles when m_conflictNet was set
};

} // namespace velkor
