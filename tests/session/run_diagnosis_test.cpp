// Diagnoses of board errors that happen while a program runs: the board's
// record completed with the program row, the instruction and the bus phase.

#include "board/chip_catalogue.h"
#include "cpu/bus_activity.h"
#include "fakes/fake_board_control.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"
#include "session/simulator.h"

#include <gtest/gtest.h>

namespace velkor::testing {
namespace {

// Keeps a copy of every diagnosis the simulator reports, in arrival order, so a test can check how
// many came and what each one holds.
class Collector : public DiagnosisSink {
  public:
    std::vector<Diagnosis> received;
    void diagnosis(const Diagnosis& d) override { received.push_back(d); }
};

class RunDiagnosis : public ::testing::Test {
  protected:
    FakeHost host;
    FakeProgramEditor editor;
    FakeRegisterView view;
    // The simulator is built from references to host, editor and view, so those members must stay
    // declared above it to be constructed first.
    Simulator sim{host, editor, view};
    Collector sink;

    void SetUp() override {
        sim.FormCreate();
        // FormCreate runs first so the simulator is set up before the collector is attached as its
        // diagnosis sink.
        sim.setDiagnosisSink(&sink);
    }
    Board& board() { return sim.boardSimulation()->board(); }
    GridPoint fixed(int index) { return FixedContacts[static_cast<std::size_t>(index)]; }
    // A free hole in the column strip of a chip pin.
    GridPoint pinHole(int chip, int pin) {
        const GridPoint p = pinPosition(board().chips[static_cast<std::size_t>(chip)], pin);
        // The search starts at row 7 for a pin above row 14 and at row 14 otherwise, and tries
        // five rows; a pin on row 13 tries rows 7 to 11 and gets the first free one.
        const int top = p.row < 14 ? 7 : 14;
        for (int r = top; r < top + 5; ++r)
            if (board().occupancy.isFree({p.column, r})) return {p.column, r};
        // When all five holes are taken the test is marked failed but goes on with the pin's own
        // point.
        ADD_FAILURE() << "strip full";
        return p;
    }
    // ASSERT_EQ here ends only this helper on failure, not the calling test; the expected 0 from
    // addWire means the wire was laid.
    void wire(GridPoint a, GridPoint b) { ASSERT_EQ(addWire(board(), a, b, 0), 0); }
    // A 74125 whose second buffer drives D3 with 1 while MR (or another
    // control line of the header) is low.
    void bufferOnD3WhileReading(int column, int enableLine = control::kMR) {
        ASSERT_EQ(placeChip(board(), 8, column), 0);
        // Each call adds one chip, so chipCount() - 1 is the one just placed, and the offsets
        // below give it a Vcc contact and two GND contacts that earlier chips do not use; for the
        // second chip that is kVcc + 1, kGnd + 2 and kGnd + 3.
        const int chip = board().chipCount() - 1;
        wire(pinHole(chip, 14), fixed(contact::kVcc + board().chipCount() - 1));
        wire(pinHole(chip, 7), fixed(contact::kGnd + 2 * (board().chipCount() - 1)));
        wire(pinHole(chip, 5), fixed(contact::kGnd + 2 * (board().chipCount() - 1) + 1));
        // Only the buffer at column 10 reaches the header; a buffer at any other column joins the
        // strips of chip 0's pins 4 and 6, so the column-10 one must be placed first, and both
        // then share the enable line and the output net.
        wire(pinHole(chip, 4),
             column == 10 ? fixed(contact::kControl + enableLine) : pinHole(0, 4));
        wire(pinHole(chip, 6), column == 10 ? fixed(contact::kData + 4) : pinHole(0, 6));
    }
};

TEST_F(RunDiagnosis, DataBusConflictDuringAReadNamesRowInstructionAndPhase) {
    // Two buffers whose outputs meet on one net, both enabled by MR, so the read on the second
    // program row makes them drive together.
    bufferOnD3WhileReading(10);
    bufferOnD3WhileReading(30);
    editor.rows = {"        MXI M,0x2000", "        LMR D       ; read", "        MVI A,1"};
    sim.RunButtonClick();
    ASSERT_EQ(host.lastText(), "Short connection between outputs!");
    ASSERT_EQ(sink.received.size(), 1u);
    const Diagnosis& d = sink.received.front();
    EXPECT_EQ(d.kind, DiagnosisKind::OutputConflict);
    // The row field counts from 0 while the message text counts from 1, hence 1 here and "row 2"
    // below; the instruction is the row's text without its leading spaces.
    EXPECT_EQ(d.row, 1);
    EXPECT_EQ(d.instruction, "LMR D       ; read");
    EXPECT_EQ(d.cycle, "memory read cycle");
    EXPECT_EQ(d.phase, "Setting command MR = 0");
    EXPECT_EQ(d.chipText, "74125 at column 30");
    EXPECT_EQ(d.pin, 6);
    EXPECT_EQ(d.text,
              "During the memory read cycle of `LMR D       ; read` on row 2, phase "
              "'Setting command MR = 0': output pin 6 (2Y) of the 74125 at column 30 and 74125 "
              "pin 6 (2Y) at column 10 both drive one net. The 74125 at column 30 drives because "
              "/2OE (pin 4) is low: its net is driven by the CPU (MR). The 74125 at column 10 "
              "drives because /2OE (pin 4) is low: its net is driven by the CPU (MR). Net: D3, "
              "74125 pin 6 (2Y) at column 10, "
              "74125 pin 6 (2Y) at column 30.");
}

// The phase a diagnosis names is the one the recording labels the failed
// settle with, which is the status line's text for that phase.
TEST_F(RunDiagnosis, PhaseIsNamedAsTheRecordingNamesIt) {
    struct Case {
        const char* name;
        std::vector<std::string> program;
        int enableLine; ///< control line enabling a 74125 onto D3; -1 = D3 on GND
        const char* phase;
    };
    const Case cases[] = {
        {"memory write", {"MXI M,0x2000", "SMR A"}, control::kMW, "Setting command MW = 0"},
        {"I/O write", {"OUT 3,A"}, control::kIW, "Setting command IOW = 0"},
        {"data onto GND", {"SMI 5,A"}, -1, "Setting data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FormCreate resets the simulator for each case; the tap set below then replaces the
        // collector attached in SetUp as the sink.
        sim.FormCreate();
        if (c.enableLine >= 0) {
            bufferOnD3WhileReading(10, c.enableLine);
        } else {
            wire(fixed(contact::kData + 4), fixed(contact::kGnd));
        }
        BusActivity activity;
        std::vector<std::string> recorded;
        // Sits in front of the collector: it copies the bus activity's phase at the moment a
        // diagnosis arrives, then forwards the diagnosis, so the recorded label and the one the
        // diagnosis carries can be compared.
        struct PhaseAtDiagnosis : DiagnosisSink {
            Collector* next;
            const BusActivity* activity;
            std::vector<std::string>* names;
            void diagnosis(const Diagnosis& d) override {
                names->push_back(activity->phase);
                next->diagnosis(d);
            }
        } tap;
        tap.next = &sink;
        tap.activity = &activity;
        tap.names = &recorded;
        sim.setDiagnosisSink(&tap);
        sim.setBusActivity(&activity);
        // Earlier cases leave their diagnoses in the shared collector.
        sink.received.clear();
        editor.rows = c.program;
        sim.RunButtonClick();
        // Detached before this iteration ends, since activity lives only inside it.
        sim.setBusActivity(nullptr);
        // The tap and the collector receive each diagnosis together, so a size of one here also
        // means recorded has an element for front() below.
        ASSERT_EQ(sink.received.size(), 1u) << host.lastText();
        EXPECT_EQ(sink.received.front().phase, c.phase);
        EXPECT_EQ(recorded.front(), c.phase);
    }
}

TEST_F(RunDiagnosis, ErrorsOfTheBuildBeforeARunHaveNoRow) {
    // A chip with no power wires makes the build fail before any instruction runs.
    ASSERT_EQ(placeChip(board(), 2, 10), 0);
    editor.rows = {"        MVI A,1"};
    sim.RunButtonClick();
    ASSERT_EQ(host.lastText(), "Missing power supply!");
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received.front().row, -1);
    EXPECT_EQ(sink.received.front().phase, "");
    // rfind from position 0 returning 0 checks that the text starts with this prefix; the streamed
    // text shows the whole message on failure.
    EXPECT_EQ(sink.received.front().text.rfind("Pin 14 (VCC) of the 7404 at column 10", 0), 0u)
        << sink.received.front().text;
}

} // namespace
} // namespace velkor::testing
