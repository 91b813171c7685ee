#pragma once

#include <string>

namespace velkor {

enum class MessageIcon { None, Warning, Question };
enum class MessageButtons { Ok, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

/// The five command buttons of the tool bar that run control enables and disables.
enum class CommandButton { Syntax, Reset, Run, Step, Stop };

/// What the core needs of the window around it. The Qt window implements it;
/// tests use fakes that record calls and answer message boxes from a script.
class Host {
  public:
    virtual ~Host() = default;

    /// Shows a modal message box and returns the button that closed it.
    virtual MessageAnswer messageBox(const std::string& caption, const std::string& text,
                                     MessageIcon icon, MessageButtons buttons) = 0;
    /// Enables or disables one command button.
    virtual void setCommandEnabled(CommandButton button, bool enabled) = 0;
    /// Sets the status-line label that names the next bus phase.
    virtual void setMicroHelp(const std::string& text) = 0;
    /// Empties the text display memo.
    virtual void clearDisplay() = 0;
    /// Writes `text` into line `row` of the text display memo from `column` on,
    /// replacing the characters there and lengthening the line as needed. `row`
    /// is at most the number of lines (equal: `text` starts a new last line) and
    /// `column` at most the line's length. The display sends only what changed,
    /// so a character costs the same however much the memo holds.
    virtual void writeDisplay(int row, int column, const std::string& text) = 0;
    /// Handles the window's pending events and returns at once.
    virtual void processEvents() = 0;
    /// Waits up to `timeoutMs` for an event, handles what arrived, and returns.
    /// Idle waits use this so they do not spin a core.
    virtual void waitForEvents(int timeoutMs) = 0;
    /// True while a Shift key is held down.
    virtual bool shiftHeld() const = 0;
    /// Gives the main window itself the input focus (key events go to it).
    virtual void focusMainWindow() = 0;
    /// Enables or disables the text display memo (a key wait disables it, so it
    /// greys out and takes neither clicks nor the focus). Hosts without a memo
    /// have nothing to do.
    virtual void setDisplayEnabled(bool /*enabled*/) {}
    /// Shows display text held back while a command ran. Hosts that show each
    /// write at once have nothing to do.
    virtual void flushDisplay() {}
};

/// Enables or disables all five command buttons at once.
inline void setCommandButtons(Host& host, bool syntax, bool reset, bool run, bool step, bool stop) {
    host.setCommandEnabled(CommandButton::Syntax, syntax);
    host.setCommandEnabled(CommandButton::Reset, reset);
    host.setCommandEnabled(CommandButton::Run, run);
    host.setCommandEnabled(CommandButton::Step, step);
    host.setCommandEnabled(CommandButton::Stop, stop);
}

/// Convenience for the common case: a warning box with an OK button.
inline void showWarning(Host& host, const std::string& caption, const std::string& text) {
    host.messageBox(caption, text, MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace velkor
