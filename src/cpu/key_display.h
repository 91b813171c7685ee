#pragma once

#include "machine/host.h"

#include <string>
#include <vector>

namespace velkor {

/// The PC keyboard as the main window's key events leave it.
struct KeyState {
    int keyHeld = 0;     ///< 1 from a key-down event until the key-up or until a key wait takes it
    int lastKeyCode = 0; ///< virtual key code of the last key-down event
};

/// Key-down event of the main window.
inline void FormKeyDown(KeyState& keys, int key) {
    keys.keyHeld = 1;
    keys.lastKeyCode = key;
}

/// Key-up event of the main window.
inline void FormKeyUp(KeyState& keys) {
    keys.keyHeld = 0;
}

/// Virtual key code of the Shift key, which a key wait skips.
inline constexpr int kShiftKey = 16;

/// The character code a key wait returns for a virtual key code, with or without
/// Shift held. Codes the table does not name come back unchanged.
int translateKey(int virtualKey, bool shift);

/// The text display memo: its lines and where the next character goes.
struct DisplayState {
    std::vector<std::string> lines;
    int row = 0;
    int column = 0;
};

/// Writes one character code to the display: 0 does nothing, 10 moves down a row,
/// 13 goes back to column 0, every other code is stored at the cursor (padding
/// with spaces as needed) and moves the cursor right. `host` is told the new
/// characters only: the lines added and the changed end of the cursor's line.
void putDisplayChar(DisplayState& display, int code, Host& host);

} // namespace velkor
