#pragma once

#include "board/board.h"
#include "board/current_nets.h"

#include <QObject>
#include <QRect>
#include <QWidget>
#include <vector>

class QTimer;

namespace velkor {

class TMainForm;

/// Looking at the board without changing it: with Ctrl held, the net under
/// the mouse is outlined contact by contact and the status bar shows its
/// contacts and value (not while a wire waits for its second click); the
/// outline goes when Ctrl is released or the window loses the focus; a chip
/// pin under the mouse has a tooltip with its number, name, role and net
/// value. Reads the nets of the board as it is now, also after edits since
/// the last build; never touches the board, the simulation or the editing
/// state.
class BoardInspector : public QWidget {
    Q_OBJECT
  public:
    explicit BoardInspector(TMainForm& form);
    ~BoardInspector() override;

    /// The contact under a pixel of the board area, or {-1, -1} between contacts.
    static GridPoint contactAt(QPoint pixel);
    /// The points outlined now (empty when nothing is highlighted).
    const std::vector<GridPoint>& outlined() const { return m_points; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void hover(QPoint pixel, bool ctrl);
    void clearOutline();

    TMainForm& m_form;
    CurrentNets m_nets;
    std::vector<GridPoint> m_points;
};

/// A short flash over the board that shows where a problem is: a chip body
/// and the contacts of a net are outlined a few times, then the overlay is
/// gone. It paints only on itself, never on the board picture.
class BoardFlash : public QWidget {
    Q_OBJECT
  public:
    /// Times the outline comes on, and how long each on or off lasts.
    static constexpr int kBlinks = 3;
    static constexpr int kPhaseMs = 150;

    /// An overlay over the form's board area, hidden until a flash.
    explicit BoardFlash(TMainForm& form);

    /// Starts (or restarts) a flash of `chip` (pixels; empty for none) and the
    /// contacts `points`.
    void flash(QRect chip, std::vector<GridPoint> points);
    /// True from the start of a flash until its last phase has passed.
    bool active() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void step();

    TMainForm& m_form;
    QTimer* m_timer = nullptr;
    QRect m_chip;
    std::vector<GridPoint> m_points;
    int m_phasesLeft = 0;
};

} // namespace velkor
