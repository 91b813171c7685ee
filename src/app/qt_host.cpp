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

namespace {

// Keeps the keys typed before a message box appeared away from it and from the
// editor behind it. Such keys are still queued when the box comes up: the box
// would take them (a space presses its button) and the rest would then go on
// into the editor, over its selected row. Keys posted for delivery are dropped
// at once; keys the window system delivers are dropped until the box has been
// on screen for kKeyGraceMs, longer than a typist needs to notice it.
class KeysBeforeBox : public QObject {
  public:
    explicit KeysBeforeBox(QWidget& box) : m_box(box) {
        for (const QEvent::Type type :
             {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride})
            QCoreApplication::removePostedEvents(nullptr, type);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeysBeforeBox() override { QCoreApplication::instance()->removeEventFilter(this); }
    KeysBeforeBox(const KeysBeforeBox&) = delete;
    KeysBeforeBox& operator=(const KeysBeforeBox&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == &m_box && !m_shown.isValid()) m_shown.start();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return !m_shown.isValid() || m_shown.elapsed() < QtHost::kKeyGraceMs;
        default: return false;
        }
    }

  private:
    QWidget& m_box;
    QElapsedTimer m_shown;
};

} // namespace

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
    flushDisplay();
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
    const int closedWith = [&box] {
        const KeysBeforeBox keys(box);
        return box.exec();
    }();
    switch (closedWith) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default:
        // Closing a question box with Esc or the title bar counts as Cancel.
        return buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    }
}

void QtHost::errorBox(const QString& caption, const QString& text) {
    flushDisplay();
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
    m_display = DisplayBuffer{};
    if (m_widgets.display) m_widgets.display->clear();
}

void QtHost::writeDisplay(int row, int column, const std::string& text) {
    auto r = static_cast<std::size_t>(row);
    auto c = static_cast<std::size_t>(column);
    std::vector<std::string>& lines = m_display.lines;
    if (r >= lines.size()) {
        r = lines.size();
        lines.emplace_back();
    }
    c = std::min(c, lines[r].size());
    lines[r].replace(c, text.size(), text);
    if (!m_display.pending || r < m_display.firstRow ||
        (r == m_display.firstRow && c < m_display.firstColumn)) {
        m_display.firstRow = r;
        m_display.firstColumn = c;
    }
    if (!m_display.pending) {
        m_display.pending = true;
        m_displayPendingSince.start();
    }
}

void QtHost::flushDisplay() {
    QPlainTextEdit* memo = m_widgets.display;
    if (!memo || !m_display.pending) return;
    m_display.pending = false;
    const std::vector<std::string>& lines = m_display.lines;
    // The memo's lines are its blocks; the edit replaces everything from the
    // first changed position to the end.
    QTextCursor cursor(memo->document());
    QString text;
    std::size_t row = m_display.firstRow;
    if (row < m_display.shownLines) {
        const QTextBlock block = memo->document()->findBlockByNumber(static_cast<int>(row));
        const auto shownLength = static_cast<std::size_t>(block.length() - 1);
        const std::size_t column = std::min(m_display.firstColumn, shownLength);
        cursor.setPosition(block.position() + static_cast<int>(column));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        text = QString::fromLatin1(lines[row].data() + column,
                                   static_cast<qsizetype>(lines[row].size() - column));
        ++row;
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    for (; row < lines.size(); ++row) {
        // Every line but the memo's first starts after a line break.
        if (row > 0) text += u'\n';
        text += QString::fromLatin1(lines[row].data(), static_cast<qsizetype>(lines[row].size()));
    }
    cursor.insertText(text);
    m_display.shownLines = lines.size();
    QScrollBar* bar = memo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void QtHost::processEvents() {
    if (m_display.pending && m_displayPendingSince.hasExpired(kDisplayFlushMs)) flushDisplay();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::waitForEvents(int timeoutMs) {
    flushDisplay();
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
