#pragma once

#include "machine/host.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace velkor::testing {

/// A Host that records what the core asks of the window. Message boxes are
/// answered from `answers` in order; when it is empty, OK boxes answer Ok and
/// Yes/No/Cancel boxes answer `defaultAnswer`.
///
/// With FailOnMessage it records nothing, so that measured work pays for no
/// bookkeeping, and a message box means the work went wrong: it is printed and
/// the program stops.
class FakeHost : public Host {
  public:
    enum class Mode { Recording, FailOnMessage };

    FakeHost() = default;
    explicit FakeHost(Mode mode) : m_mode(mode) {}

    struct Message {
        std::string caption;
        std::string text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    std::vector<Message> messages;                    ///< every message box, in order
    std::deque<MessageAnswer> answers;                ///< scripted answers, used first
    MessageAnswer defaultAnswer = MessageAnswer::Yes; ///< answer of an unscripted question
    std::map<CommandButton, bool> commandEnabled;     ///< last state set per button
    std::string microHelp;                            ///< last status-line text
    std::vector<std::string> displayLines;            ///< the text display, as the writes leave it
    std::size_t displayCharsSent = 0;                 ///< characters of all display writes
    int processEventsCalls = 0;                       ///< processEvents plus waitForEvents calls
    bool shift = false;                               ///< what shiftHeld answers
    int mainWindowFocusCalls = 0;                     ///< focusMainWindow calls
    std::function<void()> onEvents;  ///< runs inside processEvents and waitForEvents
    std::function<void()> onMessage; ///< runs as a message box comes up, before it is recorded
    /// When set, runs inside waitForEvents in place of `onEvents`: a blocking
    /// wait that nothing can end from outside (a key wait, an RY wait) ends here.
    std::function<void()> onWait;
    bool displayEnabled = true; ///< last state set by setDisplayEnabled

    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                             MessageButtons buttons) override {
        if (m_mode == Mode::FailOnMessage) {
            std::cerr << "unexpected message: " << caption << ": " << text << "\n";
            std::abort();
        }
        if (onMessage) onMessage();
        if (m_mode == Mode::Recording) messages.push_back({caption, text, icon, buttons});
        if (!answers.empty()) {
            const MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : defaultAnswer;
    }
    void setCommandEnabled(CommandButton button, bool enabled) override {
        if (m_mode == Mode::Recording) commandEnabled[button] = enabled;
    }
    void setMicroHelp(const std::string& text) override {
        if (m_mode == Mode::Recording) microHelp = text;
    }
    void clearDisplay() override { displayLines.clear(); }
    void writeDisplay(int row, int column, const std::string& text) override {
        if (m_mode != Mode::Recording) return;
        const auto r = static_cast<std::size_t>(row);
        if (r == displayLines.size()) displayLines.emplace_back();
        // at() and replace() throw for a row or column beyond the text: a write
        // that the window could not place.
        displayLines.at(r).replace(static_cast<std::size_t>(column), text.size(), text);
        displayCharsSent += text.size();
    }
    void processEvents() override {
        ++processEventsCalls;
        if (onEvents) onEvents();
    }
    void waitForEvents(int) override {
        ++processEventsCalls;
        if (onWait)
            onWait();
        else if (onEvents)
            onEvents();
    }
    bool shiftHeld() const override { return shift; }
    void focusMainWindow() override { ++mainWindowFocusCalls; }
    void setDisplayEnabled(bool enabled) override { displayEnabled = enabled; }

    /// Text of the last message box, or "" when none was shown.
    std::string lastText() const { return messages.empty() ? "" : messages.back().text; }
    /// Caption of the last message box, or "" when none was shown.
    std::string lastCaption() const { return messages.empty() ? "" : messages.back().caption; }

  private:
    Mode m_mode = Mode::Recording;
};

} // namespace velkor::testing
