/*
 * Builds the CSV wiring list on a private BoardSimulation that has its own QuietHost and default
 * Options, so the caller's simulation is untouched. If buildNets fails, only the header row comes
 * back. Otherwise, each net with contacts becomes one row.
 */
#include "board/wiring_list.h"

#include "board/board_simulation.h"
#include "board/diagnosis.h"
#include "machine/options.h"
#include "machine/quiet_host.h"

namespace velkor {

namespace {

// A CSV cell: quoted when it holds a separator, a quote or a line break.
std::string cell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Inner quotes are doubled, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string wiringListCsv(const Board& board) {
    QuietHost host;
    Options options;
    BoardSimulation copy(host, options);
    copy.board() = board;
    std::string csv = "net,kind,contacts\n";
    if (copy.buildNets() != 0) return csv;
    for (int net = 0; net < copy.nets().netCount(); ++net) {
        const std::vector<std::string> contacts = netContactNames(copy, net);
        // Nets with no named contacts get no row.
        if (contacts.empty()) continue;
        const char* kind = net == kGndNet ? "GND" : net == kVccNet ? "+5V" : "signal";
        csv += std::to_string(net) + "," + kind + "," + cell(joinNames(contacts)) + "\n";
    }
    return csv;
}

} // namespace velkor
