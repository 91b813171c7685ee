// Scheme files: reads the input as a scheme file; a board that loads is built,
// checked and settled, then driven through bus cycles and keypad presses, and
// finally written and read back, which must give the same board.
//
// Input: the scheme text, optionally followed by a zero byte and a bus script
// (the reader ignores what follows the last number a scheme needs, so the
// whole input is also the file). Without a script the board goes through a
// fixed round of cycles and key presses.

#include "board/board_simulation.h"
#include "session/board_control.h"
#include "cpu/bus_sequencer.h"
#include "editor/scheme_file.h"
#include "fakes/fake_host.h"

#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string_view>

namespace velkor {
namespace {

/// Most operations one bus script may run.
constexpr int kMaxOperations = 64;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "scheme_fuzzer: %s\n", what);
    std::abort();
}

bool sameBoard(const Board& a, const Board& b) {
    if (a.chips.size() != b.chips.size() || a.wires.size() != b.wires.size()) return false;
    for (std::size_t i = 0; i < a.chips.size(); ++i) {
        const PlacedChip& x = a.chips[i];
        const PlacedChip& y = b.chips[i];
        if (x.column != y.column || x.kind != y.kind || x.chipRam.size() != y.chipRam.size())
            return false;
    }
    for (std::size_t i = 0; i < a.wires.size(); ++i) {
        const Wire& x = a.wires[i];
        const Wire& y = b.wires[i];
        if (x.end1() != y.end1() || x.end2() != y.end2() || x.color != y.color) return false;
    }
    return a.occupancy.cells == b.occupancy.cells;
}

/// What a save followed by a load does to the board must change nothing.
void checkRoundTrip(const Board& board) {
    const std::string text = writeSchemeText(board);
    Board back;
    require(readSchemeText(text, back), "a written scheme does not read back");
    require(sameBoard(board, back), "a written scheme reads back as another board");
    require(writeSchemeText(back) == text, "a scheme read back is written differently");
}

/// What a bus script can do, one operation per step.
enum class BusOp {
    MemoryWrite,
    MemoryRead,
    IoWrite,
    IoRead,
    Acknowledge,    ///< the interrupt acknowledge of the interrupt test
    KeyDown,        ///< mouse-down on a keypad key
    KeyUp,          ///< mouse-up, seen by the CPU side after the settle
    KeyClick,       ///< a click in Two Click mode
    ToggleSyncBus,  ///< the Options menu's bus mode
    ToggleTwoClick, ///< the Options menu's keypad mode
    kMaxValue = ToggleTwoClick,
};

/// The CPU's side of the bus, as the executor reaches it through the sequencer.
class BusDriver {
  public:
    BusDriver(BoardSimulation& board, Options& options, testing::FakeHost& host)
        : m_board(board), m_options(options), m_port(board),
          m_sequencer(*m_cpu, options, m_flags, host, m_port, m_idle) {
        // An asynchronous cycle on a board whose RY stays low ends as Stop.
        host.onWait = [this] { m_flags.stopRequested = 1; };
    }

    /// One operation; false when the board reported an error (a run would end).
    bool run(BusOp op, int address, std::uint8_t data) {
        m_flags.stopRequested = 0;
        std::uint8_t read = 0;
        switch (op) {
        case BusOp::MemoryWrite: return cycle(m_sequencer.WriteCycle(address, data, kMemory));
        case BusOp::MemoryRead: return cycle(m_sequencer.ReadCycle(address, read, kMemory));
        case BusOp::IoWrite: return cycle(m_sequencer.WriteCycle(address, data, kIo));
        case BusOp::IoRead: return cycle(m_sequencer.ReadCycle(address, read, kIo));
        case BusOp::Acknowledge:
            return m_board.setBusControl(kControlAcknowledge) == 0 &&
                   m_board.setBusControl(kControlIdle) == 0;
        case BusOp::KeyDown: m_board.keypadMouseDown(data & 15); return m_board.settleBoard() == 0;
        case BusOp::KeyUp:
            m_board.keypadMouseUp();
            if (m_board.settleBoard() != 0) return false;
            m_board.keypadAcknowledgeRelease();
            return true;
        case BusOp::KeyClick: m_board.keypadClick(data & 15); return m_board.settleBoard() == 0;
        case BusOp::ToggleSyncBus: m_options.syncBus = 1 - m_options.syncBus; return true;
        case BusOp::ToggleTwoClick: m_options.twoClick = 1 - m_options.twoClick; return true;
        }
        return true;
    }

  private:
    static constexpr BusSpace kMemory = BusSpace::MemorySpace;
    static constexpr BusSpace kIo = BusSpace::IoSpace;
    static bool cycle(int result) { return result == NextLine; }

    BoardSimulation& m_board;
    Options& m_options;
    BoardSimulationControl m_port;
    std::unique_ptr<CpuState> m_cpu = std::make_unique<CpuState>();
    RunFlags m_flags;
    IdleValues m_idle;
    BusSequencer m_sequencer;
};

/// Without a script: a write and a read in both spaces at a few addresses
/// (the examples decode their RAM and ports from the top address bits), an
/// acknowledge, then each keypad key pressed and released.
void fixedRound(BusDriver& bus) {
    for (const int address : {0x0000, 0x0040, 0x2000, 0x8001, 0xC000, 0xFFFF}) {
        const auto data = static_cast<std::uint8_t>(address * 7 + 0x5A);
        for (const BusOp op :
             {BusOp::MemoryWrite, BusOp::MemoryRead, BusOp::IoWrite, BusOp::IoRead})
            if (!bus.run(op, address, data)) return;
    }
    if (!bus.run(BusOp::Acknowledge, 0, 0)) return;
    for (std::uint8_t key = 0; key < 16; ++key)
        if (!bus.run(BusOp::KeyDown, 0, key) || !bus.run(BusOp::KeyUp, 0, 0)) return;
}

} // namespace
} // namespace velkor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    testing::FakeHost host;
    Options options;
    BoardSimulation simulation(host, options);
    if (!readSchemeText(input, simulation.board())) return 0;
    checkRoundTrip(simulation.board());

    if (simulation.buildAndCheckBoard() == 0) {
        BusDriver bus(simulation, options, host);
        const std::size_t scriptStart = input.find('\0');
        if (scriptStart == std::string_view::npos) {
            fixedRound(bus);
        } else {
            FuzzedDataProvider script(data + scriptStart + 1, size - scriptStart - 1);
            for (int i = 0; i < kMaxOperations && script.remaining_bytes() > 0; ++i) {
                const auto op = script.ConsumeEnum<BusOp>();
                const int address = script.ConsumeIntegral<std::uint16_t>();
                if (!bus.run(op, address, script.ConsumeIntegral<std::uint8_t>())) break;
            }
        }
    }
    // Running the board changes chip states and RAM, never what a file holds.
    checkRoundTrip(simulation.board());
    return 0;
}
