#pragma once

// Diagnoses: the plain-words explanation of a connection-check or simulation
// error, with the chip, pin and net it is about. The board simulation fills
// what it knows where it fails; the run side adds the bus phase and the
// program row; front ends only present the record. The message box text of
// the error is never changed by any of this.

#include "board/board.h"

#include <string>
#include <vector>

namespace velkor {

class BoardSimulation;

/// Which error a diagnosis explains.
enum class DiagnosisKind {
    ShortConnection,   ///< "Short connection!": a supply joined to the other or to a driver
    MissingSupply,     ///< "Missing power supply!"
    InputNotConnected, ///< "Input not connected!"
    DataBusShort,      ///< "Short connection on data bus!"
    OutputConflict,    ///< "Short connection between outputs!"
    OutputOnSupply,    ///< "Unknown error!": a chip output on the GND or +5V net
    RamEnables,        ///< "Unknown error!": a U6264B with /OE and /WE both low
    AddressOutOfRange, ///< "Address out of range!"
    UnknownKind,       ///< "Unknown error!": a chip of a kind not in the catalogue
    SimulationFailed,  ///< "Simulation failed!": the board did not settle
    SyntaxError,       ///< a "Syntax Error" box: the assembler refused the program
};

/// Stable lower-case name of a kind ("output-conflict"), for reports.
const char* diagnosisKindName(DiagnosisKind kind);

/// Everything known about one error.
struct Diagnosis {
    DiagnosisKind kind = DiagnosisKind::ShortConnection;
    std::string message;               ///< the message box text it explains, verbatim
    int chip = -1;                     ///< index of the chip at fault, -1 = none
    std::string chipText;              ///< "74138 at column 12", empty = none
    int pin = 0;                       ///< pin number at fault, 0 = none
    std::string pinText;               ///< "pin 4, /G2A", empty = none
    int net = -1;                      ///< net concerned, -1 = none
    std::vector<std::string> contacts; ///< the contacts of that net, by name
    GridPoint point{-1, -1};           ///< the contact marked on the board, {-1,-1} = none
    std::string detail;                ///< what is wrong there, in words
    int row = -1;                      ///< program row (0-based) being executed, -1 = none
    std::string instruction;           ///< the source text of that row
    std::string cycle;                 ///< "read cycle", "write cycle", ..., empty = none
    std::string phase;                 ///< bus phase, e.g. "Setting command MR = 0"; empty = none
    std::string text;                  ///< the whole diagnosis in one paragraph

    /// Rebuilds `text` from the fields above.
    void compose();
};

/// Receives every diagnosis as the error happens (just before its message box).
class DiagnosisSink {
  public:
    virtual ~DiagnosisSink() = default;
    /// One error was found; the record is complete for the layer that calls.
    virtual void diagnosis(const Diagnosis& diagnosis) = 0;
};

// --- Naming contacts ------------------------------------------------------

/// "74138 at column 12" (the chip's label and leftmost column).
std::string chipName(const PlacedChip& chip);
/// "74138 pin 4 (/G2A) at column 12".
std::string chipPinName(const PlacedChip& chip, int pin);
/// The board's name of a contact: "A13", "D7", "MW", "GND", "+5V", "COLUMN 2",
/// "ROW 1", "display 1 segment a", "select A1", "PROBE", "hole (14,3)", or
/// "(c,r)" for a point without a contact.
std::string contactName(GridPoint point);
/// As contactName, but a chip pin there is named as chipPinName.
std::string contactName(const Board& board, GridPoint point);
/// The contacts of a net that matter to a person, in the net's order: fixed
/// contacts, chip pins and the holes where wires end (bare holes are left out).
std::vector<std::string> netContactNames(const BoardSimulation& simulation, int net);
/// "0", "1", "undetermined" or "conflict" (the net of the last output conflict,
/// until the next successful settle).
std::string netValueText(const BoardSimulation& simulation, int net);
/// Names joined with ", ".
std::string joinNames(const std::vector<std::string>& names);

} // namespace velkor

namespace velkor {

// --- Inspecting the board -------------------------------------------------

/// The tooltip of a chip pin at `point` ("74138 pin 4, /G2A, input, active
/// low; net value 1"), or "" when no chip pin is there. The value is that of
/// the nets as last built and settled.
std::string pinTooltip(const BoardSimulation& simulation, GridPoint point);
/// The status text of the net under `point` ("Net: A13, 74138 pin 4 (/G2A) at
/// column 12; value 1"), or "" when no net leads there.
std::string netHighlightText(const BoardSimulation& simulation, GridPoint point);

} // namespace velkor
