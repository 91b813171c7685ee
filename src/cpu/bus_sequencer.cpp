/*
 * Carries out memory and I/O read and write cycles on the board as tables of phases. Each phase is
 * one BusPort operation or a wait for RY. Synchronous mode uses the shorter tables. Otherwise the
 * command buttons are locked and the cycle waits for RY after the command. When the CPU's busPhase
 * is 0, the whole cycle runs in one call. Otherwise each call runs one phase and advances
 * busPhase, which returns to 0 after the last phase. Each phase's name is shown on the status
 * line, kept for phaseName and cycleName, and noted in an attached BusActivity.
 */
#include "cpu/bus_sequencer.h"

#include "cpu/bus_phase_names.h"

#include <iterator>

namespace velkor {

int BusSequencer::WriteCycle(int address, std::uint8_t value, BusSpace space) {
    // Each helpAfter is the status text left after its phase, and it also names the next phase;
    // nullptr means the command's text. For example, after Op::Data a memory write shows "Setting
    // command MW = 0". The last phase puts idle values on both buses and releases DB.
    static constexpr Phase kSync[] = {
        {Op::Address, busphase::kSettingData},
        {Op::Data, nullptr},
        {Op::Command, busphase::kCommandCancel},
        {Op::Idle, busphase::kAddressAndDataCancel},
        {Op::RandomBoth, ""},
    };
    static constexpr Phase kAsync[] = {
        {Op::Address, busphase::kSettingData},       {Op::Data, nullptr},
        {Op::Command, busphase::kWaitingForReady},   {Op::WaitReady, busphase::kCommandCancel},
        {Op::Idle, busphase::kAddressAndDataCancel}, {Op::RandomBoth, ""},
    };
    const bool memory = space == BusSpace::MemorySpace;
    const int command = memory ? kControlMemoryWrite : kControlIoWrite;
    const char* help = memory ? busphase::kMemoryWriteCommand : busphase::kIoWriteCommand;
    if (m_options.syncBus != 0)
        return runCycle(kSync, static_cast<int>(std::size(kSync)), address, &value, command, help);
    // Asynchronous cycles lock the buttons on every call, whether the cycle runs whole or one
    // phase at a time.
    lockButtonsForAsync();
    return runCycle(kAsync, static_cast<int>(std::size(kAsync)), address, &value, command, help);
}

int BusSequencer::ReadCycle(int address, std::uint8_t& target, BusSpace space) {
    // A read drives no data: the command follows the address directly, and the last phase
    // randomizes only the address.
    static constexpr Phase kSync[] = {
        {Op::Address, nullptr},
        {Op::Command, busphase::kReadingData},
        {Op::Read, busphase::kCommandCancel},
        {Op::Idle, busphase::kAddressCancel},
        {Op::RandomAddress, ""},
    };
    static constexpr Phase kAsync[] = {
        {Op::Address, nullptr},
        {Op::Command, busphase::kWaitingForReady},
        {Op::WaitReady, busphase::kReadingData},
        {Op::Read, busphase::kCommandCancel},
        {Op::Idle, busphase::kAddressCancel},
        {Op::RandomAddress, ""},
    };
    const bool memory = space == BusSpace::MemorySpace;
    const int command = memory ? kControlMemoryRead : kControlIoRead;
    const char* help = memory ? busphase::kMemoryReadCommand : busphase::kIoReadCommand;
    if (m_options.syncBus != 0)
        return runCycle(kSync, static_cast<int>(std::size(kSync)), address, &target, command, help);
    lockButtonsForAsync();
    return runCycle(kAsync, static_cast<int>(std::size(kAsync)), address, &target, command, help);
}

int BusSequencer::runCycle(const Phase* phases, int count, int address, std::uint8_t* value,
                           int command, const char* commandHelp) {
    // With busPhase 0 every phase runs in order. A failure returns BoardError at once. A stop
    // during the RY wait returns NextLine, and the remaining phases do not run.
    if (m_cpu.busPhase == 0) {
        for (int k = 0; k < count; ++k) {
            switch (runNamedPhase(phases, k, address, value, command, commandHelp)) {
            case Outcome::Done: break;
            case Outcome::Failed: return BoardError;
            case Outcome::Stopped: return NextLine;
            }
        }
        m_host.setMicroHelp("");
        return NextLine;
    }
    // A bus mode switched in the middle of a stepped cycle can leave busPhase
    // beyond the shorter list; that cycle then finishes with its last phase.
    const int k = m_cpu.busPhase < count ? m_cpu.busPhase : count;
    const Phase& phase = phases[k - 1];
    // A failure or a stop returns before busPhase changes, so the next call repeats the same
    // phase.
    switch (runNamedPhase(phases, k - 1, address, value, command, commandHelp)) {
    case Outcome::Done: break;
    case Outcome::Failed: return BoardError;
    case Outcome::Stopped: return NextLine;
    }
    // The status now shows the text that names the next phase.
    m_host.setMicroHelp(phase.helpAfter != nullptr ? phase.helpAfter : commandHelp);
    m_cpu.busPhase = k < count ? k + 1 : 0;
    return NextLine;
}

// A phase is named by the status text shown before it runs: the text that the
// previous phase leaves, or "Setting address" for the first.
BusSequencer::Outcome BusSequencer::runNamedPhase(const Phase* phases, int k, int address,
                                                  std::uint8_t* value, int command,
                                                  const char* commandHelp) {
    // For example, with k 2 of a memory write, entry 1 (Op::Data) has nullptr, so the name is
    // commandHelp, "Setting command MW = 0".
    const char* name = busphase::kSettingAddress;
    if (k > 0) name = phases[k - 1].helpAfter != nullptr ? phases[k - 1].helpAfter : commandHelp;
    m_phaseName = name;
    // The activity names the phase only while it runs, and the name is cleared afterwards even
    // when the phase failed.
    if (activity != nullptr) activity->phase = name;
    const Outcome outcome = runPhase(phases[k].op, address, value, command);
    if (activity != nullptr) activity->phase = "";
    return outcome;
}

BusSequencer::Outcome BusSequencer::runPhase(Op op, int address, std::uint8_t* value, int command) {
    // m_inPhase brackets performPhase so that phaseName and cycleName answer only during a phase,
    // which is when a board error is diagnosed.
    m_inPhase = true;
    m_phaseCommand = command;
    const Outcome outcome = performPhase(op, address, value, command);
    m_inPhase = false;
    return outcome;
}

const char* BusSequencer::phaseName() const {
    return m_inPhase ? m_phaseName : "";
}

const char* BusSequencer::cycleName() const {
    if (!m_inPhase) return "";
    switch (m_phaseCommand) {
    case kControlMemoryWrite: return "memory write cycle";
    case kControlMemoryRead: return "memory read cycle";
    case kControlIoWrite: return "I/O write cycle";
    case kControlIoRead: return "I/O read cycle";
    default: return "";
    }
}

BusSequencer::Outcome BusSequencer::performPhase(Op op, int address, std::uint8_t* value,
                                                 int command) {
    // BusPort operations return 0 after a successful settle and 1 after the board has reported an
    // error.
    const auto result = [](int status) { return status == 0 ? Outcome::Done : Outcome::Failed; };
    switch (op) {
    case Op::Address: return result(m_bus.setBusAddress(address));
    case Op::Data: return result(m_bus.setBusData(*value));
    case Op::Command: return result(m_bus.setBusControl(command));
    case Op::Idle: return result(m_bus.setBusControl(kControlIdle));
    case Op::WaitReady: return waitForReady() ? Outcome::Done : Outcome::Stopped;
    case Op::Read:
        *value = static_cast<std::uint8_t>(m_bus.readBusData() & kBusDataMask);
        return Outcome::Done;
    case Op::RandomBoth:
        if (m_bus.setBusAddress(m_idle.address()) != 0) return Outcome::Failed;
        if (m_bus.setBusData(m_idle.data()) != 0) return Outcome::Failed;
        // After the random values have settled, the CPU stops driving DB; this call does not
        // settle the board.
        m_bus.setCpuDrivesData(0);
        return Outcome::Done;
    case Op::RandomAddress: return result(m_bus.setBusAddress(m_idle.address()));
    }
    return Outcome::Done;
}

// Loops until RY is 1 or a stop is requested. While RY is 1, window events are handled at most
// every kReadyEventInterval. While RY is 0, each round blocks up to kWaitSliceMs for events. The
// stop flag is tested before RY, so a stop wins even in the round where RY has become 1.
bool BusSequencer::waitForReady() {
    bool waited = false;
    for (;;) {
        const int value = m_bus.readBusData();
        if ((value & kBusRY) != 0) {
            if (std::chrono::steady_clock::now() - m_lastEvents >= kReadyEventInterval) {
                m_host.processEvents();
                m_lastEvents = std::chrono::steady_clock::now();
            }
        } else {
            // Nothing in the window settles the board during the wait except its
            // activation, so block on the event source instead of spinning.
            if (!waited && beforeWait) beforeWait();
            waited = true;
            m_host.waitForEvents(kWaitSliceMs);
            m_lastEvents = std::chrono::steady_clock::now();
        }
        if (m_flags.stopRequested != 0) return false;
        if ((value & kBusRY) != 0) return true;
    }
}

void BusSequencer::lockButtonsForAsync() {
    setCommandButtons(m_host, false, false, false, false, true);
}

} // namespace velkor
