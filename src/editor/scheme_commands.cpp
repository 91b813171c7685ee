#include "editor/board_editor.h"
#include "editor/scheme_file.h"
#include "machine/host.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velkor {

namespace {

constexpr const char* kErrorCaption = "Error";

/// Writes `text` to a new file at `path`; false when the file cannot be created
/// or any write, the flush or the close fails.
bool writeWholeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

/// The whole content of the file at `path`; false when it cannot be opened or
/// read (a folder, for example).
bool readWholeFile(const std::string& path, std::string& text) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

} // namespace

BoardEditor::BoardEditor(BoardSimulation& simulation, DrawingSurface& surface, Host& host,
                         const Options& options)
    : m_simulation(simulation), m_surface(surface), m_host(host), m_options(options) {
    m_simulation.setIndicatorSink(this);
}

BoardEditor::~BoardEditor() {
    m_simulation.setIndicatorSink(nullptr);
}

int BoardEditor::saveScheme(const std::string& path) {
    // The old file is replaced only by a complete new one: write a sibling file
    // first and rename it over the target when everything was written.
    const std::string temporary = path + ".tmp~";
    std::error_code ec;
    if (!writeWholeFile(temporary, writeSchemeText(m_simulation.board()))) {
        std::filesystem::remove(temporary, ec);
        showWarning(m_host, kErrorCaption, "Unable to create file!");
        return 1;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        showWarning(m_host, kErrorCaption, "Unable to create file!");
        return 1;
    }
    m_simulation.board().schemeChanged = 0;
    return 0;
}

int BoardEditor::loadScheme(const std::string& path) {
    // Read and check everything before the current board is touched, so that a
    // missing or damaged file costs the user nothing.
    std::string text;
    if (!readWholeFile(path, text)) {
        showWarning(m_host, kErrorCaption, "Unable to open file!");
        return 1;
    }
    Board loaded;
    if (!readSchemeText(text, loaded)) {
        showWarning(m_host, kErrorCaption, "File corrupted!");
        return 1;
    }

    // Empty the board, put the bus to rest and build the nets of the empty board;
    // the loaded board's nets are built by the next Run or Step.
    clearBoard(m_simulation.board());
    BusState& bus = m_simulation.bus();
    bus.busAddress = 0;
    bus.busData = 0;
    bus.busControl = busword::kIdle;
    drawBoard();
    m_simulation.buildAndCheckBoard();

    m_simulation.board() = std::move(loaded);
    drawBoard();
    return 0;
}

MessageAnswer BoardEditor::askToSaveScheme() {
    if (m_simulation.board().schemeChanged != 1) return MessageAnswer::No;
    return m_host.messageBox("Confirmation", "Scheme changed! Save?", MessageIcon::Question,
                             MessageButtons::YesNoCancel);
}

} // namespace velkor
