#pragma once

#include "fakes/recording_surface.h"

#include <string>
#include <vector>

namespace velkor::testing {

/// One shape or text of a recording, with the pen, brush and font in force
/// when it was drawn.
struct Painted {
    std::string op; ///< rectangle, ellipse, arc, line, textOut
    std::vector<int> args;
    std::string text;
    int pen = -1;
    int brush = -1;
    int penWidth = 1;
    bool notXor = false;
    std::string fontName;
    int fontSize = 0;
    int fontColor = -1;
};

/// Replays a recording into the shapes it paints; moveTo + lineTo become one
/// "line" with the four coordinates.
inline std::vector<Painted> paintedShapes(const RecordingSurface& surface) {
    std::vector<Painted> out;
    Painted state;
    int penX = 0, penY = 0;
    for (const auto& c : surface.calls) {
        if (c.op == "setPenColor")
            state.pen = c.args[0];
        else if (c.op == "setBrushColor")
            state.brush = c.args[0];
        else if (c.op == "setPenWidth")
            state.penWidth = c.args[0];
        else if (c.op == "setPenMode")
            state.notXor = c.args[0] == 1;
        else if (c.op == "setFontName")
            state.fontName = c.text;
        else if (c.op == "setFontSize")
            state.fontSize = c.args[0];
        else if (c.op == "setFontColor")
            state.fontColor = c.args[0];
        else if (c.op == "moveTo")
            penX = c.args[0], penY = c.args[1];
        else if (c.op == "lineTo") {
            Painted p = state;
            p.op = "line";
            p.args = {penX, penY, c.args[0], c.args[1]};
            out.push_back(p);
            penX = c.args[0], penY = c.args[1];
        } else if (c.op != "invalidate") {
            Painted p = state;
            p.op = c.op;
            p.args = c.args;
            p.text = c.text;
            out.push_back(p);
        }
    }
    return out;
}

/// The shapes of one kind, in order.
inline std::vector<Painted> shapesOf(const std::vector<Painted>& all, const std::string& op) {
    std::vector<Painted> out;
    for (const auto& p : all)
        if (p.op == op) out.push_back(p);
    return out;
}

/// The last shape `op` drawn exactly at `args`, or nullptr.
inline const Painted* lastAt(const std::vector<Painted>& all, const std::string& op,
                             const std::vector<int>& args) {
    const Painted* found = nullptr;
    for (const auto& p : all)
        if (p.op == op && p.args == args) found = &p;
    return found;
}

} // namespace velkor::testing
