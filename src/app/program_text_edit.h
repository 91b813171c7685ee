#pragma once

#include <QPlainTextEdit>

namespace velkor {

/// The widget of the program editor: a QPlainTextEdit, whose layout lays out
/// each row on its own and only when it is shown, so colouring or bolding one
/// row of a long program costs that row alone. The text area keeps a margin
/// from the editor's left and right edges, and row numbers can be shown in a
/// gutter left of it. Margins and gutter are strips of the widget beside its
/// viewport: they are never part of the document, its formats or its history.
class ProgramTextEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit ProgramTextEdit(QWidget* parent = nullptr);
    ~ProgramTextEdit() override;

    /// Keeps the text `left` pixels right of the gutter and `right` pixels
    /// left of the vertical scroll bar; rows start at the top. Does nothing
    /// when the margins are already these.
    void setTextMargins(int left, int right);
    int leftTextMargin() const { return m_leftMargin; }
    int rightTextMargin() const { return m_rightMargin; }

    /// Shows or hides the row numbers (counted from 1) left of the text.
    void setRowNumbersVisible(bool visible);
    bool rowNumbersVisible() const { return m_rowNumbers; }
    /// Width of the row number gutter; 0 while it is hidden.
    int gutterWidth() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class Strip;

    // Sets the viewport margins for the gutter and text margins and puts the
    // strips beside the viewport.
    void placeStrips();
    // Paints the left strip: the row numbers of the rows in view, then the margin.
    void paintLeftStrip(QWidget& strip, const QRect& area);

    Strip* m_left = nullptr;  ///< gutter and left margin
    Strip* m_right = nullptr; ///< right margin
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    bool m_rowNumbers = false;
};

} // namespace velkor
