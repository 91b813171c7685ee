/*
 * Adapts BoardSimulation to the BoardControl interface the CPU side uses, passing results back
 * unchanged. Most calls go straight to the simulation method of the same name. setCpuDrivesData
 * writes the bus field directly, and clearBoard calls the free clearBoard on the simulation's
 * board.
 */
#pragma once

#include "board/board_simulation.h"
#include "cpu/bus_port.h"

namespace velkor {

/// The board simulation as the CPU side reaches it.
class BoardSimulationControl : public BoardControl {
  public:
    explicit BoardSimulationControl(BoardSimulation& simulation) : m_sim(simulation) {}

    int setBusAddress(int address) override { return m_sim.setBusAddress(address); }
    int setBusData(int data) override { return m_sim.setBusData(data); }
    int setBusControl(int word) override { return m_sim.setBusControl(word); }
    int readBusData() override { return m_sim.readBusData(); }
    void setCpuDrivesData(int drives) override { m_sim.bus().cpuDrivesData = drives; }
    void clearBoard() override { velkor::clearBoard(m_sim.board()); }
    int buildAndCheckBoard() override { return m_sim.buildAndCheckBoard(); }
    const KeypadState& keypad() const override { return m_sim.keypad(); }
    void keypadAcknowledgeRelease() override { m_sim.keypadAcknowledgeRelease(); }
    void keypadAcknowledgePress() override { m_sim.keypadAcknowledgePress(); }
    void clearKeypadLatches() override { m_sim.keypadReleaseLatches(); }
    bool idleSettled() const override { return m_sim.idleSettled(); }

  private:
    // Held by reference, so the simulation must outlive this adapter.
    BoardSimulation& m_sim;
};

} // namespace velkor
