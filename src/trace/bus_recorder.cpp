#include "trace/bus_recorder.h"

#include "cpu/simulator.h"
#include "machine/compiled_program.h"

#include <cstring>
#include <stdexcept>

namespace velkor {

namespace {

std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

std::uint32_t levelBits(Level level, int index) {
    return static_cast<std::uint32_t>(level) << (2 * index);
}

} // namespace

Level netLevel(const BoardNets& nets, int net, int conflictNet) {
    if (net == kNoNet || net >= nets.netCount()) return Level::Undetermined;
    if (net == conflictNet) return Level::Conflict;
    if (net == kGndNet) return Level::Low;
    if (net == kVccNet) return Level::High;
    const int value = nets.netValue[idx(net)];
    if (value != 0 && value != 1) return Level::Undetermined;
    if (nets.netDriver[idx(net)] == -1) {
        bool pulledUp = false;
        for (int column : nets.headerNets.keyboardColumns)
            pulledUp = pulledUp || column == net;
        if (!pulledUp) return Level::Undetermined;
    }
    return value == 1 ? Level::High : Level::Low;
}

BusRecorder::BusRecorder(std::size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

BusRecorder::~BusRecorder() {
    detach();
}

void BusRecorder::attach(Simulator& simulator) {
    detach();
    BoardSimulation* board = simulator.boardSimulation();
    if (board == nullptr) throw std::invalid_argument("the simulator has no board simulation");
    m_simulator = &simulator;
    m_program = &simulator.program();
    m_activity = BusActivity{};
    m_activity.instruction = simulator.executedCount();
    m_resetsSeen = m_activity.resets;
    simulator.setBusActivity(&m_activity);
    board->setSettleObserver(this);
}

void BusRecorder::detach() {
    if (m_simulator == nullptr) return;
    m_simulator->setBusActivity(nullptr);
    BoardSimulation* board = m_simulator->boardSimulation();
    if (board->settleObserver() == this) board->setSettleObserver(nullptr);
    m_simulator = nullptr;
}

void BusRecorder::setWatchPoints(std::vector<WatchPoint> points) {
    if (points.size() > idx(kMaxWatchPoints)) points.resize(idx(kMaxWatchPoints));
    m_watch = std::move(points);
    ++m_revision;
}

void BusRecorder::clear() {
    m_samples.clear();
    m_next = 0;
    m_total = 0;
    ++m_revision;
}

const BusSample& BusRecorder::sample(std::uint64_t number) const {
    const std::uint64_t offset = number - firstNumber();
    if (m_samples.size() < m_capacity) return m_samples[static_cast<std::size_t>(offset)];
    return m_samples[static_cast<std::size_t>((m_next + offset) % m_capacity)];
}

void BusRecorder::boardSettled(const BoardSimulation& board, bool settled) {
    if (m_activity.resets != m_resetsSeen) {
        m_resetsSeen = m_activity.resets;
        clear();
    }
    record(board, settled);
}

void BusRecorder::record(const BoardSimulation& board, bool settled) {
    const BoardNets& nets = board.nets();
    const HeaderNets& h = nets.headerNets;
    const BusState& bus = board.bus();
    const int fought = settled ? kNoNet : board.conflictNet();

    BusSample s;
    s.instruction = m_activity.instruction;
    s.row = rowOfLine(m_activity.line);
    s.phase = phaseIndex(m_activity.phase);
    s.address = static_cast<std::uint16_t>(bus.busAddress);

    // The data byte as the lamps show it: the net of a connected contact, the
    // CPU's value where nothing is connected.
    int data = 0;
    int driven = 0;
    bool boardDrives = false;
    bool conflict = false;
    for (int k = 0; k < 8; ++k) {
        const int net = h.data[idx(k)];
        const int bit = 7 - k;
        const bool high = net != kNoNet && net < nets.netCount() ? nets.netValue[idx(net)] == 1
                                                                 : ((bus.busData >> bit) & 1) != 0;
        if (high) data |= 1 << bit;
        const bool chipDrives = net >= 2 && net < nets.netCount() && nets.netDriver[idx(net)] >= 0;
        if (bus.cpuDrivesData != 0 || chipDrives || net == kGndNet || net == kVccNet)
            driven |= 1 << bit;
        boardDrives = boardDrives || chipDrives;
        conflict = conflict || (!settled && net != kNoNet && net == board.conflictNet());
    }
    s.data = static_cast<std::uint8_t>(data);
    s.dataDriven = static_cast<std::uint8_t>(driven);
    DataSource source = DataSource::None;
    if (conflict)
        source = DataSource::Conflict;
    else if (bus.cpuDrivesData != 0)
        source = DataSource::Cpu;
    else if (boardDrives)
        source = DataSource::Board;
    s.flags = static_cast<std::uint8_t>(static_cast<int>(source) | (settled ? 0 : 4));

    // The CPU drives the five command lines at all times; the board drives the
    // four status lines and whatever the probe touches.
    std::uint32_t lines = 0;
    for (int j = line::kMW; j <= line::kIA; ++j)
        lines |= levelBits((bus.busControl >> j) & 1 ? Level::High : Level::Low, j);
    for (int j = line::kIT; j <= line::kBA; ++j)
        lines |= levelBits(netLevel(nets, h.control[idx(j)], fought), j);
    lines |= levelBits(netLevel(nets, h.probe, fought), line::kProbe);
    s.lines = lines;

    std::uint32_t watch = 0;
    for (std::size_t w = 0; w < m_watch.size(); ++w) {
        const GridPoint p = m_watch[w].point;
        const int net = onGrid(p) ? nets.netGrid[idx(p.column)][idx(p.row)] : kNoNet;
        watch |= levelBits(netLevel(nets, net, fought), static_cast<int>(w));
    }
    s.watch = static_cast<std::uint16_t>(watch);

    if (m_samples.size() < m_capacity) {
        m_samples.push_back(s);
    } else {
        m_samples[m_next] = s;
        m_next = (m_next + 1) % m_capacity;
    }
    ++m_total;
    ++m_revision;
}

// Phase names are the few static texts of the CPU side; the last one is
// remembered by address, so the table is searched only when the name changes.
std::uint8_t BusRecorder::phaseIndex(const char* name) {
    if (name == m_lastPhase) return m_lastPhaseIndex;
    if (name == nullptr) name = "";
    std::size_t i = 0;
    while (i < m_phaseNames.size() && m_phaseNames[i] != name)
        ++i;
    if (i == m_phaseNames.size()) {
        if (i > 255) return 0;
        m_phaseNames.emplace_back(name);
    }
    m_lastPhase = name;
    m_lastPhaseIndex = static_cast<std::uint8_t>(i);
    return m_lastPhaseIndex;
}

std::int32_t BusRecorder::rowOfLine(int line) {
    if (m_program == nullptr || line < 0) return -1;
    if (m_rowsRevision != m_program->revision || m_lineRows.size() != m_program->CodeRows.size()) {
        m_lineRows.clear();
        for (const std::string& row : m_program->CodeRows)
            m_lineRows.push_back(listNumber(row));
        m_rowsRevision = m_program->revision;
    }
    return idx(line) < m_lineRows.size() ? m_lineRows[idx(line)] : -1;
}

} // namespace velkor
