#include "board/wiring_list.h"

#include "board/board_simulation.h"
#include "board/diagnosis.h"
#include "machine/host.h"
#include "machine/options.h"

namespace velkor {

namespace {

// The copy's net build reports to no one: a list is no Run.
class QuietHost : public Host {
  public:
    MessageAnswer messageBox(const std::string&, const std::string&, MessageIcon,
                             MessageButtons) override {
        return MessageAnswer::Ok;
    }
    void setCommandEnabled(CommandButton, bool) override {}
    void setMicroHelp(const std::string&) override {}
    void clearDisplay() override {}
    void writeDisplay(int, int, const std::string&) override {}
    void processEvents() override {}
    void waitForEvents(int) override {}
    bool shiftHeld() const override { return false; }
    void focusMainWindow() override {}
};

// A CSV cell: quoted when it holds a separator, a quote or a line break.
std::string cell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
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
        if (contacts.empty()) continue;
        const char* kind = net == kGndNet ? "GND" : net == kVccNet ? "+5V" : "signal";
        csv += std::to_string(net) + "," + kind + "," + cell(joinNames(contacts)) + "\n";
    }
    return csv;
}

} // namespace velkor
