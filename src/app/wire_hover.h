#pragma once

#include <QWidget>
#include <optional>

namespace velkor {

class TMainForm;

/// While the mouse is over a wire that a right click would remove, that wire
/// is outlined (the session says which; nothing while a program runs). The
/// outline is an overlay that lets the mouse through and never paints on the
/// board picture.
class WireHover : public QWidget {
    Q_OBJECT
  public:
    explicit WireHover(TMainForm& form);

    /// The list index of the outlined wire, if any.
    std::optional<int> outlined() const { return m_wire; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void hover(std::optional<QPoint> pixel);

    TMainForm& m_form;
    std::optional<int> m_wire;
    QPoint m_lastPixel;
};

} // namespace velkor
