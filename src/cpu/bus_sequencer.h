#pragma once

#include "cpu/bus_activity.h"
#include "cpu/bus_interfaces.h"
#include "cpu/bus_port.h"
#include "cpu/run_state.h"
#include "machine/cpu_state.h"
#include "machine/host.h"
#include "machine/options.h"

#include <chrono>
#include <functional>
#include <random>

namespace velkor {

/// The pseudo-random idle values that the CPU puts on the bus after a cycle, at
/// reset and at activation.
class IdleValues {
  public:
    /// A random address from 0 to 65534.
    int address() { return std::uniform_int_distribution<int>(0, 65534)(m_engine); }
    /// A random data byte from 0 to 254.
    int data() { return std::uniform_int_distribution<int>(0, 254)(m_engine); }

  private:
    std::minstd_rand m_engine;
};

/// Turns the bus instructions into bus cycles on the board: synchronous or
/// waiting for RY, whole or one phase per call while `busPhase` is not 0 (the
/// status line then names the phase the next call performs).
class BusSequencer : public BusCycles {
  public:
    BusSequencer(CpuState& cpu, const Options& options, const RunFlags& flags, Host& host,
                 BusPort& bus, IdleValues& idle)
        : m_cpu(cpu), m_options(options), m_flags(flags), m_host(host), m_bus(bus), m_idle(idle) {}

    int WriteCycle(int address, std::uint8_t value, BusSpace space) override;
    int ReadCycle(int address, std::uint8_t& target, BusSpace space) override;

    /// Name of the bus phase being performed, as the recording and the status
    /// line name it ("Setting address", "Setting command MR = 0", ...); empty
    /// between phases. Read by the diagnosis of a board error, which happens
    /// inside a phase.
    const char* phaseName() const;
    /// "read cycle" or "write cycle" (memory or I/O) while a phase runs; empty otherwise.
    const char* cycleName() const;

    /// Called once before an RY wait starts blocking (the run flushes its view).
    std::function<void()> beforeWait;
    /// Where the name of each phase is noted before it runs; null notes nothing.
    BusActivity* activity = nullptr;

    /// How long one idle round of the RY wait blocks for window events.
    static constexpr int kWaitSliceMs = 20;
    /// When RY is already 1, the window's events are handled at most this often:
    /// every asynchronous cycle passes the wait, and handling events (with the
    /// repaints they bring) per cycle would make an asynchronous Run crawl.
    static constexpr std::chrono::milliseconds kReadyEventInterval{5};

  private:
    enum class Op { Address, Data, Command, Idle, WaitReady, Read, RandomBoth, RandomAddress };
    struct Phase {
        Op op;
        const char* helpAfter; ///< MicroHelp text afterwards; nullptr = the command's text
    };
    enum class Outcome { Done, Failed, Stopped };

    int runCycle(const Phase* phases, int count, int address, std::uint8_t* value, int command,
                 const char* commandHelp);
    Outcome runNamedPhase(const Phase* phases, int k, int address, std::uint8_t* value, int command,
                          const char* commandHelp);
    Outcome runPhase(Op op, int address, std::uint8_t* value, int command);
    Outcome performPhase(Op op, int address, std::uint8_t* value, int command);
    bool waitForReady();
    void lockButtonsForAsync();

    CpuState& m_cpu;
    const Options& m_options;
    const RunFlags& m_flags;
    Host& m_host;
    BusPort& m_bus;
    IdleValues& m_idle;
    std::chrono::steady_clock::time_point m_lastEvents{};
    bool m_inPhase = false; ///< a phase is being performed (m_phaseCommand valid)
    int m_phaseCommand = 0;
    const char* m_phaseName = ""; ///< name of the phase being performed (busphase)
};

} // namespace velkor
