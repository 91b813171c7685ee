#pragma once

#include "headless/headless_run.h"
#include "trace/bus_accesses.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

/// Limits and bus modes of a run; an assignment's defaults, which a case may override.
struct CaseLimits {
    std::uint64_t maxSteps = 1'000'000;
    double timeout = 10.0;  ///< seconds
    bool async = false;     ///< bus = "async"
    bool intChange = false; ///< interrupts = "change"
};

/// An expectation on the memory and I/O accesses of a run (see AccessDetector):
/// the accesses of one kind to an address range that carry a byte.
struct BusExpect {
    AccessKind kind = AccessKind::MemoryWrite;
    std::uint16_t first = 0;          ///< lowest address, included
    std::uint16_t last = 0;           ///< highest address, included
    std::optional<std::uint8_t> data; ///< unset: any byte
    /// How many such accesses the run makes: unset = at least one, 0 = none.
    std::optional<std::uint64_t> count;

    bool matches(const BusAccess& access) const {
        return access.kind == kind && access.address >= first && access.address <= last &&
               (!data || access.data == *data);
    }
};

/// What a case checks after its run. Unset fields are not checked.
struct CaseExpect {
    std::optional<std::string> result;               ///< end, step-limit, ...
    std::map<std::string, int> registers;            ///< A B C D F IE PC SP MP
    std::map<std::string, int> flags;                ///< CY Z
    std::optional<std::vector<std::string>> display; ///< exact lines
    /// An ECMAScript regular expression, searched in the lines joined by LF.
    std::optional<std::string> displayMatches;
    std::optional<std::vector<std::string>> segments; ///< four displays, letters a..h, "" dark
    std::vector<RamBytes> memory;                     ///< RAM bytes after the run
    bool noMessage = false;                           ///< no message box at all
    std::optional<std::uint64_t> maxSteps;            ///< steps at most N
    std::vector<BusExpect> bus;                       ///< each met on its own
    /// Each seen after the one before it (other accesses may come between).
    std::vector<BusExpect> busInOrder;

    /// True when the run's buses must be watched for this case.
    bool watchesBus() const { return !bus.empty() || !busInOrder.empty(); }
};

/// One test case: its input and what it expects.
struct TestCase {
    std::string name;
    double points = 1;
    bool hidden = false; ///< not shown to students; counted in the grade
    std::string keys;
    std::vector<KeypadPress> presses;
    std::vector<RamBytes> ram; ///< RAM contents before the run
    CaseLimits limits;
    CaseExpect expect;
};

/// An assignment read from its TOML file.
struct Assignment {
    std::string title;
    std::filesystem::path file; ///< the assignment file itself
    /// File names a submission folder must hold: the program, and the scheme
    /// unless the teacher supplies a fixed one.
    std::string programFile;
    std::optional<std::string> schemeFile;
    std::optional<std::filesystem::path> fixedScheme; ///< resolved against the file's folder
    CaseLimits limits;
    std::vector<TestCase> cases;

    double maxScore() const;
};

/// A fault in an assignment file, with the place it was found.
class AssignmentError : public std::runtime_error {
  public:
    AssignmentError(std::string file, int line, int column, const std::string& text);
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }
    int column() const { return m_column; }

  private:
    std::string m_file;
    int m_line;
    int m_column;
};

/// Reads an assignment file. Throws AssignmentError ("FILE:LINE:COLUMN: text")
/// for a TOML syntax error, an unknown key, a value of the wrong type or range.
Assignment loadAssignment(const std::filesystem::path& file);
/// The same from text; `file` names it in errors and anchors relative paths.
Assignment parseAssignment(std::string_view text, const std::filesystem::path& file);

} // namespace velkor
