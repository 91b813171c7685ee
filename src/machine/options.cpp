/*
 * Maps clicks on the Options menu to the 0/1 flags of Options, and reads those flags back as check
 * marks and as the status line's bus mode text, so a front end calls optionsItemClick and then
 * optionsItemChecked to redraw the marks.
 */
#include "machine/options.h"

namespace velkor {

void optionsItemClick(Options& options, OptionsItem item, int busPhase) {
    switch (item) {
    case OptionsItem::Synchr: options.syncBus = 1; break;
    case OptionsItem::Asynchr: options.syncBus = 0; break;
    case OptionsItem::INTlevel: options.intOnLevel = 1; break;
    case OptionsItem::INTchange: options.intOnLevel = 0; break;
    case OptionsItem::Micro:
        // Micro Step can always be turned on, but it is turned off only when busPhase is 0;
        // otherwise the click leaves it at 1.
        if (options.microStep == 0) {
            options.microStep = 1;
        } else if (busPhase == 0) {
            options.microStep = 0;
        }
        break;
    case OptionsItem::Speed: options.speedUp = 1 - options.speedUp; break;
    case OptionsItem::TwoClick: options.twoClick = 1 - options.twoClick; break;
    }
}

bool optionsItemChecked(const Options& options, OptionsItem item) {
    switch (item) {
    case OptionsItem::Synchr: return options.syncBus == 1;
    case OptionsItem::Asynchr: return options.syncBus == 0;
    case OptionsItem::INTlevel: return options.intOnLevel == 1;
    case OptionsItem::INTchange: return options.intOnLevel == 0;
    case OptionsItem::Micro: return options.microStep == 1;
    case OptionsItem::Speed: return options.speedUp == 1;
    case OptionsItem::TwoClick: return options.twoClick == 1;
    }
    return false;
}

const char* busModeText(const Options& options) {
    return options.syncBus == 1 ? "Synchronous bus mode" : "Asynchronous bus mode";
}

} // namespace velkor
