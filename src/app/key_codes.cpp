#include "app/key_codes.h"

#include <array>

namespace velkor {
namespace {

struct KeyCode {
    int qtKey;
    int virtualKey;
};

// Keys of the numeric keypad when Qt reports them with the keypad modifier.
// Keys not listed here (Home, arrows, ... with Num Lock off) use the main table.
constexpr std::array kKeypadKeys{
    KeyCode{Qt::Key_0, 96},      KeyCode{Qt::Key_1, 97},         KeyCode{Qt::Key_2, 98},
    KeyCode{Qt::Key_3, 99},      KeyCode{Qt::Key_4, 100},        KeyCode{Qt::Key_5, 101},
    KeyCode{Qt::Key_6, 102},     KeyCode{Qt::Key_7, 103},        KeyCode{Qt::Key_8, 104},
    KeyCode{Qt::Key_9, 105},     KeyCode{Qt::Key_Asterisk, 106}, KeyCode{Qt::Key_Plus, 107},
    KeyCode{Qt::Key_Minus, 109}, KeyCode{Qt::Key_Period, 110},   KeyCode{Qt::Key_Comma, 110},
    KeyCode{Qt::Key_Slash, 111},
};

// Everything else. Shifted punctuation shares the code of its unshifted key.
constexpr std::array kKeys{
    KeyCode{Qt::Key_Backspace, 8},
    KeyCode{Qt::Key_Tab, 9},
    KeyCode{Qt::Key_Backtab, 9},
    KeyCode{Qt::Key_Return, 13},
    KeyCode{Qt::Key_Enter, 13},
    KeyCode{Qt::Key_Shift, 16},
    KeyCode{Qt::Key_Control, 17},
    KeyCode{Qt::Key_Escape, 27},
    KeyCode{Qt::Key_Space, 32},
    KeyCode{Qt::Key_PageUp, 33},
    KeyCode{Qt::Key_PageDown, 34},
    KeyCode{Qt::Key_End, 35},
    KeyCode{Qt::Key_Home, 36},
    KeyCode{Qt::Key_Left, 37},
    KeyCode{Qt::Key_Up, 38},
    KeyCode{Qt::Key_Right, 39},
    KeyCode{Qt::Key_Down, 40},
    KeyCode{Qt::Key_Insert, 45},
    KeyCode{Qt::Key_Delete, 46},
    // Shifted digits of a US keyboard: ")!@#$%^&*(" are the keys 0 to 9.
    KeyCode{Qt::Key_ParenRight, 48},
    KeyCode{Qt::Key_Exclam, 49},
    KeyCode{Qt::Key_At, 50},
    KeyCode{Qt::Key_NumberSign, 51},
    KeyCode{Qt::Key_Dollar, 52},
    KeyCode{Qt::Key_Percent, 53},
    KeyCode{Qt::Key_AsciiCircum, 54},
    KeyCode{Qt::Key_Ampersand, 55},
    KeyCode{Qt::Key_Asterisk, 56},
    KeyCode{Qt::Key_ParenLeft, 57},
    KeyCode{Qt::Key_Semicolon, 186},
    KeyCode{Qt::Key_Colon, 186},
    KeyCode{Qt::Key_Equal, 187},
    KeyCode{Qt::Key_Plus, 187},
    KeyCode{Qt::Key_Comma, 188},
    KeyCode{Qt::Key_Less, 188},
    KeyCode{Qt::Key_Minus, 189},
    KeyCode{Qt::Key_Underscore, 189},
    KeyCode{Qt::Key_Period, 190},
    KeyCode{Qt::Key_Greater, 190},
    KeyCode{Qt::Key_Slash, 191},
    KeyCode{Qt::Key_Question, 191},
    KeyCode{Qt::Key_QuoteLeft, 192},
    KeyCode{Qt::Key_AsciiTilde, 192},
    KeyCode{Qt::Key_BracketLeft, 219},
    KeyCode{Qt::Key_BraceLeft, 219},
    KeyCode{Qt::Key_Backslash, 220},
    KeyCode{Qt::Key_Bar, 220},
    KeyCode{Qt::Key_BracketRight, 221},
    KeyCode{Qt::Key_BraceRight, 221},
    KeyCode{Qt::Key_Apostrophe, 222},
    KeyCode{Qt::Key_QuoteDbl, 222},
};

template <typename Table> int lookUp(const Table& table, int qtKey) {
    for (const KeyCode& entry : table) {
        if (entry.qtKey == qtKey) return entry.virtualKey;
    }
    return 0;
}

} // namespace

int virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (int code = lookUp(kKeypadKeys, qtKey); code != 0) return code;
    }
    // Letters and digits carry their virtual key code as Qt key code already.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
    return lookUp(kKeys, qtKey);
}

} // namespace velkor
