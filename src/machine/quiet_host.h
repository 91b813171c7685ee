#pragma once

#include "machine/host.h"

namespace velkor {

/// A host for work on a copy of the machine that nobody watches (a board
/// picture, a wiring list): message boxes answer at once (OK, or No for a
/// question) and everything else is ignored.
class QuietHost : public Host {
  public:
    MessageAnswer messageBox(const std::string&, const std::string&, MessageIcon,
                             MessageButtons buttons) override {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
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

} // namespace velkor
