#pragma once

#include "board/board.h"
#include "board/current_nets.h"

#include <QObject>
#include <QWidget>
#include <vector>

namespace velkor {

class TMainForm;

/// Looking at the board without changing it: with Ctrl held, the net under
/// the mouse is outlined contact by contact and the status bar shows its
/// contacts and value (not while a wire waits for its second click); a chip
/// pin under the mouse has a tooltip with its number, name, role and net
/// value. Reads the nets of the board as it is now, also after edits since
/// the last build; never touches the board, the simulation or the editing
/// state.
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
    CurrentNets m_nets;
    std::vector<GridPoint> m_points;
};

} // namespace velkor
