#pragma once

// What the benchmarks put in place of the window: a host that needs no person,
// an editor that only holds rows and a surface that paints nothing.

#include "board/null_surface.h"
#include "fakes/fake_host.h"
#include "machine/rows_editor.h"

namespace velkor::bench {

/// The test host, made to stop the benchmark at any message box: one means
/// the measured work went wrong.
using velkor::testing::FakeHost;
inline constexpr FakeHost::Mode kNoMessages = FakeHost::Mode::FailOnMessage;
using velkor::NullSurface;
using velkor::RowsEditor;

} // namespace velkor::bench
