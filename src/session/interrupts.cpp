// Interrupts: the test after an instruction run with IE = 1, and on a trigger
// the acknowledge cycle that reads the vector, the return line pushed and the
// line of the vector's routine to go on with.

#include "machine/text.h"
#include "session/simulator.h"

namespace velkor {

int Simulator::InterruptTest(int r, int here) {
    const BusActionScope test(m_activity, busaction::kInterruptTest);
    m_board.setBusControl(kControlIdle);
    const int it = m_board.readBusData() & kBusIT;
    const bool trigger =
        m_options.intOnLevel != 0 ? it != 0 : (it != 0 && m_flags.lastIntLevel == 0);
    m_flags.lastIntLevel = it;
    if (!trigger) return r;

    CpuState& cpu = *m_cpu;
    cpu.IE = 0;
    if (m_activity != nullptr) m_activity->phase = busaction::kInterruptAcknowledge;
    m_board.setBusControl(kControlAcknowledge);
    const int vector = m_board.readBusData() & 15;
    m_board.setBusControl(kControlIdle);
    const std::string name = format("int0%.1x", static_cast<unsigned>(vector));
    const int line = FindLabelLine(m_program, name);
    if (line < 0) {
        runtimeError("Nonexisting label " + name + ": !");
        return kInterruptFailed;
    }
    const int returnLine = r == NextLine ? here + 1 : r;
    const auto push = [&cpu](int value) {
        cpu.StackMemory[static_cast<std::size_t>(cpu.SP & 0xFFFF)] =
            static_cast<std::uint8_t>(value);
        cpu.SP = (cpu.SP - 1) & 0xFFFF;
    };
    push(returnLine >> 8);
    push(returnLine);
    return line;
}

} // namespace velkor
