// Whole programs go through the assembler and then run on the executor, which
// checks that the code lines, label resolution and BYTE table the assembler
// leaves behind are what the executor expects.
#include "assembler/assembler.h"
#include "cpu/executor.h"
#include "fakes/fake_editor.h"
#include "fakes/fake_host.h"

#include <gtest/gtest.h>
#include <map>

namespace velkor {
namespace {

// Memory and input/output as two plain maps; SCALL is not used here.
class MapBus : public BusCycles, public CpuServices {
  public:
    // Both maps start empty, and the final checks compare them whole. Reading an address with
    // operator[] inserts it with value 0, so a read leaves an entry just as a write does.
    std::map<int, int> memory, io;

    // The space picks which map receives the byte. Returning NextLine lets the executor go on to
    // the following code line.
    int WriteCycle(int address, std::uint8_t value, BusSpace space) override {
        (space == BusSpace::MemorySpace ? memory : io)[address] = value;
        return NextLine;
    }
    int ReadCycle(int address, std::uint8_t& target, BusSpace space) override {
        // An address that was never written reads back as 0.
        target = static_cast<std::uint8_t>((space == BusSpace::MemorySpace ? memory : io)[address]);
        return NextLine;
    }
    // The console services are no-ops: no key is ever waiting or held, and displayed characters
    // are dropped.
    void DisplayChar(std::uint8_t) override {}
    int WaitForKey() override { return 0; }
    bool KeyHeldTest() override { return false; }
};

// One program given as editor rows, with the A and C registers and the exact bus writes it must
// leave behind.
struct RunCase {
    const char* name;
    std::vector<std::string> rows;
    std::uint8_t a, c;             // expected registers at the end
    std::map<int, int> memory, io; // expected bus writes
};

TEST(AssembleAndRun, ProgramsRunToTheirEnd) {
    // In the counting loop, B counts from 5 down to 0 while A rises to 5, which OUT writes to port
    // 0x10. In the call case, Double and double name one line, and two doublings take A from 1 to
    // 4. In the table case, C sums 3 + 65 + 16 = 84 and SMI stores it at 0x8000. The last case
    // puts the Latin-1 codes 0xE9 in A and 0xFC, read back from the table, in C.
    const RunCase cases[] = {
        {"counting loop",
         {"      MVI A,0", "      MVI B,5 ; five rounds", "loop: INC A", "      DEC B",
          "      JNZ loop", "      OUT 0x10,A"},
         5,
         0,
         {},
         {{0x10, 5}}},
        {"call and return",
         {"start:", "    MVI A,1", "    CAL Double", "    CAL double", "    JMP done",
          "Double: double: ADD A,A", "    RET", "done:"},
         4,
         0,
         {},
         {}},
        {"MMR over a BYTE table",
         {"table: BYTE 3", "       BYTE 'A'", "       BYTE 0x10", "       MVI B,0",
          "       MVI C,0", "next:  MMR D,B", "       ADD C,D", "       INC B", "       CMI B,3",
          "       JNZ next", "       SMI 0x8000,C"},
         0,
         84,
         {{0x8000, 84}},
         {}},
        {"UTF-8 rows: literals are Latin-1 codes, comments may hold any character",
         {"MVI A,'\xC3\xA9' ; \xE2\x82\xAC \xC4\x8D", "table: BYTE '\xC3\xBC' ; \xF0\x9F\x98\x80",
          "MVI B,0", "MMR C,B"},
         0xE9,
         0xFC,
         {},
         {}},
    };
    for (const auto& c : cases) {
        CompiledProgram program;
        CpuState cpu;
        testing::FakeProgramEditor editor(c.rows);
        testing::FakeHost host;
        // A failed assembly stops this case and prints the last message the host received.
        ASSERT_EQ(Assembler(program, cpu).AssembleProgram(editor, host), 0)
            << c.name << ": " << host.lastText();

        MapBus bus;
        // One MapBus serves as both the bus and the CPU services.
        Executor executor(cpu, program, bus, bus);
        int pc = 0;
        int steps = 0;
        // The 1000-step cap ends a program that loops forever. Stepping past the last code line
        // counts as a normal end.
        while (pc < program.codeLineCount() && steps++ < 1000) {
            const int next = executor.ExecuteLine(pc);
            // A result below NextLine fails the case. NextLine moves to the following line, and
            // any other value is the code line to jump to.
            ASSERT_GE(next, NextLine) << c.name << ": line " << pc;
            pc = next == NextLine ? pc + 1 : next;
        }
        EXPECT_EQ(pc, program.codeLineCount()) << c.name << ": did not run to its end";
        EXPECT_EQ(cpu.A, c.a) << c.name;
        EXPECT_EQ(cpu.C, c.c) << c.name;
        EXPECT_EQ(bus.memory, c.memory) << c.name;
        EXPECT_EQ(bus.io, c.io) << c.name;
    }
}

} // namespace
} // namespace velkor
