#pragma once

#include <QDialog>

class QTableWidget;

namespace velkor {

/// A non-modal window listing every instruction and directive of the
/// assembly language: mnemonic, operand, flags written and what it does, read
/// from the core's instruction table.
class InstructionSetWindow : public QDialog {
    Q_OBJECT
  public:
    explicit InstructionSetWindow(QWidget* parent = nullptr);

    /// The table of instructions (a row per mnemonic the assembler accepts).
    QTableWidget& table() { return *m_table; }

  private:
    QTableWidget* m_table = nullptr;
};

} // namespace velkor
