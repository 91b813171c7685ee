#include "app/qt_program_editor.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace velkor {

int colorNumber(const QColor& color) {
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

QColor colorFromNumber(int number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QtProgramEditor::QtProgramEditor(QTextEdit& edit) : m_edit(edit) {
    setSelectionVisible(true);
}

int QtProgramEditor::rowCount() const {
    const QTextDocument& document = *m_edit.document();
    return document.isEmpty() ? 0 : document.blockCount();
}

std::string QtProgramEditor::rowText(int row) const {
    const QTextBlock block = m_edit.document()->findBlockByNumber(row);
    if (!block.isValid()) return {};
    // toLatin1 turns every character outside Latin-1 into '?'.
    return block.text().toLatin1().toStdString();
}

int QtProgramEditor::qtPosition(int coreOffset) const {
    // Row r starts at Qt position p and core offset p + r, and both grow with r,
    // so the row of a core offset is found by binary search over the rows; the
    // document finds a row by number in logarithmic time.
    const QTextDocument& document = *m_edit.document();
    const auto coreStart = [&](int row) {
        return document.findBlockByNumber(row).position() + row;
    };
    int low = 0;
    int high = document.blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (coreStart(middle) <= coreOffset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    const QTextBlock block = document.findBlockByNumber(low);
    const int length = block.length() - 1; // without the paragraph separator
    const int inRow = coreOffset - (block.position() + low);
    if (inRow <= length) return block.position() + std::max(0, inRow);
    if (!block.next().isValid()) return block.position() + length;
    // The two characters of the line break: the start of the next row.
    return block.next().position();
}

int QtProgramEditor::coreOffset(int qtPosition) const {
    // Every row before the position's row adds one character to its offset.
    const QTextBlock block = m_edit.document()->findBlock(qtPosition);
    if (!block.isValid()) {
        const QTextBlock last = m_edit.document()->lastBlock();
        return last.position() + last.length() - 1 + last.blockNumber();
    }
    return qtPosition + block.blockNumber();
}

void QtProgramEditor::select(int start, int length) {
    QTextCursor cursor = m_edit.textCursor();
    cursor.setPosition(qtPosition(start));
    cursor.setPosition(qtPosition(start + std::max(0, length)), QTextCursor::KeepAnchor);
    m_edit.setTextCursor(cursor);
}

int QtProgramEditor::selectionStart() const {
    return coreOffset(m_edit.textCursor().selectionStart());
}

void QtProgramEditor::setSelectionVisible(bool visible) {
    // Qt paints the selection of an unfocused editor in the inactive colours; the
    // highlighted row must stay visible while the user works elsewhere.
    QPalette palette = m_edit.palette();
    if (visible) {
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         palette.brush(QPalette::Active, QPalette::Highlight));
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                         palette.brush(QPalette::Active, QPalette::HighlightedText));
    } else {
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         palette.brush(QPalette::Inactive, QPalette::Base));
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                         palette.brush(QPalette::Inactive, QPalette::Text));
    }
    m_edit.setPalette(palette);
}

int QtProgramEditor::selectionColor() const {
    QTextCursor cursor = m_edit.textCursor();
    const int position = cursor.selectionStart();
    cursor.clearSelection();
    // charFormat() reads the character before the cursor, except at the start of
    // a block, where it reads the one after.
    const QTextBlock block = m_edit.document()->findBlock(position);
    const bool atBlockStart = block.isValid() && position == block.position();
    const bool atBlockEnd = block.isValid() && position == block.position() + block.length() - 1;
    cursor.setPosition(atBlockStart || atBlockEnd ? position : position + 1);
    const QBrush foreground = cursor.charFormat().foreground();
    return foreground.style() == Qt::NoBrush ? kColorBlack : colorNumber(foreground.color());
}

template <typename Change> void QtProgramEditor::changeSelectionFormat(Change change) {
    const bool wasModified = modified();
    QTextCursor cursor = m_edit.textCursor();
    QTextCharFormat format;
    change(format);
    cursor.mergeCharFormat(format);
    m_edit.document()->setModified(wasModified);
}

void QtProgramEditor::setSelectionColor(int color) {
    changeSelectionFormat(
        [&](QTextCharFormat& format) { format.setForeground(colorFromNumber(color)); });
}

void QtProgramEditor::setSelectionBold(bool bold) {
    changeSelectionFormat(
        [&](QTextCharFormat& format) { format.setFontWeight(bold ? QFont::Bold : QFont::Normal); });
}

void QtProgramEditor::setDefaultColor(int color) {
    const bool wasModified = modified();
    m_edit.setTextColor(colorFromNumber(color));
    m_edit.document()->setModified(wasModified);
}

bool QtProgramEditor::modified() const {
    return m_edit.document()->isModified();
}

void QtProgramEditor::setModified(bool modified) {
    m_edit.document()->setModified(modified);
}

void QtProgramEditor::setReadOnly(bool readOnly) {
    m_edit.setReadOnly(readOnly);
    // A read-only QTextEdit hides its caret and stops taking keys; the
    // selection (the highlighted row) stays.
    m_edit.setTextInteractionFlags(readOnly
                                       ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::TextEditorInteraction);
}

void QtProgramEditor::setFocus() {
    m_edit.setFocus(Qt::OtherFocusReason);
}

QStringList QtProgramEditor::lines() const {
    QStringList result;
    if (m_edit.document()->isEmpty()) return result;
    for (QTextBlock block = m_edit.document()->begin(); block.isValid(); block = block.next()) {
        result.append(block.text());
    }
    return result;
}

void QtProgramEditor::setLines(const QStringList& lines) {
    m_edit.setPlainText(lines.join(u'\n'));
}

void QtProgramEditor::resetTextColor() {
    const bool wasModified = modified();
    QTextCursor cursor(m_edit.document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QColor(Qt::black));
    cursor.mergeCharFormat(format);
    cursor.setPosition(0);
    m_edit.setTextCursor(cursor);
    m_edit.setTextColor(QColor(Qt::black));
    m_edit.document()->setModified(wasModified);
}

} // namespace velkor
