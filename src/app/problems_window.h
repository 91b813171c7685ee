#pragma once

#include "board/current_nets.h"
#include "board/diagnosis.h"
#include "session/problem_list.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace velkor {

class BoardFlash;
class TMainForm;

/// Tools > Problems: a non-modal list of the board errors of the current
/// build, each once, oldest first; an error met on nets of a board edited
/// since is marked so. Each diagnosis also shows in the status bar as it
/// happens (its message box keeps its own text); clicking an entry flashes its
/// chip and net on the board and selects its program row in the editor. The
/// form's simulator keeps the list; this window only presents it.
class ProblemsWindow : public QDialog, public DiagnosisSink, public ProblemsSink {
    Q_OBJECT
  public:
    /// Becomes the simulator's diagnosis sink and adds Tools > Problems.
    explicit ProblemsWindow(TMainForm& form);
    ~ProblemsWindow() override;

    void diagnosis(const Diagnosis& d) override;
    void problemsChanged(const ProblemList& list) override;
    /// The entries listed, in the order they came.
    const std::vector<Problem>& problems() const { return m_problems.problems; }
    /// The mark before an entry met on nets of a board edited since.
    static constexpr const char* kBeforeEditMark = "(before the last edit) ";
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
    ProblemList m_problems;
};

} // namespace velkor
