#pragma once

// Names and roles of every pin of every chip kind, as the data sheets of these
// parts print them ("1A", "/G2A", "A12", "/WE"). A leading '/' marks an
// active-low pin. The logic reads its pin numbers from chip_catalogue.h; this
// table only explains pins to people (diagnoses, tooltips, wiring lists).

#include <string>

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

} // namespace velkor
