#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

/// The registers and flags as the register panel shows them.
struct RegisterValues {
    int A = 0, B = 0, C = 0, D = 0;
    int F = 0;
    int IE = 0;
    int PC = 0, SP = 0, MP = 0;
};

/// The four rows of the stack window: addresses base + 3 (top) down to base.
struct StackWindow {
    int base = 0;                        ///< lowest address shown (the bottom row)
    int SP = 0;                          ///< the row with this address carries the "<" marker
    std::array<std::uint8_t, 4> bytes{}; ///< StackMemory at base + 3, + 2, + 1, + 0
};

/// One text of the panel, addressed by the control's name (e.g. "EditAh").
struct ControlText {
    std::string name;
    std::string text;
    bool operator==(const ControlText&) const = default;
};

/// Texts of the 17 register and flag boxes, in the order the panel writes them:
/// A, B, C, D, CY, Z, IE, PC, SP, MP in decimal, then A, B, C, D, PC, SP, MP in
/// hexadecimal.
std::vector<ControlText> registerTexts(const RegisterValues& values);

/// Texts of the stack window from top to bottom: for each row the address label
/// (stack1..stack4), the byte (EditS1..EditS4) and the marker (stack1p..stack4p).
std::vector<ControlText> stackTexts(const StackWindow& window);

/// Text of one control in a list, or "" when it is not there.
std::string textOf(const std::vector<ControlText>& texts, const std::string& name);

/// The register panel and stack window of the window. The core hands over raw
/// values; the view formats them with `registerTexts` and `stackTexts` when it
/// paints, so that a Run does not pay for text building per instruction.
class RegisterView {
  public:
    virtual ~RegisterView() = default;

    /// Shows the registers, the flags and the stack window.
    virtual void showRegisters(const RegisterValues& values, const StackWindow& stack) = 0;
    /// Shows the stack window alone (the scroll buttons); the panel keeps its texts.
    virtual void showStack(const StackWindow& stack) = 0;
};

/// A register view that shows nothing, for runs nobody watches (the headless
/// runner, benchmarks).
class NullRegisterView : public RegisterView {
  public:
    void showRegisters(const RegisterValues&, const StackWindow&) override {}
    void showStack(const StackWindow&) override {}
};

} // namespace velkor
