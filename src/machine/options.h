#pragma once

namespace velkor {

/// The Options menu flags, 0 or 1, with their start-up defaults.
struct Options {
    int syncBus = 1;    ///< synchronous bus cycles (0 = wait for RY)
    int intOnLevel = 1; ///< interrupt on IT level (0 = on change)
    int microStep = 0;  ///< Step runs one bus phase at a time
    int speedUp = 0;    ///< skip register and lamp refreshes during a Run
    int twoClick = 0;   ///< keypad keys latch on the first click, release on the second
};

} // namespace velkor
