#include "app/qt_program_editor.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace velkor {
namespace {

// Position just before the document's last paragraph separator.
int textEnd(const QTextDocument& document) {
    return document.characterCount() - 1;
}

QTextCursor rangeCursor(QTextDocument& document, int from, int to) {
    QTextCursor cursor(&document);
    cursor.setPosition(std::clamp(from, 0, textEnd(document)));
    cursor.setPosition(std::clamp(to, 0, textEnd(document)), QTextCursor::KeepAnchor);
    return cursor;
}

// The undo and redo keys of an editable editor go to the handler (the editor's
// own history unless the window routes them elsewhere); a read-only editor
// passes them on as every other key.
class UndoKeys : public QObject {
  public:
    UndoKeys(QtProgramEditor& editor, QPlainTextEdit& edit) : m_editor(editor), m_edit(edit) {}

    std::function<void(bool redo)> handler;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_edit || event->type() != QEvent::KeyPress || m_edit.isReadOnly()) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            handle(false);
        } else if (key->matches(QKeySequence::Redo)) {
            handle(true);
        } else {
            return false;
        }
        return true;
    }

  private:
    void handle(bool redo) {
        if (handler)
            handler(redo);
        else if (redo)
            m_editor.redo();
        else
            m_editor.undo();
    }

    QtProgramEditor& m_editor;
    QPlainTextEdit& m_edit;
};

} // namespace

int colorNumber(const QColor& color) {
    return color.red() + 256 * color.green() + 65536 * color.blue();
}

QColor colorFromNumber(int number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QtProgramEditor::QtProgramEditor(QPlainTextEdit& edit)
    : m_edit(edit), m_undoKeys(std::make_unique<UndoKeys>(*this, edit)) {
    setSelectionVisible(true);
    QTextDocument& document = *m_edit.document();
    document.setUndoRedoEnabled(false);
    // Rows run left to right; told so, the layout need not scan a row's text
    // to find its direction.
    QTextOption option = document.defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document.setDefaultTextOption(option);
    restartHistory();
    QObject::connect(
        &document, &QTextDocument::contentsChange, &m_history,
        [this](int position, int removed, int added) { followChange(position, removed, added); });
    // A caret moved in the editor itself (a click, a key) replaces a noted one.
    QObject::connect(&m_edit, &QPlainTextEdit::cursorPositionChanged, &m_history, [this] {
        if (!m_movingCaret) m_hiddenSelection.reset();
    });
    m_edit.installEventFilter(m_undoKeys.get());
    m_edit.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&m_edit, &QWidget::customContextMenuRequested, &m_history,
                     [this](const QPoint& position) { showContextMenu(position); });
}

QtProgramEditor::~QtProgramEditor() = default;

void QtProgramEditor::setUndoKeyHandler(std::function<void(bool redo)> handler) {
    static_cast<UndoKeys*>(m_undoKeys.get())->handler = std::move(handler);
}

int QtProgramEditor::rowCount() const {
    const QTextDocument& document = *m_edit.document();
    return document.isEmpty() ? 0 : document.blockCount();
}

std::string QtProgramEditor::rowText(int row) const {
    const QTextBlock block = m_edit.document()->findBlockByNumber(row);
    if (!block.isValid()) return {};
    return block.text().toStdString();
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
    const int from = qtPosition(start);
    const int to = length > 0 ? qtPosition(start + length) : from;
    if (!m_selectionVisible) {
        // An assembly hides the selection and moves it to the start of every
        // code row to read its colour: placing the editor's caret there would
        // lay out every row. The selection waits here until it shows again.
        m_hiddenSelection = {from, to};
        return;
    }
    m_hiddenSelection.reset();
    showSelection(from, to);
}

void QtProgramEditor::showSelection(int from, int to) {
    m_movingCaret = true;
    QTextCursor cursor = m_edit.textCursor();
    cursor.setPosition(std::clamp(from, 0, textEnd(*m_edit.document())));
    m_edit.setTextCursor(cursor);
    if (to != from) {
        // The editor scrolls to show the caret, which ends at the selection's
        // end: a long row would slide sideways and hide its start (labels, the
        // start of the highlighted row). The start, shown first, keeps its place.
        QScrollBar& sideways = *m_edit.horizontalScrollBar();
        const int startInView = sideways.value();
        cursor.setPosition(std::clamp(to, 0, textEnd(*m_edit.document())), QTextCursor::KeepAnchor);
        m_edit.setTextCursor(cursor);
        sideways.setValue(startInView);
    }
    m_movingCaret = false;
}

void QtProgramEditor::showHiddenSelection() {
    if (!m_hiddenSelection) return;
    const HiddenSelection selection = *m_hiddenSelection;
    m_hiddenSelection.reset();
    showSelection(selection.from, selection.to);
}

int QtProgramEditor::selectionStart() const {
    return coreOffset(selectionQtStart());
}

int QtProgramEditor::selectionQtStart() const {
    return m_hiddenSelection ? m_hiddenSelection->from : m_edit.textCursor().selectionStart();
}

void QtProgramEditor::setSelectionVisible(bool visible) {
    m_selectionVisible = visible;
    if (visible) showHiddenSelection();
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
    // The colour of the character after the selection's start, or of the
    // row's last character at its end. Read from the row's fragments, which
    // unlike a cursor need no layout of the row.
    const int position = selectionQtStart();
    const QTextBlock block = m_edit.document()->findBlock(position);
    if (!block.isValid()) return kColorBlack;
    const int end = block.position() + block.length() - 1;
    const int character = position == end && position > block.position() ? position - 1 : position;
    QTextCharFormat format = block.charFormat();
    if (character < end) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (character < fragment.position() + fragment.length()) {
                format = fragment.charFormat();
                break;
            }
        }
    }
    const QBrush foreground = format.foreground();
    return foreground.style() == Qt::NoBrush ? kColorBlack : colorNumber(foreground.color());
}

template <typename Change> void QtProgramEditor::changeSelectionFormat(Change change) {
    showHiddenSelection();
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
    showHiddenSelection();
    const bool wasModified = modified();
    QTextCharFormat format;
    format.setForeground(colorFromNumber(color));
    m_edit.mergeCurrentCharFormat(format);
    m_edit.document()->setModified(wasModified);
}

bool QtProgramEditor::modified() const {
    return m_edit.document()->isModified();
}

void QtProgramEditor::setModified(bool modified) {
    m_edit.document()->setModified(modified);
    // Undoing back to this state clears the flag again, as it does after a save.
    m_history.setModified(modified);
}

void QtProgramEditor::setReadOnly(bool readOnly) {
    m_edit.setReadOnly(readOnly);
    // A read-only QPlainTextEdit hides its caret and stops taking keys; the
    // selection (the highlighted row) stays.
    m_edit.setTextInteractionFlags(readOnly
                                       ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::TextEditorInteraction);
}

void QtProgramEditor::setFocus() {
    showHiddenSelection();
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
    m_hiddenSelection.reset();
    m_ownChange = true;
    m_edit.setPlainText(lines.join(u'\n'));
    m_ownChange = false;
    restartHistory();
}

void QtProgramEditor::followChange(int position, int removed, int added) {
    if (m_ownChange) return;
    QTextDocument& shown = *m_edit.document();
    // The ranges may reach over the last paragraph separator, which no cursor
    // can select: both are cut at the end of the text.
    const QString inserted = rangeCursor(shown, position, position + added).selectedText();
    QTextCursor cursor = rangeCursor(m_history, position, position + removed);
    if (cursor.selectedText() == inserted) return; // only the format changed
    if (inserted.isEmpty() && cursor.selectionEnd() - cursor.selectionStart() == 1) {
        // Backspace or Delete: one step with the keys pressed before, as in
        // the editor's own history.
        cursor.setPosition(cursor.selectionStart());
        cursor.deleteChar();
    } else if (inserted.isEmpty()) {
        cursor.removeSelectedText();
    } else if (!cursor.hasSelection() && inserted == QChar(QChar::ParagraphSeparator)) {
        // Enter: a new row, one history step like the editor's own.
        cursor.insertBlock();
    } else {
        cursor.insertText(inserted);
    }
    // A text set without telling (a change the document did not report)
    // leaves the copy out of step: it starts afresh from the text shown.
    if (textEnd(m_history) != textEnd(shown)) restartHistory();
}

void QtProgramEditor::restartHistory() {
    m_history.setPlainText(m_edit.document()->toRawText());
    m_history.clearUndoRedoStacks();
    m_history.setModified(m_edit.document()->isModified());
}

void QtProgramEditor::undo() {
    replay(true);
}

void QtProgramEditor::redo() {
    replay(false);
}

void QtProgramEditor::replay(bool undo) {
    if (m_edit.isReadOnly()) return;
    showHiddenSelection();
    if (!(undo ? m_history.isUndoAvailable() : m_history.isRedoAvailable())) return;
    if (undo) {
        m_history.undo();
    } else {
        m_history.redo();
    }
    // The step changed the text between a common start and a common end.
    const QString before = m_edit.document()->toRawText();
    const QString after = m_history.toRawText();
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype tail = 0;
    while (tail < shorter - start &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    QTextCursor cursor = rangeCursor(*m_edit.document(), static_cast<int>(start),
                                     static_cast<int>(before.size() - tail));
    m_ownChange = true;
    cursor.insertText(after.mid(start, after.size() - tail - start));
    m_ownChange = false;
    m_edit.setTextCursor(cursor);
    m_edit.document()->setModified(m_history.isModified());
}

void QtProgramEditor::showContextMenu(const QPoint& position) {
    // The editor's own menu, with Undo and Redo on the editor's history.
    const std::unique_ptr<QMenu> menu(m_edit.createStandardContextMenu(position));
    for (QAction* action : menu->actions()) {
        const bool isUndo = action->objectName() == QLatin1String("edit-undo");
        const bool isRedo = action->objectName() == QLatin1String("edit-redo");
        if (!isUndo && !isRedo) continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        action->setEnabled(!m_edit.isReadOnly() &&
                           (isUndo ? m_history.isUndoAvailable() : m_history.isRedoAvailable()));
        QObject::connect(action, &QAction::triggered, &m_history,
                         [this, isUndo] { replay(isUndo); });
    }
    menu->exec(m_edit.viewport()->mapToGlobal(position));
}

void QtProgramEditor::resetTextColor() {
    m_hiddenSelection.reset();
    const bool wasModified = modified();
    QTextCursor cursor(m_edit.document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QColor(Qt::black));
    cursor.mergeCharFormat(format);
    cursor.setPosition(0);
    m_edit.setTextCursor(cursor);
    m_edit.mergeCurrentCharFormat(format);
    m_edit.document()->setModified(wasModified);
}

} // namespace velkor
