#pragma once

#include "session/session.h"

#include <deque>
#include <vector>

namespace velkor::testing {

/// A SessionHost that answers the save commands from a script and records
/// what the session asked the front end to show.
class FakeSessionHost : public SessionHost {
  public:
    std::deque<SaveResult> programSaves; ///< results of saveProgram calls, used in order
    std::deque<SaveResult> schemeSaves;  ///< results of saveScheme calls, used in order
    int programSaveCalls = 0;
    int schemeSaveCalls = 0;
    std::vector<KeypadLatches> latches; ///< every showKeypadLatches call
    std::vector<OptionsView> options;   ///< every showOptions call

    SaveResult saveProgram() override { return take(programSaves, programSaveCalls); }
    SaveResult saveScheme() override { return take(schemeSaves, schemeSaveCalls); }
    void showKeypadLatches(const KeypadLatches& latched) override { latches.push_back(latched); }
    void showOptions(const OptionsView& view) override { options.push_back(view); }

  private:
    static SaveResult take(std::deque<SaveResult>& results, int& calls) {
        ++calls;
        if (results.empty()) return SaveResult::Saved;
        const SaveResult result = results.front();
        results.pop_front();
        return result;
    }
};

} // namespace velkor::testing
