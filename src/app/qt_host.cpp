#include "app/qt_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

namespace velkor {

QtHost::QtHost(const HostWidgets& widgets) : m_widgets(widgets) {}

bool QtHost::answerWithoutPerson(const ShownMessage& message, MessageAnswer& answer) {
    if (!scriptedAnswers.empty()) {
        answer = scriptedAnswers.front();
        scriptedAnswers.pop_front();
    } else if (unattended) {
        answer = message.buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel
                                                                : MessageAnswer::Ok;
    } else {
        return false;
    }
    shownMessages.push_back(message);
    return true;
}

MessageAnswer QtHost::messageBox(const std::string& caption, const std::string& text,
                                 MessageIcon icon, MessageButtons buttons) {
    ++m_boxCount;
    MessageAnswer answer = MessageAnswer::Ok;
    if (answerWithoutPerson({caption, text, icon, buttons, false}, answer)) return answer;

    QMessageBox box(m_widgets.window);
    box.setWindowTitle(QString::fromLatin1(caption));
    box.setText(QString::fromLatin1(text));
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default:
        // Closing a question box with Esc or the title bar counts as Cancel.
        return buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    }
}

void QtHost::errorBox(const QString& caption, const QString& text) {
    MessageAnswer answer = MessageAnswer::Ok;
    if (answerWithoutPerson({caption.toStdString(), text.toStdString(), MessageIcon::None,
                             MessageButtons::Ok, true},
                            answer)) {
        return;
    }
    QMessageBox::critical(m_widgets.window, caption, text);
}

void QtHost::setCommandEnabled(CommandButton button, bool enabled) {
    const auto index = static_cast<std::size_t>(button);
    if (index < m_widgets.commandButtons.size() && m_widgets.commandButtons[index]) {
        m_widgets.commandButtons[index]->setEnabled(enabled);
    }
}

void QtHost::setMicroHelp(const std::string& text) {
    if (!m_widgets.microHelp) return;
    // Every bus cycle of a Run clears the text again; only a real change is
    // worth a paint (a synchronous repaint per cycle would repaint the window).
    const QString qtext = QString::fromLatin1(text);
    if (qtext == m_widgets.microHelp->text()) return;
    m_widgets.microHelp->setText(qtext);
    // The key wait shows its text before it starts waiting: paint it now.
    m_widgets.microHelp->repaint();
}

void QtHost::clearDisplay() {
    if (m_widgets.display) m_widgets.display->clear();
}

void QtHost::writeDisplay(int row, int column, const std::string& text) {
    QPlainTextEdit* memo = m_widgets.display;
    if (!memo) return;
    QTextDocument* document = memo->document();
    // The memo's lines are its blocks. No line is ever empty, so an empty
    // document holds no line yet although it has one (empty) block.
    const int lineCount = document->isEmpty() ? 0 : document->blockCount();
    QTextCursor cursor(document);
    if (row >= lineCount) {
        cursor.movePosition(QTextCursor::End);
        if (lineCount > 0) cursor.insertBlock();
    } else {
        const QTextBlock block = document->findBlockByNumber(row);
        const int end = block.position() + block.length() - 1; // before the block separator
        const int start = std::min(block.position() + column, end);
        cursor.setPosition(start);
        cursor.setPosition(std::min(start + static_cast<int>(text.size()), end),
                           QTextCursor::KeepAnchor);
    }
    cursor.insertText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    QScrollBar* bar = memo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void QtHost::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::waitForEvents(int timeoutMs) {
    // The timer is an event too: it ends the wait when nothing else arrives.
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(std::max(0, timeoutMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool QtHost::shiftHeld() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void QtHost::focusMainWindow() {
    if (m_widgets.keyTarget) m_widgets.keyTarget->setFocus(Qt::OtherFocusReason);
}

void QtHost::setDisplayEnabled(bool enabled) {
    if (m_widgets.display) m_widgets.display->setEnabled(enabled);
}

} // namespace velkor
