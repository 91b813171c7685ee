// A settle ends at the first pass that changes no net. The fast path finds
// that from the nets the pass wrote and skips settles that repeat a fixed
// point; the reference path compares the whole net table after every pass and
// settles every time. On random circuits (feedback loops, shorts, latches,
// shift registers, RAM, the keypad) driven by random bus operations both must
// end every operation in the same state, with the same messages and, where
// both settled, after the same number of passes.

#include "board_test_support.h"

#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace velkor::testing {
namespace {

class SettlePaths : public BoardFixture {
  protected:
    std::mt19937 rng{20261216};

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    /// A free hole in the column strip of a chip pin, if any.
    std::optional<GridPoint> freeHole(int chip, int pin) {
        const GridPoint p = pinPosition(board().chips[static_cast<std::size_t>(chip)], pin);
        const int top = p.row < 14 ? 7 : 14;
        for (int r = top; r < top + 5; ++r)
            if (board().occupancy.isFree({p.column, r})) return GridPoint{p.column, r};
        return std::nullopt;
    }

    bool isOutput(int chip, int pin) {
        for (int out : chipKind(board().chips[static_cast<std::size_t>(chip)].kind).outputPins)
            if (out == pin) return true;
        return false;
    }
    int pinCount(int chip) {
        return 2 * pinsPerSide(board().chips[static_cast<std::size_t>(chip)].kind);
    }
    /// Wires the strip of a chip pin to `to`; false when either end is taken.
    bool join(int chip, int pin, std::optional<GridPoint> to) {
        const auto from = freeHole(chip, pin);
        return from && to && addWire(board(), *from, *to, 255) == 0;
    }

    /// Two to four powered chips. Every output goes somewhere a supply never
    /// is (an input, the data bus, a status line, the keypad) or stays open;
    /// then every input still free is wired to the bus, the keypad, a rail or
    /// any chip pin (feedback loops included). Shorts and conflicts still
    /// happen now and then; they are compared like everything else.
    void randomCircuit() {
        const int chips = 2 + pick(3);
        for (int c = 0; c < chips; ++c)
            placePowered(pick(kChipKindCount), 1 + 16 * c);
        std::vector<std::vector<bool>> taken(static_cast<std::size_t>(chips));
        for (int c = 0; c < chips; ++c)
            taken[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(pinCount(c)) + 1,
                                                      false);
        const auto supply = [&](int c, int pin) {
            return pin == pinCount(c) || pin == pinCount(c) / 2;
        };
        for (int c = 0; c < chips; ++c)
            for (int pin = 1; pin <= pinCount(c); ++pin) {
                if (supply(c, pin) || !isOutput(c, pin)) continue;
                switch (pick(6)) {
                case 0: join(c, pin, fixed(contact::kData + pick(8))); break;
                case 1: join(c, pin, fixed(contact::kIT + pick(4))); break;
                case 2: join(c, pin, fixed(contact::kKeyColumn + pick(8))); break;
                case 3:
                case 4: {
                    const int other = pick(chips);
                    const int input = 1 + pick(pinCount(other));
                    if (supply(other, input) || isOutput(other, input) ||
                        taken[static_cast<std::size_t>(other)][static_cast<std::size_t>(input)])
                        break;
                    if (join(c, pin, freeHole(other, input)))
                        taken[static_cast<std::size_t>(other)][static_cast<std::size_t>(input)] =
                            true;
                    break;
                }
                default: break; // open
                }
            }
        for (int c = 0; c < chips; ++c)
            for (int pin = 1; pin <= pinCount(c); ++pin) {
                if (supply(c, pin) || isOutput(c, pin) ||
                    taken[static_cast<std::size_t>(c)][static_cast<std::size_t>(pin)])
                    continue;
                bool wired = false;
                switch (pick(9)) {
                case 0:
                case 1: wired = join(c, pin, fixed(contact::kAddress + pick(16))); break;
                case 2: wired = join(c, pin, fixed(contact::kData + pick(8))); break;
                case 3: wired = join(c, pin, fixed(contact::kControl + pick(5))); break;
                case 4: wired = join(c, pin, fixed(contact::kKeyColumn + pick(8))); break;
                case 5:
                case 6: {
                    const int other = pick(chips);
                    wired = join(c, pin, freeHole(other, 1 + pick(pinCount(other))));
                    break;
                }
                default: break;
                }
                if (!wired) join(c, pin, railHole(pick(2) ? kVccRail : kGndRail));
            }
    }
};

std::string stateOf(const BoardSimulation& sim, const MessageLog& host) {
    std::ostringstream o;
    o << "nets=";
    for (int v : sim.nets().netValue)
        o << v << ',';
    o << " drivers=";
    for (int d : sim.nets().netDriver)
        o << d << ',';
    o << " chips=";
    for (const PlacedChip& chip : sim.board().chips) {
        o << chip.kind << ':' << chip.state << ':' << chip.lastWrite << ':';
        for (std::uint8_t b : chip.chipRam)
            o << int{b} << '.';
        o << ' ';
    }
    o << " read=" << sim.readBusData() << " messages=";
    for (const auto& m : host.messages)
        o << '[' << m.caption << '|' << m.text << ']';
    return o.str();
}

TEST_F(SettlePaths, RandomCircuitsSettleAlikeOnBothPaths) {
    int builtCircuits = 0, settledBoth = 0, multiPass = 0;
    for (int circuit = 0; circuit < 300; ++circuit) {
        reset();
        randomCircuit();
        options.twoClick = pick(2);
        // Both start afresh on a copy of the circuit.
        MessageLog fastHost, refHost;
        BoardSimulation fast(fastHost, options), ref(refHost, options);
        ref.setReferencePath(true);
        fast.board() = board();
        ref.board() = board();
        const int built = fast.buildAndCheckBoard();
        ASSERT_EQ(ref.buildAndCheckBoard(), built) << circuit;
        if (built != 0) continue;
        ++builtCircuits;
        for (int step = 0; step < 60; ++step) {
            constexpr int kWords[6] = {31, 30, 29, 27, 23, 15};
            const int op = pick(8);
            const int arg = pick(65536);
            const long long repeats = fast.stats().repeats;
            const auto both = [&](auto&& f) {
                const int a = f(fast), b = f(ref);
                ASSERT_EQ(a, b) << circuit << '/' << step;
            };
            switch (op) {
            case 0:
            case 1: both([&](BoardSimulation& s) { return s.setBusAddress(arg); }); break;
            case 2: both([&](BoardSimulation& s) { return s.setBusData(arg & 255); }); break;
            case 3:
                both([&](BoardSimulation& s) { return s.setBusControl(kWords[arg % 6]); });
                break;
            case 4:
                both([&](BoardSimulation& s) {
                    s.keypadMouseDown(arg % 16);
                    s.keypadClick(arg % 16);
                    return s.setBusAddress(s.bus().busAddress);
                });
                break;
            case 5:
                both([&](BoardSimulation& s) {
                    s.keypadMouseUp();
                    s.keypadAcknowledgeRelease();
                    return s.setBusAddress(s.bus().busAddress);
                });
                break;
            default: // the same inputs again: a repeat the fast path may skip
                both([&](BoardSimulation& s) { return s.setBusAddress(s.bus().busAddress); });
                break;
            }
            ASSERT_EQ(stateOf(fast, fastHost), stateOf(ref, refHost)) << circuit << '/' << step;
            if (fast.stats().repeats == repeats) {
                ASSERT_EQ(fast.stats().lastPasses, ref.stats().lastPasses)
                    << circuit << '/' << step;
                ++settledBoth;
                if (ref.stats().lastPasses > 1) ++multiPass;
            }
            if (!fastHost.messages.empty()) break; // an error ends the run, as in the window
        }
    }
    // Most circuits build, and they do more than settle at once.
    EXPECT_GT(builtCircuits, 150);
    EXPECT_GT(settledBoth, 1000);
    EXPECT_GT(multiPass, 200);
}

} // namespace
} // namespace velkor::testing
