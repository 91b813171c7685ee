#pragma once

// What the benchmarks put in place of the window: a host that needs no person
// and an editor that only holds rows.

#include "board/drawing_surface.h"
#include "machine/host.h"
#include "machine/program_editor.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace velkor::bench {

/// A host for runs that must show no message: a message box means the measured
/// work went wrong, so it is printed and the benchmark stops.
class QuietHost : public Host {
  public:
    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon,
                             MessageButtons) override {
        std::cerr << "unexpected message: " << caption << ": " << text << "\n";
        std::abort();
    }
    void setCommandEnabled(CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    void clearDisplay() override {}
    void writeDisplay(int, int, const std::string&) override {}
    void processEvents() override {}
    void waitForEvents(int) override {}
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}
};

/// A program editor that holds rows of text and a caret, and ignores colours.
class RowsEditor : public ProgramEditor {
  public:
    std::vector<std::string> rows;

    explicit RowsEditor(std::vector<std::string> text = {}) : rows(std::move(text)) {}
    int rowCount() const override { return static_cast<int>(rows.size()); }
    std::string rowText(int row) const override { return rows[static_cast<std::size_t>(row)]; }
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

  private:
    int m_caret = 0;
};

/// A drawing surface that paints nothing (the board editor still keeps its
/// lamp and display states, as in velkor-run).
class NullSurface : public DrawingSurface {
  public:
    void setPenColor(int) override {}
    void setPenWidth(int) override {}
    void setPenMode(PenMode) override {}
    void setBrushColor(int) override {}
    void setFontName(const std::string&) override {}
    void setFontSize(int) override {}
    void setFontColor(int) override {}
    void rectangle(int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void arc(int, int, int, int, int, int, int, int) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void textOut(int, int, const std::string&) override {}
    void invalidate() override {}
};

} // namespace velkor::bench
