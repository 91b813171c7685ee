#pragma once

#include "board/board_simulation.h"
#include "cpu/bus_port.h"
#include "cpu/register_view.h"

#include <functional>
#include <string>
#include <vector>

namespace velkor::testing {

/// A BoardControl that records the bus operations as short texts ("A5" address,
/// "D7" data, "C30" control word, "R" read, "drive0" flag) and answers reads from
/// `readValue` (or `onRead` when set). `failAt` makes the n-th settling call
/// (counting from 1) report a board error.
class FakeBoardControl : public BoardControl {
  public:
    std::vector<std::string> calls; ///< every bus operation, in order
    int readValue = 0;              ///< what readBusData returns
    std::function<int()> onRead;    ///< overrides readValue when set
    int failAt = 0;                 ///< settling call that fails, 0 = none
    int settles = 0;                ///< settling calls so far
    int buildResult = 0;            ///< what buildAndCheckBoard returns
    int builds = 0;                 ///< buildAndCheckBoard calls
    int clears = 0;                 ///< clearBoard calls
    int latchClears = 0;            ///< clearKeypadLatches calls
    int cpuDrivesData = 0;          ///< the flag as setBusData toggles it
    KeypadState pad;                ///< the keypad; tests press keys by setting it
    bool recordRandom = true;       ///< false: idle address/data values are logged without value

    int setBusAddress(int address) override { return settle("A" + std::to_string(address)); }
    int setBusData(int data) override {
        cpuDrivesData = 1 - cpuDrivesData;
        return settle("D" + std::to_string(data));
    }
    int setBusControl(int word) override { return settle("C" + std::to_string(word)); }
    int readBusData() override {
        calls.push_back("R");
        return onRead ? onRead() : readValue;
    }
    void setCpuDrivesData(int drives) override {
        cpuDrivesData = drives;
        calls.push_back("drive" + std::to_string(drives));
    }
    void clearBoard() override { ++clears; }
    int buildAndCheckBoard() override {
        ++builds;
        return buildResult;
    }
    const KeypadState& keypad() const override { return pad; }
    void keypadAcknowledgeRelease() override {
        pad.keypadState = -1;
        pad.keypadHeldKey = -1;
    }
    void keypadAcknowledgePress() override {
        if (pad.keypadState >= 0) pad.keypadState = -1;
    }
    void clearKeypadLatches() override { ++latchClears; }

    /// The calls with the numbers of address and data operations dropped, for
    /// checking the order of a cycle whose idle values are random.
    std::vector<std::string> shapes() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            out.push_back(c[0] == 'A' || c[0] == 'D' ? c.substr(0, 1) : c);
        return out;
    }

  private:
    int settle(std::string call) {
        calls.push_back(std::move(call));
        return ++settles == failAt ? 1 : 0;
    }
};

/// A RegisterView that keeps the last values it was given and counts the calls.
class FakeRegisterView : public RegisterView {
  public:
    RegisterValues values;
    StackWindow stack;
    int registerCalls = 0;
    int stackCalls = 0;

    void showRegisters(const RegisterValues& v, const StackWindow& s) override {
        values = v;
        stack = s;
        ++registerCalls;
    }
    void showStack(const StackWindow& s) override {
        stack = s;
        ++stackCalls;
    }
    /// All texts of the panel as the window would show them.
    std::vector<ControlText> texts() const {
        std::vector<ControlText> all = registerTexts(values);
        for (ControlText& t : stackTexts(stack))
            all.push_back(std::move(t));
        return all;
    }
};

} // namespace velkor::testing
