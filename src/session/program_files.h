#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velkor {

/// The commands that choose a program file in an open dialog.
enum class ProgramOpenCommand {
    Open,        ///< File > Open
    OpenExample, ///< Tools > Open example...
};

/// The folder the program open dialog starts in, decided after the save prompts
/// (whose saves hand their folder on to `dialogFolder`): an example is always
/// looked for in `examplesFolder`, File > Open starts where the dialog was left.
std::string programOpenFolder(ProgramOpenCommand command, const std::string& dialogFolder,
                              const std::string& examplesFolder);

/// The board that comes with a program chosen by `command`: for an example in
/// `examplesFolder`, the scheme of the same name beside it; none otherwise.
/// Empty when there is none.
std::string boardWithProgram(ProgramOpenCommand command, const std::string& program,
                             const std::string& examplesFolder);

/// One entry of the recent programs: a program and the board it comes back with.
struct RecentProgram {
    std::string program; ///< the program file
    std::string scheme;  ///< its board's scheme file; empty: the program comes alone
};

/// The menu text of an entry: the file names, "ram_test.asm + ram_test.sch"
/// when a board comes with the program.
std::string recentProgramText(const RecentProgram& entry);

/// The recently used programs, newest first, each with the board that belongs
/// to it: the scheme loaded or saved while the program was open (an example
/// opened with its board included), or the board in the window when the
/// program was saved under a new name. Opening a program alone keeps the board
/// it had.
class RecentPrograms {
  public:
    explicit RecentPrograms(std::size_t capacity, std::vector<RecentProgram> entries = {});

    const std::vector<RecentProgram>& entries() const { return m_entries; }
    /// The entry of `program`; nullptr when it is not in the list.
    const RecentProgram* find(const std::string& program) const;

    /// `program` was opened: it moves to the front with the board it had.
    void programOpened(const std::string& program);
    /// The open program was saved as `program`: to the front, with the board
    /// that is in the window (when it came from a scheme file).
    void programSavedAs(const std::string& program);
    /// A scheme file was loaded or saved while `openProgram` was open (empty:
    /// no program file is open): that program now comes back with it.
    void schemeUsed(const std::string& openProgram, const std::string& scheme);

  private:
    RecentProgram& toFront(const std::string& program);

    std::size_t m_capacity;
    std::vector<RecentProgram> m_entries;
    std::string m_board; ///< the scheme file the window's board came from or went to last
};

} // namespace velkor
