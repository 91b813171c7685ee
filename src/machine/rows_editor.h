#pragma once

#include "machine/program_editor.h"

#include <string>
#include <utility>
#include <vector>

namespace velkor {

/// A program editor that only holds rows of text and a caret, for runs without
/// a window (the headless runner, benchmarks): every character reads back
/// black and bold or read-only states are not shown. A row outside the
/// program reads as empty.
class RowsEditor : public ProgramEditor {
  public:
    explicit RowsEditor(std::vector<std::string> rows = {}) : m_rows(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string rowText(int row) const override {
        return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)] : "";
    }
    void select(int start, int) override { m_caret = start; }
    int selectionStart() const override { return m_caret; }
    void setSelectionVisible(bool) override {}
    int selectionColor() const override { return kColorBlack; }
    void setSelectionColor(int) override {}
    void setSelectionBold(bool) override {}
    void setDefaultColor(int) override {}
    bool modified() const override { return false; }
    void setModified(bool) override {}
    void setReadOnly(bool) override {}
    void setFocus() override {}
    void undo() override {}
    void redo() override {}

  private:
    std::vector<std::string> m_rows;
    int m_caret = 0;
};

} // namespace velkor
