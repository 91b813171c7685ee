#pragma once

#include "machine/program_editor.h"
#include "machine/program_text.h"

#include <string>
#include <utility>
#include <vector>

namespace velkor::testing {

/// A ProgramEditor over a list of UTF-8 rows. Each row has one colour (that of
/// its text); offsets count a row in editor units (editorLength) and every line
/// break as two characters, like the real editors. Selections, focus and flags are recorded for the
/// test to inspect.
class FakeProgramEditor : public ProgramEditor {
  public:
    struct Selection {
        int start;
        int length;
        bool operator==(const Selection&) const = default;
    };

    std::vector<std::string> rows;       ///< the text, one entry per row
    std::vector<int> rowColors;          ///< colour per row; missing entries are black
    std::vector<int> rowBold;            ///< 1 where setSelectionBold(true) reached the row
    std::vector<Selection> selections;   ///< every select() call, in order
    Selection selection{0, 0};           ///< the current selection
    bool selectionVisible = true;        ///< last setSelectionVisible value
    std::vector<bool> visibilityChanges; ///< every setSelectionVisible value, in order
    int focusCalls = 0;                  ///< setFocus calls
    int defaultColor = kColorBlack;      ///< last setDefaultColor value
    bool isModified = false;             ///< the modified flag
    bool readOnly = false;               ///< last setReadOnly value
    int undoCalls = 0;                   ///< undo calls
    int redoCalls = 0;                   ///< redo calls

    FakeProgramEditor() = default;
    explicit FakeProgramEditor(std::vector<std::string> text) : rows(std::move(text)) {}

    /// Marks a row with a colour (e.g. kColorRed for a breakpoint).
    void colorRow(int row, int color) {
        if (rowColors.size() <= static_cast<std::size_t>(row))
            rowColors.resize(static_cast<std::size_t>(row) + 1, kColorBlack);
        rowColors[static_cast<std::size_t>(row)] = color;
    }

    /// Offset at which a row starts (line break = two characters).
    int rowStart(int row) const {
        int offset = 0;
        for (int r = 0; r < row; ++r)
            offset += editorLength(rows[static_cast<std::size_t>(r)]) + 2;
        return offset;
    }

    /// Row that holds an offset (an offset on a line break belongs to the row it ends);
    /// -1 beyond the text.
    int rowAt(int offset) const {
        int start = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int end = start + editorLength(rows[r]) + 2;
            if (offset < end) return static_cast<int>(r);
            start = end;
        }
        return -1;
    }

    int rowCount() const override { return static_cast<int>(rows.size()); }
    std::string rowText(int row) const override { return rows.at(static_cast<std::size_t>(row)); }
    void select(int start, int length) override {
        selection = {start, length};
        selections.push_back(selection);
    }
    int selectionStart() const override { return selection.start; }
    void setSelectionVisible(bool visible) override {
        selectionVisible = visible;
        visibilityChanges.push_back(visible);
    }
    int selectionColor() const override {
        const int r = rowAt(selection.start);
        if (r < 0 || static_cast<std::size_t>(r) >= rowColors.size()) return kColorBlack;
        return rowColors[static_cast<std::size_t>(r)];
    }
    void setSelectionColor(int color) override {
        forSelectedRows([&](int r) { colorRow(r, color); });
    }
    void setSelectionBold(bool bold) override {
        forSelectedRows([&](int r) {
            if (rowBold.size() <= static_cast<std::size_t>(r))
                rowBold.resize(static_cast<std::size_t>(r) + 1, 0);
            rowBold[static_cast<std::size_t>(r)] = bold ? 1 : 0;
        });
    }
    void setDefaultColor(int color) override { defaultColor = color; }
    bool modified() const override { return isModified; }
    void setModified(bool m) override { isModified = m; }
    void setReadOnly(bool ro) override { readOnly = ro; }
    void setFocus() override { ++focusCalls; }
    void undo() override { ++undoCalls; }
    void redo() override { ++redoCalls; }

  private:
    // Calls f for every row the selection touches (the caret's row when empty).
    template <typename F> void forSelectedRows(F f) {
        const int first = rowAt(selection.start);
        if (first < 0) return;
        const int last =
            selection.length > 0 ? rowAt(selection.start + selection.length - 1) : first;
        for (int r = first; r <= (last < 0 ? rowCount() - 1 : last); ++r)
            f(r);
    }
};

} // namespace velkor::testing
