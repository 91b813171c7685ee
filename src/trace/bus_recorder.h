#pragma once

#include "board/board.h"
#include "board/board_simulation.h"
#include "cpu/bus_activity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velkor {

class Simulator;
struct CompiledProgram;

/// The level of one line in a sample.
enum class Level : std::uint8_t {
    Low = 0,
    High = 1,
    Undetermined = 2, ///< nothing drives the net, or the contact is not connected
    Conflict = 3,     ///< two drivers fought over the net (the settle failed)
};

/// Who drives the data bus in a sample.
enum class DataSource : std::uint8_t { None = 0, Cpu = 1, Board = 2, Conflict = 3 };

/// The single lines of a sample, in lane order.
namespace line {
using control::kBA, control::kBQ, control::kIA, control::kIR, control::kIT, control::kIW,
    control::kMR, control::kMW, control::kRY;
inline constexpr int kProbe = control::kLineCount;
inline constexpr int kCount = control::kLineCount + 1;
} // namespace line

/// Most watch points a recording follows.
inline constexpr int kMaxWatchPoints = 8;

/// Bits of the lines a sample tracks through the board's nets: the data lines
/// (bit b = DB b), the status lines, the probe, and the watch point slots.
namespace tracked {
inline constexpr int kData = 0, kIT = 8, kProbe = 12, kWatch = 13;
inline constexpr int kCount = 21;
} // namespace tracked

/// One settle of the board: 24 bytes.
struct BusSample {
    /// Instructions the recording saw executed before this sample's
    /// instruction: counted from the recording's start (its CPU reset), as
    /// every Run counts them.
    std::uint64_t instruction = 0;
    std::int32_t row = -1;     ///< program row (from 0) of that instruction, -1 = none
    std::uint16_t address = 0; ///< the address bus (the CPU always drives it)
    std::uint8_t phase = 0;    ///< index into BusRecorder::phaseNames()
    /// Bit 0: the CPU drove DB; bit 1: the settle failed; bits 2-6: MW MR IW IR IA.
    std::uint8_t flags = 0;
    /// Per tracked line (see namespace tracked): bits 0-20 its value, bits 21-41
    /// whether something drove it, bits 42-62 whether drivers fought over it.
    std::uint64_t nets = 0;

    /// The level of a tracked line.
    Level tracked(int bit) const {
        if ((nets >> (42 + bit)) & 1) return Level::Conflict;
        if (((nets >> (21 + bit)) & 1) == 0) return Level::Undetermined;
        return (nets >> bit) & 1 ? Level::High : Level::Low;
    }
    /// The level of a single line (line::k...).
    Level line(int index) const {
        if (index <= line::kIA) return (flags >> (2 + index)) & 1 ? Level::High : Level::Low;
        return tracked(tracked::kIT + index - line::kIT);
    }
    Level watchLevel(int slot) const { return tracked(tracked::kWatch + slot); }
    /// The data bus as its lamps show it (an unconnected contact shows the CPU's value).
    std::uint8_t data() const { return static_cast<std::uint8_t>(nets & 0xFF); }
    /// Bit per data line: something drove it.
    std::uint8_t dataDriven() const { return static_cast<std::uint8_t>((nets >> 21) & 0xFF); }
    DataSource dataSource() const {
        if ((nets >> 42) & 0xFF) return DataSource::Conflict;
        if (flags & 1) return DataSource::Cpu;
        return dataDriven() != 0 ? DataSource::Board : DataSource::None;
    }
    bool failed() const { return (flags & 2) != 0; }
};
static_assert(sizeof(BusSample) == 24, "the recording's memory is stated per sample");

/// Told about every sample as it is recorded, also those the ring buffer drops
/// later: a listener sees the whole run however long it is.
class SampleListener {
  public:
    virtual ~SampleListener() = default;
    /// Called once per sample, right after it was recorded.
    virtual void sampleRecorded(const BusSample& sample) = 0;
};

/// A contact the recording follows, by its place on the board.
struct WatchPoint {
    std::string name; ///< as the board labels it (see watchPointName)
    GridPoint point;
    /// Number of the first sample recorded with this point in its slot; the
    /// slot's earlier samples belong to a point removed before.
    std::uint64_t since = 0;
};

/// Records the buses at every settle of the board into a ring buffer of a fixed
/// capacity: when it is full the oldest samples are dropped. Attached to a
/// simulator it observes its board's settles and the CPU's bus activity; a new
/// recording starts with every CPU reset (so at each Run or Step from a reset)
/// and goes on across Steps and micro-steps.
class BusRecorder : public SettleObserver {
  public:
    /// Default number of samples kept (24 MB).
    static constexpr std::size_t kDefaultCapacity = 1'000'000;

    explicit BusRecorder(std::size_t capacity = kDefaultCapacity);
    ~BusRecorder() override;
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    /// Starts observing the simulator's board and bus activity (replacing any
    /// settle observer it had). The simulator must own its board simulation.
    void attach(Simulator& simulator);
    /// Stops observing; the samples stay.
    void detach();
    bool attached() const { return m_simulator != nullptr; }

    /// The watch point slots: a sample holds one level per slot. An empty slot
    /// records "undetermined".
    using WatchSlots = std::array<std::optional<WatchPoint>, kMaxWatchPoints>;
    const WatchSlots& watchSlots() const { return m_watch; }
    /// Puts these points into the slots from the first (more than
    /// kMaxWatchPoints are ignored) and empties the others, from the next sample on.
    void setWatchPoints(std::vector<WatchPoint> points);
    /// Puts a point into the first empty slot from the next sample on; returns
    /// the slot, or -1 when all are taken.
    int addWatchPoint(WatchPoint point);
    /// Empties a slot (out of range: nothing).
    void removeWatchPoint(int slot);

    /// Drops every sample; numbering starts again at 0. This starts a new
    /// recording, as every CPU reset does.
    void clear();
    /// Counts the recordings started: bumped by every clear(), so a view can
    /// tell a new recording from the old one however alike they look.
    std::uint64_t recordingNumber() const { return m_recording; }

    /// Told about every sample from now on; null tells nobody.
    void setListener(SampleListener* listener) { m_listener = listener; }

    // --- The recording -------------------------------------------------------

    /// Samples held now (at most the capacity).
    std::size_t size() const { return m_samples.size(); }
    std::size_t capacity() const { return m_capacity; }
    /// Samples recorded since the recording started, dropped ones included.
    std::uint64_t total() const { return m_total; }
    /// Samples dropped because the buffer was full.
    std::uint64_t dropped() const { return m_total - m_samples.size(); }
    /// Number of the oldest sample held (samples are numbered from 0 at the start).
    std::uint64_t firstNumber() const { return dropped(); }
    /// The sample with number `number` (firstNumber() <= number < total()).
    const BusSample& sample(std::uint64_t number) const;
    /// The names samples refer to by their `phase` index; index 0 is "".
    const std::vector<std::string>& phaseNames() const { return m_phaseNames; }
    /// Bumped by every change of the recording, for views that redraw on change.
    std::uint64_t revision() const { return m_revision; }

    // --- Feeding (public for tests that drive a board without a simulator) ---

    /// Records one sample from the board as it is now.
    void boardSettled(const BoardSimulation& board, bool settled) override;
    /// The CPU activity the next samples are labelled with.
    void setActivity(const BusActivity& activity) { m_activity = activity; }

  private:
    /// A tracked line on an ordinary net, read at every sample.
    struct TrackedNet {
        int net;
        int bit;
    };

    void record(const BoardSimulation& board, bool settled);
    void trackNets(const BoardNets& nets);
    std::uint8_t phaseIndex(const char* name);
    std::int32_t rowOfLine(int line);

    std::size_t m_capacity;
    std::vector<BusSample> m_samples; ///< grows to the capacity, then is written round
    std::size_t m_next = 0;           ///< where the next sample goes once full
    std::uint64_t m_total = 0;
    std::uint64_t m_revision = 0;
    std::uint64_t m_recording = 0;
    WatchSlots m_watch;
    std::vector<std::string> m_phaseNames{""};
    std::vector<std::pair<const char*, std::uint8_t>> m_phaseByAddress;

    // What record() reads, worked out once per build of the nets and change
    // of the watch points: the ordinary nets, and fixed bits for the rest.
    std::uint64_t m_trackedBuild = ~std::uint64_t{0};
    bool m_watchChanged = true;
    std::array<int, tracked::kCount> m_trackedNet{};
    std::vector<TrackedNet> m_readNets;
    std::uint32_t m_fixedValue = 0;  ///< supply levels
    std::uint32_t m_fixedDriven = 0; ///< supplies and pulled-up keyboard columns
    std::uint32_t m_unconnectedData = 0;

    BusActivity m_activity;
    /// The simulator's instruction count where the recording started: the
    /// count goes on across Runs, a recording's numbers start at its reset.
    std::uint64_t m_instructionBase = 0;
    SampleListener* m_listener = nullptr;
    std::uint32_t m_resetsSeen = 0;
    Simulator* m_simulator = nullptr;
    const CompiledProgram* m_program = nullptr;
    std::uint64_t m_rowsRevision = ~std::uint64_t{0};
    std::vector<std::int32_t> m_lineRows; ///< program row of each code line
};

} // namespace velkor
