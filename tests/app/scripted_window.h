#pragma once

#include "app/main_form.h"

#include <QString>
#include <deque>
#include <vector>

namespace velkor::testing {

/// The main window with its file dialogs answered from queues instead of a
/// person (an empty queue cancels) and every message box recorded, not shown.
class ScriptedDialogs : public TMainForm {
  public:
    ScriptedDialogs() { host().unattended = true; }

    std::deque<QString> openChoices;
    std::deque<QString> saveChoices;
    std::vector<FileDialogState> openDialogsShown; ///< each open dialog as it was opened
    std::vector<FileDialogState> saveDialogsShown; ///< each save dialog as it was opened

  protected:
    QString chooseOpenFile(FileDialogState& dialog) override {
        openDialogsShown.push_back(dialog);
        return take(openChoices);
    }
    QString chooseSaveFile(FileDialogState& dialog) override {
        saveDialogsShown.push_back(dialog);
        return take(saveChoices);
    }

  private:
    static QString take(std::deque<QString>& queue) {
        if (queue.empty()) return {};
        QString next = queue.front();
        queue.pop_front();
        return next;
    }
};

} // namespace velkor::testing
