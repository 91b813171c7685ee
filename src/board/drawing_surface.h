#pragma once

#include <string>

namespace velkor {

/// Colour number as used everywhere in the tool: red + 256 * green + 65536 * blue.
constexpr int rgb(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

/// How the pen combines with what is already painted.
enum class PenMode {
    Copy,  ///< the pen colour replaces the pixels
    NotXor ///< pixels become NOT (pen XOR pixel); drawing twice restores the picture
};

/// The painting operations the core needs from the window, modelled on a canvas
/// with a current pen, brush and font. Coordinates are pixels of the window's
/// client area, origin top left. The Qt window implements it; tests record calls.
class DrawingSurface {
  public:
    virtual ~DrawingSurface() = default;

    /// Sets the colour of outlines, lines and arcs.
    virtual void setPenColor(int color) = 0;
    /// Sets the pen width in pixels (1 unless stated).
    virtual void setPenWidth(int width) = 0;
    /// Sets how the pen mixes with the picture.
    virtual void setPenMode(PenMode mode) = 0;
    /// Sets the fill colour of rectangles, ellipses and text cells.
    virtual void setBrushColor(int color) = 0;
    /// Sets the font family used by textOut (for example "Arial").
    virtual void setFontName(const std::string& name) = 0;
    /// Sets the font size in points.
    virtual void setFontSize(int points) = 0;
    /// Sets the colour of the text drawn by textOut.
    virtual void setFontColor(int color) = 0;
    /// Fills (left, top)-(right, bottom) with the brush and outlines it with the
    /// pen; right and bottom are exclusive.
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    /// Draws the ellipse bounded by the rectangle, pen outline and brush fill.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    /// Draws with the pen the arc of the ellipse bounded by (x1, y1)-(x2, y2),
    /// counter-clockwise from the direction of (x3, y3) to that of (x4, y4).
    virtual void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    /// Moves the pen position without drawing.
    virtual void moveTo(int x, int y) = 0;
    /// Draws a line with the pen from the pen position to (x, y), which becomes
    /// the new pen position.
    virtual void lineTo(int x, int y) = 0;
    /// Writes text with its top-left corner at (x, y), the cell filled with the brush.
    virtual void textOut(int x, int y, const std::string& text) = 0;
    /// Asks the window to repaint its whole client area later.
    virtual void invalidate() = 0;
    /// While on, the surface may hold back paints of one box that a later paint
    /// of the same box covers, and sends what is left when turned off. A run on
    /// a board repaints its lamps many times per instruction; a surface whose
    /// every call is costly (the page's) keeps only the last. Others ignore it.
    virtual void setDeferring(bool /*on*/) {}
};

} // namespace velkor
