#pragma once

#include "board/diagnosis.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace velkor {

class TMainForm;

/// Tools > Problems: a non-modal list of the diagnoses of the board errors
/// met since the window opened, newest last. Each diagnosis also shows in the
/// status bar as it happens (its message box keeps its own text); clicking an
/// entry selects its program row in the editor. The window receives the
/// diagnoses from the form's simulator and only presents them.
class ProblemsWindow : public QDialog, public DiagnosisSink {
    Q_OBJECT
  public:
    /// Becomes the simulator's diagnosis sink and adds Tools > Problems.
    explicit ProblemsWindow(TMainForm& form);
    ~ProblemsWindow() override;

    void diagnosis(const Diagnosis& d) override;
    /// The diagnoses listed, in the order they came.
    const std::vector<Diagnosis>& diagnoses() const { return m_diagnoses; }
    /// Acts as a click on entry `index`: selects its row in the program editor.
    void activate(int index);

  private:
    TMainForm& m_form;
    QListWidget* m_list = nullptr;
    std::vector<Diagnosis> m_diagnoses;
};

} // namespace velkor
