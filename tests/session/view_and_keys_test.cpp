/*
 * Exercises the simulator's register and stack panel, its speed-up option, key translation, the
 * display memo and the separation of two simulators. The TEST_F cases run on SimulatorTest, whose
 * SetUp calls FormCreate, so each starts from a created form over recording fakes. The plain TEST
 * cases call translateKey and putDisplayChar directly or build their own simulators.
 */
#include "cpu/key_display.h"
#include "cpu/register_view.h"
#include "simulator_fixture.h"

#include <gtest/gtest.h>

namespace velkor::testing {
namespace {

// With every register at zero, the stack window lists four rows from the top down, 3 to 0, and
// only the row equal to SP carries the "<" marker.
TEST_F(SimulatorTest, PanelTextsAfterReset) {
    const auto texts = view.texts();
    const std::vector<ControlText> expected{
        {"EditA", "0"},        {"EditB", "0"},     {"EditC", "0"},        {"EditD", "0"},
        {"EditFCY", "0"},      {"EditFZ", "0"},    {"EditFI", "0"},       {"EditPC", "0"},
        {"EditSP", "0"},       {"EditMP", "0"},    {"EditAh", "0x00"},    {"EditBh", "0x00"},
        {"EditCh", "0x00"},    {"EditDh", "0x00"}, {"EditPCh", "0x0000"}, {"EditSPh", "0x0000"},
        {"EditMPh", "0x0000"}, {"stack1", "3"},    {"EditS1", "0"},       {"stack1p", ""},
        {"stack2", "2"},       {"EditS2", "0"},    {"stack2p", ""},       {"stack3", "1"},
        {"EditS3", "0"},       {"stack3p", ""},    {"stack4", "0"},       {"EditS4", "0"},
        {"stack4p", "<"},
    };
    EXPECT_EQ(texts, expected);
}

// CMI compares equal, so FZ is 1, and PC 4 is one past the last row. The pushed byte sits at 0
// while SP reads 65535, so the push stored at SP before SP wrapped down from 0.
TEST_F(SimulatorTest, PanelTextsAfterPush) {
    program({"MVI A,10", "MXI M,0x1abc", "PUS A", "CMI A,10"});
    sim->RunButtonClick();
    const auto texts = view.texts();
    EXPECT_EQ(textOf(texts, "EditA"), "10");
    EXPECT_EQ(textOf(texts, "EditAh"), "0x0a");
    EXPECT_EQ(textOf(texts, "EditMPh"), "0x1abc");
    EXPECT_EQ(textOf(texts, "EditSP"), "65535");
    EXPECT_EQ(textOf(texts, "EditSPh"), "0xffff");
    EXPECT_EQ(textOf(texts, "EditFZ"), "1");
    EXPECT_EQ(textOf(texts, "EditPC"), "4");
    // Rows 2, 1, 0, 65535 with the pushed byte at 0 and the marker at the bottom.
    EXPECT_EQ(textOf(texts, "stack1"), "2");
    EXPECT_EQ(textOf(texts, "stack3"), "0");
    EXPECT_EQ(textOf(texts, "EditS3"), "10");
    EXPECT_EQ(textOf(texts, "stack4"), "65535");
    EXPECT_EQ(textOf(texts, "stack4p"), "<");
    EXPECT_EQ(textOf(texts, "stack3p"), "");
}

// One ButtonDown shifts the window a row toward lower addresses, and the marker moves with row 0
// to the third place. Two ButtonUp clicks then show rows 4 to 1, which leaves SP's row out of view
// with no marker at all.
TEST_F(SimulatorTest, ScrollingMovesTheWindowAndTheMarkerFollowsSP) {
    sim->ButtonDownClick();
    auto texts = stackTexts(view.stack);
    EXPECT_EQ(textOf(texts, "stack1"), "2");
    EXPECT_EQ(textOf(texts, "stack4"), "65535");
    EXPECT_EQ(textOf(texts, "stack3p"), "<");
    sim->ButtonUpClick();
    sim->ButtonUpClick();
    texts = stackTexts(view.stack);
    EXPECT_EQ(textOf(texts, "stack4"), "1");
    EXPECT_EQ(textOf(texts, "stack1p") + textOf(texts, "stack2p") + textOf(texts, "stack3p") +
                  textOf(texts, "stack4p"),
              "");
    sim->ShowRegisters(); // back to SP
    EXPECT_EQ(view.stack.base, 0);
}

TEST_F(SimulatorTest, SpeedUpFreezesThePanelDuringARunOnly) {
    program({"MVI A,1", "MVI A,2", "MVI A,3"});
    sim->options().speedUp = 1;
    const int before = view.registerCalls;
    host.onEvents = [] {};
    sim->RunButtonClick();
    // Reset refreshes, the end refreshes; nothing in between.
    EXPECT_EQ(view.registerCalls - before, 2);
    EXPECT_EQ(view.values.A, 3);

    const int stepped = view.registerCalls;
    // A reads 1 after two Steps, so the first Step after the ended Run started the program over;
    // each Step refreshes the panel even with speedUp set.
    sim->StepButtonClick();
    sim->StepButtonClick();
    EXPECT_EQ(view.values.A, 1);
    EXPECT_GT(view.registerCalls, stepped);
}

TEST(KeyTranslation, Table) {
    struct Row {
        int key;
        bool shift;
        int code;
    };
    // Each row pairs a key code and a shift state with the expected character. Shift changes
    // letters and digit keys, 103 gives '7' either way, and codes without a mapping, such as 193
    // and 112, come back unchanged.
    const Row rows[] = {
        {65, false, 'a'},  {65, true, 'A'},    {90, false, 'z'},  {49, false, '1'},
        {49, true, '!'},   {48, true, ')'},    {57, true, '('},   {103, false, '7'},
        {103, true, '7'},  {13, true, 13},     {27, false, 27},   {39, false, 39},
        {32, true, 32},    {186, false, ';'},  {186, true, ':'},  {192, false, '`'},
        {192, true, '~'},  {189, true, '_'},   {219, false, '['}, {220, false, '\\'},
        {220, true, '|'},  {222, false, '\''}, {222, true, '"'},  {193, false, 193},
        {112, false, 112},
    };
    for (const Row& r : rows)
        EXPECT_EQ(translateKey(r.key, r.shift), r.code) << r.key << (r.shift ? " shift" : "");
}

// The memo's text, and the host's copy built from the writes it was sent alone
// (the fake throws on a write it could not place), for every case.
TEST(DisplayMemo, WritesPadsAndMovesTheCursorAndTellsTheHostTheSame) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        std::vector<std::string> lines;
    };
    // Worked case: ABCD leaves the column at 4, so after the line feed E is written at column 4 as
    // "    E". The carriage return and two line feeds then leave a skipped row, stored as one
    // space, before F.
    const Case cases[] = {
        {"char", {65}, {"A"}},
        {"line feed keeps the column", {65, 10, 66}, {"A", " B"}},
        {"carriage return", {65, 13, 10, 66}, {"A", "B"}},
        {"zero does nothing", {0}, {}},
        {"line feeds alone add no line", {10, 10}, {}},
        {"overwrite", {65, 66, 13, 67}, {"CB"}},
        {"skipped rows are one space", {10, 10, 10, 13, 65}, {" ", " ", " ", "A"}},
        {"a new line is padded to the column",
         {65, 66, 67, 68, 10, 69, 13, 10, 10, 70},
         {"ABCD", "    E", " ", "F"}},
        {"control and Latin-1 codes are characters",
         {8, 9, 27, 127, 233, 255},
         {"\b\t\x1b\x7f\xe9\xff"}},
    };
    // Each case gets a fresh memo and host, so no line carries over between cases.
    for (const Case& c : cases) {
        DisplayState d;
        FakeHost host;
        for (int code : c.codes)
            putDisplayChar(d, code, host);
        EXPECT_EQ(d.lines, c.lines) << c.name;
        EXPECT_EQ(host.displayLines, c.lines) << c.name;
    }
    // A column past the end of the line pads it: "ab" at column 5 gets three spaces and then x.
    DisplayState d;
    d.lines = {"ab"};
    d.column = 5;
    FakeHost host;
    host.displayLines = d.lines;
    putDisplayChar(d, 'x', host);
    EXPECT_EQ(d.lines[0], "ab   x");
    EXPECT_EQ(d.column, 6);
    EXPECT_EQ(host.displayLines, d.lines);
    EXPECT_EQ(host.displayCharsSent, 4u); // the padding and the character
}

TEST(TwoSimulators, DoNotShareState) {
    FakeHost hostA, hostB;
    FakeProgramEditor editorA({"MVI A,1", "SCALL kpr"}), editorB({"MVI A,2"});
    FakeRegisterView viewA, viewB;
    FakeBoardControl boardA, boardB;
    Simulator a(hostA, editorA, viewA, boardA);
    Simulator b(hostB, editorB, viewB, boardB);
    a.FormCreate();
    b.FormCreate();
    // The key press goes to a alone: a's SCALL kpr sets CY, while b's keyHeld stays 0.
    a.FormKeyDown(65);
    a.RunButtonClick();
    b.RunButtonClick();
    EXPECT_EQ(a.cpu().A, 1);
    EXPECT_EQ(b.cpu().A, 2);
    EXPECT_TRUE(a.cpu().flag(kFlagCY));
    EXPECT_EQ(b.keys().keyHeld, 0);
    EXPECT_EQ(viewB.values.A, 2);
}

} // namespace
} // namespace velkor::testing
