#pragma once

// Names and roles of every pin of every chip kind, as the data sheets of these
// parts print them ("1A", "/G2A", "A12", "/WE"). A leading '/' marks an
// active-low pin. The logic reads its pin numbers from chip_catalogue.h; this
// table only explains pins to people (diagnoses, tooltips, wiring lists).

#include <string>
#include <string_view>

namespace velkor {

/// What a pin does electrically.
enum class PinRole {
    Input,
    Output,
    InputOutput, ///< the U6264B data pins: inputs when writing, outputs when reading
    Supply,      ///< VCC or GND
    NotUsed,     ///< not connected inside the part
};

/// The name and role of one pin.
struct PinName {
    const char* name = ""; ///< e.g. "1A", "/G2A", "VCC"; empty for a pin the package lacks
    PinRole role = PinRole::NotUsed;
    bool activeLow = false; ///< the pin is active when low (its name starts with '/')
};

/// The pin `pin` (1-based) of a chip of `kind`; an empty name for an unknown
/// kind or a pin number outside the package.
PinName pinName(int kind, int pin);

/// "input", "output", "input/output", "supply" or "not used".
const char* pinRoleText(PinRole role);

/// "pin 4, /G2A, input, active low" for a tooltip or a report.
std::string describePin(int kind, int pin);

/// The two names of one fixed contact of the board.
struct ContactName {
    /// As the board prints it and a watch point is written: "AB15", "DB7",
    /// "MW", "GND", "+5V", "COLUMN1", "ROW1", "S1a", "A1", "PROBE".
    std::string label;
    /// As a sentence names it: "A15", "D7", "MW", "GND", "+5V", "COLUMN 1",
    /// "ROW 1", "display 1 segment a", "select A1", "PROBE".
    std::string prose;
};

/// The names of FixedContacts[index]; empty names for an index out of range.
const ContactName& fixedContactName(int index);

/// Index into FixedContacts of the contact with this label, compared without
/// regard to case (GND and +5V give the first of their contacts); -1 for none.
int fixedContactByLabel(std::string_view label);

} // namespace velkor
