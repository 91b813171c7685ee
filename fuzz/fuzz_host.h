#pragma once

#include "fakes/fake_host.h"

#include <functional>

namespace velkor::fuzzing {

/// The recording test host, except that a blocking wait (a key wait, an RY
/// wait) calls `onWait` instead of waiting: nothing can press a key or raise
/// RY inside one fuzz input, so the harness ends the wait as Stop would.
class WaitEndingHost : public testing::FakeHost {
  public:
    std::function<void()> onWait;

    void waitForEvents(int) override {
        ++processEventsCalls;
        if (onWait) onWait();
    }
};

} // namespace velkor::fuzzing
