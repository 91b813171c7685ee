#include "cli/velkor_run.h"

#include "board/drawing_surface.h"
#include "cpu/simulator.h"
#include "editor/board_editor.h"
#include "machine/program_editor.h"
#include "trace/bus_recorder.h"
#include "trace/trace_export.h"
#include "trace/watch_points.h"
#include "velkor/version.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>

namespace velkor {

namespace {

constexpr const char* kUsage =
    "usage: velkor-run PROGRAM [--scheme FILE.sch] [--max-steps N] [--timeout SECONDS]\n"
    "                  [--async] [--int-change] [--keys TEXT] [--press K:FROM:TO]... [--json]\n"
    "                  [--trace FILE.vcd|FILE.json|FILE.csv] [--watch POINT]...\n";

constexpr const char* kHelp =
    "Runs a Velkor program headless on the same core as the window: the board is\n"
    "built and checked, the CPU reset and the program run as the Run command does.\n"
    "\n"
    "Options:\n"
    "  --scheme FILE.sch   load this board before running\n"
    "  --max-steps N       stop before instruction N + 1 (result step-limit)\n"
    "  --timeout SECONDS   stop after this time, also inside a wait (result timeout)\n"
    "  --async             asynchronous bus: every cycle waits for RY\n"
    "  --int-change        interrupts on a rising IT instead of its level\n"
    "  --keys TEXT         codes that successive SCALL key calls read (\\r \\n \\e \\\\)\n"
    "  --press K:FROM:TO   keypad key K (hex digit) held from instruction FROM to TO\n"
    "  --json              print the report as one JSON object\n"
    "  --trace FILE        record the buses into FILE.vcd, FILE.json (WaveDrom) or FILE.csv\n"
    "  --watch POINT       also record this board contact (AB0, DB7, MW, CHIP:PIN, (C,R))\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Exit status: 0 end, 1 syntax error, 2 board or runtime error, 3 step limit or\n"
    "timeout, 64 bad usage or an unreadable file.\n";

struct Press {
    int key;
    std::uint64_t from; ///< first instruction (1-based) during which the key is held
    std::uint64_t to;   ///< last one
};

struct Arguments {
    std::string program;
    std::optional<std::string> scheme;
    std::uint64_t maxSteps = std::numeric_limits<std::uint64_t>::max();
    std::optional<double> timeout;
    bool async = false;
    bool intChange = false;
    std::string keys;
    std::vector<Press> presses;
    bool json = false;
    std::optional<std::string> trace;
    std::vector<std::string> watch;
};

struct UsageError {
    std::string text;
};

std::optional<std::uint64_t> parseCount(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string decodeKeys(const std::string& text) {
    std::string keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            keys += text[i];
            continue;
        }
        if (++i == text.size()) throw UsageError{"--keys ends with a lone backslash"};
        switch (text[i]) {
        case 'r': keys += '\r'; break;
        case 'n': keys += '\n'; break;
        case 'e': keys += '\x1b'; break;
        case '\\': keys += '\\'; break;
        default: throw UsageError{std::string("--keys: unknown escape \\") + text[i]};
        }
    }
    return keys;
}

Press parsePress(const std::string& text) {
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) throw UsageError{"--press wants K:FROM:TO, not " + text};
    const std::string key = text.substr(0, first);
    const auto from = parseCount(text.substr(first + 1, second - first - 1));
    const auto to = parseCount(text.substr(second + 1));
    int k = -1;
    if (key.size() == 1 && std::isxdigit(static_cast<unsigned char>(key[0])))
        k = std::stoi(key, nullptr, 16);
    if (k < 0 || !from || !to || *from < 1 || *to < *from)
        throw UsageError{"--press wants a hex digit K and instructions 1 <= FROM <= TO, not " +
                         text};
    return {k, *from, *to};
}

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments a;
    bool haveProgram = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "--scheme") {
            a.scheme = value();
        } else if (arg == "--max-steps") {
            const auto n = parseCount(value());
            if (!n) throw UsageError{"--max-steps wants a whole number"};
            a.maxSteps = *n;
        } else if (arg == "--timeout") {
            const std::string& t = value();
            double seconds = 0;
            const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
            if (t.empty() || ec != std::errc() || ptr != t.data() + t.size() || !(seconds > 0) ||
                seconds > 1e9)
                throw UsageError{"--timeout wants a positive number of seconds"};
            a.timeout = seconds;
        } else if (arg == "--async") {
            a.async = true;
        } else if (arg == "--int-change") {
            a.intChange = true;
        } else if (arg == "--keys") {
            a.keys = decodeKeys(value());
        } else if (arg == "--press") {
            a.presses.push_back(parsePress(value()));
        } else if (arg == "--json") {
            a.json = true;
        } else if (arg == "--trace") {
            a.trace = value();
            if (!traceFormatFor(*a.trace))
                throw UsageError{"--trace wants a file ending in .vcd, .json or .csv"};
        } else if (arg == "--watch") {
            a.watch.push_back(value());
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else if (haveProgram) {
            throw UsageError{"only one PROGRAM may be given"};
        } else {
            a.program = arg;
            haveProgram = true;
        }
    }
    if (!haveProgram) throw UsageError{"no PROGRAM given"};
    if (!a.watch.empty() && !a.trace) throw UsageError{"--watch needs --trace"};
    if (a.watch.size() > static_cast<std::size_t>(kMaxWatchPoints))
        throw UsageError{"at most 8 --watch points"};
    return a;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // A failed read (a directory opens but cannot be read) throws from the
    // stream buffer even without stream exceptions: treat it as unreadable.
    try {
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return text;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

/// The program rows as a read-mostly editor: one colour (black), no bold shown.
class RowsEditor : public ProgramEditor {
  public:
    explicit RowsEditor(std::vector<std::string> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string rowText(int row) const override {
        return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)] : "";
    }
    void select(int start, int) override { m_caret = start; }
    int selectionStart() const override { return m_caret; }
    void setSelectionVisible(bool) override {}
    int selectionColor() const override { return kColorBlack; }
    void setSelectionColor(int) override {}
    void setSelectionBold(bool) override {}
    void setDefaultColor(int) override {}
    bool modified() const override { return false; }
    void setModified(bool) override {}
    void setReadOnly(bool) override {}
    void setFocus() override {}

  private:
    std::vector<std::string> m_rows;
    int m_caret = 0;
};

/// Paints nothing: the runner loads schemes through the board editor.
class NullSurface : public DrawingSurface {
  public:
    void setPenColor(int) override {}
    void setPenWidth(int) override {}
    void setPenMode(PenMode) override {}
    void setBrushColor(int) override {}
    void setFontName(const std::string&) override {}
    void setFontSize(int) override {}
    void setFontColor(int) override {}
    void rectangle(int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void arc(int, int, int, int, int, int, int, int) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void textOut(int, int, const std::string&) override {}
    void invalidate() override {}
};

class NullView : public RegisterView {
  public:
    void showRegisters(const RegisterValues&, const StackWindow&) override {}
    void showStack(const StackWindow&) override {}
};

struct Message {
    std::string caption;
    std::string text;
};

std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

/// The window as the runner plays it: message boxes go to stderr; the event
/// processing watches the timeout; a wait that nothing headless can end
/// (RY held at 0, no key left) ends at once as a timeout would.
class RunnerHost : public Host, public DiagnosisSink {
  public:
    RunnerHost(std::ostream& err) : m_err(err) {}

    Simulator* simulator = nullptr;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool timedOut = false;
    std::vector<Message> messages;
    std::vector<Diagnosis> diagnoses;

    void diagnosis(const Diagnosis& d) override { diagnoses.push_back(d); }

    MessageAnswer messageBox(const std::string& caption, const std::string& text, MessageIcon,
                             MessageButtons buttons) override {
        messages.push_back({caption, text});
        m_err << caption << ": " << escapeLineBreaks(text) << '\n';
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    }
    void setCommandEnabled(CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    // The report reads the display from the simulator at the end.
    void clearDisplay() override {}
    void writeDisplay(int, int, const std::string&) override {}
    void processEvents() override {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) stop();
    }
    void waitForEvents(int) override { stop(); }
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}

  private:
    void stop() {
        timedOut = true;
        if (simulator != nullptr) simulator->StopButtonClick();
    }
    std::ostream& m_err;
};

class ScriptKeys : public KeyFeed {
  public:
    explicit ScriptKeys(std::string keys) : m_keys(std::move(keys)) {}
    bool keyAvailable() const override { return m_next < m_keys.size(); }
    int takeKey() override { return static_cast<unsigned char>(m_keys[m_next++]); }

  private:
    std::string m_keys;
    std::size_t m_next = 0;
};

/// Presses and releases keypad keys between instructions, as mouse-down and
/// mouse-up on the keypad would. A key pressed before instruction FROM and
/// released before instruction TO stays held for the board through TO (the
/// release is acknowledged after the next instruction).
class KeypadScript : public RunMonitor {
  public:
    struct Event {
        std::uint64_t at; ///< instructions executed when it happens
        int key;          ///< key to press, -1 = release
    };

    KeypadScript(BoardSimulation& board, const std::vector<Press>& presses) : m_board(board) {
        for (const Press& p : presses) {
            m_events.push_back({p.from - 1, p.key});
            m_events.push_back({p.to - 1, -1});
        }
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });
    }

    std::uint64_t atInstruction(std::uint64_t executed) override {
        while (m_next < m_events.size() && m_events[m_next].at <= executed) {
            const Event& e = m_events[m_next++];
            if (e.key >= 0)
                m_board.keypadMouseDown(e.key);
            else
                m_board.keypadMouseUp();
        }
        return m_next < m_events.size() ? m_events[m_next].at
                                        : std::numeric_limits<std::uint64_t>::max();
    }

  private:
    BoardSimulation& m_board;
    std::vector<Event> m_events;
    std::size_t m_next = 0;
};

// The display and the program's texts are Latin-1; the report is UTF-8.
void appendLatin1(std::string& out, unsigned char c) {
    if (c >= 0x80) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(c);
    }
}

std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    for (char ch : text)
        appendLatin1(out, static_cast<unsigned char>(ch));
    return out;
}

// JSON strings: the display may hold any byte.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                appendLatin1(out, c);
            }
        }
    }
    return out + "\"";
}

std::string jsonMessages(const std::vector<Message>& messages) {
    std::string out = "[";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) out += ", ";
        out += "{\"caption\": " + jsonString(messages[i].caption) +
               ", \"text\": " + jsonString(messages[i].text) + "}";
    }
    return out + "]";
}

// One diagnosis as a JSON object; absent facts are null. `row` counts from 1
// as messages show rows.
std::string jsonDiagnosis(const Diagnosis& d) {
    auto text = [](const std::string& value) {
        return value.empty() ? std::string("null") : jsonString(value);
    };
    std::string out = "{\"kind\": " + jsonString(diagnosisKindName(d.kind)) +
                      ", \"message\": " + jsonString(d.message) +
                      ", \"chip\": " + text(d.chipText) +
                      ", \"pin\": " + (d.pin > 0 ? std::to_string(d.pin) : "null") +
                      ", \"pinText\": " + text(d.pinText) + ", \"net\": [";
    for (std::size_t i = 0; i < d.contacts.size(); ++i)
        out += (i > 0 ? ", " : "") + jsonString(d.contacts[i]);
    out += "], \"row\": " + (d.row >= 0 ? std::to_string(d.row + 1) : "null") +
           ", \"instruction\": " + text(d.instruction) + ", \"cycle\": " + text(d.cycle) +
           ", \"phase\": " + text(d.phase) + ", \"text\": " + jsonString(d.text) + "}";
    return out;
}

std::string jsonDiagnoses(const std::vector<Diagnosis>& diagnoses) {
    std::string out = "[";
    for (std::size_t i = 0; i < diagnoses.size(); ++i)
        out += (i > 0 ? ", " : "") + jsonDiagnosis(diagnoses[i]);
    return out + "]";
}

struct Outcome {
    const char* result;
    int exitStatus;
};

Outcome classify(RunEnd end, bool timedOut) {
    switch (end) {
    case RunEnd::Ended: return {"end", runexit::kEnd};
    case RunEnd::SyntaxError: return {"syntax-error", runexit::kSyntaxError};
    case RunEnd::BoardError: return {"board-error", runexit::kBoardOrRuntime};
    case RunEnd::RuntimeError: return {"runtime-error", runexit::kBoardOrRuntime};
    case RunEnd::StepLimit: return {"step-limit", runexit::kLimit};
    case RunEnd::Stopped:
    case RunEnd::Paused:
    case RunEnd::None: break;
    }
    (void)timedOut;
    return {"timeout", runexit::kLimit};
}

/// The lit segments of each seven-segment display at the last settle, as the
/// segment letters a..h ("" for a dark display).
std::vector<std::string> litSegments(const IndicatorState& indicators) {
    std::vector<std::string> displays;
    for (const auto& segments : indicators.segmentLit) {
        std::string lit;
        for (std::size_t s = 0; s < segments.size(); ++s)
            if (segments[s] != 0) lit += static_cast<char>('a' + s);
        displays.push_back(lit);
    }
    return displays;
}

void report(std::ostream& out, bool json, const Outcome& outcome, Simulator& sim,
            std::uint64_t steps, const RunnerHost& host, const IndicatorState& indicators) {
    const std::vector<std::string> segments = litSegments(indicators);
    const CpuState& c = sim.cpu();
    const int cy = c.flag(kFlagCY) ? 1 : 0;
    const int z = c.flag(kFlagZ) ? 1 : 0;
    const std::vector<std::string>& lines = sim.display().lines;
    if (!json) {
        out << "result: " << outcome.result << '\n'
            << "registers: A=" << int{c.A} << " B=" << int{c.B} << " C=" << int{c.C}
            << " D=" << int{c.D} << " F=" << int{c.F} << " IE=" << int{c.IE} << " PC=" << c.PC
            << " SP=" << c.SP << " MP=" << c.MP << '\n'
            << "flags: CY=" << cy << " Z=" << z << " IE=" << int{c.IE} << '\n'
            << "steps: " << steps << '\n'
            << "segments:";
        for (const std::string& lit : segments)
            out << ' ' << (lit.empty() ? "-" : lit);
        out << '\n' << "display:\n";
        for (const std::string& line : lines)
            out << latin1ToUtf8(line) << '\n';
        for (const Diagnosis& d : host.diagnoses)
            out << "diagnosis: " << latin1ToUtf8(d.text) << '\n';
        return;
    }
    out << "{\"result\": " << jsonString(outcome.result) << ", \"registers\": {\"A\": " << int{c.A}
        << ", \"B\": " << int{c.B} << ", \"C\": " << int{c.C} << ", \"D\": " << int{c.D}
        << ", \"F\": " << int{c.F} << ", \"IE\": " << int{c.IE} << ", \"PC\": " << c.PC
        << ", \"SP\": " << c.SP << ", \"MP\": " << c.MP << "}, \"flags\": {\"CY\": " << cy
        << ", \"Z\": " << z << ", \"IE\": " << int{c.IE} << "}, \"steps\": " << steps
        << ", \"segments\": [";
    for (std::size_t i = 0; i < segments.size(); ++i)
        out << (i > 0 ? ", " : "") << jsonString(segments[i]);
    out << "], \"display\": [";
    for (std::size_t i = 0; i < lines.size(); ++i)
        out << (i > 0 ? ", " : "") << jsonString(lines[i]);
    out << "], \"messages\": " << jsonMessages(host.messages)
        << ", \"diagnostics\": " << jsonDiagnoses(host.diagnoses) << "}\n";
}

} // namespace

std::vector<std::string> splitProgramRows(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        if (!row.empty() && row.back() == '\r') row.pop_back();
        rows.push_back(std::move(row));
        start = end + 1;
    }
    return rows;
}

int runVelkor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--help") {
            out << kUsage << '\n' << kHelp;
            return runexit::kEnd;
        }
        if (arg == "--version") {
            out << "velkor-run " << kVersion << '\n';
            return runexit::kEnd;
        }
    }
    Arguments a;
    try {
        a = parseArguments(args);
    } catch (const UsageError& e) {
        err << "velkor-run: " << e.text << '\n' << kUsage;
        return runexit::kUsage;
    }
    const auto text = readFile(a.program);
    if (!text) {
        err << "velkor-run: cannot read program file " << a.program << '\n';
        return runexit::kUsage;
    }

    RunnerHost host(err);
    RowsEditor editor(splitProgramRows(*text));
    NullView view;
    auto sim = std::make_unique<Simulator>(host, editor, view);
    host.simulator = sim.get();
    sim->setDiagnosisSink(&host);
    BoardSimulation& board = *sim->boardSimulation();

    // The board editor paints nothing here, but it keeps the lamp and display
    // states that the report shows.
    NullSurface surface;
    BoardEditor boardEditor(board, surface, host, sim->options());
    sim->FormCreate();
    if (a.scheme) {
        if (boardEditor.loadScheme(*a.scheme) != 0) {
            if (a.json)
                out << "{\"result\": \"scheme-error\", \"messages\": "
                    << jsonMessages(host.messages)
                    << ", \"diagnostics\": " << jsonDiagnoses(host.diagnoses) << "}\n";
            return runexit::kUsage;
        }
    }
    // The recording starts with the Run's CPU reset; watch points name
    // contacts of the loaded board.
    BusRecorder recorder;
    if (a.trace) {
        std::vector<WatchPoint> points;
        for (const std::string& name : a.watch) {
            const auto point = parseWatchPoint(board.board(), name);
            if (!point) {
                err << "velkor-run: --watch: no contact " << name << " on this board\n" << kUsage;
                return runexit::kUsage;
            }
            points.push_back({watchPointName(board.board(), *point), *point});
        }
        recorder.setWatchPoints(std::move(points));
        recorder.attach(*sim);
    }
    sim->options().syncBus = a.async ? 0 : 1;
    sim->options().intOnLevel = a.intChange ? 0 : 1;

    ScriptKeys keys(a.keys);
    sim->setKeyFeed(&keys);
    KeypadScript keypad(board, a.presses);
    const std::uint64_t first = keypad.atInstruction(0); // presses from instruction 1
    sim->setRunMonitor(&keypad, first);
    sim->setStepLimit(a.maxSteps);
    if (a.timeout)
        host.deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(*a.timeout));

    const std::uint64_t before = sim->executedCount();
    sim->RunButtonClick();
    const Outcome outcome = classify(sim->lastRunEnd(), host.timedOut);
    report(out, a.json, outcome, *sim, sim->executedCount() - before, host,
           boardEditor.indicators());
    if (a.trace) {
        recorder.detach();
        const std::string error = writeTraceFile(*a.trace, recorder, wholeRecording(recorder));
        if (!error.empty()) {
            err << "velkor-run: " << error << '\n';
            return runexit::kUsage;
        }
    }
    return outcome.exitStatus;
}

} // namespace velkor
