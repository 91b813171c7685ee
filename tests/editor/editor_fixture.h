#pragma once

#include "board/board_simulation.h"
#include "editor/board_editor.h"
#include "fakes/fake_host.h"
#include "fakes/recording_surface.h"
#include "machine/options.h"

namespace velkor::testing {

/// A simulation with its editor, painting into a recording surface.
struct EditorFixture {
    FakeHost host;
    Options options;
    BoardSimulation sim{host, options};
    RecordingSurface surface;
    BoardEditor editor{sim, surface, host, options};

    EditorFixture() { sim.setDrawingSurface(&surface); }
    Board& board() { return sim.board(); }
};

/// Pixel at the centre of the contact at (column, row).
inline int contactX(int column) {
    return column * 10 + 347;
}
inline int contactY(int row) {
    return row * 10 + 270;
}

} // namespace velkor::testing
