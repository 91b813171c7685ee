/*
 * Runs the visible test cases of an assignment against a copy of the program's rows and the board
 * on a worker thread, then fills a results table and a score line in the dialog. The constructor
 * builds the widgets, moves its arguments into a shared Job and starts a QThread whose body writes
 * only job->results. The finished handler runs in the dialog's thread and hands those results to
 * showResults, which fills the table once and emits finished. openTestCheck loads the assignment,
 * copies the editor's rows and opens the dialog, which deletes itself when closed.
 */
#include "app/test_check.h"

#include "app/qt_host.h"
#include "grade/reports.h"
#include "machine/program_editor.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velkor {

/// What the worker needs and gives back. Shared with the worker, so that
/// closing the dialog during a check leaves the worker its data; it ends
/// within the cases' limits and then lets go of it.
struct TestCheckDialog::Job {
    Assignment assignment;
    std::vector<std::string> rows;
    Board board;
    // Written only by the worker thread, and read by the dialog only after the thread's finished
    // signal.
    std::vector<CaseResult> results;
};

TestCheckDialog::TestCheckDialog(QWidget* parent, Assignment assignment,
                                 std::vector<std::string> rows, Board board)
    : QDialog(parent), m_job(std::make_shared<Job>()) {
    setObjectName(QStringLiteral("TestCheckDialog"));
    setWindowTitle(QStringLiteral("Check against tests"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromStdString(assignment.title), this);
    title->setObjectName(QStringLiteral("TestCheckTitle"));
    layout->addWidget(title);
    m_score = new QLabel(QStringLiteral("Checking..."), this);
    m_score->setObjectName(QStringLiteral("TestCheckScore"));
    layout->addWidget(m_score);
    m_table = new QTreeWidget(this);
    m_table->setObjectName(QStringLiteral("TestCheckResults"));
    m_table->setHeaderLabels({QStringLiteral("Case"), QStringLiteral("Result"),
                              QStringLiteral("Points"), QStringLiteral("Expected and actual")});
    m_table->setRootIsDecorated(false);
    m_table->header()->setStretchLastSection(true);
    layout->addWidget(m_table, 2);
    // A failure can be longer than any column: its whole text, wrapped and
    // selectable for copying, is shown for the chosen case.
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("TestCheckDetails"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_details, 1);
    // The previous item that the signal also passes is ignored. A null current item empties the
    // details pane.
    connect(m_table, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { showDetails(item); });
    connect(m_table, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Column 0's user data holds failureRow(r). A negative value means the case names no row,
        // so nothing is emitted.
        const int row = item->data(0, Qt::UserRole).toInt();
        if (row >= 0) emit rowChosen(row);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The job is filled completely before the worker starts, so the worker never sees a half-set
    // Job.
    m_job->assignment = std::move(assignment);
    m_job->rows = std::move(rows);
    m_job->board = std::move(board);
    std::shared_ptr<Job> job = m_job;
    // The lambdas hold their own shared pointer rather than this, so the Job outlives a dialog
    // closed mid-check. The QPointer turns null when the dialog is deleted, and the results are
    // then dropped unshown.
    QPointer<TestCheckDialog> dialog(this);
    QThread* worker = QThread::create(
        [job] { job->results = checkVisibleCases(job->assignment, job->rows, job->board); });
    // finished is delivered in this (the window's) thread, after the worker's
    // writes to the job.
    connect(worker, &QThread::finished, worker, [worker, job, dialog] {
        if (dialog) dialog->showResults(job->results);
        // The QThread object is freed whether or not the dialog still exists.
        worker->deleteLater();
    });
    worker->start();
}

TestCheckDialog::~TestCheckDialog() = default;

// Sums points and maxima over all cases while adding one row per case. Column 3 shows the failure
// on one line, with each newline turned into "; ". Its tooltip and its user data keep the full
// text that showDetails puts in the pane; a passed case stores "passed" there. Example: cases
// scoring 2 of 2 and 0 of 3 give a score of 2 of a maximum of 5.
void TestCheckDialog::showResults(const std::vector<CaseResult>& results) {
    double score = 0;
    double max = 0;
    for (const CaseResult& r : results) {
        score += r.points;
        max += r.maxPoints;
        auto* item = new QTreeWidgetItem(m_table);
        item->setText(0, QString::fromStdString(r.name));
        item->setText(1, r.passed ? QStringLiteral("passed") : QStringLiteral("failed"));
        item->setForeground(1, r.passed ? Qt::darkGreen : Qt::red);
        item->setText(
            2, QString::fromStdString(formatPoints(r.points) + "/" + formatPoints(r.maxPoints)));
        const QString failure = QString::fromStdString(failureText(r)).trimmed();
        item->setText(3, QString(failure).replace(u'\n', QStringLiteral("; ")));
        item->setToolTip(3, failure);
        item->setData(0, Qt::UserRole, failureRow(r));
        item->setData(3, Qt::UserRole, r.passed ? QStringLiteral("passed") : failure);
    }
    // The last column stretches to the table's width, so only the first three are fitted to their
    // text.
    for (int column = 0; column < 3; ++column)
        m_table->resizeColumnToContents(column);
    // The first failed case is the one to read first.
    QTreeWidgetItem* first = m_table->topLevelItem(0);
    // Rows are added in the order of results, so table row i is case i. If no case failed, the
    // first row stays current. With no cases, first is null and nothing is selected.
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        if (!results[static_cast<std::size_t>(i)].passed) {
            first = m_table->topLevelItem(i);
            break;
        }
    }
    if (first != nullptr) m_table->setCurrentItem(first);
    // The first arg fills %1 and %2, and the second fills %3.
    m_score->setText(QStringLiteral("Score: %1/%2 (%3 visible cases)")
                         .arg(QString::fromStdString(formatPoints(score)),
                              QString::fromStdString(formatPoints(max)))
                         .arg(results.size()));
    // Set before emitting, so a handler of finished already sees isFinished() as true.
    m_finished = true;
    emit finished();
}

void TestCheckDialog::showDetails(const QTreeWidgetItem* item) {
    m_details->setPlainText(item != nullptr ? item->data(3, Qt::UserRole).toString() : QString());
}

// Returns null after showing the loader's message when the assignment cannot be read. The path is
// converted to the local file-name encoding for the loader. Rows are copied one by one, so later
// edits in the editor do not reach the running check, and the board is copied into the dialog.
TestCheckDialog* openTestCheck(QWidget* parent, QtHost& host, const ProgramEditor& editor,
                               const Board& board, const QString& assignmentFile) {
    Assignment assignment;
    try {
        assignment = loadAssignment(QFile::encodeName(assignmentFile).toStdString());
    } catch (const AssignmentError& e) {
        host.errorBox(QStringLiteral("Error"), QString::fromStdString(e.what()));
        return nullptr;
    }
    std::vector<std::string> rows;
    for (int row = 0; row < editor.rowCount(); ++row)
        rows.push_back(editor.rowText(row));
    auto* dialog = new TestCheckDialog(parent, std::move(assignment), std::move(rows), board);
    // Modeless and self-deleting on close. A worker still running keeps the Job alive through its
    // own shared pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace velkor
