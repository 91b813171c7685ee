/*
 * Records the board's bus, one sample per settle, while attached to a simulator as its board's
 * settle observer. Each settle packs the tracked nets, the bus address, the control flags and the
 * CPU's progress (taken from the BusActivity the simulator fills) into a BusSample. The samples go
 * into a ring of fixed capacity. Which nets are tracked is worked out again only when the board's
 * build number or the watch points change. A reset counted in the activity clears the recording
 * before the next sample.
 */
#include "trace/bus_recorder.h"

#include "machine/compiled_program.h"
#include "session/simulator.h"

#include <algorithm>
#include <stdexcept>

namespace velkor {

namespace {

std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

// A capacity of 0 becomes 1, so the ring's modulo never divides by zero.
BusRecorder::BusRecorder(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

BusRecorder::~BusRecorder() {
    detach();
}

void BusRecorder::attach(Simulator& simulator) {
    // Detaching first stops a previous simulator from writing into m_activity or notifying this
    // recorder.
    detach();
    BoardSimulation* board = simulator.boardSimulation();
    // The recorder has already detached, so it stays unattached when this throws.
    if (board == nullptr) throw std::invalid_argument("the simulator has no board simulation");
    m_simulator = &simulator;
    m_program = &simulator.program();
    m_activity = BusActivity{};
    m_activity.instruction = simulator.executedCount();
    // An empty recording starts here; one that goes on keeps its numbers (as
    // far as this simulator's count allows).
    m_instructionBase =
        m_total == 0 ? m_activity.instruction : std::min(m_instructionBase, m_activity.instruction);
    // Only resets counted after attaching clear the recording.
    m_resetsSeen = m_activity.resets;
    // The simulator writes the instruction count, line, phase and resets into m_activity, and
    // record reads them there.
    simulator.setBusActivity(&m_activity);
    board->setSettleObserver(this);
}

void BusRecorder::detach() {
    if (m_simulator == nullptr) return;
    m_simulator->setBusActivity(nullptr);
    BoardSimulation* board = m_simulator->boardSimulation();
    // Another observer set since attaching is left in place.
    if (board->settleObserver() == this) board->setSettleObserver(nullptr);
    m_simulator = nullptr;
}

void BusRecorder::setWatchPoints(std::vector<WatchPoint> points) {
    // Every slot is rewritten, and slots past points.size() end up empty. The `since` field holds
    // the first sample number in which the point's net is tracked.
    for (std::size_t slot = 0; slot < m_watch.size(); ++slot) {
        m_watch[slot].reset();
        if (slot < points.size()) {
            m_watch[slot] = std::move(points[slot]);
            m_watch[slot]->since = m_total;
        }
    }
    // This makes the next record rebuild the tracked nets.
    m_watchChanged = true;
    ++m_revision;
}

int BusRecorder::addWatchPoint(WatchPoint point) {
    for (std::size_t slot = 0; slot < m_watch.size(); ++slot) {
        if (m_watch[slot]) continue;
        point.since = m_total;
        m_watch[slot] = std::move(point);
        m_watchChanged = true;
        ++m_revision;
        return static_cast<int>(slot);
    }
    // -1 when all slots are taken.
    return -1;
}

void BusRecorder::removeWatchPoint(int slot) {
    if (slot < 0 || slot >= kMaxWatchPoints) return;
    m_watch[idx(slot)].reset();
    m_watchChanged = true;
    ++m_revision;
}

void BusRecorder::clear() {
    m_samples.clear();
    m_next = 0;
    m_total = 0;
    for (auto& point : m_watch)
        if (point) point->since = 0;
    // A new recording number tells views that any cursor into the old samples is stale.
    ++m_recording;
    ++m_revision;
}

const BusSample& BusRecorder::sample(std::uint64_t number) const {
    // Until the ring is full, samples lie in order from index 0. Once it is full, m_next is the
    // oldest slot: with capacity 4 and m_next 1, offset 2 reads index 3. The number must be one
    // the ring holds.
    const std::uint64_t offset = number - firstNumber();
    if (m_samples.size() < m_capacity) return m_samples[static_cast<std::size_t>(offset)];
    return m_samples[static_cast<std::size_t>((m_next + offset) % m_capacity)];
}

void BusRecorder::boardSettled(const BoardSimulation& board, bool settled) {
    if (m_activity.resets != m_resetsSeen) {
        m_resetsSeen = m_activity.resets;
        clear();
        // Instruction numbers restart at 0 from the reset.
        m_instructionBase = m_activity.instruction;
    }
    record(board, settled);
}

void BusRecorder::trackNets(const BoardNets& nets) {
    const HeaderNets& h = nets.headerNets;
    for (int b = 0; b < 8; ++b)
        m_trackedNet[idx(tracked::kData + b)] = h.data[idx(7 - b)];
    // The control lines kIT..kBA follow the data bits in order.
    for (int j = line::kIT; j <= line::kBA; ++j)
        m_trackedNet[idx(tracked::kIT + j - line::kIT)] = h.control[idx(j)];
    m_trackedNet[tracked::kProbe] = h.probe;
    for (int w = 0; w < kMaxWatchPoints; ++w) {
        const auto& point = m_watch[idx(w)];
        // An empty slot or an off-grid point tracks no net.
        const GridPoint p = point ? point->point : GridPoint{-1, -1};
        m_trackedNet[idx(tracked::kWatch + w)] =
            onGrid(p) ? nets.netGrid[idx(p.column)][idx(p.row)] : kNoNet;
    }

    m_readNets.clear();
    m_fixedValue = m_fixedDriven = m_unconnectedData = 0;
    for (int bit = 0; bit < tracked::kCount; ++bit) {
        const int net = m_trackedNet[idx(bit)];
        const std::uint32_t mask = 1u << bit;
        // An unknown data net is later filled from the CPU's output. Other unknown bits stay 0 and
        // undriven.
        if (net == kNoNet || net >= nets.netCount()) {
            if (bit < tracked::kIT) m_unconnectedData |= mask;
        } else if (net == kGndNet || net == kVccNet) {
            // GND and VCC are always driven; only VCC reads 1.
            m_fixedDriven |= mask;
            if (net == kVccNet) m_fixedValue |= mask;
        } else {
            m_readNets.push_back({net, bit});
            // A keyboard COLUMN line is held high by its pull-up when nothing drives it.
            for (int column : h.keyboardColumns)
                if (column == net) m_fixedDriven |= mask;
        }
    }
    m_trackedBuild = nets.builds;
    m_watchChanged = false;
}

void BusRecorder::record(const BoardSimulation& board, bool settled) {
    const BoardNets& nets = board.nets();
    const BusState& bus = board.bus();
    if (nets.builds != m_trackedBuild || m_watchChanged) trackNets(nets);

    const int* value = nets.netValue.data();
    const int* driver = nets.netDriver.data();
    std::uint32_t values = m_fixedValue;
    std::uint32_t driven = m_fixedDriven;
    for (const TrackedNet& t : m_readNets) {
        // A net reads 1 only when its value is exactly 1.
        values |= static_cast<std::uint32_t>(value[t.net] == 1) << t.bit;
        driven |= static_cast<std::uint32_t>(driver[t.net] != driver::kNone) << t.bit;
    }
    // An unconnected data contact shows what the CPU puts out, driven while it drives.
    values |= static_cast<std::uint32_t>(bus.busData) & m_unconnectedData;
    if (bus.cpuDrivesData != 0) driven |= m_unconnectedData;
    std::uint64_t conflict = 0;
    // A conflict is looked up only for a failed settle, and it flags every tracked bit on the
    // fought net.
    const int fought = settled ? kNoNet : board.conflictNet();
    if (fought != kNoNet)
        for (int bit = 0; bit < tracked::kCount; ++bit)
            if (m_trackedNet[idx(bit)] == fought) conflict |= std::uint64_t{1} << bit;

    BusSample s;
    s.instruction = m_activity.instruction - m_instructionBase;
    s.row = rowOfLine(m_activity.line);
    s.phase = phaseIndex(m_activity.phase);
    s.address = static_cast<std::uint16_t>(bus.busAddress);
    // Bit 0 means the CPU drives data, bit 1 means the settle failed, and bits 2-6 hold the
    // control word's low five bits.
    s.flags = static_cast<std::uint8_t>((bus.cpuDrivesData != 0 ? 1 : 0) | (settled ? 0 : 2) |
                                        ((bus.busControl & 31) << 2));
    // The values, driven and conflict masks start at bits 0, 21 and 42.
    s.nets = values | std::uint64_t{driven} << 21 | conflict << 42;

    // The ring grows to capacity, then overwrites the oldest sample at m_next and moves on.
    if (m_samples.size() < m_capacity) {
        m_samples.push_back(s);
    } else {
        m_samples[m_next] = s;
        m_next = (m_next + 1) % m_capacity;
    }
    ++m_total;
    ++m_revision;
    if (m_listener != nullptr) m_listener->sampleRecorded(s);
}

// Phase names are the few static texts of the CPU side, so they are looked up
// by address first; a text is compared only the first time its address is seen.
std::uint8_t BusRecorder::phaseIndex(const char* name) {
    for (const auto& [known, index] : m_phaseByAddress)
        if (known == name) return index;
    // A null name is stored as an empty text.
    const std::string text = name != nullptr ? name : "";
    std::size_t i = 0;
    while (i < m_phaseNames.size() && m_phaseNames[i] != text)
        ++i;
    if (i == m_phaseNames.size()) {
        // Past 256 names the index 0 is returned and nothing is cached.
        if (i > 255) return 0;
        m_phaseNames.push_back(text);
    }
    const auto index = static_cast<std::uint8_t>(i);
    m_phaseByAddress.emplace_back(name, index);
    return index;
}

std::int32_t BusRecorder::rowOfLine(int line) {
    if (m_program == nullptr || line < 0) return -1;
    // The table from line to row number is rebuilt when the program's revision or row count
    // changes.
    if (m_rowsRevision != m_program->revision || m_lineRows.size() != m_program->CodeRows.size()) {
        m_lineRows.clear();
        for (const std::string& row : m_program->CodeRows)
            m_lineRows.push_back(listNumber(row));
        m_rowsRevision = m_program->revision;
    }
    // A line past the program has no row.
    return idx(line) < m_lineRows.size() ? m_lineRows[idx(line)] : -1;
}

} // namespace velkor
