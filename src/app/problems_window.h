#pragma once

#include "board/current_nets.h"
#include "board/diagnosis.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace velkor {

class BoardFlash;
class TMainForm;

/// Tools > Problems: a non-modal list of the diagnoses of the board errors
/// met since the window opened, newest last. Each diagnosis also shows in the
/// status bar as it happens (its message box keeps its own text); clicking an
/// entry flashes its chip and net on the board and selects its program row in
/// the editor. The window receives the diagnoses from the form's simulator
/// and only presents them.
class ProblemsWindow : public QDialog, public DiagnosisSink {
    Q_OBJECT
  public:
    /// Becomes the simulator's diagnosis sink and adds Tools > Problems.
    explicit ProblemsWindow(TMainForm& form);
    ~ProblemsWindow() override;

    void diagnosis(const Diagnosis& d) override;
    /// The diagnoses listed, in the order they came.
    const std::vector<Diagnosis>& diagnoses() const { return m_diagnoses; }
    /// Acts as a click on entry `index`: flashes its chip and the net of its
    /// contact (as the board is now) and selects its row in the program editor.
    void activate(int index);
    /// The overlay that flashes a problem's place on the board.
    const BoardFlash& flash() const { return *m_flash; }

  private:
    TMainForm& m_form;
    QListWidget* m_list = nullptr;
    BoardFlash* m_flash = nullptr;
    CurrentNets m_nets;
    std::vector<Diagnosis> m_diagnoses;
};

} // namespace velkor
