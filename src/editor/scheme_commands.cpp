#include "editor/board_editor.h"
#include "editor/scheme_file.h"
#include "machine/file_store.h"
#include "machine/host.h"

namespace velkor {

namespace {

constexpr const char* kErrorCaption = "Error";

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
    if (saveFileContents(path, writeSchemeText(m_simulation.board()))) {
        showWarning(m_host, kErrorCaption, "Unable to create file!");
        return 1;
    }
    m_simulation.board().schemeChanged = 0;
    m_history.markSaved();
    return 0;
}

int BoardEditor::loadScheme(const std::string& path) {
    // Read and check everything before the current board is touched, so that a
    // missing or damaged file costs the user nothing.
    std::string text;
    const FileReadResult read = readFileUpTo(path, kMaxSchemeFileBytes, text);
    if (read == FileReadResult::NotRead) {
        showWarning(m_host, kErrorCaption, "Unable to open file!");
        return 1;
    }
    Board loaded;
    if (read == FileReadResult::TooLarge || !readSchemeText(text, loaded)) {
        showWarning(m_host, kErrorCaption, "File corrupted!");
        return 1;
    }

    // A load can be undone: the history keeps the board it replaces.
    Board replaced = m_simulation.board();

    // Empty the board, put the bus to rest and build the nets of the empty board;
    // the loaded board's nets are built by the next Run or Step.
    clearBoard(m_simulation.board());
    BusState& bus = m_simulation.bus();
    bus.busAddress = 0;
    bus.busData = 0;
    bus.busControl = kControlIdle;
    drawBoard();
    m_simulation.buildAndCheckBoard();

    m_history.record(BoardEdit::replaceBoard(std::move(replaced), loaded, "scheme load"));
    m_history.markSaved();
    const std::uint64_t revision = m_simulation.board().chipRevision;
    m_simulation.board() = std::move(loaded);
    m_simulation.board().chipRevision = revision + 1; // new chips for the settles
    drawBoard();
    return 0;
}

MessageAnswer BoardEditor::askToSaveScheme() {
    if (m_simulation.board().schemeChanged != 1) return MessageAnswer::No;
    return m_host.messageBox("Confirmation", "Scheme changed! Save?", MessageIcon::Question,
                             MessageButtons::YesNoCancel);
}

} // namespace velkor
