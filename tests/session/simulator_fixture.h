#pragma once

#include "fakes/fake_board_control.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"
#include "session/simulator.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velkor::testing {

/// A simulator over fakes: the program is the editor's rows, the board records
/// its bus operations.
class SimulatorTest : public ::testing::Test {
  protected:
    FakeHost host;
    FakeProgramEditor editor;
    FakeRegisterView view;
    FakeBoardControl board;
    std::unique_ptr<Simulator> sim = std::make_unique<Simulator>(host, editor, view, board);

    void SetUp() override { sim->FormCreate(); }

    /// Puts a program into the editor.
    void program(std::vector<std::string> rows) { editor.rows = std::move(rows); }
    /// Messages shown so far as "Caption: text".
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : host.messages)
            out.push_back(m.caption + ": " + m.text);
        return out;
    }
    CpuState& cpu() { return sim->cpu(); }
    /// Row of the editor currently bold, -1 when none.
    int boldRow() const {
        for (std::size_t r = 0; r < editor.rowBold.size(); ++r)
            if (editor.rowBold[r] != 0) return static_cast<int>(r);
        return -1;
    }
    /// Enabled state of the five command buttons: Syntax, Reset, Run, Step, Stop.
    std::vector<bool> buttons() {
        return {host.commandEnabled[CommandButton::Syntax],
                host.commandEnabled[CommandButton::Reset], host.commandEnabled[CommandButton::Run],
                host.commandEnabled[CommandButton::Step], host.commandEnabled[CommandButton::Stop]};
    }
};

} // namespace velkor::testing
