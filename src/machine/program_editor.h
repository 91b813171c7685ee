#pragma once

#include <string>

namespace velkor {

/// Colour numbers are red + 256 * green + 65536 * blue.
inline constexpr int kColorBlack = 0;
/// The red that marks a breakpoint row.
inline constexpr int kColorRed = 255;

/// The program editor as the core sees it. Offsets address the whole text with
/// every line break counted as two characters and a row's characters counted in
/// the editor's own units (UTF-16 code units, see editorLength); rows are
/// counted from 0.
class ProgramEditor {
  public:
    virtual ~ProgramEditor() = default;

    /// Number of rows of the text.
    virtual int rowCount() const = 0;
    /// Text of one row in UTF-8, without its line break. What the row means to
    /// the assembler is read through assemblerRow.
    virtual std::string rowText(int row) const = 0;
    /// Selects `length` characters from offset `start` (the caret ends at the end).
    virtual void select(int start, int length) = 0;
    /// Offset of the selection's start (the caret when nothing is selected).
    virtual int selectionStart() const = 0;
    /// Shows or hides the selection while the editor does not have the focus.
    virtual void setSelectionVisible(bool visible) = 0;
    /// Colour number of the text at the selection's start.
    virtual int selectionColor() const = 0;
    /// Sets the text colour of the selection.
    virtual void setSelectionColor(int color) = 0;
    /// Sets or clears bold on the selection.
    virtual void setSelectionBold(bool bold) = 0;
    /// Sets the colour that newly typed text takes.
    virtual void setDefaultColor(int color) = 0;
    /// The modified flag of the text.
    virtual bool modified() const = 0;
    /// Sets the modified flag.
    virtual void setModified(bool modified) = 0;
    /// Makes the text read-only or editable.
    virtual void setReadOnly(bool readOnly) = 0;
    /// Gives the editor the input focus.
    virtual void setFocus() = 0;
    /// Undoes the last edit of the text; nothing while the text is read-only.
    virtual void undo() = 0;
    /// Applies the last undone edit again; nothing while the text is read-only.
    virtual void redo() = 0;
};

} // namespace velkor
