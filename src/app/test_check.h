#pragma once

#include "board/board.h"
#include "grade/assignment.h"
#include "grade/grader.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QString;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkor {

class ProgramEditor;
class QtHost;

/// Tools > "Check against tests...": runs the check on copies of the program
/// and the board in a worker thread (the window stays responsive and nothing of
/// the user's changes) and then lists each case, passed or failed with expected
/// against actual, and the score. The chosen case's whole text shows wrapped
/// and selectable below the list; a double-click on a case whose text names a
/// program row asks for that row.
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
    /// A case naming program row `row` (from 0) was double-clicked.
    void rowChosen(int row);

  private:
    struct Job;
    void showResults(const std::vector<CaseResult>& results);
    void showDetails(const QTreeWidgetItem* item);

    std::shared_ptr<Job> m_job;
    QLabel* m_score = nullptr;
    QTreeWidget* m_table = nullptr;
    QPlainTextEdit* m_details = nullptr;
    bool m_finished = false;
};

/// Reads the assignment file and shows the dialog (modeless, so that the
/// program can be mended beside the results) on the editor's rows and a copy
/// of `board`. A faulty assignment file is reported in an error box
/// ("FILE:LINE:COLUMN: what") instead.
TestCheckDialog* openTestCheck(QWidget* parent, QtHost& host, const ProgramEditor& editor,
                               const Board& board, const QString& assignmentFile);

} // namespace velkor
