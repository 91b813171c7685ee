// Program text: assembles the input as the editor's text and runs it on the
// empty board as Run does, continuing after each breakpoint; then, after a
// Reset, steps it one bus phase at a time and runs on. A user could do all
// of this, so the harness presses only the buttons the core has enabled.
//
// Rows whose text ends in ";!" get a breakpoint. Every run stops at a step
// limit. The key waits get a few keys typed on the keyboard, one per wait;
// after them a key wait ends as Stop.

#include "session/simulator.h"
#include "fakes/fake_board_control.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"
#include "machine/program_text.h"

#include <iterator>
#include <string>

namespace velkor {
namespace {

/// Instructions of each run: enough for the examples' loops to come round
/// many times, few enough that every input takes milliseconds.
constexpr std::uint64_t kRunSteps = 2000;
/// Step clicks in micro-step mode.
constexpr int kSteps = 64;
/// Continuations after a breakpoint pause.
constexpr int kMaxPauses = 8;

struct TypedKey {
    int virtualKey;
    bool shift;
};
/// Letters with and without Shift, a digit, a lone Shift (which the wait
/// skips), Enter and Esc.
constexpr TypedKey kTypedKeys[] = {{'H', true},       {'I', false}, {'1', false},
                                   {kShiftKey, true}, {13, false},  {27, false}};

bool enabled(const testing::FakeHost& host, CommandButton button) {
    const auto it = host.commandEnabled.find(button);
    return it == host.commandEnabled.end() || it->second;
}

void setBreakpoints(testing::FakeProgramEditor& editor, Simulator& sim) {
    int start = 0;
    for (const std::string& row : editor.rows) {
        if (row.ends_with(";!")) {
            editor.select(start, 0);
            sim.BreakButtonClick();
        }
        start += static_cast<int>(row.size()) + 2;
    }
}

/// Run, and Run again after each pause, until the run ends or `limit` instructions ran.
void runUntil(Simulator& sim, const testing::FakeHost& host, std::uint64_t limit) {
    sim.setStepLimit(limit);
    for (int pauses = 0; pauses <= kMaxPauses && enabled(host, CommandButton::Run); ++pauses) {
        sim.RunButtonClick();
        if (sim.lastRunEnd() != RunEnd::Paused) break;
    }
}

} // namespace
} // namespace velkor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    testing::FakeHost host;
    testing::FakeProgramEditor editor(
        decodeProgramRows(std::string(reinterpret_cast<const char*>(data), size)));
    testing::FakeRegisterView view;
    Simulator sim(host, editor, view);
    std::size_t typed = 0;
    host.onWait = [&] {
        if (typed == std::size(kTypedKeys)) {
            sim.StopButtonClick();
            return;
        }
        host.shift = kTypedKeys[typed].shift;
        sim.FormKeyDown(kTypedKeys[typed++].virtualKey);
    };
    sim.FormCreate();
    setBreakpoints(editor, sim);

    runUntil(sim, host, kRunSteps);
    if (sim.lastRunEnd() == RunEnd::SyntaxError) return 0;

    if (enabled(host, CommandButton::Reset)) sim.ResetButtonClick();
    sim.options().microStep = 1;
    for (int i = 0; i < kSteps && enabled(host, CommandButton::Step); ++i)
        sim.StepButtonClick();
    runUntil(sim, host, sim.executedCount() + kRunSteps);
    (void)view.texts();
    return 0;
}
