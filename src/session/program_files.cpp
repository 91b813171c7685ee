/*
 * Chooses the folder and the board file for opening a program, and keeps the recent-programs list,
 * newest first and capped at a capacity. toFront is the only place that reorders the list. m_board
 * remembers the last scheme used, so that a later Save As can attach it to the saved program.
 */
#include "session/program_files.h"

#include <algorithm>
#include <filesystem>

namespace velkor {

namespace fs = std::filesystem;

std::string programOpenFolder(ProgramOpenCommand command, const std::string& dialogFolder,
                              const std::string& examplesFolder) {
    if (command == ProgramOpenCommand::OpenExample && !examplesFolder.empty())
        return examplesFolder;
    return dialogFolder;
}

std::string boardWithProgram(ProgramOpenCommand command, const std::string& program,
                             const std::string& examplesFolder) {
    // An empty string means no board is opened with the program.
    if (command != ProgramOpenCommand::OpenExample || examplesFolder.empty()) return {};
    std::error_code ec;
    const fs::path file(program);
    // Only an example from the examples folder itself brings a board along: a
    // program the user keeps elsewhere is opened as File > Open opens it.
    if (!fs::equivalent(file.parent_path(), examplesFolder, ec) || ec) return {};
    fs::path board = file;
    // The board has the program's name with the .sch extension, so lab/count.asm pairs with
    // lab/count.sch.
    board.replace_extension(".sch");
    if (!fs::is_regular_file(board, ec)) return {};
    return board.string();
}

std::string recentProgramText(const RecentProgram& entry) {
    const std::string program = fs::path(entry.program).filename().string();
    if (entry.scheme.empty()) return program;
    return program + " + " + fs::path(entry.scheme).filename().string();
}

RecentPrograms::RecentPrograms(std::size_t capacity, std::vector<RecentProgram> entries)
    : m_capacity(capacity), m_entries(std::move(entries)) {
    if (m_entries.size() > m_capacity) m_entries.resize(m_capacity);
}

const RecentProgram* RecentPrograms::find(const std::string& program) const {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const RecentProgram& e) { return e.program == program; });
    return it == m_entries.end() ? nullptr : &*it;
}

RecentProgram& RecentPrograms::toFront(const std::string& program) {
    // A program not yet listed starts with no scheme, and a listed one keeps its scheme as it
    // moves to the front.
    RecentProgram entry{program, {}};
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const RecentProgram& e) { return e.program == program; });
    if (it != m_entries.end()) {
        entry = *it;
        m_entries.erase(it);
    }
    m_entries.insert(m_entries.begin(), entry);
    // Trimming drops the oldest entry once the list exceeds its capacity.
    if (m_entries.size() > m_capacity) m_entries.resize(m_capacity);
    return m_entries.front();
}

void RecentPrograms::programOpened(const std::string& program) {
    toFront(program);
}

void RecentPrograms::programSavedAs(const std::string& program) {
    RecentProgram& entry = toFront(program);
    if (!m_board.empty()) entry.scheme = m_board;
}

void RecentPrograms::schemeUsed(const std::string& openProgram, const std::string& scheme) {
    m_board = scheme;
    // Without an open program, only the remembered board changes.
    if (openProgram.empty()) return;
    toFront(openProgram).scheme = scheme;
}

} // namespace velkor
