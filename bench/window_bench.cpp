// The real window, offscreen, running programs through its Run button:
// instructions per second of a CPU-only loop and of a bus-heavy loop with Speed
// Up off and on, how soon Stop ends a run that would never end by itself, and
// how long 100,000 characters take to reach the display memo. Also the program
// editor with a large program: Syntax, the current-row highlight of Step, and
// the highlight moving alone. The "CPU" column is the processor time of the
// measuring thread, which other programs on the machine do not disturb.

#include <benchmark/benchmark.h>
#include <ctime>

// Builds without the window (VELKOR_BUILD_APP=OFF) have no Qt: then there is
// nothing to measure here.
#if __has_include(<QApplication>)

#include "app/main_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

using velkor::TMainForm;

constexpr std::uint64_t kInstructions = 100'000'000;
constexpr int kStopLatencyLimitMs = 100;

// Everything one measurement needs: the application and the window on it.
struct OffscreenWindow {
    int argc = 1;
    char name[16] = "window_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TMainForm> window;

    OffscreenWindow() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<TMainForm>();
        window->host().unattended = true;
        window->show();
        QCoreApplication::processEvents();
        window->programEditor().setLines({"loop:   INC B", "        ADI A,3", "        JMP loop"});
    }
    ~OffscreenWindow() {
        window.reset();
        app.reset();
    }
    QToolButton* button(const char* objectName) {
        return window->findChild<QToolButton*>(objectName);
    }
};

void BM_WindowRunLoop(benchmark::State& state) {
    const bool speedUp = state.range(0) != 0;
    OffscreenWindow w;
    if (speedUp) w.window->OptionsSpeedClick();
    velkor::Simulator& simulator = w.window->simulator();
    std::uint64_t executed = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const std::uint64_t before = simulator.executedCount();
        simulator.setStepLimit(before + kInstructions);
        w.button("RunButton")->click();
        executed += simulator.executedCount() - before;
        if (simulator.lastRunEnd() != velkor::RunEnd::StepLimit) {
            state.SkipWithError("the run did not end at its instruction limit");
            return;
        }
    }
    state.counters["instructions_per_second"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
    // The same per second of this process's processor time, which other
    // programs sharing the machine do not disturb.
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["instructions_per_cpu_second"] = static_cast<double>(executed) / cpuSeconds;
}
BENCHMARK(BM_WindowRunLoop)
    ->ArgName("speedUp")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A loop with a memory write and a read every five instructions on a RAM
// board of the examples: every bus phase settles the board and repaints the
// lamps that changed (unless Speed Up is set). Synchronous cycles run on the
// RAM test board; asynchronous ones on the board whose circuit answers RY.
void BM_WindowRunBusLoop(benchmark::State& state) {
    const bool speedUp = state.range(0) != 0;
    const bool async = state.range(1) != 0;
    OffscreenWindow w;
    const char* scheme =
        async ? VELKOR_EXAMPLES_DIR "/async_bus.sch" : VELKOR_EXAMPLES_DIR "/ram_test.sch";
    if (w.window->boardEditor().loadScheme(scheme) != 0) {
        state.SkipWithError("the example board did not load");
        return;
    }
    w.window->programEditor().setLines({async ? "        MXI M,0x0100" : "        MXI M,0x2000",
                                        "loop:   SMR A", "        LMR B", "        INC A",
                                        "        JMP loop"});
    if (async) w.window->OptionsAsynchrClick();
    if (speedUp) w.window->OptionsSpeedClick();
    velkor::Simulator& simulator = w.window->simulator();
    std::uint64_t executed = 0;
    for (auto _ : state) {
        const std::uint64_t before = simulator.executedCount();
        simulator.setStepLimit(before + 200'000);
        w.button("RunButton")->click();
        executed += simulator.executedCount() - before;
        if (simulator.lastRunEnd() != velkor::RunEnd::StepLimit) {
            state.SkipWithError("the run did not end at its instruction limit");
            return;
        }
    }
    state.counters["instructions_per_second"] =
        benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowRunBusLoop)
    ->ArgNames({"speedUp", "async"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WindowStopLatency(benchmark::State& state) {
    OffscreenWindow w;
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer sincePress;
        QTimer::singleShot(300, w.window.get(), [&] {
            sincePress.start();
            w.button("StopButton")->click();
        });
        w.button("RunButton")->click();
        const double ms = static_cast<double>(sincePress.nsecsElapsed()) / 1e6;
        worstMs = std::max(worstMs, ms);
        if (w.window->simulator().lastRunEnd() != velkor::RunEnd::Stopped) {
            state.SkipWithError("the run did not end by Stop");
            return;
        }
    }
    state.counters["stop_latency_ms"] = worstMs;
    if (worstMs >= kStopLatencyLimitMs) state.SkipWithError("Stop took 100 ms or more");
}
BENCHMARK(BM_WindowStopLatency)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program of `rows` rows: a label, straight-line code and a jump back.
QStringList largeProgram(int rows) {
    QStringList lines;
    lines.reserve(rows);
    lines.append(QStringLiteral("start:  INC B"));
    while (lines.size() < rows - 1)
        lines.append(QStringLiteral("        ADI A,3"));
    lines.append(QStringLiteral("        JMP start"));
    return lines;
}

// Syntax through the real editor: every row is read, and every code row's start
// is selected to read its breakpoint colour.
void BM_WindowSyntaxLargeProgram(benchmark::State& state) {
    OffscreenWindow w;
    w.window->programEditor().setLines(largeProgram(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        w.window->host().shownMessages.clear();
        w.button("SyntaxButton")->click();
        const auto& shown = w.window->host().shownMessages;
        if (shown.size() != 1 || shown.front().text != "Program syntax OK!") {
            state.SkipWithError("the program did not assemble");
            return;
        }
    }
}
BENCHMARK(BM_WindowSyntaxLargeProgram)
    ->ArgName("rows")
    ->Arg(8'000)
    ->Arg(50'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One Step in a large program: the next row becomes the bold current row and
// the previous one loses its bold. The first Step (assembly) is not measured.
void BM_WindowStepHighlightLargeProgram(benchmark::State& state) {
    OffscreenWindow w;
    w.window->programEditor().setLines(largeProgram(static_cast<int>(state.range(0))));
    QToolButton* step = w.button("StepButton");
    step->click();
    if (w.window->runActive() == 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state)
        step->click();
    if (w.window->runActive() == 0) state.SkipWithError("the program ended while stepping");
}
BENCHMARK(BM_WindowStepHighlightLargeProgram)
    ->ArgName("rows")
    ->Arg(50'000)
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The current-row highlight alone, as Run and Step move it: the bold leaves
// the old row, the new row is selected and made bold, and the window repaints
// the editor (the rows in view, and their numbers when shown). The highlight
// moves to the next row (jump 0) or jumps across the 50,000-row program, so
// the view scrolls to rows never shown before (jump 1).
void BM_WindowHighlightRowChange(benchmark::State& state) {
    constexpr int kRows = 50'000;
    const int stride = state.range(1) != 0 ? 7'919 : 1;
    OffscreenWindow w;
    w.window->richEdit().setRowNumbersVisible(state.range(0) != 0);
    w.window->programEditor().setLines(largeProgram(kRows));
    w.button("SyntaxButton")->click(); // the rows' offsets
    w.window->host().shownMessages.clear();
    velkor::Simulator& simulator = w.window->simulator();
    int row = 0;
    for (auto _ : state) {
        row = (row + stride) % kRows;
        simulator.ClearHighlight();
        simulator.HighlightLine(row);
        QCoreApplication::processEvents();
    }
    if (!w.window->host().shownMessages.empty()) state.SkipWithError("a message box was shown");
}
BENCHMARK(BM_WindowHighlightRowChange)
    ->ArgNames({"rowNumbers", "jump"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// 100,000 characters written to the display memo by SCALL dsp, in lines of 40
// ended by CR LF (lineBreaks 1) or all on one line (lineBreaks 0). The whole
// run must take less than a second.
void BM_WindowDisplay(benchmark::State& state) {
    const bool lineBreaks = state.range(0) != 0;
    constexpr int kCharacters = 100'000;
    constexpr double kLimitMs = 1000;
    OffscreenWindow w;
    QStringList program = {"        MVI A,10",  "block:  MVI C,250", "line:   MVI B,40",
                           "        MVI D,'x'", "char:   SCALL dsp", "        DEC B",
                           "        JNZ char"};
    if (lineBreaks)
        program << "        MVI D,13"
                << "        SCALL dsp"
                << "        MVI D,10"
                << "        SCALL dsp";
    program << "        DEC C"
            << "        JNZ line"
            << "        DEC A"
            << "        JNZ block";
    w.window->programEditor().setLines(program);
    auto* memo = w.window->findChild<QPlainTextEdit*>("Displej1");
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.button("RunButton")->click();
        worstMs = std::max(worstMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        const int lines = lineBreaks ? kCharacters / 40 : 1;
        if (w.window->simulator().lastRunEnd() != velkor::RunEnd::Ended ||
            memo->document()->characterCount() != kCharacters + lines) {
            state.SkipWithError("the run did not display all its characters");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["worst_ms"] = worstMs;
    if (worstMs >= kLimitMs) state.SkipWithError("100,000 characters took a second or more");
}
BENCHMARK(BM_WindowDisplay)
    ->ArgName("lineBreaks")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

#endif
