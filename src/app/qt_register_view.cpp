/*
 * Fills the register panel's line edits and labels with the texts the core formats, matched by
 * object name. The constructor maps names to widgets once, and each show call turns values into
 * named texts that apply writes out.
 */
#include "app/qt_register_view.h"

#include <QLabel>
#include <QLineEdit>

namespace velkor {

QtRegisterView::QtRegisterView(QWidget& panel) {
    for (QLineEdit* edit : panel.findChildren<QLineEdit*>())
        m_controls.insert(edit->objectName(), edit);
    // A label with the same object name as a line edit replaces it in the map, because
    // QHash::insert overwrites.
    for (QLabel* label : panel.findChildren<QLabel*>())
        m_controls.insert(label->objectName(), label);
}

void QtRegisterView::showRegisters(const RegisterValues& values, const StackWindow& stack) {
    apply(registerTexts(values));
    apply(stackTexts(stack));
}

void QtRegisterView::showStack(const StackWindow& stack) {
    apply(stackTexts(stack));
}

void QtRegisterView::apply(const std::vector<ControlText>& texts) {
    for (const ControlText& entry : texts) {
        // A name with no control gives nullptr, both casts then fail, and the entry is skipped.
        QWidget* control = m_controls.value(QString::fromStdString(entry.name));
        const QString text = QString::fromLatin1(entry.text);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // Setting the text only when it differs avoids textChanged signals and repaints on
            // every update.
            if (edit->text() != text) edit->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->text() != text) label->setText(text);
        }
    }
}

} // namespace velkor
