/*
 * Builds a non-modal dialog that shows a wrapped legend of the operand notation above a read-only,
 * four-column table of mnemonics, operand forms, flags and effects. The constructor fills the
 * table once from the core's kMnemonics array and the operandSyntax of each entry's form, and
 * table() hands it out.
 */
#include "app/instruction_set_window.h"

#include "machine/instruction_set.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velkor {

namespace {

// The core's strings are read byte by byte as Latin-1, with the length passed explicitly, so a
// view need not end in a null character.
QString text(std::string_view view) {
    return QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size()));
}

} // namespace

InstructionSetWindow::InstructionSetWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InstructionSetWindow"));
    setWindowTitle(tr("Instruction set"));
    setModal(false);

    auto* legend = new QLabel(
        tr("R, R1, R2: A B C D    P: M (memory pointer) or S (stack pointer)    "
           "X: A B C D F M    imm8: 0..255 or 'c'    imm16, addr16: 0..65535\n"
           "Numbers: decimal, 0x hexadecimal, a leading 0 octal. Flags: Z and CY written "
           "by the instruction; every other instruction leaves them alone."),
        this);
    legend->setWordWrap(true);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("InstructionTable"));
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({tr("Mnemonic"), tr("Operand"), tr("Flags"), tr("Effect")});
    // Cells cannot be edited, and a click selects the whole row.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // NIC stands in the table but is no instruction of the language.
    for (int op = 1; op < kMnemonicCount; ++op) {
        const MnemonicInfo& info = kMnemonics[static_cast<std::size_t>(op)];
        // Rows are appended in table order, so row 0 holds entry 1 and row r holds entry r + 1.
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(text(info.name)));
        m_table->setItem(row, 1, new QTableWidgetItem(text(operandSyntax(info.form))));
        m_table->setItem(row, 2, new QTableWidgetItem(text(info.flags)));
        m_table->setItem(row, 3, new QTableWidgetItem(text(info.summary)));
    }
    // Columns are first sized to their contents, and then the last column (the effect) is
    // stretched over whatever width is left.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(legend);
    layout->addWidget(m_table);
    resize(760, 560);
}

} // namespace velkor
