#pragma once

// Pieces of the main window shared by its construction (main_form.cpp) and its
// layout (main_form_layout.cpp).

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QObject>
#include <array>
#include <functional>
#include <utility>

namespace velkor::form_parts {

/// The tool bar's command buttons in the host's order (CommandButton).
inline constexpr std::array<const char*, 5> kCommandButtonNames{
    "SyntaxButton", "ResetButton", "RunButton", "StepButton", "StopButton"};

/// The window's sans-serif font (standing in for the original face) at a pixel size.
QFont sansFont(int pixels, bool bold = false);
/// The monospaced font of the text display at a pixel size.
QFont monoFont(int pixels);

// Mouse-down and mouse-up of one keypad button as the mouse events themselves
// report them. QAbstractButton's pressed() and released() follow the button's
// look instead: released() comes as soon as the mouse slides off a held
// button, and pressed() again when it slides back. A key counts as held from
// mouse-down until mouse-up, wherever the mouse is then.
class KeypadMouseFilter : public QObject {
  public:
    KeypadMouseFilter(QObject* parent, std::function<void()> down, std::function<void()> up)
        : QObject(parent), m_down(std::move(down)), m_up(std::move(up)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: // a quick second click is a mouse-down too
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_down();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_up();
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_down;
    std::function<void()> m_up;
};

// Calls `typed` for every key pressed in the watched editor that may change or
// move in its text: not a bare modifier, nor the undo and redo keys.
class TypingFilter : public QObject {
  public:
    TypingFilter(QObject* parent, std::function<void()> typed)
        : QObject(parent), m_typed(std::move(typed)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool modifierOnly = key->key() == Qt::Key_Shift ||
                                      key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
                                      key->key() == Qt::Key_Meta;
            const QKeyCombination combination = key->keyCombination();
            const bool undoKey = key->matches(QKeySequence::Undo) ||
                                 key->matches(QKeySequence::Redo) ||
                                 combination == QKeyCombination(Qt::CTRL | Qt::Key_Z) ||
                                 combination == QKeyCombination(Qt::CTRL | Qt::Key_Y) ||
                                 combination == QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
            if (!modifierOnly && !undoKey) m_typed();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_typed;
};

} // namespace velkor::form_parts
