#pragma once

namespace velkor {

/// Run-control flags of one simulator, 0 or 1 unless noted.
struct RunFlags {
    int runActive = 0;       ///< a program started by Run or Step has not ended
    int stopRequested = 0;   ///< Stop was pressed; the running loop ends
    int stepMode = 0;        ///< the program is being stepped (not run)
    int lineHighlighted = 0; ///< an editor row is shown bold as the next line
    int highlightStart = 0;  ///< offset of the bold row
    int highlightLength = 0; ///< length of the bold row
    int skipBreakOnce = 0;   ///< the next breakpoint test of a Run is skipped
    int lastIntLevel = 0;    ///< IT (0 or 256) at the last interrupt test
    int stackViewBase = 0;   ///< lowest address of the stack window
};

} // namespace velkor
