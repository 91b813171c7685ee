#pragma once

#include "board/drawing_surface.h"

#include <string>
#include <utility>
#include <vector>

namespace velkor::testing {

/// A DrawingSurface that records every call in order, so tests can check what
/// was painted without a window. Each call is its name, its integer arguments
/// and (for textOut and setFontName) its text.
class RecordingSurface : public DrawingSurface {
  public:
    struct Call {
        std::string op;
        std::vector<int> args;
        std::string text;

        bool operator==(const Call&) const = default;
    };

    std::vector<Call> calls;

    void setPenColor(int color) override { add("setPenColor", {color}); }
    void setPenWidth(int width) override { add("setPenWidth", {width}); }
    void setPenMode(PenMode mode) override { add("setPenMode", {mode == PenMode::NotXor ? 1 : 0}); }
    void setBrushColor(int color) override { add("setBrushColor", {color}); }
    void setFontName(const std::string& name) override { add("setFontName", {}, name); }
    void setFontSize(int points) override { add("setFontSize", {points}); }
    void setFontColor(int color) override { add("setFontColor", {color}); }
    void rectangle(int left, int top, int right, int bottom) override {
        add("rectangle", {left, top, right, bottom});
    }
    void ellipse(int left, int top, int right, int bottom) override {
        add("ellipse", {left, top, right, bottom});
    }
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override {
        add("arc", {x1, y1, x2, y2, x3, y3, x4, y4});
    }
    void moveTo(int x, int y) override { add("moveTo", {x, y}); }
    void lineTo(int x, int y) override { add("lineTo", {x, y}); }
    void textOut(int x, int y, const std::string& text) override { add("textOut", {x, y}, text); }
    void invalidate() override { add("invalidate", {}); }
    void setDeferring(bool on) override { add("setDeferring", {on ? 1 : 0}); }

    /// Number of recorded calls with this name.
    int count(const std::string& op) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.op == op ? 1 : 0;
        return n;
    }
    /// The recorded calls with this name, in order.
    std::vector<Call> callsOf(const std::string& op) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    void clear() { calls.clear(); }

  private:
    void add(std::string op, std::vector<int> args, std::string text = {}) {
        calls.push_back(Call{std::move(op), std::move(args), std::move(text)});
    }
};

} // namespace velkor::testing
