// Diagnoses of connection-check and simulation errors, and the names of
// contacts they use. Everything here runs only after an error was found (or
// when a front end asks for a name), never inside a settle that succeeds.

#include "board/diagnosis.h"

#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "board/pin_names.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace velkor {

namespace {

std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

std::string pointText(GridPoint p) {
    return "(" + std::to_string(p.column) + "," + std::to_string(p.row) + ")";
}

// "pin 4 (/G2A)"
std::string pinLabel(int kind, int pin) {
    const PinName name = pinName(kind, pin);
    std::string text = "pin " + std::to_string(pin);
    if (name.name[0] != '\0') text += std::string(" (") + name.name + ")";
    return text;
}

// The chip whose pin sits at a point, with the pin number; {-1, 0} for none.
std::pair<int, int> chipPinAt(const Board& board, GridPoint p) {
    for (std::size_t i = 0; i < board.chips.size(); ++i) {
        const PlacedChip& chip = board.chips[i];
        const int n = pinsPerSide(chip.kind);
        for (int pin = 1; pin <= 2 * n; ++pin)
            if (pinPosition(chip, pin) == p) return {static_cast<int>(i), pin};
    }
    return {-1, 0};
}

bool wireEndsAt(const Board& board, GridPoint p) {
    return std::any_of(board.wires.begin(), board.wires.end(),
                       [&](const Wire& w) { return w.end1() == p || w.end2() == p; });
}

} // namespace

const char* diagnosisKindName(DiagnosisKind kind) {
    switch (kind) {
    case DiagnosisKind::ShortConnection: return "short-connection";
    case DiagnosisKind::MissingSupply: return "missing-supply";
    case DiagnosisKind::InputNotConnected: return "input-not-connected";
    case DiagnosisKind::DataBusShort: return "data-bus-short";
    case DiagnosisKind::OutputConflict: return "output-conflict";
    case DiagnosisKind::OutputOnSupply: return "output-on-supply";
    case DiagnosisKind::RamEnables: return "ram-enables";
    case DiagnosisKind::AddressOutOfRange: return "address-out-of-range";
    case DiagnosisKind::UnknownKind: return "unknown-kind";
    case DiagnosisKind::SimulationFailed: return "simulation-failed";
    case DiagnosisKind::SyntaxError: return "syntax-error";
    }
    return "";
}

void Diagnosis::compose() {
    std::string prefix;
    if (row >= 0) {
        prefix = "During ";
        if (!cycle.empty()) prefix += "the " + cycle + " of ";
        prefix += "`" + instruction + "` on row " + std::to_string(row + 1);
        if (!phase.empty()) prefix += ", phase '" + phase + "'";
        prefix += ": ";
    }
    std::string body = detail;
    if (prefix.empty() && !body.empty())
        body[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(body[0])));
    text = prefix + body;
    if (!contacts.empty()) text += " Net: " + joinNames(contacts) + ".";
}

// ------------------------------------------------------------------- names

std::string chipName(const PlacedChip& chip) {
    const char* label = isKnownKind(chip.kind) ? chipKind(chip.kind).label : "chip";
    return std::string(label) + " at column " + std::to_string(chip.column);
}

std::string chipPinName(const PlacedChip& chip, int pin) {
    const char* label = isKnownKind(chip.kind) ? chipKind(chip.kind).label : "chip";
    return std::string(label) + " " + pinLabel(chip.kind, pin) + " at column " +
           std::to_string(chip.column);
}

std::string contactName(GridPoint point) {
    if (const int index = fixedContactAt(point); index >= 0) return fixedContactName(index).prose;
    if (isBreadboardHole(point)) return "hole " + pointText(point);
    return pointText(point);
}

std::string contactName(const Board& board, GridPoint point) {
    const auto [chip, pin] = chipPinAt(board, point);
    if (chip >= 0) return chipPinName(board.chips[idx(chip)], pin);
    return contactName(point);
}

std::vector<std::string> netContactNames(const BoardSimulation& simulation, int net) {
    // Fixed contacts first, then chip pins, then the holes where wires end
    // that no chip pin already stands for (a wire into a pin's column strip
    // is that pin's connection).
    const Board& board = simulation.board();
    std::vector<std::string> fixed, pins, holes;
    auto add = [](std::vector<std::string>& list, std::string name) {
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(std::move(name));
    };
    for (GridPoint p : simulation.nets().points(net)) {
        if (fixedContactAt(p) >= 0) {
            add(fixed, contactName(p));
        } else if (const auto [chip, pin] = chipPinAt(board, p); chip >= 0) {
            add(pins, chipPinName(board.chips[idx(chip)], pin));
        } else if (wireEndsAt(board, p)) {
            const bool inStrip = p.row >= 7 && p.row <= 18 && !isRailRow(p.row);
            const GridPoint pinRow{p.column, p.row < 14 ? 11 : 14};
            if (!inStrip || chipPinAt(board, pinRow).first < 0) add(holes, contactName(p));
        }
    }
    fixed.insert(fixed.end(), pins.begin(), pins.end());
    fixed.insert(fixed.end(), holes.begin(), holes.end());
    return fixed;
}

std::string netValueText(const BoardSimulation& simulation, int net) {
    if (net < 0 || net >= simulation.nets().netCount()) return "undetermined";
    if (net == simulation.conflictNet()) return "conflict";
    const int value = simulation.nets().netValue[idx(net)];
    return value == 0 ? "0" : value == 1 ? "1" : "undetermined";
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// --------------------------------------------------------------- diagnoses

namespace {

// What a driver code of netDriver stands for: a chip pin or a CPU line.
std::string driverName(const Board& board, int code) {
    if (driver::isChip(code)) {
        const int chip = driver::chipOf(code);
        if (chip < board.chipCount())
            return chipPinName(board.chips[idx(chip)], driver::pinOf(code));
        return "a chip";
    }
    if (const int line = driver::controlLineOf(code); line >= 0)
        return std::string("the CPU (") + control::kNames[idx(line)] + ")";
    if (const int k = driver::dataContactOf(code); k >= 0)
        return "the CPU (D" + std::to_string(7 - k) + ")";
    if (const int k = driver::addressContactOf(code); k >= 0)
        return "the CPU (A" + std::to_string(15 - k) + ")";
    return "something";
}

const char* supplyName(int net) {
    return net == kGndNet ? "GND" : "+5V";
}

} // namespace

void BoardSimulation::deliver(Diagnosis& d) {
    d.compose();
    m_lastDiagnosis = d;
    if (m_diagnoses) m_diagnoses->diagnosis(m_lastDiagnosis);
}

void BoardSimulation::diagnoseShort(GridPoint p) {
    Diagnosis d;
    d.kind = DiagnosisKind::ShortConnection;
    d.message = "Short connection!";
    d.point = p;
    d.net = netOfPoint(p);
    const int fixed = fixedContactAt(p);
    const auto [chip, pin] = chipPinAt(m_board, p);
    if (fixed >= contact::kVcc && fixed < contact::kVcc + contact::kVccCount && d.net == kGndNet) {
        d.detail = "the GND and +5V supplies are joined (at the +5V contact " + pointText(p) + ").";
    } else if (chip >= 0) {
        const PlacedChip& c = m_board.chips[idx(chip)];
        d.chip = chip;
        d.chipText = chipName(c);
        d.pin = pin;
        d.pinText = describePin(c.kind, pin);
        d.detail = "output " + pinLabel(c.kind, pin) + " of the " + d.chipText + " is tied to " +
                   supplyName(d.net) + ".";
    } else {
        d.detail = contactName(p) + ", driven by the CPU, is tied to " + supplyName(d.net) + ".";
    }
    d.contacts = netContactNames(*this, d.net);
    deliver(d);
}

void BoardSimulation::diagnosePower(int chip) {
    const PlacedChip& c = m_board.chips[idx(chip)];
    const int n = pinsPerSide(c.kind);
    Diagnosis d;
    d.kind = DiagnosisKind::MissingSupply;
    d.message = "Missing power supply!";
    d.chip = chip;
    d.chipText = chipName(c);
    const bool vccMissing = !netContains(pinPosition(c, 2 * n), kVccNet);
    d.pin = vccMissing ? 2 * n : n;
    d.pinText = describePin(c.kind, d.pin);
    d.point = pinPosition(c, d.pin);
    d.net = netOfPoint(d.point);
    const char* supply = vccMissing ? "+5V" : "GND";
    d.detail = pinLabel(c.kind, d.pin) + " of the " + d.chipText + " is not connected to " +
               supply + (d.net == kNoNet ? " (nothing is wired to its column)." : ".");
    d.contacts = netContactNames(*this, d.net);
    deliver(d);
}

void BoardSimulation::diagnoseInput(int chip, int missingPin, int usedOutput) {
    const PlacedChip& c = m_board.chips[idx(chip)];
    Diagnosis d;
    d.kind = DiagnosisKind::InputNotConnected;
    d.message = "Input not connected!";
    d.chip = chip;
    d.chipText = chipName(c);
    d.pin = missingPin;
    d.pinText = describePin(c.kind, missingPin);
    d.point = pinPosition(c, missingPin);
    d.detail = pinLabel(c.kind, missingPin) + " of the " + d.chipText + " is not connected";
    if (usedOutput > 0)
        d.detail += ", but output " + pinLabel(c.kind, usedOutput) + " is used and needs it.";
    else
        d.detail += "; every pin of this chip but pin 1 must be wired.";
    deliver(d);
}

void BoardSimulation::diagnoseDataBus(int contactIndex) {
    const int net = m_nets.headerNets.data[idx(contactIndex)];
    const std::string line = "D" + std::to_string(7 - contactIndex);
    Diagnosis d;
    d.kind = DiagnosisKind::DataBusShort;
    d.message = "Short connection on data bus!";
    d.net = net;
    d.point = FixedContacts[idx(contact::kData + contactIndex)];
    if (net == kGndNet || net == kVccNet)
        d.detail = "the CPU drives " + line + ", which is tied to " + supplyName(net) + ".";
    else
        d.detail = "the CPU drives " + line + ", which is wired to " +
                   driverName(m_board, m_nets.netDriver[idx(net)]) + ".";
    d.contacts = netContactNames(*this, net);
    deliver(d);
}

void BoardSimulation::diagnoseEvaluation(int result) {
    Diagnosis d;
    const int chip = m_failure.chip;
    if (chip >= 0 && chip < m_board.chipCount()) {
        const PlacedChip& c = m_board.chips[idx(chip)];
        d.chip = chip;
        d.chipText = chipName(c);
        if (m_failure.pin > 0) {
            d.pin = m_failure.pin;
            d.pinText = describePin(c.kind, d.pin);
            d.point = pinPosition(c, d.pin);
        }
    }
    d.net = m_failure.net;
    const std::string where =
        d.pin > 0 ? pinLabel(m_board.chips[idx(chip)].kind, d.pin) + " of the " + d.chipText
                  : "the " + d.chipText;
    if (result == evalresult::kOutputConflict) {
        d.kind = DiagnosisKind::OutputConflict;
        d.message = "Short connection between outputs!";
        d.detail = "output " + where + " and " + driverName(m_board, m_nets.netDriver[idx(d.net)]) +
                   " both drive one net.";
        m_conflictNet = d.net;
        m_conflictSettles = m_stats.settles;
    } else if (result == evalresult::kAddressRange) {
        d.kind = DiagnosisKind::AddressOutOfRange;
        d.message = "Address out of range!";
        d.detail = "the address on A0..A12 of " + where +
                   " is outside 0..8191: an address line has no determined value.";
    } else if (result == evalresult::kUnknownKind) {
        d.kind = DiagnosisKind::UnknownKind;
        d.message = "Unknown error!";
        d.detail =
            "chip " + std::to_string(chip + 1) + " is of a kind the catalogue does not know.";
    } else if (d.pin > 0) {
        d.kind = DiagnosisKind::OutputOnSupply;
        d.message = "Unknown error!";
        d.detail = "output " + where + " drives the " + supplyName(d.net) + " net.";
    } else {
        d.kind = DiagnosisKind::RamEnables;
        d.message = "Unknown error!";
        d.detail = "/OE (pin 22) and /WE (pin 27) of " + where +
                   " are both low: the RAM cannot read and write at once.";
    }
    d.contacts = netContactNames(*this, d.net);
    m_failure = {};
    deliver(d);
}

// The loop ran out of passes: one more pass on a copy of everything it may
// change shows which nets keep changing; then everything is put back, so the
// board is left exactly as the failed settle left it.
void BoardSimulation::diagnoseSettleFailure() {
    const std::vector<int> values = m_nets.netValue;
    const std::vector<int> drivers = m_nets.netDriver;
    std::vector<PlacedChip> chips = m_board.chips;
    const EvalFailure failure = m_failure;
    m_passChanges.start(m_nets.netValue.data(), m_nets.netValue.size());
    evaluateChips();
    applyKeypad();
    std::vector<int> changing;
    for (std::size_t n = 0; n < values.size(); ++n)
        if (m_nets.netValue[n] != values[n]) changing.push_back(static_cast<int>(n));
    m_nets.netValue = values;
    m_nets.netDriver = drivers;
    m_board.chips = std::move(chips);
    m_failure = failure;

    Diagnosis d;
    d.kind = DiagnosisKind::SimulationFailed;
    d.message = "Simulation failed!";
    const int limit = 50 * m_board.chipCount() + 50;
    d.detail = "the board did not settle within " + std::to_string(limit) + " passes";
    if (!changing.empty()) {
        d.net = changing.front();
        const int code = m_nets.netDriver[idx(d.net)];
        if (code >= 0 && code % kMaxPins < m_board.chipCount()) {
            const PlacedChip& c = m_board.chips[idx(code % kMaxPins)];
            d.chip = code % kMaxPins;
            d.chipText = chipName(c);
            d.pin = code / kMaxPins + 1;
            d.pinText = describePin(c.kind, d.pin);
            d.point = pinPosition(c, d.pin);
        }
        std::vector<std::string> names;
        for (int net : changing) {
            const std::vector<std::string> contacts = netContactNames(*this, net);
            names.push_back(contacts.empty() ? "net " + std::to_string(net) : contacts.front());
        }
        d.detail += "; these nets keep changing (a loop that oscillates): " + joinNames(names);
        d.contacts = netContactNames(*this, d.net);
    }
    d.detail += ".";
    deliver(d);
}

} // namespace velkor

namespace velkor {

std::string pinTooltip(const BoardSimulation& simulation, GridPoint point) {
    const auto [chip, pin] = chipPinAt(simulation.board(), point);
    if (chip < 0) return "";
    const PlacedChip& c = simulation.board().chips[idx(chip)];
    const char* label = isKnownKind(c.kind) ? chipKind(c.kind).label : "chip";
    const int net = simulation.netOfPoint(point);
    return std::string(label) + " " + describePin(c.kind, pin) + "; net value " +
           (net == kNoNet ? std::string("not connected") : netValueText(simulation, net));
}

std::string netHighlightText(const BoardSimulation& simulation, GridPoint point) {
    const int net = simulation.netOfPoint(point);
    if (net == kNoNet) return "";
    return "Net: " + joinNames(netContactNames(simulation, net)) + "; value " +
           netValueText(simulation, net);
}

} // namespace velkor
