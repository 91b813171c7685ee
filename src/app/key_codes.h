#pragma once

#include <Qt>

namespace velkor {

/// The virtual key code of a Qt key as the key services expect it (the codes of
/// a US keyboard: letters 65-90, digits 48-57, numeric keypad 96-105, ...).
/// Punctuation maps by its position on a US keyboard, so Shift+1 ('!') is the
/// key 49 and ':' is 186. Returns 0 for keys without a code.
int virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace velkor
