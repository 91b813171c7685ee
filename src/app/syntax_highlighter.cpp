#include "app/syntax_highlighter.h"

#include "machine/instruction_set.h"

#include <QTextBlock>
#include <QTextDocument>

namespace velkor {

namespace {

QTextCharFormat colour(QColor c) {
    QTextCharFormat f;
    f.setForeground(c);
    return f;
}

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t';
}

// Whether a row's own text is coloured (a breakpoint or an error row): such a
// row keeps its colour instead of the syntax colours.
bool hasOwnColour(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().color() != Qt::black)
            return true;
    }
    return false;
}

bool isNumberStart(QChar c) {
    return c.isDigit() || c == u'+' || c == u'-' || c == u'\'';
}

} // namespace

SyntaxHighlighter::SyntaxHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    m_formats.label = colour(QColor(0, 110, 110));
    m_formats.mnemonic = colour(QColor(0, 0, 170));
    m_formats.reg = colour(QColor(130, 0, 130));
    m_formats.number = colour(QColor(170, 85, 0));
    m_formats.reference = colour(QColor(0, 110, 110));
    m_formats.comment = colour(QColor(0, 128, 0));
    // Coloured now rather than by the queued first pass, which would mark the
    // program changed behind recolour()'s back.
    recolour();
}

void SyntaxHighlighter::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    recolour();
}

// The editor's document keeps no undo history (the editor keeps its own), and
// a document without one counts every finished edit block as a change, a pass
// that only sets display formats included: the flag is put back afterwards.
void SyntaxHighlighter::recolour() {
    QTextDocument* doc = document();
    if (doc == nullptr) return;
    const bool modified = doc->isModified();
    rehighlight();
    doc->setModified(modified);
}

void SyntaxHighlighter::highlightBlock(const QString& text) {
    if (!m_enabled || hasOwnColour(currentBlock())) return;
    const int comment = static_cast<int>(text.indexOf(u';'));
    const int end = comment < 0 ? static_cast<int>(text.size()) : comment;
    if (comment >= 0)
        setFormat(comment, static_cast<int>(text.size()) - comment, m_formats.comment);

    // Tokens before the comment: label definitions, then a mnemonic and its operand.
    int i = 0;
    bool mnemonicSeen = false;
    int opcode = -1;
    while (i < end) {
        while (i < end && isSpace(text[i]))
            ++i;
        const int start = i;
        while (i < end && !isSpace(text[i]))
            ++i;
        const int length = i - start;
        if (length == 0) break;
        const QString token = text.mid(start, length);
        if (!mnemonicSeen && token.endsWith(u':')) {
            setFormat(start, length, m_formats.label);
        } else if (!mnemonicSeen) {
            mnemonicSeen = true;
            if (const auto op = findMnemonic(token.toLatin1().toStdString())) {
                opcode = *op;
                setFormat(start, length, m_formats.mnemonic);
            }
        } else {
            if (opcode >= 0) highlightOperand(text, start, length, opcode);
            break; // one operand token; anything after it is an error Syntax reports
        }
    }
}

void SyntaxHighlighter::highlightOperand(const QString& text, int start, int length, int opcode) {
    const OperandForm form = kMnemonics[static_cast<std::size_t>(opcode)].form;
    if (form == OperandForm::LabelRef) {
        setFormat(start, length, m_formats.reference);
        return;
    }
    if (form == OperandForm::ServiceName) {
        setFormat(start, length, m_formats.mnemonic);
        return;
    }
    // The parts between commas: a lone letter is a register, else a number.
    int part = start;
    const int end = start + length;
    while (part < end) {
        int next = part;
        // A character literal may hold a comma: 'x' is one part.
        if (text[part] == u'\'' && part + 2 < end && text[part + 2] == u'\'') next = part + 3;
        while (next < end && text[next] != u',')
            ++next;
        const int size = next - part;
        if (size == 1 && text[part].isLetter())
            setFormat(part, 1, m_formats.reg);
        else if (size > 0 && isNumberStart(text[part]))
            setFormat(part, size, m_formats.number);
        part = next + 1;
    }
}

} // namespace velkor
