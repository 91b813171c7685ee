// The key and display services that programs call through SCALL, and the
// keypad's follow-up after an instruction.

#include "session/simulator.h"

namespace velkor {

void Simulator::keypadFollowUp(int& result) {
    if (m_keypad->keypadState == -2) m_board.keypadAcknowledgeRelease();
    const BusActionScope action(m_activity, busaction::kKeypadIdle);
    if (m_board.setBusAddress(m_idle.address()) != 0) result = BoardError;
}

void Simulator::DisplayChar(std::uint8_t code) {
    putDisplayChar(m_display, code, m_host);
}

int Simulator::WaitForKey() {
    m_host.setMicroHelp("Waiting for a key");
    m_host.setCommandEnabled(CommandButton::Reset, false);
    m_host.setCommandEnabled(CommandButton::Run, false);
    m_host.setCommandEnabled(CommandButton::Step, false);
    m_host.setCommandEnabled(CommandButton::Stop, true);
    m_host.setDisplayEnabled(false);
    flushRegisters();
    int code = 0;
    for (;;) {
        // Every round: whatever took the focus (the editor, a keypad button, a
        // panel field) gives it back, so every key reaches the window.
        m_host.focusMainWindow();
        // A keypad press has been noticed; its release (-2) stays pending for
        // the run loop, which lets the board see the key go up.
        m_board.keypadAcknowledgePress();
        if (m_keyFeed != nullptr && m_keyFeed->keyAvailable()) {
            code = m_keyFeed->takeKey();
            break;
        }
        if (m_keyFeed != nullptr || m_keys.keyHeld == 0) {
            m_host.waitForEvents(kWaitSliceMs);
            if (m_flags.stopRequested != 0) {
                m_host.setDisplayEnabled(true);
                return 0;
            }
            continue;
        }
        m_keys.keyHeld = 0;
        code = translateKey(m_keys.lastKeyCode, m_host.shiftHeld());
        if (code != kShiftKey) break;
    }
    m_host.setMicroHelp("");
    if (m_flags.stepMode != 0) {
        m_host.setCommandEnabled(CommandButton::Reset, true);
        m_host.setCommandEnabled(CommandButton::Run, true);
        m_host.setCommandEnabled(CommandButton::Step, true);
        m_host.setCommandEnabled(CommandButton::Stop, false);
    }
    m_host.setDisplayEnabled(true);
    return code;
}

bool Simulator::KeyHeldTest() {
    if (m_keyFeed != nullptr) return m_keyFeed->keyAvailable();
    m_host.focusMainWindow();
    return m_keys.keyHeld != 0;
}

} // namespace velkor
