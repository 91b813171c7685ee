#pragma once

#include "machine/program_editor.h"

#include <QColor>
#include <QStringList>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QPlainTextEdit;

namespace velkor {

/// Colour number (red + 256 * green + 65536 * blue) of a QColor, and back.
int colorNumber(const QColor& color);
QColor colorFromNumber(int number);

/// The program editor on a QPlainTextEdit holding plain text with per-character colour
/// and bold. The core counts every line break as two characters (CR LF); Qt
/// counts one, so offsets are converted row by row: row r starts at the core
/// offset sum(len + 2) of the rows before it and at the Qt position sum(len + 1).
/// Row texts reach the core as Latin-1; other characters read as '?'.
///
/// The colours and bold the core sets (breakpoints, the current row, error
/// marks) show run state; they are no edits and never reach the undo history.
/// So the editor's own document keeps no history: a plain copy of the text
/// follows every text change and its history is the one Undo and Redo replay.
///
/// While the selection is hidden (an assembly reading the colour of each code
/// row) a selection is only noted; the editor shows it when the selection
/// becomes visible again or before anything else acts on the editor.
class QtProgramEditor : public ProgramEditor {
  public:
    explicit QtProgramEditor(QPlainTextEdit& edit);
    ~QtProgramEditor() override;

    int rowCount() const override;
    std::string rowText(int row) const override;
    void select(int start, int length) override;
    int selectionStart() const override;
    void setSelectionVisible(bool visible) override;
    int selectionColor() const override;
    void setSelectionColor(int color) override;
    void setSelectionBold(bool bold) override;
    void setDefaultColor(int color) override;
    bool modified() const override;
    void setModified(bool modified) override;
    void setReadOnly(bool readOnly) override;
    void setFocus() override;

    /// Qt cursor position of a core offset; offsets past the end give the end,
    /// the second character of a line break gives the start of the next row.
    int qtPosition(int coreOffset) const;
    /// Core offset of a Qt cursor position.
    int coreOffset(int qtPosition) const;

    /// The rows as shown (the empty text has none).
    QStringList lines() const;
    /// Replaces the whole text by these rows, in the default colour, not bold;
    /// the undo history starts afresh.
    void setLines(const QStringList& lines);
    void undo() override;
    void redo() override;
    /// Who takes the undo and redo keys typed into the editor (`redo` true
    /// for the redo keys); the editor's own history until set.
    void setUndoKeyHandler(std::function<void(bool redo)> handler);
    /// Colours the whole text black, puts the caret at the start with nothing
    /// selected and makes black the colour of new text.
    void resetTextColor();

  private:
    struct HiddenSelection {
        int from; ///< Qt position of the anchor
        int to;   ///< Qt position of the caret
    };
    // Puts the editor's selection from `from` to `to` (Qt positions).
    void showSelection(int from, int to);
    // Shows the selection noted while hidden, if any.
    void showHiddenSelection();
    // Qt position of the selection's start, also of a hidden one.
    int selectionQtStart() const;
    // Applies a character format to the selection without touching the modified flag.
    template <typename Change> void changeSelectionFormat(Change change);
    // Brings the copy up to a change of the editor's text; format changes
    // leave the copy alone.
    void followChange(int position, int removed, int added);
    // Makes the copy equal to the editor's text, with an empty history.
    void restartHistory();
    // Undoes or redoes one step of the copy and applies it to the editor.
    void replay(bool undo);
    void showContextMenu(const QPoint& position);

    QPlainTextEdit& m_edit;
    QTextDocument m_history;        ///< plain copy of the text; its history is the editor's
    bool m_ownChange = false;       ///< the editor is changed by this class: not followed
    bool m_selectionVisible = true; ///< as the core last set it
    bool m_movingCaret = false;     ///< the caret is moved by this class
    std::optional<HiddenSelection> m_hiddenSelection; ///< noted while the selection is hidden
    std::unique_ptr<QObject> m_undoKeys; ///< takes the undo and redo keys of the editor (UndoKeys)
};

} // namespace velkor
