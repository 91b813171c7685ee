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

// Everything else, by the standard virtual-key list (VK_ names in the comments).
// Shifted punctuation shares the code of its unshifted key.
constexpr std::array kKeys{
    KeyCode{Qt::Key_Cancel, 3}, // VK_CANCEL
    KeyCode{Qt::Key_Backspace, 8},
    KeyCode{Qt::Key_Tab, 9},
    KeyCode{Qt::Key_Backtab, 9},
    KeyCode{Qt::Key_Clear, 12}, // VK_CLEAR (keypad 5 without Num Lock)
    KeyCode{Qt::Key_Return, 13},
    KeyCode{Qt::Key_Enter, 13},
    KeyCode{Qt::Key_Shift, 16},
    KeyCode{Qt::Key_Control, 17},
    KeyCode{Qt::Key_Alt, 18},   // VK_MENU
    KeyCode{Qt::Key_AltGr, 18}, // the right Alt key
    KeyCode{Qt::Key_Pause, 19},
    KeyCode{Qt::Key_CapsLock, 20},      // VK_CAPITAL
    KeyCode{Qt::Key_Kana_Lock, 21},     // VK_KANA
    KeyCode{Qt::Key_Kana_Shift, 21},    // VK_KANA
    KeyCode{Qt::Key_Hangul, 21},        // VK_HANGUL
    KeyCode{Qt::Key_Hangul_Jeonja, 23}, // VK_JUNJA
    KeyCode{Qt::Key_Hangul_Hanja, 25},  // VK_HANJA
    KeyCode{Qt::Key_Kanji, 25},         // VK_KANJI
    KeyCode{Qt::Key_Escape, 27},
    KeyCode{Qt::Key_Henkan, 28},      // VK_CONVERT
    KeyCode{Qt::Key_Muhenkan, 29},    // VK_NONCONVERT
    KeyCode{Qt::Key_Mode_switch, 31}, // VK_MODECHANGE
    KeyCode{Qt::Key_Space, 32},
    KeyCode{Qt::Key_PageUp, 33},
    KeyCode{Qt::Key_PageDown, 34},
    KeyCode{Qt::Key_End, 35},
    KeyCode{Qt::Key_Home, 36},
    KeyCode{Qt::Key_Left, 37},
    KeyCode{Qt::Key_Up, 38},
    KeyCode{Qt::Key_Right, 39},
    KeyCode{Qt::Key_Down, 40},
    KeyCode{Qt::Key_Select, 41},  // VK_SELECT
    KeyCode{Qt::Key_Printer, 42}, // VK_PRINT
    KeyCode{Qt::Key_Execute, 43}, // VK_EXECUTE
    KeyCode{Qt::Key_Print, 44},   // VK_SNAPSHOT (Print Screen)
    KeyCode{Qt::Key_SysReq, 44},  // Alt+Print Screen
    KeyCode{Qt::Key_Insert, 45},
    KeyCode{Qt::Key_Delete, 46},
    KeyCode{Qt::Key_Help, 47},
    KeyCode{Qt::Key_Meta, 91},    // VK_LWIN (the Windows key as Qt reports it)
    KeyCode{Qt::Key_Super_L, 91}, // VK_LWIN
    KeyCode{Qt::Key_Super_R, 92}, // VK_RWIN
    KeyCode{Qt::Key_Menu, 93},    // VK_APPS
    KeyCode{Qt::Key_Sleep, 95},
    KeyCode{Qt::Key_NumLock, 144},
    KeyCode{Qt::Key_ScrollLock, 145},
    KeyCode{Qt::Key_Back, 166}, // VK_BROWSER_BACK
    KeyCode{Qt::Key_Forward, 167},
    KeyCode{Qt::Key_Refresh, 168},
    KeyCode{Qt::Key_Stop, 169},
    KeyCode{Qt::Key_Search, 170},
    KeyCode{Qt::Key_Favorites, 171},
    KeyCode{Qt::Key_HomePage, 172}, // VK_BROWSER_HOME
    KeyCode{Qt::Key_VolumeMute, 173},
    KeyCode{Qt::Key_VolumeDown, 174},
    KeyCode{Qt::Key_VolumeUp, 175},
    KeyCode{Qt::Key_MediaNext, 176},     // VK_MEDIA_NEXT_TRACK
    KeyCode{Qt::Key_MediaPrevious, 177}, // VK_MEDIA_PREV_TRACK
    KeyCode{Qt::Key_MediaStop, 178},
    KeyCode{Qt::Key_MediaTogglePlayPause, 179}, // VK_MEDIA_PLAY_PAUSE
    KeyCode{Qt::Key_MediaPlay, 179},
    KeyCode{Qt::Key_MediaPause, 179},
    KeyCode{Qt::Key_LaunchMail, 180},
    KeyCode{Qt::Key_LaunchMedia, 181}, // VK_LAUNCH_MEDIA_SELECT
    KeyCode{Qt::Key_Launch0, 182},     // VK_LAUNCH_APP1 (My Computer)
    KeyCode{Qt::Key_Calculator, 183},  // VK_LAUNCH_APP2
    KeyCode{Qt::Key_Launch1, 183},     // VK_LAUNCH_APP2
    KeyCode{Qt::Key_Play, 250},
    KeyCode{Qt::Key_Zoom, 251},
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
    // F1..F24 are VK_F1..VK_F24.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    return lookUp(kKeys, qtKey);
}

} // namespace velkor
