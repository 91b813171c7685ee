#pragma once

#include "cli/velkor_run.h"
#include "editor/board_editor.h"
#include "fakes/fake_board_control.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"
#include "fakes/recording_surface.h"
#include "machine/program_text.h"
#include "session/simulator.h"
#include "trace/bus_recorder.h"
#include "trace/trace_export.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace velkor::testing {

inline const std::string kExamples = VELKOR_EXAMPLES_DIR;

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The ram_test example (program and board) on a simulator of its own, with a
/// recorder attached.
class RamTestRecording : public ::testing::Test {
  protected:
    FakeHost host;
    FakeProgramEditor editor{decodeProgramRows(readText(kExamples + "/ram_test.asm"))};
    FakeRegisterView view;
    RecordingSurface surface;
    std::unique_ptr<Simulator> sim = std::make_unique<Simulator>(host, editor, view);
    BoardEditor boardEditor{*sim->boardSimulation(), surface, host, sim->options()};
    BusRecorder recorder;

    void SetUp() override {
        sim->FormCreate();
        ASSERT_EQ(boardEditor.loadScheme(kExamples + "/ram_test.sch"), 0);
        recorder.attach(*sim);
    }

    /// The editor row holding `text` (fails the test when none does).
    int rowOf(const std::string& text) const {
        for (std::size_t r = 0; r < editor.rows.size(); ++r)
            if (editor.rows[r].find(text) != std::string::npos) return static_cast<int>(r);
        ADD_FAILURE() << "no row holds " << text;
        return -1;
    }
    /// The phase name of a sample.
    std::string phaseOf(const BusSample& s) const { return recorder.phaseNames()[s.phase]; }
};

} // namespace velkor::testing
