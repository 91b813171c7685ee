// The page's C API: what a click, a key or a timer of the page asks of its
// window's Session. The page calls the commands that may show a message box or
// run the program as asynchronous functions (ccall with async: true); see
// web_window.cpp for the core's calls toward the page.
#include "editor/palette.h"
#include "editor/scheme_file.h"
#include "machine/file_store.h"
#include "machine/options.h"
#include "machine/program_text.h"
#include "web_window.h"

#include <array>
#include <emscripten.h>
#include <string>
#include <vector>

namespace velkor {
namespace {

EM_JS(void, js_describe_controls, (const char* optionsMenu, const char* palette),
      { Module.velkor.describeControls(UTF8ToString(optionsMenu), UTF8ToString(palette)); });

/// The option flags in the order of their bits in velkor_options.
constexpr std::array<int Options::*, 5> kOptionBits{&Options::syncBus, &Options::intOnLevel,
                                                    &Options::microStep, &Options::speedUp,
                                                    &Options::twoClick};

/// Where the board passes between the core and the page's local storage.
constexpr const char* kStoredScheme = "/stored.sch";
/// Where the page puts a program file it opens for velkor_program_text.
constexpr const char* kOpenedProgram = "/opened.asm";

} // namespace
} // namespace velkor

using velkor::WebWindow;

// --- The page's commands -------------------------------------------------------
// Every command may show a message box or run the program, so the page calls
// them as asynchronous functions (ccall with async: true).
extern "C" {

EMSCRIPTEN_KEEPALIVE WebWindow* velkor_create() {
    return new WebWindow();
}
EMSCRIPTEN_KEEPALIVE void velkor_activate(WebWindow* w) {
    w->session().FormActivate();
}
EMSCRIPTEN_KEEPALIVE void velkor_syntax(WebWindow* w) {
    w->session().SyntaxButtonClick();
}
EMSCRIPTEN_KEEPALIVE void velkor_run(WebWindow* w) {
    w->session().RunButtonClick();
}
EMSCRIPTEN_KEEPALIVE void velkor_step(WebWindow* w) {
    w->session().StepButtonClick();
}
EMSCRIPTEN_KEEPALIVE void velkor_stop(WebWindow* w) {
    w->simulator().StopButtonClick();
}
EMSCRIPTEN_KEEPALIVE void velkor_reset(WebWindow* w) {
    w->session().ResetButtonClick();
}
EMSCRIPTEN_KEEPALIVE void velkor_break(WebWindow* w, int which) {
    if (which == 0) w->simulator().BreakButtonClick();
    if (which == 1) w->simulator().ClearBreakButtonClick();
    if (which == 2) w->simulator().ClearBreakAllButtonClick();
}
EMSCRIPTEN_KEEPALIVE void velkor_stack_scroll(WebWindow* w, int up) {
    if (up != 0) {
        w->simulator().ButtonUpClick();
    } else {
        w->simulator().ButtonDownClick();
    }
}
/// The 50 ms display timer.
EMSCRIPTEN_KEEPALIVE void velkor_timer(WebWindow* w) {
    w->session().TimerTimer();
}
EMSCRIPTEN_KEEPALIVE void velkor_redraw(WebWindow* w) {
    w->session().boardEditor().drawBoard();
}
/// Before New, Open or an example: the save prompts, with the page's Save
/// commands behind Yes. 1 when the page may go on.
EMSCRIPTEN_KEEPALIVE int velkor_ask_to_save_changes(WebWindow* w) {
    return w->session().askToSaveChanges() ? 1 : 0;
}
/// Before a scheme is chosen and loaded: nothing during a run, and the scheme
/// prompt for an edited board. 1 when the page may go on.
EMSCRIPTEN_KEEPALIVE int velkor_may_load_scheme(WebWindow* w) {
    return w->session().mayLoadScheme() ? 1 : 0;
}
/// Loads the scheme the page wrote to `path` in the in-memory file system.
EMSCRIPTEN_KEEPALIVE int velkor_load_scheme(WebWindow* w, const char* path) {
    return w->session().loadScheme(path);
}
/// Saves the board to `path` in the in-memory file system for a download.
EMSCRIPTEN_KEEPALIVE int velkor_save_scheme(WebWindow* w, const char* path) {
    return w->session().boardEditor().saveScheme(path);
}
/// A mouse-down on the board: button 0 left, 1 right, 2 middle; chip < 0 means
/// the wire colour `value`, otherwise the chip kind `value`.
EMSCRIPTEN_KEEPALIVE void velkor_mouse_down(WebWindow* w, int button, int x, int y, int chip,
                                            int value) {
    const velkor::EditorTool tool =
        chip < 0 ? velkor::EditorTool::wire(value) : velkor::EditorTool::chip(value);
    w->session().boardMouseDown(static_cast<velkor::MouseButton>(button), x, y, tool);
}
/// Undo (redo 0) or redo (redo 1) on what the session's undo target is.
EMSCRIPTEN_KEEPALIVE void velkor_undo(WebWindow* w, int redo) {
    if (redo != 0)
        w->session().redo();
    else
        w->session().undo();
}
/// A click or a keystroke in the program editor: Undo acts on the text.
EMSCRIPTEN_KEEPALIVE void velkor_editor_used(WebWindow* w) {
    w->session().programEditorUsed();
}
EMSCRIPTEN_KEEPALIVE void velkor_key_down(WebWindow* w, int key) {
    w->simulator().FormKeyDown(key);
}
EMSCRIPTEN_KEEPALIVE void velkor_key_up(WebWindow* w) {
    w->simulator().FormKeyUp();
}
EMSCRIPTEN_KEEPALIVE void velkor_keypad(WebWindow* w, int action, int key) {
    if (action == 0) w->session().keypadMouseDown(key);
    if (action == 1) w->session().keypadMouseUp();
    if (action == 2) w->session().keypadClick(key);
}
EMSCRIPTEN_KEEPALIVE int velkor_executed(WebWindow* w) {
    return static_cast<int>(w->simulator().executedCount());
}
/// 1 from the first Run or Step of a program until it ends (also while paused).
EMSCRIPTEN_KEEPALIVE int velkor_run_active(WebWindow* w) {
    return w->runActive() ? 1 : 0;
}
/// 1 when the board was edited since it was last cleared, loaded or saved.
EMSCRIPTEN_KEEPALIVE int velkor_scheme_changed(WebWindow* w) {
    return w->session().schemeChanged();
}

// --- Local storage of the page ---------------------------------------------------

/// Writes the board's scheme text to kStoredScheme for the page to keep. Unlike
/// a scheme save, the board still counts as changed since its last save.
EMSCRIPTEN_KEEPALIVE int velkor_store_scheme(WebWindow* w) {
    const std::string text = velkor::writeSchemeText(w->simulator().boardSimulation()->board());
    return velkor::saveFileContents(velkor::kStoredScheme, text) ? 1 : 0;
}
/// Loads the scheme text the page put in kStoredScheme when it is a whole,
/// good scheme; a damaged one is passed over without a message. 0 when loaded.
EMSCRIPTEN_KEEPALIVE int velkor_restore_scheme(WebWindow* w) {
    if (w->runActive()) return 1;
    std::string text;
    velkor::Board checked;
    if (velkor::readFileUpTo(velkor::kStoredScheme, velkor::kMaxSchemeFileBytes, text) !=
            velkor::FileReadResult::Read ||
        !velkor::readSchemeText(text, checked)) {
        return 1;
    }
    return w->session().boardEditor().loadScheme(velkor::kStoredScheme);
}
/// The option flags as bits from bit 0: syncBus, intOnLevel, microStep, speedUp, twoClick.
EMSCRIPTEN_KEEPALIVE int velkor_options(WebWindow* w) {
    int bits = 0;
    for (std::size_t i = 0; i < velkor::kOptionBits.size(); ++i)
        bits |= (w->simulator().options().*velkor::kOptionBits[i] != 0 ? 1 : 0) << i;
    return bits;
}
/// Sets the option flags from bits as velkor_options gives them. Micro Step
/// stays on while a bus instruction is between its micro-steps, as in the menu.
EMSCRIPTEN_KEEPALIVE void velkor_set_options(WebWindow* w, int bits) {
    velkor::Options& options = w->simulator().options();
    const bool midInstruction = w->simulator().cpu().busPhase != 0;
    for (std::size_t i = 0; i < velkor::kOptionBits.size(); ++i) {
        const int on = (bits >> i) & 1;
        const bool microStep = velkor::kOptionBits[i] == &velkor::Options::microStep;
        if (microStep && on == 0 && midInstruction) continue;
        options.*velkor::kOptionBits[i] = on;
    }
}

/// A chip button of the palette was clicked: a pending wire start is dropped.
EMSCRIPTEN_KEEPALIVE void velkor_chip_button_click(WebWindow* w) {
    w->session().chipButtonClick();
}
/// Refresh: the whole board again, unless a program runs.
EMSCRIPTEN_KEEPALIVE void velkor_refresh(WebWindow* w) {
    w->session().refresh();
}
/// A click of Options item `item` (menu order; -1 for none): the page is then shown the
/// check marks (bit i for item i) and the bus mode text.
EMSCRIPTEN_KEEPALIVE void velkor_options_click(WebWindow* w, int item) {
    if (item >= 0 && item < static_cast<int>(velkor::kOptionsItems.size())) {
        w->session().optionsClick(static_cast<velkor::OptionsItem>(item));
    } else {
        w->showOptions(w->session().optionsView());
    }
}
/// Hands the page the Options menu and the board palette to build its controls from:
/// one item a line, "name<TAB>caption<TAB>hint<TAB>separator before (0/1)", and one
/// button a line, "colour<TAB>name<TAB>x<TAB>y<TAB>colour number" or
/// "chip<TAB>name<TAB>x<TAB>y<TAB>width<TAB>caption<TAB>hint<TAB>kind".
EMSCRIPTEN_KEEPALIVE void velkor_describe_controls() {
    std::string menu;
    for (const velkor::OptionsItemRow& row : velkor::kOptionsItems) {
        menu += std::string(row.name) + '\t' + row.caption + '\t' + row.hint + '\t' +
                (row.separatorBefore ? "1" : "0") + '\n';
    }
    std::string palette;
    for (const velkor::ColourButtonRow& row : velkor::kColourButtons) {
        palette += "colour\t" + std::string(row.name) + '\t' + std::to_string(row.x) + '\t' +
                   std::to_string(row.y) + '\t' + std::to_string(row.colour) + '\n';
    }
    for (const velkor::ChipButtonRow& row : velkor::kChipButtons) {
        palette += "chip\t" + std::string(row.name) + '\t' + std::to_string(row.x) + '\t' +
                   std::to_string(row.y) + '\t' + std::to_string(velkor::chipButtonWidth(row)) +
                   '\t' + row.caption + '\t' + row.hint + '\t' + std::to_string(row.kind) + '\n';
    }
    velkor::js_describe_controls(menu.c_str(), palette.c_str());
}
/// The editor text (UTF-8 rows joined by LF) of the program file the page put at
/// kOpenedProgram, read as the window reads program files; valid until the next
/// call. Null when the file cannot be read.
EMSCRIPTEN_KEEPALIVE const char* velkor_program_text(WebWindow* w) {
    std::vector<std::string> rows;
    std::string error;
    if (!velkor::readProgramFile(velkor::kOpenedProgram, rows, error)) return nullptr;
    w->programText.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) w->programText += '\n';
        w->programText += rows[i];
    }
    return w->programText.c_str();
}
}
