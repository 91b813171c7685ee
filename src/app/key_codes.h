#pragma once

#include <Qt>

namespace velkor {

/// What the window's key events leave for the key services of the CPU: set by
/// every key-down of the main window, cleared by every key-up.
struct KeyboardState {
    int keyHeld = 0; ///< 1 from a key-down until the next key-up (or until the key wait takes it)
    int lastKeyCode = 0; ///< virtual key code of the last key-down
};

/// The virtual key code of a Qt key as the key services expect it (the codes of
/// a US keyboard: letters 65-90, digits 48-57, numeric keypad 96-105, ...).
/// Punctuation maps by its position on a US keyboard, so Shift+1 ('!') is the
/// key 49 and ':' is 186. Returns 0 for keys without a code.
int virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace velkor
