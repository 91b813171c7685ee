#pragma once

#include "machine/host.h"

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <deque>
#include <vector>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace velkor {

/// The widgets the host drives; all belong to the main window.
struct HostWidgets {
    QWidget* window = nullptr;    ///< parent of the message boxes
    QWidget* keyTarget = nullptr; ///< the window's own surface that takes key events
    std::array<QAbstractButton*, 5> commandButtons{}; ///< indexed by CommandButton
    QLabel* microHelp = nullptr;
    QPlainTextEdit* display = nullptr;
};

/// A message box as the host was asked to show it.
struct ShownMessage {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool error = false; ///< shown with the error icon (file errors of the window)
};

/// The core's view of the Qt window. Message boxes are modal QMessageBoxes that
/// take no key typed before they appeared (kKeyGraceMs), unless
/// answers have been scripted: then each box is recorded and answered from the
/// script without being shown, so tests run without a person.
class QtHost : public Host {
  public:
    /// How long a shown box ignores keys: those were typed before it appeared,
    /// or before the typist could see it.
    static constexpr int kKeyGraceMs = 300;

    explicit QtHost(const HostWidgets& widgets);

    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                             MessageButtons buttons) override;
    void setCommandEnabled(CommandButton button, bool enabled) override;
    void setMicroHelp(const std::string& text) override;
    void clearDisplay() override;
    /// Collects the write; the memo shows it at the next flushDisplay.
    void writeDisplay(int row, int column, const std::string& text) override;
    /// Brings the display memo up to date with the writes so far and scrolls it
    /// to its last line, as a terminal keeps its newest output in view. Message
    /// boxes, waits and event processing (at most every kDisplayFlushMs) flush;
    /// the window flushes when a Run or Step returns.
    void flushDisplay() override;
    void processEvents() override;
    void waitForEvents(int timeoutMs) override;
    bool shiftHeld() const override;
    void focusMainWindow() override;
    void setDisplayEnabled(bool enabled) override;

    /// Message boxes asked for so far (shown, scripted or unattended).
    std::size_t messageBoxCount() const { return m_boxCount; }

    /// An error box (error icon, OK) for failures of the window's own commands.
    void errorBox(const QString& caption, const QString& text);

    /// Answers for the next message boxes, in order.
    std::deque<MessageAnswer> scriptedAnswers;
    /// With `unattended` set, a box without a scripted answer is recorded and
    /// answered OK (Cancel for a question) instead of waiting for a person.
    bool unattended = false;
    /// Every box answered from the script or unattended, oldest first.
    std::vector<ShownMessage> shownMessages;

  private:
    // Records the box and returns the answer when no person is asked; false when
    // the box must really be shown.
    bool answerWithoutPerson(const ShownMessage& message, MessageAnswer& answer);

    // The display text as written, and the first position of it the memo does
    // not show yet. Lines are only ever written at the end, so everything from
    // that position on is rewritten by one edit of the memo.
    struct DisplayBuffer {
        std::vector<std::string> lines;
        std::size_t shownLines = 0; ///< lines the memo holds
        bool pending = false;       ///< writes the memo does not show yet
        std::size_t firstRow = 0;   ///< with `pending`: first changed position
        std::size_t firstColumn = 0;
    };

    /// How long written characters may wait for the memo while a Run processes
    /// events: each flush lays the edited line out again, so not per character.
    static constexpr int kDisplayFlushMs = 40;

    HostWidgets m_widgets;
    std::size_t m_boxCount = 0;
    DisplayBuffer m_display;
    QElapsedTimer m_displayPendingSince;
};

} // namespace velkor
