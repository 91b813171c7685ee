// The browser side of the core's interfaces. Every call the core makes toward
// the window goes to JavaScript (web/page/velkor-page.js, reached as
// Module.velkor); the page drives the core through the C API of velkor_web.cpp.
//
// The core's run loop is synchronous: it hands control to the window through
// Host::processEvents and Host::waitForEvents and waits for message boxes. The
// build uses Asyncify, so those calls suspend the WebAssembly stack and return
// to the browser's event loop; a Run therefore works in the core's own time
// slices and never blocks the page.
#include "web_window.h"

#include "assembler/assembler.h"
#include "board/drawing_surface.h"
#include "editor/board_editor.h"
#include "editor/palette.h"
#include "editor/scheme_file.h"
#include "machine/file_store.h"
#include "machine/host.h"
#include "machine/options.h"
#include "machine/program_editor.h"
#include "machine/program_text.h"
#include "session/session.h"

#include <array>
#include <cstdlib>
#include <emscripten.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velkor {
namespace {

// --- JavaScript side -----------------------------------------------------

// Suspends the core until the dialog closes (Asyncify's sleep with a wake-up).
EM_JS(int, js_message_box, (const char* caption, const char* text, int icon, int buttons), {
    return Asyncify.handleSleep(function(wakeUp) {
        Module.velkor.messageBox(UTF8ToString(caption), UTF8ToString(text), icon, buttons)
            .then(wakeUp);
    });
});
// Suspends the core for one turn of the browser's event loop. A message on a
// channel comes back at once after the events waiting before it; a zero
// setTimeout would be clamped to 4 ms once a run has nested a few of them,
// idling the run for up to 4 ms after every 5 ms slice. Browsers take timers
// and input in turn with the messages; a host without that fairness (Node,
// whose message ports starve its timers) sets its own Module.velkorYield first.
EM_JS(void, js_yield, (), {
    return Asyncify.handleSleep(function(wakeUp) {
        if (!Module.velkorYield) {
            var channel = new MessageChannel();
            var waiting = [];
            channel.port1.onmessage = function() {
                waiting.shift()();
            };
            Module.velkorYield = function(resume) {
                waiting.push(resume);
                channel.port2.postMessage(0);
            };
        }
        Module.velkorYield(wakeUp);
    });
});
EM_JS(void, js_set_command_enabled, (int button, int enabled),
      { Module.velkor.setCommandEnabled(button, enabled != 0); });
EM_JS(void, js_set_micro_help, (const char* text),
      { Module.velkor.setMicroHelp(UTF8ToString(text)); });
EM_JS(void, js_display_clear, (), { Module.velkor.clearDisplay(); });
EM_JS(void, js_display_write, (int row, int column, const char* text),
      { Module.velkor.writeDisplay(row, column, UTF8ToString(text)); });
EM_JS(int, js_shift_held, (), { return Module.velkor.shiftHeld() ? 1 : 0; });
EM_JS(void, js_focus_main, (), { Module.velkor.focusMain(); });
EM_JS(void, js_set_display_enabled, (int enabled),
      { Module.velkor.setDisplayEnabled(enabled != 0); });

EM_JS(int, js_editor_row_count, (), { return Module.velkor.editor.rowCount(); });
EM_JS(char*, js_editor_row_text, (int row),
      { return allocateUTF8(Module.velkor.editor.rowText(row)); });
EM_JS(void, js_editor_select, (int start, int length),
      { Module.velkor.editor.select(start, length); });
EM_JS(int, js_editor_selection_start, (), { return Module.velkor.editor.selectionStart(); });
EM_JS(void, js_editor_set_selection_visible, (int visible),
      { Module.velkor.editor.setSelectionVisible(visible != 0); });
EM_JS(int, js_editor_selection_color, (), { return Module.velkor.editor.selectionColor(); });
EM_JS(void, js_editor_set_selection_color, (int color),
      { Module.velkor.editor.setSelectionColor(color); });
EM_JS(void, js_editor_set_selection_bold, (int bold),
      { Module.velkor.editor.setSelectionBold(bold != 0); });
EM_JS(void, js_editor_set_default_color, (int color),
      { Module.velkor.editor.setDefaultColor(color); });
EM_JS(int, js_editor_modified, (), { return Module.velkor.editor.modified() ? 1 : 0; });
EM_JS(void, js_editor_set_modified, (int modified),
      { Module.velkor.editor.setModified(modified != 0); });
EM_JS(void, js_editor_set_read_only, (int readOnly),
      { Module.velkor.editor.setReadOnly(readOnly != 0); });
EM_JS(void, js_editor_focus, (), { Module.velkor.editor.focus(); });
EM_JS(void, js_editor_undo, (int redo), { Module.velkor.editor.undoStep(redo != 0); });

EM_JS(void, js_show_registers, (const char* texts),
      { Module.velkor.showTexts(UTF8ToString(texts)); });

// Drawing calls come by number (a `DrawOp`), not by name: a run on a board
// draws its lamps dozens of times per instruction, and decoding a name string
// on each call took more time than the core itself.
// The first six set the pen state, which the page keeps until it changes.
enum DrawOp : int {
    kPenColor,
    kPenWidth,
    kPenMode,
    kBrushColor,
    kFontSize,
    kFontColor,
    kRectangle,
    kEllipse,
    kArc,
    kMoveTo,
    kLineTo,
};
constexpr int kPenStateCount = kFontColor + 1;
EM_JS(void, js_draw, (int op, int a, int b, int c, int d, int e, int f, int g, int h), {
    var names = Module.velkorDrawOps || (Module.velkorDrawOps = [
                    'penColor', 'penWidth', 'penMode', 'brushColor', 'fontSize', 'fontColor',
                    'rectangle', 'ellipse', 'arc', 'moveTo', 'lineTo'
                ]);
    Module.velkor.surface.call(names[op], a, b, c, d, e, f, g, h);
});
EM_JS(void, js_draw_text, (const char* op, int x, int y, const char* text),
      { Module.velkor.surface.text(UTF8ToString(op), x, y, UTF8ToString(text)); });

EM_JS(void, js_show_options, (int checks, const char* busMode),
      { Module.velkor.showOptions(checks, UTF8ToString(busMode)); });
EM_JS(void, js_show_latches, (int bits), { Module.velkor.showLatches(bits); });
// The page's Save commands behind the save prompts: they suspend the core until
// the file is written or its picker is cancelled (0 saved, 1 cancelled, 2 failed).
EM_JS(int, js_save_program, (), {
    return Asyncify.handleSleep(function(wakeUp) { Module.velkor.saveProgram().then(wakeUp); });
});
EM_JS(int, js_save_scheme, (), {
    return Asyncify.handleSleep(function(wakeUp) { Module.velkor.saveScheme().then(wakeUp); });
});

// Messages, displays and drawn texts are Latin-1 in the core and UTF-8 on the
// JavaScript boundary.
std::string toUtf8(const std::string& latin1) {
    std::string out;
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// --- The core's interfaces -------------------------------------------------

class WebHost : public Host {
  public:
    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                             MessageButtons buttons) override {
        beforeSuspend();
        const int answer = js_message_box(toUtf8(caption).c_str(), toUtf8(text).c_str(),
                                          static_cast<int>(icon), static_cast<int>(buttons));
        return static_cast<MessageAnswer>(answer);
    }
    void setCommandEnabled(CommandButton button, bool enabled) override {
        js_set_command_enabled(static_cast<int>(button), enabled ? 1 : 0);
    }
    void setMicroHelp(const std::string& text) override { js_set_micro_help(toUtf8(text).c_str()); }
    void clearDisplay() override { js_display_clear(); }
    void writeDisplay(int row, int column, const std::string& text) override {
        js_display_write(row, column, toUtf8(text).c_str());
    }
    // Both return to the browser's event loop: clicks, keys and timers run there.
    void processEvents() override {
        beforeSuspend();
        js_yield();
    }
    void waitForEvents(int timeoutMs) override {
        beforeSuspend();
        emscripten_sleep(static_cast<unsigned>(timeoutMs));
    }
    bool shiftHeld() const override { return js_shift_held() != 0; }
    void focusMainWindow() override { js_focus_main(); }
    void setDisplayEnabled(bool enabled) override { js_set_display_enabled(enabled ? 1 : 0); }

    /// Called before the core hands the browser its event loop (the page shows
    /// what has been drawn up to then).
    std::function<void()> beforeSuspend = [] {};
};

class WebProgramEditor : public ProgramEditor {
  public:
    int rowCount() const override { return js_editor_row_count(); }
    std::string rowText(int row) const override {
        char* text = js_editor_row_text(row);
        std::string result(text);
        std::free(text);
        return result;
    }
    void select(int start, int length) override { js_editor_select(start, length); }
    int selectionStart() const override { return js_editor_selection_start(); }
    void setSelectionVisible(bool visible) override {
        js_editor_set_selection_visible(visible ? 1 : 0);
    }
    int selectionColor() const override { return js_editor_selection_color(); }
    void setSelectionColor(int color) override { js_editor_set_selection_color(color); }
    void setSelectionBold(bool bold) override { js_editor_set_selection_bold(bold ? 1 : 0); }
    void setDefaultColor(int color) override { js_editor_set_default_color(color); }
    bool modified() const override { return js_editor_modified() != 0; }
    void setModified(bool modified) override { js_editor_set_modified(modified ? 1 : 0); }
    void setReadOnly(bool readOnly) override { js_editor_set_read_only(readOnly ? 1 : 0); }
    void setFocus() override { js_editor_focus(); }
    void undo() override { js_editor_undo(0); }
    void redo() override { js_editor_undo(1); }
};

// The page formats nothing itself: it gets "name=text" lines for its controls.
void sendTexts(const std::vector<ControlText>& texts) {
    std::string joined;
    for (const ControlText& text : texts) {
        joined += text.name;
        joined += '=';
        joined += text.text;
        joined += '\n';
    }
    js_show_registers(joined.c_str());
}

class WebRegisterView : public RegisterView {
  public:
    void showRegisters(const RegisterValues& values, const StackWindow& stack) override {
        std::vector<ControlText> texts = registerTexts(values);
        const std::vector<ControlText> stackRows = stackTexts(stack);
        texts.insert(texts.end(), stackRows.begin(), stackRows.end());
        sendTexts(texts);
    }
    void showStack(const StackWindow& stack) override { sendTexts(stackTexts(stack)); }
};

class CanvasSurface : public DrawingSurface {
  public:
    void setPenColor(int color) override { m_state[kPenColor] = color; }
    void setPenWidth(int width) override { m_state[kPenWidth] = width; }
    void setPenMode(PenMode mode) override { m_state[kPenMode] = mode == PenMode::NotXor ? 1 : 0; }
    void setBrushColor(int color) override { m_state[kBrushColor] = color; }
    void setFontName(const std::string& name) override {
        flush();
        js_draw_text("fontName", 0, 0, name.c_str());
    }
    void setFontSize(int points) override { m_state[kFontSize] = points; }
    void setFontColor(int color) override { m_state[kFontColor] = color; }
    void rectangle(int left, int top, int right, int bottom) override {
        draw(kRectangle, left, top, right, bottom);
    }
    void ellipse(int left, int top, int right, int bottom) override {
        if (m_deferring && m_state[kPenMode] == 0) {
            defer({left, top, right, bottom}, m_state);
            return;
        }
        draw(kEllipse, left, top, right, bottom);
    }
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override {
        draw(kArc, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    void moveTo(int x, int y) override { draw(kMoveTo, x, y); }
    void lineTo(int x, int y) override { draw(kLineTo, x, y); }
    void textOut(int x, int y, const std::string& text) override {
        flush();
        sendState(m_state);
        js_draw_text("textOut", x, y, toUtf8(text).c_str());
    }
    void invalidate() override {}

    /// While on, copy-mode ellipses (the lamps) wait until `flush`, and one
    /// that repaints the same box replaces the one waiting there: a run on a
    /// board repaints its bus lamps many times per instruction, the page shows
    /// only the last of them, and every canvas call costs the browser.
    void setDeferring(bool on) override {
        if (!on) flush();
        m_deferring = on;
    }
    /// Sends the waiting ellipses to the page in the order of their last paint.
    void flush() {
        for (const Deferred& e : m_deferred) {
            if (!e.live) continue;
            sendState(e.state);
            js_draw(kEllipse, e.box[0], e.box[1], e.box[2], e.box[3], 0, 0, 0, 0);
        }
        m_deferred.clear();
        m_waiting.clear();
    }

  private:
    using PenState = std::array<int, kPenStateCount>;
    using Box = std::array<int, 4>;
    struct Deferred {
        Box box;
        PenState state;
        bool live;
    };

    void defer(const Box& box, const PenState& state) {
        // Same box and a pen at least as wide: the earlier paint would be
        // covered entirely.
        const auto [at, added] = m_waiting.try_emplace(keyOf(box), m_deferred.size());
        if (!added) {
            Deferred& earlier = m_deferred[at->second];
            if (earlier.state[kPenWidth] <= state[kPenWidth]) earlier.live = false;
            at->second = m_deferred.size();
        }
        m_deferred.push_back({box, state, true});
        if (m_deferred.size() > 2 * m_waiting.size() + 256) compact();
    }
    // Drops the replaced paints, keeping the order of the others.
    void compact() {
        std::erase_if(m_deferred, [](const Deferred& e) { return !e.live; });
        for (std::size_t i = 0; i < m_deferred.size(); ++i)
            m_waiting[keyOf(m_deferred[i].box)] = i;
    }
    static std::uint64_t keyOf(const Box& box) {
        std::uint64_t key = 0;
        for (const int v : box)
            key = key << 16 | static_cast<std::uint16_t>(v);
        return key;
    }
    void draw(DrawOp op, int a, int b, int c = 0, int d = 0, int e = 0, int f = 0, int g = 0,
              int h = 0) {
        flush();
        sendState(m_state);
        js_draw(op, a, b, c, d, e, f, g, h);
    }
    // A setting the page's surface already has is not sent again (every lamp
    // sets pen and brush); the page makes its surface once, before the window.
    void sendState(const PenState& state) {
        for (int op = 0; op < kPenStateCount; ++op) {
            const int value = state[static_cast<std::size_t>(op)];
            std::optional<int>& sent = m_sent[static_cast<std::size_t>(op)];
            if (sent == value) continue;
            sent = value;
            js_draw(op, value, 0, 0, 0, 0, 0, 0, 0);
        }
    }

    PenState m_state{0, 1, 0, 0xFFFFFF, 8, 0}; ///< as the page's surface starts
    std::array<std::optional<int>, kPenStateCount> m_sent{};
    std::vector<Deferred> m_deferred;
    std::unordered_map<std::uint64_t, std::size_t> m_waiting; ///< box -> its live paint
    bool m_deferring = false;
};

} // namespace

/// What a page's window is made of, in the order it is built.
struct WebWindow::Parts {
    WebHost host;
    WebProgramEditor editor;
    WebRegisterView view;
    CanvasSurface surface;
    Session session;

    explicit Parts(SessionHost& side)
        : session(host, editor, view, surface, &side, SessionSettings{true, true}) {}
};

WebWindow::WebWindow() : m_parts(std::make_unique<Parts>(*this)) {
    m_parts->host.beforeSuspend = [this] { m_parts->surface.flush(); };
    m_parts->session.FormCreate();
}

WebWindow::~WebWindow() = default;

Session& WebWindow::session() {
    return m_parts->session;
}

bool WebWindow::runActive() const {
    return m_parts->session.runActive() != 0;
}

SaveResult WebWindow::saveProgram() {
    return static_cast<SaveResult>(js_save_program());
}

SaveResult WebWindow::saveScheme() {
    return static_cast<SaveResult>(js_save_scheme());
}

void WebWindow::showKeypadLatches(const KeypadLatches& latched) {
    int bits = 0;
    for (std::size_t key = 0; key < latched.size(); ++key)
        if (latched[key]) bits |= 1 << key;
    js_show_latches(bits);
}

void WebWindow::showOptions(const OptionsView& view) {
    int checks = 0;
    for (std::size_t i = 0; i < view.checked.size(); ++i)
        if (view.checked[i]) checks |= 1 << i;
    js_show_options(checks, view.busMode);
}

} // namespace velkor
