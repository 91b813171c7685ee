#pragma once

#include "cpu/register_view.h"

#include <QHash>
#include <QString>

class QWidget;

namespace velkor {

/// The register panel of the window as the core's register view: the texts the
/// core formats go into the edit boxes and labels of the same object name.
class QtRegisterView : public RegisterView {
  public:
    /// Looks up the panel's edit boxes and labels (by object name) once.
    explicit QtRegisterView(QWidget& panel);

    void showRegisters(const RegisterValues& values, const StackWindow& stack) override;
    void showStack(const StackWindow& stack) override;

  private:
    // Writes each text into its control, skipping controls that already show it.
    void apply(const std::vector<ControlText>& texts);

    QHash<QString, QWidget*> m_controls;
};

} // namespace velkor
