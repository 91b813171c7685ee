/*
 * Turns the text of a TOML assignment file into an Assignment, checking every table, key, type and
 * range. parseAssignment lets toml++ build the tree and turns its syntax errors into
 * AssignmentError. Reader then walks the tree from the top: the assignment reads [submission],
 * [limits] and each [[case]]. Each case reads its presses, RAM contents, own limits and
 * [case.expect], which in turn reads named values, RAM expectations and bus lists. Every check
 * throws through fail at the first fault, so a caller gets either a fully checked Assignment or an
 * error with the file, line and column.
 */
#include "grade/assignment.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>
#include <toml++/toml.h>
#include <utility>

namespace velkor {

namespace fs = std::filesystem;

// Sums the points of every case, hidden ones included.
double Assignment::maxScore() const {
    double total = 0;
    for (const TestCase& c : cases)
        total += c.points;
    return total;
}

// The message takes the form "file:line:column: text"; the three parts are also kept apart for
// callers.
AssignmentError::AssignmentError(std::string file, int line, int column, const std::string& text)
    : std::runtime_error(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         text),
      m_file(std::move(file)), m_line(line), m_column(column) {}

namespace {

// These are the names accepted under registers; namedValues allows 0..65535 for PC, SP and MP and
// 0..255 for the rest.
constexpr const char* kRegisterNames[] = {"A", "B", "C", "D", "F", "IE", "PC", "SP", "MP"};
constexpr const char* kFlagNames[] = {"CY", "Z"};
// When an entry holds two of these keys, the error points at whichever comes later in this list.
constexpr std::pair<std::string_view, AccessKind> kBusKinds[] = {
    {"write", AccessKind::MemoryWrite},
    {"read", AccessKind::MemoryRead},
    {"io_write", AccessKind::IoWrite},
    {"io_read", AccessKind::IoRead},
};
// The accepted values of expect.result; any other string fails.
constexpr const char* kResults[] = {"end",           "syntax-error", "board-error",
                                    "runtime-error", "step-limit",   "timeout"};

/// Reads the TOML tree into the assignment, checking every key and value and
/// naming the place of the first fault.
class Reader {
  public:
    explicit Reader(std::string file) : m_file(std::move(file)) {}

    // Being [[noreturn]], fail lets callers use a value right after a failed check without an else
    // branch.
    [[noreturn]] void fail(const toml::source_region& where, const std::string& text) const {
        throw AssignmentError(m_file, static_cast<int>(where.begin.line),
                              static_cast<int>(where.begin.column), text);
    }
    [[noreturn]] void fail(const toml::node& node, const std::string& text) const {
        fail(node.source(), text);
    }

    /// An unknown key is an error: a misspelt expectation must not pass silently.
    void allowOnly(const toml::table& table, std::initializer_list<std::string_view> keys,
                   const std::string& where) const {
        // Only the first unknown key is reported. Its message lists every allowed key, e.g.
        // "unknown key 'tiemout' in [limits] (expected one of: max_steps, timeout, bus,
        // interrupts)".
        for (auto&& [key, value] : table) {
            (void)value;
            if (std::find(keys.begin(), keys.end(), key.str()) != keys.end()) continue;
            std::string known;
            for (std::string_view k : keys)
                known += (known.empty() ? "" : ", ") + std::string(k);
            fail(key.source(), "unknown key '" + std::string(key.str()) + "' in " + where +
                                   " (expected one of: " + known + ")");
        }
    }

    // An absent key gives nullptr, while a key of the wrong type throws; callers can thus treat a
    // missing table as optional without hiding a malformed one.
    const toml::table* table(const toml::table& parent, std::string_view key) const {
        const toml::node* node = parent.get(key);
        if (node == nullptr) return nullptr;
        if (!node->is_table()) fail(*node, "'" + std::string(key) + "' must be a table");
        return node->as_table();
    }

    const toml::array* array(const toml::table& parent, std::string_view key) const {
        const toml::node* node = parent.get(key);
        if (node == nullptr) return nullptr;
        if (!node->is_array()) fail(*node, "'" + std::string(key) + "' must be an array");
        return node->as_array();
    }

    const toml::table& tableElement(const toml::node& node, std::string_view key) const {
        if (!node.is_table())
            fail(node, "each entry of '" + std::string(key) + "' must be a table");
        return *node.as_table();
    }

    std::optional<std::string> string(const toml::table& t, std::string_view key) const {
        const toml::node* node = t.get(key);
        if (node == nullptr) return std::nullopt;
        if (!node->is_string()) fail(*node, "'" + std::string(key) + "' must be a string");
        return node->as_string()->get();
    }

    std::string requiredString(const toml::table& t, std::string_view key,
                               const std::string& where) const {
        auto value = string(t, key);
        // The key has no node, so the error points at the enclosing table.
        if (!value) fail(t, "missing key '" + std::string(key) + "' in " + where);
        return *value;
    }

    std::optional<std::int64_t> integer(const toml::table& t, std::string_view key,
                                        std::int64_t min, std::int64_t max) const {
        const toml::node* node = t.get(key);
        // An absent key gives nothing; a present one must be an integer within min..max, both ends
        // included.
        return node == nullptr ? std::nullopt : std::optional(integerValue(*node, key, min, max));
    }

    std::int64_t integerValue(const toml::node& node, std::string_view key, std::int64_t min,
                              std::int64_t max) const {
        if (!node.is_integer()) fail(node, "'" + std::string(key) + "' must be an integer");
        const std::int64_t v = node.as_integer()->get();
        if (v < min || v > max)
            fail(node, "'" + std::string(key) + "' must be from " + std::to_string(min) + " to " +
                           std::to_string(max));
        return v;
    }

    std::optional<double> number(const toml::table& t, std::string_view key) const {
        const toml::node* node = t.get(key);
        if (node == nullptr) return std::nullopt;
        // An integer is taken where a number is wanted, so timeout = 5 reads as 5.0.
        if (node->is_integer()) return static_cast<double>(node->as_integer()->get());
        if (!node->is_floating_point()) fail(*node, "'" + std::string(key) + "' must be a number");
        return node->as_floating_point()->get();
    }

    std::optional<bool> boolean(const toml::table& t, std::string_view key) const {
        const toml::node* node = t.get(key);
        if (node == nullptr) return std::nullopt;
        if (!node->is_boolean()) fail(*node, "'" + std::string(key) + "' must be true or false");
        return node->as_boolean()->get();
    }

    std::optional<std::vector<std::string>> strings(const toml::table& t,
                                                    std::string_view key) const {
        // An empty array gives an empty vector, which differs from an absent key's nullopt; e.g.
        // display = [] expects no lines.
        const toml::array* a = array(t, key);
        if (a == nullptr) return std::nullopt;
        std::vector<std::string> out;
        for (const toml::node& n : *a) {
            if (!n.is_string()) fail(n, "'" + std::string(key) + "' must hold strings");
            out.push_back(n.as_string()->get());
        }
        return out;
    }

    /// A file name inside a submission folder: one plain name, so that the
    /// assignment cannot send the grader outside the folder it was given.
    std::optional<std::string> fileName(const toml::table& t, std::string_view key) const {
        auto name = string(t, key);
        // This rejects "", ".", ".." and any name holding a slash or backslash: "main.asm" passes,
        // "src/main.asm" fails.
        if (name && (name->empty() || *name == "." || *name == ".." ||
                     name->find_first_of("/\\") != std::string::npos))
            fail(*t.get(key), "'" + std::string(key) + "' must be a plain file name");
        return name;
    }

    void limits(const toml::table& t, CaseLimits& limits, const std::string& where) const {
        allowOnly(t, {"max_steps", "timeout", "bus", "interrupts"}, where);
        // The minimum is 1, so a zero step limit is refused here.
        if (auto n = integer(t, "max_steps", 1, std::numeric_limits<std::int64_t>::max()))
            limits.maxSteps = static_cast<std::uint64_t>(*n);
        if (auto s = number(t, "timeout")) {
            // Writing !(*s > 0) also rejects NaN, which a plain *s <= 0 test would let through.
            if (!(*s > 0) || *s > 86400)
                fail(*t.get("timeout"), "'timeout' must be 0 < s <= 86400");
            limits.timeout = *s;
        }
        if (auto bus = string(t, "bus")) {
            if (*bus != "sync" && *bus != "async")
                fail(*t.get("bus"), "'bus' must be \"sync\" or \"async\"");
            // Only keys that are present overwrite, so a case's limits keep the assignment
            // defaults for the keys it leaves out.
            limits.async = *bus == "async";
        }
        if (auto mode = string(t, "interrupts")) {
            if (*mode != "level" && *mode != "change")
                fail(*t.get("interrupts"), "'interrupts' must be \"level\" or \"change\"");
            limits.intChange = *mode == "change";
        }
    }

    std::vector<RamBytes> ramList(const toml::table& t, std::string_view key) const {
        std::vector<RamBytes> out;
        const toml::array* a = array(t, key);
        if (a == nullptr) return out;
        const std::string where = "an entry of '" + std::string(key) + "'";
        for (const toml::node& n : *a) {
            const toml::table& e = tableElement(n, key);
            allowOnly(e, {"chip", "address", "bytes", "text"}, where);
            RamBytes r;
            // Absent chip and address default to 1 and 0.
            r.chip = static_cast<int>(integer(e, "chip", 1, 9).value_or(1));
            r.address = static_cast<int>(integer(e, "address", 0, 8191).value_or(0));
            if (const toml::array* bytes = array(e, "bytes")) {
                for (const toml::node& b : *bytes)
                    r.bytes.push_back(static_cast<std::uint8_t>(integerValue(b, "bytes", 0, 255)));
            }
            if (auto text = string(e, "text")) {
                if (e.get("bytes") != nullptr)
                    fail(e, where + " takes 'bytes' or 'text', not both");
                // The string's characters are copied byte for byte.
                r.bytes.assign(text->begin(), text->end());
            }
            if (r.bytes.empty()) fail(e, where + " needs 'bytes' or 'text'");
            // The end is checked against 8192: address 8189 with 3 bytes ends at 8191 and passes,
            // while 8190 with 3 bytes fails.
            if (static_cast<std::size_t>(r.address) + r.bytes.size() > 8192)
                fail(e, where + " runs past the RAM's last address 8191");
            out.push_back(std::move(r));
        }
        return out;
    }

    /// Bus expectations: each entry names its kind by the key that holds its
    /// address (or [first, last] range), optionally with the byte and a count.
    std::vector<BusExpect> busList(const toml::table& t, std::string_view key, bool inOrder) const {
        std::vector<BusExpect> out;
        const toml::array* a = array(t, key);
        if (a == nullptr) return out;
        const std::string where = "an entry of '" + std::string(key) + "'";
        for (const toml::node& n : *a) {
            const toml::table& e = tableElement(n, key);
            // Ordered entries take neither 'never' nor 'count'; only the unordered list checks how
            // many accesses occurred.
            if (inOrder)
                allowOnly(e, {"write", "read", "io_write", "io_read", "data"}, where);
            else
                allowOnly(e, {"write", "read", "io_write", "io_read", "data", "never", "count"},
                          where);
            BusExpect b;
            const toml::node* address = nullptr;
            std::string_view kindKey;
            // All four kinds are looked up, not just the first match, so an entry naming two of
            // them is caught.
            for (const auto& [name, kind] : kBusKinds) {
                const toml::node* node = e.get(name);
                if (node == nullptr) continue;
                if (address != nullptr)
                    fail(*node, where + " takes one of write, read, io_write, io_read, not two");
                address = node;
                kindKey = name;
                b.kind = kind;
            }
            if (address == nullptr)
                fail(e, where + " needs one of write, read, io_write, io_read with the address");
            // The range form is inclusive at both ends: [32768, 33023] covers 256 addresses, and
            // [5, 5] equals the single address 5.
            if (const toml::array* range = address->as_array()) {
                if (range->size() != 2)
                    fail(*address,
                         "'" + std::string(kindKey) + "' is an address or a range [first, last]");
                // Both indexes are safe, since the size was checked to be 2.
                b.first = static_cast<std::uint16_t>(integerValue((*range)[0], kindKey, 0, 65535));
                b.last = static_cast<std::uint16_t>(integerValue((*range)[1], kindKey, 0, 65535));
                if (b.last < b.first)
                    fail(*address, "the range of '" + std::string(kindKey) +
                                       "' must not end before it starts");
            } else {
                b.first = b.last =
                    static_cast<std::uint16_t>(integerValue(*address, kindKey, 0, 65535));
            }
            if (auto data = integer(e, "data", 0, 255)) b.data = static_cast<std::uint8_t>(*data);
            if (auto count = integer(e, "count", 0, std::numeric_limits<std::int64_t>::max()))
                b.count = static_cast<std::uint64_t>(*count);
            // Any explicit count, even 0, conflicts with never = true. never = false leaves the
            // count as read.
            if (boolean(e, "never").value_or(false)) {
                if (b.count) fail(e, where + " takes 'never' or 'count', not both");
                b.count = 0;
            }
            out.push_back(b);
        }
        return out;
    }

    std::map<std::string, int> namedValues(const toml::table& t, std::string_view key,
                                           const std::vector<std::string>& names) const {
        std::map<std::string, int> out;
        const toml::table* values = table(t, key);
        if (values == nullptr) return out;
        for (auto&& [name, value] : *values) {
            if (std::find(names.begin(), names.end(), name.str()) == names.end())
                fail(name.source(), "unknown name '" + std::string(name.str()) + "' in '" +
                                        std::string(key) + "'");
            // The maximum is 65535 for PC, SP and MP, 1 for every name in the flags table and 255
            // otherwise, so flags.Z = 2 fails.
            const std::int64_t max = name.str() == "PC" || name.str() == "SP" || name.str() == "MP"
                                         ? 65535
                                     : std::string(key) == "flags" ? 1
                                                                   : 255;
            out[std::string(name.str())] =
                static_cast<int>(integerValue(value, name.str(), 0, max));
        }
        return out;
    }

    CaseExpect expect(const toml::table& t) const {
        allowOnly(t,
                  {"result", "registers", "flags", "display", "display_matches", "segments",
                   "memory", "no_message", "max_steps", "bus", "bus_in_order"},
                  "[case.expect]");
        CaseExpect e;
        e.result = string(t, "result");
        // A result outside kResults is rejected here, before any run.
        if (e.result &&
            std::find(std::begin(kResults), std::end(kResults), *e.result) == std::end(kResults))
            fail(*t.get("result"), "'result' must be one of end, syntax-error, board-error, "
                                   "runtime-error, step-limit, timeout");
        e.registers =
            namedValues(t, "registers", {std::begin(kRegisterNames), std::end(kRegisterNames)});
        e.flags = namedValues(t, "flags", {std::begin(kFlagNames), std::end(kFlagNames)});
        e.display = strings(t, "display");
        e.displayMatches = string(t, "display_matches");
        if (e.displayMatches) {
            // The pattern is compiled only to check it; the expectation keeps the source string.
            try {
                std::regex check(*e.displayMatches);
            } catch (const std::regex_error& error) {
                fail(*t.get("display_matches"),
                     "'display_matches' is not a valid regular expression: " +
                         std::string(error.what()));
            }
        }
        e.segments = strings(t, "segments");
        if (e.segments) {
            // Exactly four entries, one per display.
            if (e.segments->size() != 4)
                fail(*t.get("segments"), "'segments' lists the four displays");
            // Each entry must hold letters a..h in strictly ascending order: "abg" passes, "ba"
            // and "aab" fail, and "" means dark.
            for (const std::string& lit : *e.segments)
                if (lit.find_first_not_of("abcdefgh") != std::string::npos ||
                    !std::is_sorted(lit.begin(), lit.end()) ||
                    std::adjacent_find(lit.begin(), lit.end()) != lit.end())
                    fail(*t.get("segments"),
                         "'segments' entries are segment letters a..h in order, \"\" for dark");
        }
        e.memory = ramList(t, "memory");
        e.noMessage = boolean(t, "no_message").value_or(false);
        // Unlike limits.max_steps, 0 is allowed here.
        if (auto n = integer(t, "max_steps", 0, std::numeric_limits<std::int64_t>::max()))
            e.maxSteps = static_cast<std::uint64_t>(*n);
        // The unordered list allows 'never' and 'count'; the ordered one does not.
        e.bus = busList(t, "bus", false);
        e.busInOrder = busList(t, "bus_in_order", true);
        return e;
    }

    TestCase testCase(const toml::table& t, const CaseLimits& defaults) const {
        allowOnly(t, {"name", "points", "hidden", "keys", "press", "ram", "limits", "expect"},
                  "[[case]]");
        TestCase c;
        // requiredString throws when the name is absent; the line after rejects an empty one.
        c.name = requiredString(t, "name", "[[case]]");
        if (c.name.empty()) fail(*t.get("name"), "'name' must not be empty");
        if (auto p = number(t, "points")) {
            // The range is 0..1e6 inclusive; the negated test also rejects NaN.
            if (!(*p >= 0) || *p > 1e6) fail(*t.get("points"), "'points' must be 0 or more");
            c.points = *p;
        }
        c.hidden = boolean(t, "hidden").value_or(false);
        c.keys = string(t, "keys").value_or("");
        if (const toml::array* presses = array(t, "press")) {
            for (const toml::node& n : *presses) {
                const toml::table& p = tableElement(n, "press");
                allowOnly(p, {"key", "from", "to"}, "an entry of 'press'");
                // All three keys are required. key lies in 0..15, and from and to are at least 1
                // with to not before from, so from 100, to 100 is valid.
                const auto key = integer(p, "key", 0, 15);
                const auto from = integer(p, "from", 1, std::numeric_limits<std::int64_t>::max());
                const auto to = integer(p, "to", 1, std::numeric_limits<std::int64_t>::max());
                if (!key || !from || !to) fail(p, "an entry of 'press' needs key, from and to");
                if (*to < *from) fail(p, "'to' must not be before 'from'");
                c.presses.push_back({static_cast<int>(*key), static_cast<std::uint64_t>(*from),
                                     static_cast<std::uint64_t>(*to)});
            }
        }
        c.ram = ramList(t, "ram");
        // The case starts from a copy of the assignment defaults; its own [limits] then overrides
        // single keys.
        c.limits = defaults;
        if (const toml::table* l = table(t, "limits")) limits(*l, c.limits, "the case's limits");
        const toml::table* e = table(t, "expect");
        // Every case needs an expect table, even one that checks nothing.
        if (e == nullptr) fail(t, "case '" + c.name + "' has no [case.expect] table");
        c.expect = expect(*e);
        return c;
    }

    Assignment assignment(const toml::table& root, const fs::path& file) const {
        allowOnly(root, {"title", "submission", "limits", "case"}, "the assignment");
        Assignment a;
        a.file = file;
        a.title = requiredString(root, "title", "the assignment");
        const toml::table* submission = table(root, "submission");
        if (submission == nullptr) fail(root, "missing table [submission]");
        allowOnly(*submission, {"program", "scheme", "fixed_scheme"}, "[submission]");
        // An absent program reads as "" and fails on the next line; an explicit "" has already
        // failed inside fileName.
        a.programFile = fileName(*submission, "program").value_or("");
        if (a.programFile.empty()) fail(*submission, "missing key 'program' in [submission]");
        a.schemeFile = fileName(*submission, "scheme");
        // fixed_scheme is not limited to a plain name. A relative path is resolved against the
        // assignment file's folder, and it must be an existing regular file at load time.
        if (auto fixed = string(*submission, "fixed_scheme")) {
            if (a.schemeFile)
                fail(*submission->get("fixed_scheme"),
                     "[submission] takes 'scheme' or 'fixed_scheme', not both");
            fs::path path = fs::path(*fixed);
            if (path.is_relative()) path = file.parent_path() / path;
            // The error_code overload keeps filesystem errors from throwing; they count as no
            // file.
            std::error_code ec;
            if (!fs::is_regular_file(path, ec))
                fail(*submission->get("fixed_scheme"), "no scheme file " + path.string());
            a.fixedScheme = path;
        }
        // Default limits are read before any case, because testCase copies a.limits.
        if (const toml::table* l = table(root, "limits")) limits(*l, a.limits, "[limits]");
        const toml::array* cases = array(root, "case");
        // A missing array and an empty one both fail.
        if (cases == nullptr || cases->empty()) fail(root, "the assignment has no [[case]]");
        std::set<std::string> names;
        for (const toml::node& n : *cases) {
            TestCase c = testCase(tableElement(n, "case"), a.limits);
            // set::insert reports a duplicate, and the error points at the second case with that
            // name.
            if (!names.insert(c.name).second) fail(n, "a second case named '" + c.name + "'");
            a.cases.push_back(std::move(c));
        }
        return a;
    }

  private:
    std::string m_file;
};

} // namespace

Assignment parseAssignment(std::string_view text, const fs::path& file) {
    toml::table root;
    try {
        root = toml::parse(text, file.string());
    } catch (const toml::parse_error& e) {
        // A TOML syntax error gets the same file:line:column form as the Reader's own faults.
        throw AssignmentError(file.string(), static_cast<int>(e.source().begin.line),
                              static_cast<int>(e.source().begin.column),
                              std::string(e.description()));
    }
    return Reader(file.string()).assignment(root, file);
}

Assignment loadAssignment(const fs::path& file) {
    const auto text = readRegularFile(file.string());
    // An unreadable file has no place in its text, so line and column are 0.
    if (!text) throw AssignmentError(file.string(), 0, 0, "cannot read the assignment file");
    return parseAssignment(*text, file);
}

} // namespace velkor
