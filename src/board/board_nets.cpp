// Compiling the board into nets, and the connection checks.

#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "board/drawing_surface.h"
#include "machine/host.h"
#include "machine/options.h"

#include <algorithm>

namespace velkor {

namespace {

// Title of the message box for every board fault found before simulation.
constexpr const char* kConnectionError = "Connection Error";

// Column-major index into the 63 x 33 label array; for example, {2,3} maps to 2*33+3 = 69.
std::size_t cellIndex(GridPoint p) {
    return static_cast<std::size_t>(p.column * kGridRows + p.row);
}

std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

// Empty list returned for any net number without points, so points() can always return a
// reference.
const std::vector<GridPoint> kNoPoints;

} // namespace

void HeaderNets::clear() {
    address.fill(kNoNet);
    data.fill(kNoNet);
    control.fill(kNoNet);
    probe = kNoNet;
    for (auto& display : segments)
        display.fill(kNoNet);
    selects.fill(kNoNet);
    keyboardRows.fill(kNoNet);
    keyboardColumns.fill(kNoNet);
}

// Ordinary nets are numbered from 2, and their lists sit in ordinaryPoints at net - 2. Any other
// number, including kNoNet, yields the empty list.
const std::vector<GridPoint>& BoardNets::points(int net) const {
    if (net == kGndNet) return gndPoints;
    if (net == kVccNet) return vccPoints;
    if (net >= 2 && net - 2 < static_cast<int>(ordinaryPoints.size()))
        return ordinaryPoints[idx(net - 2)];
    return kNoPoints;
}

// Starts with an empty board and two-entry value, driver and snapshot tables for the supply nets,
// so they can be indexed before the first build.
BoardSimulation::BoardSimulation(Host& host, const Options& options)
    : m_host(host), m_options(options) {
    clearBoard(m_board);
    m_nets.headerNets.clear();
    for (auto& column : m_nets.netGrid)
        column.fill(kNoNet);
    m_nets.netValue.assign(2, -1);
    m_nets.netDriver.assign(2, -1);
    m_snapshot.assign(2, -1);
}

// A hole of a rail row joins the whole row; a hole of a column strip joins the
// strip's five holes. Fixed contacts, and positions without a contact (only
// reachable through a hand-edited scheme), are conductors of their own.
void BoardSimulation::labelConductor(std::vector<int>& labels, GridPoint p, int label) const {
    if (!onGrid(p)) return;
    if (!isBreadboardHole(p)) {
        labels[cellIndex(p)] = label;
    } else if (isRailRow(p.row)) {
        // This covers the same 50 rail positions that isBreadboardHole accepts: columns 2..6,
        // 8..12, up to 56..60.
        for (int g = 0; g < 10; ++g)
            for (int k = 0; k < 5; ++k)
                labels[cellIndex({6 * g + k + 2, p.row})] = label;
    } else {
        // A strip hole joins rows 7..11 or rows 14..18 of its own column.
        const int top = p.row < 14 ? 7 : 14;
        for (int k = 0; k < 5; ++k)
            labels[cellIndex({p.column, top + k})] = label;
    }
}

// Every earlier result is discarded, and the chip kinds, columns and wires are recorded for
// netsBuiltFrom. The wires are then labelled, the supply nets collected and checked for shorts,
// and the rest numbered. On a short it returns 1 with no ordinary nets, no pin or header nets, and
// two-entry value tables.
int BoardSimulation::buildNets() {
    m_atFixedPoint = false;
    ++m_netEpoch;
    ++m_buildCount;
    BoardNets& nets = m_nets;
    const std::size_t chipCount = m_board.chips.size();
    ++nets.builds;
    nets.gndPoints.clear();
    nets.vccPoints.clear();
    nets.ordinaryPoints.clear();
    nets.chipPinNet.assign(chipCount, {});
    for (auto& pins : nets.chipPinNet)
        pins.fill(kNoNet);
    nets.chipKindAtBuild.resize(chipCount);
    nets.chipColumnAtBuild.resize(chipCount);
    for (std::size_t i = 0; i < chipCount; ++i) {
        nets.chipKindAtBuild[i] = m_board.chips[i].kind;
        nets.chipColumnAtBuild[i] = m_board.chips[i].column;
    }
    nets.wiresAtBuild = m_board.wires;
    nets.headerNets.clear();
    nets.keyColumnOnDataBus.fill(false);
    for (auto& column : nets.netGrid)
        column.fill(kNoNet);
    nets.netValue.assign(2, -1);
    nets.netDriver.assign(2, -1);
    m_snapshot.assign(2, -1);

    // Every RAM chip gets its store here at the latest, so the logic can rely
    // on it even for chips a loader put into the list by hand.
    for (PlacedChip& chip : m_board.chips)
        if (chip.kind == kRamKind && chip.chipRam.size() != kRamSize)
            chip.chipRam.assign(kRamSize, 0);

    // Labelling: after this pass every group of joined conductors has one label.
    std::vector<int> labels(idx(kGridColumns * kGridRows), 0);
    // Off-grid wire ends read as unlabelled. Conductors touched by no wire keep label 0, so their
    // points end up in no net and netOfPoint gives kNoNet.
    auto labelAt = [&](GridPoint p) { return onGrid(p) ? labels[cellIndex(p)] : 0; };
    for (std::size_t w = 0; w < m_board.wires.size(); ++w) {
        const GridPoint e1 = m_board.wires[w].end1();
        const GridPoint e2 = m_board.wires[w].end2();
        const int a = labelAt(e1);
        const int b = labelAt(e2);
        if (a == 0 && b == 0) {
            // Wire index + 2 gives each wire a label distinct from every other wire's and never 0.
            const int fresh = static_cast<int>(w) + 2;
            labelConductor(labels, e1, fresh);
            labelConductor(labels, e2, fresh);
        } else if (b == 0) {
            labelConductor(labels, e2, a);
        } else if (a == 0) {
            labelConductor(labels, e1, b);
        } else if (a != b) {
            labelConductor(labels, e2, a);
            std::replace(labels.begin(), labels.end(), b, a);
        }
    }

    // Supply nets, collected in grid scan order (column outer, row inner).
    auto collect = [&](int label, std::vector<GridPoint>& into) {
        // Collected cells are set to 0, so they are not numbered again as an ordinary net. A
        // second supply contact in the same group then reads 0 and is skipped.
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r)
                if (labels[cellIndex({c, r})] == label) {
                    into.push_back({c, r});
                    labels[cellIndex({c, r})] = 0;
                }
    };
    // Separate groups, each touching some GND contact, all merge into the single GND net.
    for (int i = 0; i < contact::kGndCount; ++i) {
        const int label = labels[cellIndex(FixedContacts[idx(contact::kGnd + i)])];
        if (label != 0) collect(label, nets.gndPoints);
    }
    // A +5V contact wired to a GND group was already collected into gndPoints. supplyShortCheck
    // catches that with isVccContact.
    for (int i = 0; i < contact::kVccCount; ++i) {
        const int label = labels[cellIndex(FixedContacts[idx(contact::kVcc + i)])];
        if (label != 0) collect(label, nets.vccPoints);
    }
    for (GridPoint p : nets.gndPoints)
        nets.netGrid[idx(p.column)][idx(p.row)] = kGndNet;
    for (GridPoint p : nets.vccPoints)
        nets.netGrid[idx(p.column)][idx(p.row)] = kVccNet;

    // The check runs before ordinary numbering. It needs only the supply point lists.
    if (supplyShortCheck() != 0) return 1;

    // Ordinary nets: the remaining labels in ascending order become 2, 3, ...
    std::vector<int> distinct;
    // Sorting and removing duplicates gives dense numbers. For example, leftover labels {5, 9, 5,
    // 12} become nets 2, 3 and 4.
    for (int label : labels)
        if (label != 0) distinct.push_back(label);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    nets.ordinaryPoints.resize(distinct.size());
    for (int c = 0; c < kGridColumns; ++c)
        for (int r = 0; r < kGridRows; ++r) {
            const int label = labels[cellIndex({c, r})];
            if (label == 0) continue;
            // Each nonzero label is present in distinct, so lower_bound lands exactly on it.
            const auto pos = std::lower_bound(distinct.begin(), distinct.end(), label);
            const int net = static_cast<int>(pos - distinct.begin()) + 2;
            nets.ordinaryPoints[idx(net - 2)].push_back({c, r});
            nets.netGrid[idx(c)][idx(r)] = net;
        }
    // The two supply nets plus the ordinary ones; every net starts with value and driver -1.
    const std::size_t netCount = distinct.size() + 2;
    nets.netValue.assign(netCount, -1);
    nets.netDriver.assign(netCount, -1);
    m_snapshot.assign(netCount, -1);

    // Pin and header nets.
    for (std::size_t i = 0; i < chipCount; ++i) {
        const PlacedChip& chip = m_board.chips[i];
        const int n = pinsPerSide(chip.kind);
        // The kMaxPins bound keeps the index inside the fixed-size pin array whatever pinsPerSide
        // reports.
        for (int pin = 1; pin <= 2 * n && pin <= kMaxPins; ++pin)
            nets.chipPinNet[i][idx(pin - 1)] = netOfPoint(pinPosition(chip, pin));
    }
    HeaderNets& h = nets.headerNets;
    auto fixedNet = [&](int index) { return netOfPoint(FixedContacts[idx(index)]); };
    for (int i = 0; i < 16; ++i)
        h.address[idx(i)] = fixedNet(contact::kAddress + i);
    for (int i = 0; i < 8; ++i)
        h.data[idx(i)] = fixedNet(contact::kData + i);
    for (int i = 0; i < 9; ++i)
        h.control[idx(i)] = fixedNet(contact::kControl + i);
    h.probe = fixedNet(contact::kProbe);
    for (int d = 0; d < 4; ++d)
        for (int s = 0; s < 8; ++s)
            h.segments[idx(d)][idx(s)] = fixedNet(contact::kSegment + 8 * d + s);
    for (int i = 0; i < 4; ++i) {
        h.selects[idx(i)] = fixedNet(contact::kSelect + i);
        h.keyboardRows[idx(i)] = fixedNet(contact::kKeyRow + i);
        h.keyboardColumns[idx(i)] = fixedNet(contact::kKeyColumn + i);
    }
    // True when a keyboard column shares its net with any data-header contact.
    for (int i = 0; i < 4; ++i) {
        const int net = h.keyboardColumns[idx(i)];
        nets.keyColumnOnDataBus[idx(i)] =
            net != kNoNet && std::find(h.data.begin(), h.data.end(), net) != h.data.end();
    }
    return 0;
}

// Three passes, each reporting the first offending point and returning 1. In order: a +5V contact
// inside the GND net, a driven point on GND, and a driven point on +5V.
int BoardSimulation::supplyShortCheck() {
    auto isVccContact = [](GridPoint p) {
        for (int i = 0; i < contact::kVccCount; ++i)
            if (FixedContacts[idx(contact::kVcc + i)] == p) return true;
        return false;
    };
    // An output pin, an address contact or a CPU-driven control contact tied to a supply.
    auto isDrivenPoint = [&](GridPoint p) {
        for (const PlacedChip& chip : m_board.chips) {
            // Unknown kinds are skipped, since chipKind is consulted only for known ones.
            if (!isKnownKind(chip.kind)) continue;
            for (int pin : chipKind(chip.kind).outputPins)
                if (pinPosition(chip, pin) == p) return true;
        }
        for (int i = 0; i < 16; ++i)
            if (FixedContacts[idx(contact::kAddress + i)] == p) return true;
        // Only the control contacts from MW through IA count as CPU-driven. IT, RY, BQ and BA may
        // sit on a supply.
        for (int j = control::kMW; j <= control::kIA; ++j)
            if (FixedContacts[idx(contact::kControl + j)] == p) return true;
        return false;
    };
    // Marks the point on the board, hands the details to diagnoseShort, then shows the box.
    auto report = [&](GridPoint p) {
        markPoint(p);
        diagnoseShort(p);
        connectionError("Short connection!");
        return 1;
    };
    for (GridPoint p : m_nets.gndPoints)
        if (isVccContact(p)) return report(p);
    for (GridPoint p : m_nets.gndPoints)
        if (isDrivenPoint(p)) return report(p);
    for (GridPoint p : m_nets.vccPoints)
        if (isDrivenPoint(p)) return report(p);
    return 0;
}

bool BoardSimulation::netContains(GridPoint point, int net) const {
    const std::vector<GridPoint>& list = m_nets.points(net);
    return std::find(list.begin(), list.end(), point) != list.end();
}

// Off-grid points and positions no wire reaches give kNoNet.
int BoardSimulation::netOfPoint(GridPoint point) const {
    if (!onGrid(point)) return kNoNet;
    return m_nets.netGrid[idx(point.column)][idx(point.row)];
}

// Wires are compared in full, chips by kind and column only, so changes to chip state or RAM do
// not make the nets stale.
bool BoardSimulation::netsBuiltFrom(const Board& board) const {
    const std::size_t chips = board.chips.size();
    if (board.wires != m_nets.wiresAtBuild || chips != m_nets.chipKindAtBuild.size() ||
        chips != m_nets.chipColumnAtBuild.size())
        return false;
    for (std::size_t i = 0; i < chips; ++i)
        if (board.chips[i].kind != m_nets.chipKindAtBuild[i] ||
            board.chips[i].column != m_nets.chipColumnAtBuild[i])
            return false;
    return true;
}

// Each chip's last pin (2n) must be on the +5V net and pin n on GND; a 14-pin chip needs pin 14 on
// +5V and pin 7 on GND. Only the first failing chip is reported.
int BoardSimulation::powerCheck() {
    for (std::size_t i = 0; i < m_board.chips.size(); ++i) {
        const PlacedChip& chip = m_board.chips[i];
        const int n = pinsPerSide(chip.kind);
        if (n <= 0) continue; // unknown kinds are reported by the logic
        if (!netContains(pinPosition(chip, 2 * n), kVccNet) ||
            !netContains(pinPosition(chip, n), kGndNet)) {
            markChip(static_cast<int>(i));
            diagnosePower(static_cast<int>(i));
            connectionError("Missing power supply!");
            return 1;
        }
    }
    return 0;
}

int BoardSimulation::inputCheck() {
    for (std::size_t i = 0; i < m_board.chips.size(); ++i) {
        const PlacedChip& chip = m_board.chips[i];
        if (!isKnownKind(chip.kind)) continue;
        const auto& pinNet = m_nets.chipPinNet[i];
        auto connected = [&](int pin) { return pinNet[idx(pin - 1)] != kNoNet; };
        const ChipKindInfo& info = chipKind(chip.kind);
        // A rule applies when the chip has no rule outputs or at least one of them is connected.
        // Every input of an applying rule must then be connected.
        for (int r = 0; r < info.inputRuleCount; ++r) {
            const InputRule& rule = info.inputRules[idx(r)];
            const bool used = rule.outputs.count == 0 ||
                              std::any_of(rule.outputs.begin(), rule.outputs.end(), connected);
            if (used && !std::all_of(rule.inputs.begin(), rule.inputs.end(), connected)) {
                markChip(static_cast<int>(i));
                // The search cannot reach the end, since all_of just failed. The output reported
                // is the first connected one, or 0 when none is.
                const int* missing =
                    std::find_if_not(rule.inputs.begin(), rule.inputs.end(), connected);
                const int* output =
                    std::find_if(rule.outputs.begin(), rule.outputs.end(), connected);
                diagnoseInput(static_cast<int>(i), *missing,
                              output != rule.outputs.end() ? *output : 0);
                connectionError("Input not connected!");
                return 1;
            }
        }
    }
    return 0;
}

// Every net starts low, and +5V starts high. The CPU control contacts MW through RY and all
// keyboard lines start high. raise touches only ordinary nets (2 and up), so a contact tied to a
// supply or left unconnected keeps its value.
void BoardSimulation::setInitialValues() {
    std::vector<int>& value = m_nets.netValue;
    std::fill(value.begin(), value.end(), 0);
    value[kVccNet] = 1;
    const HeaderNets& h = m_nets.headerNets;
    auto raise = [&](int net) {
        if (net >= 2) value[idx(net)] = 1;
    };
    for (int j = control::kMW; j <= control::kRY; ++j)
        raise(h.control[idx(j)]);
    for (int net : h.keyboardRows)
        raise(net);
    for (int net : h.keyboardColumns)
        raise(net);
}

// Bus fields are cleared before anything else. The power check runs before the input check because
// chipPinNet is needed by inputCheck, and both need the nets. It returns 1 at the first failure;
// otherwise it returns the settle result passed through observeSettle.
int BoardSimulation::buildAndCheckBoard() {
    m_bus.savedData = 0;
    m_bus.cpuReading = 0;
    m_bus.cpuDrivesData = 0;
    if (m_indicators) m_indicators->beforeBuild();
    if (buildNets() != 0) return 1;
    if (powerCheck() != 0) return 1;
    if (inputCheck() != 0) return 1;
    setInitialValues();
    return observeSettle(settleBoard());
}

void BoardSimulation::markPoint(GridPoint p) {
    if (!m_surface) return;
    DrawingSurface& s = *m_surface;
    s.setPenColor(rgb(0, 0, 0));
    s.setPenWidth(2);
    s.setPenMode(PenMode::NotXor);
    s.setBrushColor(rgb(0, 0, 0));
    // Each grid step is 10 pixels, offset by 343,266; the mark is an 8-pixel filled circle. NotXor
    // means drawing the same mark again erases it.
    s.ellipse(p.column * 10 + 343, p.row * 10 + 266, p.column * 10 + 351, p.row * 10 + 274);
    s.setPenWidth(1);
    s.setPenMode(PenMode::Copy);
}

void BoardSimulation::markChip(int index) {
    if (!m_surface) return;
    const PlacedChip& chip = m_board.chips[idx(index)];
    const int n = pinsPerSide(chip.kind);
    DrawingSurface& s = *m_surface;
    s.setPenColor(rgb(255, 0, 0));
    s.setPenMode(PenMode::NotXor);
    s.setBrushColor(rgb(0, 0, 0));
    // The frame spans the chip's columns over a fixed vertical band, drawn in NotXor like
    // markPoint.
    s.rectangle(chip.column * 10 + 342, 381, (chip.column + n) * 10 + 343, 408);
    s.setPenMode(PenMode::Copy);
}

void BoardSimulation::connectionError(const char* text) {
    // When the callback returns false, no box is shown and beforeMessage is not called.
    if (mayShowMessage && !mayShowMessage()) return;
    if (beforeMessage) beforeMessage();
    showWarning(m_host, kConnectionError, text);
}

void BoardSimulation::simulationError(const char* text) {
    if (mayShowMessage && !mayShowMessage()) return;
    if (beforeMessage) beforeMessage();
    showWarning(m_host, "Simulation Error", text);
}

} // namespace velkor
