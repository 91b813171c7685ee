#pragma once

#include "board/drawing_surface.h"

#include <string>

namespace velkor::testing {

/// A DrawingSurface that discards every call and only counts them, so that a
/// measurement of drawing pays for nothing but the drawing code and the
/// virtual calls.
class CountingSurface : public DrawingSurface {
  public:
    long long calls = 0;
    void setPenColor(int) override { ++calls; }
    void setPenWidth(int) override { ++calls; }
    void setPenMode(PenMode) override { ++calls; }
    void setBrushColor(int) override { ++calls; }
    void setFontName(const std::string&) override { ++calls; }
    void setFontSize(int) override { ++calls; }
    void setFontColor(int) override { ++calls; }
    void rectangle(int, int, int, int) override { ++calls; }
    void ellipse(int, int, int, int) override { ++calls; }
    void arc(int, int, int, int, int, int, int, int) override { ++calls; }
    void moveTo(int, int) override { ++calls; }
    void lineTo(int, int) override { ++calls; }
    void textOut(int, int, const std::string&) override { ++calls; }
    void invalidate() override { ++calls; }
};

} // namespace velkor::testing
