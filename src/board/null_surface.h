#pragma once

#include "board/drawing_surface.h"

#include <string>

namespace velkor {

/// A drawing surface that paints nothing, for boards nobody looks at (the
/// headless runner, benchmarks): the board editor still keeps its lamp and
/// display states, only the pixels are skipped.
class NullSurface : public DrawingSurface {
  public:
    void setPenColor(int) override {}
    void setPenWidth(int) override {}
    void setPenMode(PenMode) override {}
    void setBrushColor(int) override {}
    void setFontName(const std::string&) override {}
    void setFontSize(int) override {}
    void setFontColor(int) override {}
    void rectangle(int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void arc(int, int, int, int, int, int, int, int) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void textOut(int, int, const std::string&) override {}
    void invalidate() override {}
};

} // namespace velkor
