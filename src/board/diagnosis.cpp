// Diagnoses of connection-check and simulation errors, and the names of
// contacts they use. Everything here runs only after an error was found (or
// when a front end asks for a name), never inside a settle that succeeds.

#include "board/diagnosis.h"

#include "board/board_simulation.h"
#include "board/chip_catalogue.h"
#include "board/pin_names.h"
#include "machine/options.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace velkor {

namespace {

// Casts without any check: a negative index turns into a huge size_t, so every caller must
// range-check before subscripting with it.
std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

// Gives "(column,row)", e.g. column 20 and row 3 give "(20,3)"; placeName searches for exactly
// this form to tell whether a name already carries its position.
std::string pointText(GridPoint p) {
    return "(" + std::to_string(p.column) + "," + std::to_string(p.row) + ")";
}

// "pin 4 (/G2A)"
std::string pinLabel(int kind, int pin) {
    // A pin with no catalogue name (empty first character) yields just "pin 4", with no
    // parenthesised part.
    const PinName name = pinName(kind, pin);
    std::string text = "pin " + std::to_string(pin);
    if (name.name[0] != '\0') text += std::string(" (") + name.name + ")";
    return text;
}

// The chip whose pin sits at a point, with the pin number; {-1, 0} for none.
std::pair<int, int> chipPinAt(const Board& board, GridPoint p) {
    // Linear scan of every chip and each of its 2*n pins, numbered from 1; when pins of two chips
    // share a point, the chip earlier in board order wins.
    for (std::size_t i = 0; i < board.chips.size(); ++i) {
        const PlacedChip& chip = board.chips[i];
        const int n = pinsPerSide(chip.kind);
        for (int pin = 1; pin <= 2 * n; ++pin)
            if (pinPosition(chip, pin) == p) return {static_cast<int>(i), pin};
    }
    return {-1, 0};
}

// Either end of a wire counts; the wire's path between its ends is not looked at.
bool wireEndsAt(const Board& board, GridPoint p) {
    return std::any_of(board.wires.begin(), board.wires.end(),
                       [&](const Wire& w) { return w.end1() == p || w.end2() == p; });
}

} // namespace

// Returns a fixed lowercase hyphenated name for each kind, and an empty string for a value outside
// the enum.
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

// Assembles the final text from the row, cycle, instruction, phase, detail and contact names. The
// stored row is zero-based and shown plus one, so row 4 with an empty cycle and phase gives
// "During `X` on row 5: " before the detail. The detail is written to follow that colon, so it is
// capitalised only when there is no prefix.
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
    // Chips of an unknown kind are called "chip", so the name is still usable in a message.
    const char* label = isKnownKind(chip.kind) ? chipKind(chip.kind).label : "chip";
    return std::string(label) + " at column " + std::to_string(chip.column);
}

std::string chipPinName(const PlacedChip& chip, int pin) {
    const char* label = isKnownKind(chip.kind) ? chipKind(chip.kind).label : "chip";
    return std::string(label) + " " + pinLabel(chip.kind, pin) + " at column " +
           std::to_string(chip.column);
}

// Fixed contacts use their prose name, breadboard holes read "hole (c,r)", and any other point is
// given as bare coordinates.
std::string contactName(GridPoint point) {
    if (const int index = fixedContactAt(point); index >= 0) return fixedContactName(index).prose;
    if (isBreadboardHole(point)) return "hole " + pointText(point);
    return pointText(point);
}

// A chip pin at the point takes priority over the point-only names.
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
    // Deduplicates by exact string, so several points of one net that map to the same pin or
    // contact are listed once.
    auto add = [](std::vector<std::string>& list, std::string name) {
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(std::move(name));
    };
    // Each point is classed once: fixed contact before chip pin before wire end; a point that is
    // none of these adds nothing.
    for (GridPoint p : simulation.nets().points(net)) {
        if (fixedContactAt(p) >= 0) {
            add(fixed, contactName(p));
        } else if (const auto [chip, pin] = chipPinAt(board, p); chip >= 0) {
            add(pins, chipPinName(board.chips[idx(chip)], pin));
        } else if (wireEndsAt(board, p)) {
            // Rows 7 to 18, rail rows excluded, are column strips; pins are looked for on row 11
            // for the upper half (row below 14) and row 14 for the lower. A wire ending at (10,9)
            // is thus dropped when a chip pin sits at (10,11).
            const bool inStrip = p.row >= 7 && p.row <= 18 && !isRailRow(p.row);
            const GridPoint pinRow{p.column, p.row < 14 ? 11 : 14};
            if (!inStrip || chipPinAt(board, pinRow).first < 0) add(holes, contactName(p));
        }
    }
    // Appending into the fixed list keeps the order fixed contacts, then pins, then holes.
    fixed.insert(fixed.end(), pins.begin(), pins.end());
    fixed.insert(fixed.end(), holes.begin(), holes.end());
    return fixed;
}

std::string netValueText(const BoardSimulation& simulation, int net) {
    // Any net outside 0..netCount-1 reads "undetermined" rather than indexing the value table.
    if (net < 0 || net >= simulation.nets().netCount()) return "undetermined";
    // The recorded conflict net is reported as such whatever value it holds.
    if (net == simulation.conflictNet()) return "conflict";
    const int value = simulation.nets().netValue[idx(net)];
    // Only 0 and 1 are real levels; -1, or any other stored value, reads "undetermined".
    return value == 0 ? "0" : value == 1 ? "1" : "undetermined";
}

// Joins with ", "; an empty list gives an empty string.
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
    // Codes are tried in turn as a chip pin, a CPU control line, a data contact, then an address
    // contact.
    if (driver::isChip(code)) {
        const int chip = driver::chipOf(code);
        // A chip index the board no longer has falls back to "a chip" instead of indexing past the
        // chip list.
        if (chip < board.chipCount())
            return chipPinName(board.chips[idx(chip)], driver::pinOf(code));
        return "a chip";
    }
    if (const int line = driver::controlLineOf(code); line >= 0)
        return std::string("the CPU (") + control::kNames[idx(line)] + ")";
    // Data contact k is line D(7-k), so contact 0 is D7.
    if (const int k = driver::dataContactOf(code); k >= 0)
        return "the CPU (D" + std::to_string(7 - k) + ")";
    // Address contact k is line A(15-k), so contact 0 is A15.
    if (const int k = driver::addressContactOf(code); k >= 0)
        return "the CPU (A" + std::to_string(15 - k) + ")";
    return "something";
}

const char* supplyName(int net) {
    // Anything other than kGndNet is named +5V, so this is only meaningful for one of the two
    // supply nets.
    return net == kGndNet ? "GND" : "+5V";
}

// A contact by name and position: "GND (3,25)", "hole (20,3)".
std::string placeName(const Board& board, GridPoint p) {
    const std::string name = contactName(board, p);
    // Adds the position only when the name lacks it: "hole (20,3)" stays as it is, while a fixed
    // contact name gets " (3,25)" appended.
    return name.find(pointText(p)) != std::string::npos ? name : name + " " + pointText(p);
}

// The conductor a point belongs to, by one point of it: a rail row, a column
// strip, or the point itself.
GridPoint conductorOf(GridPoint p) {
    // Points off the breadboard are their own conductor. A rail row maps to column 2 of that row,
    // and a strip point maps to its column on row 7 (upper half) or row 14 (lower), so (10,9) and
    // (10,12) both give (10,7).
    if (!isBreadboardHole(p)) return p;
    if (isRailRow(p.row)) return {2, p.row};
    return {p.column, p.row < 14 ? 7 : 14};
}

// The shortest chain of wires from any GND contact to the +5V contact at
// `vcc`, each wire as {end on the GND side, end on the +5V side}; the first
// end of the first wire is the GND contact.
std::vector<std::pair<GridPoint, GridPoint>> supplyChain(const Board& board, GridPoint vcc) {
    // Breadth-first search over conductors: the steps vector is both the queue and the visited
    // set, and seen() is a linear scan, so the cost grows with conductors times wires.
    struct Step {
        GridPoint conductor;
        int from; ///< index of the step it was reached from, -1 = a GND contact
        GridPoint near, far;
    };
    std::vector<Step> steps;
    auto seen = [&](GridPoint c) {
        return std::any_of(steps.begin(), steps.end(),
                           [&](const Step& s) { return s.conductor == c; });
    };
    // Every GND contact seeds the search with no wire; duplicates on one conductor are seeded
    // once.
    for (int i = 0; i < contact::kGndCount; ++i) {
        const GridPoint g = FixedContacts[idx(contact::kGnd + i)];
        if (!seen(g)) steps.push_back({g, -1, g, g});
    }
    const GridPoint target = conductorOf(vcc);
    // Steps are examined in insertion order, so the first time the target's conductor is reached
    // it is by the fewest wires.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].conductor == target) {
            std::vector<std::pair<GridPoint, GridPoint>> chain;
            // Follows the from links back to a GND seed, inserting at the front so the chain runs
            // from the GND side to the +5V side. If the +5V contact's conductor is itself a seed,
            // the chain is empty, just as when no path exists.
            for (int at = static_cast<int>(k); steps[idx(at)].from >= 0; at = steps[idx(at)].from)
                chain.insert(chain.begin(), {steps[idx(at)].near, steps[idx(at)].far});
            return chain;
        }
        for (const Wire& w : board.wires) {
            // Each wire is tried in both directions; it extends the search only from the conductor
            // being examined to a conductor not yet seen.
            for (const auto& [a, b] : {std::pair{w.end1(), w.end2()}, {w.end2(), w.end1()}}) {
                if (conductorOf(a) != steps[k].conductor || seen(conductorOf(b))) continue;
                steps.push_back({conductorOf(b), static_cast<int>(k), a, b});
            }
        }
    }
    // No wire path from GND reaches the +5V contact's conductor; the caller then falls back to
    // naming the contact alone.
    return {};
}

// What holds the net of an input pin: "it is tied to GND", "its net is
// driven by 7404 pin 2 (1Y) at column 10", "its net has no driver".
std::string holderText(const BoardSimulation& simulation, int net) {
    // An unwired pin or a supply net is explained directly, without looking at drivers.
    if (net == kNoNet) return "it is not wired (an open pin reads 0)";
    if (net == kGndNet || net == kVccNet) return std::string("it is tied to ") + supplyName(net);
    const Board& board = simulation.board();
    const BoardNets& nets = simulation.nets();
    int code = nets.netDriver[idx(net)];
    // A chip later in the pass order may not have driven the net yet.
    for (int chip = 0; code == driver::kNone && chip < board.chipCount(); ++chip) {
        const PlacedChip& c = board.chips[idx(chip)];
        if (!isKnownKind(c.kind) || idx(chip) >= nets.chipPinNet.size()) continue;
        for (int pin : chipKind(c.kind).outputPins)
            if (nets.chipPinNet[idx(chip)][idx(pin - 1)] == net) code = driver::chipPin(chip, pin);
    }
    if (code == driver::kNone) return "its net has no driver";
    return "its net is driven by " + driverName(board, code);
}

// Why a chip with switched outputs drove `pin`: each enable pin that let it,
// with its level and what holds it. Empty for outputs that always drive.
std::string enableText(const BoardSimulation& simulation, int chip, int pin) {
    // Returns an empty string for an out-of-range chip, an unknown kind, or a family whose outputs
    // always drive.
    const Board& board = simulation.board();
    if (chip < 0 || chip >= board.chipCount() || idx(chip) >= simulation.nets().chipPinNet.size())
        return "";
    const PlacedChip& c = board.chips[idx(chip)];
    if (!isKnownKind(c.kind)) return "";
    std::vector<int> enables;
    switch (chipKind(c.kind).family) {
    // For the 74125 only the enable of the section owning this output counts; the latch has its
    // single output enable; the RAM lists both chip selects and /OE whatever pin drove.
    case ChipFamily::Buffer125:
        for (const Buffer125Section& section : kBuffer125Pins)
            if (section.output == pin) enables.push_back(section.enable);
        break;
    case ChipFamily::Latch573: enables.push_back(kLatch573Pins.outputEnable); break;
    case ChipFamily::Ram6264:
        enables = {kRam6264Pins.chipSelectLow, kRam6264Pins.chipSelectHigh,
                   kRam6264Pins.outputEnable};
        break;
    default: break;
    }
    std::string text;
    for (int enable : enables) {
        const int net = simulation.nets().chipPinNet[idx(chip)][idx(enable - 1)];
        // An unwired enable reads 0, the same as an open input during evaluation.
        const int value = net == kNoNet ? 0 : simulation.nets().netValue[idx(net)];
        // The text starts with a space so it can be appended straight after a finished detail
        // sentence; later enables are joined with "; ".
        text += text.empty() ? " The " + chipName(c) + " drives because " : "; ";
        text += std::string(pinName(c.kind, enable).name) + " (pin " + std::to_string(enable) +
                ") is " +
                (value == 0   ? "low"
                 : value == 1 ? "high"
                              : "undetermined") +
                ": " + holderText(simulation, net);
    }
    return text.empty() ? "" : text + ".";
}

} // namespace

void BoardSimulation::deliver(Diagnosis& d) {
    // The text must be composed before the copy is stored, since the listener, when one is set,
    // receives the stored copy.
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
    // A supply join is reported only when the point is a +5V fixed contact whose net came out as
    // GND.
    if (fixed >= contact::kVcc && fixed < contact::kVcc + contact::kVccCount && d.net == kGndNet) {
        d.detail = "the GND and +5V supplies are joined";
        const auto chain = supplyChain(m_board, p);
        // With no chain found, only the contact is named.
        if (chain.empty()) {
            d.detail += " (at the +5V contact " + pointText(p) + ").";
        } else {
            d.detail += ": " + placeName(m_board, chain.front().first) + " reaches " +
                        placeName(m_board, p) + " through ";
            for (std::size_t i = 0; i < chain.size(); ++i)
                d.detail += std::string(i == 0 ? "" : ", then ") + "the wire from " +
                            placeName(m_board, chain[i].first) + " to " +
                            placeName(m_board, chain[i].second);
            d.detail += ".";
        }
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
    // Supply pins sit at the end of each side: for a chip with n pins per side, +5V is pin 2n and
    // GND is pin n (pins 14 and 7 when n is 7).
    const int n = pinsPerSide(c.kind);
    Diagnosis d;
    d.kind = DiagnosisKind::MissingSupply;
    d.message = "Missing power supply!";
    d.chip = chip;
    d.chipText = chipName(c);
    const bool vccMissing = !netContains(pinPosition(c, 2 * n), kVccNet);
    // A missing +5V is reported first; the GND pin is named only when +5V is present.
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
    // A positive usedOutput means only the inputs of outputs in use had to be wired; otherwise the
    // stricter all-pins rule is quoted.
    if (usedOutput > 0)
        d.detail += ", but output " + pinLabel(c.kind, usedOutput) + " is used and needs it.";
    else
        d.detail += "; every pin of this chip but pin 1 must be wired.";
    deliver(d);
}

void BoardSimulation::diagnoseDataBus(int contactIndex) {
    // The contact's net comes from the header table; contact index 0 is D7, as in driverName.
    const int net = m_nets.headerNets.data[idx(contactIndex)];
    const std::string line = "D" + std::to_string(7 - contactIndex);
    Diagnosis d;
    d.kind = DiagnosisKind::DataBusShort;
    d.message = "Short connection on data bus!";
    d.net = net;
    d.point = FixedContacts[idx(contact::kData + contactIndex)];
    // A supply net has no driver entry, so it gets its own wording; any other net names whatever
    // drives it.
    if (net == kGndNet || net == kVccNet)
        d.detail = "the CPU drives " + line + ", which is tied to " + supplyName(net) + ".";
    else
        d.detail = "the CPU drives " + line + ", which is wired to " +
                   driverName(m_board, m_nets.netDriver[idx(net)]) + ".";
    d.contacts = netContactNames(*this, net);
    deliver(d);
}

// Turns the evaluation result and the failure noted in m_failure into a diagnosis; the chip, pin
// and point are filled only when the chip index is on the board.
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
    // A pin is set only when the chip was in range, so indexing the chip for its kind is safe to
    // reach.
    const std::string where =
        d.pin > 0 ? pinLabel(m_board.chips[idx(chip)].kind, d.pin) + " of the " + d.chipText
                  : "the " + d.chipText;
    if (result == evalresult::kOutputConflict) {
        d.kind = DiagnosisKind::OutputConflict;
        d.message = "Short connection between outputs!";
        // drive() fails before overwriting netDriver, so the entry still names the output that
        // drove the net first.
        const int other = m_nets.netDriver[idx(d.net)];
        d.detail =
            "output " + where + " and " + driverName(m_board, other) + " both drive one net.";
        d.detail += enableText(*this, chip, d.pin);
        // The second driver's enables are added only when it is a pin of a different chip, to
        // avoid repeating the same chip's explanation.
        if (driver::isChip(other) && driver::chipOf(other) != chip)
            d.detail += enableText(*this, driver::chipOf(other), driver::pinOf(other));
        // Remembering the net, and the settle count at that time, lets netValueText show it as
        // "conflict".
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
    // Cleared before delivery so a later failure does not inherit this chip, pin or net.
    m_failure = {};
    deliver(d);
}

// The keys that act on the board: the held key, or the latched keys in Two
// Click mode.
std::vector<int> BoardSimulation::activeKeys() const {
    // Keys are 0..15: in Two Click mode every latched key, otherwise the held key if it is within
    // range.
    std::vector<int> keys;
    if (m_options.twoClick) {
        for (int key = 0; key < 16; ++key)
            if (m_keypad.keypadLatched[idx(key)]) keys.push_back(key);
    } else if (m_keypad.keypadHeldKey >= 0 && m_keypad.keypadHeldKey < 16) {
        keys.push_back(m_keypad.keypadHeldKey);
    }
    return keys;
}

// The nets an output of a chip follows: the inputs of its gate or buffer
// section, or every other signal pin for the chips whose outputs depend on
// more of the chip.
std::vector<int> BoardSimulation::netsFollowedBy(int chip, int pin) const {
    // Returns no nets for an unknown kind or a chip beyond the built pin tables.
    std::vector<int> nets;
    const PlacedChip& c = m_board.chips[idx(chip)];
    if (!isKnownKind(c.kind) || idx(chip) >= m_nets.chipPinNet.size()) return nets;
    const ChipKindInfo& info = chipKind(c.kind);
    const auto& pinNet = m_nets.chipPinNet[idx(chip)];
    const auto add = [&](int input) {
        const int net = pinNet[idx(input - 1)];
        // Only nets numbered 2 and up are kept, which also leaves out unwired pins.
        if (net >= 2) nets.push_back(net);
    };
    if (info.family == ChipFamily::Gate) {
        for (int g = 0; g < info.gateCount; ++g)
            if (info.gates[idx(g)].output == pin)
                for (int input : info.gates[idx(g)].inputs)
                    add(input);
        return nets;
    }
    if (info.family == ChipFamily::Buffer125) {
        for (const Buffer125Section& section : kBuffer125Pins)
            if (section.output == pin) {
                add(section.data);
                add(section.enable);
            }
        return nets;
    }
    // For the other families every pin except the two supply pins (n and 2n) and the outputs is
    // taken as something the output may follow.
    const int n = pinsPerSide(c.kind);
    for (int input = 1; input <= 2 * n; ++input)
        if (input != n && input != 2 * n && !info.outputPins.contains(input)) add(input);
    return nets;
}

// The loop ran out of passes: a few more passes on a copy of everything they
// may change show which nets keep changing; then everything is put back, so
// the board is left exactly as the failed settle left it. Of the changing
// nets, those on a cycle of "this output follows that input" form the loop;
// the rest only follow it.
void BoardSimulation::diagnoseSettleFailure() {
    // Snapshots of everything the extra passes change, so the board can be restored after them.
    const std::vector<int> values = m_nets.netValue;
    const std::vector<int> drivers = m_nets.netDriver;
    std::vector<PlacedChip> chips = m_board.chips;
    const EvalFailure failure = m_failure;
    const long long ramChanges = m_ramChanges;
    std::vector<bool> changed(values.size(), false);
    constexpr int kLookPasses = 8; // a loop's nets may change only every few passes
    for (int pass = 0; pass < kLookPasses; ++pass) {
        const std::vector<int> before = m_nets.netValue;
        // Each look pass starts the pass log on the live values, the same way the settle loop's
        // caller does.
        m_passChanges.start(m_nets.netValue.data(), m_nets.netValue.size());
        // A pass that fails stops the look early; the nets already seen changing are still used.
        if (evaluateChips() != evalresult::kDone) break;
        // Keypad links are applied after the chips, so changes they carry count as changes of that
        // pass.
        applyKeypad();
        for (std::size_t n = 0; n < before.size(); ++n)
            if (m_nets.netValue[n] != before[n]) changed[n] = true;
    }
    // The drivers of the last look pass are kept before the restore, because the restored table is
    // the one the failed settle left.
    const std::vector<int> passDrivers = m_nets.netDriver;
    m_nets.netValue = values;
    m_nets.netDriver = drivers;
    m_board.chips = std::move(chips);
    m_failure = failure;
    m_ramChanges = ramChanges;

    // Which changing nets each changing net follows.
    std::vector<int> changing;
    for (std::size_t n = 0; n < changed.size(); ++n)
        if (changed[n]) changing.push_back(static_cast<int>(n));
    std::vector<std::vector<int>> follows(values.size());
    for (int net : changing) {
        const int code = passDrivers[idx(net)];
        if (driver::isChip(code) && driver::chipOf(code) < m_board.chipCount())
            for (int input : netsFollowedBy(driver::chipOf(code), driver::pinOf(code)))
                if (changed[idx(input)]) follows[idx(net)].push_back(input);
    }
    for (int key : activeKeys()) {
        // A key joins a keypad row to a column: key 6 uses row entry 3-1=2 and column entry 2, and
        // its column is then counted as following its row.
        const int row = m_nets.headerNets.keyboardRows[idx(3 - key / 4)];
        const int column = m_nets.headerNets.keyboardColumns[idx(key % 4)];
        if (row >= 0 && column >= 2 && changed[idx(column)] && changed[idx(row)])
            follows[idx(column)].push_back(row);
    }
    // Depth-first search from start's followed nets; start is on a cycle if the search comes back
    // to it.
    const auto onCycle = [&](int start) {
        std::vector<bool> seen(values.size(), false);
        std::vector<int> stack = follows[idx(start)];
        while (!stack.empty()) {
            const int net = stack.back();
            stack.pop_back();
            if (net == start) return true;
            if (seen[idx(net)]) continue;
            seen[idx(net)] = true;
            stack.insert(stack.end(), follows[idx(net)].begin(), follows[idx(net)].end());
        }
        return false;
    };
    std::vector<int> loop, followers;
    for (int net : changing)
        (onCycle(net) ? loop : followers).push_back(net);
    // When no cycle is found, every changing net is named as the loop.
    if (loop.empty()) std::swap(loop, followers); // no cycle found: name them all

    Diagnosis d;
    d.kind = DiagnosisKind::SimulationFailed;
    d.message = "Simulation failed!";
    // The pass limit quoted is 50 per chip plus 50, e.g. 3 chips give 200 passes.
    const int limit = 50 * m_board.chipCount() + 50;
    d.detail = "the board did not settle within " + std::to_string(limit) + " passes";
    const auto names = [&](const std::vector<int>& nets) {
        std::vector<std::string> list;
        for (int net : nets) {
            const std::vector<std::string> contacts = netContactNames(*this, net);
            // Each net is named by its first contact, or "net N" when it has none.
            list.push_back(contacts.empty() ? "net " + std::to_string(net) : contacts.front());
        }
        return joinNames(list);
    };
    if (!loop.empty()) {
        d.net = loop.front();
        // The chip shown is the driver of the first loop net in the restored table, that is, as
        // the failed settle left it.
        const int code = m_nets.netDriver[idx(d.net)];
        if (driver::isChip(code) && driver::chipOf(code) < m_board.chipCount()) {
            const PlacedChip& c = m_board.chips[idx(driver::chipOf(code))];
            d.chip = driver::chipOf(code);
            d.chipText = chipName(c);
            d.pin = driver::pinOf(code);
            d.pinText = describePin(c.kind, d.pin);
            d.point = pinPosition(c, d.pin);
        }
        d.detail += "; these nets keep changing (a loop that oscillates): " + names(loop);
        if (!followers.empty())
            d.detail += "; these nets only follow the loop: " + names(followers);
        d.contacts = netContactNames(*this, d.net);
    }
    d.detail += ".";
    const std::vector<int> keys = activeKeys();
    if (!keys.empty()) {
        const auto keyName = [](int key) {
            // A key is shown by its hex digit and position, e.g. key 6 gives "6 (ROW 2 to COLUMN
            // 3)".
            return std::string(1, "0123456789ABCDEF"[key]) + " (ROW " +
                   std::to_string(key / 4 + 1) + " to COLUMN " + std::to_string(key % 4 + 1) + ")";
        };
        std::string list;
        for (std::size_t i = 0; i < keys.size(); ++i)
            list += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + keyName(keys[i]);
        d.detail += (keys.size() == 1 ? " Key " : " Keys ") + list +
                    (keys.size() == 1 ? " was held" : " were held") + " on the keypad.";
    }
    deliver(d);
}

} // namespace velkor

namespace velkor {

std::string pinTooltip(const BoardSimulation& simulation, GridPoint point) {
    const auto [chip, pin] = chipPinAt(simulation.board(), point);
    // Points that are not chip pins get no tooltip.
    if (chip < 0) return "";
    const PlacedChip& c = simulation.board().chips[idx(chip)];
    const char* label = isKnownKind(c.kind) ? chipKind(c.kind).label : "chip";
    // An unwired pin reads "not connected" rather than a value.
    const int net = simulation.netOfPoint(point);
    return std::string(label) + " " + describePin(c.kind, pin) + "; net value " +
           (net == kNoNet ? std::string("not connected") : netValueText(simulation, net));
}

std::string netHighlightText(const BoardSimulation& simulation, GridPoint point) {
    const int net = simulation.netOfPoint(point);
    // Points on no net give an empty string, meaning nothing to highlight.
    if (net == kNoNet) return "";
    return "Net: " + joinNames(netContactNames(simulation, net)) + "; value " +
           netValueText(simulation, net);
}

} // namespace velkor
