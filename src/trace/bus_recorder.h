#pragma once

#include "board/board.h"
#include "board/board_simulation.h"
#include "cpu/bus_activity.h"

#include <cstddef>
#include <cstdint>
#include <string>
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
inline constexpr int kMW = 0, kMR = 1, kIW = 2, kIR = 3, kIA = 4, kIT = 5, kRY = 6, kBQ = 7,
                     kBA = 8, kProbe = 9;
inline constexpr int kCount = 10;
} // namespace line

/// Most watch points a recording follows.
inline constexpr int kMaxWatchPoints = 8;

/// One settle of the board: 24 bytes.
struct BusSample {
    std::uint64_t instruction = 0; ///< instructions executed before this sample's instruction
    std::int32_t row = -1;         ///< program row (from 0) of that instruction, -1 = none
    std::uint16_t address = 0;     ///< the address bus (the CPU always drives it)
    std::uint8_t data = 0;         ///< the data bus as its lamps show it
    std::uint8_t dataDriven = 0;   ///< bit per data line: something drove it
    std::uint32_t lines = 0;       ///< 2 bits of Level per single line; see accessors
    std::uint16_t watch = 0;       ///< 2 bits of Level per watch point
    std::uint8_t phase = 0;        ///< index into BusRecorder::phaseNames()
    std::uint8_t flags = 0;        ///< bits 0-1 DataSource, bit 2 the settle failed

    Level line(int index) const { return static_cast<Level>((lines >> (2 * index)) & 3); }
    Level watchLevel(int index) const { return static_cast<Level>((watch >> (2 * index)) & 3); }
    DataSource dataSource() const { return static_cast<DataSource>(flags & 3); }
    bool failed() const { return (flags & 4) != 0; }
};
static_assert(sizeof(BusSample) == 24, "the recording's memory is stated per sample");

/// A contact the recording follows, by its place on the board.
struct WatchPoint {
    std::string name; ///< as the board labels it (see watchPointName)
    GridPoint point;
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

    /// Follows the contacts at these points from the next sample on (at most
    /// kMaxWatchPoints; more are ignored). Earlier samples keep their values
    /// under the old list, so callers normally change it before a Run.
    void setWatchPoints(std::vector<WatchPoint> points);
    const std::vector<WatchPoint>& watchPoints() const { return m_watch; }

    /// Drops every sample; numbering starts again at 0.
    void clear();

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
    void record(const BoardSimulation& board, bool settled);
    std::uint8_t phaseIndex(const char* name);
    std::int32_t rowOfLine(int line);

    std::size_t m_capacity;
    std::vector<BusSample> m_samples; ///< grows to the capacity, then is written round
    std::size_t m_next = 0;           ///< where the next sample goes once full
    std::uint64_t m_total = 0;
    std::uint64_t m_revision = 0;
    std::vector<WatchPoint> m_watch;
    std::vector<std::string> m_phaseNames{""};
    const char* m_lastPhase = "";
    std::uint8_t m_lastPhaseIndex = 0;

    BusActivity m_activity;
    std::uint32_t m_resetsSeen = 0;
    Simulator* m_simulator = nullptr;
    const CompiledProgram* m_program = nullptr;
    std::uint64_t m_rowsRevision = ~std::uint64_t{0};
    std::vector<std::int32_t> m_lineRows; ///< program row of each code line
};

/// The level of net `net` after a settle: a supply's level; Undetermined for
/// kNoNet, an undetermined value or an ordinary net that nothing drives (a
/// keyboard COLUMN line counts as driven by its pull-up); Conflict for the
/// net a failed settle found fought over.
Level netLevel(const BoardNets& nets, int net, int conflictNet);

} // namespace velkor
