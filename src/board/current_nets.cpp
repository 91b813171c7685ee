#include "board/current_nets.h"

namespace velkor {

const BoardSimulation& CurrentNets::of(const BoardSimulation& simulation) {
    if (simulation.netsBuiltFrom(simulation.board())) return simulation;
    if (m_copy && m_source == &simulation && m_sourceEpoch == simulation.netEpoch() &&
        m_copy->netsBuiltFrom(simulation.board()))
        return *m_copy;
    m_options = simulation.options();
    m_copy = std::make_unique<BoardSimulation>(m_host, m_options);
    m_copy->board() = simulation.board();
    m_copy->bus() = simulation.bus();
    m_copy->keypad() = simulation.keypad();
    // A board that fails its checks still has its nets, with undetermined values.
    m_copy->buildAndCheckBoard();
    m_source = &simulation;
    m_sourceEpoch = simulation.netEpoch();
    return *m_copy;
}

} // namespace velkor
