#pragma once

#include "board/board.h"
#include "grade/assignment.h"
#include "grade/grader.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QString;
class QTreeWidget;

namespace velkor {

class ProgramEditor;
class QtHost;

/// Tools > "Check against tests...": runs the check on copies of the program
/// and the board in a worker thread (the window stays responsive and nothing of
/// the user's changes) and then lists each case, passed or failed with expected
/// against actual, and the score.
class TestCheckDialog : public QDialog {
    Q_OBJECT
  public:
    TestCheckDialog(QWidget* parent, Assignment assignment, std::vector<std::string> rows,
                    Board board);
    ~TestCheckDialog() override;

    /// True once the results are shown.
    bool isFinished() const { return m_finished; }

  signals:
    /// The worker finished and the results are shown.
    void finished();

  private:
    struct Job;
    void showResults(const std::vector<CaseResult>& results);

    std::shared_ptr<Job> m_job;
    QLabel* m_score = nullptr;
    QTreeWidget* m_table = nullptr;
    bool m_finished = false;
};

/// Reads the assignment file and opens the dialog (window-modal, without
/// blocking) on the editor's rows and a copy of `board`. A faulty assignment
/// file is reported in an error box ("FILE:LINE:COLUMN: what") instead.
TestCheckDialog* openTestCheck(QWidget* parent, QtHost& host, const ProgramEditor& editor,
                               const Board& board, const QString& assignmentFile);

} // namespace velkor
