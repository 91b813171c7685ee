#pragma once

// One page's window: the browser's side of the core's interfaces with a
// Session on them. The page's C API (velkor_web.cpp) drives it.

#include "session/session.h"

#include <memory>
#include <string>

namespace velkor {

/// The interfaces of one page and the session on them. As the session's host it
/// saves through the page's file commands and shows the latches and the
/// Options menu on the page.
class WebWindow : public SessionHost {
  public:
    WebWindow();
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    Session& session();
    Simulator& simulator() { return session().simulator(); }
    /// A program started by Run or Step has not ended (also paused).
    bool runActive() const;

    SaveResult saveProgram() override;
    SaveResult saveScheme() override;
    void showKeypadLatches(const KeypadLatches& latched) override;
    void showOptions(const OptionsView& view) override;

    /// The editor text velkor_program_text last handed the page.
    std::string programText;

  private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace velkor
