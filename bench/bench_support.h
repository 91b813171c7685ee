#pragma once

// What the benchmarks put in place of the window: a host that needs no person,
// an editor that only holds rows and a surface that paints nothing.

#include "board/null_surface.h"
#include "machine/host.h"
#include "machine/rows_editor.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace velkor::bench {

/// A host for runs that must show no message: a message box means the measured
/// work went wrong, so it is printed and the benchmark stops.
class QuietHost : public Host {
  public:
    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon,
                             MessageButtons) override {
        std::cerr << "unexpected message: " << caption << ": " << text << "\n";
        std::abort();
    }
    void setCommandEnabled(CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    void clearDisplay() override {}
    void writeDisplay(int, int, const std::string&) override {}
    void processEvents() override {}
    void waitForEvents(int) override {}
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}
};

using velkor::NullSurface;
using velkor::RowsEditor;

} // namespace velkor::bench
