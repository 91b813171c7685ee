#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace velkor {

/// Colours the assembly source as the user reads it: label definitions,
/// mnemonics, registers, numbers and character literals, label references and
/// comments. The colours are display formats of the highlighter, not the
/// document's own character formats, so the colours that mark breakpoint and
/// error rows (and that Syntax reads back) are untouched; a row whose text
/// carries such a colour is left as it is, so those rows keep their look.
class SyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit SyntaxHighlighter(QTextDocument* document);

    /// Turns the colouring on or off (the text is recoloured at once).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    /// The formats, for tests and for a legend.
    struct Formats {
        QTextCharFormat label, mnemonic, reg, number, reference, comment;
    };
    const Formats& formats() const { return m_formats; }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    /// Colours every row again; the document's modified flag stays as it was.
    void recolour();
    void highlightOperand(const QString& text, int start, int length, int opcode);

    Formats m_formats;
    bool m_enabled = true;
};

} // namespace velkor
