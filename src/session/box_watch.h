#pragma once

#include "machine/host.h"

#include <cstdint>

namespace velkor {

/// The front end's Host as a session passes it on to its simulator, board and
/// editor: every call goes through unchanged, and the message boxes are
/// counted, so the session knows when one is open and when one has closed
/// (closing a box makes the window active again).
class BoxWatch : public Host {
  public:
    explicit BoxWatch(Host& host) : m_host(host) {}

    /// Message boxes open now (a box's caller may open another).
    int openBoxes() const { return m_open; }
    /// Message boxes closed so far.
    std::uint64_t closedBoxes() const { return m_closed; }

    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                             MessageButtons buttons) override {
        ++m_open;
        // Kept right if the front end throws out of its box.
        struct Closing {
            BoxWatch& watch;
            ~Closing() {
                --watch.m_open;
                ++watch.m_closed;
            }
        } closing{*this};
        return m_host.messageBox(caption, text, icon, buttons);
    }
    void setCommandEnabled(CommandButton button, bool enabled) override {
        m_host.setCommandEnabled(button, enabled);
    }
    void setMicroHelp(const std::string& text) override { m_host.setMicroHelp(text); }
    void clearDisplay() override { m_host.clearDisplay(); }
    void writeDisplay(int row, int column, const std::string& text) override {
        m_host.writeDisplay(row, column, text);
    }
    void processEvents() override { m_host.processEvents(); }
    void waitForEvents(int timeoutMs) override { m_host.waitForEvents(timeoutMs); }
    bool shiftHeld() const override { return m_host.shiftHeld(); }
    void focusMainWindow() override { m_host.focusMainWindow(); }
    void setDisplayEnabled(bool enabled) override { m_host.setDisplayEnabled(enabled); }
    void flushDisplay() override { m_host.flushDisplay(); }

  private:
    Host& m_host;
    int m_open = 0;
    std::uint64_t m_closed = 0;
};

} // namespace velkor
