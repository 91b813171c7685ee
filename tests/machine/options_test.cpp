/*
 * Drives the Options menu through optionsItemClick and reads it back through optionsItemChecked
 * and busModeText. Synchr/Asynchr and INTlevel/INTchange act as radio pairs, while Speed and
 * TwoClick toggle. Micro is switched on by any click, but a click only switches it off when its
 * third argument is 0.
 */
#include "machine/options.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

// Which items carry a check mark, in menu order.
std::array<bool, 7> checks(const Options& o) {
    std::array<bool, 7> marks{};
    // Assumes kOptionsItems has at most seven entries; any marks past its size stay false.
    for (std::size_t i = 0; i < kOptionsItems.size(); ++i)
        marks[i] = optionsItemChecked(o, kOptionsItems[i].item);
    return marks;
}

TEST(OptionsMenuTest, StartsWithSynchronousBusAndLevelInterrupts) {
    const Options o;
    EXPECT_EQ(checks(o), (std::array<bool, 7>{true, false, true, false, false, false, false}));
    EXPECT_STREQ(busModeText(o), "Synchronous bus mode");
}

TEST(OptionsMenuTest, PairsActAsRadioChoicesAndSwitchesToggle) {
    Options o;
    optionsItemClick(o, OptionsItem::Asynchr, 0);
    optionsItemClick(o, OptionsItem::Asynchr, 0); // choosing it again keeps it
    optionsItemClick(o, OptionsItem::INTchange, 0);
    optionsItemClick(o, OptionsItem::Speed, 0);
    optionsItemClick(o, OptionsItem::TwoClick, 0);
    EXPECT_EQ(o.syncBus, 0);
    EXPECT_EQ(o.intOnLevel, 0);
    EXPECT_EQ(checks(o), (std::array<bool, 7>{false, true, false, true, false, true, true}));
    EXPECT_STREQ(busModeText(o), "Asynchronous bus mode");

    optionsItemClick(o, OptionsItem::Synchr, 0);
    optionsItemClick(o, OptionsItem::INTlevel, 0);
    optionsItemClick(o, OptionsItem::Speed, 0);
    optionsItemClick(o, OptionsItem::TwoClick, 0);
    // Choosing the other half of each pair and toggling both switches again gives back the default
    // marks.
    EXPECT_EQ(checks(o), checks(Options{}));
}

TEST(OptionsMenuTest, MicroStepStaysOnWhileABusCycleIsBetweenPhases) {
    Options o;
    // The last argument decides whether a click may switch Micro off. With 3 a second click leaves
    // microStep at 1; with 0 it clears it.
    optionsItemClick(o, OptionsItem::Micro, 3); // switching on works at any time
    EXPECT_EQ(o.microStep, 1);
    optionsItemClick(o, OptionsItem::Micro, 3);
    EXPECT_EQ(o.microStep, 1);
    EXPECT_TRUE(optionsItemChecked(o, OptionsItem::Micro));
    optionsItemClick(o, OptionsItem::Micro, 0);
    EXPECT_EQ(o.microStep, 0);
}

} // namespace
} // namespace velkor
