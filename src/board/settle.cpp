// The settling loop, the CPU bus coupling and the hex keypad.

#include "board/board_simulation.h"
#include "machine/options.h"

#include <cstddef>

namespace velkor {

namespace {

std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

// Both work field by field on the remembered copy: a whole struct built on
// the stack and then compared or copied at once stalls on store-to-load
// forwarding, and this runs for every settle.
bool BoardSimulation::inputsRepeat() const {
    const SettleInputs& in = m_lastInputs;
    if (in.busAddress != m_bus.busAddress || in.busData != m_bus.busData ||
        in.busControl != m_bus.busControl || in.cpuDrivesData != m_bus.cpuDrivesData ||
        in.cpuReading != m_bus.cpuReading || in.twoClick != m_options.twoClick ||
        in.heldKey != m_keypad.keypadHeldKey || in.boardRevision != m_board.chipRevision ||
        in.chipCount != m_board.chipCount())
        return false;
    // Latched keys act only in Two Click mode.
    if (m_options.twoClick && in.latchedKeys != m_keypad.keypadLatched) return false;
    for (std::size_t i = 0; i < in.chipKinds.size() && i < m_board.chips.size(); ++i)
        if (in.chipKinds[i] != m_board.chips[i].kind) return false;
    return true;
}

void BoardSimulation::noteInputs() {
    SettleInputs& in = m_lastInputs;
    in.busAddress = m_bus.busAddress;
    in.busData = m_bus.busData;
    in.busControl = m_bus.busControl;
    in.cpuDrivesData = m_bus.cpuDrivesData;
    in.cpuReading = m_bus.cpuReading;
    in.twoClick = m_options.twoClick;
    in.heldKey = m_keypad.keypadHeldKey;
    in.latchedKeys = m_keypad.keypadLatched;
    in.boardRevision = m_board.chipRevision;
    in.chipCount = m_board.chipCount();
    for (std::size_t i = 0; i < in.chipKinds.size() && i < m_board.chips.size(); ++i)
        in.chipKinds[i] = m_board.chips[i].kind;
}

// A settle is a fixed function of the net values, chip states and RAM contents
// it starts from and of its inputs. When the last settle ran on the present
// inputs and ended in the very state it started from, another one would run
// the same passes and end there again, so it is skipped; only the indicators
// are still told, as after every settle. Whether a settle ends where it
// started is only checked when its inputs repeat the last settle's: after new
// inputs it almost never does, and missing one only costs a later check.
int BoardSimulation::settleBoard() {
    const bool repeat = m_inputsNoted && inputsRepeat();
    if (m_skipRepeats && m_atFixedPoint && repeat) {
        ++m_stats.repeats;
        if (m_indicators) m_indicators->drawIndicators();
        return 0;
    }
    m_atFixedPoint = false;
    if (!repeat) noteInputs();
    m_inputsNoted = true;
    ++m_netEpoch;
    const long long ramChanges = m_ramChanges;
    if (repeat) {
        m_startValues = m_nets.netValue;
        m_startStates.clear();
        for (const PlacedChip& chip : m_board.chips)
            m_startStates.push_back(chip.state);
    }

    if (settlePasses() != 0) return 1;

    if (repeat) {
        bool unchanged = m_nets.netValue == m_startValues && ramChanges == m_ramChanges &&
                         m_startStates.size() == m_board.chips.size();
        for (std::size_t i = 0; unchanged && i < m_board.chips.size(); ++i)
            unchanged = m_startStates[i] == m_board.chips[i].state;
        m_atFixedPoint = unchanged;
    }
    if (m_indicators) m_indicators->drawIndicators();
    return 0;
}

bool BoardSimulation::idleSettled() const {
    return m_skipRepeats && m_atFixedPoint && m_bus.busControl == kControlIdle &&
           m_bus.cpuReading == 0 && m_bus.cpuDrivesData == 0 && m_bus.busData == m_bus.savedData &&
           inputsRepeat() && (m_indicators == nullptr || m_indicators->indicatorsCurrent());
}

int BoardSimulation::settlePasses() {
    BoardNets& nets = m_nets;
    const HeaderNets& h = nets.headerNets;
    int* value = nets.netValue.data();
    int* driver = nets.netDriver.data();
    const int netCount = nets.netCount();

    for (int n = 2; n < netCount; ++n)
        driver[n] = driver::kNone;

    // The bus words are read once: the stores into the net tables below could
    // otherwise alias them and force a reload for every line.
    const int address = m_bus.busAddress;
    const int controlWord = m_bus.busControl;
    const int data = m_bus.busData;
    const bool cpuDrives = m_bus.cpuDrivesData != 0;
    for (int i = 0; i < 16; ++i) {
        const int net = h.address[idx(i)];
        if (net == kNoNet) continue;
        value[net] = (address >> (15 - i)) & 1;
        driver[net] = driver::cpuAddress(i);
    }
    for (int j = control::kMW; j <= control::kIA; ++j) {
        const int net = h.control[idx(j)];
        if (net == kNoNet) continue;
        value[net] = (controlWord >> j) & 1;
        driver[net] = driver::cpuControl(j);
    }
    // IT and RY idle low unless something on the board drives them.
    for (int line : {control::kIT, control::kRY}) {
        const int net = h.control[idx(line)];
        if (net >= 2) value[net] = 0;
    }
    for (int k = 0; k < 8; ++k) {
        const int net = h.data[idx(k)];
        if (net == kNoNet) continue;
        if (cpuDrives && (net == kGndNet || net == kVccNet || driver[net] != driver::kNone)) {
            diagnoseDataBus(k);
            m_conflictNet = net;
            m_conflictSettles = m_stats.settles;
            connectionError("Short connection on data bus!");
            return 1;
        }
        if (net >= 2) value[net] = (data >> (7 - k)) & 1;
        if (cpuDrives) driver[net] = driver::cpuData(k);
    }
    if (m_bus.cpuReading)
        for (int net : h.data)
            if (net >= 2) value[net] = 0;
    for (int net : h.keyboardColumns)
        if (net >= 2 && driver[net] == driver::kNone) value[net] = 1;

    // A pass that changed no net ends the settle. The pass log finds that from
    // the nets written; the reference path compares whole tables instead.
    const bool reference = !m_skipRepeats;
    int* snapshot = m_snapshot.data();
    if (reference)
        for (int n = 0; n < netCount; ++n)
            snapshot[n] = value[n];

    const int passLimit = 50 * m_board.chipCount() + 50;
    int passes = 0;
    for (;;) {
        m_passChanges.start(value, static_cast<std::size_t>(netCount));
        const int result = evaluateChips();
        ++m_stats.passes;
        if (result != evalresult::kDone) {
            diagnoseEvaluation(result);
            if (result == evalresult::kOutputConflict)
                simulationError("Short connection between outputs!");
            else if (result == evalresult::kAddressRange)
                simulationError("Address out of range!");
            else
                simulationError("Unknown error!");
            return 1;
        }
        if (m_options.twoClick || m_keypad.keypadHeldKey >= 0) applyKeypad(); // else no key is down
        if (reference) {
            int differ = 0;
            for (int n = 0; n < netCount; ++n)
                differ |= snapshot[n] ^ value[n];
            if (differ == 0) break;
            for (int n = 0; n < netCount; ++n)
                snapshot[n] = value[n];
        } else if (!m_passChanges.changed()) {
            break;
        }
        if (++passes >= passLimit) {
            diagnoseSettleFailure();
            simulationError("Simulation failed!");
            return 1;
        }
    }
    ++m_stats.settles;
    m_stats.lastPasses = passes + 1;
    return 0;
}

// Every settle point of the bus coupling and the build reports here, also
// one whose settle was skipped as a repeat, so a recording gets one sample per
// settle point, taken before the bus state moves on.
int BoardSimulation::observeSettle(int result) {
    if (m_observer) m_observer->boardSettled(*this, result == 0);
    return result;
}

int BoardSimulation::setBusAddress(int a) {
    m_bus.busAddress = a;
    return observeSettle(settleBoard());
}

int BoardSimulation::setBusData(int d) {
    m_bus.cpuDrivesData = 1 - m_bus.cpuDrivesData;
    m_bus.busData = d;
    if (observeSettle(settleBoard()) != 0) {
        m_bus.cpuDrivesData = 0;
        return 1;
    }
    return 0;
}

int BoardSimulation::setBusControl(int w) {
    m_bus.busControl = w;
    if (w == kControlIoRead || w == kControlMemoryRead) {
        m_bus.savedData = m_bus.busData;
        m_bus.busData = 0;
        m_bus.cpuReading = 1;
    }
    if (observeSettle(settleBoard()) != 0) {
        m_bus.cpuReading = 0;
        return 1;
    }
    if (w == kControlIdle) {
        m_bus.busData = m_bus.savedData;
        m_bus.cpuReading = 0;
        m_bus.cpuDrivesData = 0;
        if (m_indicators) m_indicators->drawIndicators();
    }
    return 0;
}

int BoardSimulation::readBusData() const {
    const HeaderNets& h = m_nets.headerNets;
    auto isHigh = [&](int net) { return net != kNoNet && m_nets.netValue[idx(net)] == 1; };
    int result = 0;
    for (int k = 0; k < 8; ++k)
        if (isHigh(h.data[idx(k)])) result |= 1 << (7 - k);
    if (isHigh(h.control[control::kIT])) result |= kBusIT;
    if (isHigh(h.control[control::kBQ])) result |= kBusBQ;
    if (isHigh(h.control[control::kRY])) result |= kBusRY;
    if (isHigh(h.control[control::kBA])) result |= kBusBA;
    return result;
}

void BoardSimulation::applyKeypad() {
    const HeaderNets& h = m_nets.headerNets;
    const int* value = m_nets.netValue.data();
    auto press = [&](int key) {
        const int rowNet = h.keyboardRows[idx(3 - key / 4)];
        const int columnNet = h.keyboardColumns[idx(key % 4)];
        if (rowNet == kNoNet || columnNet == kNoNet) return;
        // A COLUMN line tied to a supply keeps the supply's value: nothing else
        // ever rewrites a supply net's value, so a key must not change it.
        if (columnNet == kGndNet || columnNet == kVccNet) return;
        const bool cpuOnColumn = m_nets.keyColumnOnDataBus[idx(key % 4)] && m_bus.cpuDrivesData;
        if (value[rowNet] == 0) {
            if (!cpuOnColumn) m_passChanges.set(columnNet, 0);
        } else if (value[rowNet] == 1) {
            if (cpuOnColumn) m_passChanges.set(columnNet, 1);
        }
    };
    if (m_options.twoClick) {
        for (int key = 0; key < 16; ++key)
            if (m_keypad.keypadLatched[idx(key)]) press(key);
    } else if (m_keypad.keypadHeldKey >= 0 && m_keypad.keypadHeldKey < 16) {
        press(m_keypad.keypadHeldKey);
    }
}

void BoardSimulation::keypadMouseDown(int key) {
    if (m_options.twoClick || key < 0 || key > 15) return;
    m_keypad.keypadState = key;
    m_keypad.keypadHeldKey = key;
}

void BoardSimulation::keypadMouseUp() {
    if (!m_options.twoClick) m_keypad.keypadState = -2;
}

void BoardSimulation::keypadClick(int key) {
    if (!m_options.twoClick || key < 0 || key > 15) return;
    m_keypad.keypadLatched[idx(key)] = 1 - m_keypad.keypadLatched[idx(key)];
}

void BoardSimulation::keypadAcknowledgeRelease() {
    m_keypad.keypadState = -1;
    m_keypad.keypadHeldKey = -1;
}

void BoardSimulation::keypadAcknowledgePress() {
    if (m_keypad.keypadState >= 0) m_keypad.keypadState = -1;
}

void BoardSimulation::keypadReleaseLatches() {
    m_keypad.keypadLatched.fill(0);
}

void BoardSimulation::keypadReset() {
    m_keypad = KeypadState{};
}

} // namespace velkor
