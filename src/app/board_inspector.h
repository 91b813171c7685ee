#pragma once

#include "board/board.h"

#include <QObject>
#include <QWidget>
#include <vector>

namespace velkor {

class TMainForm;

/// Looking at the board without changing it: with Ctrl held, the net under
/// the mouse is outlined contact by contact and the status bar shows its
/// contacts and value (not while a wire waits for its second click); a chip
/// pin under the mouse has a tooltip with its number, name, role and net
/// value. Reads the nets as last built; never touches the board or the
/// editing state.
class BoardInspector : public QWidget {
    Q_OBJECT
  public:
    explicit BoardInspector(TMainForm& form);

    /// The contact under a pixel of the board area, or {-1, -1} between contacts.
    static GridPoint contactAt(QPoint pixel);
    /// The points outlined now (empty when nothing is highlighted).
    const std::vector<GridPoint>& outlined() const { return m_points; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void hover(QPoint pixel, bool ctrl);

    TMainForm& m_form;
    std::vector<GridPoint> m_points;
};

} // namespace velkor
