#pragma once

#include "board/drawing_surface.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

namespace velkor {

/// The board's canvas: a picture the size of the window's client area that
/// keeps what was painted on it. The window's paint event copies it to the
/// screen, so the core may paint whenever it runs, also outside paint events.
class QtDrawingSurface : public DrawingSurface {
  public:
    /// A white picture of `width` x `height` pixels; `target` is repainted when
    /// the picture changes (may be null in tests).
    QtDrawingSurface(int width, int height, QWidget* target);
    /// A surface that paints through `painter` (an SVG generator's or a
    /// printer's) instead of into a picture of its own; `image()` stays empty.
    /// Not-xor marks need pixels to mix with and come out as plain strokes there;
    /// text keeps the size it has in the picture whatever the device's resolution.
    explicit QtDrawingSurface(QPainter& painter);

    void setPenColor(int color) override;
    void setPenWidth(int width) override;
    void setPenMode(PenMode mode) override;
    void setBrushColor(int color) override;
    void setFontName(const std::string& name) override;
    void setFontSize(int points) override;
    void setFontColor(int color) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, const std::string& text) override;
    void invalidate() override;

    /// The picture painted so far.
    const QImage& image() const { return m_image; }

  private:
    // The painter of one drawing call: the external one (its state saved and
    // restored around the call) or a new one on the own picture.
    class CallPainter {
      public:
        explicit CallPainter(QtDrawingSurface& surface);
        ~CallPainter();
        CallPainter(const CallPainter&) = delete;
        CallPainter& operator=(const CallPainter&) = delete;
        QPainter* operator->() { return m_painter; }
        QPainter& operator*() { return *m_painter; }

      private:
        std::optional<QPainter> m_own;
        QPainter* m_painter;
    };

    // Shows the changed pixels inside `area` at the next repaint of the target.
    // Only that area is repainted: lamps change after every settle of a Run, and
    // repainting the whole window for each would cost far more than the lamp.
    void changed(const QRect& area);

    QImage m_image;
    QPainter* m_external = nullptr;
    QWidget* m_target;
    QColor m_penColor{Qt::black};
    int m_penWidth = 1;
    PenMode m_penMode = PenMode::Copy;
    QColor m_brushColor{Qt::white};
    QFont m_font;
    QColor m_fontColor{Qt::black};
    QPoint m_penPosition;
};

/// The Qt family that stands in for a font name of the board's pictures.
QString qtFontFamily(const std::string& name);

} // namespace velkor
