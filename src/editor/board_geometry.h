#pragma once

// Pixel geometry of the painted breadboard, shared by the full redraw, the
// lamps and the mouse editor. All coordinates are in the window's client area.

#include "board/board.h"
#include "board/drawing_surface.h"

#include <array>

namespace velkor::geometry {

/// A rectangle or an ellipse's bounding box; right and bottom are exclusive.
struct Box {
    int left, top, right, bottom;
};
/// A pixel position.
struct Pixel {
    int x, y;
};

/// The 4 x 4 contact square of a grid point.
constexpr Box contactSquare(GridPoint p) {
    return {p.column * 10 + 345, p.row * 10 + 268, p.column * 10 + 349, p.row * 10 + 272};
}
/// Where a wire ending on the grid point is drawn to.
constexpr Pixel wireEndPoint(GridPoint p) {
    return {p.column * 10 + 346, p.row * 10 + 269};
}
/// The lamp over a header contact in `column` (address, data and control lamps).
constexpr Box headerLamp(int column) {
    return {column * 10 + 344, 269, column * 10 + 349, 274};
}
/// The probe lamp.
inline constexpr Box kProbeLamp = {547, 516, 554, 523};
/// The body of a chip with left column `column` and `n` pins per side.
constexpr Box chipBody(int column, int n) {
    return {column * 10 + 342, 381, (column + n) * 10 + 343, 408};
}

/// Segment rectangles of display 0, indexed a..h; display d is 32 * d further right.
inline constexpr std::array<Box, 8> kSegments = {{
    {350, 603, 366, 606}, // a
    {366, 606, 369, 622}, // b
    {366, 625, 369, 641}, // c
    {350, 641, 366, 644}, // d
    {347, 625, 350, 641}, // e
    {347, 606, 350, 622}, // f
    {350, 622, 366, 625}, // g
    {370, 641, 373, 644}, // h
}};
/// The rectangle of segment `segment` (0 = a .. 7 = h) of display `display`.
constexpr Box segmentBox(int display, int segment) {
    const Box b = kSegments[static_cast<std::size_t>(segment)];
    return {b.left + 32 * display, b.top, b.right + 32 * display, b.bottom};
}

// Colours of the board picture.
inline constexpr int kBackground = rgb(160, 200, 200);
inline constexpr int kBoardBody = rgb(255, 255, 255);
inline constexpr int kChannel = rgb(192, 192, 192);
inline constexpr int kContact = rgb(0, 0, 0);
inline constexpr int kRailTop = rgb(0, 0, 255);
inline constexpr int kRailBottom = rgb(255, 0, 0);
inline constexpr int kLabel = rgb(50, 0, 255);
inline constexpr int kChipBody = rgb(128, 128, 128);
inline constexpr int kChipOutline = rgb(0, 0, 0);
inline constexpr int kChipLabel = rgb(255, 255, 255);
inline constexpr int kSegmentOff = rgb(150, 150, 150);
inline constexpr int kSegmentOn = rgb(255, 0, 0);

/// Lit and dark colour of a lamp.
struct LampColors {
    int lit, dark;
};
inline constexpr LampColors kAddressLamp = {rgb(255, 0, 0), rgb(120, 0, 0)};
inline constexpr LampColors kDataLamp = {rgb(0, 255, 0), rgb(0, 120, 0)};
inline constexpr LampColors kYellowLamp = {rgb(255, 255, 0), rgb(120, 120, 0)};

/// Pen and brush in one colour, then the filled rectangle.
inline void fillBox(DrawingSurface& s, const Box& b, int color) {
    s.setPenColor(color);
    s.setBrushColor(color);
    s.rectangle(b.left, b.top, b.right, b.bottom);
}
/// Pen and brush in one colour, then the filled ellipse.
inline void fillEllipse(DrawingSurface& s, const Box& b, int color) {
    s.setPenColor(color);
    s.setBrushColor(color);
    s.ellipse(b.left, b.top, b.right, b.bottom);
}

} // namespace velkor::geometry
