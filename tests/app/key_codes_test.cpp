/*
 * Checks the key mapping `virtualKeyFor` in two ways. A parameterized GoogleTest suite feeds each
 * row of `kKeyCases` (a Qt key plus its modifiers) into `virtualKeyFor` and expects the listed
 * code, with 0 for keys that get none. A second test loads the browser edition's JSON table from
 * the path in `VELKOR_KEY_TABLE`. For each browser key name in `kBrowserKeyCases`, it checks that
 * the stored code equals what `virtualKeyFor` gives for the Qt key press of the same key, so both
 * editions report one code per key.
 */
#include "app/key_codes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velkor {
namespace {

// One expected mapping. `name` also becomes the generated test's suffix, so it must be unique and
// hold only letters, digits or underscores, as GoogleTest requires of parameter names.
struct KeyCase {
    const char* name;
    int qtKey;
    // The modifiers change the result: the same Qt key gives different codes with and without
    // `KeypadModifier`, as keypad0 (96) against digit0 (48) shows.
    Qt::KeyboardModifiers modifiers;
    // Expected code, or 0 where the key has none (f25HasNoCode, deadKeyHasNoCode,
    // unknownHasNoCode).
    int virtualKey;
};

// Shifted symbols share their unshifted key's code, so the code names the key and not the
// character: colon and semicolon are both 186, plus and equals both 187, shiftedOneIsKey1 gives 49
// like the digit 1. Keypad digits follow 96 + digit, e.g. keypad7 is 96 + 7 = 103 and keypad9 is
// 105. Keypad navigation keys give the same codes as the main-block keys (keypadEnd and end are
// both 35).
const KeyCase kKeyCases[] = {
    {"letterA", Qt::Key_A, Qt::NoModifier, 65},
    {"letterZWithShift", Qt::Key_Z, Qt::ShiftModifier, 90},
    {"digit0", Qt::Key_0, Qt::NoModifier, 48},
    {"digit9", Qt::Key_9, Qt::NoModifier, 57},
    {"keypad0", Qt::Key_0, Qt::KeypadModifier, 96},
    {"keypad7", Qt::Key_7, Qt::KeypadModifier, 103},
    {"keypad9", Qt::Key_9, Qt::KeypadModifier, 105},
    {"keypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 13},
    {"keypadHomeWithoutNumLock", Qt::Key_Home, Qt::KeypadModifier, 36},
    {"return", Qt::Key_Return, Qt::NoModifier, 13},
    {"escape", Qt::Key_Escape, Qt::NoModifier, 27},
    {"backspace", Qt::Key_Backspace, Qt::NoModifier, 8},
    {"tab", Qt::Key_Tab, Qt::NoModifier, 9},
    {"shiftTab", Qt::Key_Backtab, Qt::ShiftModifier, 9},
    {"space", Qt::Key_Space, Qt::NoModifier, 32},
    {"shiftedOneIsKey1", Qt::Key_Exclam, Qt::ShiftModifier, 49},
    {"shiftedZeroIsKey0", Qt::Key_ParenRight, Qt::ShiftModifier, 48},
    {"shiftedSixIsKey6", Qt::Key_AsciiCircum, Qt::ShiftModifier, 54},
    {"semicolon", Qt::Key_Semicolon, Qt::NoModifier, 186},
    {"colon", Qt::Key_Colon, Qt::ShiftModifier, 186},
    {"equals", Qt::Key_Equal, Qt::NoModifier, 187},
    {"plus", Qt::Key_Plus, Qt::ShiftModifier, 187},
    {"comma", Qt::Key_Comma, Qt::NoModifier, 188},
    {"minus", Qt::Key_Minus, Qt::NoModifier, 189},
    {"underscore", Qt::Key_Underscore, Qt::ShiftModifier, 189},
    {"period", Qt::Key_Period, Qt::NoModifier, 190},
    {"slash", Qt::Key_Slash, Qt::NoModifier, 191},
    {"backquote", Qt::Key_QuoteLeft, Qt::NoModifier, 192},
    {"tilde", Qt::Key_AsciiTilde, Qt::ShiftModifier, 192},
    {"bracketLeft", Qt::Key_BracketLeft, Qt::NoModifier, 219},
    {"backslash", Qt::Key_Backslash, Qt::NoModifier, 220},
    {"bar", Qt::Key_Bar, Qt::ShiftModifier, 220},
    {"bracketRight", Qt::Key_BracketRight, Qt::NoModifier, 221},
    {"apostrophe", Qt::Key_Apostrophe, Qt::NoModifier, 222},
    {"doubleQuote", Qt::Key_QuoteDbl, Qt::ShiftModifier, 222},
    {"left", Qt::Key_Left, Qt::NoModifier, 37},
    {"up", Qt::Key_Up, Qt::NoModifier, 38},
    {"right", Qt::Key_Right, Qt::NoModifier, 39},
    {"down", Qt::Key_Down, Qt::NoModifier, 40},
    {"f1", Qt::Key_F1, Qt::NoModifier, 112},
    {"f12", Qt::Key_F12, Qt::NoModifier, 123},
    {"insert", Qt::Key_Insert, Qt::NoModifier, 45},
    {"delete", Qt::Key_Delete, Qt::NoModifier, 46},
    {"home", Qt::Key_Home, Qt::NoModifier, 36},
    {"end", Qt::Key_End, Qt::NoModifier, 35},
    {"pageUp", Qt::Key_PageUp, Qt::NoModifier, 33},
    {"pageDown", Qt::Key_PageDown, Qt::NoModifier, 34},
    {"shift", Qt::Key_Shift, Qt::ShiftModifier, 16},
    {"control", Qt::Key_Control, Qt::ControlModifier, 17},
    // Keys of the standard virtual-key list that the table once missed.
    {"alt", Qt::Key_Alt, Qt::AltModifier, 18},
    {"altGr", Qt::Key_AltGr, Qt::NoModifier, 18},
    {"pause", Qt::Key_Pause, Qt::NoModifier, 19},
    {"capsLock", Qt::Key_CapsLock, Qt::NoModifier, 20},
    {"clear", Qt::Key_Clear, Qt::KeypadModifier, 12},
    {"printScreen", Qt::Key_Print, Qt::NoModifier, 44},
    {"sysReq", Qt::Key_SysReq, Qt::AltModifier, 44},
    {"help", Qt::Key_Help, Qt::NoModifier, 47},
    {"meta", Qt::Key_Meta, Qt::MetaModifier, 91},
    {"superLeft", Qt::Key_Super_L, Qt::NoModifier, 91},
    {"superRight", Qt::Key_Super_R, Qt::NoModifier, 92},
    {"menu", Qt::Key_Menu, Qt::NoModifier, 93},
    {"sleep", Qt::Key_Sleep, Qt::NoModifier, 95},
    {"keypadInsert", Qt::Key_Insert, Qt::KeypadModifier, 45},
    {"keypadDelete", Qt::Key_Delete, Qt::KeypadModifier, 46},
    {"keypadEnd", Qt::Key_End, Qt::KeypadModifier, 35},
    {"keypadPageUp", Qt::Key_PageUp, Qt::KeypadModifier, 33},
    {"keypadMultiply", Qt::Key_Asterisk, Qt::KeypadModifier, 106},
    {"keypadDivide", Qt::Key_Slash, Qt::KeypadModifier, 111},
    {"f13", Qt::Key_F13, Qt::NoModifier, 124},
    {"f24", Qt::Key_F24, Qt::NoModifier, 135},
    {"numLock", Qt::Key_NumLock, Qt::NoModifier, 144},
    {"scrollLock", Qt::Key_ScrollLock, Qt::NoModifier, 145},
    {"browserBack", Qt::Key_Back, Qt::NoModifier, 166},
    {"browserHome", Qt::Key_HomePage, Qt::NoModifier, 172},
    {"volumeMute", Qt::Key_VolumeMute, Qt::NoModifier, 173},
    {"volumeUp", Qt::Key_VolumeUp, Qt::NoModifier, 175},
    {"mediaPlayPause", Qt::Key_MediaTogglePlayPause, Qt::NoModifier, 179},
    {"launchMail", Qt::Key_LaunchMail, Qt::NoModifier, 180},
    {"f25HasNoCode", Qt::Key_F25, Qt::NoModifier, 0},
    {"deadKeyHasNoCode", Qt::Key_Dead_Acute, Qt::NoModifier, 0},
    {"unknownHasNoCode", Qt::Key_unknown, Qt::NoModifier, 0},
};

// Empty fixture: every test reads its data from `GetParam()` alone.
class VirtualKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, MapsQtKeyToVirtualKeyCode) {
    const KeyCase& c = GetParam();
    // One comparison per row, so a wrong code fails only the test named after that row.
    EXPECT_EQ(virtualKeyFor(c.qtKey, c.modifiers), c.virtualKey);
}

// `ValuesIn` makes one test per element of `kKeyCases`. The lambda turns each row's name into the
// test's name in the results, e.g. Keys/VirtualKeyTest.MapsQtKeyToVirtualKeyCode/keypad7.
INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// The browser edition's table gives, for the browser's name of a key, the code
// this window sends for the Qt key of the same key press.
struct BrowserKeyCase {
    const char* key; ///< KeyboardEvent.key
    bool numpad;     ///< KeyboardEvent.location is the numeric keypad
    // The Qt key and modifiers that the same key press reaches this window with. The expected code
    // is not written in the row: it is computed by `virtualKeyFor` from these two fields, so the
    // JSON table can only pass by agreeing with the shared mapping.
    int qtKey;
    Qt::KeyboardModifiers modifiers;
};

// Several names occur twice, once off and once on the keypad ("Enter", "0", "+", "-", ".", "/",
// "Home"), because the browser gives both the same key name and only the location separates them.
const BrowserKeyCase kBrowserKeyCases[] = {
    {"a", false, Qt::Key_A, Qt::NoModifier},
    {"A", false, Qt::Key_A, Qt::ShiftModifier},
    {"q", false, Qt::Key_Q, Qt::NoModifier},
    {"z", false, Qt::Key_Z, Qt::NoModifier},
    {"0", false, Qt::Key_0, Qt::NoModifier},
    {"5", false, Qt::Key_5, Qt::NoModifier},
    {"9", false, Qt::Key_9, Qt::NoModifier},
    {"!", false, Qt::Key_Exclam, Qt::ShiftModifier},
    {")", false, Qt::Key_ParenRight, Qt::ShiftModifier},
    {"^", false, Qt::Key_AsciiCircum, Qt::ShiftModifier},
    {"F1", false, Qt::Key_F1, Qt::NoModifier},
    {"F2", false, Qt::Key_F2, Qt::NoModifier},
    {"F3", false, Qt::Key_F3, Qt::NoModifier},
    {"F4", false, Qt::Key_F4, Qt::NoModifier},
    {"F5", false, Qt::Key_F5, Qt::NoModifier},
    {"F6", false, Qt::Key_F6, Qt::NoModifier},
    {"F7", false, Qt::Key_F7, Qt::NoModifier},
    {"F8", false, Qt::Key_F8, Qt::NoModifier},
    {"F9", false, Qt::Key_F9, Qt::NoModifier},
    {"F10", false, Qt::Key_F10, Qt::NoModifier},
    {"F11", false, Qt::Key_F11, Qt::NoModifier},
    {"F12", false, Qt::Key_F12, Qt::NoModifier},
    {"F24", false, Qt::Key_F24, Qt::NoModifier},
    {"ArrowLeft", false, Qt::Key_Left, Qt::NoModifier},
    {"ArrowUp", false, Qt::Key_Up, Qt::NoModifier},
    {"ArrowRight", false, Qt::Key_Right, Qt::NoModifier},
    {"ArrowDown", false, Qt::Key_Down, Qt::NoModifier},
    {"Enter", false, Qt::Key_Return, Qt::NoModifier},
    {"Enter", true, Qt::Key_Enter, Qt::KeypadModifier},
    {"Escape", false, Qt::Key_Escape, Qt::NoModifier},
    {" ", false, Qt::Key_Space, Qt::NoModifier},
    {"Backspace", false, Qt::Key_Backspace, Qt::NoModifier},
    {"Tab", false, Qt::Key_Tab, Qt::NoModifier},
    {"Shift", false, Qt::Key_Shift, Qt::ShiftModifier},
    {"Control", false, Qt::Key_Control, Qt::ControlModifier},
    {"Alt", false, Qt::Key_Alt, Qt::AltModifier},
    {"AltGraph", false, Qt::Key_AltGr, Qt::NoModifier},
    {"Meta", false, Qt::Key_Meta, Qt::MetaModifier},
    {"CapsLock", false, Qt::Key_CapsLock, Qt::NoModifier},
    {"Insert", false, Qt::Key_Insert, Qt::NoModifier},
    {"Delete", false, Qt::Key_Delete, Qt::NoModifier},
    {"Home", false, Qt::Key_Home, Qt::NoModifier},
    {"End", false, Qt::Key_End, Qt::NoModifier},
    {"PageUp", false, Qt::Key_PageUp, Qt::NoModifier},
    {"PageDown", false, Qt::Key_PageDown, Qt::NoModifier},
    {"Pause", false, Qt::Key_Pause, Qt::NoModifier},
    {"PrintScreen", false, Qt::Key_Print, Qt::NoModifier},
    {"ContextMenu", false, Qt::Key_Menu, Qt::NoModifier},
    {"NumLock", false, Qt::Key_NumLock, Qt::NoModifier},
    {"ScrollLock", false, Qt::Key_ScrollLock, Qt::NoModifier},
    {";", false, Qt::Key_Semicolon, Qt::NoModifier},
    {":", false, Qt::Key_Colon, Qt::ShiftModifier},
    {"=", false, Qt::Key_Equal, Qt::NoModifier},
    {"+", false, Qt::Key_Plus, Qt::ShiftModifier},
    {",", false, Qt::Key_Comma, Qt::NoModifier},
    {"-", false, Qt::Key_Minus, Qt::NoModifier},
    {"_", false, Qt::Key_Underscore, Qt::ShiftModifier},
    {".", false, Qt::Key_Period, Qt::NoModifier},
    {"/", false, Qt::Key_Slash, Qt::NoModifier},
    {"`", false, Qt::Key_QuoteLeft, Qt::NoModifier},
    {"~", false, Qt::Key_AsciiTilde, Qt::ShiftModifier},
    {"[", false, Qt::Key_BracketLeft, Qt::NoModifier},
    {"\\", false, Qt::Key_Backslash, Qt::NoModifier},
    {"|", false, Qt::Key_Bar, Qt::ShiftModifier},
    {"]", false, Qt::Key_BracketRight, Qt::NoModifier},
    {"'", false, Qt::Key_Apostrophe, Qt::NoModifier},
    {"\"", false, Qt::Key_QuoteDbl, Qt::ShiftModifier},
    {"0", true, Qt::Key_0, Qt::KeypadModifier},
    {"7", true, Qt::Key_7, Qt::KeypadModifier},
    {"9", true, Qt::Key_9, Qt::KeypadModifier},
    {"*", true, Qt::Key_Asterisk, Qt::KeypadModifier},
    {"+", true, Qt::Key_Plus, Qt::KeypadModifier},
    {"-", true, Qt::Key_Minus, Qt::KeypadModifier},
    {".", true, Qt::Key_Period, Qt::KeypadModifier},
    {"/", true, Qt::Key_Slash, Qt::KeypadModifier},
    {"Home", true, Qt::Key_Home, Qt::KeypadModifier},
    {"Clear", true, Qt::Key_Clear, Qt::KeypadModifier},
};

TEST(BrowserKeyTableTest, GivesTheCodesOfThisWindowForTheSameKeys) {
    // `VELKOR_KEY_TABLE` is a preprocessor macro expanding to the table's path. A failed open ends
    // the test at once through ASSERT, instead of failing every row.
    QFile file(QString::fromUtf8(VELKOR_KEY_TABLE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unparsable text yields an empty object here, which the two emptiness asserts below then
    // catch in one place.
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject keys = table.value(QStringLiteral("keys")).toObject();
    const QJsonObject keypadKeys = table.value(QStringLiteral("keypadKeys")).toObject();
    ASSERT_FALSE(keys.isEmpty());
    ASSERT_FALSE(keypadKeys.isEmpty());
    // Rows are checked with EXPECT, so one run reports every mismatching key rather than stopping
    // at the first.
    for (const BrowserKeyCase& c : kBrowserKeyCases) {
        const QString name = QString::fromUtf8(c.key);
        // Only keypad rows consult `keypadKeys`, and they fall back to `keys` when the keypad map
        // lacks the name. For example, "Home" on the keypad reads `keys["Home"]` unless
        // `keypadKeys` lists "Home".
        const QJsonValue code =
            c.numpad && keypadKeys.contains(name) ? keypadKeys.value(name) : keys.value(name);
        // A name missing from both maps gives an undefined value whose toInt(0) is 0, so it passes
        // only for keys that `virtualKeyFor` also maps to 0. The streamed text names the failing
        // key and whether the row was on the keypad.
        EXPECT_EQ(code.toInt(0), virtualKeyFor(c.qtKey, c.modifiers))
            << "key \"" << c.key << "\"" << (c.numpad ? " on the keypad" : "");
    }
}

} // namespace
} // namespace velkor
