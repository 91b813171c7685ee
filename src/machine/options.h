#pragma once

#include <array>
#include <cstddef>

namespace velkor {

/// The Options menu flags, 0 or 1, with their start-up defaults.
struct Options {
    int syncBus = 1;    ///< synchronous bus cycles (0 = wait for RY)
    int intOnLevel = 1; ///< interrupt on IT level (0 = on change)
    int microStep = 0;  ///< Step runs one bus phase at a time
    int speedUp = 0;    ///< skip register and lamp refreshes during a Run
    int twoClick = 0;   ///< keypad keys latch on the first click, release on the second
};

/// The items of the Options menu, in menu order.
enum class OptionsItem { Synchr, Asynchr, INTlevel, INTchange, Micro, Speed, TwoClick };

/// One item of the Options menu as every front end shows it.
struct OptionsItemRow {
    OptionsItem item;
    const char* name; ///< the control name, e.g. "OptionsSynchr"
    const char* caption;
    const char* hint;
    int helpContext;
    bool separatorBefore; ///< a separator line comes before the item
};

/// The Options menu, top to bottom.
inline constexpr std::array<OptionsItemRow, 7> kOptionsItems{{
    {OptionsItem::Synchr, "OptionsSynchr", "Synchr.", "Synchronous communication", 301, false},
    {OptionsItem::Asynchr, "OptionsAsynchr", "Asynchr.", "Asynchronous communication", 302, false},
    {OptionsItem::INTlevel, "OptionsINTlevel", "INT - level", "Interrupt on level", 303, true},
    {OptionsItem::INTchange, "OptionsINTchange", "INT - change", "Interrupt on change", 304, false},
    {OptionsItem::Micro, "OptionsMicro", "Micro Step", "Enable/disable micro step", 305, true},
    {OptionsItem::Speed, "OptionsSpeed", "Speed Up", "Optimalize for speed", 306, false},
    {OptionsItem::TwoClick, "OptionsTwoClick", "Two Click", "Allow two click button control", 307,
     true},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < kOptionsItems.size(); ++i)
            if (static_cast<std::size_t>(kOptionsItems[i].item) != i) return false;
        return true;
    }(),
    "the menu table lists the items in their enum order, which front ends index by");

/// A click on an Options item: the two pairs set their flag, the others toggle
/// theirs. Micro Step stays on while a bus instruction is between its phases
/// (`busPhase` not 0), so a stepped cycle can only be finished or abandoned.
void optionsItemClick(Options& options, OptionsItem item, int busPhase);

/// Whether the item carries a check mark with these flags.
bool optionsItemChecked(const Options& options, OptionsItem item);

/// The status line's bus mode text ("Synchronous bus mode" or "Asynchronous bus mode").
const char* busModeText(const Options& options);

} // namespace velkor
