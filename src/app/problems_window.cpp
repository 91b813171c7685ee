/*
 * Presents the simulator's problem list in a non-modal list and shows each diagnosis in the main
 * form's status bar. The constructor registers the window as both sinks of the form's simulator,
 * and the destructor clears them so the simulator is not left pointing at a destroyed window.
 * problemsChanged copies the list and rebuilds the rows. activate, reached by a click or called
 * directly, maps a row back to its stored problem, flashes its place on the board and selects its
 * program row.
 */
#include "app/problems_window.h"

#include "app/board_inspector.h"
#include "app/main_form.h"
#include "app/tools_menu.h"
#include "board/chip_catalogue.h"
#include "editor/board_geometry.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace velkor {

ProblemsWindow::ProblemsWindow(TMainForm& form) : QDialog(&form), m_form(form) {
    setObjectName(QStringLiteral("ProblemsWindow"));
    setWindowTitle(tr("Problems"));
    setModal(false);
    resize(640, 240);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ProblemsList"));
    m_list->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { activate(m_list->row(item)); });
    form.simulator().setDiagnosisSink(this);
    form.simulator().setProblemsSink(this);
    // The list starts from whatever problems the simulator already holds at construction.
    problemsChanged(form.simulator().problems());
    m_flash = new BoardFlash(form);

    QAction* show = toolsMenuGroup(form)->addAction(tr("Problems"));
    show->setObjectName(QStringLiteral("ToolsProblems"));
    connect(show, &QAction::triggered, this, [this] {
        this->show();
        raise();
    });
}

ProblemsWindow::~ProblemsWindow() {
    m_form.simulator().setDiagnosisSink(nullptr);
    m_form.simulator().setProblemsSink(nullptr);
}

void ProblemsWindow::diagnosis(const Diagnosis& d) {
    if (auto* status = m_form.findChild<QStatusBar*>(QStringLiteral("StatusBar")))
        status->showMessage(QString::fromLatin1(d.text.c_str()));
}

void ProblemsWindow::problemsChanged(const ProblemList& list) {
    // Keeps its own copy so that list row i and m_problems.problems[i] always name the same entry
    // for activate.
    m_problems = list;
    m_list->clear();
    for (const Problem& p : m_problems.problems) {
        const Diagnosis& d = p.diagnosis;
        m_list->addItem(QString::fromLatin1(p.beforeEdit ? kBeforeEditMark : "") +
                        QString::fromLatin1(d.message.c_str()) + QStringLiteral("  ") +
                        QString::fromLatin1(d.text.c_str()));
    }
}

void ProblemsWindow::activate(int index) {
    // Any out-of-range index does nothing, including the -1 that QListWidget::row gives for an
    // item not in the list.
    if (index < 0 || index >= static_cast<int>(m_problems.problems.size())) return;
    m_list->setCurrentRow(index);
    const Diagnosis& d = m_problems.problems[static_cast<std::size_t>(index)].diagnosis;

    // The place as the board is now: the chip, if its slot still holds one,
    // and the net its contact belongs to (the contact alone when unwired).
    const BoardSimulation& board = m_nets.of(m_form.boardSimulation());
    QRect chip;
    if (d.chip >= 0 && d.chip < board.board().chipCount()) {
        const PlacedChip& c = board.board().chips[static_cast<std::size_t>(d.chip)];
        // The pin count is raised to at least 1, so a kind reporting no pins still yields a chip
        // body box.
        const geometry::Box b = geometry::chipBody(c.column, std::max(pinsPerSide(c.kind), 1));
        // The box's right and bottom are exclusive while a two-point QRect is inclusive, hence the
        // -1: a box from left 10 to right 20 becomes a QRect 10 pixels wide.
        chip = QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1));
    }
    std::vector<GridPoint> points;
    if (onGrid(d.point)) {
        const int net = board.netOfPoint(d.point);
        points = net == kNoNet ? std::vector<GridPoint>{d.point} : board.nets().points(net);
    } else if (d.net != kNoNet && &board == &m_form.boardSimulation()) {
        points = board.nets().points(d.net);
    }
    // Nothing is flashed when neither a chip nor any points were found.
    if (!chip.isEmpty() || !points.empty()) m_flash->flash(chip, std::move(points));

    auto* editor = m_form.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
    // A negative row means the problem has no program row; the editor is found by object name and
    // may be absent.
    if (d.row < 0 || editor == nullptr) return;
    const QTextBlock block = editor->document()->findBlockByNumber(d.row);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // The anchor stays at the block's start, so the whole row ends up selected.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

} // namespace velkor
